// Dense inner loops of the two half-transformations: rows of W summed over a couple's
// entries, and the product of W with the MO coefficients, both register-blocked, with the
// sums of every element in the order of the plain loops.
#include <algorithm>
#include <cstring>

#include "zolk/sort.h"

// The vector helpers are always inlined, also without optimisation: a by-value AVX
// argument or result never crosses a call between code of different targets.
#pragma GCC diagnostic ignored "-Wpsabi"
// Products and sums stay separate roundings, so that every machine gives the same sums.
#pragma GCC optimize("fp-contract=off")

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
using v8 = double __attribute__((vector_size(64)));

template <class V>
__attribute__((always_inline)) inline V load(const double* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class V>
__attribute__((always_inline)) inline void store(double* p, V v) {
    std::memcpy(p, &v, sizeof v);
}

// Rows i0 .. i0+3 and columns j0 .. j0 + 2L - 1 of Y, in eight accumulators.
template <class V, int L>
__attribute__((always_inline)) inline void product_block(const double* __restrict W, const double* __restrict CT,
                                                         int i0, int j0, int nb, double* __restrict Y) {
    constexpr int LD = NBASM;
    V a00 = {}, a01 = {}, a10 = {}, a11 = {}, a20 = {}, a21 = {}, a30 = {}, a31 = {};
    const double* w = W + i0;
    const double* c = CT + j0;
    for (int b = 0; b < nb; ++b, w += LD, c += LD) {
        const V c0 = load<V>(c), c1 = load<V>(c + L);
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
    store(y, a00);
    store(y + L, a01);
    store(y + LD, a10);
    store(y + LD + L, a11);
    store(y + 2 * LD, a20);
    store(y + 2 * LD + L, a21);
    store(y + 3 * LD, a30);
    store(y + 3 * LD + L, a31);
}

// Blocks of 8 columns; with 512-bit vectors blocks of 16 where a row of 200 holds them.
template <bool WIDE>
__attribute__((always_inline)) inline void product(const double* W, const double* CT, int rows, int cols, int nb,
                                                   double* Y) {
    for (int i0 = 0; i0 < rows; i0 += 4) {
        for (int j0 = i0 & ~7; j0 < cols;) {
            if (WIDE && j0 + 16 <= NBASM) {
                product_block<v8, 8>(W, CT, i0, j0, nb, Y);
                j0 += 16;
            } else {
                product_block<v4, 4>(W, CT, i0, j0, nb, Y);
                j0 += 8;
            }
        }
    }
}

SUPPORT_TARGET_V4 void product_v4(const double* W, const double* CT, int rows, int cols, int nb, double* Y) {
    product<true>(W, CT, rows, cols, nb, Y);
}
SUPPORT_TARGET_V3 void product_v3(const double* W, const double* CT, int rows, int cols, int nb, double* Y) {
    product<false>(W, CT, rows, cols, nb, Y);
}
void product_base(const double* W, const double* CT, int rows, int cols, int nb, double* Y) {
    product<false>(W, CT, rows, cols, nb, Y);
}

}  // namespace

const support::Variants<ProductFn> HALF_PRODUCT = {product_base, product_v3, product_v4};

void half_product(const double* W, const double* CT, int rows, int cols, int nb, double* Y) {
    HALF_PRODUCT.pick()(W, CT, rows, cols, nb, Y);
}

namespace {

// The entries of one record sorted by the row of W they add to, each row's terms in the
// order of the entries: the term of label 2 first, then that of label 1.
int ROW_START[NBASM + 2];
int TERM_ROW[2 * NBUFL];
double TERM_X[2 * NBUFL];

// Adds the terms of row b to rows i0 .. i0 + NV L - 1 of W, the accumulators held in
// registers: each element sums its terms in order, as the entry-by-entry loop does.
template <class V, int L, int NV>
__attribute__((always_inline)) inline void add_terms(double* __restrict w, const double* __restrict CT, const int* row,
                                                     const double* x, int nterm, int i0) {
    V acc[NV];
#pragma GCC unroll 16
    for (int k = 0; k < NV; ++k) acc[k] = load<V>(w + i0 + L * k);
    for (int t = 0; t < nterm; ++t) {
        const double* c = CT + row[t] * NBASM + i0;
        const double s = x[t];
#pragma GCC unroll 16
        for (int k = 0; k < NV; ++k) acc[k] = acc[k] + s * load<V>(c + L * k);
    }
#pragma GCC unroll 16
    for (int k = 0; k < NV; ++k) store(w + i0 + L * k, acc[k]);
}

inline int first(const CoupleEntry& e) { return e.alpha; }
inline int second(const CoupleEntry& e) { return e.beta; }
inline int first(const BucketEntry& e) { return e.lab[0]; }
inline int second(const BucketEntry& e) { return e.lab[1]; }

template <bool WIDE, class Entry>
__attribute__((always_inline)) inline bool accumulate_terms(double* __restrict W, const double* __restrict CT, const Entry* e, int n,
                                  int rows, int nbas) {
    int* start = ROW_START;
    std::memset(start, 0, (nbas + 2) * sizeof(int));
    for (int m = 0; m < n; ++m) {
        const unsigned a = static_cast<unsigned>(first(e[m]) - 1), b = static_cast<unsigned>(second(e[m]) - 1);
        if (a >= static_cast<unsigned>(nbas) || b >= static_cast<unsigned>(nbas)) return false;
        ++start[a + 2];
        ++start[b + 2];
    }
    for (int b = 0; b < nbas; ++b) start[b + 2] += start[b + 1];
    for (int m = 0; m < n; ++m) {  // start[b + 1]: next free place of row b
        const int a = first(e[m]) - 1, b = second(e[m]) - 1;
        const double x = e[m].val;
        int p = start[b + 1]++;
        TERM_ROW[p] = a;
        TERM_X[p] = x;
        p = start[a + 1]++;
        TERM_ROW[p] = b;
        TERM_X[p] = x;
    }
    // Columns of 32 rows of W at a time, over all rows b: the 32 rows of every orbital
    // row of CT that the terms use stay in the first-level cache.
    const int r4 = (rows + 3) & ~3;
    for (int i0 = 0; i0 < r4; i0 += 32) {
        const int width = std::min(32, r4 - i0);
        for (int b = 0; b < nbas; ++b) {
            const int first = start[b], nterm = start[b + 1] - first;
            if (nterm == 0) continue;
            double* w = W + b * NBASM;
            const int* row = TERM_ROW + first;
            const double* x = TERM_X + first;
            int i = i0;
            if (width == 32) {
                if (WIDE)
                    add_terms<v8, 8, 4>(w, CT, row, x, nterm, i);
                else
                    add_terms<v4, 4, 8>(w, CT, row, x, nterm, i);
                continue;
            }
            if (i + 16 <= i0 + width) {
                add_terms<v4, 4, 4>(w, CT, row, x, nterm, i);
                i += 16;
            }
            if (i + 8 <= i0 + width) {
                add_terms<v4, 4, 2>(w, CT, row, x, nterm, i);
                i += 8;
            }
            if (i < i0 + width) add_terms<v4, 4, 1>(w, CT, row, x, nterm, i);
        }
    }
    return true;
}

template <class Entry>
SUPPORT_TARGET_V4 bool accumulate_v4(double* W, const double* CT, const Entry* e, int n, int rows, int nbas) {
    return accumulate_terms<true>(W, CT, e, n, rows, nbas);
}
template <class Entry>
SUPPORT_TARGET_V3 bool accumulate_v3(double* W, const double* CT, const Entry* e, int n, int rows, int nbas) {
    return accumulate_terms<false>(W, CT, e, n, rows, nbas);
}
template <class Entry>
bool accumulate_base(double* W, const double* CT, const Entry* e, int n, int rows, int nbas) {
    return accumulate_terms<false>(W, CT, e, n, rows, nbas);
}

}  // namespace

const support::Variants<AccumulateFn<CoupleEntry>> ACCUMULATE_COUPLE = {
    accumulate_base<CoupleEntry>, accumulate_v3<CoupleEntry>, accumulate_v4<CoupleEntry>};
const support::Variants<AccumulateFn<BucketEntry>> ACCUMULATE_BUCKET = {
    accumulate_base<BucketEntry>, accumulate_v3<BucketEntry>, accumulate_v4<BucketEntry>};

bool accumulate(double* W, const double* CT, const CoupleEntry* e, int n, int rows, int nbas) {
    return ACCUMULATE_COUPLE.pick()(W, CT, e, n, rows, nbas);
}
bool accumulate(double* W, const double* CT, const BucketEntry* e, int n, int rows, int nbas) {
    return ACCUMULATE_BUCKET.pick()(W, CT, e, n, rows, nbas);
}

}  // namespace zolk
