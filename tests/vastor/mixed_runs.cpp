// Files of two runs in one directory: water, then water with one O-H bond stretched. The
// energies that the files of one run give alike tell the runs apart; the thresholds of the
// transformation, however loose, never do.
#include <algorithm>

#include "pair_fixture.h"

namespace vastortest {
namespace {

// The exit status of a run that stops.
constexpr int STOPPED = 1;

TEST(MixedRuns, EnergyCheckNamesTheFiles) {
    const RouteFiles& old_run = water_route("water_ccpvdz");
    const RouteFiles& new_run = water_route("water_stretched");
    const fs::path& old_nomono = route_dir("water_ccpvdz/molecule.inp", "NOMONO\n");
    struct Case {
        const char* name;
        std::string vector, fock, file53;
        const char* options;  // besides MP3
        const char* input;
        int status;
        const char* err;  // the whole of standard error, or a piece of it when the run goes on
    };
    const Case cases[] = {
        {"transformation skipped after a new SCF", new_run.vector, new_run.fock, old_run.file53, "", "", STOPPED,
         " FILE53, VECTOR AND FOCK DO NOT BELONG TOGETHER \n"},
        {"FOCK of the old run", new_run.vector, old_run.fock, new_run.file53, "", "", STOPPED,
         " VECTOR AND FOCK DO NOT BELONG TOGETHER \n"},
        {"VECTOR of the old run", old_run.vector, new_run.fock, new_run.file53, "", "", STOPPED,
         " VECTOR AND FOCK DO NOT BELONG TOGETHER \n"},
        {"old file without one-electron integrals", new_run.vector, new_run.fock,
         read_file(old_nomono / "FILE53"), "", "", 0, " VASTOR WARNING: the SCF energy from FILE53"},
        {"one run, frozen core", new_run.vector, new_run.fock, new_run.file53, "FREEZE\n", "1\n", 0, ""},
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
        EXPECT_EQ(run.status, c.status) << c.name << run.err;
        if (c.status == STOPPED || !*c.err)
            EXPECT_EQ(run.err, c.err) << c.name;
        else
            EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << c.name << run.err;
        EXPECT_EQ(run.out.find("CORRELATION ENERGY") == std::string::npos, c.status == STOPPED) << c.name;
        for (const char* f : {"OOOO", "OOVV", "VVVV"}) EXPECT_FALSE(fs::exists(f)) << c.name << f;
    }
}

// Every option combination the transformation accepts gives files the perturbation program
// accepts; thresholds too loose for correlation energies are said on standard error, in one
// line, by the transformation that used them and by every perturbation run on its FILE53,
// also when a later transformation keeps that file (NOBIEL) and checks nothing.
TEST(MixedRuns, LooseThresholdsAreNoMix) {
    const std::string loose = " VASTOR WARNING: the SCF energy recalculated from the MO integrals differs";
    const std::string no_mono = " VASTOR WARNING: the SCF energy from FILE53";
    struct Case {
        const char* zolk_options;
        const char* kept_by;  // options of a second transformation that keeps FILE53, or none
        bool zolk_warns;
        const std::string* vastor_warns;  // the beginning of vastor's one line, or none
    };
    const Case cases[] = {
        {"", nullptr, false, nullptr},
        {"THRE1 \n3\n", nullptr, true, &loose},
        {"THRE2 \n3\n", nullptr, true, &loose},
        {"ALL   \nTHRESH\n5\n", nullptr, false, nullptr},
        {"THRESH\n3\n", nullptr, true, &loose},
        {"THRESH\n3\n", "NOBIEL\n", true, &loose},
        {"", "NOBIEL\n", false, nullptr},
        {"NOMONO\n", nullptr, false, nullptr},
        {"NOMONO\nTHRE1 \n3\n", nullptr, false, &no_mono},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.zolk_options) + (c.kept_by ? std::string("then ") + c.kept_by : "");
        RunDir dir("vastor-loose");
        copy_route("water_ccpvdz/molecule.inp");
        write_text("INPUT.ZOL", std::string("*ZOL\n") + c.zolk_options + "*END\n");
        const ProgramRun zolk = run_program("zolk");
        ASSERT_EQ(zolk.status, 0) << name << zolk.err;
        EXPECT_EQ(zolk.err.rfind(" ZOLK WARNING: the SCF energy recalculated from the MO integrals differs", 0) == 0,
                  c.zolk_warns)
            << name << zolk.err;
        if (c.kept_by) {
            write_text("INPUT.ZOL", std::string("*ZOL\n") + c.kept_by + "*END\n");
            const ProgramRun again = run_program("zolk");
            ASSERT_EQ(again.status, 0) << name << again.err;
            EXPECT_EQ(again.err, "") << name;
        }
        write_text("INPUT.VAS", "*VAS\nMP3   \n*END\n");
        const ProgramRun vastor = run_program("vastor");
        EXPECT_EQ(vastor.status, 0) << name << vastor.err;
        if (c.vastor_warns) {
            EXPECT_EQ(vastor.err.rfind(*c.vastor_warns, 0), 0u) << name << vastor.err;
            EXPECT_EQ(std::count(vastor.err.begin(), vastor.err.end(), '\n'), 1) << name << vastor.err;
        } else {
            EXPECT_EQ(vastor.err, "") << name;
        }
        EXPECT_NE(vastor.out.find("CORRELATION ENERGY (MP3"), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace vastortest
