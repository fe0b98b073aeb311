// The MP3 diagram groups against the plain loops of their formulas (every integral looked
// up in the list), and the scratch-file record loop at its edges.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "mp3_fixture.h"
#include "support/format.h"
#include "support/stop.h"

namespace mp3test {
namespace {

using support::free_line;
using vastor::OVL;

bool scratch_left() {
    for (const char* f : vastor::MP3NAME)
        if (fs::exists(f)) return true;
    return false;
}

struct Shape {
    int o, v, skip;
    unsigned seed;
};
std::string shape_name(const Shape& s) {
    return std::to_string(s.o) + "_occupied_" + std::to_string(s.v) + "_virtual_" +
           (s.skip ? "every_" + std::to_string(s.skip) + "th_integral_absent" : std::string("full_list"));
}
void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.o << " occupied, " << s.v << " virtual, "
        << (s.skip ? "every " + std::to_string(s.skip) + "th integral absent" : std::string("full list")) << ", seed "
        << s.seed;
}

class Mp3Shapes : public ::testing::TestWithParam<Shape> {};

TEST_P(Mp3Shapes, EachGroupEqualsThePlainLoops) {
    const Shape s = GetParam();
    const Synthetic m{s.o, s.v, s.seed};
    RunDir dir("mp3");
    load_state(m, s.skip);
    write_all_scratch(m);
    std::string out;
    {
        CoutCapture cap;
        vastor::MP3CAL();
        out = cap.text();
    }
    expect_groups(vastor::MP3E, plain(class_entries(m, vastor::VVVV), class_entries(m, vastor::OOOO),
                                      class_entries(m, vastor::OOVV)),
                  1e-12);
    EXPECT_FALSE(scratch_left());
    for (vastor::Mp3File f : {vastor::VVVV, vastor::OOOO, vastor::OOVV})
        EXPECT_NE(out.find(free_line({" read ", int(class_entries(m, f).size()), " integrals "})),
                  std::string::npos);
    EXPECT_NE(out.find(support::format("(' CORRELATION ENERGY ',A10,':',F20.12)",
                                       {"(MP3 LOC.) ", vastor::MP3E.E3})),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Molecules, Mp3Shapes,
                         ::testing::Values(Shape{3, 5, 7, 1u}, Shape{2, 7, 0, 2u}, Shape{4, 3, 5, 3u},
                                           Shape{1, 4, 0, 4u}, Shape{5, 9, 11, 5u}),
                         [](const auto& info) { return shape_name(info.param); });

// Entries outside the classes of their file or out of canonical order, as a hand-made
// text integral file can give them, and a list entry with its pairs in reverse order (which
// GETINT never finds, but diagrams 9-12 walk): the plain sums hold.
TEST(Mp3Entries, OutsideTheirClassSumAsThePlainLoops) {
    const Synthetic m{3, 4, 9u};
    RunDir dir("mp3");
    load_state(m, 5);
    int& n = OVL.NOVLST;
    OVL.reserve(n + 1);
    OVL.OVIDX[n][0] = 2, OVL.OVIDX[n][1] = 5, OVL.OVIDX[n][2] = 1, OVL.OVIDX[n][3] = 6;
    OVL.OVVAL[n++] = 0.07;
    vastor::HPSRT4(OVL.OVIDX, OVL.OVVAL, n);
    auto vvvv = class_entries(m, vastor::VVVV), oooo = class_entries(m, vastor::OOOO),
         oovv = class_entries(m, vastor::OOVV);
    vvvv.push_back({{2, 5, 6, 7}, 0.11});
    vvvv.push_back({{7, 5, 4, 6}, -0.05});
    oooo.push_back({{1, 2, 2, 6}, 0.09});
    oovv.push_back({{1, 4, 5, 6}, 0.13});
    oovv.push_back({{2, 1, 7, 4}, 0.03});
    write_scratch("VVVV", vvvv);
    write_scratch("OOOO", oooo);
    write_scratch("OOVV", oovv);
    vastor::SCR.NVVVV = int(vvvv.size());
    {
        CoutCapture cap;
        vastor::MP3CAL();
    }
    expect_groups(vastor::MP3E, plain(vvvv, oooo, oovv), 1e-12);
}

// The record loop at the buffer length and at its faults.
constexpr int TRUE_COUNT = -99999;

struct FileCase {
    const char* what;
    int vvvv_entries;   // entries written to "VVVV" (cycled through its class), -1: as is
    int end_count;      // count put into the end record of "VVVV" (TRUE_COUNT: as written)
    long cut_bytes;     // bytes cut off the end of "VVVV"
    bool drop_end;      // "VVVV" without its end record
    const char* error;  // text of the I/O diagnostic, "" when the run goes through
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.what; }

class Mp3Files : public ::testing::TestWithParam<FileCase> {};

TEST_P(Mp3Files, RecordLoop) {
    const FileCase c = GetParam();
    const Synthetic m{2, 4, 11u};
    RunDir dir("mp3");
    load_state(m, 0);
    write_all_scratch(m);
    std::vector<Mp3Entry> vvvv = class_entries(m, vastor::VVVV);
    if (c.vvvv_entries >= 0) {
        std::vector<Mp3Entry> cycled;
        for (int k = 0; k < c.vvvv_entries; ++k) cycled.push_back(vvvv[k % vvvv.size()]);
        vvvv = cycled;
    }
    write_scratch("VVVV", vvvv);
    if (c.end_count != TRUE_COUNT) {
        // rewrite slot 4096 of the last record: index P of the marker
        std::fstream f("VVVV", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(-4 - 24, std::ios::end);
        const std::int32_t count = c.end_count;
        f.write(reinterpret_cast<const char*>(&count), 4);
    }
    if (c.cut_bytes > 0) fs::resize_file("VVVV", fs::file_size("VVVV") - c.cut_bytes);
    if (c.drop_end) fs::resize_file("VVVV", fs::file_size("VVVV") - (4 + 24 * 4096 + 4));
    std::string out;
    CoutCapture cap;
    if (*c.error) {
        try {
            vastor::MP3CAL();
            ADD_FAILURE() << c.what << ": the run went through";
        } catch (const support::IoError& err) {
            EXPECT_NE(std::string(err.what()).find("VVVV"), std::string::npos) << err.what();
            EXPECT_NE(std::string(err.what()).find(c.error), std::string::npos) << err.what();
        }
        return;
    }
    vastor::MP3CAL();
    out = cap.text();
    EXPECT_NE(out.find(free_line({" read ", int(vvvv.size()), " integrals "})), std::string::npos) << c.what;
    EXPECT_PRED3(near_rel, vastor::MP3E.E12,
                 plain(vvvv, {}, {}).E12, 1e-12);
    EXPECT_FALSE(scratch_left());
}

INSTANTIATE_TEST_SUITE_P(
    Edges, Mp3Files,
    ::testing::Values(FileCase{"one full data record and an empty end record", 4096, TRUE_COUNT, 0, false, ""},
                      FileCase{"one record less than full", 4095, TRUE_COUNT, 0, false, ""},
                      FileCase{"two data records and a partial end record", 9000, TRUE_COUNT, 0, false, ""},
                      FileCase{"an end record only, count 0", 0, TRUE_COUNT, 0, false, ""},
                      FileCase{"end record counting 4096", 10, 4096, 0, false, "counts 4096"},
                      FileCase{"negative end record count -1", 10, -1, 0, false, "counts -1"},
                      FileCase{"file cut inside its end record", 10, TRUE_COUNT, 100, false, "cut short"},
                      FileCase{"data record without end record", 4096, TRUE_COUNT, 0, true, "end record"}),
    [](const auto& info) { return testing_common::name_of(info.param.what); });

// No occupied or no virtual orbital: every sum is zero and the files are still read and deleted.
TEST(Mp3Files, EmptyClassesGiveZero) {
    for (const auto& [o, v] : {std::pair{0, 4}, std::pair{3, 0}}) {
        const Synthetic m{o, v, 13u};
        RunDir dir("mp3");
        load_state(m, 0);
        write_all_scratch(m);
        std::string out;
        {
            CoutCapture cap;
            vastor::MP3CAL();
            out = cap.text();
        }
        const vastor::Mp3Energies& r = vastor::MP3E;
        EXPECT_EQ(r.E912, 0.0);
        EXPECT_EQ(r.E12, 0.0);
        EXPECT_EQ(r.E34, 0.0);
        EXPECT_EQ(r.E56, 0.0);
        EXPECT_EQ(r.E78, 0.0);
        EXPECT_FALSE(scratch_left());
        EXPECT_NE(out.find(free_line({" read ", 0, " integrals "})), std::string::npos);
    }
}

// Runs MP3CAL, which must stop: returns its listing, the stop's text in 'text' and its
// reason in 'reason'.
std::string mp3cal_stopping(std::string& text, std::string* reason = nullptr) {
    std::string out;
    try {
        CoutCapture cap;
        try {
            vastor::MP3CAL();
        } catch (...) {
            out = cap.text();
            throw;
        }
        ADD_FAILURE() << "no stop";
    } catch (const support::Stop& s) {
        text = s.text();
        if (reason) *reason = s.reason();
    }
    return out;
}

// "OOVV" missing: the groups before it are printed, the other files are gone, the run stops.
TEST(Mp3Files, MissingFileStopsAfterTheGroupsBeforeIt) {
    const Synthetic m{2, 3, 17u};
    RunDir dir("mp3");
    load_state(m, 0);
    write_all_scratch(m);
    fs::remove("OOVV");
    std::string text;
    const std::string out = mp3cal_stopping(text);
    EXPECT_EQ(text, "");
    const auto lines = lines_of(out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), free_line({" what happened to file OOVV?"}));
    for (const char* l : {" diagrams 9 - 12  ", " diagrams 1 and 2 ", " diagrams 3 and 4 "})
        EXPECT_NE(out.find(l), std::string::npos) << l;
    EXPECT_FALSE(scratch_left());
}

// A group that is no finite number (an (oo|vv) entry of NaN): the stop names it, and the
// listing ends with the refusal, before either line of the group.
TEST(Mp3Files, GroupNotFiniteStopsBeforeItsLines) {
    const Synthetic m{2, 3, 17u};
    RunDir dir("mp3");
    load_state(m, 0);
    write_all_scratch(m);
    std::vector<Mp3Entry> oovv = class_entries(m, vastor::OOVV);
    ASSERT_FALSE(oovv.empty());
    oovv[0].VAL = std::nan("");
    write_scratch("OOVV", oovv);
    std::string text, reason;
    const std::string out = mp3cal_stopping(text, &reason);
    EXPECT_EQ(reason.rfind("the MP3 energy of diagrams 5 + 6 is not a finite number (NaN): ", 0), 0u) << reason;
    const auto lines = lines_of(out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "  THE MP3 ENERGY OF DIAGRAMS 5 + 6 IS NOT A FINITE NUMBER (NaN)");
    EXPECT_NE(out.find(" diagrams 3 and 4 "), std::string::npos);
    EXPECT_EQ(out.find(" diagrams 7 + 8 "), std::string::npos);
    EXPECT_FALSE(scratch_left());
}

// A MO integral file transformed for the pair energies only (no (oo|vv), no (vv|vv)):
// a clear stop instead of a wrong energy (the program frame removes the scratch files).
TEST(Mp3Files, PairEnergyTransformationIsRefused) {
    const Synthetic m{2, 3, 19u};
    RunDir dir("mp3");
    load_state(m, 0);
    write_scratch("OOOO", class_entries(m, vastor::OOOO));
    write_scratch("OOVV", {});
    write_scratch("VVVV", {});
    vastor::SCR.NOOOO = int(class_entries(m, vastor::OOOO).size());
    std::string text;
    const std::string out = mp3cal_stopping(text);
    EXPECT_NE(text.find("FULL TRANSFORMATION"), std::string::npos) << text;
    EXPECT_NE(out.find("OVOV"), std::string::npos);
    EXPECT_EQ(out.find("THE MP3 CALCULATION"), std::string::npos);
}

// The pair-by-pair variant: with only (ov|ov) integrals at hand, its rings of two (ov|ov)
// equal diagrams 9-12 and the groups that need other integrals are zero.
TEST(Mp3Loc, RingOfTheListEqualsDiagrams9To12) {
    const Synthetic m{3, 5, 23u};
    RunDir dir("mp3");
    load_state(m, 6);
    const double e912 = plain({}, {}, {}).E912;
    std::string out;
    {
        CoutCapture cap;
        vastor::MP3LOC();
        out = cap.text();
    }
    EXPECT_PRED3(near_rel, vastor::MP3E.E912, e912, 1e-12);
    EXPECT_EQ(vastor::MP3E.E12, 0.0);
    EXPECT_EQ(vastor::MP3E.E34, 0.0);
    EXPECT_EQ(vastor::MP3E.E56, 0.0);
    EXPECT_PRED3(near_rel, vastor::MP3E.E3, e912, 1e-12);
    EXPECT_NE(out.find(free_line({" DIAGRAMS 9+10+11+12: ", vastor::MP3E.E912})), std::string::npos);
    EXPECT_NE(out.find(free_line({" DIAGRAMS 1+2       : ", 0.0})), std::string::npos);
}

}  // namespace
}  // namespace mp3test
