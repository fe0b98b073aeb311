// A program of the route ended by a signal at each step of its run in turn: a preloaded
// library sends the signal right after the program's n-th change of a file, from before
// its start to its last line. SIGTERM leaves the run directory as if the run had not begun
// or had ended: never a marker, the lock, a part or scratch. SIGKILL leaves a marker
// wherever the files may not belong together: the next program refuses while it stands, and
// the killed program's next run gives the sound results and leaves nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/route.h"

namespace {

namespace fs = std::filesystem;
using support::Program;
using testing_common::read_file;
using testing_common::RunDir;
using testing_common::write_text;

const char* const WATER = "water_sto3g/molecule.inp";

struct Case {
    const char* name;
    Program program;
    const char* options_file;  // nullptr: none
    const char* options;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const support::ProgramFiles& files(const Case& c) { return support::files_of(c.program); }

// The sound route through zolk, whose files each run is compared with.
const fs::path& sound() { return testing_common::route_dir(WATER, ""); }

// The route in the working directory up to the program: the files of the programs before
// it, none of its own or of the later ones.
void prepare(const Case& c) {
    for (const support::ProgramFiles& p : support::route())
        if (p.program < c.program)
            for (const std::string& f : p.results)
                if (fs::exists(sound() / f)) fs::copy_file(sound() / f, f);
    if (c.program == Program::MORVIDEL) write_text("INPUT.MRV", "*INP\nTESSO \n*END\n");
    if (c.options_file) write_text(c.options_file, c.options);
}

// The program's run with the signal sent after its step-th change of a file (nullopt: no
// signal; the count of steps goes to the file "steps"): its wait status.
int run(const Case& c, std::optional<long> step, int sig) {
    // LD_PRELOAD splits its list at blanks and colons, which the checkout's path may hold:
    // the library is named through a link in the working directory
    const char* preload = "signal_at_call.so";
    if (!fs::is_symlink(preload)) fs::create_symlink(SUITE_SIGNAL_AT_CALL, preload);
    // a sanitizer build checks that its runtime comes first
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> argv = {"env", std::string("LD_PRELOAD=./") + preload,
                                      "SUITE_SIGNAL=" + std::to_string(sig),
                                      std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                                          "verify_asan_link_order=0"};
    argv.push_back(step ? "SUITE_SIGNAL_AT=" + std::to_string(*step) : "SUITE_SIGNAL_COUNT=steps");
    argv.push_back(files(c).name);
    const std::string molecule = (fs::path(SUITE_TEST_DATA) / WATER).string();
    testing_common::Launch l(argv, c.program == Program::MORVIDEL ? molecule : "", "listing", "errors");
    l.deadline = 120;
    const pid_t pid = testing_common::start_child(l);
    return testing_common::wait_child(pid);
}

// What of the frame is left: markers, the lock, parts and the program's scratch.
std::vector<std::string> frame_left(const Case& c) {
    const std::vector<std::string> scratch = support::scratch_names(files(c));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(".")) {
        const std::string n = e.path().filename().string();
        if (n.find(".RUNNING") != std::string::npos || n.find(".part") != std::string::npos ||
            n == support::LOCK_FILE || std::find(scratch.begin(), scratch.end(), n) != scratch.end())
            left.push_back(n);
    }
    return left;
}

// The program's results in the working directory: each whole and the sound one, and
// either all of them or none.
void expect_all_or_none(const Case& c) {
    std::vector<std::string> present, sound_ones;
    for (const std::string& f : files(c).results) {
        if (fs::exists(sound() / f)) sound_ones.push_back(f);
        if (!fs::exists(f)) continue;
        present.push_back(f);
        EXPECT_EQ(read_file(f), read_file(sound() / f)) << f << " is not whole";
    }
    if (!present.empty()) {
        EXPECT_EQ(present, sound_ones);
    }
}

long steps_of(const Case& c) {
    RunDir dir("steps");
    prepare(c);
    const int ws = run(c, std::nullopt, SIGTERM);
    EXPECT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0) << read_file("errors");
    expect_all_or_none(c);
    return std::stol(read_file("steps"));
}

class InterruptedRun : public ::testing::TestWithParam<Case> {};

TEST_P(InterruptedRun, SigtermAtAnyStepLeavesNothingOfTheFrame) {
    const Case& c = GetParam();
    const long steps = steps_of(c);
    for (long step = 0; step <= steps; ++step) {
        SCOPED_TRACE("SIGTERM after step " + std::to_string(step) + " of " + std::to_string(steps));
        RunDir dir("sigterm");
        prepare(c);
        const int ws = run(c, step, SIGTERM);
        ASSERT_TRUE(WIFSIGNALED(ws) && WTERMSIG(ws) == SIGTERM) << read_file("errors");
        EXPECT_EQ(frame_left(c), std::vector<std::string>{});
        expect_all_or_none(c);
    }
}

TEST_P(InterruptedRun, SigkillAtAnyStepIsRepairedByTheNextRun) {
    const Case& c = GetParam();
    const long steps = steps_of(c);
    for (long step = 0; step <= steps; ++step) {
        SCOPED_TRACE("SIGKILL after step " + std::to_string(step) + " of " + std::to_string(steps));
        RunDir dir("sigkill");
        prepare(c);
        const int ws = run(c, step, SIGKILL);
        ASSERT_TRUE(WIFSIGNALED(ws) && WTERMSIG(ws) == SIGKILL) << read_file("errors");
        if (fs::exists(files(c).marker)) {
            // the next program of the route refuses and touches nothing
            if (c.program != Program::VASTOR) {
                const auto& next = support::files_of(static_cast<Program>(static_cast<int>(c.program) + 1));
                const testing_common::ProgramRun r = testing_common::run_program(next.name);
                EXPECT_EQ(r.status, 1) << next.name;
                EXPECT_NE(r.err.find("did not complete (" + std::string(files(c).marker) + " is present)"),
                          std::string::npos) << r.err;
                EXPECT_TRUE(fs::exists(files(c).marker));
            }
        } else {
            for (const std::string& n : frame_left(c)) EXPECT_EQ(n.find(".part"), std::string::npos) << n;
            expect_all_or_none(c);
        }
        const int again = run(c, std::numeric_limits<long>::max(), SIGTERM);  // never sent
        ASSERT_TRUE(WIFEXITED(again) && WEXITSTATUS(again) == 0) << read_file("errors");
        EXPECT_EQ(frame_left(c), std::vector<std::string>{});
        for (const std::string& f : files(c).results) {
            if (fs::exists(sound() / f)) {
                EXPECT_EQ(read_file(f), read_file(sound() / f)) << f;
            }
        }
    }
}

// A run killed outright leaves the lock file. Where that is another user's in a shared run
// directory (here one this process may only read), the next run takes the lock all the same.
TEST(InterruptedRunLock, LockFileThatOnlyReadsIsTaken) {
    RunDir dir("stale-lock");
    const Case c{"pirnel", Program::PIRNEL, nullptr, nullptr};
    prepare(c);
    write_text(support::LOCK_FILE, "");
    fs::permissions(support::LOCK_FILE, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::vector<std::string> argv = {files(c).name};
    if (::geteuid() == 0) {
        // root writes any file; without its capabilities it keeps to the permissions
        if (testing_common::process_detail::command_path("setpriv") == "setpriv")
            GTEST_SKIP() << "no setpriv to run the program as root without its capabilities";
        argv.insert(argv.begin(), {"setpriv", "--bounding-set=-all"});
    }
    EXPECT_EQ(testing_common::run_child(testing_common::Launch(argv, "", "listing", "errors")), 0)
        << read_file("errors");
    EXPECT_EQ(read_file("errors"), "");
    EXPECT_EQ(frame_left(c), std::vector<std::string>{});
    expect_all_or_none(c);
    EXPECT_TRUE(fs::exists("FILE04"));
}

INSTANTIATE_TEST_SUITE_P(
    Route, InterruptedRun,
    ::testing::Values(Case{"morvidel", Program::MORVIDEL, nullptr, nullptr},
                      Case{"pirnel", Program::PIRNEL, nullptr, nullptr},
                      Case{"kiv_mol", Program::KIV_MOL, nullptr, nullptr},
                      Case{"vastor MP3", Program::VASTOR, "INPUT.VAS", "*VAS\nMP3   \n*END\n"}),
    [](const auto& info) { return testing_common::name_of(info.param.name); });

}  // namespace
