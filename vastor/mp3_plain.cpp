// The MP3 diagram sums of one entry as plain loops over orbital pairs, every integral
// looked up in the (ov|ov) list. The dense route uses them for entries outside the
// orbital classes of their file.
#include "vastor/mp3.h"

namespace vastor {

namespace {
// Shorthand for a look-up in the (ov|ov) list.
inline double I(int p, int q, int r, int s) { return GETINT(p, q, r, s); }
// The ladder numerator of two exchange-related couples: (2x - y) p + (2y - x) q.
inline double ladder(double x, double y, double p, double q) { return (2.0 * x - y) * p + (2.0 * y - x) * q; }
}  // namespace

// n is a 1-based position in the OVL list. The entry's indices (p,q,r,s) and value v pair a ring
// over every (k,c) with two MP denominators, p,k -> q,c and r,k -> s,c.
double plain_912(int n) {
    const double* e = RUN.ORBEN;
    const int p = OVL.OVIDX[n - 1][0], q = OVL.OVIDX[n - 1][1];
    const int r = OVL.OVIDX[n - 1][2], s = OVL.OVIDX[n - 1][3];
    double v = OVL.OVVAL[n - 1];
    // An entry that pairs (pq) with itself is halved. In that case x1 and x2 below are equal.
    if (r == p && s == q) v *= 0.5;
    double sum = 0.0;
    for (int k = 1; k <= RUN.NOCC; ++k)
        for (int c = RUN.NOCC + 1; c <= RUN.NBAS; ++c) {
            const double P = (e[k] + e[r] - e[s] - e[c]) * (e[k] + e[p] - e[q] - e[c]);
            const double x1 = 2.0 * I(p, q, k, c) - I(p, c, k, q);
            const double x2 = 2.0 * I(r, s, k, c) - I(r, c, k, s);
            sum += (x1 * v) * x2 / P;
        }
    return sum;
}

// Particle-ladder sum for the virtual quadruple (a,b,c,d) over every ordered occupied pair (i,j).
// X1 couples (b,d) with (a,c), and X2 couples (a,d) with (b,c).
double plain_12(int a, int b, int c, int d) {
    const double* e = RUN.ORBEN;
    double sum = 0.0;
    for (int i = 1; i <= RUN.NOCC; ++i)
        for (int j = 1; j <= RUN.NOCC; ++j) {
            auto D = [&](int x, int y) { return e[i] + e[j] - e[x] - e[y]; };
            // ladder(x,y,p,q) = (2x-y)p + (2y-x)q. For example, x=1, y=0, p=2, q=3 gives 4 - 3 =
            // 1.
            const double X1 = ladder(I(i, b, j, d), I(i, d, j, b), I(i, a, j, c), I(i, c, j, a)) / (D(b, d) * D(a, c));
            const double X2 = ladder(I(i, a, j, d), I(i, d, j, a), I(i, b, j, c), I(i, c, j, b)) / (D(a, d) * D(b, c));
            sum += X2 + X1;
        }
    return sum;
}

// The hole-ladder counterpart of plain_12: occupied quadruple (i,j,k,l), summed over every ordered
// virtual pair (a,b).
double plain_34(int i, int j, int k, int l) {
    const double* e = RUN.ORBEN;
    double sum = 0.0;
    for (int a = RUN.NOCC + 1; a <= RUN.NBAS; ++a)
        for (int b = RUN.NOCC + 1; b <= RUN.NBAS; ++b) {
            auto D = [&](int x, int y) { return e[x] + e[y] - e[a] - e[b]; };
            const double X1 = ladder(I(j, a, l, b), I(j, b, l, a), I(i, a, k, b), I(i, b, k, a)) / (D(j, l) * D(i, k));
            const double X2 = ladder(I(j, a, k, b), I(j, b, k, a), I(i, a, l, b), I(i, b, l, a)) / (D(i, l) * D(j, k));
            sum += X2 + X1;
        }
    return sum;
}

// Both outputs are zeroed and then filled by reference. D(x,y) = e[x]+e[k]-e[y]-e[c]. P1 joins j
// -> a with i -> b, and P2 joins j -> b with i -> a.
void plain_58(int i, int j, int a, int b, double& s56, double& s78) {
    const double* e = RUN.ORBEN;
    s56 = s78 = 0.0;
    for (int k = 1; k <= RUN.NOCC; ++k)
        for (int c = RUN.NOCC + 1; c <= RUN.NBAS; ++c) {
            auto D = [&](int x, int y) { return e[x] + e[k] - e[y] - e[c]; };
            const double P1 = D(j, a) * D(i, b), P2 = D(j, b) * D(i, a);
            s56 += ((4.0 * I(i, c, k, a) - I(i, a, k, c)) * I(j, c, k, b) -
                    I(i, c, k, a) * I(j, b, k, c)) / P2 +
                   ((4.0 * I(i, c, k, b) - I(i, b, k, c)) * I(j, c, k, a) -
                    I(i, c, k, b) * I(j, a, k, c)) / P1;
            // Mirrors s56: each integral has its two index pairs swapped, for example I(i,c,k,a)
            // becomes I(i,a,k,c).
            s78 += ((4.0 * I(i, a, k, c) - I(i, c, k, a)) * I(j, b, k, c) -
                    I(i, a, k, c) * I(j, c, k, b)) / P2 +
                   ((4.0 * I(i, b, k, c) - I(i, c, k, b)) * I(j, a, k, c) -
                    I(i, b, k, c) * I(j, c, k, a)) / P1;
        }
}

}  // namespace vastor
