// The program run as a chemist runs it: the listing of a small molecule against its
// golden file, and the way a stop reaches standard error and the exit status.
#include "frame_fixture.h"

namespace pirtest {
namespace {

using testing_common::mask_listing;
using testing_common::run_program;

const char* SMALL_SYSTEM =
    "2\n"
    "  8     3     0.000000000000     0.000000000000    -0.129435000000\n"
    "     0     2\n        5.033151300000      -0.099967230000\n        1.169596100000       0.399512830000\n"
    "     1     1\n        1.169596100000       0.607683720000\n"
    "     2     1\n        0.800000000000       1.000000000000\n"
    "  0     1     0.000000000000    -1.494184700000     1.027141500000\n"
    "     0     1\n        0.168855400000       0.444634540000\n";

// The listing of the small molecule in both modes and both output forms: the spherical
// table and the text file of integrals, or no table, cartesian counts and the binary
// file, whose opening and closing lines frame the integral counts.
struct ListingCase {
    const char* golden;
    const char* options;
    std::vector<std::string> written, absent;
};

TEST(Program, ListingOfSmallMolecule) {
    const std::vector<std::string> matrices = {"OVERLAP", "HAMILTO", "KINETIC", "DIPOL_X", "DIPOL_Y", "DIPOL_Z"};
    const ListingCase cases[] = {
        {"listing_small.txt", "*PIR\nTHRESH\n1.0D-8\nFORMAT\n*END\n", {"AOTWOINT_FORMATTED"}, {"FILE04"}},
        {"listing_small_cartes.txt", "*PIR\nCARTES\n*END\n", {"FILE04"}, {"AOTWOINT_FORMATTED"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        RunDir dir;
        write_text("SYSTEM.TESSO", SMALL_SYSTEM);
        write_text("INPUT.PIR", c.options);
        const auto p = run_program("pirnel_mol");
        EXPECT_EQ(p.status, 0);
        EXPECT_EQ(p.err, "");
        const std::string golden = std::string(SUITE_TEST_DATA) + "/pirnel/" + c.golden;
        if (testing_common::update_golden()) write_text(golden, mask_listing(p.out));
        EXPECT_EQ(mask_listing(p.out), read_file(golden));
        for (const auto& f : matrices) EXPECT_TRUE(fs::exists(f)) << f;
        for (const auto& f : c.written) EXPECT_TRUE(fs::exists(f)) << f;
        for (const auto& f : c.absent) EXPECT_FALSE(fs::exists(f)) << f;
    }
}

struct StopCase {
    const char* name;
    const char* system;  // nullptr: no system file
    const char* options;
    int status;
    const char* err;
};

TEST(Program, StopsReachStandardError) {
    const StopCase cases[] = {
        {"unknown keyword", SMALL_SYSTEM, "*PIR\nMONO\n*END\n", 1,
         " CHOOSE CORRECT OPTION -- PIRNEL STOPPED: UNKNOWN KEYWORD <MONO  > IN INPUT.PIR\n"},
        {"no system file", nullptr, "*PIR\n*END\n", 1,
         " PIRNEL STOPPED: no file SYSTEM.TESSO in the run directory: run morvidel with the keyword TESSO first\n"},
        {"too many functions", nullptr, "*PIR\n*END\n", 1,
         "INCREASE NBASM -- PIRNEL STOPPED: 201 basis functions in SYSTEM.TESSO; pirnel takes at most 200\n"},
        {"short system file", "1\n8 1 0 0 0\n0 2\n1.0 1.0\n", "*PIR\n*END\n", 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunDir dir;
        std::string sys = c.system ? c.system : "";
        if (std::string(c.name) == "too many functions") {
            sys = "1\n1 201 0 0 0\n";
            for (int s = 0; s < 201; ++s) sys += "0 1\n1.0 1.0\n";
        }
        if (!sys.empty()) write_text("SYSTEM.TESSO", sys);
        write_text("INPUT.PIR", c.options);
        const auto p = run_program("pirnel");
        EXPECT_EQ(p.status, c.status);
        if (c.err) {
            EXPECT_EQ(p.err, c.err);
        } else {
            EXPECT_NE(p.err.find("SYSTEM.TESSO"), std::string::npos) << p.err;
        }
        EXPECT_FALSE(fs::exists("OVERLAP"));
    }
}

}  // namespace
}  // namespace pirtest
