// The congruence transform A := X^T A X of a symmetric matrix, square (TRANSF) and with
// separate MO and AO counts (TRANS): every two-index step of the program.
//
// Both products are done in register tiles of 8 rows by 4 columns; every element is still
// summed over k in ascending order from zero, so the result is the one of the plain loops.
#include <algorithm>
#include <iostream>
#include <vector>

#include "support/format.h"
#include "zolk/zolk.h"

namespace zolk {

namespace {

constexpr int LD = Matrix::LD;
constexpr int RB = 8;  // rows of a tile (contiguous in a column)
constexpr int CB = 4;  // columns of a tile

Matrix WSCR;  // A X
Matrix XT;    // X transposed, so that the second product runs down contiguous columns

// C(r, c) = sum over k = 1..K of P(r, k) Q(k, c), for rows 1..R and columns 1..NC rounded up
// to whole tiles (R and NC at most 200, multiples of 8 and 4 fit). With upper, tiles wholly
// below the diagonal are skipped. P, Q and C are column-major with leading dimension LD.
__attribute__((target_clones("avx512f", "avx2", "default")))
void tiled_product(const double* P, const double* Q, double* C, int R, int NC, int K, bool upper) {
    const int rows = (R + RB - 1) / RB * RB;
    const int cols = (NC + CB - 1) / CB * CB;
    for (int c0 = 0; c0 < cols; c0 += CB) {
        const int rend = upper ? std::min(rows, (c0 + CB + RB - 1) / RB * RB) : rows;
        for (int r0 = 0; r0 < rend; r0 += RB) {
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
    }
}

}  // namespace

void TRANS(Matrix& A, const Matrix& X, int NMO, int NAO) {
    if (NMO <= 0 || NAO <= 0) {
        for (int i = 1; i <= NAO; ++i)
            for (int j = 1; j <= NAO; ++j) A(j, i) = 0.0;
        return;
    }
    // WSCR(j,i) = sum_k A(j,k) X(k,i), j = 1..NAO, i = 1..NMO
    tiled_product(A.a, X.a, WSCR.a, NAO, NMO, NAO, false);
    for (int i = 1; i <= NMO; ++i)
        for (int k = 1; k <= NAO; ++k) XT(i, k) = X(k, i);
    // A(i,j) = sum_k X(k,i) WSCR(k,j) for i <= j
    for (int i = 1; i <= NAO; ++i)
        for (int j = 1; j <= NAO; ++j) A(j, i) = 0.0;
    static Matrix upper;
    tiled_product(XT.a, WSCR.a, upper.a, NMO, NMO, NAO, true);
    for (int j = 1; j <= NMO; ++j) {
        for (int i = 1; i <= j; ++i) {
            A(i, j) = upper(i, j);
            A(j, i) = upper(i, j);
        }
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
