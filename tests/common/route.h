#pragma once
// The suite's route on a molecule of tests/data: the input generator with TESSO, the run
// script it writes (integrals and SCF) and, when asked, the transformation. A route is made
// once per build of the programs and shared by every test process of the build tree (ctest
// runs them side by side): the first process makes it under a lock, the others wait for
// it, and each test copies what it needs into its own directory.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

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
    const int lock = open((root / (name + ".lock")).c_str(), O_RDWR | O_CREAT, 0644);
    flock(lock, LOCK_EX);
    fs::path found = dir;
    if (!fs::exists(dir)) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(root))  // routes of an older build
            if (e.path().filename().string().rfind(name + "-", 0) == 0) fs::remove_all(e.path(), ec);
        std::string templ = (root / (name + ".tmp-XXXXXX")).string();
        const fs::path tmp = mkdtemp(templ.data());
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
    flock(lock, LOCK_UN);
    close(lock);
    return known.emplace(name, found).first->second;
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
