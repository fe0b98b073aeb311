// Files of two runs in one directory: water, then water with one O-H bond stretched. The
// SCF energy recalculated from FILE53 against the one in FOCK tells the runs apart.
#include "pair_fixture.h"

namespace vastortest {
namespace {

// The exit status of a run that stops.
constexpr int STOPPED = 1;

TEST(MixedRuns, EnergyCheckNamesTheFiles) {
    const RouteFiles& old_run = water_route("water_ccpvdz");
    const RouteFiles& new_run = water_route("water_stretched");
    struct Case {
        const char* name;
        std::string vector, fock, file53;
        const char* options;  // besides MP3
        const char* input;
        bool stops;
    };
    const Case cases[] = {
        {"transformation skipped after a new SCF", new_run.vector, new_run.fock, old_run.file53, "", "", true},
        {"FOCK of the old run", new_run.vector, old_run.fock, new_run.file53, "", "", true},
        {"VECTOR of the old run", old_run.vector, new_run.fock, new_run.file53, "", "", true},
        {"one run, frozen core", new_run.vector, new_run.fock, new_run.file53, "FREEZE\n", "1\n", false},
    };
    for (const Case& c : cases) {
        RunDir dir("vastor-mixed");
        RouteFiles files = new_run;
        files.vector = c.vector;
        files.fock = c.fock;
        files.file53 = c.file53;
        files.put();
        write_text("INPUT.VAS", std::string("*VAS\nMP3   \n") + c.options + "*END\n");
        const ProgramRun run = run_program("vastor", c.input);
        EXPECT_EQ(run.status, c.stops ? STOPPED : 0) << c.name << run.err;
        EXPECT_EQ(run.err, c.stops ? " FILE53, VECTOR AND FOCK DO NOT BELONG TOGETHER \n" : "") << c.name;
        EXPECT_EQ(run.out.find("CORRELATION ENERGY") == std::string::npos, c.stops) << c.name;
        for (const char* f : {"OOOO", "OOVV", "VVVV"}) EXPECT_FALSE(fs::exists(f)) << c.name << f;
    }
}

}  // namespace
}  // namespace vastortest
