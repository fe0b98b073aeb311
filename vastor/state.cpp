// The shared run data of the perturbation program and the storage of its (ov|ov) list.
#include <cstring>

#include "support/memory.h"

#include "vastor/vastor.h"

namespace vastor {

Options OPT;
RunData RUN;
OvList OVL;
Mp3Scratch SCR;

void reset_state() {
    OPT = Options{};
    RUN = RunData{};
    OVL.NOVLST = 0;
    SCR.NREAD = SCR.NCOUL = SCR.NEXCH = SCR.NMP2 = SCR.NMP3 = SCR.NREJ = 0;
    SCR.NOOOO = SCR.NOOVV = SCR.NVVVV = SCR.NCOUOV = 0;
    for (int f = 0; f < 3; ++f) {
        SCR.NFILL[f] = 0;
        SCR.FILE[f].close();
    }
}

void OvList::reserve(int n) {
    if (n <= CAP) return;
    // left uninitialised: only the entries written are ever touched
    auto idx = support::work_array<std::int32_t[4]>(n, "the (ov|ov) list's indices");
    auto val = support::work_array<double>(n, "the (ov|ov) list's values");
    if (CAP > 0) {
        std::memcpy(idx.get(), OVIDX, sizeof(OVIDX[0]) * CAP);
        std::memcpy(val.get(), OVVAL, sizeof(double) * CAP);
    }
    idx_ = std::move(idx);
    val_ = std::move(val);
    OVIDX = idx_.get();
    OVVAL = val_.get();
    CAP = n;
}

}  // namespace vastor
