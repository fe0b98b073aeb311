#pragma once
// The Boys-function evaluation itself, inline for the primitive loops of the quartet
// routines; GAMF is the checked entry for everyone else.
#include <cmath>

#include "pirnel/kernels.h"

namespace pirnel {

// F[n] = F_n(T), n = 0..M. Below TMAX: Taylor step at the nearest grid point for order M,
// then downward recursion; from TMAX on: asymptotic F_0 and upward recursion, with the
// exp(-T) terms while T < 2M + 16. The table must hold orders up to M + 3.
inline void boys_values(double* F, double T, int M) {
    const BoysTable& b = BOYS;
    if (T < b.TMAX) {
        const int k = static_cast<int>(b.DTINV * T + 0.5);
        const double d = k * b.DT - T;
        const int n = b.NENTRY;
        const double* f = b.BOYSTAB + M * n + k;
        F[M] = f[0] + d * (f[n] + d * (0.5 * f[2 * n] + d * b.SIXTH * f[3 * n]));
        if (M > 0) {
            const double E = std::exp(-T);
            const double W = 2.0 * T;
            for (int i = M; i >= 1; --i) F[i - 1] = (W * F[i] + E) * b.RECIP[i];
        }
    } else {
        const double H = 0.5 / T;
        F[0] = std::sqrt(H * b.PIHALF);
        if (T < static_cast<double>(2 * M + 16)) {
            const double E = std::exp(-T);
            F[0] -= E * (T + b.A2) * 0.5 / ((b.A3 + T) * T + b.A1);
            for (int i = 1; i <= M; ++i) F[i] = (b.ODD[2 * i] * F[i - 1] - E) * H;
        } else {
            for (int i = 1; i <= M; ++i) F[i] = b.ODD[2 * i] * F[i - 1] * H;
        }
    }
}

}  // namespace pirnel
