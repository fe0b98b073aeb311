#pragma once
// Shared pieces of the disk-sort tests: a run directory with the slot tables set, bucket
// files filled with synthetic entries, and the files read back as the sort left them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/integrals.h"
#include "common/scratch.h"
#include "support/records.h"
#include "support/stop.h"
#include "zolk/sort.h"

namespace sorttest {

namespace fs = std::filesystem;
using testing_common::CoutCapture;
using testing_common::RunDir;
using zolk::BucketEntry;
using zolk::NBUFL;
using zolk::SORT;

// A synthetic entry: labels (a, b, p, q) and a value that tells the entries apart.
inline BucketEntry entry(int a, int b, int p, int q, double v) { return {{a, b, p, q}, v}; }

class SortDir : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto& r : SORT.NRECS)
            for (int& x : r) x = 0;
        for (auto& r : SORT.NINSEG)
            for (int& x : r) x = 0;
        zolk::set_slots();
    }
    RunDir dir{"zolk-sort"};
};

// The entries of a closed bucket file of the given counts, in file order.
inline std::vector<BucketEntry> read_bucket(const std::string& name, int nrec, int nlast) {
    std::vector<BucketEntry> out;
    zolk::BucketReader in(name, 99, nrec, nlast);
    const BucketEntry* e;
    int n;
    while (in.next(e, n)) out.insert(out.end(), e, e + n);
    return out;
}

inline bool same(const BucketEntry& x, const BucketEntry& y) {
    return x.lab[0] == y.lab[0] && x.lab[1] == y.lab[1] && x.lab[2] == y.lab[2] && x.lab[3] == y.lab[3] &&
           x.val == y.val;
}

using testing_common::stop_text;

// Reads "AO_SRT.TMP": per couple in order, its header and its (alpha, beta, value) entries.
struct SortedCouple {
    std::int32_t head[5];
    std::vector<zolk::CoupleEntry> entries;
};
inline std::vector<SortedCouple> read_aosrt(int n) {
    std::vector<SortedCouple> out;
    support::RecordFile f;
    EXPECT_TRUE(f.open_read("AO_SRT.TMP"));
    for (int c = 0; c < n * (n + 1) / 2; ++c) {
        SortedCouple s;
        if (!f.read({support::bytes_of(s.head, 5)})) {
            ADD_FAILURE() << "no header for couple " << c + 1;
            break;
        }
        if (s.head[2] + s.head[4] > 0) {
            for (int r = 0; r <= s.head[2]; ++r) {
                const int cnt = r < s.head[2] ? NBUFL : s.head[4];
                std::vector<zolk::CoupleEntry> rec(cnt);
                EXPECT_TRUE(f.read({support::bytes_of(rec.data(), cnt)}));
                s.entries.insert(s.entries.end(), rec.begin(), rec.end());
            }
        }
        out.push_back(std::move(s));
    }
    std::int32_t extra;
    EXPECT_FALSE(f.read({support::bytes_of(&extra, 1)})) << "records after the last couple";
    return out;
}

inline std::vector<std::string> files_in(const fs::path& dir) {
    std::vector<std::string> v;
    for (auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace sorttest
