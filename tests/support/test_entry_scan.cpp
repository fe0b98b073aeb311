// The scan of integral-file records: counts, the largest index over every entry, the
// threshold, and canonical order of what is handed on.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/entry_scan.h"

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
        support::scan_entries(b, t, counts,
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

}  // namespace
