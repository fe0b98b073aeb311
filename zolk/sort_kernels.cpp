// Dense inner loops of the two half-transformations: rows of W built entry by entry, and
// the product of W with the MO coefficients, register-blocked, each element summed over
// the AO index in ascending order.
#include <cstring>

#include "zolk/sort.h"

// The vector helpers are inlined; their by-value AVX arguments never cross a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zolk {

double CMOT[NBASM * NBASM];

void transpose_cmo() {
    const int n = RUN.NBAS;
    std::memset(CMOT, 0, sizeof CMOT);
    for (int i = 1; i <= n; ++i)
        for (int a = 1; a <= n; ++a) CMOT[(a - 1) * NBASM + (i - 1)] = RUN.CMO(a, i);
}

namespace {

using v4 = double __attribute__((vector_size(32)));

inline v4 load4(const double* p) {
    v4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store4(double* p, v4 v) { std::memcpy(p, &v, sizeof v); }

}  // namespace

#define SORT_KERNEL __attribute__((target_clones("arch=x86-64-v3", "default")))

SORT_KERNEL
void axpy_row(double* __restrict w, double x, const double* __restrict c, int n) {
    for (int i = 0; i < n; i += 4) store4(w + i, load4(w + i) + x * load4(c + i));
}

SORT_KERNEL
void half_product(const double* __restrict W, const double* __restrict CT, int rows, int cols, int nb,
                  double* __restrict Y) {
    constexpr int LD = NBASM;
    for (int i0 = 0; i0 < rows; i0 += 4) {
        for (int j0 = i0 & ~7; j0 < cols; j0 += 8) {
            v4 a00 = {}, a01 = {}, a10 = {}, a11 = {}, a20 = {}, a21 = {}, a30 = {}, a31 = {};
            const double* w = W + i0;
            const double* c = CT + j0;
            for (int b = 0; b < nb; ++b, w += LD, c += LD) {
                const v4 c0 = load4(c), c1 = load4(c + 4);
                const double w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3];
                a00 = a00 + w0 * c0;
                a01 = a01 + w0 * c1;
                a10 = a10 + w1 * c0;
                a11 = a11 + w1 * c1;
                a20 = a20 + w2 * c0;
                a21 = a21 + w2 * c1;
                a30 = a30 + w3 * c0;
                a31 = a31 + w3 * c1;
            }
            double* y = Y + i0 * LD + j0;
            store4(y, a00);
            store4(y + 4, a01);
            store4(y + LD, a10);
            store4(y + LD + 4, a11);
            store4(y + 2 * LD, a20);
            store4(y + 2 * LD + 4, a21);
            store4(y + 3 * LD, a30);
            store4(y + 3 * LD + 4, a31);
        }
    }
}

}  // namespace zolk
