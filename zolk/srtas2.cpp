// The disk-sorted transformation, second half: the half-transformed integrals sorted by
// MO couple, and each couple's last two indices transformed into FILE53.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>

#include "support/format.h"
#include "support/stop.h"
#include "support/unfor_io.h"
#include "zolk/sort.h"

namespace zolk {

using support::write_free;

namespace {

alignas(64) double WT[NBASM * NBASM];  // WT[d*200 + k] = W(k, d+1)
alignas(64) double VT[NBASM * NBASM];  // VT[k*200 + l] = (k+1 l+1|I J)

// Final level for MO couple (I, J): build W(k, d) = sum over its entries, finish the
// transformation, write the integrals (KL|IJ) with (K,L) <= (I,J), count them in written
// and sum the energy.
void transform_couple(int I, int J, const std::string& name, int nrec, int nlast, double& written) {
    if (nrec + nlast == 0) return;
    const int nbas = RUN.NBAS, nocc = RUN.NOCC;
    BucketReader in(name, 92, nrec, nlast);
    RUN.NHALF += static_cast<double>(nrec) * NBUFL + nlast;
    const int rows = (I + 3) & ~3;
    for (int d = 0; d < nbas; ++d) std::memset(WT + d * NBASM, 0, rows * sizeof(double));

    const BucketEntry* e;
    int cnt;
    while (in.next(e, cnt)) {
        if (!accumulate(WT, CMOT, e, cnt, I, nbas)) [[unlikely]]
            in.fail("an entry has AO indices outside 1.." + std::to_string(nbas));
    }

    half_product(WT, CMOT, I, nbas, nbas, VT);
    const bool all = RUN.ALL;
    const double thre3 = RUN.THRE3;
    const bool occ = I <= nocc && J <= nocc;
    const bool diag = occ && I == J;
    double e2 = RUN.E2MO;
    for (int K = 1; K <= I; ++K) {
        const double* v = VT + (K - 1) * NBASM;
        const int lend = K < I ? nbas : J;
        for (int L = K; L <= lend; ++L) {
            const double V = v[L - 1];
            if (all || std::abs(V) >= thre3) {
                support::WADD(K, L, I, J, V);
                written += 1.0;
            }
            if (occ && K <= nocc && L <= nocc) {
                if (diag && K == L) e2 += K == I ? V : 4.0 * V;
                if (K == I && L == J && I != J) e2 -= 2.0 * V;
            }
        }
    }
    RUN.E2MO = e2;
    in.remove();
}

}  // namespace

void SRTAS2(std::string_view FNAM) {
    RUN.NHALF = 0.0;
    support::WOPEN(53, 1);
    double written = 0.0;
    const CoupleSpace mo = mo_couples();
    write_free(std::cout, {});
    std::cout << " sorting of halftransformed integrals: \n";
    write_free(std::cout, {" we have ", mo.count, " different indices "});
    if (mo.count > 0) {
        const int ndeep = sort_levels(mo.count);
        transpose_cmo();
        couple_walk(FNAM, mo, ndeep, [&](int p, int q, const std::string& name, int nrec, int nlast) {
            transform_couple(p, q, name, nrec, nlast, written);
        });
    }
    write_free(std::cout, {" READ  ", RUN.NHALF, " HALF-TRANSFORMED  INTEGRALS "});
    write_free(std::cout, {" WROTE ", written, " FULLY TRANSFORMED INTEGRALS "});
}

}  // namespace zolk
