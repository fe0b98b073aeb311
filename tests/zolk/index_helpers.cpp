// Canonical order, inverse symmetry weights, couple numbers, couple spaces and rounded-up
// division.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

#include "common/reference.h"
#include "common/scratch.h"
#include "support/format.h"
#include "support/stop.h"
#include "zolk/zolk.h"

namespace {

using namespace zolk;

struct Canon {
    std::array<int, 4> in, out;
    double factor;
};

// OCAN and OCAN2 must give the same canonical quadruple; OCAN2 also returns the factor listed in
// each case.
TEST(IndexHelpers, CanonicalOrderAndFactor) {
    const Canon cases[] = {
        {{2, 1, 1, 1}, {1, 1, 1, 2}, 2.0}, {{3, 4, 1, 2}, {1, 2, 3, 4}, 1.0}, {{1, 3, 1, 2}, {1, 2, 1, 3}, 1.0},
        {{1, 1, 1, 1}, {1, 1, 1, 1}, 8.0}, {{2, 2, 1, 1}, {1, 1, 2, 2}, 4.0}, {{2, 1, 1, 2}, {1, 2, 1, 2}, 2.0},
        {{1, 2, 3, 4}, {1, 2, 3, 4}, 1.0}, {{3, 4, 2, 2}, {2, 2, 3, 4}, 2.0}, {{4, 3, 1, 1}, {1, 1, 3, 4}, 2.0},
        {{5, 5, 2, 1}, {1, 2, 5, 5}, 2.0}, {{3, 1, 2, 2}, {1, 3, 2, 2}, 2.0},
    };
    for (const Canon& c : cases) {
        int i = c.in[0], j = c.in[1], k = c.in[2], l = c.in[3];
        OCAN(i, j, k, l);
        EXPECT_EQ((std::array<int, 4>{i, j, k, l}), c.out);
        double f = 0;
        // OCAN reorders its arguments in place, so the indices are reset from the case before
        // OCAN2 is checked.
        i = c.in[0], j = c.in[1], k = c.in[2], l = c.in[3];
        OCAN2(i, j, k, l, f);
        EXPECT_EQ((std::array<int, 4>{i, j, k, l}), c.out);
        EXPECT_EQ(f, c.factor) << c.in[0] << c.in[1] << c.in[2] << c.in[3];
    }
}

// Every arrangement of the eight permutations lands on the same canonical quadruple, and
// the factor undoes the weight of the stored value.
TEST(IndexHelpers, EveryPermutationGivesOneCanonicalQuadruple) {
    // Covers all 256 quadruples over four functions, including those with repeated indices.
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j)
            for (int k = 1; k <= 4; ++k)
                for (int l = 1; l <= 4; ++l) {
                    // These are the eight index swaps that leave an integral unchanged: within
                    // each couple, and the two couples exchanged.
                    const std::array<std::array<int, 4>, 8> perms = {{{i, j, k, l}, {j, i, k, l}, {i, j, l, k},
                                                                      {j, i, l, k}, {k, l, i, j}, {l, k, i, j},
                                                                      {k, l, j, i}, {l, k, j, i}}};
                    // Holds the canonical form of the unpermuted quadruple; every other
                    // permutation must reduce to it.
                    std::array<int, 4> first{};
                    for (size_t p = 0; p < perms.size(); ++p) {
                        auto q = perms[p];
                        double f = 0;
                        OCAN2(q[0], q[1], q[2], q[3], f);
                        if (p == 0) first = q;
                        EXPECT_EQ(q, first);
                        // Canonical here means i <= j, k <= l, and couple (i,j) not after couple
                        // (k,l).
                        EXPECT_TRUE(q[0] <= q[1] && q[2] <= q[3] && (q[0] < q[2] || (q[0] == q[2] && q[1] <= q[3])));
                        EXPECT_DOUBLE_EQ(f * testing_common::symmetry_weight(q[0], q[1], q[2], q[3]), 1.0);
                    }
                }
}

// ITRANG numbers couples i <= j row by row from 1. For n = 5, (1,1)..(1,5) are 1..5, so (2,2) is 6
// = n + 1; for n = 1, the check uses a basis of 2 so that (2,2) exists.
TEST(IndexHelpers, CoupleNumbers) {
    for (int n : {1, 5, 61, 200}) {
        int count = 0;
        for (int i = 1; i <= n; ++i)
            for (int j = i; j <= n; ++j) ASSERT_EQ(ITRANG(i, j, n), ++count);
        EXPECT_EQ(ITRANG(2, 2, n > 1 ? n : 2), (n > 1 ? n : 2) + 1);
        // IDBTRI behaves as (ij - 1) * ntri + kl: (1,2,1,1) is couple 2 then couple 1, giving ntri
        // + 1, and the last pair gives ntri squared.
        const int ntri = n * (n + 1) / 2;
        EXPECT_EQ(IDBTRI(1, 1, 1, 1, n), 1);
        EXPECT_EQ(IDBTRI(n, n, n, n, n), ntri * ntri);
        if (n > 1) {
            EXPECT_EQ(IDBTRI(1, 2, 1, 1, n), ntri + 1);
        }
    }
    // A couple space walks its couples in couple order, numbered 1.. with n, and counts them.
    for (const auto& [n, nfirst] : {std::pair{1, 1}, {7, 7}, {7, 3}, {7, 0}, {200, 11}}) {
        // When nfirst is 0, no couple is walked, so count and last_p both stay 0.
        const CoupleSpace s = nfirst == n ? CoupleSpace::all(n) : CoupleSpace::first_up_to(nfirst, n);
        int walked = 0, last_p = 0;
        s.for_each([&](int p, int q) {
            ASSERT_EQ(ITRANG(p, q, n), ++walked);
            last_p = p;
        });
        EXPECT_EQ(s.count, walked) << n << " " << nfirst;
        EXPECT_EQ(last_p, nfirst);
    }
    // INTDIV rounds up. For example, 20 / 19 gives 2, 20100 / 19 (about 1057.9) gives 1058, and 0
    // gives 0.
    const int q[][3] = {{10, 19, 1}, {19, 19, 1}, {20, 19, 2}, {0, 19, 0}, {3600000, 20, 180000}, {20100, 19, 1058}};
    for (auto& c : q) EXPECT_EQ(INTDIV(c[0], c[1]), c[2]);
}

TEST(IndexHelpers, UnorderedPairOrIndexBelowOneStops) {
    struct Bad {
        int i, j;
        std::string line;
        const char* text;
    };
    using support::free_line;
    const Bad cases[] = {{2, 1, free_line({" I= ", 2, " J=", 1}), " ITRANG: J<I"},
                         {0, 0, free_line({" I= ", 0}), " ITRANG: I<1"},
                         {-1, -1, free_line({" I= ", -1}), " ITRANG: I<1"}};
    for (const Bad& c : cases) {
        std::string listing;
        // The second argument collects the listing that is printed before the stop.
        EXPECT_EQ(testing_common::stop_text([&] { (void)ITRANG(c.i, c.j, 10); }, &listing), c.text);
        EXPECT_EQ(listing, c.line + "\n");
    }
}

// The cases fit (i-1)n^3 + (j-1)n^2 + (k-1)n + l, with l running fastest. For example, (2,1,1,3)
// with n = 5 gives 125 + 3.
TEST(IndexHelpers, PositionInTheFullArrayAndTheUnusedMap) {
    EXPECT_EQ(IPOS(1, 1, 1, 1, 7), 1);
    EXPECT_EQ(IPOS(7, 7, 7, 7, 7), 7 * 7 * 7 * 7);
    EXPECT_EQ(IPOS(2, 1, 1, 3, 5), 125 + 3);
    // (1,2) and (3,0) both map to 4.
    const int map[][3] = {{1, 1, 1}, {2, 1, 3}, {2, 2, 2}, {1, 2, 4}, {3, 0, 4}};
    for (auto& m : map) EXPECT_EQ(IMAP(m[0], m[1]), m[2]);
}

}  // namespace
