// The failure of the couple number (an unordered pair or an index below 1), and the MO
// couples of this run.
#include <iostream>

#include "support/format.h"
#include "support/stop.h"
#include "zolk/zolk.h"

namespace zolk {

void itrang_stop(int I, int J) {
    if (J < I) {
        support::write_free(std::cout, {" I= ", I, " J=", J});
        support::stop(" ITRANG: J<I");
    }
    if (I < 1) {
        support::write_free(std::cout, {" I= ", I});
        support::stop(" ITRANG: I<1");
    }
    support::write_free(std::cout, {" J=", J});
    support::stop(" ITRANG: J<1");
}

CoupleSpace mo_couples() {
    return RUN.OVOV ? CoupleSpace::first_up_to(RUN.NOCC, RUN.NBAS) : CoupleSpace::all(RUN.NBAS);
}

}  // namespace zolk
