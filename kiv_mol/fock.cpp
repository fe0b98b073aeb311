// Two-electron part of the closed-shell Fock matrix in one pass over the stored integrals.
#include "kiv_mol/kiv_mol.h"

namespace kiv_mol {

// Each entry holds w (ij|kl) for a canonical quadruple, w its symmetry weight, so that
// summing the stored value over the eight index permutations counts the integral once.
// Over those permutations the Coulomb term adds 2 D(k,l) x to A(i,j) and 2 D(i,j) x to
// A(k,l); the exchange term, with its factor 1/2, subtracts D(j,l) x / 2 from A(i,k) and
// likewise for (j,k), (i,l), (j,l); G = A + A^T collects the transposed halves.
void build_g(const AoIntegrals& eri, int n, const Matrix& d, Matrix& g) {
    // Compact copies with leading dimension n keep the scattered updates in cache.
    static double dc[NBASM * NBASM], a[NBASM * NBASM];
    for (int q = 0; q < n; ++q)
        for (int p = 0; p < n; ++p) {
            dc[p + q * n] = d(p + 1, q + 1);
            a[p + q * n] = 0.0;
        }
    const std::size_t m = eri.val.size();
    const std::uint32_t* ix = eri.idx.data();
    const double* v = eri.val.data();
    for (std::size_t e = 0; e < m; ++e) {
        const std::uint32_t w = ix[e];
        const int i = int(w & 0xffu), j = int(w >> 8 & 0xffu);
        const int k = int(w >> 16 & 0xffu), l = int(w >> 24);
        const int jn = j * n, kn = k * n, ln = l * n;
        const double x2 = 2.0 * v[e], xh = 0.5 * v[e];
        a[i + jn] += x2 * dc[k + ln];
        a[k + ln] += x2 * dc[i + jn];
        a[i + kn] -= xh * dc[j + ln];
        a[j + kn] -= xh * dc[i + ln];
        a[i + ln] -= xh * dc[j + kn];
        a[j + ln] -= xh * dc[i + kn];
    }
    for (int q = 0; q < n; ++q)
        for (int p = 0; p < n; ++p) g(p + 1, q + 1) = a[p + q * n] + a[q + p * n];
}

}  // namespace kiv_mol
