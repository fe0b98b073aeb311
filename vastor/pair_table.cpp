// The (ov|ov) integrals of the sorted list as a dense symmetric table over
// occupied-virtual pairs, so that the pair loop reads rows instead of searching.
#include <iostream>

#include "support/format.h"
#include "support/memory.h"
#include "support/stop.h"

#include "vastor/pairs.h"

namespace vastor {

OvTable fill_ov_table() {
    OvTable T;
    T.nocc = RUN.NOCC;
    T.nvirt = RUN.NBAS - RUN.NOCC;
    T.nov = (long long)T.nocc * T.nvirt;
    if (T.nov * T.nov > OvTable::CAP) {  // only with more than NBASM orbitals
        support::write_free(std::cout, {" NOCC, NVIRT: ", T.nocc, T.nvirt, " EXCEED THE (OV|OV) TABLE OF ", OvTable::CAP});
        support::stop(" TOO MANY ORBITALS FOR THE PAIR ENERGIES ");
    }
    support::assign_table(T.t, T.nov * T.nov, 0.0, "the (ov|ov) table of the pair energies");
    // GETINT looks a quadruple up under its canonical key (occupied index first in each
    // pair): an entry stored otherwise is never found, so it is not in the table either.
    for (int n = 0; n < OVL.NOVLST; ++n) {
        const std::int32_t* q = OVL.OVIDX[n];
        const bool found = q[0] >= 1 && q[0] <= T.nocc && q[1] > T.nocc && q[1] <= RUN.NBAS && q[2] >= 1 &&
                           q[2] <= T.nocc && q[3] > T.nocc && q[3] <= RUN.NBAS;
        if (!found) continue;
        const long long x = T.ov(q[0], q[1]), y = T.ov(q[2], q[3]);
        T.t[x * T.nov + y] = OVL.OVVAL[n];
        T.t[y * T.nov + x] = OVL.OVVAL[n];
    }
    return T;
}

}  // namespace vastor
