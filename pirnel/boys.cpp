// Boys function F_m(T) = integral_0^1 t^(2m) exp(-T t^2) dt: a table on a uniform grid
// of T, built by downward recursion, read by a Taylor step of up to fifth order; the
// large-T asymptotic form beyond the table.
#include <cmath>
#include <iostream>
#include <string>

#include "pirnel/boys.h"
#include "pirnel/pirnel.h"
#include "support/format.h"
#include "support/stop.h"

namespace pirnel {

void BUXTAB(int MMAX, double DT, double TMAX) {
    BoysTable& b = BOYS;
    for (int j = 1; j <= 50; ++j) b.ODD[j] = j - 1;
    for (int i = 1; i <= 191; ++i) b.RECIP[i] = 1.0 / (2 * i - 1);
    b.DT = DT;
    b.DTINV = 1.0 / DT;
    b.TMAX = TMAX;
    b.NENTRY = static_cast<int>(TMAX * b.DTINV + 1.50001);
    b.NENT2 = 2 * b.NENTRY;
    b.NENT3 = 3 * b.NENTRY;
    support::write_free(std::cout, {" BUXTAB: nentry, nent2,nent3 = ", b.NENTRY, b.NENT2, b.NENT3});

    b.PIHALF = 1.5707963267948966;
    b.A1 = (TMAX + 2.5) * 0.75 / (TMAX + 4.5);
    b.A2 = 2.0 * b.A1 + 1.0;
    b.A3 = b.A2 + 0.5;

    // The largest quartet of the basis reads orders up to 4*LMAXT + 4; never fewer than
    // asked for, never more than the table has room for.
    int mtop = MMAX;
    if (boys_order_needed(BAS.LMAXT) > mtop) mtop = boys_order_needed(BAS.LMAXT);
    if (mtop > BoysTable::NORDER - 1) mtop = BoysTable::NORDER - 1;
    if (b.NENTRY > BoysTable::NPOINT || b.NENTRY < 1 || mtop < 0)
        support::stop("BUXTAB: A TABLE OF " + std::to_string(b.NENTRY) +
                      " POINTS DOES NOT FIT THE ROOM OF " + std::to_string(BoysTable::NPOINT));
    b.MTOP = mtop;

    const int n = b.NENTRY;
    for (int m = 0; m < BoysTable::NORDER; ++m)
        for (int k = 0; k < n; ++k) b.BOYSTAB[m * n + k] = 0.0;
    double* top = b.BOYSTAB + mtop * n;
    for (int k = 0; k < n; ++k) {
        const double T = k * DT;
        const double E = std::exp(-T);
        const double W = 2.0 * T;
        // Seed standing for order mtop + 100; a hundred downward steps wash it out.
        double f = W * b.RECIP[mtop + 101];
        for (int m = mtop + 100; m >= mtop + 1; --m) f = (f * W + E) * b.RECIP[m];
        top[k] = f;
        for (int m = mtop; m >= 1; --m) {
            f = (f * W + E) * b.RECIP[m];
            b.BOYSTAB[(m - 1) * n + k] = f;
        }
    }
    b.MAXIND = (mtop + 1) * n;
    support::write_free(std::cout, {" MAXIND in gamma table = ", b.MAXIND});
}

void GAMF(double* F, double T, int M) {
    if (T < BOYS.TMAX && M + 3 > BOYS.MTOP)
        support::stop("GAMF: BOYS FUNCTION OF ORDER " + std::to_string(M) +
                      " NEEDS TABLE ORDERS UP TO " + std::to_string(M + 3) + ", THE TABLE HOLDS " +
                      std::to_string(BOYS.MTOP));
    boys_values(F, T, M);
}

}  // namespace pirnel
