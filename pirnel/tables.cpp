// Component counts, double factorials, primitive normalisation and the real solid
// harmonics over cartesian Gaussians.
#include <cmath>
#include <iostream>

#include "pirnel/pirnel.h"
#include "support/format.h"

namespace pirnel {

// Fills NCART[L] = NCART[L-1] + L + 1, so L = 2 gives 1 + 2 + 3 = 6. The spherical table is built
// only when the run is not cartesian. FILSPH and NORM_PRIM read NCART and DFACT, so these must be
// set first.
void PREPA() {
    TAB.NCART[0] = 1;
    for (int L = 1; L <= BAS.LMAXT; ++L) TAB.NCART[L] = TAB.NCART[L - 1] + L + 1;
    if (!OPT.CARTES) FILSPH();
    FFCAL();
    BUXTAB(13, 0.016, 16.0);
}

void FFCAL() {
    // DFACT[k] = (2k-3)!!, so DFACT[1] = 1, DFACT[2] = 1, DFACT[3] = 3 and DFACT[4] = 15.
    // NORM_PRIM uses DFACT[L+1] = (2L-1)!!.
    TAB.DFACT[1] = 1.0;
    for (int k = 2; k <= LCARMX + 1; ++k) TAB.DFACT[k] = (2 * k - 3) * TAB.DFACT[k - 1];
}

namespace {

// Cartesian component number of x^ix y^iy z^iz within its shell (ix outer, iy inner).
int cart_index(int ix, int iy, int iz) {
    const int L = ix + iy + iz;
    // The index is 1-based. For L = 2, (0,0,2) gives 1, (0,1,1) gives 2, (0,2,0) gives 3, (1,0,1)
    // gives 4, (1,1,0) gives 5 and (2,0,0) gives 6. That is z-heavy first and x-heavy last,
    // ascending ix and then iy.
    return ix * (L + 1) - ix * (ix - 1) / 2 + iy + 1;
}

void put(int ix, int iy, int iz, int m, double c) {
    TAB.CSPH[ix + iy + iz][cart_index(ix, iy, iz)][m] = c;
}

}  // namespace

void FILSPH() {
    // Coefficients are entered only up to L = 3 and LSPHLIM. The zeroing below covers every shell
    // up to LMAXT, so higher shells keep an all-zero table.
    const int lmax = BAS.LMAXT < LSPHLIM ? BAS.LMAXT : LSPHLIM;
    for (int L = 0; L <= BAS.LMAXT && L <= LCARMX; ++L)
        for (int ic = 1; ic <= TAB.NCART[L]; ++ic)
            for (int m = 1; m <= 2 * L + 1; ++m) TAB.CSPH[L][ic][m] = 0.0;

    const double r3 = 1.7320508075688772;      // sqrt(3)
    const double r3h = 0.8660254037844386;     // sqrt(3)/2
    const double f3a = 2.3717082451262845;     // 3 sqrt(5/8)
    const double f3b = 0.7905694150420949;     // sqrt(5/8)
    const double r15 = 3.872983346207417;      // sqrt(15)
    const double r6 = 2.449489742783178;       // sqrt(6)
    const double r38 = 0.6123724356957945;     // sqrt(3/8)
    const double r15h = 1.9364916731037085;    // sqrt(15)/2

    // For p, components x, y and z map one to one onto m = 1, 2 and 3, so the transform only
    // reorders them.
    put(0, 0, 0, 1, 1.0);
    if (lmax >= 1) {
        put(1, 0, 0, 1, 1.0);
        put(0, 1, 0, 2, 1.0);
        put(0, 0, 1, 3, 1.0);
    }
    if (lmax >= 2) {
        put(1, 1, 0, 1, r3);
        put(0, 1, 1, 2, r3);
        put(0, 0, 2, 3, 1.0);
        put(0, 2, 0, 3, -0.5);
        put(2, 0, 0, 3, -0.5);
        put(1, 0, 1, 4, r3);
        put(2, 0, 0, 5, r3h);
        put(0, 2, 0, 5, -r3h);
    }
    if (lmax >= 3) {
        put(2, 1, 0, 1, f3a);
        put(0, 3, 0, 1, -f3b);
        put(1, 1, 1, 2, r15);
        put(0, 1, 2, 3, r6);
        put(0, 3, 0, 3, -r38);
        put(2, 1, 0, 3, -r38);
        // F 0 and F 3 carry the opposite of the more common sign
        put(0, 0, 3, 4, -1.0);
        put(0, 2, 1, 4, 1.5);
        put(2, 0, 1, 4, 1.5);
        put(1, 0, 2, 5, r6);
        put(1, 2, 0, 5, -r38);
        put(3, 0, 0, 5, -r38);
        put(2, 0, 1, 6, r15h);
        put(0, 2, 1, 6, -r15h);
        put(1, 2, 0, 7, f3a);
        put(3, 0, 0, 7, -f3b);
    }

    // Prints every coefficient above 1e-9 for each L up to LMAXT, with a blank line after each L.
    for (int L = 0; L <= BAS.LMAXT; ++L) {
        for (int m = 1; m <= 2 * L + 1; ++m)
            for (int ic = 1; ic <= TAB.NCART[L]; ++ic) {
                const double c = TAB.CSPH[L][ic][m];
                if (std::fabs(c) > 1.0e-9)
                    support::write_format(std::cout, "('     L= ',I3,' CART = ',I3,' SPH= ',I3,' : ',F20.12)",
                                          {L, ic, m, c});
            }
        std::cout << '\n';
    }
    std::cout << '\n';
}

void NORM_PRIM(double ALPHA, int L, double& FAC) {
    const double pi = BAS.PI;
    // FAC = sqrt(2^L (2α)^(L+3/2) / (π^(3/2) (2L-1)!!)). For example, L = 0 and α = 1 give
    // (2/π)^(3/4) ≈ 0.7127.
    FAC = std::sqrt(std::pow(2.0, static_cast<double>(L)) *
                    std::pow(2.0 * ALPHA, static_cast<double>(L) + 1.5) /
                    (std::pow(pi, 1.5) * TAB.DFACT[L + 1]));
}

void normalise_primitives() {
    for (int n = 1; n <= BAS.NSHLT; ++n) {
        const int L = BAS.LSH[n];
        const int first = BAS.IPRSH[n];
        const int np = BAS.NPRSH[n];
        double fac = 0.0;
        // A single primitive's coefficient is replaced by the factor, discarding the stored value.
        // With several primitives, each existing coefficient is scaled instead.
        if (np == 1) {
            NORM_PRIM(BAS.EXPN[first], L, fac);
            BAS.COEF[first] = fac;
        } else {
            for (int i = first; i < first + np; ++i) {
                NORM_PRIM(BAS.EXPN[i], L, fac);
                BAS.COEF[i] = fac * BAS.COEF[i];
            }
        }
    }
}

// SPH[mb][ma] = Σ_ia Σ_ib CSPH[la][ia][ma] CSPH[lb][ib][mb] CART[ib][ia]. CART has row stride
// NCARMX and SPH has row stride NSPHMX, with the a index fastest in both. Only a-side coefficients
// of 1e-12 or less are skipped.
void SPHHAM(const double* CART, double* SPH) {
    const int la = QRT.LA, lb = QRT.LB;
    const int na = TAB.NCART[la], nb = TAB.NCART[lb];
    const int ma_n = 2 * la + 1, mb_n = 2 * lb + 1;
    for (int mb = 1; mb <= mb_n; ++mb)
        for (int ma = 1; ma <= ma_n; ++ma) SPH[(mb - 1) * NSPHMX + (ma - 1)] = 0.0;

    for (int ma = 1; ma <= ma_n; ++ma)
        for (int ia = 1; ia <= na; ++ia) {
            const double c = TAB.CSPH[la][ia][ma];
            if (std::fabs(c) <= 1.0e-12) continue;
            for (int mb = 1; mb <= mb_n; ++mb) {
                double& out = SPH[(mb - 1) * NSPHMX + (ma - 1)];
                for (int ib = 1; ib <= nb; ++ib)
                    out += c * TAB.CSPH[lb][ib][mb] * CART[(ib - 1) * NCARMX + (ia - 1)];
            }
        }
}

}  // namespace pirnel
