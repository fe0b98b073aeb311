// Text dumps at the end of a run: the MO integral file as integral lines, and the MO Fock
// matrix as its complete lower triangle.
#include <cmath>
#include <iostream>
#include <string>

#include "support/format.h"
#include "support/intline.h"
#include "support/result_file.h"
#include "support/unfor_io.h"
#include "zolk/zolk.h"

namespace zolk {

void READ53(int IUNIT) {
    std::cout << '\n';
    support::write_free(std::cout, {" WE READ THE INTEGRALS FROM FILE ", IUNIT});
    std::cout << '\n';
    {
        support::ResultFile dump("MOTWO_FORMATTED");
        support::WOPEN(IUNIT, 2);
        const support::WBufBlock& b = support::WBUF;
        bool iend = false;
        do {
            support::WREAD(iend);
            for (int n = 0; n < b.NINBUF; ++n)
                if (std::fabs(b.BVAL[n]) >= RUN.THRE3)
                    support::write_intline(dump.out(), b.BIDX1[n], b.BIDX2[n], b.BIDX3[n], b.BIDX4[n], b.BVAL[n]);
        } while (!iend);
        support::WCLOS(2);
        dump.commit();
    }
    support::ResultFile fock("FOCK.MO");
    for (int i = 1; i <= RUN.NBAS; ++i)
        for (int j = 1; j <= i; ++j) support::write_format(fock.out(), "(2I5,E24.16)", {i, j, RUN.FMO(i, j)});
    fock.commit();
}

}  // namespace zolk
