// McMurchie-Davidson kernels: the Hermite Coulomb integrals R(t,u,v) from scaled Boys
// values, R^(n)(t,u,v+1) = Z R^(n+1)(t,u,v) + v R^(n+1)(t,u,v-1) and likewise along u and t,
// and the transfer of such a table to the cartesian components of a shell pair.
#include "pirnel/hermite.h"
#include "pirnel/kernels.h"
#include "pirnel/pirnel.h"

namespace pirnel {

void hermite_rows(const double* F, const double* X, const double* Y, const double* Z, int N, int nq, int rs,
                  const HermiteOut& out, double* work) {
    switch (N) {
        case 1: return hermite_build<false, 1>(F, X, Y, Z, N, nq, rs, out, work);
        case 2: return hermite_build<false, 2>(F, X, Y, Z, N, nq, rs, out, work);
        case 3: return hermite_build<false, 3>(F, X, Y, Z, N, nq, rs, out, work);
        case 4: return hermite_build<false, 4>(F, X, Y, Z, N, nq, rs, out, work);
        default: return hermite_build<false>(F, X, Y, Z, N, nq, rs, out, work);
    }
}

void RMCMUR(double* R, const double* FNU, const double* PC, int N) {
    double work[hermite_work(NHMX, 1)];
    R[0] = FNU[0];
    hermite_one(FNU, PC, N, HermiteOut{R, 0, 0, 0, 1}, work);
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

    // Each chain of transfers ping-pongs between two arrays of its own; the first level of
    // the next chain reads the current level of the chain above in place.
    double XA[2][S3], XB[2][S3], YA[2][S2], YB[2][S2], ZL[S1];
    int ia = 0;
    double* a = XA[ia];
    for (int t = 0, k = 0; t <= N; ++t)
        for (int u = 0; u <= N - t; ++u)
            for (int v = 0; v <= N - t - u; ++v) a[t * S2 + u * S1 + v] = R[k++];

    for (int ax = 0; ax <= LA; ++ax) {
        // a: ax first-shell transfers along t applied, valid for t+u+v <= N-ax
        const int na = N - ax;
        const double* b = a;
        int ib = 0;
        for (int bx = 0; bx <= LB; ++bx) {
            const int nb = na - bx;
            const double* y = b;  // the plane t = 0
            int iy = 0;
            for (int ay = 0; ay <= LA - ax; ++ay) {
                const int ny = nb - ay;
                const double* yb = y;
                int iyb = 0;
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
                        transfer_u(yb, YB[iyb], nz, h, xpb[1]);
                        yb = YB[iyb];
                        iyb = 1 - iyb;
                    }
                }
                if (ay < LA - ax) {
                    transfer_u(y, YA[iy], ny, h, xpa[1]);
                    y = YA[iy];
                    iy = 1 - iy;
                }
            }
            if (bx < LB) {
                transfer_t(b, XB[ib], nb, h, xpb[0]);
                b = XB[ib];
                ib = 1 - ib;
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
