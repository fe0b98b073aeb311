#pragma once
// The Boys-function evaluation itself, inline for the primitive loops of the quartet
// routines; GAMF is the checked entry for everyone else.
#include <cmath>
#include <type_traits>

#include "pirnel/kernels.h"

namespace pirnel {

// F[n] = F_n(T), n = 0..M. Below TMAX: Taylor step at the nearest grid point for order M,
// then downward recursion; from TMAX on: asymptotic F_0 and upward recursion.
//
// The Taylor step F_M(T) = sum_j F_(M+j)(T_k) d^j / j! takes the terms up to d^5 where the
// table holds orders up to M + 5 (d^3 alone leaves errors of 1e-10 relative at a grid step
// of 0.016), and never fewer than up to d^3: the table must hold orders up to M + 3.
// The exp(-T) terms of the large-T branch are kept while they can still show in any of
// F_0..F_M (T < 3M + 40); dropping them from T = 2M + 16 on spoils F_n by up to 5e-8.
inline bool boys_exp_terms(double T, int M) { return T < static_cast<double>(3 * M + 40); }

// Highest power of d in the Taylor step for order M.
inline int boys_taylor_terms(const BoysTable& b, int M) { return b.MTOP - M >= 5 ? 5 : b.MTOP - M; }

// F_M(T) by the Taylor step from the grid point whose F_M the table holds at f[0] (F_(M+j)
// at f[j*n]), d = T_k - T, terms up to d^K: Horner's scheme, the last factor d/K! applied
// before its table value.
inline constexpr double INVFACT[6] = {1.0, 1.0, 0.5, 1.0 / 6.0, 1.0 / 24.0, 1.0 / 120.0};
template <int K>
inline double boys_taylor(const double* f, int n, double d) {
    double v = INVFACT[K - 1] * f[(K - 1) * n] + d * INVFACT[K] * f[K * n];
    for (int j = K - 2; j >= 0; --j) v = INVFACT[j] * f[j * n] + d * v;
    return v;
}

// The same for grid point k and order M, up to d^K (3 <= K <= 5).
inline double boys_taylor(const BoysTable& b, int M, int k, double d, int K) {
    const int n = b.NENTRY;
    const double* f = b.BOYSTAB + M * n + k;
    if (K >= 5) return boys_taylor<5>(f, n, d);
    if (K == 4) return boys_taylor<4>(f, n, d);
    return boys_taylor<3>(f, n, d);
}

// F_m(t) for m = M-1 down to 0 from F_M(t) = v by downward recursion, into F[m*stride].
inline void boys_down(const BoysTable& b, double* F, int stride, double t, int M, double v) {
    const double E = std::exp(-t);
    const double W = 2.0 * t;
    for (int m = M; m >= 1; --m) {
        v = (W * v + E) * b.RECIP[m];
        F[(m - 1) * stride] = v;
    }
}

// F_m(t), m = 0..M, t >= TMAX, into F[m*stride]: asymptotic F_0 and upward recursion,
// with or without the exp(-t) terms.
inline void boys_far(const BoysTable& b, double* F, int stride, double t, int M, bool with_exp) {
    const double H = 0.5 / t;
    double v = std::sqrt(H * b.PIHALF);
    if (with_exp) {
        const double E = std::exp(-t);
        v -= E * (t + b.A2) * 0.5 / ((b.A3 + t) * t + b.A1);
        F[0] = v;
        for (int m = 1; m <= M; ++m) {
            v = (b.ODD[2 * m] * v - E) * H;
            F[m * stride] = v;
        }
    } else {
        F[0] = v;
        for (int m = 1; m <= M; ++m) {
            v = b.ODD[2 * m] * v * H;
            F[m * stride] = v;
        }
    }
}

inline void boys_values(double* F, double T, int M) {
    const BoysTable& b = BOYS;
    if (T < b.TMAX) {
        const int k = static_cast<int>(b.DTINV * T + 0.5);
        F[M] = boys_taylor(b, M, k, k * b.DT - T, boys_taylor_terms(b, M));
        if (M > 0) boys_down(b, F, 1, T, M, F[M]);
    } else {
        boys_far(b, F, 1, T, M, boys_exp_terms(T, M));
    }
}

// Boys values for a batch of arguments: F[m*stride + q] = F_m(T[q]), m = 0..M, the same
// numbers as boys_values. The arguments are sorted into the three branches first, so that
// each branch runs as a loop of its own, free of unpredictable jumps.
inline void boys_batch(double* F, int stride, const double* T, int n, int M) {
    const BoysTable& b = BOYS;
    int near[BOYS_BATCH], farexp[BOYS_BATCH], far[BOYS_BATCH];
    int nn = 0, ne = 0, nf = 0;
    for (int q = 0; q < n; ++q) {
        const double t = T[q];
        const bool in_table = t < b.TMAX;
        const bool with_exp = !in_table && boys_exp_terms(t, M);
        near[nn] = q;
        farexp[ne] = q;
        far[nf] = q;
        nn += in_table;
        ne += with_exp;
        nf += !in_table && !with_exp;
    }

    // the Taylor step's length fixed for the whole loop
    const int nent = b.NENTRY;
    const double* top = b.BOYSTAB + M * nent;
    const double DT = b.DT, DTINV = b.DTINV;
    auto near_loop = [&](auto terms) {
        for (int i = 0; i < nn; ++i) {
            const int q = near[i];
            const double t = T[q];
            const int k = static_cast<int>(DTINV * t + 0.5);
            const double v = boys_taylor<decltype(terms)::value>(top + k, nent, k * DT - t);
            F[M * stride + q] = v;
            if (M > 0) boys_down(b, F + q, stride, t, M, v);
        }
    };
    const int K = boys_taylor_terms(b, M);
    if (K >= 5)
        near_loop(std::integral_constant<int, 5>{});
    else if (K == 4)
        near_loop(std::integral_constant<int, 4>{});
    else
        near_loop(std::integral_constant<int, 3>{});
    for (int i = 0; i < ne; ++i) boys_far(b, F + farexp[i], stride, T[farexp[i]], M, true);
    for (int i = 0; i < nf; ++i) boys_far(b, F + far[i], stride, T[far[i]], M, false);
}

}  // namespace pirnel
