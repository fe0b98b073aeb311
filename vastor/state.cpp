// The shared run data of the perturbation program and the MP3 scratch record.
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

}  // namespace vastor
