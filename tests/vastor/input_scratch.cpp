// The MP3 scratch files "OOOO", "OOVV", "VVVV" written while FILE53 is read.
#include "vastor_fixture.h"

namespace vastortest {
namespace {

using vastor::Mp3Entry;
using vastor::OPT;
using vastor::RUN;
using vastor::SCR;

// The records of a scratch file: data records of 4096 entries, then the end record's
// valid entries; *count_in_marker is the count held by the end record's marker.
std::vector<std::vector<Mp3Entry>> records_of(const char* name, int* marker_count) {
    // The buffer holds one record of NWBUF entries; it is static, so each call overwrites it, and
    // every returned record is built from a range copy taken before the next read.
    static Mp3Entry buf[vastor::NWBUF];
    std::vector<std::vector<Mp3Entry>> recs;
    support::RecordFile f;
    EXPECT_TRUE(f.open_read(name)) << name;
    while (f.read({support::bytes_of(buf, vastor::NWBUF)})) {
        // A record is the end record when the value in its last slot equals END_MARK; that slot's
        // first index then gives how many leading entries are valid.
        const bool end = buf[vastor::NWBUF - 1].VAL == support::END_MARK;
        const int n = end ? buf[vastor::NWBUF - 1].IDX[0] : vastor::NWBUF;
        recs.emplace_back(buf, buf + n);
        // marker_count is written only here, so callers preset it to a value the test would reject
        // if no end record appears.
        if (end) {
            *marker_count = n;
            // Nothing may follow the end record, so a further read has to fail.
            EXPECT_FALSE(f.read({support::bytes_of(buf, vastor::NWBUF)})) << name << ": a record after the end record";
            break;
        }
    }
    return recs;
}

class Scratch : public VastorTest {
protected:
    // Sets the orbital counts and switches MP3 on, then reads unit 53; the read must return
    // without a stop, and its printed listing is returned.
    std::string read(int nbas, int nocc) {
        RUN.NBAS = nbas;
        RUN.NOCC = nocc;
        OPT.MP3 = true;
        std::string out;
        EXPECT_EQ(stop_text([] { vastor::RD2INT(53); }, &out), "<no stop>");
        return out;
    }
};

TEST_F(Scratch, RecordCountsAtTheBufferLength) {
    // n (oo|oo) integrals among 17 occupied orbitals
    const std::vector<Entry> all = canonical_quadruples(17);
    // Counts around the record length: 0 gives only an end record counting 0, 4096 one full record
    // plus an end record counting 0, and 4097 one full record plus an end record counting 1.
    for (int n : {0, 4095, 4096, 4097}) {
        SCOPED_TRACE(n);
        vastor::reset_state();
        std::vector<Entry> file(all.begin(), all.begin() + n);
        for (Entry& e : file) e.v = 1.0;
        file.push_back({18, 18, 0, 0, 1.0});  // every orbital of the run on file
        write_file53(file);
        read(18, 17);
        int marker = -1;
        const auto recs = records_of("OOOO", &marker);
        // n / 4096 full data records followed by the one end record.
        ASSERT_EQ(recs.size(), n / 4096 + 1u);
        for (size_t r = 0; r + 1 < recs.size(); ++r) EXPECT_EQ(recs[r].size(), 4096u);
        EXPECT_EQ(marker, n % 4096);
        // The file holds only (oo|oo) and one-electron entries, so these files hold just an end
        // record counting 0.
        for (const char* other : {"OOVV", "VVVV"}) {
            const auto o = records_of(other, &marker);
            EXPECT_EQ(o.size(), 1u);
            EXPECT_EQ(marker, 0);
        }
        EXPECT_EQ(SCR.NOOOO, n);
    }
}

TEST_F(Scratch, WeightsClassesAndStatistics) {
    // three occupied orbitals, two virtual; the entries' weights as stored
    write_file53({{2, 2, 2, 2, 8.0},   // 1/8
                  {1, 2, 1, 2, 8.0},   // 1/2
                  {1, 1, 2, 2, 8.0},   // 1/4
                  {1, 2, 3, 3, 8.0},   // 1/2
                  {1, 2, 4, 5, 8.0},   // (oo|vv), 1
                  {2, 2, 4, 4, 8.0},   // (oo|vv), 1/4
                  {4, 5, 4, 5, 8.0},   // (vv|vv), 1/2
                  {1, 4, 2, 5, 8.0},   // (ov|ov): the list only
                  {1, 2, 1, 4, 8.0},   // (oo|ov): nowhere
                  {3, 3, 0, 0, 8.0}}); // one-electron
    OPT.MP2PRI = true;
    const std::string out = read(5, 3);
    int sel = 0;
    // rfind from position 0 tests the prefix, so only lines beginning with "  SEL: " count.
    for (const std::string& l : lines_of(out)) sel += l.rfind("  SEL: ", 0) == 0;
    EXPECT_EQ(sel, 1);
    int marker = 0;
    auto oooo = records_of("OOOO", &marker);
    ASSERT_EQ(oooo.size(), 1u);
    // Each stored value is 8.0 times the weight listed above, in file order: 8 × 1/8 = 1, 8 × 1/2
    // = 4, 8 × 1/4 = 2, 8 × 1/2 = 4.
    const double want[] = {1.0, 4.0, 2.0, 4.0};
    ASSERT_EQ(oooo[0].size(), 4u);
    for (int n = 0; n < 4; ++n) EXPECT_EQ(oooo[0][n].VAL, want[n]);
    EXPECT_EQ(oooo[0][3].IDX[3], 3);
    auto oovv = records_of("OOVV", &marker);
    ASSERT_EQ(oovv[0].size(), 2u);
    // (1,2|4,5) keeps 8 × 1 = 8 and (2,2|4,4) keeps 8 × 1/4 = 2; in VVVV, (4,5|4,5) keeps 8 × 1/2
    // = 4.
    EXPECT_EQ(oovv[0][0].VAL, 8.0);
    EXPECT_EQ(oovv[0][1].VAL, 2.0);
    auto vvvv = records_of("VVVV", &marker);
    ASSERT_EQ(vvvv[0].size(), 1u);
    EXPECT_EQ(vvvv[0][0].VAL, 4.0);
    // The (ov|ov) entry goes to the in-core list with its value unweighted.
    EXPECT_EQ(vastor::OVL.OVVAL[0], 8.0);
    const std::string stats =
        "  OPENED UNIT 55 as OOOO\n  OPENED UNIT 56 as OOVV\n  OPENED UNIT 57 as VVVV\n";
    // The three unit openings must be the first lines of the listing.
    EXPECT_EQ(out.find(stats), 0u) << out;
    const std::string block =
        "\n  READ            10  BI- + MONOELECTRONIC INTEGRALS\n"
        "  KEPT           1 MP2      INTEGRALS\n"
        "  KEPT           7 MP3      INTEGRALS\n"
        "\n"
        "  KEPT           4 OOOO     INTEGRALS\n"
        "  KEPT           1 OVOV     INTEGRALS\n"
        "  KEPT           2 OOVV     INTEGRALS\n"
        "  KEPT           1 VVVV     INTEGRALS\n"
        "\n"
        "  FOUND            3  COULOMB  INTEGRALS\n"
        "  FOUND            3  EXCHANGE INTEGRALS\n\n";
    EXPECT_NE(out.find(block), std::string::npos) << out;
}

// With one frozen orbital, orbital 1 is dropped and the rest shift down by one: (2,3|2,3) becomes
// (1,2|1,2), and (2,2|4,5) becomes (1,1|3,4), stored as 1.0 × 1/2.
TEST_F(Scratch, FrozenOrbitalsLeaveTheFilesInActiveNumbering) {
    OPT.FREEZE = true;
    RUN.NFROZ = 1;
    write_file53({{1, 1, 2, 2, 1.0}, {2, 3, 2, 3, 1.0}, {2, 2, 4, 5, 1.0}});
    read(5, 3);
    int marker = 0;
    auto oooo = records_of("OOOO", &marker);
    ASSERT_EQ(oooo[0].size(), 1u);
    EXPECT_EQ(std::vector<int>(oooo[0][0].IDX, oooo[0][0].IDX + 4), (std::vector<int>{1, 2, 1, 2}));
    auto oovv = records_of("OOVV", &marker);
    ASSERT_EQ(oovv[0].size(), 1u);
    EXPECT_EQ(std::vector<int>(oovv[0][0].IDX, oovv[0][0].IDX + 4), (std::vector<int>{1, 1, 3, 4}));
    EXPECT_EQ(oovv[0][0].VAL, 0.5);
}

}  // namespace
}  // namespace vastortest
