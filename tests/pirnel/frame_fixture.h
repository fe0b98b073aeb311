#pragma once
// Shared pieces of the integral program's tests: a run of the program in process with
// its listing and stop text, the system file of a reference molecule, and the matrix
// files read back. Scratch directories and file helpers come from the common scaffolding.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/scratch.h"
#include "pirnel/pirnel.h"
#include "support/format.h"
#include "support/stop.h"
#include "support/textio.h"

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

// One shell of a test basis: L and (exponent, coefficient) pairs.
struct Shell {
    int L;
    std::vector<std::pair<double, double>> prims;
};
struct Atom {
    int Z;
    double x, y, z;
    std::vector<Shell> shells;
};

// Text of a system file for the given atoms, shells as given (the caller groups by L),
// with contracted coefficients referring to normalised primitives and renormalised so
// that the contraction is normalised, as the input generator stores them.
inline std::string system_text(const std::vector<Atom>& atoms) {
    std::string t = support::free_line({static_cast<int>(atoms.size())}) + "\n";
    for (const auto& a : atoms) {
        t += support::format("(I3,I6,3F20.12)", {a.Z, static_cast<int>(a.shells.size()), a.x, a.y, a.z});
        for (const auto& s : a.shells) {
            t += support::format("(2I6)", {s.L, static_cast<int>(s.prims.size())});
            std::vector<double> c;
            for (const auto& p : s.prims) c.push_back(p.second);
            if (s.prims.size() > 1) {
                const double e = s.L + 1.5;
                double S = 0.0;
                for (size_t i = 0; i < c.size(); ++i)
                    for (size_t j = 0; j < c.size(); ++j) {
                        const double ai = s.prims[i].first, aj = s.prims[j].first;
                        S += c[i] * c[j] * std::pow(2 * ai, e / 2) * std::pow(2 * aj, e / 2) / std::pow(ai + aj, e);
                    }
                for (double& x : c) x /= std::sqrt(S);
            }
            for (size_t i = 0; i < c.size(); ++i)
                t += support::format("(F24.12,F20.12)", {s.prims[i].first, c[i]});
        }
    }
    return t;
}

// The molecule of a reference folder (molecule.inp), its shells grouped by L per atom.
inline std::vector<Atom> read_molecule(const std::string& name) {
    support::TextReader in;
    in.open_or_fail(std::string(SUITE_TEST_DATA) + "/" + name + "/molecule.inp");
    int natom = 0;
    in.read(natom);
    std::vector<Atom> atoms;
    for (int a = 0; a < natom; ++a) {
        Atom at{};
        int nsh = 0;
        in.read(at.Z, nsh, at.x, at.y, at.z);
        std::vector<Shell> shells;
        for (int s = 0; s < nsh; ++s) {
            Shell sh{};
            int np = 0;
            in.read(sh.L, np);
            for (int i = 0; i < np; ++i) {
                double e = 0, c = 0;
                in.read(e, c);
                sh.prims.push_back({e, c});
            }
            shells.push_back(sh);
        }
        for (int L = 0; L <= 5; ++L)
            for (const auto& sh : shells)
                if (sh.L == L) at.shells.push_back(sh);
        atoms.push_back(at);
    }
    return atoms;
}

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
