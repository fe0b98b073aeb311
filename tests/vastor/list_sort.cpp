// The order check of the (ov|ov) list and its sort, with the two stops on a quadruple
// that occurs twice.
#include <algorithm>
#include <random>

#include "vastor_fixture.h"

namespace vastortest {
namespace {

using vastor::CHKSRT;
using vastor::HPSRT4;
using vastor::OVL;

std::string check_sort(std::string* listing = nullptr) {
    return stop_text([] { CHKSRT(OVL.OVIDX, OVL.OVVAL, OVL.NOVLST); }, listing);
}

std::string mask(const std::string& s) { return mask_listing(s); }

const std::string chck = " " + std::string(53, 'T') + " CHCK CPU <cpu>\n";
const std::string sort = " " + std::string(53, 'T') + " SORT CPU <cpu>\n";

TEST(ListSort, OrderCheckMessages) {
    vastor::reset_state();
    std::string out;
    EXPECT_EQ(check_sort(&out), "<no stop>");
    EXPECT_EQ(mask(out), chck + "  MP2 INTEGRALS ARE WELL-ORDERED\n");

    // In order except for the last two entries: reported and sorted.
    fill_list({{1, 3, 1, 3, 0.1}, {1, 3, 1, 4, 0.2}, {1, 4, 2, 5, 0.4}, {1, 4, 2, 3, 0.3}});
    EXPECT_EQ(check_sort(&out), "<no stop>");
    EXPECT_EQ(mask(out), chck + "  INTEGRALS HAVE TO BE SORTED \n  WE HAVE            4  INTEGRALS in core\n" + sort);
    EXPECT_TRUE(same_entries(list_entries(),
                             {{1, 3, 1, 3, 0.1}, {1, 3, 1, 4, 0.2}, {1, 4, 2, 3, 0.3}, {1, 4, 2, 5, 0.4}}));
}

TEST(ListSort, RepeatedQuadrupleStops) {
    // Two equal neighbours before the first descent: both quadruples printed.
    fill_list({{1, 3, 1, 3, 0.1}, {1, 3, 2, 4, 0.2}, {1, 3, 2, 4, 0.3}, {1, 2, 1, 2, 0.0}});
    std::string out;
    EXPECT_EQ(check_sort(&out), "IDENTICAL INDICES FOR DIFFERENT INTEGRALS ENCOUNTERED");
    EXPECT_EQ(out, "      1   3   2   4       1   3   2   4\n");

    // Behind the first descent: the sort meets them.
    fill_list({{1, 3, 2, 4, 0.2}, {1, 3, 1, 3, 0.1}, {1, 3, 2, 4, 0.3}});
    EXPECT_EQ(check_sort(&out), " EQUAL INDICES ENCOUNTERED! ");
    EXPECT_NE(out.find("\n IARR:            1           3           2           4  JARR:            1           3"
                       "           2           4\n"),
              std::string::npos)
        << out;
}

// The sort of the program leaves the list exactly as the heapsort does, for lists of
// every shape: shuffled, reversed, nearly sorted, grouped by the second pair (the order
// of the disk-sorted transformation), and with indices beyond one byte.
TEST(ListSort, SortEqualsHeapsort) {
    std::mt19937 rng(7);
    std::vector<Entry> all = canonical_quadruples(14);
    for (Entry& e : all) e.v = model_value(e.i, e.j, e.k, e.l);
    auto by_second_pair = all;
    std::stable_sort(by_second_pair.begin(), by_second_pair.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.k, a.l, a.i, a.j) < std::tie(b.k, b.l, b.i, b.j);
    });
    auto shuffled = all;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    auto reversed = all;
    std::reverse(reversed.begin(), reversed.end());
    auto wide = shuffled;
    for (Entry& e : wide) e.l = e.l * 1000 - 70000;
    auto small = std::vector<Entry>(shuffled.begin(), shuffled.begin() + 2);
    for (const auto* list : {&by_second_pair, &shuffled, &reversed, &wide, &small}) {
        fill_list(*list);
        {
            CoutCapture quiet;
            HPSRT4(OVL.OVIDX, OVL.OVVAL, OVL.NOVLST);
        }
        const std::vector<Entry> heap = list_entries();
        fill_list(*list);
        check_sort();
        EXPECT_TRUE(same_entries(list_entries(), heap));
        EXPECT_TRUE(std::is_sorted(heap.begin(), heap.end(), [](const Entry& a, const Entry& b) {
            return std::tie(a.i, a.j, a.k, a.l) < std::tie(b.i, b.j, b.k, b.l);
        }));
    }
    // A repeated quadruple gives the heapsort's own stop and message.
    auto twice = shuffled;
    twice.push_back(twice[10]);
    fill_list(twice);
    std::string heap_out, out;
    const std::string heap_stop = stop_text([] { HPSRT4(OVL.OVIDX, OVL.OVVAL, OVL.NOVLST); }, &heap_out);
    fill_list(twice);
    EXPECT_EQ(check_sort(&out), heap_stop);
    EXPECT_EQ(heap_stop, " EQUAL INDICES ENCOUNTERED! ");
    EXPECT_NE(out.find(heap_out), std::string::npos);
}

}  // namespace
}  // namespace vastortest
