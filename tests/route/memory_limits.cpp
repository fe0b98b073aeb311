// Every program of the route under an address-space limit (ulimit -v, as batch systems set
// it): it ends soon by itself, either with the results of a run without limit, or with one
// line " OUT OF MEMORY -- <NAME> STOPPED", a non-zero status and a run directory left
// clean. Under a limit too small for the loader to map the shared libraries, the loader's
// own line and status 127. Never a signal, never a hang. The sweep starts above the size of
// the programs themselves (vastor, with its BLAS, some 35 MB): below it the system cannot
// start them at all.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/route.h"
#include "support/run_dir.h"

namespace {

namespace fs = std::filesystem;
using support::Program;
using testing_common::lines_of;
using testing_common::read_file;
using testing_common::write_text;

const char* const WATER = "water_sto3g/molecule.inp";
constexpr auto DEADLINE = std::chrono::seconds(60);

struct LimitedRun {
    rlim_t limit;  // RLIM_INFINITY: the test's own
    fs::path dir;
    pid_t pid = -1;
    int wait_status = 0;
    bool hung = false;
};

// Starts program in dir under the limit, standard input from dir/.stdin.
void start(LimitedRun& r, const std::string& program) {
    const std::string path = std::string(SUITE_BIN_DIR) + "/" + program;
    const std::string dir = r.dir.string();
    r.pid = fork();
    if (r.pid != 0) return;
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(::open(".stdin", O_RDONLY), 0);
    ::dup2(::open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    ::dup2(::open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    const rlimit rl{r.limit, r.limit};
    if (r.limit == RLIM_INFINITY || ::setrlimit(RLIMIT_AS, &rl) == 0)
        ::execl(path.c_str(), program.c_str(), static_cast<char*>(nullptr));
    const char msg[] = "the test could not set the limit or start the program\n";
    (void)!::write(2, msg, sizeof msg - 1);
    ::_exit(126);
}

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

struct Case {
    const char* name;
    Program program;
    const char* options_file;  // nullptr: none
    const char* options;
    bool molecule_on_stdin;
    std::vector<int> limits_mb;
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

std::vector<Case> cases() {
    return {
        {"morvidel", Program::MORVIDEL, "INPUT.MRV", "*INP\nTESSO \n*END\n", true, sweep()},
        {"pirnel", Program::PIRNEL, nullptr, "", false, sweep()},
        {"kiv_mol", Program::KIV_MOL, nullptr, "", false, sweep()},
        {"zolk sorted", Program::ZOLK, nullptr, "", false, sweep()},
        {"zolk direct", Program::ZOLK, "INPUT.ZOL", "*ZOL\nDIRECT\n*END\n", false, sweep()},
        {"vastor MP2", Program::VASTOR, nullptr, "", false, sweep()},
        {"vastor MP3", Program::VASTOR, "INPUT.VAS", "*VAS\nMP3   \n*END\n", false, mp3_band()},
    };
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MemoryLimit : public ::testing::TestWithParam<Case> {};

TEST_P(MemoryLimit, SameResultsOrOneLineAndCleanDirectory) {
    const Case& c = GetParam();
    const support::ProgramFiles& files = support::files_of(c.program);
    std::string name = files.name;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::toupper(ch); });
    const std::string stdin_text = c.molecule_on_stdin ? read_file(fs::path(SUITE_TEST_DATA) / WATER) : "";

    testing_common::RunDir root("memory-limit");
    std::vector<LimitedRun> runs{{RLIM_INFINITY, root.path() / "unlimited"}};
    for (int mb : c.limits_mb)
        runs.push_back({static_cast<rlim_t>(mb) << 20, root.path() / (std::to_string(mb) + "MB")});
    for (LimitedRun& r : runs) {
        fs::create_directory(r.dir);
        fs::current_path(r.dir);
        testing_common::copy_route(WATER, "");
        for (const std::string& f : files.results) fs::remove(f);  // made anew, or not at all
        if (c.options_file) write_text(c.options_file, c.options);
        write_text(".stdin", stdin_text);
        fs::current_path(root.path());
    }
    // side by side: a hang costs one deadline, not one per limit
    for (LimitedRun& r : runs) start(r, files.name);
    wait_all(runs);

    const LimitedRun& free_run = runs.front();
    ASSERT_TRUE(!free_run.hung && WIFEXITED(free_run.wait_status) && WEXITSTATUS(free_run.wait_status) == 0)
        << how_it_ended(free_run) << ": " << read_file(free_run.dir / ".stderr");
    const std::string free_energies = energies(read_file(free_run.dir / ".stdout"));

    for (size_t i = 1; i < runs.size(); ++i) {
        const LimitedRun& r = runs[i];
        SCOPED_TRACE(c.name + std::string(" under ") + r.dir.filename().string());
        const std::string err = read_file(r.dir / ".stderr");
        const std::vector<std::string> err_lines = lines_of(err);
        if (r.hung || !WIFEXITED(r.wait_status)) {
            ADD_FAILURE() << how_it_ended(r) << "\n" << err;
            continue;
        }
        const int status = WEXITSTATUS(r.wait_status);
        if (status == 0) {
            EXPECT_EQ(energies(read_file(r.dir / ".stdout")), free_energies);
            for (const std::string& f : files.results) {
                if (!fs::exists(free_run.dir / f)) continue;
                EXPECT_TRUE(fs::exists(r.dir / f) && read_file(r.dir / f) == read_file(free_run.dir / f))
                    << f << " missing or different";
            }
        } else if (status == 127) {  // the loader could not map a shared library
            EXPECT_EQ(err_lines.size(), 1u) << err;
            EXPECT_NE(err.find("error while loading shared libraries"), std::string::npos) << err;
        } else {
            EXPECT_EQ(err_lines.size(), 1u) << err;
            EXPECT_EQ(err.rfind(" OUT OF MEMORY -- " + name + " STOPPED", 0), 0u) << "status " << status << ": "
                                                                                  << err;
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
    const std::string cmd = std::string("ldd '") + SUITE_BIN_DIR + "/vastor' 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
    ASSERT_FALSE(out.empty());
    for (std::string l : lines_of(out)) {
        std::transform(l.begin(), l.end(), l.begin(), [](unsigned char ch) { return std::tolower(ch); });
        EXPECT_EQ(l.find("blas"), std::string::npos) << l;
    }
}

}  // namespace
