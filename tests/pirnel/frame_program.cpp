// The program run as a chemist runs it: the listing of a small molecule against its
// golden file, and the way a stop reaches standard error and the exit status.
#include <sys/wait.h>

#include "frame_fixture.h"

namespace pirtest {
namespace {

// Lines that change from run to run: the build stamp, run stamps and CPU figures.
std::string masked(const std::string& listing) {
    std::string out;
    for (const auto& l : lines_of(listing)) {
        if (l.find(" Compiler:") == 0 || l.find(" Build type:") == 0 || l.find(" Built on:") == 0)
            out += "<build stamp>\n";
        else if (l.find(" Started ") == 0 || l.find(" Finished ") == 0)
            out += l.substr(0, l.find(";")) + "<date>\n";
        else if (l.find(" CPU ") != std::string::npos && l.find(" TTTT") == 0)
            out += l.substr(0, l.find(" CPU") + 4) + "<cpu>\n";
        else if (l.find(" TOTAL CPUTIME:") == 0)
            out += " TOTAL CPUTIME:<cpu>\n";
        else
            out += l + "\n";
    }
    return out;
}

struct Proc {
    int status;
    std::string out, err;
};

Proc run_program(const std::string& name) {
    const std::string cmd = std::string(SUITE_BIN_DIR) + "/" + name + " > stdout.txt 2> stderr.txt < /dev/null";
    const int st = std::system(cmd.c_str());
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, read_file("stdout.txt"), read_file("stderr.txt")};
}

const char* SMALL_SYSTEM =
    "2\n"
    "  8     3     0.000000000000     0.000000000000    -0.129435000000\n"
    "     0     2\n        5.033151300000      -0.099967230000\n        1.169596100000       0.399512830000\n"
    "     1     1\n        1.169596100000       0.607683720000\n"
    "     2     1\n        0.800000000000       1.000000000000\n"
    "  0     1     0.000000000000    -1.494184700000     1.027141500000\n"
    "     0     1\n        0.168855400000       0.444634540000\n";

TEST(Program, ListingOfSmallMolecule) {
    RunDir dir;
    write_text("SYSTEM.TESSO", SMALL_SYSTEM);
    write_options({"THRESH", "1.0D-8", "FORMAT"});
    const Proc p = run_program("pirnel_mol");
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.err, "");
    const std::string golden = std::string(SUITE_TEST_DATA) + "/pirnel/listing_small.txt";
    if (std::getenv("PIRNEL_WRITE_GOLDEN")) write_text(golden, masked(p.out));
    EXPECT_EQ(masked(p.out), read_file(golden));
    for (const char* f : {"OVERLAP", "HAMILTO", "KINETIC", "DIPOL_X", "DIPOL_Y", "DIPOL_Z", "AOTWOINT_FORMATTED"})
        EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_FALSE(fs::exists("FILE04"));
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
        {"unknown keyword", SMALL_SYSTEM, "*PIR\nMONO\n*END\n", 0, " CHOOSE CORRECT OPTION \n"},
        {"no system file", nullptr, "*PIR\n*END\n", 0, ""},
        {"too many functions", nullptr, "*PIR\n*END\n", 0, "INCREASE NBASM\n"},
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
        const Proc p = run_program("pirnel");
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
