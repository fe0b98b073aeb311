#pragma once
// Index helpers shared by every two-electron path: canonical order of a quadruple and the
// inverse symmetry weight (from the integral-file scan), couple numbers and rounded-up
// division. Inline: they sit in the loops over the integral file.
#include <cstdint>

#include "support/entry_scan.h"

namespace zolk {

// Prints the offending indices and stops (the cold path of ITRANG).
[[noreturn]] void itrang_stop(int I, int J);

using support::OCAN;
using support::OCAN2;

// Number of the couple (I,J), I <= J, row by row through the upper triangle of N x N.
inline int ITRANG(int I, int J, int N) {
    if (J < I || I < 1) [[unlikely]]
        itrang_stop(I, J);
    return (2 * N - I) * (I - 1) / 2 + J;
}

// Number of the pair of couples ((I,J),(K,L)) over the full square of couples.
inline int IDBTRI(int I, int J, int K, int L, int N) {
    const int ij = ITRANG(I, J, N);
    const int kl = ITRANG(K, L, N);
    return (ij - 1) * N * (N + 1) / 2 + kl;
}

// The index couples (p, q), p <= q <= n, with p <= nfirst, in couple order (p, then q),
// numbered with n: the AO couples, and the MO couples a two-electron path transforms.
struct CoupleSpace {
    int n = 0;       // indices
    int nfirst = 0;  // largest first index of a couple
    int count = 0;   // couples

    // All couples over n indices.
    static CoupleSpace all(int n) { return {n, n, n * (n + 1) / 2}; }
    // The couples whose first index is at most nfirst.
    static CoupleSpace first_up_to(int nfirst, int n) {
        return {n, nfirst, nfirst * (n - nfirst) + nfirst * (nfirst + 1) / 2};
    }
    // f(p, q) for each couple in couple order.
    template <class F>
    void for_each(F&& f) const {
        for (int p = 1; p <= nfirst; ++p)
            for (int q = p; q <= n; ++q) f(p, q);
    }
};

// N / M rounded up when the division leaves a remainder.
inline int INTDIV(int N, int M) {
    const int q = N / M;
    return q * M != N ? q + 1 : q;
}

}  // namespace zolk
