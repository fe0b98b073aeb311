#pragma once
// Shared pieces of the integral program's tests: a run of the program in process with
// its listing and stop text, the system file of a reference molecule, and the matrix
// files read back. Scratch directories and file helpers come from the common scaffolding.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/basis.h"
#include "common/scratch.h"
#include "pirnel/pirnel.h"
#include "support/format.h"
#include "support/stop.h"

namespace pirtest {

namespace fs = std::filesystem;
using testing_common::CoutCapture;
using testing_common::lines_of;
using testing_common::read_file;
using testing_common::RunDir;
using testing_common::write_text;

// Listing and stop text of one run of PIRNEL in the current directory.
struct RunResult {
    std::string out;
    std::string stop;
    std::string reason;  // of the stop, for standard error
    bool stopped = false;
    bool io_error = false;
    std::string error;
};

inline RunResult run_pirnel() {
    RunResult r;
    CoutCapture listing;
    try {
        pirnel::PIRNEL();
    } catch (const support::Stop& s) {
        r.stopped = true;
        r.stop = s.text();
        r.reason = s.reason();
    } catch (const support::IoError& e) {
        r.io_error = true;
        r.error = e.what();
    }
    r.out = listing.text();
    return r;
}

// Options file with the block *PIR holding the given lines.
inline void write_options(const std::vector<std::string>& keys) {
    std::string t = "*PIR\n";
    for (const auto& k : keys) t += k + "\n";
    t += "*END\n";
    write_text("INPUT.PIR", t);
}

// The two-electron step with the threshold 0, which the options file refuses: every
// integral is kept, the zeros of symmetry included. The program first reads the system
// file and the given options without its two-electron step; the step's listing is returned.
inline std::string twoint_keeping_every_integral(std::vector<std::string> options) {
    options.push_back("NOBIEL");
    write_options(options);
    pirnel::reset_model();
    const RunResult r = run_pirnel();
    EXPECT_EQ(r.stop, "") << r.error;
    pirnel::OPT.THRESH = 0.0;
    pirnel::OPT.BIEL = true;
    CoutCapture listing;
    pirnel::TWOINT();
    return listing.text();
}

using testing_common::Atom;
using testing_common::normalised;
using testing_common::read_molecule;
using testing_common::Shell;
using testing_common::system_text;

// A MATLINE file read back as a full symmetric n x n matrix (row-major); omitted
// elements are zero. Lines must be I >= J, each element at most once.
inline std::vector<double> read_matrix(const std::string& file, int n) {
    std::vector<double> m(static_cast<size_t>(n) * n, 0.0);
    std::ifstream in(file);
    EXPECT_TRUE(in.is_open()) << file;
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_EQ(line.size(), 32u) << file << ": " << line;
        const int i = std::stoi(line.substr(0, 5)), j = std::stoi(line.substr(5, 5));
        const double x = std::stod(line.substr(10));
        EXPECT_GE(i, j) << file;
        EXPECT_GE(j, 1);
        EXPECT_LE(i, n);
        if (i < 1 || j < 1 || i > n || j > n) continue;
        EXPECT_EQ(m[(i - 1) * n + (j - 1)], 0.0) << file << " repeats " << i << "," << j;
        m[(i - 1) * n + (j - 1)] = x;
        m[(j - 1) * n + (i - 1)] = x;
    }
    return m;
}

inline double frobenius(const std::vector<double>& m) {
    double s = 0.0;
    for (double x : m) s += x * x;
    return std::sqrt(s);
}

}  // namespace pirtest
