// The multi-level couple sort at each depth, driven with synthetic entries, and the
// couple headers of "AO_SRT.TMP" as the first half-transformation checks them.
#include <algorithm>
#include <random>

#include "sort_fixture.h"
#include "support/unfor_io.h"

namespace sorttest {
namespace {

// n basis functions, the expected number of levels, the listing message and NPERF for levels 0 to
// depth.
struct Depth {
    int n;
    int depth;
    const char* message;
    std::vector<int> nperf;
};
void PrintTo(const Depth& d, std::ostream* os) { *os << "depth " << d.depth << ", " << d.n << " functions"; }

class SortDepth : public SortDir, public ::testing::WithParamInterface<Depth> {};

// First-level files filled in a scrambled couple order, some couples empty and one couple
// with more than a full record: "AO_SRT.TMP" lists every couple in order with exactly its
// entries in the order they were filed, and only empty final-level files remain.
TEST_P(SortDepth, EveryCoupleInOrderWithItsEntries) {
    const Depth d = GetParam();
    // ntri is the number of couples (p, q) with p <= q: n = 6 gives 21.
    const int n = d.n, ntri = n * (n + 1) / 2;
    const int npf1 = zolk::INTDIV(ntri, 19), nfil1 = zolk::INTDIV(ntri, npf1);
    std::vector<std::pair<int, int>> couples;
    for (int p = 1; p <= n; ++p)
        for (int q = p; q <= n; ++q) couples.push_back({p, q});

    std::vector<std::vector<zolk::CoupleEntry>> expect(ntri);
    std::vector<int> order;
    // Couples with kl % 7 == 3 stay empty; the others get kl % 3 + 1 entries, so kl = 4 gets two
    // and kl = 5 three.
    for (int kl = 1; kl <= ntri; ++kl)
        for (int k = 0; k < (kl % 7 == 3 ? 0 : kl % 3 + 1); ++k) order.push_back(kl);
    // The middle couple gets NBUFL + 17 more entries, so it needs at least one full record plus a
    // partial one.
    const int big = (ntri + 1) / 2;
    for (int k = 0; k < NBUFL + 17; ++k) order.push_back(big);
    // Seeding with n keeps each case repeatable; only the filing order across couples is
    // scrambled, while expect keeps each couple's entries in the order they are filed.
    std::shuffle(order.begin(), order.end(), std::mt19937(n));

    zolk::OPENTMP("SRTCD_", 1, nfil1);
    for (size_t m = 0; m < order.size(); ++m) {
        const int kl = order[m];
        const auto [p, q] = couples[kl - 1];
        const zolk::CoupleEntry e{int(m % n) + 1, int(m % 5) + 1, 0.25 * double(m)};
        expect[kl - 1].push_back(e);
        zolk::ADDTMP((kl - 1) / npf1 + 1, 1, e.val, e.alpha, e.beta, p, q);
    }
    zolk::CLOSETMP(4, 1, nfil1);

    std::string listing;
    {
        CoutCapture cap;
        // The sort's listing is captured to check that it names the expected number of
        // decompositions.
        zolk::SRTASS("SRTCD_", "AO_SRT", n);
        listing = cap.text();
    }
    EXPECT_NE(listing.find(d.message), std::string::npos) << listing;
    // NPERF[0] is ntri and the deepest level holds one couple per file: n = 6 gives 21, 2, 1.
    for (int L = 0; L <= d.depth; ++L) EXPECT_EQ(SORT.NPERF[L], d.nperf[L]) << L;

    const auto sorted = read_aosrt(n);
    ASSERT_EQ(int(sorted.size()), ntri);
    for (int kl = 1; kl <= ntri; ++kl) {
        const SortedCouple& s = sorted[kl - 1];
        const auto& want = expect[kl - 1];
        ASSERT_EQ(s.head[0], couples[kl - 1].first);
        ASSERT_EQ(s.head[1], couples[kl - 1].second);
        // Header fields: [0] and [1] the couple's indices, [2] the number of full records, [3] the
        // record length, [4] the count in the last record; [2] * NBUFL + [4] must equal the
        // entries filed.
        ASSERT_EQ(s.head[3], NBUFL);
        ASSERT_EQ(s.head[2] * NBUFL + s.head[4], int(want.size())) << kl;
        // When full records exist, the last record must still hold at least one entry.
        if (s.head[2] > 0) {
            EXPECT_GE(s.head[4], 1);
        }
        for (size_t m = 0; m < want.size(); ++m) {
            const auto& a = s.entries[m];
            ASSERT_TRUE(a.alpha == want[m].alpha && a.beta == want[m].beta && a.val == want[m].val)
                << "couple " << kl << " entry " << m;
        }
    }
    // Only files of the deepest level's prefix may remain besides AO_SRT.TMP, each 19 bytes.
    const std::string last = zolk::level_prefix("SRTCD_", d.depth);
    for (const auto& f : files_in(fs::current_path())) {
        if (f == "AO_SRT.TMP") continue;
        EXPECT_EQ(f.substr(0, 6), last) << f;
        EXPECT_EQ(fs::file_size(f), 19u) << f;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Depths, SortDepth,
    ::testing::Values(Depth{1, 1, " ONE SINGLE DECOMPOSITION SUFFICIENT ", {1, 1}},
                      Depth{5, 1, " ONE SINGLE DECOMPOSITION SUFFICIENT ", {15, 1}},
                      Depth{6, 2, " TWO SUCCESSIVE DECOMPOSITIONS NECESSARY ", {21, 2, 1}},
                      Depth{27, 3, " THREE SUCCESSIVE DECOMPOSITIONS NECESSARY ", {378, 20, 2, 1}},
                      Depth{117, 4, " FOUR SUCCESSIVE DECOMPOSITIONS NECESSARY ", {6903, 364, 20, 2, 1}}),
    [](const auto& info) {
        return "depth" + std::to_string(info.param.depth) + "_n" + std::to_string(info.param.n);
    });

// The level table as the listing shows it.
TEST_F(SortDir, LevelListing) {
    CoutCapture cap;
    // 20100 is the couple count of a 200-function basis; the table shows it split as 20100, 1058,
    // 56, 3 and 1 couples per file.
    EXPECT_EQ(zolk::sort_levels(20100), 4);
    EXPECT_EQ(cap.text(),
              " FOUR SUCCESSIVE DECOMPOSITIONS NECESSARY \n"
              "\n"
              "  level            0  we have        20100  indices on one file \n"
              "  level            1  we have         1058  indices on one file \n"
              "  level            2  we have           56  indices on one file \n"
              "  level            3  we have            3  indices on one file \n"
              "  level            4  we have            1  indices on one file \n"
              "\n");
}

// Beyond four levels the sort stops, naming the couples and the limit.
TEST_F(SortDir, FiveLevelsStop) {
    std::string listing;
    // The stop text must contain both numbers, and the listing must report five levels and the
    // limit of four.
    const std::string text = stop_text([] { zolk::sort_levels(130322); }, &listing);
    EXPECT_NE(text.find("130322"), std::string::npos) << text;
    EXPECT_NE(text.find("130321"), std::string::npos) << text;
    EXPECT_NE(listing.find(" FIVE SUCCESSIVE DECOMPOSITIONS NECESSARY "), std::string::npos);
    EXPECT_NE(listing.find(" no implementation beyond NDEEP = 4 "), std::string::npos);
    // A larger count needs more than five levels and stops with a different text.
    EXPECT_EQ(stop_text([] { zolk::sort_levels(2476100); }, &listing), " ADD MORE LEVELS ");
    EXPECT_NE(listing.find(" FIVE SUCCESSIVE DECOMPOSITIONS NOT SUFFICIENT "), std::string::npos);
}

// A hand-written "AO_SRT.TMP" of a two-function basis, damaged in one place each.
TEST_F(SortDir, CoupleHeaderChecks) {
    zolk::reset_run();
    zolk::RUN.NBAS = 2;
    // Orbitals equal to the basis functions, so only the headers decide the outcome.
    zolk::RUN.CMO(1, 1) = zolk::RUN.CMO(2, 2) = 1.0;
    zolk::transpose_cmo();
    struct Case {
        const char* what;
        int couple, slot, value;  // header field to spoil
        const char* stop;
        const char* line;
    };
    // Each case spoils one header field of one couple: couple 2's first index, couple 3's second
    // index, or couple 1's record length.
    const Case cases[] = {
        {"first index", 2, 0, 2, " INCONSISTENCY ", " IGG, IGAMM: "},
        {"second index", 3, 1, 1, " INCONSISTENCY ", " IDD, IDELT: "},
        {"record length", 1, 3, 4096, " INCONSISTENCY ", " NBUFL, NBDUM: "},
    };
    const int heads[3][2] = {{1, 1}, {1, 2}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            support::RecordFile f;
            ASSERT_TRUE(f.open_write("AO_SRT.TMP"));
            for (int k = 0; k < 3; ++k) {
                // A valid header with zero full records and zero last entries, so no entry record
                // follows it.
                std::int32_t h[5] = {heads[k][0], heads[k][1], 0, NBUFL, 0};
                if (k + 1 == c.couple) h[c.slot] = c.value;
                ASSERT_TRUE(f.write({support::bytes_of(h, 5)}));
            }
        }
        support::RecordFile in;
        ASSERT_TRUE(in.open_read("AO_SRT.TMP"));
        std::string listing;
        EXPECT_EQ(stop_text([&] { zolk::first_half(in, 1); }, &listing), c.stop);
        EXPECT_NE(listing.find(c.line), std::string::npos) << listing;
    }

    // A missing header and an entry outside the basis are I/O failures naming the file.
    for (int damage = 0; damage < 2; ++damage) {
        {
            support::RecordFile f;
            ASSERT_TRUE(f.open_write("AO_SRT.TMP"));
            // With damage 0 the file holds one header of three, so the second header is missing;
            // with damage 1 the header announces one entry, whose first index 3 lies beyond NBAS =
            // 2.
            std::int32_t h[5] = {1, 1, 0, NBUFL, damage};
            ASSERT_TRUE(f.write({support::bytes_of(h, 5)}));
            if (damage) {
                const zolk::CoupleEntry e{3, 1, 1.0};
                ASSERT_TRUE(f.write({support::bytes_of(&e, 1)}));
            }
        }
        support::RecordFile in;
        ASSERT_TRUE(in.open_read("AO_SRT.TMP"));
        try {
            zolk::first_half(in, 1);
            ADD_FAILURE() << "no failure";
        } catch (const support::IoError& e) {
            EXPECT_NE(std::string(e.what()).find("AO_SRT.TMP"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace sorttest

namespace sorttest {
namespace {

// Runs that must end before the first bucket file is written.
TEST_F(SortDir, TransformationRefusesBeforeAnyBucketFile) {
    struct Case {
        const char* what;
        int nbas;
        int bad_index;  // an index of FILE04 beyond the basis; 0 for none
        const char* stop;
        const char* line;
    };
    const Case cases[] = {
        {"segment too short", 425, 0, " buffer too small ", "180625  entries in each segment,"},
        {"FILE04 of a larger basis", 3, 4, " FILE04 DOES NOT BELONG TO THIS SYSTEM FILE ", " BEYOND NBAS ="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zolk::reset_run();
        zolk::RUN.NBAS = c.nbas;
        zolk::RUN.NOCC = 1;
        std::vector<testing_common::Integral> file04 = {{1, 1, 1, 1, 0.5}};
        // Index 4 lies beyond NBAS = 3.
        if (c.bad_index) file04.push_back({1, 2, 1, c.bad_index, 0.25});
        testing_common::write_integral_file(4, file04);
        std::string listing;
        EXPECT_EQ(stop_text([] { zolk::TRANSBI(); }, &listing), c.stop);
        EXPECT_NE(listing.find(c.line), std::string::npos) << listing;
        // Bucket files may have been opened, but none may hold any data.
        for (const auto& f : files_in(fs::current_path())) {
            if (f.substr(0, 3) == "SRT") {
                EXPECT_EQ(fs::file_size(f), 0u) << f;
            }
        }
        // Closes every fan-out temporary stream before the next case runs TRANSBI again.
        for (int i = 1; i <= zolk::NFANOUT; ++i) SORT.TMP[i].close();
    }
}

}  // namespace
}  // namespace sorttest

namespace sorttest {
namespace {

// Under OVOV without an occupied orbital there is no MO couple: nothing is filed, and
// FILE53 is complete with no two-electron entry.
TEST_F(SortDir, NoMoCoupleUnderOvov) {
    zolk::reset_run();
    zolk::RUN.NBAS = 2;
    zolk::RUN.NOCC = 0;
    zolk::RUN.OVOV = true;
    zolk::RUN.CMO(1, 1) = zolk::RUN.CMO(2, 2) = 1.0;
    // A one-electron value, so FILE53 still receives one entry although no two-electron entry is
    // written.
    zolk::RUN.HMO(1, 1) = -1.0;
    testing_common::write_integral_file(4, {{1, 1, 1, 1, 0.5}, {1, 2, 2, 2, 0.25}});
    {
        CoutCapture quiet;
        zolk::TRANSBI();
    }
    EXPECT_EQ(zolk::RUN.E2MO, 0.0);
    EXPECT_EQ(zolk::RUN.NHALF, 0.0);
    const auto entries = testing_common::read_integral_file(53);
    ASSERT_EQ(entries.size(), 1u);
    // The single entry carries the one-electron indices (1, 1) with zeros in the last two places.
    EXPECT_EQ((std::array{entries[0].i, entries[0].j, entries[0].k, entries[0].l}), (std::array{1, 1, 0, 0}));
}

}  // namespace
}  // namespace sorttest
