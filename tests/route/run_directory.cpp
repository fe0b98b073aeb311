// The whole route in one run directory, with programs skipped, killed, repeated or run
// side by side: every case ends with a clear message and a non-zero status, or with
// results that belong together.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/route.h"

namespace {

namespace fs = std::filesystem;
using testing_common::ProgramRun;
using testing_common::read_file;
using testing_common::RunDir;
using testing_common::Step;
using testing_common::write_text;

std::string data(const std::string& rel) { return read_file(fs::path(SUITE_TEST_DATA) / rel); }

// A run directory after the whole route (MP3 at the end), made once per molecule and
// copied for each case.
const fs::path& complete_route(const std::string& molecule) {
    return testing_common::cached_dir("whole route " + molecule, [&molecule] {
        testing_common::copy_route(molecule, "");
        write_text("INPUT.VAS", "*VAS\nMP3   \n*END\n");
        const ProgramRun r = testing_common::run_program("vastor");
        if (r.status != 0) ADD_FAILURE() << "vastor failed on " << molecule << ": " << r.err;
    });
}

void copy_route(const std::string& molecule) {
    for (const auto& e : fs::directory_iterator(complete_route(molecule)))
        fs::copy_file(e.path(), e.path().filename(), fs::copy_options::overwrite_existing);
}

const char* const WATER = "water_sto3g/molecule.inp";

// Water with one O-H bond stretched.
std::string stretched_water() {
    std::string m = data(WATER);
    const std::string h = "1 1 0.0 -1.4941847 1.0271415";
    return m.replace(m.find(h), h.size(), "1 1 0.0 -1.6941847 1.0271415");
}

struct Case {
    std::string name;
    std::function<void()> prepare;  // on the complete run directory
    std::vector<Step> steps;        // all but the last succeed
    int status;                     // of the last step
    std::string err;                // a piece of its standard error
    std::vector<const char*> present, absent;
    bool file_mode = false;         // a file's mode decides: root reads any file, and skips the case
};

// The complete FOCK left under its temporary name, VECTOR already renamed.
void kiv_mol_killed_between_renames() {
    write_text("KIV_MOL.RUNNING", "");
    fs::rename("FOCK", "FOCK.part");
}

// The p shell of oxygen made a d shell: two functions more than the orbitals have.
void p_shell_made_d() {
    std::string s = read_file("SYSTEM.TESSO");
    write_text("SYSTEM.TESSO", s.replace(s.find("\n     1     3\n"), 13, "\n     2     3\n"));
}

std::vector<Case> cases() {
    const Step new_molecule{"morvidel", stretched_water()};
    return {
        {"zolk skipped after a new SCF", [] {}, {new_molecule, {"pirnel"}, {"kiv_mol"}, {"vastor"}}, 1,
         " VASTOR STOPPED: no file FILE53 in the run directory: run zolk first\n", {"VECTOR", "FOCK"},
         {"FILE53", "ENUC", "CORR.INPDAT"}},
        {"kiv_mol skipped after new integrals", [] {}, {new_molecule, {"pirnel"}, {"zolk"}}, 1,
         " PLEASE SUPPLY FILE! -- ZOLK STOPPED: no file VECTOR", {"FILE04"}, {"VECTOR", "FOCK", "FILE53", "ENUC"}},
        {"pirnel skipped after a new molecule", [] {}, {new_molecule, {"kiv_mol"}}, 1,
         " KIV_MOL FAILED: no file OVERLAP", {"SYSTEM.TESSO"}, {"OVERLAP", "FILE04", "VECTOR", "FILE53"}},
        {"zolk after kiv_mol was killed between its renames", kiv_mol_killed_between_renames, {{"zolk"}}, 1,
         " ZOLK NOT STARTED: the last run of kiv_mol in this directory did not complete (KIV_MOL.RUNNING",
         {"KIV_MOL.RUNNING", "FOCK.part", "VECTOR", "FILE53", "ENUC"}, {"FOCK", "ROUTE.LOCK"}},
        {"vastor after kiv_mol was killed", kiv_mol_killed_between_renames, {{"vastor"}}, 1,
         "run kiv_mol again", {"KIV_MOL.RUNNING", "FOCK.part"}, {"FOCK"}},
        {"kiv_mol again after it was killed", kiv_mol_killed_between_renames, {{"kiv_mol"}}, 0, "",
         {"VECTOR", "FOCK", "FILE04"}, {"KIV_MOL.RUNNING", "FOCK.part", "FILE53", "ENUC", "ROUTE.LOCK"}},
        {"kiv_mol after pirnel was killed", [] { write_text("PIRNEL.RUNNING", ""); }, {{"kiv_mol"}}, 1,
         " KIV_MOL NOT STARTED: the last run of pirnel", {"VECTOR", "FOCK"}, {}},
        {"a marker that is a link to nothing", [] { fs::create_symlink("gone", "PIRNEL.RUNNING"); }, {{"kiv_mol"}}, 1,
         " KIV_MOL NOT STARTED: the last run of pirnel", {"VECTOR", "FOCK"}, {}},
        {"zolk after a killed zolk left scratch",
         [] {
             for (const char* f : {"ZOLK.RUNNING", "SRTCD_01.TMP", "SRTIJ312.TMP", "AO_SRT.TMP", "DAFILE.TMP",
                                   "FILE53.part", "ENUC.part"})
                 write_text(f, "left by a killed run");
         },
         {{"zolk"}}, 0, "", {"FILE53", "ENUC"},
         {"ZOLK.RUNNING", "SRTCD_01.TMP", "SRTIJ312.TMP", "AO_SRT.TMP", "DAFILE.TMP", "FILE53.part", "ENUC.part"}},
        {"morvidel after a killed morvidel",
         [] {
             for (const char* f : {"MORVIDEL.RUNNING", "SYSTEM.TESSO.TMP", "GUESS.part", "script_dalton.part"})
                 write_text(f, "left by a killed run");
         },
         {{"morvidel", data(WATER)}}, 0, "", {"SYSTEM.TESSO", "GUESS"},
         {"MORVIDEL.RUNNING", "SYSTEM.TESSO.TMP", "GUESS.part", "script_dalton.part", "OVERLAP", "VECTOR"}},
        {"vastor after a killed zolk", [] { write_text("ZOLK.RUNNING", ""); }, {{"vastor"}}, 1,
         " VASTOR NOT STARTED: the last run of zolk", {"ZOLK.RUNNING", "FILE53"}, {}},
        {"typo in the options of zolk", [] { write_text("INPUT.ZOL", "*ZOL\nOUTFRO\n*END\n"); }, {{"zolk"}}, 1,
         " CHOOSE CORRECT OPTION -- ZOLK STOPPED: UNKNOWN KEYWORD <OUTFRO> IN INPUT.ZOL\n",
         {"FILE53", "ENUC", "FOCK.MO", "OVERLAP.MO", "KINETIC.MO", "HAMILTO.MO", "CORR.INPDAT"}, {"ZOLK.RUNNING"}},
        {"options file that cannot be read", [] { fs::create_directory("INPUT.ZOL"); }, {{"zolk"}}, 1,
         " ERROR IN INPUT -- ZOLK STOPPED: the options file INPUT.ZOL cannot be read: Is a directory\n",
         {"FILE53", "ENUC"}, {}},
        {"g shell in the integral program",
         [] {
             std::string s = read_file("SYSTEM.TESSO");
             write_text("SYSTEM.TESSO", s.replace(s.find("\n     1     3\n"), 13, "\n     4     3\n"));
         },
         {{"pirnel"}}, 1, "SHELL 3 OF ATOM 1 IS OF TYPE G: SPHERICAL SHELLS GO UP TO F (L = 3)\n", {},
         {"OVERLAP", "FILE04", "VECTOR", "FILE53", "PIRNEL.RUNNING"}},
        {"zolk on a system file whose p shell was made d", p_shell_made_d, {{"zolk"}}, 2,
         " I/O ERROR: VECTOR holds the orbitals of 7 basis functions, SYSTEM.TESSO 9 (2L+1 per shell): the files are "
         "of different basis sets\n",
         {"VECTOR", "FOCK"}, {"FILE53", "ZOLK.RUNNING"}},
        {"vastor on a system file whose p shell was made d", p_shell_made_d, {{"vastor"}}, 2,
         " I/O ERROR: VECTOR holds the orbitals of 7 basis functions, SYSTEM.TESSO 9 (2L+1 per shell): the files are "
         "of different basis sets\n",
         {"VECTOR", "FOCK", "FILE53"}, {"VASTOR.RUNNING"}},
        {"odd electron count", [] { write_text("INPUT.MRV", "*INP\nTESSO \nCHARGE\n1\n*END\n"); },
         {{"morvidel", data(WATER)}}, 1,
         " NO OPEN SHELLS ALLOWED FOR THE MOMENT ? -- MORVIDEL STOPPED: odd electron count 9",
         {"SYSTEM.TESSO", "GUESS", "OVERLAP", "VECTOR", "FILE53"}, {"MORVIDEL.RUNNING"}},
        {"morvidel whose last route keyword is DALTON",
         [] { write_text("INPUT.MRV", "*INP\nTESSO \nDALTON\n*END\n"); },
         {{"morvidel", data(WATER)}, {"pirnel"}}, 1, "SYSTEM.TESSO", {"DALTON.INP"},
         {"SYSTEM.TESSO", "GUESS", "script_tesso", "OVERLAP", "FILE04", "VECTOR", "FILE53"}},
        {"morvidel for an outside package only", [] { write_text("INPUT.MRV", "*INP\nGAMESS\n*END\n"); },
         {{"morvidel", data(WATER)}, {"kiv_mol"}}, 1, "", {"GAMESS.inp"},
         {"SYSTEM.TESSO", "GUESS", "OVERLAP", "FILE04", "VECTOR", "FOCK", "FILE53", "ENUC"}},
        {"formatted AO integrals after binary ones", [] { write_text("INPUT.PIR", "*PIR\nFORMAT\n*END\n"); },
         {{"pirnel"}, {"kiv_mol"}}, 1, "FILE04", {"AOTWOINT_FORMATTED", "OVERLAP"}, {"FILE04", "VECTOR", "FILE53"}},
        {"integrals kept under NOBIEL", [] { write_text("INPUT.PIR", "*PIR\nNOBIEL\n*END\n"); },
         {{"pirnel"}, {"kiv_mol"}}, 0, "", {"FILE04", "OVERLAP", "VECTOR"}, {"FILE53"}},
        {"text dump of an earlier transformation",
         [] { write_text("MOTWO_FORMATTED", "    1    1    1    1  0.1E+01\n"); }, {{"zolk"}}, 0, "",
         {"FILE53"}, {"MOTWO_FORMATTED"}},
        {"MO matrices kept under NOMONO", [] { write_text("INPUT.ZOL", "*ZOL\nNOMONO\n*END\n"); },
         {{"zolk"}, {"vastor"}}, 0, "", {"FILE53", "OVERLAP.MO", "HAMILTO.MO", "KINETIC.MO"}, {}},
        {"more orbitals frozen than occupied", [] { write_text("INPUT.VAS", "*VAS\nFREEZE\n*END\n"); },
         {{"vastor", "5\n"}}, 1, " TOO MANY ORBITALS FROZEN \n", {"FILE53"}, {"OOOO"}},
        {"MP3 on a transformation that kept no integral below 1",
         [] {
             write_text("INPUT.ZOL", "*ZOL\nTHRE3 \n0\n*END\n");
             write_text("INPUT.VAS", "*VAS\nMP3   \n*END\n");
         },
         {{"zolk"}, {"vastor"}}, 1,
         " MP3 NEEDS THE (oo|vv) AND (vv|vv) INTEGRALS -- VASTOR STOPPED: FILE53 holds no (oo|vv) and no (vv|vv) "
         "integral, and no integral below 1.0E+00: the thresholds of the transformation dropped them (THRESH or THRE3 "
         "in INPUT.ZOL)\n",
         {"FILE53"}, {"OOOO", "VVVV", "VASTOR.RUNNING"}},
        {"options of vastor cut before their *END", [] { write_text("INPUT.VAS", "*VAS\nMP3   \n"); }, {{"vastor"}}, 1,
         " YOU SHOULD TERMINATE THE BLOCK VAS BY <*END> -- VASTOR STOPPED: INPUT.VAS ends inside its block *VAS, "
         "before a line *END\n",
         {"FILE53"}, {"OOOO", "VASTOR.RUNNING"}},
        {"directory in the way of the integral file", [] { fs::create_directory("FILE53.part"); }, {{"zolk"}}, 2,
         " I/O ERROR: unit 53, file FILE53: cannot be created under its temporary name FILE53.part: Is a directory\n",
         {"FILE53.part", "VECTOR"}, {"FILE53", "ENUC", "ZOLK.RUNNING", "ROUTE.LOCK", "SRTCD_01.TMP", "AO_SRT.TMP"}},

        // a skipped two-electron step is named where its file is missing
        {"SCF after NOBIEL integrals of a new molecule", [] { write_text("INPUT.PIR", "*PIR\nNOBIEL\n*END\n"); },
         {new_molecule, {"pirnel"}, {"kiv_mol"}}, 1,
         " KIV_MOL FAILED: no file FILE04 in the run directory: pirnel ran without the two-electron integrals "
         "(NOBIEL in INPUT.PIR): run pirnel without NOBIEL\n",
         {"OVERLAP"}, {"FILE04", "VECTOR"}},
        {"SCF after FILE04 was removed by hand", [] { fs::remove("FILE04"); }, {{"kiv_mol"}}, 1,
         " KIV_MOL FAILED: no file FILE04 in the run directory: run pirnel first\n", {"OVERLAP", "VECTOR", "FILE53"},
         {"FILE04", "KIV_MOL.RUNNING"}},
        {"vastor after a NOBIEL transformation of new orbitals",
         [] { write_text("INPUT.ZOL", "*ZOL\nNOBIEL\n*END\n"); },
         {new_molecule, {"pirnel"}, {"kiv_mol"}, {"zolk"}, {"vastor"}}, 1,
         " VASTOR STOPPED: no file FILE53 in the run directory: zolk ran without the two-electron integrals "
         "(NOBIEL in INPUT.ZOL): run zolk without NOBIEL\n",
         {"ENUC", "FOCK.MO"}, {"FILE53", "CORR.INPDAT"}},
        {"dump of a kept FILE53 that is missing",
         [] {
             write_text("INPUT.ZOL", "*ZOL\nNOBIEL\nOUTFOR\n*END\n");
             fs::remove("FILE53");
         },
         {{"zolk"}}, 1,
         " PLEASE SUPPLY FILE! -- ZOLK STOPPED: no file FILE53 in the run directory: run zolk without NOBIEL first\n",
         {"ENUC", "FOCK.MO", "CORR.INPDAT"}, {"ZOLK.RUNNING"}},
        {"options file that begins with a byte-order mark",
         [] { write_text("INPUT.ZOL", "\xEF\xBB\xBF*ZOL\nOUTFOR\n*END\n"); }, {{"zolk"}}, 0, "",
         {"FILE53", "MOTWO_FORMATTED"}, {}},

        // morvidel replaces the route once it has read a molecule, not before
        {"morvidel on an empty input", [] {}, {{"morvidel", ""}}, 2, "standard input",
         {"SYSTEM.TESSO", "GUESS", "FILE04", "VECTOR", "FILE53"}, {"MORVIDEL.RUNNING"}},
        {"morvidel on a molecule it cannot read", [] {}, {{"morvidel", "3\n8 3 0.0 0.0 x\n"}}, 2,
         "standard input, line 2", {"SYSTEM.TESSO", "GUESS", "FILE04", "VECTOR", "FILE53"}, {"MORVIDEL.RUNNING"}},
    };
}

// An options file that is there but cannot be read, named with the system's reason and never
// taken as missing, stops its program before it has touched anything.
std::vector<Case> unreadable_cases() {
    struct Options {
        const char* program;
        const char* file;
        Step step;
        std::vector<const char*> kept;
    };
    const Options options[] = {
        {"morvidel", "INPUT.MRV", {"morvidel", data(WATER)}, {"SYSTEM.TESSO", "GUESS", "FILE04", "VECTOR", "FILE53"}},
        {"pirnel", "INPUT.PIR", {"pirnel"}, {"OVERLAP", "FILE04", "VECTOR", "FILE53"}},
        {"zolk", "INPUT.ZOL", {"zolk"}, {"ENUC", "FILE53"}},
        {"vastor", "INPUT.VAS", {"vastor"}, {"FILE53"}},
    };
    const auto upper = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    const auto dangling = [](std::string f) {
        return [f] {
            fs::remove(f);
            fs::create_symlink("gone/" + f, f);
        };
    };
    const auto directory = [](std::string f) {
        return [f] {
            fs::remove(f);
            fs::create_directory(f);
        };
    };
    std::vector<Case> cases;
    for (const Options& o : options) {
        const std::string head = " ERROR IN INPUT -- " + upper(o.program) + " STOPPED: the options file " + o.file;
        std::vector<const char*> absent = {"ROUTE.LOCK"};
        cases.push_back({"options file of " + std::string(o.program) + " as a dangling link", dangling(o.file),
                         {o.step}, 1,
                         head + " exists but cannot be read: it is a link to gone/" + o.file + ", which does not exist\n",
                         o.kept, absent});
        cases.push_back({"options file of " + std::string(o.program) + " as a directory", directory(o.file), {o.step},
                         1, head + " cannot be read: Is a directory\n", o.kept, absent});
        const std::string f = o.file;
        cases.push_back({"options file of " + std::string(o.program) + " without permission",
                         [f] {
                             write_text(f, "\n");
                             fs::permissions(f, fs::perms::none);
                         },
                         {o.step}, 1, head + " exists but cannot be read: Permission denied\n", o.kept, absent,
                         true});
    }

    return cases;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RunDirectory : public ::testing::TestWithParam<Case> {};

TEST_P(RunDirectory, MessageStatusAndFilesLeft) {
    const Case& c = GetParam();
    if (c.file_mode && ::geteuid() == 0) GTEST_SKIP() << "root reads any file whatever its mode";
    RunDir dir("route-case");
    copy_route(WATER);
    c.prepare();
    ProgramRun r;
    // a program that waits on an input ends by SIGALRM (status -1) instead of hanging the test
    ASSERT_NO_FATAL_FAILURE(testing_common::run_steps(c.steps, r, 120));
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    if (c.status != 0) {
        EXPECT_EQ(r.out.find("CORRELATION ENERGY"), std::string::npos);
    }
    for (const char* f : c.present) EXPECT_TRUE(fs::exists(f)) << f;
    for (const char* f : c.absent) EXPECT_FALSE(fs::exists(fs::symlink_status(f))) << f;
}

INSTANTIATE_TEST_SUITE_P(Route, RunDirectory, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return testing_common::name_of(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Unreadable, RunDirectory, ::testing::ValuesIn(unreadable_cases()),
                         [](const auto& info) { return testing_common::name_of(info.param.name); });

// Every file a program may read (the results of the earlier programs, its options file)
// walked as missing and as each kind of file that cannot be read: a run that reads it stops
// with status 1, naming it, before it has touched anything of the route; a run that does
// not read it, or can do without it, goes on. A file read but not checked before the run
// begins would leave the route changed.
struct Reads {
    const char* program;
    const char* options;
    std::vector<std::string> needed, optional;  // optional: a run goes on without it
};

const Reads READS[] = {
    {"morvidel", "INPUT.MRV", {}, {}},
    {"pirnel", "INPUT.PIR", {"SYSTEM.TESSO"}, {}},
    {"kiv_mol", "", {"SYSTEM.TESSO", "GUESS", "OVERLAP", "HAMILTO", "FILE04"}, {}},
    {"zolk", "INPUT.ZOL", {"SYSTEM.TESSO", "VECTOR", "OVERLAP", "KINETIC", "HAMILTO", "FILE04"}, {"FOCK"}},
    {"vastor", "INPUT.VAS", {"SYSTEM.TESSO", "VECTOR", "FOCK", "FILE53"}, {"OVERLAP"}},
};

enum class Spoiled { MISSING, NAMED_PIPE, DIRECTORY, DANGLING_LINK, NO_PERMISSION };

struct Walk {
    const Reads* reads;
    Spoiled how;
};

std::vector<Walk> walks() {
    std::vector<Walk> w;
    for (const Reads& r : READS)
        for (const Spoiled how : {Spoiled::MISSING, Spoiled::NAMED_PIPE, Spoiled::DIRECTORY, Spoiled::DANGLING_LINK,
                                  Spoiled::NO_PERMISSION})
            w.push_back({&r, how});
    return w;
}

const char* const SPOILED_NAMES[] = {"missing", "named_pipe", "directory", "dangling_link", "no_permission"};

// Every regular file of the working directory but one, with its content.
std::map<std::string, std::string> files_but(const std::string& spoiled) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator("."))
        if (e.path().filename() != spoiled && fs::is_regular_file(fs::symlink_status(e.path())))
            files[e.path().filename().string()] = read_file(e.path());
    return files;
}

void PrintTo(const Walk& w, std::ostream* os) {
    *os << w.reads->program << ", " << SPOILED_NAMES[static_cast<int>(w.how)];
}

class EveryInput : public ::testing::TestWithParam<Walk> {};

TEST_P(EveryInput, RefusedBeforeTheRouteIsTouched) {
    const Reads& reads = *GetParam().reads;
    const Spoiled how = GetParam().how;
    if (how == Spoiled::NO_PERMISSION && ::geteuid() == 0) GTEST_SKIP() << "root reads any file whatever its mode";
    std::vector<std::string> files;
    if (*reads.options) files.push_back(reads.options);
    for (const support::ProgramFiles& e : support::route()) {
        if (e.name == std::string(reads.program)) break;
        for (const std::string& f : e.results)
            if (fs::exists(complete_route(WATER) / f)) files.push_back(f);
    }
    const auto among = [](const std::vector<std::string>& list, const std::string& f) {
        return std::find(list.begin(), list.end(), f) != list.end();
    };
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        RunDir dir("every-input");
        copy_route(WATER);
        if (how == Spoiled::MISSING && !fs::exists(f)) continue;
        std::string why;
        switch (how) {
            case Spoiled::MISSING:
                fs::remove(f);
                break;
            case Spoiled::NAMED_PIPE:
                fs::remove(f);
                ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0);
                why = "it is a named pipe, not a regular file";
                break;
            case Spoiled::DIRECTORY:
                fs::remove(f);
                fs::create_directory(f);
                why = "Is a directory";
                break;
            case Spoiled::DANGLING_LINK:
                fs::remove(f);
                fs::create_symlink("gone/" + f, f);
                why = "it is a link to gone/" + f + ", which does not exist";
                break;
            case Spoiled::NO_PERMISSION:
                if (!fs::exists(f)) write_text(f, "\n");
                fs::permissions(f, fs::perms::none);
                why = "Permission denied";
                break;
        }
        const auto before = files_but(f);
        const Step step = std::string(reads.program) == "morvidel" ? Step{reads.program, data(WATER)}
                                                                    : Step{reads.program};
        ProgramRun r;
        // a program that waits on an input ends by SIGALRM (status -1) instead of hanging the test
        ASSERT_NO_FATAL_FAILURE(testing_common::run_steps({step}, r, 120));
        const bool refused = among(reads.needed, f) || (how != Spoiled::MISSING && (among(reads.optional, f) ||
                                                                                     f == reads.options));
        if (!refused) {
            EXPECT_EQ(r.status, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 1) << r.err;
        if (how == Spoiled::MISSING) {
            EXPECT_NE(r.err.find("no file " + f + " "), std::string::npos) << r.err;
        } else if (f == reads.options) {
            EXPECT_NE(r.err.find(" the options file " + f + " "), std::string::npos) << r.err;
            EXPECT_TRUE(r.err.ends_with(": " + why + "\n")) << r.err;
        } else {
            std::string upper = reads.program;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(r.err, " " + upper + (upper == "KIV_MOL" ? " FAILED: " : " STOPPED: ") + f +
                                 " exists but cannot be read: " + why + "\n");
        }
        EXPECT_EQ(files_but(f), before);
        testing_common::expect_frame_clean(".");
    }
}

INSTANTIATE_TEST_SUITE_P(Route, EveryInput, ::testing::ValuesIn(walks()), [](const auto& info) {
    return std::string(info.param.reads->program) + "_" + SPOILED_NAMES[static_cast<int>(info.param.how)];
});

// A program started while another holds the run directory refuses at once and touches
// nothing; the holder's lock is left to it.
TEST(RunDirectoryLock, SecondProgramRefuses) {
    RunDir dir("route-lock");
    copy_route(WATER);
    const int fd = ::open("ROUTE.LOCK", O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    write_text("SRTCD_01.TMP", "the running zolk's");
    std::vector<std::string> before;
    for (const auto& e : fs::directory_iterator(".")) before.push_back(e.path().filename().string());
    for (const char* p : {"zolk", "vastor", "morvidel"}) {
        const ProgramRun r = testing_common::run_program(p, data(WATER));
        EXPECT_EQ(r.status, 1) << p;
        EXPECT_NE(r.err.find("NOT STARTED: another program of the suite is running in this directory"),
                  std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << p;
        std::vector<std::string> after;
        for (const auto& e : fs::directory_iterator(".")) after.push_back(e.path().filename().string());
        EXPECT_EQ(after, before) << p;
    }
    ::close(fd);
}

// A program started as a child with its listing and standard error in "listing"; ignored
// (when not 0) is a signal it inherits as ignored; input (when not -1) a descriptor of this
// process that its standard input reads.
pid_t start(const char* program, int ignored = 0, int input = -1) {
    testing_common::Launch l({program}, input >= 0 ? "/dev/fd/" + std::to_string(input) : "", "listing", "listing");
    if (ignored != 0) l.ignored = {ignored};
    return testing_common::start_child(l);
}

// SIGTERM, SIGINT or SIGHUP in the middle of a run: the scratch files, partial results and the
// marker go, and the signal itself ends the program (a calling shell loop stops too).
TEST(RunDirectorySignal, RemovesScratchAndPartialResults) {
    struct SignalCase {
        const char* program;
        const char* options_file;
        const char* options;
        const char* scratch;  // present once the run is well under way
        int signal;
    };
    const SignalCase cases[] = {
        {"zolk", "INPUT.ZOL", "*ZOL\n*END\n", "SRTCD_01.TMP", SIGTERM},
        {"zolk", "INPUT.ZOL", "*ZOL\nDIRECT\n*END\n", "DAFILE.TMP", SIGINT},
        {"vastor", "INPUT.VAS", "*VAS\nMP3   \n*END\n", "OOOO", SIGTERM},
        {"zolk", "INPUT.ZOL", "*ZOL\n*END\n", "SRTCD_01.TMP", SIGHUP},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.options);
        RunDir dir("route-signal");
        copy_route("zolk/water62.inp");
        write_text(c.options_file, c.options);
        // A run may end before the scratch file is seen on a busy machine: try again.
        int ended_by = 0;  // the signal that ended the run
        for (int attempt = 0; attempt < 5 && ended_by != c.signal; ++attempt) {
            const pid_t pid = start(c.program);
            int ws = 0;
            bool ended = false;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!ended && std::chrono::steady_clock::now() < until) {
                if (fs::exists(c.scratch)) {
                    ::kill(pid, c.signal);
                    break;
                }
                ended = ::waitpid(pid, &ws, WNOHANG) == pid;
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            if (!ended) ::waitpid(pid, &ws, 0);
            ended_by = WIFSIGNALED(ws) ? WTERMSIG(ws) : 0;
        }
        ASSERT_EQ(ended_by, c.signal) << read_file("listing");
        for (const auto& e : fs::directory_iterator(".")) {
            const std::string n = e.path().filename().string();
            EXPECT_EQ(n.find(".TMP"), std::string::npos) << n;
            EXPECT_EQ(n.find(".part"), std::string::npos) << n;
            EXPECT_EQ(n.find(".RUNNING"), std::string::npos) << n;
        }
        for (const char* f : {"OOOO", "OOVV", "VVVV", "ROUTE.LOCK"}) EXPECT_FALSE(fs::exists(f)) << f;
        if (std::string(c.program) == "zolk") {
            for (const char* f : {"FILE53", "ENUC", "FOCK.MO", "CORR.INPDAT"}) EXPECT_FALSE(fs::exists(f)) << f;
        }
        EXPECT_TRUE(fs::exists("VECTOR"));
    }
}

// morvidel killed while it waits for its molecule has read none: the route stays as it was.
TEST(RunDirectorySignal, MorvidelWaitingForItsMoleculeKeepsTheRoute) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        RunDir dir("route-waiting");
        copy_route(WATER);
        int pipe_fds[2];
        ASSERT_EQ(::pipe(pipe_fds), 0);
        const pid_t pid = start("morvidel", 0, pipe_fds[0]);
        ::close(pipe_fds[0]);
        // waiting: the lock taken, the process asleep on its input
        const std::string stat_file = "/proc/" + std::to_string(pid) + "/stat";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            const std::string st = read_file(stat_file);
            const size_t paren = st.rfind(')');
            if (fs::exists("ROUTE.LOCK") && paren != std::string::npos && st.compare(paren + 2, 1, "S") == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(pid, sig);
        int ws = 0;
        ::waitpid(pid, &ws, 0);
        ::close(pipe_fds[1]);
        ASSERT_TRUE(WIFSIGNALED(ws)) << read_file("listing");
        EXPECT_EQ(WTERMSIG(ws), sig);
        for (const char* f : {"SYSTEM.TESSO", "GUESS", "OVERLAP", "FILE04", "VECTOR", "FOCK", "FILE53"})
            EXPECT_TRUE(fs::exists(f)) << f;
        for (const char* f : {"MORVIDEL.RUNNING", "ROUTE.LOCK"}) EXPECT_FALSE(fs::exists(f)) << f;
    }
}

// No program removes or replaces the file its standard input reads, also where that file
// has a second name (as a file system that ignores case gives molecule.inp): it stops
// naming the file, and the run directory is as it was.
TEST(RunDirectoryInput, StandardInputIsNeverReplaced) {
    struct InputCase {
        const char* program;
        const char* input;  // standard input
        const char* named;  // the file of the route it is
        bool second_name;   // named is made a second name of input
    };
    const InputCase cases[] = {
        {"morvidel", "MOLECULE.INP", "MOLECULE.INP", false},
        {"morvidel", "molecule.inp", "MOLECULE.INP", true},
        {"zolk", "FILE53", "FILE53", false},
        {"zolk", "FILE53.part", "FILE53.part", false},  // what a killed run would have left
    };
    const auto snapshot = [] {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator("."))
            if (e.path().filename() != "listing" && e.path().filename() != "errors")
                files[e.path().filename().string()] = read_file(e.path());
        return files;
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " < " + c.input);
        RunDir dir("route-input");
        copy_route(WATER);
        if (std::string(c.program) == "morvidel") write_text(c.input, data(WATER));
        if (c.second_name) fs::create_hard_link(c.input, c.named);
        if (!fs::exists(c.input)) write_text(c.input, "");
        const bool leftover = std::string(c.input).ends_with(".part");
        const auto before = snapshot();
        const int status = testing_common::run_child({{c.program}, c.input, "listing", "errors"});
        EXPECT_EQ(status, 1);
        std::string upper = c.program;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(read_file("errors"), " " + upper + (leftover ? " NOT STARTED" : " STOPPED") +
                                           ": standard input reads " + c.named +
                                           ", a file that this run of " + c.program +
                                           " would remove or replace: give that input under another name\n");
        EXPECT_EQ(snapshot(), before);
    }
}

// Standard input that cannot be read (a directory given with "<") is named with the
// system's reason, not taken for an input that ended early; the route stays as it was.
TEST(RunDirectoryInput, StandardInputThatCannotBeRead) {
    struct InputCase {
        const char* program;
        const char* options;  // INPUT.VAS, or nullptr
        const char* errors;
    };
    const InputCase cases[] = {
        {"morvidel", nullptr, " I/O ERROR: standard input, line 1: the file cannot be read: Is a directory\n"},
        {"vastor", "*VAS\nFREEZE\n*END\n",
         " I/O ERROR: FREEZE in INPUT.VAS reads the number of frozen occupied orbitals, one integer, from standard "
         "input (echo 1 | vastor): standard input, line 1: the file cannot be read: Is a directory\n"},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.program);
        RunDir dir("route-input-dir");
        copy_route(WATER);
        if (c.options) write_text("INPUT.VAS", c.options);
        testing_common::Launch l({c.program}, ".", "listing", "errors");
        l.deadline = 120;
        EXPECT_EQ(testing_common::run_child(l), 2);
        EXPECT_EQ(read_file("errors"), c.errors);
        for (const char* f : {"SYSTEM.TESSO", "GUESS", "OVERLAP", "FILE04", "VECTOR", "FOCK", "FILE53"})
            EXPECT_TRUE(fs::exists(f)) << f;
        testing_common::expect_frame_clean(".");
    }
}

// A program whose caller ignores SIGINT (a background job of a script) or SIGHUP (nohup)
// keeps ignoring it: a stream of that signal does not stop the run.
TEST(RunDirectorySignal, IgnoredSignalStaysIgnored) {
    for (const int sig : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        RunDir dir("route-ignored");
        copy_route(WATER);
        const pid_t pid = start("zolk", sig);
        int ws = 0;
        while (::waitpid(pid, &ws, WNOHANG) != pid) {
            ::kill(pid, sig);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ASSERT_TRUE(WIFEXITED(ws)) << read_file("listing");
        EXPECT_EQ(WEXITSTATUS(ws), 0) << read_file("listing");
        EXPECT_TRUE(fs::exists("FILE53"));
    }
}

}  // namespace
