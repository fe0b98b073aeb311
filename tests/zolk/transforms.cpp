// The congruence transform X^T A X against the plain loops, to the last bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "isas.h"
#include "zolk/zolk.h"

namespace {

using namespace zolk;

// The transform as three plain loop nests, sums in ascending k.
void plain_trans(Matrix& A, const Matrix& X, int NMO, int NAO) {
    static Matrix S;
    for (int i = 1; i <= NMO; ++i)
        for (int j = 1; j <= NAO; ++j) {
            double s = 0.0;
            for (int k = 1; k <= NAO; ++k) s += X(k, i) * A(j, k);
            S(j, i) = s;
        }
    for (int i = 1; i <= NAO; ++i)
        for (int j = 1; j <= NAO; ++j) A(j, i) = 0.0;
    for (int i = 1; i <= NMO; ++i)
        for (int j = i; j <= NMO; ++j) {
            double s = 0.0;
            for (int k = 1; k <= NAO; ++k) s += S(k, j) * X(k, i);
            A(i, j) = s;
        }
    for (int i = 1; i <= NMO; ++i)
        for (int j = i + 1; j <= NMO; ++j) A(j, i) = A(i, j);
}

TEST(Transforms, TiledProductEqualsThePlainLoopsBitForBit) {
    static Matrix A, X, B;
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int n : {1, 3, 8, 13, 61, 62, 200}) {
        A.clear();
        X.clear();
        // A need not be symmetric: both triangles are used as stored
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) {
                A(i, j) = u(gen);
                X(i, j) = u(gen);
            }
        // whatever lies outside the leading block must not matter
        for (int j = 1; j <= NBASM; ++j)
            for (int i = 1; i <= NBASM; ++i)
                if (i > n || j > n) A(i, j) = 1e300;
        B = A;
        plain_trans(B, X, n, n);
        TRANS(A, X, n, n);
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) ASSERT_EQ(A(i, j), B(i, j)) << "n=" << n << " (" << i << "," << j << ")";
    }
}

// Each vector build of the tiled product against the plain sums: rows 1..R and columns
// 1..NC (with upper, those on or above the diagonal), from columns of 200.
TEST(Transforms, EveryBuildOfTheTiledProduct) {
    static Matrix P, Q, C;
    std::mt19937_64 gen(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int j = 1; j <= NBASM; ++j)
        for (int i = 1; i <= NBASM; ++i) {
            P(i, j) = u(gen);
            Q(i, j) = u(gen);
        }
    struct Case {
        int R, NC, K;
        bool upper;
    };
    for (const support::Isa isa : zolktest::runnable_isas()) {
        SCOPED_TRACE(zolktest::isa_name(isa));
        for (const Case c : {Case{1, 1, 1, false}, Case{13, 7, 29, false}, Case{61, 61, 61, true},
                             Case{200, 200, 200, true}, Case{5, 200, 117, false}}) {
            C.clear();
            TILED_PRODUCT[isa](P.a, Q.a, C.a, c.R, c.NC, c.K, c.upper);
            for (int col = 1; col <= c.NC; ++col)
                for (int r = 1; r <= (c.upper ? std::min(col, c.R) : c.R); ++r) {
                    double s = 0.0;
                    for (int k = 1; k <= c.K; ++k) s += P(r, k) * Q(k, col);
                    ASSERT_EQ(C(r, col), s) << c.R << " " << c.NC << " " << c.K << " (" << r << "," << col << ")";
                }
        }
    }
}

TEST(Transforms, SquareFormIdentityAndEmptyBlock) {
    static Matrix A, X, B;
    A.clear();
    X.clear();
    for (int i = 1; i <= 5; ++i) {
        X(i, i) = 1.0;
        for (int j = 1; j <= 5; ++j) A(i, j) = 1.0 / (i + j) + (i == j ? 2.0 : 0.0);
    }
    B = A;
    TRANSF(A, X, 5);
    for (int j = 1; j <= 5; ++j)
        for (int i = 1; i <= 5; ++i) EXPECT_EQ(A(i, j), B(i, j));
    TRANSF(A, X, 0);
    for (int j = 1; j <= 5; ++j)
        for (int i = 1; i <= 5; ++i) EXPECT_EQ(A(i, j), B(i, j));
}

// A non-symmetric A: the upper triangle of X^T A X is kept and mirrored.
TEST(Transforms, NonSymmetricMatrixKeepsTheUpperTriangle) {
    static Matrix A, X;
    A.clear();
    X.clear();
    A(1, 1) = 1.0, A(1, 2) = 2.0, A(2, 1) = 5.0, A(2, 2) = 3.0;
    X(1, 1) = 1.0, X(2, 2) = 1.0, X(1, 2) = 1.0;  // X = [[1,1],[0,1]]
    TRANSF(A, X, 2);
    // X^T A X = [[1,3],[6,11]]
    EXPECT_EQ(A(1, 1), 1.0);
    EXPECT_EQ(A(1, 2), 3.0);
    EXPECT_EQ(A(2, 1), 3.0);
    EXPECT_EQ(A(2, 2), 11.0);
}

}  // namespace
