#pragma once
// The suite's route on a molecule of tests/data: the input generator with TESSO, the run
// script it writes (integrals and SCF) and, when asked, the transformation. A route is made
// once per build of the programs and shared by every test process of the build tree (ctest
// runs them side by side), those of the other users of a group too: the first process
// makes it under a lock, the others wait for it, and each test copies what it needs into
// its own directory.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/process.h"
#include "common/scratch.h"
#include "support/run_dir.h"

namespace testing_common {

namespace route_detail {

// The programs' and the molecule's modification times and sizes: a new build, or an
// edited molecule, makes a new route.
inline std::string stamp(const fs::path& molecule) {
    std::string s;
    for (const fs::path& p : {fs::path(SUITE_BIN_DIR) / "morvidel", fs::path(SUITE_BIN_DIR) / "pirnel_mol",
                              fs::path(SUITE_BIN_DIR) / "kiv_mol", fs::path(SUITE_BIN_DIR) / "zolk", molecule}) {
        struct stat st {};
        if (stat(p.c_str(), &st) == 0)
            s += std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
                 std::to_string(st.st_size) + ";";
    }
    return s;
}

// The route made in the working directory; false when a step failed.
inline bool make(const fs::path& molecule, const std::optional<std::string>& zolk_options) {
    write_text("INPUT.MRV", "*INP\nTESSO \n*END\n");
    if (run_child({{"morvidel"}, molecule.string(), "morvidel.output", "morvidel.err"}) != 0) return false;
    if (run_child({{"sh", "script_tesso"}, "", "script.out", "script.err"}) != 0) return false;
    if (!zolk_options) return true;
    if (!zolk_options->empty()) write_text("INPUT.ZOL", "*ZOL\n" + *zolk_options + "*END\n");
    return run_child({{"zolk"}, "", "zolk.output", "zolk.err"}) == 0;
}

// A folder of the route name that no test uses: a route of an older build, or one that a
// test program no longer running began (killed while it made it, or kept after a failure).
inline bool stale(const std::string& file, const std::string& name) {
    if (file.rfind(name + "-", 0) == 0) return true;
    if (file.rfind(name + ".tmp-", 0) != 0) return false;
    const std::string pid = file.substr(name.size() + 5);
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9) return true;
    return ::kill(static_cast<pid_t>(std::stol(pid)), 0) != 0 && errno == ESRCH;
}

// The route's folder in the build tree, made under a lock when missing; nothing when this
// user cannot share the build tree's routes (another user's folder that this one cannot
// read or write, as that user's umask made it). Folders, locks and files are made as the
// umask allows, so that the users of a group share them.
inline std::optional<fs::path> shared_route(const std::string& molecule, const std::string& name,
                                            const fs::path& input, const std::optional<std::string>& zolk_options) {
    const fs::path root = fs::path(SUITE_BIN_DIR).parent_path() / "test-routes";
    const fs::path dir = root / (name + "-" + std::to_string(std::hash<std::string>{}(stamp(input))));
    std::error_code ec;
    fs::create_directories(root, ec);
    const int lock = ::open((root / (name + ".lock")).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (lock < 0) return std::nullopt;
    struct Unlock {
        int fd;
        ~Unlock() { ::close(fd); }
    } unlock{lock};
    if (::flock(lock, LOCK_EX) != 0) return std::nullopt;
    if (fs::exists(dir, ec)) {
        if (::access(dir.c_str(), R_OK | X_OK) != 0) return std::nullopt;
        return dir;
    }
    for (const auto& e : fs::directory_iterator(root, ec))
        if (stale(e.path().filename().string(), name)) fs::remove_all(e.path(), ec);
    const fs::path tmp = root / (name + ".tmp-" + std::to_string(::getpid()));
    if (::mkdir(tmp.c_str(), 0777) != 0) return std::nullopt;  // not mkdtemp: that makes it private
    const fs::path back = fs::current_path();
    fs::current_path(tmp);
    const bool ok = make(input, zolk_options);
    fs::current_path(back);
    if (!ok) {
        ADD_FAILURE() << "the route failed for " << molecule << " in " << tmp.string();
        return tmp;
    }
    fs::rename(tmp, dir);
    return dir;
}

}  // namespace route_detail

// The directory of the route on tests/data/<molecule> (a molecule input), through the
// transformation when zolk_options is given (its *ZOL lines; empty: no options file):
// the build tree's, or one of this process when this user cannot share those. A failed
// route is reported as a test failure and kept for this process only.
inline const fs::path& route_dir(const std::string& molecule,
                                 const std::optional<std::string>& zolk_options = std::nullopt) {
    static std::map<std::string, fs::path> known;
    const std::string name = name_of(molecule + (zolk_options ? "-zolk-" + *zolk_options : ""));
    auto it = known.find(name);
    if (it != known.end()) return it->second;

    const fs::path input = fs::path(SUITE_TEST_DATA) / molecule;
    if (const std::optional<fs::path> shared = route_detail::shared_route(molecule, name, input, zolk_options))
        return known.emplace(name, *shared).first->second;
    return known.emplace(name, cached_dir("route " + name, [&] {
                             if (!route_detail::make(input, zolk_options))
                                 ADD_FAILURE() << "the route failed for " << molecule << " in " << fs::current_path().string();
                         })).first->second;
}

// One program of a sequence run in the working directory, with its standard input.
struct Step {
    Step(const char* p, std::string in = "") : program(p), input(std::move(in)) {}
    const char* program;
    std::string input;
};

// Runs the steps in turn into last; every step but the last must succeed (a fatal test
// failure names the one that did not). A step still running after deadline seconds (0:
// none) is ended by SIGALRM.
inline void run_steps(const std::vector<Step>& steps, ProgramRun& last, unsigned deadline = 0) {
    for (size_t s = 0; s < steps.size(); ++s) {
        last = run_program(steps[s].program, steps[s].input, deadline);
        if (s + 1 < steps.size()) {
            ASSERT_EQ(last.status, 0) << steps[s].program << last.err;
        }
    }
}

// The frame of the run directory left dir clean: no marker, partial result or lock.
inline void expect_frame_clean(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        EXPECT_EQ(n.find(".RUNNING"), std::string::npos) << n << " left";
        EXPECT_EQ(n.find(".part"), std::string::npos) << n << " left";
        EXPECT_NE(n, support::LOCK_FILE) << "left";
    }
}

// Copies every file of a route into the working directory.
inline void copy_route(const std::string& molecule, const std::optional<std::string>& zolk_options = std::nullopt) {
    for (const auto& e : fs::directory_iterator(route_dir(molecule, zolk_options)))
        fs::copy_file(e.path(), e.path().filename(), fs::copy_options::overwrite_existing);
}

}  // namespace testing_common
