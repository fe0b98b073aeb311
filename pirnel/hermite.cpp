// McMurchie-Davidson kernels: the Hermite Coulomb integrals R(t,u,v) from scaled Boys
// values, and the transfer of such a table to the cartesian components of a shell pair.
#include "pirnel/kernels.h"
#include "pirnel/pirnel.h"

namespace pirnel {

namespace {

// Orders 0..NHMX of one direction's chain, current and previous level.
struct Chain {
    double cur[NHMX + 2];
    double prev[NHMX + 2];
    double* c = cur;
    double* p = prev;
    // Next level, R(i+1) = x R'(i) + i R'(i-1), for orders 0..norder-1, over p; then swap.
    void step(double x, int i, int norder) {
        if (i == 0) {
            for (int n = 0; n < norder; ++n) p[n] = x * c[n + 1];
        } else {
            for (int n = 0; n < norder; ++n) p[n] = x * c[n + 1] + i * p[n + 1];
        }
        double* t = c;
        c = p;
        p = t;
    }
    void load(const double* from, int nvalues) {
        for (int n = 0; n < nvalues; ++n) c[n] = from[n];
    }
};

}  // namespace

void RMCMUR(double* R, const double* FNU, const double* PC, int N) {
    if (N == 0) {
        R[0] = FNU[0];
        return;
    }
    const double X = PC[0], Y = PC[1], Z = PC[2];
    Chain cx, cy, cz;
    cx.load(FNU, N + 1);
    int out = 0;
    for (int t = 0; t <= N; ++t) {
        cy.load(cx.c, N - t + 1);
        for (int u = 0; u <= N - t; ++u) {
            cz.load(cy.c, N - t - u + 1);
            for (int v = 0; v <= N - t - u; ++v) {
                R[out++] = cz.c[0];
                if (v < N - t - u) cz.step(Z, v, N - t - u - v);
            }
            if (u < N - t) cy.step(Y, u, N - t - u);
        }
        if (t < N) cx.step(X, t, N - t);
    }
}

namespace {

// The batch recursion as a fixed list of row operations per order N: every auxiliary
// R^(n)(t,u,v), t+u+v+n <= N, from its two predecessors in the direction RMCMUR takes
// (v while v > 0, then u, then t), so that the rows hold the same numbers.
constexpr int HB_ROWS = 70;  // auxiliary rows of order 4: 35 + 20 + 10 + 4 + 1
struct HermiteOp {
    int dst, a, b;  // rows; b < 0 when the second term is absent
    int dir;        // 0 x, 1 y, 2 z
    double f;       // multiplier of row b
};
struct HermitePlan {
    bool built = false;
    int nop = 0;
    HermiteOp op[HB_ROWS];
    int out[nherm(HBATCH_N)];  // row of each entry of the Hermite list
};
HermitePlan HPLAN[HBATCH_N + 1];
double HROW[HB_ROWS][BOYS_BATCH];

const HermitePlan& hermite_plan(int N) {
    HermitePlan& P = HPLAN[N];
    if (P.built) return P;
    constexpr int S = HBATCH_N + 1;
    int row[S][S][S][S];  // row of R^(n)(t,u,v)
    for (int n = 0; n <= N; ++n) row[n][0][0][0] = n;  // the Boys rows
    int next = HBATCH_N + 1;                            // the working rows
    for (int lev = 1; lev <= N; ++lev)
        for (int n = 0; n + lev <= N; ++n)
            for (int t = 0; t <= lev; ++t)
                for (int u = 0; u <= lev - t; ++u) {
                    const int v = lev - t - u;
                    HermiteOp o{};
                    int i;
                    if (v > 0) {
                        o.dir = 2, i = v;
                        o.a = row[n + 1][t][u][v - 1];
                        o.b = v > 1 ? row[n + 1][t][u][v - 2] : -1;
                    } else if (u > 0) {
                        o.dir = 1, i = u;
                        o.a = row[n + 1][t][u - 1][0];
                        o.b = u > 1 ? row[n + 1][t][u - 2][0] : -1;
                    } else {
                        o.dir = 0, i = t;
                        o.a = row[n + 1][t - 1][0][0];
                        o.b = t > 1 ? row[n + 1][t - 2][0][0] : -1;
                    }
                    o.f = i - 1;
                    o.dst = next;
                    row[n][t][u][v] = next++;
                    P.op[P.nop++] = o;
                }
    for (int t = 0, h = 0; t <= N; ++t)
        for (int u = 0; u <= N - t; ++u)
            for (int v = 0; v <= N - t - u; ++v) P.out[h++] = row[0][t][u][v];
    P.built = true;
    return P;
}

}  // namespace

void hermite_batch(const double* const* F, const double* X, const double* Y, const double* Z, int N, int nq,
                   const double** R) {
    const HermitePlan& P = hermite_plan(N);
    static const double* rows[HB_ROWS];
    if (!rows[HB_ROWS - 1])
        for (int r = HBATCH_N + 1; r < HB_ROWS; ++r) rows[r] = HROW[r];
    for (int n = 0; n <= N; ++n) rows[n] = F[n];
    const double* sep[3] = {X, Y, Z};
    for (int k = 0; k < P.nop; ++k) {
        const HermiteOp& o = P.op[k];
        double* __restrict d = HROW[o.dst];
        const double* __restrict x = sep[o.dir];
        const double* __restrict a = rows[o.a];
        if (o.b < 0) {
            for (int q = 0; q < nq; ++q) d[q] = x[q] * a[q];
        } else {
            const double* __restrict b = rows[o.b];
            const double f = o.f;
            for (int q = 0; q < nq; ++q) d[q] = x[q] * a[q] + f * b[q];
        }
    }
    for (int h = 0; h < nherm(N); ++h) R[h] = rows[P.out[h]];
}

namespace {

// Working arrays of the transfer: Hermite indices 0..PHMX in each direction.
constexpr int PHMX = 2 * LCARMX;
constexpr int S1 = PHMX + 1;
constexpr int S2 = S1 * S1;
constexpr int S3 = S2 * S1;

// One transfer along the first index of a (t,u,v) array whose entries with t+u+v <= n
// are valid: out(t,u,v) = h in(t+1,u,v) + x in(t,u,v) + t in(t-1,u,v), t+u+v <= n-1.
void transfer_t(const double* in, double* out, int n, double h, double x) {
    for (int t = 0; t < n; ++t)
        for (int u = 0; u < n - t; ++u) {
            const int b = t * S2 + u * S1;
            for (int v = 0; v < n - t - u; ++v) {
                double g = h * in[b + v + S2] + x * in[b + v];
                if (t > 0) g += t * in[b + v - S2];
                out[b + v] = g;
            }
        }
}

// The same along u of a (u,v) array.
void transfer_u(const double* in, double* out, int n, double h, double x) {
    for (int u = 0; u < n; ++u) {
        const int b = u * S1;
        for (int v = 0; v < n - u; ++v) {
            double g = h * in[b + v + S1] + x * in[b + v];
            if (u > 0) g += u * in[b + v - S1];
            out[b + v] = g;
        }
    }
}

// The same along v of a list, in place (ascending v reads v+1 before it is rewritten,
// and keeps v-1 of the previous level aside).
void transfer_v(double* g, int n, double h, double x) {
    double below = 0.0;
    for (int v = 0; v < n; ++v) {
        const double keep = g[v];
        g[v] = h * g[v + 1] + x * keep + v * below;
        below = keep;
    }
}

double XA[2][S3], XB[2][S3], YA[2][S2], YB[2][S2], ZL[S1];

inline int component(int ax, int ay, int L) { return ax * (L + 1) - ax * (ax - 1) / 2 + ay; }

}  // namespace

void PHIREC(double* OUT, const double* R, const double* AB, double ALPHA, double BETA,
            double FAC, int LA, int LB) {
    const int N = LA + LB;
    if (N == 0) {
        OUT[0] -= FAC * R[0];
        return;
    }
    const double p = ALPHA + BETA;
    const double mu = ALPHA * BETA / p;
    const double h = 0.5 / p;
    double xpa[3], xpb[3];
    for (int s = 0; s < 3; ++s) {
        xpa[s] = -(mu / ALPHA) * AB[s];
        xpb[s] = (mu / BETA) * AB[s];
    }

    int ia = 0;
    double* a = XA[ia];
    for (int t = 0, k = 0; t <= N; ++t)
        for (int u = 0; u <= N - t; ++u)
            for (int v = 0; v <= N - t - u; ++v) a[t * S2 + u * S1 + v] = R[k++];

    for (int ax = 0; ax <= LA; ++ax) {
        // a: ax first-shell transfers along t applied, valid for t+u+v <= N-ax
        const int na = N - ax;
        int ib = 0;
        double* b = XB[ib];
        for (int t = 0; t <= na; ++t)
            for (int u = 0; u <= na - t; ++u)
                for (int v = 0; v <= na - t - u; ++v) b[t * S2 + u * S1 + v] = a[t * S2 + u * S1 + v];
        for (int bx = 0; bx <= LB; ++bx) {
            const int nb = na - bx;
            int iy = 0;
            double* y = YA[iy];
            for (int u = 0; u <= nb; ++u)
                for (int v = 0; v <= nb - u; ++v) y[u * S1 + v] = b[u * S1 + v];
            for (int ay = 0; ay <= LA - ax; ++ay) {
                const int ny = nb - ay;
                int iyb = 0;
                double* yb = YB[iyb];
                for (int u = 0; u <= ny; ++u)
                    for (int v = 0; v <= ny - u; ++v) yb[u * S1 + v] = y[u * S1 + v];
                for (int by = 0; by <= LB - bx; ++by) {
                    const int nz = ny - by;
                    for (int v = 0; v <= nz; ++v) ZL[v] = yb[v];
                    const int az = LA - ax - ay, bz = LB - bx - by;
                    int len = nz;
                    for (int i = 0; i < az; ++i) transfer_v(ZL, len--, h, xpa[2]);
                    for (int i = 0; i < bz; ++i) transfer_v(ZL, len--, h, xpb[2]);
                    const int ka = component(ax, ay, LA), kb = component(bx, by, LB);
                    OUT[kb * NCARMX + ka] -= FAC * ZL[0];
                    if (by < LB - bx) {
                        transfer_u(yb, YB[1 - iyb], nz, h, xpb[1]);
                        iyb = 1 - iyb;
                        yb = YB[iyb];
                    }
                }
                if (ay < LA - ax) {
                    transfer_u(y, YA[1 - iy], ny, h, xpa[1]);
                    iy = 1 - iy;
                    y = YA[iy];
                }
            }
            if (bx < LB) {
                transfer_t(b, XB[1 - ib], nb, h, xpb[0]);
                ib = 1 - ib;
                b = XB[ib];
            }
        }
        if (ax < LA) {
            transfer_t(a, XA[1 - ia], na, h, xpa[0]);
            ia = 1 - ia;
            a = XA[ia];
        }
    }
}

}  // namespace pirnel
