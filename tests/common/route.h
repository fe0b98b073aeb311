#pragma once
// The suite's route on a molecule of tests/data: the input generator with TESSO, the run
// script it writes (integrals and SCF) and, when asked, the transformation. A route is made
// once per build of the programs and shared by every test process of the build tree (ctest
// runs them side by side): the first process makes it under a lock, the others wait for
// it, and each test copies what it needs into its own directory.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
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

// A lock on the file, held while it lives. The file is opened for reading only, and made
// readable and writable as the umask allows, so that the users of a group share the build
// tree's routes.
class Lock {
public:
    explicit Lock(const fs::path& file) : fd_(::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666)) {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) {
            const int e = errno;
            if (fd_ >= 0) ::close(fd_);
            throw std::runtime_error("the test cannot lock " + file.string() + ": " + std::strerror(e));
        }
    }
    ~Lock() { ::close(fd_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    int fd_;
};

// A folder made as the umask allows (mkdtemp would make it private to this user).
inline void make_shared_dir(const fs::path& dir) {
    if (::mkdir(dir.c_str(), 0777) != 0) {
        const int e = errno;
        throw std::runtime_error("the test cannot make the route folder " + dir.string() + ": " + std::strerror(e));
    }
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

}  // namespace route_detail

// The directory of the route on tests/data/<molecule> (a molecule input), through the
// transformation when zolk_options is given (its *ZOL lines; empty: no options file).
// A failed route is reported as a test failure and kept for this process only.
inline const fs::path& route_dir(const std::string& molecule,
                                 const std::optional<std::string>& zolk_options = std::nullopt) {
    static std::map<std::string, fs::path> known;
    const std::string name = name_of(molecule + (zolk_options ? "-zolk-" + *zolk_options : ""));
    auto it = known.find(name);
    if (it != known.end()) return it->second;

    const fs::path input = fs::path(SUITE_TEST_DATA) / molecule;
    const fs::path root = fs::path(SUITE_BIN_DIR).parent_path() / "test-routes";
    fs::create_directories(root);
    const fs::path dir = root / (name + "-" + std::to_string(std::hash<std::string>{}(route_detail::stamp(input))));
    route_detail::Lock lock(root / (name + ".lock"));
    fs::path found = dir;
    if (!fs::exists(dir)) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(root))
            if (route_detail::stale(e.path().filename().string(), name)) fs::remove_all(e.path(), ec);
        const fs::path tmp = root / (name + ".tmp-" + std::to_string(::getpid()));
        route_detail::make_shared_dir(tmp);
        const fs::path back = fs::current_path();
        fs::current_path(tmp);
        const bool ok = route_detail::make(input, zolk_options);
        fs::current_path(back);
        if (ok) {
            fs::rename(tmp, dir);
        } else {
            ADD_FAILURE() << "the route failed for " << molecule << " in " << tmp;
            found = tmp;
        }
    }
    return known.emplace(name, found).first->second;
}

// One program of a sequence run in the working directory, with its standard input.
struct Step {
    Step(const char* p, std::string in = "") : program(p), input(std::move(in)) {}
    const char* program;
    std::string input;
};

// Runs the steps in turn into last; every step but the last must succeed (a fatal test
// failure names the one that did not).
inline void run_steps(const std::vector<Step>& steps, ProgramRun& last) {
    for (size_t s = 0; s < steps.size(); ++s) {
        last = run_program(steps[s].program, steps[s].input);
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
