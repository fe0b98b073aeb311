// The scan of integral-file records: counts, the largest index over every entry, the
// threshold, and canonical order of what is handed on.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/entry_scan.h"
#include "support/stop.h"

namespace {

using support::EntryCounts;
using support::WBufBlock;

struct Item {
    std::array<int, 4> q;
    double x;
};

void fill(WBufBlock& b, const std::vector<Item>& items) {
    b.NINBUF = static_cast<int>(items.size());
    for (int e = 0; e < b.NINBUF; ++e) {
        b.BIDX1[e] = items[e].q[0], b.BIDX2[e] = items[e].q[1], b.BIDX3[e] = items[e].q[2];
        b.BIDX4[e] = items[e].q[3], b.BVAL[e] = items[e].x;
    }
}

TEST(EntryScan, CountsLargestIndexThresholdAndCanonicalOrder) {
    static WBufBlock b;
    struct Case {
        const char* what;
        std::vector<Item> items;
        std::vector<Item> handed_on;
        long long rejected;
        int largest;
    };
    const double t = 1.0e-10;
    const std::vector<Case> cases = {
        {"empty record", {}, {}, 0, 0},
        {"every permutation class brought to canonical order",
         {{{2, 1, 4, 3}, 1.0}, {{3, 4, 1, 2}, 2.0}, {{1, 3, 1, 2}, 3.0}, {{2, 2, 1, 1}, -4.0}},
         {{{1, 2, 3, 4}, 1.0}, {{1, 2, 3, 4}, 2.0}, {{1, 2, 1, 3}, 3.0}, {{1, 1, 2, 2}, -4.0}},
         0,
         4},
        {"at the threshold kept, below it rejected, still counted for the largest index",
         {{{1, 1, 1, 1}, t}, {{1, 1, 1, 9}, -0.99 * t}, {{2, 2, 2, 2}, -t}},
         {{{1, 1, 1, 1}, t}, {{2, 2, 2, 2}, -t}},
         1,
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill(b, c.items);
        EntryCounts counts;
        counts.read = 5;  // counts add to earlier records'
        std::vector<Item> got;
        support::scan_entries(b, 9, t, counts, nullptr,
                              [&](int i, int j, int k, int l, double x) { got.push_back({{i, j, k, l}, x}); });
        ASSERT_EQ(got.size(), c.handed_on.size());
        for (size_t n = 0; n < got.size(); ++n) {
            EXPECT_EQ(got[n].q, c.handed_on[n].q) << n;
            EXPECT_EQ(got[n].x, c.handed_on[n].x) << n;
        }
        EXPECT_EQ(counts.read, 5 + static_cast<long long>(c.items.size()));
        EXPECT_EQ(counts.rejected, c.rejected);
        EXPECT_EQ(counts.largest, c.largest);
    }
    // the largest index found in each of the four positions and in the tail after the blocks
    for (int pos = 0; pos < 4; ++pos)
        for (int at : {0, 7, 16}) {
            std::vector<Item> items(17, {{1, 1, 1, 1}, 1.0});
            items[at].q[pos] = 150;
            fill(b, items);
            EXPECT_EQ(support::largest_index(b), 150) << pos << " " << at;
        }
}

// The check of one reading: an integral given twice under any order of its indices, an
// index outside the basis, and the Cauchy-Schwarz bound at its edge, with a diagonal
// integral missing, and with the errors the thresholds allow.
TEST(EntryScan, IntegralsOnceWithinTheirBoundsAndIndicesInTheBasis) {
    static WBufBlock b;
    const auto outcome = [](const std::vector<Item>& items, double error = 0.0) -> std::string {
        fill(b, items);
        support::IntegralCheck check;
        check.start("FILE04", 4);
        EntryCounts counts;
        try {
            support::scan_entries(b, 4, 0.0, counts, &check, [](int, int, int, int, double) {});
            check.finish([error](int, int) { return error; });
        } catch (const support::IoError& e) {
            return e.what();
        } catch (const support::Stop& s) {
            return s.text() + s.reason();
        }
        return "accepted";
    };
    const auto has = [](const std::string& text, const std::string& piece) {
        return text.find(piece) != std::string::npos;
    };
    // (11|11) = 4 and (22|22) = 1 stored with weight 1/8, (11|22) = 2 with 1/4: the bound itself
    const std::vector<Item> edge = {{{1, 1, 1, 1}, 0.5}, {{2, 2, 2, 2}, 0.125}, {{1, 1, 2, 2}, 0.5}};
    EXPECT_EQ(outcome(edge), "accepted");
    std::vector<Item> above = edge;
    above[2].x *= 1.0 + 2.0e-6;
    EXPECT_TRUE(has(outcome(above), " FILE04 IS DAMAGED FILE04 holds the integral (1,1,2,2) = 2.000E+00, beyond "))
        << outcome(above);
    EXPECT_EQ(outcome(above, 1.0e-3), "accepted");                            // within the errors allowed
    EXPECT_EQ(outcome({above[0], above[2]}), "accepted");                     // (22|22) below the threshold
    EXPECT_EQ(outcome({{{1, 2, 3, 4}, 5.0}, {{1, 1, 1, 1}, 0.5}}), "accepted");  // no (12|12), (34|34)
    EXPECT_TRUE(has(outcome({{{1, 2, 1, 2}, -0.5}}), "holds the integral (1,2,1,2) = -1.000E+00, beyond"));
    for (const std::vector<Item>& twice : {std::vector<Item>{{{1, 2, 3, 4}, 0.1}, {{4, 3, 2, 1}, 0.1}},
                                           std::vector<Item>{{{1, 3, 2, 4}, 0.1}, {{3, 1, 4, 2}, 0.2}},
                                           std::vector<Item>{{{1, 1, 1, 1}, 0.1}, {{1, 1, 1, 1}, 1e-30}}}) {
        const std::string text = outcome(twice);
        EXPECT_TRUE(has(text, "FILE04: the integral (" + std::to_string(twice[0].q[0]))) << text;
        EXPECT_TRUE(has(text, ") is given twice;")) << text;
    }
    EXPECT_EQ(outcome({{{1, 2, 3, 4}, 0.1}, {{1, 3, 2, 4}, 0.1}, {{1, 4, 2, 3}, 0.1}}), "accepted");
    EXPECT_TRUE(has(outcome({{{1, 2, 3, 5}, 0.1}}), " FILE04 DOES NOT BELONG TO THIS SYSTEM FILE FILE04 holds the "
                                                     "integral (1,2,3,5), an index above the 4 basis functions"));
    EXPECT_TRUE(has(outcome({{{1, 2, 3, 0}, 0.1}}), " FILE04 IS DAMAGED FILE04 holds the integral (0,3,1,2)"));
    // one-electron elements of an MO file, either triangle
    support::IntegralCheck check;
    check.start("FILE53", 4);
    EXPECT_TRUE(check.take_one_electron(1, 2));
    EXPECT_TRUE(check.take_one_electron(2, 2));
    EXPECT_FALSE(check.take_one_electron(2, 1));
}

}  // namespace
