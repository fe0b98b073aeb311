// The congruence transform A := X^T A X of a symmetric matrix, square (TRANSF) and with
// separate MO and AO counts (TRANS): every two-index step of the program.
//
// Both products are done in register tiles of 8 rows by 4 columns; every element is
// still summed over k in ascending order from zero, and no multiply-add is fused, so the
// result is the one of the plain loops on every machine.
#include <algorithm>
#include <iostream>
#include <vector>

#include "support/cpu_variants.h"
#include "support/format.h"
#include "zolk/zolk.h"

#pragma GCC optimize("fp-contract=off")

namespace zolk {

namespace {

constexpr int LD = Matrix::LD;
Matrix WSCR;  // A X
Matrix XT;    // X transposed, so that the second product runs down contiguous columns

// One tile C(r0.., c0..) of RB rows and CB columns: every element summed over k in
// ascending order from zero.
template <int RB, int CB>
[[gnu::always_inline]] inline void tile(const double* P, const double* Q, double* C, int r0, int c0, int K) {
    double acc[CB][RB] = {};
    for (int k = 0; k < K; ++k) {
        const double* p = P + k * LD + r0;
        for (int c = 0; c < CB; ++c) {
            const double q = Q[(c0 + c) * LD + k];
            for (int r = 0; r < RB; ++r) acc[c][r] += p[r] * q;
        }
    }
    for (int c = 0; c < CB; ++c)
        for (int r = 0; r < RB; ++r) C[(c0 + c) * LD + r0 + r] = acc[c][r];
}

// C(r, c) = sum over k = 1..K of P(r, k) Q(k, c), for rows 1..R rounded up to a multiple
// of 8 and columns 1..NC rounded up to a multiple of 4 (both stay within 200). With upper,
// tiles wholly below the diagonal are skipped. P, Q and C are column-major with leading
// dimension LD.
template <int RB>
[[gnu::always_inline]] inline void product(const double* P, const double* Q, double* C, int R, int NC, int K, bool upper) {
    constexpr int CB = 4;
    const int rows = (R + 7) / 8 * 8;
    const int cols = (NC + CB - 1) / CB * CB;
    for (int c0 = 0; c0 < cols; c0 += CB) {
        const int rend = upper ? std::min(rows, (c0 + CB + 7) / 8 * 8) : rows;
        for (int r0 = 0; r0 < rend; r0 += RB) tile<RB, CB>(P, Q, C, r0, c0, K);
    }
}

// Four-wide where there are 256-bit vector units, two-wide otherwise; 512-bit vectors
// gave no more in measurements, so that level runs the 256-bit build.
SUPPORT_TARGET_V3 void product_v3(const double* P, const double* Q, double* C, int R, int NC, int K, bool upper) {
    product<8>(P, Q, C, R, NC, K, upper);
}
void product_base(const double* P, const double* Q, double* C, int R, int NC, int K, bool upper) {
    product<8>(P, Q, C, R, NC, K, upper);
}

}  // namespace

const support::Variants<TiledProduct> TILED_PRODUCT = {product_base, product_v3, product_v3};

void TRANS(Matrix& A, const Matrix& X, int NMO, int NAO) {
    if (NMO <= 0 || NAO <= 0) {
        for (int i = 1; i <= NAO; ++i)
            for (int j = 1; j <= NAO; ++j) A(j, i) = 0.0;
        return;
    }
    const TiledProduct tiled_product = TILED_PRODUCT.pick();
    // WSCR(j,i) = sum_k A(j,k) X(k,i), j = 1..NAO, i = 1..NMO
    tiled_product(A.a, X.a, WSCR.a, NAO, NMO, NAO, false);
    for (int i0 = 1; i0 <= NMO; i0 += 8)
        for (int k = 1; k <= NAO; ++k)
            for (int i = i0; i <= std::min(NMO, i0 + 7); ++i) XT(i, k) = X(k, i);
    // A(i,j) = sum_k X(k,i) WSCR(k,j) for i <= j
    if (NMO < NAO) {
        for (int i = 1; i <= NAO; ++i)
            for (int j = 1; j <= NAO; ++j) A(j, i) = 0.0;
    }
    static Matrix upper;
    tiled_product(XT.a, WSCR.a, upper.a, NMO, NMO, NAO, true);
    for (int j = 1; j <= NMO; ++j) std::copy(upper.column(j), upper.column(j) + j, A.column(j));
    // the lower triangle mirrored in blocks of 8 x 8
    constexpr int B = 8;
    for (int r0 = 1; r0 <= NMO; r0 += B)
        for (int c0 = 1; c0 <= r0; c0 += B) {
            const int re = std::min(NMO, r0 + B - 1), ce = std::min(NMO, c0 + B - 1);
            for (int c = c0; c <= ce; ++c)
                for (int r = std::max(r0, c + 1); r <= re; ++r) A(r, c) = A(c, r);
        }
}

void TRANSF(Matrix& A, const Matrix& X, int N) { TRANS(A, X, N, N); }

void PFUNC(const Matrix& A, int NCOL, int NROW) {
    for (int col = 1; col <= NCOL; ++col) {
        support::write_free(std::cout, {"   function index ", col});
        std::vector<support::FmtItem> items;
        for (int row = 1; row <= NROW; ++row) items.emplace_back(A(row, col));
        support::write_format(std::cout, "(5X,4E15.8)", items);
    }
}

int IPOS(int I, int J, int K, int L, int N) { return (I - 1) * N * N * N + (J - 1) * N * N + (K - 1) * N + L; }

}  // namespace zolk
