// Every program of the route under an address-space limit (ulimit -v, as batch systems set
// it): it ends soon by itself, either with the results of a run without limit, or with one
// line " OUT OF MEMORY -- <NAME> STOPPED", status 3, none of its results and a run directory
// left clean. Never a signal, never a hang. Limits count from the program's own size, the
// least limit under which the system starts it at all (below it the kernel cannot map the
// program or the loader its libraries: no code of the suite runs). Just above that size even
// the frame's own lists find no room; further up, each molecule is chosen so that the named
// work storage of a step is what runs short.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/process.h"
#include "common/route.h"
#include "support/run_dir.h"

namespace {

namespace fs = std::filesystem;
using support::Program;
using testing_common::lines_of;
using testing_common::read_file;
using testing_common::write_text;

const char* const WATER = "water_sto3g/molecule.inp";
const char* const WATER62 = "zolk/water62.inp";  // 62 functions: zolk's direct-access path
const char* const BENZENE = "benzene_ccpvdz/molecule.inp";
constexpr auto DEADLINE = std::chrono::seconds(60);
constexpr rlim_t KB = 1024, MB = KB * KB;

std::string path_of(const std::string& program) { return (fs::path(SUITE_BIN_DIR) / program).string(); }

// The least limit, to 4 kB, under which the system starts the program: below it the
// kernel kills it while mapping it, or the loader stops with status 127.
rlim_t own_size(const std::string& program) {
    static std::map<std::string, rlim_t> known;
    if (auto it = known.find(program); it != known.end()) return it->second;
    testing_common::RunDir empty("own-size");  // nothing to read: a started program stops at once
    const auto starts = [&](rlim_t limit) {
        const pid_t pid = testing_common::start_child({{path_of(program)}, "", "", "", "", limit});
        int status = 0;
        ::waitpid(pid, &status, 0);
        return !(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) && testing_common::exit_status(status) != 127;
    };
    rlim_t below = 1 * MB, above = 256 * MB;
    EXPECT_FALSE(starts(below));
    EXPECT_TRUE(starts(above));
    while (above - below > 4 * KB) {
        const rlim_t mid = (below + above) / 2 / (4 * KB) * (4 * KB);
        (starts(mid) ? above : below) = mid;
    }
    return known[program] = above;
}

struct LimitedRun {
    rlim_t limit;  // RLIM_INFINITY: the test's own
    fs::path dir;
    const char* shortage = nullptr;  // the work storage that must run short
    pid_t pid = -1;
    int wait_status = 0;
    bool hung = false;
};

// Waits for every run until the deadline; what is still running then is killed as hung.
void wait_all(std::vector<LimitedRun>& runs) {
    const auto until = std::chrono::steady_clock::now() + DEADLINE;
    size_t left = runs.size();
    while (left > 0 && std::chrono::steady_clock::now() < until) {
        for (LimitedRun& r : runs)
            if (r.pid > 0 && ::waitpid(r.pid, &r.wait_status, WNOHANG) == r.pid) r.pid = -1, --left;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (LimitedRun& r : runs) {
        if (r.pid <= 0) continue;
        ::kill(r.pid, SIGKILL);
        ::waitpid(r.pid, &r.wait_status, 0);
        r.pid = -1;
        r.hung = true;
    }
}

std::string how_it_ended(const LimitedRun& r) {
    if (r.hung) return "hung (killed after " + std::to_string(DEADLINE.count()) + " s)";
    if (WIFSIGNALED(r.wait_status)) return std::string("killed by signal ") + strsignal(WTERMSIG(r.wait_status));
    return "status " + std::to_string(WEXITSTATUS(r.wait_status));
}

// The lines of a listing that give an energy.
std::string energies(const std::string& listing) {
    std::string s;
    for (const std::string& l : lines_of(listing))
        if (l.find("ENERGY") != std::string::npos) s += l + '\n';
    return s;
}

// The files of a route in the working directory, linked where the file system allows (the
// large integral files of benzene) and copied elsewhere. No program writes into a file it
// did not create anew, and the test replaces what it writes.
void link_route(const std::string& molecule, const std::optional<std::string>& zolk_options) {
    for (const auto& e : fs::directory_iterator(testing_common::route_dir(molecule, zolk_options))) {
        std::error_code ec;
        fs::create_hard_link(e.path(), e.path().filename(), ec);
        if (ec) fs::copy_file(e.path(), e.path().filename());
    }
}

struct Shortage {
    int mb;            // the limit: so many MB above the program's own size
    const char* what;  // the work storage that runs short there
};

struct Case {
    const char* name;
    Program program;
    const char* molecule;
    std::optional<std::string> zolk_options;  // the route's transformation
    const char* options_file;                 // nullptr: none
    const char* options;
    bool molecule_on_stdin;
    std::vector<int> limits_mb;  // absolute limits
    std::vector<Shortage> shortages;
};

std::vector<int> sweep(std::vector<int> extra = {}) {
    std::vector<int> mb = {40, 48, 64, 96, 128, 160, 192, 256, 384};
    mb.insert(mb.end(), extra.begin(), extra.end());
    std::sort(mb.begin(), mb.end());
    mb.erase(std::unique(mb.begin(), mb.end()), mb.end());
    return mb;
}

// Around the MP3 step's 128 MiB BLAS work buffer on top of what vastor holds anyway.
std::vector<int> mp3_band() {
    std::vector<int> mb;
    for (int m = 120; m <= 300; m += 10) mb.push_back(m);
    return sweep(mb);
}

// Each shortage lies amid the span of limits that reach it on this machine, some MB from
// either end.
std::vector<Case> cases() {
    return {
        {"morvidel", Program::MORVIDEL, WATER, "", "INPUT.MRV", "*INP\nTESSO \n*END\n", true, sweep(), {}},
        {"pirnel", Program::PIRNEL, WATER, "", nullptr, "", false, sweep(), {}},
        {"kiv_mol", Program::KIV_MOL, WATER62, "", nullptr, "", false, sweep(),
         {{5, "the integrals of FILE04 in memory"}}},
        {"zolk sorted", Program::ZOLK, WATER, "", nullptr, "", false, sweep(),
         {{40, "the sort buffer of the transformation"}}},
        {"zolk direct", Program::ZOLK, WATER62, "", "INPUT.ZOL", "*ZOL\nDIRECT\n*END\n", false, sweep(),
         {{14, "the main buffer H0 of the direct transformation"},
          {32, "the record staging area of the direct transformation"}}},
        {"vastor MP2", Program::VASTOR, BENZENE, "", nullptr, "", false, sweep(),
         {{15, "the (ov|ov) list's indices"},
          {36, "the (ov|ov) list's values"},
          {48, "the sort of the (ov|ov) list"},
          {62, "the (ov|ov) table of the pair energies"}}},
        {"vastor MP3", Program::VASTOR, WATER, "", "INPUT.VAS", "*VAS\nMP3   \n*END\n", false, mp3_band(),
         {{64, "the MP3 step"}}},
    };
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MemoryLimit : public ::testing::TestWithParam<Case> {};

TEST_P(MemoryLimit, SameResultsOrOneLineAndCleanDirectory) {
    const Case& c = GetParam();
    const support::ProgramFiles& files = support::files_of(c.program);
    std::string name = files.name;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::toupper(ch); });
    const std::string stdin_text = c.molecule_on_stdin ? read_file(fs::path(SUITE_TEST_DATA) / c.molecule) : "";
    const rlim_t own = own_size(files.name);

    testing_common::RunDir root("memory-limit");
    std::vector<LimitedRun> runs{{RLIM_INFINITY, root.path() / "unlimited"}};
    const auto add = [&](rlim_t limit, const char* shortage = nullptr) {
        runs.push_back({limit, root.path() / (std::to_string(runs.size()) + "-" + std::to_string(limit / KB) + "kB"),
                        shortage});
    };
    for (int mb : c.limits_mb)
        if (static_cast<rlim_t>(mb) * MB >= own) add(mb * MB);
    for (rlim_t above = 0; above <= 512 * KB; above += 16 * KB) add(own + above);  // the frame itself
    for (const Shortage& s : c.shortages) add(own + s.mb * MB, s.what);
    for (LimitedRun& r : runs) {
        fs::create_directory(r.dir);
        fs::current_path(r.dir);
        link_route(c.molecule, c.zolk_options);
        for (const std::string& f : files.results) fs::remove(f);  // made anew, or not at all
        if (c.options_file) {
            fs::remove(c.options_file);
            write_text(c.options_file, c.options);
        }
        write_text(".stdin", stdin_text);
        fs::current_path(root.path());
    }
    // side by side: a hang costs one deadline, not one per limit
    for (LimitedRun& r : runs)
        r.pid = testing_common::start_child({{path_of(files.name)}, ".stdin", ".stdout", ".stderr", r.dir.string(),
                                             r.limit});
    wait_all(runs);

    const LimitedRun& free_run = runs.front();
    ASSERT_TRUE(!free_run.hung && WIFEXITED(free_run.wait_status) && WEXITSTATUS(free_run.wait_status) == 0)
        << how_it_ended(free_run) << ": " << read_file(free_run.dir / ".stderr");
    const std::string free_energies = energies(read_file(free_run.dir / ".stdout"));

    for (size_t i = 1; i < runs.size(); ++i) {
        const LimitedRun& r = runs[i];
        SCOPED_TRACE(c.name + std::string(" under ") + r.dir.filename().string() + ", " +
                     std::to_string((r.limit - own) / KB) + " kB above its own size");
        const std::string err = read_file(r.dir / ".stderr");
        if (r.hung || !WIFEXITED(r.wait_status)) {
            ADD_FAILURE() << how_it_ended(r) << "\n" << err;
            continue;
        }
        const int status = WEXITSTATUS(r.wait_status);
        if (r.shortage) {
            EXPECT_EQ(err.rfind(" OUT OF MEMORY -- " + name + " STOPPED: " + r.shortage + " needs ", 0), 0u)
                << "status " << status << ": " << err;
        }
        if (status == 0) {
            EXPECT_EQ(energies(read_file(r.dir / ".stdout")), free_energies);
            for (const std::string& f : files.results) {
                if (!fs::exists(free_run.dir / f)) continue;
                EXPECT_TRUE(fs::exists(r.dir / f) && read_file(r.dir / f) == read_file(free_run.dir / f))
                    << f << " missing or different";
            }
        } else {
            EXPECT_EQ(status, 3) << err;
            EXPECT_EQ(lines_of(err).size(), 1u) << err;
            EXPECT_EQ(err.rfind(" OUT OF MEMORY -- " + name + " STOPPED", 0), 0u) << err;
            for (const std::string& f : files.results)
                EXPECT_FALSE(fs::exists(fs::symlink_status(r.dir / f))) << f << " left by the failed run";
        }
        for (const std::string& f : support::scratch_names(files))
            EXPECT_FALSE(fs::exists(fs::symlink_status(r.dir / f))) << f << " left";
        testing_common::expect_frame_clean(r.dir);
    }
}

INSTANTIATE_TEST_SUITE_P(Route, MemoryLimit, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return testing_common::name_of(info.param.name); });

// The BLAS is part of vastor itself: no shared BLAS that the loader could replace with the
// machine's threaded build.
TEST(MemoryLimitBlas, VastorLoadsNoSharedBlas) {
    testing_common::RunDir dir("ldd");
    ASSERT_EQ(testing_common::run_child({{"ldd", path_of("vastor")}, "", "ldd.out", "ldd.out"}), 0)
        << read_file("ldd.out");
    const std::string out = read_file("ldd.out");
    ASSERT_FALSE(out.empty());
    for (std::string l : lines_of(out)) {
        std::transform(l.begin(), l.end(), l.begin(), [](unsigned char ch) { return std::tolower(ch); });
        EXPECT_EQ(l.find("blas"), std::string::npos) << l;
    }
}

}  // namespace
