#pragma once
// The builder of the Hermite table R(t,u,v) from scaled Boys values, inline so that the
// single-quartet form runs without a call in the primitive loops.
#include "pirnel/kernels.h"

namespace pirnel {

namespace hermite_detail {

// One row: d = x a, or d = x a + f b.
inline void row(double* __restrict d, const double* __restrict x, const double* __restrict a, int nq) {
    for (int q = 0; q < nq; ++q) d[q] = x[q] * a[q];
}
inline void row(double* __restrict d, const double* __restrict x, const double* __restrict a,
                const double* __restrict b, double f, int nq) {
    for (int q = 0; q < nq; ++q) d[q] = x[q] * a[q] + f * b[q];
}

// Level i+1 of a chain of the recursion from levels i (a) and i-1 (b, none at i = 0),
// orders 0..m: R'(i+1)[n] = x R'(i)[n+1] + i R'(i-1)[n+1], every value a row over the nq
// quartets. Order 0 is a result and goes to out; orders n >= 1 go to w + n*rs.
template <bool ONE>
inline void level(double* out, double* w, const double* a, const double* b, const double* x, int i, int m, int nq,
                  int rs) {
    if (ONE) nq = rs = 1;
    if (i == 0) {
        row(out, x, a + rs, nq);
        for (int n = 1; n <= m; ++n) row(w + n * rs, x, a + (n + 1) * rs, nq);
    } else {
        const double f = i;
        row(out, x, a + rs, b + rs, f, nq);
        for (int n = 1; n <= m; ++n) row(w + n * rs, x, a + (n + 1) * rs, b + (n + 1) * rs, f, nq);
    }
}

}  // namespace hermite_detail

// The recursion along t from the Boys rows, along u from each t, along v from each (t, u);
// every level of the current three chains is kept (rows of order n >= 1 in work), so that
// every R^(n)(t,u,v) is formed once. ONE: a single quartet, nq = rs = 1; NC >= 0: the
// order N fixed at compile time, so that the walk over the chains unrolls.
template <bool ONE, int NC = -1>
inline void hermite_build(const double* F, const double* X, const double* Y, const double* Z, int N_, int nq_,
                          int rs_, const HermiteOut& o, double* work) {
    using hermite_detail::level;
    const int N = NC >= 0 ? NC : N_;
    const int nq = ONE ? 1 : nq_, rs = ONE ? 1 : rs_;
    if (N == 0) return;
    const int vs = o.sv + o.sh;  // from R(t,u,v) to R(t,u,v+1)
    // level i of a chain: order n >= 1 at base + n*rs
    const double* xl[NHMX + 1];
    const double* yl[NHMX + 1];
    const double* zl[NHMX + 1];
    double* const wx = work;
    double* const wy = work + N * N * rs;
    double* const wz = work + 2 * N * N * rs;
    xl[0] = F;
#pragma GCC unroll 8
    for (int t = 0, h = 0; t <= N; ++t) {
        if (t > 0) {
            double* w = wx + (t - 1) * N * rs;
            level<ONE>(o.R + t * o.st + h * o.sh, w, xl[t - 1], t > 1 ? xl[t - 2] : nullptr, X, t - 1, N - t, nq, rs);
            xl[t] = w;
        }
        yl[0] = xl[t];
#pragma GCC unroll 8
        for (int u = 0; u <= N - t; ++u) {
            double* const ru = o.R + t * o.st + u * o.su + h * o.sh;  // R(t,u,0)
            if (u > 0) {
                double* w = wy + (u - 1) * N * rs;
                level<ONE>(ru, w, yl[u - 1], u > 1 ? yl[u - 2] : nullptr, Y, u - 1, N - t - u, nq, rs);
                yl[u] = w;
            }
            zl[0] = yl[u];
            const int nv = N - t - u;
#pragma GCC unroll 8
            for (int v = 1; v <= nv; ++v) {
                double* w = wz + (v - 1) * N * rs;
                level<ONE>(ru + v * vs, w, zl[v - 1], v > 1 ? zl[v - 2] : nullptr, Z, v - 1, nv - v, nq, rs);
                zl[v] = w;
            }
            h += nv + 1;
        }
    }
}

inline void hermite_one(const double* F, const double* PC, int N, const HermiteOut& out, double* work) {
    hermite_build<true>(F, PC, PC + 1, PC + 2, N, 1, 1, out, work);
}

}  // namespace pirnel
