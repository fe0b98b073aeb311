#pragma once
// Index helpers shared by every two-electron path: canonical order of a quadruple, the
// inverse symmetry weight, couple numbers and rounded-up division. Inline: they sit in
// the loops over the integral file.
#include <cstdint>
#include <utility>

namespace zolk {

// Prints the offending indices and stops (the cold path of ITRANG).
[[noreturn]] void itrang_stop(int I, int J);

// Brings (I,J,K,L) into canonical order: I <= J, K <= L, (I,J) <= (K,L).
inline void OCAN(int& I, int& J, int& K, int& L) {
    if (I > J) std::swap(I, J);
    if (K > L) std::swap(K, L);
    if (I > K) {
        std::swap(I, K);
        std::swap(J, L);
    } else if (I == K && J > L) {
        std::swap(J, L);
    }
}

// As OCAN, and F = 8/g for the canonical quadruple (g its distinct arrangements): the
// factor that turns a value stored with its symmetry weight back into the integral.
inline void OCAN2(int& I, int& J, int& K, int& L, double& F) {
    OCAN(I, J, K, L);
    F = 1.0;
    if (I == J) F *= 2.0;
    if (K == L) F *= 2.0;
    if (K == L && I == K && I == J) F *= 2.0;
    if (I != J && I == K && J == L) F = 2.0;
}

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

// N / M rounded up when the division leaves a remainder.
inline int INTDIV(int N, int M) {
    const int q = N / M;
    return q * M != N ? q + 1 : q;
}

}  // namespace zolk
