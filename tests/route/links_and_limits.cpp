// The route in a shared run directory and under a batch system: links under the names of
// files a program creates, a file-size limit, standard output on a full device, closed or
// a pipe nobody reads. A program never writes through a link, and a limit or a lost
// listing ends it like any I/O failure: one line, everything it began removed.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "common/limits.h"
#include "common/route.h"

namespace {

namespace fs = std::filesystem;
using testing_common::ChildEnd;
using testing_common::ChildSetup;
using testing_common::read_file;
using testing_common::RunDir;
using testing_common::run_child;
using testing_common::write_text;

const char* const WATER = "water_sto3g/molecule.inp";

std::string data(const std::string& rel) { return read_file(fs::path(SUITE_TEST_DATA) / rel); }

// The water route through the transformation, in the working directory.
void copy_route() { testing_common::copy_route(WATER, ""); }

struct LinkCase {
    const char* name;
    const char* link;     // the entry made a link to outside/<link>
    bool dangling;        // the link points to nothing (else to a file of another user's)
    const char* program;  // run with the options file below
    const char* options_file;
    const char* options;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class LinkInRunDirectory : public ::testing::TestWithParam<LinkCase> {};

// The program runs as without the link; the file linked to is neither written nor made,
// and the name holds a file of the run directory or nothing.
TEST_P(LinkInRunDirectory, NeverWrittenThrough) {
    const LinkCase& c = GetParam();
    RunDir dir("route-link");
    copy_route();
    if (c.options_file) write_text(c.options_file, c.options);
    fs::create_directory("outside");
    const fs::path target = fs::path("outside") / c.link;
    if (!c.dangling) write_text(target, "another user's file\n");
    fs::remove(c.link);
    fs::create_symlink(target, c.link);

    const testing_common::ProgramRun r = testing_common::run_program(c.program, data(WATER));
    EXPECT_EQ(r.status, 0) << r.err;
    if (c.dangling)
        EXPECT_FALSE(fs::exists(target)) << "made through the link";
    else
        EXPECT_EQ(read_file(target), "another user's file\n") << "written through the link";
    const fs::file_status s = fs::symlink_status(c.link);
    EXPECT_TRUE(!fs::exists(s) || fs::is_regular_file(s)) << c.link << " is not a file of the run directory";
    testing_common::expect_frame_clean(".");
}

INSTANTIATE_TEST_SUITE_P(
    Route, LinkInRunDirectory,
    ::testing::Values(
        LinkCase{"MP3 scratch file", "OOOO", false, "vastor", "INPUT.VAS", "*VAS\nMP3   \n*END\n"},
        LinkCase{"partial result", "FOCK.part", false, "kiv_mol", nullptr, nullptr},
        LinkCase{"marker", "ZOLK.RUNNING", true, "zolk", nullptr, nullptr},
        LinkCase{"lock file", "ROUTE.LOCK", false, "kiv_mol", nullptr, nullptr},
        LinkCase{"dangling lock file", "ROUTE.LOCK", true, "vastor", nullptr, nullptr},
        LinkCase{"bucket file", "SRTCD_01.TMP", false, "zolk", nullptr, nullptr},
        LinkCase{"result on a scratch disk", "FILE04", false, "pirnel", nullptr, nullptr},
        LinkCase{"copy of the unexpanded system file", "SYSTEM.TESSO.TMP", false, "morvidel", "INPUT.MRV",
                 "*INP\nTESSO \nEXPAND\n*END\n"}),
    [](const auto& info) { return testing_common::name_of(info.param.name); });

// A result that is a link to another disk is replaced by a file in the run directory.
TEST(LinkInRunDirectory, ResultLinkedElsewhereBecomesAFileHere) {
    RunDir dir("route-link");
    copy_route();
    fs::create_directory("scratch");
    fs::rename("FILE04", "scratch/FILE04");
    fs::create_symlink("scratch/FILE04", "FILE04");
    const std::string before = read_file("scratch/FILE04");
    ASSERT_EQ(testing_common::run_program("pirnel").status, 0);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("FILE04")));
    EXPECT_EQ(read_file("FILE04"), before);
    EXPECT_EQ(read_file("scratch/FILE04"), before);
}

struct LimitCase {
    const char* program;
    const char* options_file;
    const char* options;
    rlim_t limit;         // bytes
    const char* failure;  // the one line after " I/O ERROR: "
    std::vector<const char*> absent, present;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.program << " " << c.limit; }

class UnderFileSizeLimit : public ::testing::TestWithParam<LimitCase> {};

// The write beyond the limit fails (no SIGXFSZ kill): one line naming the file and the
// reason, status 2, the run's files and the frame's removed, the earlier programs' kept.
TEST_P(UnderFileSizeLimit, EndsTheRunLikeAFullDisk) {
    const LimitCase& c = GetParam();
    RunDir dir("route-limit");
    copy_route();
    if (c.options_file) write_text(c.options_file, c.options);
    ChildSetup how;
    how.file_limit = c.limit;
    const ChildEnd r = run_child(c.program, how);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string(" I/O ERROR: ") + c.failure + "\n");
    testing_common::expect_frame_clean(".");
    for (const char* f : c.absent) EXPECT_FALSE(fs::exists(fs::symlink_status(f))) << f;
    for (const char* f : c.present) EXPECT_TRUE(fs::exists(f)) << f;
}

INSTANTIATE_TEST_SUITE_P(
    Route, UnderFileSizeLimit,
    ::testing::Values(
        LimitCase{"pirnel", nullptr, nullptr, 65536, "unit 4, file FILE04: a record cannot be written: File too large",
                  {"FILE04", "OVERLAP", "VECTOR", "FILE53"}, {"SYSTEM.TESSO"}},
        LimitCase{"kiv_mol", nullptr, nullptr, 1024, "cannot write the file VECTOR (File too large)",
                  {"VECTOR", "FOCK", "FILE53"}, {"FILE04"}},
        LimitCase{"zolk", nullptr, nullptr, 512,
                  "unit 54, file SRTCD_01.TMP: the last bucket record cannot be written: File too large",
                  {"SRTCD_01.TMP", "SRTCD_02.TMP", "AO_SRT.TMP", "FILE53", "ENUC"}, {"VECTOR"}},
        LimitCase{"zolk", nullptr, nullptr, 65536, "unit 53, file FILE53: a record cannot be written: File too large",
                  {"AO_SRT.TMP", "FILE53", "ENUC", "FOCK.MO"}, {"VECTOR"}},
        LimitCase{"vastor", "INPUT.VAS", "*VAS\nMP3   \n*END\n", 65536,
                  "unit 55, file OOOO: a record cannot be written: File too large", {"OOOO", "OOVV", "VVVV"},
                  {"FILE53"}}),
    [](const auto& info) {
        return std::string(info.param.program) + "_" + std::to_string(info.param.limit);
    });

// Standard output that cannot take the listing: the run ends with status 2 and one line
// naming standard output and the system's reason; a pipe whose reader is gone ends it by
// SIGPIPE, as a shell expects, unless the caller ignores that signal. Either way the
// frame is left clean.
TEST(ListingLost, NamesStandardOutputAndTheReason) {
    struct Case {
        const char* out;
        int ignored;
        int status, signal;
        const char* err;
    } cases[] = {
        {"/dev/full", 0, 2, 0,
         " I/O ERROR: the listing on standard output could not be written in full (No space left on device)\n"},
        {"", 0, 2, 0, " I/O ERROR: the listing on standard output could not be written in full (Bad file descriptor)\n"},
        {"|", 0, -1, SIGPIPE, ""},
        {"|", SIGPIPE, 2, 0, " I/O ERROR: the listing on standard output could not be written in full (Broken pipe)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.out) + (c.ignored ? " ignoring SIGPIPE" : ""));
        if (std::string(c.out) == "/dev/full" && !fs::exists("/dev/full")) continue;
        RunDir dir("route-listing");
        copy_route();
        ChildSetup how;
        how.out = c.out;
        how.ignored = c.ignored;
        const ChildEnd r = run_child("zolk", how);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.signal, c.signal);
        EXPECT_EQ(r.err, c.err);
        testing_common::expect_frame_clean(".");
        for (const auto& e : fs::directory_iterator("."))
            EXPECT_EQ(e.path().filename().string().find(".TMP"), std::string::npos) << e.path();
    }
}

}  // namespace
