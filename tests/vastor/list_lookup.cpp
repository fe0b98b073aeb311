// Lookups in the sorted (ov|ov) list: every stored quadruple is found under each of its
// eight index orders, and quadruples that are not stored give 0.0.
#include <algorithm>
#include <random>

#include "vastor_fixture.h"

namespace vastortest {
namespace {

using vastor::GETINT;
using vastor::POSINT;

// Every second canonical quadruple stored (with its model value), the others left as
// gaps; a list of n stored entries is followed by gap quadruples only.
void check_list_of(int n) {
    SCOPED_TRACE("list of " + std::to_string(n) + " entries");
    std::vector<Entry> all = canonical_quadruples(16);
    ASSERT_GE(all.size(), static_cast<size_t>(2 * n + 1));
    std::vector<Entry> stored, absent;
    for (size_t m = 0; m < static_cast<size_t>(2 * n + 1); ++m) {
        Entry e = all[m];
        e.v = model_value(e.i, e.j, e.k, e.l);
        (m % 2 == 1 ? stored : absent).push_back(e);
    }
    absent.push_back({0, 0, 0, 0, 0.0});     // before the first
    absent.push_back({17, 17, 17, 17, 0.0}); // after the last
    fill_list(stored);
    int missed = 0, wrong = 0;
    for (size_t m = 0; m < stored.size(); ++m) {
        const Entry& e = stored[m];
        const int order[8][4] = {{e.i, e.j, e.k, e.l}, {e.j, e.i, e.k, e.l}, {e.i, e.j, e.l, e.k},
                                 {e.j, e.i, e.l, e.k}, {e.k, e.l, e.i, e.j}, {e.l, e.k, e.i, e.j},
                                 {e.k, e.l, e.j, e.i}, {e.l, e.k, e.j, e.i}};
        for (const auto& o : order)
            if (GETINT(o[0], o[1], o[2], o[3]) != e.v) ++missed;
        if (POSINT(e.i, e.j, e.k, e.l) != static_cast<int>(m) + 1) ++wrong;
        if (POSINT(e.k, e.l, e.i, e.j) != static_cast<int>(m) + 1) ++wrong;
    }
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(wrong, 0);
    int found = 0;
    for (const Entry& e : absent) {
        if (GETINT(e.i, e.j, e.k, e.l) != 0.0) ++found;
        if (POSINT(e.i, e.j, e.k, e.l) != n + 1) ++found;
    }
    EXPECT_EQ(found, 0);
}

TEST(ListLookup, EveryStoredQuadrupleFoundAndGapsGiveZero) {
    for (int n : {1, 2, 3, 4096, 4097}) check_list_of(n);
    for (int n = 4; n <= 300; ++n) check_list_of(n);
}

TEST(ListLookup, EmptyListGivesZero) {
    vastor::reset_state();
    EXPECT_EQ(GETINT(1, 4, 2, 5), 0.0);
    EXPECT_EQ(POSINT(1, 4, 2, 5), 1);
}

TEST(ListLookup, PairOrderAndInPairOrder) {
    // (1,4|2,5) stored: every order of the indices within and between the pairs finds it;
    // POSINT keeps the order inside the pairs and finds only the stored one.
    fill_list({{1, 3, 1, 4, 0.5}, {1, 4, 2, 5, 0.25}, {2, 5, 3, 6, 0.125}});
    for (auto q : {std::array{1, 4, 2, 5}, {4, 1, 5, 2}, {2, 5, 1, 4}, {5, 2, 4, 1}})
        EXPECT_EQ(GETINT(q[0], q[1], q[2], q[3]), 0.25);
    EXPECT_EQ(POSINT(2, 5, 1, 4), 2);
    EXPECT_EQ(POSINT(4, 1, 5, 2), 4);
    EXPECT_EQ(GETINT(1, 4, 2, 6), 0.0);
}

}  // namespace
}  // namespace vastortest
