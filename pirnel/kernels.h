#pragma once
// Internal state of the Coulomb kernels: the Boys-function table and the capacities of
// the Hermite and transfer recursions.
#include "pirnel/model.h"

namespace pirnel {

// Highest total angular momentum of a shell quartet the kernels compute: (gg|gg).
inline constexpr int LTOTMX = 4 * LCARLIM;
// Highest order of the Hermite table R(t,u,v): the quartet total, or a one-electron pair
// of two cartesian h shells.
inline constexpr int NHMX = 2 * LCARMX > LTOTMX ? 2 * LCARMX : LTOTMX;
// Entries of a Hermite table of order n.
constexpr int nherm(int n) { return (n + 1) * (n + 2) * (n + 3) / 6; }
static_assert(nherm(NHMX) <= NHERM);

// Boys-function table, built by BUXTAB and read by GAMF. F_m(T_k) of the grid point
// T_k = k*DT sits at BOYSTAB[m*NENTRY + k].
struct BoysTable {
    static constexpr int NORDER = 22;    // orders 0..21 fit
    static constexpr int NPOINT = 1001;  // grid points
    double DT = 0.0, DTINV = 0.0, TMAX = 0.0;
    int NENTRY = 0, NENT2 = 0, NENT3 = 0;
    int MTOP = -1;   // highest order filled
    int MAXIND = 0;  // highest (1-based) entry written
    double BOYSTAB[NORDER * NPOINT] = {};
    double RECIP[192] = {};  // RECIP[i] = 1/(2i-1), i = 1..191
    double ODD[51] = {};     // ODD[j] = j-1, j = 1..50
    double PIHALF = 0.0;
    double A1 = 0.0, A2 = 0.0, A3 = 0.0;  // large-T correction of F_0
};

inline BoysTable BOYS;

// Most arguments one call of boys_batch takes.
inline constexpr int BOYS_BATCH = 256;

// Hermite Coulomb integrals R(t,u,v), t+u+v <= N, of nq quartets at once, each value a row
// over the quartets: the scaled Boys values of order n in the row at F + n*rs, the
// separation in the rows X, Y, Z. R(t,u,v), the h-th entry of the Hermite list (t
// outermost, v innermost), goes to the row at R + t*st + u*su + v*sv + h*sh, but for
// R(0,0,0): that is the Boys row of order 0 itself, left for the caller to take from F.
// work holds hermite_work(N, rs) doubles. hermite_one (hermite.h): a single quartet, separation
// PC[0..2].
struct HermiteOut {
    double* R;
    int st, su, sv, sh;
};
constexpr int hermite_work(int N, int rs) { return 3 * N * N * rs; }
void hermite_rows(const double* F, const double* X, const double* Y, const double* Z, int N, int nq, int rs,
                  const HermiteOut& out, double* work);

// Highest order the quartet kernels take in rows over a batch.
inline constexpr int HBATCH_N = 4;

// Highest Boys order the table must hold for a basis whose largest L is lmax: the largest
// quartet asks GAMF for M = 4*lmax + 1 and the Taylor step reads at least three orders
// above.
constexpr int boys_order_needed(int lmax) { return 4 * lmax + 4; }

}  // namespace pirnel
