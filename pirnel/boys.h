#pragma once
// The Boys-function evaluation itself, inline for the primitive loops of the quartet
// routines; GAMF is the checked entry for everyone else.
#include <cmath>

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

inline void boys_values(double* F, double T, int M) {
    const BoysTable& b = BOYS;
    if (T < b.TMAX) {
        const int k = static_cast<int>(b.DTINV * T + 0.5);
        const double d = k * b.DT - T;
        const int n = b.NENTRY;
        const double* f = b.BOYSTAB + M * n + k;
        const int above = b.MTOP - M;
        if (above >= 5) {
            F[M] = f[0] + d * (f[n] + d * (0.5 * f[2 * n] +
                                            d * (b.SIXTH * f[3 * n] +
                                                 d * (b.R24 * f[4 * n] + d * b.R120 * f[5 * n]))));
        } else if (above == 4) {
            F[M] = f[0] + d * (f[n] + d * (0.5 * f[2 * n] + d * (b.SIXTH * f[3 * n] + d * b.R24 * f[4 * n])));
        } else {
            F[M] = f[0] + d * (f[n] + d * (0.5 * f[2 * n] + d * b.SIXTH * f[3 * n]));
        }
        if (M > 0) {
            const double E = std::exp(-T);
            const double W = 2.0 * T;
            for (int i = M; i >= 1; --i) F[i - 1] = (W * F[i] + E) * b.RECIP[i];
        }
    } else {
        const double H = 0.5 / T;
        F[0] = std::sqrt(H * b.PIHALF);
        if (boys_exp_terms(T, M)) {
            const double E = std::exp(-T);
            F[0] -= E * (T + b.A2) * 0.5 / ((b.A3 + T) * T + b.A1);
            for (int i = 1; i <= M; ++i) F[i] = (b.ODD[2 * i] * F[i - 1] - E) * H;
        } else {
            for (int i = 1; i <= M; ++i) F[i] = b.ODD[2 * i] * F[i - 1] * H;
        }
    }
}

// Boys values for a batch of arguments: F[m*stride + q] = F_m(T[q]), m = 0..M, the same
// numbers as boys_values. The arguments are sorted into the three branches first, so that
// each branch runs as a loop of its own, free of unpredictable jumps.
inline void boys_batch(double* F, int stride, const double* T, int n, int M) {
    const BoysTable& b = BOYS;
    int near[BOYS_BATCH], farexp[BOYS_BATCH], far[BOYS_BATCH];
    int nn = 0, ne = 0, nf = 0;
    const double texp = static_cast<double>(3 * M + 40);
    for (int q = 0; q < n; ++q) {
        const double t = T[q];
        const bool in_table = t < b.TMAX;
        const bool with_exp = !in_table && t < texp;
        near[nn] = q;
        farexp[ne] = q;
        far[nf] = q;
        nn += in_table;
        ne += with_exp;
        nf += !in_table && !with_exp;
    }

    const int nent = b.NENTRY;
    const double* top = b.BOYSTAB + M * nent;
    const int above = b.MTOP - M;
    const double DT = b.DT, DTINV = b.DTINV, SIXTH = b.SIXTH, R24 = b.R24, R120 = b.R120;
    for (int i = 0; i < nn; ++i) {
        const int q = near[i];
        const double t = T[q];
        const int k = static_cast<int>(DTINV * t + 0.5);
        const double d = k * DT - t;
        const double* f = top + k;
        double v;
        if (above >= 5) {
            v = f[0] + d * (f[nent] + d * (0.5 * f[2 * nent] +
                                           d * (SIXTH * f[3 * nent] +
                                                d * (R24 * f[4 * nent] + d * R120 * f[5 * nent]))));
        } else if (above == 4) {
            v = f[0] + d * (f[nent] + d * (0.5 * f[2 * nent] + d * (SIXTH * f[3 * nent] + d * R24 * f[4 * nent])));
        } else {
            v = f[0] + d * (f[nent] + d * (0.5 * f[2 * nent] + d * SIXTH * f[3 * nent]));
        }
        F[M * stride + q] = v;
        if (M > 0) {
            const double E = std::exp(-t);
            const double W = 2.0 * t;
            for (int m = M; m >= 1; --m) {
                v = (W * v + E) * b.RECIP[m];
                F[(m - 1) * stride + q] = v;
            }
        }
    }
    const double PIHALF = b.PIHALF, A1 = b.A1, A2 = b.A2, A3 = b.A3;
    for (int i = 0; i < ne; ++i) {
        const int q = farexp[i];
        const double t = T[q];
        const double H = 0.5 / t;
        const double E = std::exp(-t);
        double v = std::sqrt(H * PIHALF) - E * (t + A2) * 0.5 / ((A3 + t) * t + A1);
        F[q] = v;
        for (int m = 1; m <= M; ++m) {
            v = (b.ODD[2 * m] * v - E) * H;
            F[m * stride + q] = v;
        }
    }
    for (int i = 0; i < nf; ++i) {
        const int q = far[i];
        const double H = 0.5 / T[q];
        double v = std::sqrt(H * PIHALF);
        F[q] = v;
        for (int m = 1; m <= M; ++m) {
            v = b.ODD[2 * m] * v * H;
            F[m * stride + q] = v;
        }
    }
}

}  // namespace pirnel
