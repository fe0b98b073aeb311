#pragma once
// The MP3 tests' pieces: the synthetic molecule in the shared state, its scratch files
// "OOOO", "OOVV", "VVVV" written as the integral input writes them, read back, and the
// program's plain loops summed group by group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/reference.h"
#include "common/scratch.h"
#include "mp3_molecule.h"
#include "vastor/mp3.h"
#include "vastor/vastor.h"

namespace mp3test {

using namespace testing_common;
using vastor::Mp3Entry;

// A scratch file as the integral input writes it: full records of 4096 entries, then the
// end record with the remaining entries and the marker in slot 4096 (count, -10000.0).
inline void write_scratch(const std::string& name, const std::vector<Mp3Entry>& entries) {
    support::RecordFile file;
    ASSERT_TRUE(file.open_write(name));
    std::vector<Mp3Entry> buf(vastor::NWBUF, Mp3Entry{{0, 0, 0, 0}, 0.0});
    size_t fill = 0;
    for (const Mp3Entry& e : entries) {
        if (fill == buf.size()) {
            ASSERT_TRUE(file.write({support::bytes_of(buf.data(), buf.size())}));
            fill = 0;
        }
        buf[fill++] = e;
    }
    if (fill == buf.size()) {
        ASSERT_TRUE(file.write({support::bytes_of(buf.data(), buf.size())}));
        fill = 0;
    }
    buf.back() = Mp3Entry{{int(fill), 0, 0, 0}, support::END_MARK};
    ASSERT_TRUE(file.write({support::bytes_of(buf.data(), buf.size())}));
    ASSERT_TRUE(file.close());
}

inline void write_all_scratch(const Synthetic& m) {
    for (vastor::Mp3File f : {vastor::OOOO, vastor::OOVV, vastor::VVVV})
        write_scratch(vastor::MP3NAME[f], class_entries(m, f));
    vastor::SCR.NOOOO = int(class_entries(m, vastor::OOOO).size());
    vastor::SCR.NOOVV = int(class_entries(m, vastor::OOVV).size());
    vastor::SCR.NVVVV = int(class_entries(m, vastor::VVVV).size());
}

inline bool near_rel(double a, double b, double rel) {
    return std::fabs(a - b) <= rel * std::max(std::fabs(b), 1e-300);
}

// The entries of a scratch file, read record by record up to its end record.
inline std::vector<Mp3Entry> read_scratch_file(const std::string& name) {
    std::vector<Mp3Entry> out;
    support::RecordFile file;
    std::vector<Mp3Entry> buf(vastor::NWBUF);
    if (!file.open_read(name)) return out;
    while (file.read({support::bytes_of(buf.data(), buf.size())})) {
        const bool end = buf.back().VAL == support::END_MARK;
        out.insert(out.end(), buf.begin(), buf.begin() + (end ? buf.back().IDX[0] : vastor::NWBUF));
        if (end) break;
    }
    return out;
}

// The program's plain loops, group by group, over the list and the given scratch entries.
inline vastor::Mp3Energies plain(const std::vector<Mp3Entry>& vvvv, const std::vector<Mp3Entry>& oooo,
                                 const std::vector<Mp3Entry>& oovv) {
    vastor::Mp3Energies r;
    for (int n = 1; n <= vastor::OVL.NOVLST; ++n) r.E912 += vastor::plain_912(n);
    r.E912 *= 4;
    for (const Mp3Entry& x : vvvv) r.E12 += vastor::plain_12(x.IDX[0], x.IDX[1], x.IDX[2], x.IDX[3]) * x.VAL;
    r.E12 *= 2;
    for (const Mp3Entry& x : oooo) r.E34 += vastor::plain_34(x.IDX[0], x.IDX[1], x.IDX[2], x.IDX[3]) * x.VAL;
    r.E34 *= 2;
    for (const Mp3Entry& x : oovv) {
        double s56, s78;
        vastor::plain_58(x.IDX[0], x.IDX[1], x.IDX[2], x.IDX[3], s56, s78);
        r.E56 += s56 * x.VAL;
        r.E78 += s78 * x.VAL;
    }
    r.E56 *= -2;
    r.E78 *= -2;
    r.E3 = r.E912 + r.E12 + r.E34 + r.E56 + r.E78;
    return r;
}

inline void expect_groups(const vastor::Mp3Energies& got, const vastor::Mp3Energies& want, double rel) {
    EXPECT_PRED3(near_rel, got.E912, want.E912, rel);
    EXPECT_PRED3(near_rel, got.E12, want.E12, rel);
    EXPECT_PRED3(near_rel, got.E34, want.E34, rel);
    EXPECT_PRED3(near_rel, got.E56, want.E56, rel);
    EXPECT_PRED3(near_rel, got.E78, want.E78, rel);
    EXPECT_PRED3(near_rel, got.E3, want.E3, 1e-11);
}


}  // namespace mp3test
