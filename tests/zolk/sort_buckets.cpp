// Bucket files: names, record boundaries, the split of one file into the next level, and
// the ways a split or a bucket file can fail.
#include <unistd.h>

#include "common/limits.h"
#include "sort_fixture.h"

namespace sorttest {
namespace {

TEST(BucketNames, PrefixSlotAndLevel) {
    EXPECT_EQ(zolk::bucket_name(zolk::level_prefix("SRTCD_", 2), 7), "SRTCD207.TMP");
    EXPECT_EQ(zolk::bucket_name(zolk::level_prefix("SRTIJ_", 1), 12), "SRTIJ_12.TMP");
    EXPECT_EQ(zolk::level_prefix("SRTIJ_", 4), "SRTIJ4");
    EXPECT_EQ(zolk::bucket_name("SRTCD_", 1), "SRTCD_01.TMP");
}

TEST_F(SortDir, SlotTables) {
    EXPECT_EQ(SORT.ISEGST[1], 180001);
    EXPECT_EQ(SORT.ISEGST[19], 3420001);
    EXPECT_EQ(SORT.ISEGST[19] + NBUFL - 1, 3600000);
    EXPECT_EQ(SORT.IUNTMP[1], 54);
    EXPECT_EQ(SORT.IUNTMP[19], 72);
}

// A full segment is written only when the next entry for it arrives.
TEST_F(SortDir, RecordBoundaries) {
    struct Case {
        int entries, nrecs, ninseg;
    };
    for (const Case c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{180000, 0, 180000}, Case{180001, 1, 1},
                         Case{360001, 2, 1}}) {
        SCOPED_TRACE(c.entries);
        zolk::OPENTMP("SRTIJ_", 3, 2);
        for (int m = 0; m < c.entries; ++m) zolk::ADDTMP(2, 3, m * 0.5, m, m + 1, m + 2, m + 3);
        zolk::ADDTMP(1, 3, -1.0, 9, 8, 7, 6);
        zolk::CLOSETMP(4, 3, 2);
        EXPECT_EQ(SORT.NRECS[2][3], c.nrecs);
        EXPECT_EQ(SORT.NINSEG[2][3], c.ninseg);
        EXPECT_EQ(fs::file_size("SRTIJ_02.TMP"),
                  std::uintmax_t(c.nrecs) * (24 * NBUFL + 8) + 24 * c.ninseg + 11 + 8);
        const std::string bytes = testing_common::read_file("SRTIJ_02.TMP");
        EXPECT_EQ(bytes.substr(bytes.size() - 15, 11), " integrals ");
        const auto back = read_bucket("SRTIJ_02.TMP", c.nrecs, c.ninseg);
        ASSERT_EQ(int(back.size()), c.entries);
        for (int m = 0; m < c.entries; m += 997)
            EXPECT_TRUE(same(back[m], entry(m, m + 1, m + 2, m + 3, m * 0.5))) << m;
        if (c.entries) {
            EXPECT_TRUE(same(back.back(), entry(c.entries - 1, c.entries, c.entries + 1, c.entries + 2,
                                                (c.entries - 1) * 0.5)));
        }
        const auto one = read_bucket("SRTIJ_01.TMP", SORT.NRECS[1][3], SORT.NINSEG[1][3]);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_TRUE(same(one[0], entry(9, 8, 7, 6, -1.0)));
    }
}

// Couples of an N = 10 triangle, KL = ITRANG(p, q, 10).
std::pair<int, int> couple(int kl) {
    for (int p = 1; p <= 10; ++p)
        for (int q = p; q <= 10; ++q)
            if (zolk::ITRANG(p, q, 10) == kl) return {p, q};
    return {0, 0};
}

// Slot 3 of level 1 holding couples 10..30 is split into 11 files of two couples each:
// every entry lands in the file of its couple, in its order, and the input file is gone.
TEST_F(SortDir, SplitKeepsEveryEntryUnderItsCouple) {
    const int KLST = 10, KLFI = 30, NSPL = 11, count = 200500;
    SORT.NPERF[2] = 2;
    zolk::OPENTMP("SRTCD_", 1, 3);
    std::vector<BucketEntry> in;
    for (int m = 0; m < count; ++m) {
        const int kl = KLST + (m * 7919) % (KLFI - KLST + 1);
        const auto [p, q] = couple(kl);
        in.push_back(entry(m % 10 + 1, m % 13 + 1, p, q, 1.0 + m));
        zolk::ADDTMP(3, 1, in.back().val, in.back().lab[0], in.back().lab[1], p, q);
    }
    zolk::CLOSETMP(4, 1, 3);
    ASSERT_EQ(SORT.NRECS[3][1], 1);

    zolk::DECOMF(3, NSPL, KLST, KLFI, "SRTCD_", "SRTCD2", 1, 2, 10);
    EXPECT_FALSE(fs::exists("SRTCD_03.TMP"));
    size_t total = 0;
    for (int s = 1; s <= NSPL; ++s) {
        std::vector<BucketEntry> expect;
        for (const auto& e : in) {
            const int kl = zolk::ITRANG(e.lab[2], e.lab[3], 10);
            if ((kl - KLST) / 2 + 1 == s) expect.push_back(e);
        }
        const auto got = read_bucket(zolk::bucket_name("SRTCD2", s), SORT.NRECS[s][2], SORT.NINSEG[s][2]);
        ASSERT_EQ(got.size(), expect.size()) << "file " << s;
        for (size_t m = 0; m < got.size(); ++m) ASSERT_TRUE(same(got[m], expect[m])) << s << " " << m;
        total += got.size();
    }
    EXPECT_EQ(total, in.size());
}

TEST_F(SortDir, SplitOfAnEmptyFile) {
    SORT.NPERF[3] = 1;
    zolk::OPENTMP("SRTIJ2", 2, 5);
    zolk::CLOSETMP(4, 2, 5);
    EXPECT_EQ(fs::file_size("SRTIJ205.TMP"), 19u);
    zolk::DECOMF(5, 3, 40, 42, "SRTIJ2", "SRTIJ3", 2, 3, 10);
    EXPECT_FALSE(fs::exists("SRTIJ205.TMP"));
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(fs::file_size(zolk::bucket_name("SRTIJ3", s)), 19u);
        EXPECT_EQ(SORT.NRECS[s][3] + SORT.NINSEG[s][3], 0);
    }
}

// Entries that do not belong to the file being split, and a split into too few files.
TEST_F(SortDir, SplitStops) {
    struct Case {
        const char* what;
        int bad_couple;   // couple of the odd entry
        bool in_full;     // the odd entry in the full record, else in the last one
        int nspl;
        const char* stop;
        const char* line;
    };
    // Couples 10..30 with two per file; couple 9 or 31 would pass a test of the file
    // number alone (file 1 or 11).
    const Case cases[] = {
        {"below the range, full record", 9, true, 11, " index error ", "   we would like to save index couple "},
        {"above the range, full record", 31, true, 11, " index error ", " indices  I J K L "},
        {"above the range, last record", 31, false, 11, " KL out of range ", " KL, KLST, KLFI, K, L: "},
        {"too few files for the range", 30, false, 1, " ERROR !!! ", " DECOMF input: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SORT.NPERF[2] = 2;
        zolk::OPENTMP("SRTCD_", 1, 1);
        const int n = c.in_full ? NBUFL + 3 : 5;
        for (int m = 0; m < n; ++m) {
            const auto [p, q] = couple(m == 2 ? c.bad_couple : 10);
            zolk::ADDTMP(1, 1, 1.0, 1, 1, p, q);
        }
        zolk::CLOSETMP(4, 1, 1);
        std::string listing;
        EXPECT_EQ(stop_text([&] { zolk::DECOMF(1, c.nspl, 10, 30, "SRTCD_", "SRTCD2", 1, 2, 10); }, &listing),
                  c.stop);
        EXPECT_NE(listing.find(c.line), std::string::npos) << listing;
    }
}

TEST_F(SortDir, MissingOrDamagedBucketFile) {
    zolk::OPENTMP("SRTCD_", 1, 1);
    for (int m = 0; m < NBUFL + 10; ++m) zolk::ADDTMP(1, 1, 1.0, 1, 1, 1, 1);
    zolk::CLOSETMP(4, 1, 1);
    SORT.NPERF[2] = 1;
    struct Case {
        const char* what;
        void (*damage)();
    };
    const Case cases[] = {
        {"missing", [] { fs::remove("SRTCD_01.TMP"); }},
        {"cut short", [] { fs::resize_file("SRTCD_01.TMP", 24 * NBUFL / 2); }},
        {"last record cut", [] { fs::resize_file("SRTCD_01.TMP", fs::file_size("SRTCD_01.TMP") - 20); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::copy_file("SRTCD_01.TMP", "good.TMP", fs::copy_options::overwrite_existing);
        c.damage();
        try {
            CoutCapture cap;
            zolk::DECOMF(1, 1, 1, 1, "SRTCD_", "SRTCD2", 1, 2, 10);
            ADD_FAILURE() << "no failure";
        } catch (const support::IoError& e) {
            EXPECT_NE(std::string(e.what()).find("SRTCD_01.TMP"), std::string::npos) << e.what();
        }
        fs::rename("good.TMP", "SRTCD_01.TMP");
    }
}

// A bucket file that cannot be written (beyond a file-size limit, as on a full disk) ends
// the run with a diagnostic naming it and the reason.
TEST_F(SortDir, FullDisk) {
    for (int n : {NBUFL + 1, 3}) {
        SCOPED_TRACE(n);
        zolk::OPENTMP("SRTCD_", 1, 1);
        testing_common::FileSizeLimit limit(16);
        try {
            for (int m = 0; m < n; ++m) zolk::ADDTMP(1, 1, 1.0, 1, 1, 1, 1);
            zolk::CLOSETMP(4, 1, 1);
            ADD_FAILURE() << "no failure";
        } catch (const support::IoError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("SRTCD_01.TMP"), std::string::npos) << what;
            EXPECT_NE(what.find("File too large"), std::string::npos) << what;
        }
        SORT.TMP[1].close();
    }
}

}  // namespace
}  // namespace sorttest
