// Boys function: the table's printout and capacity, the edge values of both branches, and
// agreement with a long-double series over the table and far beyond it.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "pirnel/boys.h"
#include "pirnel/kernels.h"
#include "pirnel/pirnel.h"
#include "support/format.h"
#include "support/stop.h"

namespace {

using namespace pirnel;

std::string build_table(int lmax) {
    reset_model();
    BAS.LMAXT = lmax;
    std::ostringstream out;
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
    BUXTAB(13, 0.016, 16.0);
    std::cout.rdbuf(old);
    return out.str();
}

// F_m(T) = exp(-T) sum_k (2T)^k / ((2m+1)(2m+3)...(2m+2k+1)), all terms positive.
long double series(int m, long double T) {
    long double term = 1.0L / (2 * m + 1), sum = term;
    for (int k = 1; k < 4000 && term > 1e-24L * sum; ++k) {
        term *= 2 * T / (2 * m + 2 * k + 1);
        sum += term;
    }
    return sum * std::exp(-T);
}

TEST(BoysTable, PrintsItsSizeAndHoldsTheOrdersOfTheLargestQuartet) {
    const struct {
        int lmax, mtop, maxind;
    } cases[] = {{0, 13, 14014}, {2, 13, 14014}, {3, 16, 17017}, {4, 20, 21021}};
    for (const auto& c : cases) {
        const std::string out = build_table(c.lmax);
        EXPECT_EQ(out, support::free_line({" BUXTAB: nentry, nent2,nent3 = ", 1001, 2002, 3003}) + "\n" +
                           support::free_line({" MAXIND in gamma table = ", c.maxind}) + "\n")
            << "LMAXT " << c.lmax;
        EXPECT_EQ(BOYS.MTOP, c.mtop);
        EXPECT_EQ(BOYS.BOYSTAB[c.mtop * 1001], 1.0 / (2 * c.mtop + 1));  // F_m(0)
    }
}

TEST(Boys, EdgeValuesOfBothBranches) {
    build_table(4);
    double F[25];
    GAMF(F, 0.0, 3);  // grid point 0, no Taylor step: exact
    for (int n = 0; n <= 3; ++n) EXPECT_EQ(F[n], 1.0 / (2 * n + 1));

    GAMF(F, 16.0, 1);  // first point of the large-T branch, corrected
    EXPECT_NEAR(F[0], 0.221556727947393, 1e-15);
    EXPECT_NEAR(F[1], F[0] / 32 - std::exp(-16.0) / 32, 1e-18);

    // The exp(-T) terms stay wherever they show: F_0(16) with M = 0 is not sqrt(pi/16)/2,
    // which is 1.5e-8 too large, and T = 25 is corrected for M = 4 as for M = 5.
    GAMF(F, 16.0, 0);
    EXPECT_NEAR(F[0], 0.221556727947393, 1e-15);
    for (int M : {4, 5}) {
        GAMF(F, 25.0, M);
        for (int n = 0; n <= M; ++n) EXPECT_NEAR(F[n], series(n, 25.0L), 1e-14 * F[n]) << M << " " << n;
    }
    // Far out only the leading term is left.
    GAMF(F, 200.0, 2);
    EXPECT_EQ(F[0], std::sqrt(0.5 / 200.0 * 1.5707963267948966));
}

TEST(Boys, AgreesWithTheSeriesOverTheTableAndBeyond) {
    build_table(4);  // orders up to 20: (gg|gg) passes M = 17
    double F[25];
    for (int M : {1, 2, 5, 9, 13, 15, 16, 17}) {
        double worst = 0.0, at = 0.0;
        for (int i = 0; i <= 12000; ++i) {
            const double T = i * 0.00731;  // grid points and everything between, up to 87.7
            GAMF(F, T, M);
            // the orders a caller uses, 0..M-1 (M is one more than its recursion needs)
            for (int n = 0; n < M; ++n) {
                const double err = std::fabs(F[n] - static_cast<double>(series(n, T))) / F[n];
                if (err > worst) {
                    worst = err;
                    at = T;
                }
            }
        }
        // Up to M = 15 the Taylor step has the terms to d^5; M = 16 has those to d^4 and
        // M = 17 only those to d^3, the table's room ending at order 21.
        EXPECT_LT(worst, M <= 15 ? 1e-14 : 1e-10) << "M " << M << " worst at T " << at;
    }
}

// The batch sorts its arguments by branch; every value is the one GAMF gives, for
// arguments on and between grid points, at the table's end and around the point where the
// exp(-T) terms are dropped.
TEST(Boys, ABatchGivesTheValuesOfGamf) {
    build_table(4);
    std::vector<double> T;
    for (int i = 0; i < 90; ++i) T.push_back(i * 0.37);
    for (double t : {0.0, 0.016, 15.99, 16.0, 16.0000001, 42.999, 43.0, 46.0, 91.0, 1e4})
        T.insert(T.begin() + static_cast<long>(T.size() / 2), t);
    const int n = static_cast<int>(T.size());
    ASSERT_LE(n, BOYS_BATCH);
    std::vector<double> F(18 * n);
    for (int M : {0, 1, 2, 5, 9, 17}) {
        boys_batch(F.data(), n, T.data(), n, M);
        for (int q = 0; q < n; ++q) {
            double want[25];
            GAMF(want, T[q], M);
            for (int m = 0; m <= M; ++m) ASSERT_EQ(F[m * n + q], want[m]) << "M " << M << " T " << T[q] << " m " << m;
        }
    }
}

TEST(Boys, AnOrderBeyondTheTableStops) {
    build_table(2);  // orders up to 13
    double F[25];
    EXPECT_NO_THROW(GAMF(F, 1.0, 10));
    EXPECT_THROW(GAMF(F, 1.0, 11), support::Stop);
    EXPECT_NO_THROW(GAMF(F, 30.0, 11));  // the large-T branch reads no table
}

}  // namespace
