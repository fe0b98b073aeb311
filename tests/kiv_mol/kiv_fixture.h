#pragma once
// Shared pieces of the kiv_mol tests: a run directory, the programs, the reference values,
// the result files read back, and a small molecule with hand-made integrals.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/basis.h"
#include "common/integrals.h"
#include "common/reference.h"
#include "common/route.h"
#include "common/scratch.h"

namespace kivtest {

namespace fs = std::filesystem;

using testing_common::json_array;
using testing_common::json_number;
using testing_common::read_matrix_file;
using testing_common::RunDir;
using testing_common::run_child;
using testing_common::write_text;
inline std::string read_text(const std::string& name) { return testing_common::read_file(name); }

// Square matrices by columns, 0-based (n x n).
using Mat = std::vector<double>;

// "VECTOR" and "FOCK" read the way the later programs read them.
using Results = testing_common::ScfFiles;
inline Results read_results(int n) { return testing_common::read_scf_files(n); }

inline double weight(int i, int j, int k, int l) { return testing_common::symmetry_weight(i, j, k, l); }

// A canonical quadruple with its plain value.
using Quad = testing_common::Integral;

// The full tensor (pq|rs) at t[p + n (q + n (r + n s))] of plain canonical quadruples.
inline Mat full_tensor(const std::vector<Quad>& quads, int n) { return testing_common::tensor_of(quads, n, false).v; }

// The full tensor of FILE04 in the working directory.
inline Mat file04_tensor(int n) { return testing_common::tensor_of(testing_common::read_integral_file(4), n, true).v; }

// Closed-shell energies of a density D (2 C_occ C_occ^T) by brute force over the tensor:
// E1 = sum D h, E2 = 1/2 sum D(p,q) D(r,s) [(pq|rs) - (pr|qs)/2].
inline void brute_energies(const Mat& d, const Mat& h, const Mat& t, int n, double& e1, double& e2) {
    e1 = 0.0;
    e2 = 0.0;
    const size_t N = n;
    for (size_t i = 0; i < N * N; ++i) e1 += d[i] * h[i];
    for (size_t s = 0; s < N; ++s)
        for (size_t r = 0; r < N; ++r)
            for (size_t q = 0; q < N; ++q)
                for (size_t p = 0; p < N; ++p) {
                    const double pqrs = t[p + N * (q + N * (r + N * s))];
                    const double prqs = t[p + N * (r + N * (q + N * s))];
                    e2 += 0.5 * d[p + N * q] * d[r + N * s] * (pqrs - 0.5 * prqs);
                }
}

inline Mat density(const Mat& c, int n, int nocc) {
    Mat d(n * n, 0.0);
    for (int q = 0; q < n; ++q)
        for (int p = 0; p < n; ++p)
            for (int i = 0; i < nocc; ++i) d[p + q * n] += 2.0 * c[p + i * n] * c[q + i * n];
    return d;
}

using testing_common::congruence;

// H2 in a minimal basis at R = 1.4 bohr with the rounded integrals of the textbook
// example: symmetry fixes the occupied orbital (1 + 2)/sqrt(2 (1 + S)), so the SCF
// energy follows in closed form.
struct H2 {
    static constexpr double R = 1.4, S12 = 0.6593, H11 = -1.1204, H12 = -0.9584;
    static constexpr double I1111 = 0.7746, I1112 = 0.4441, I1122 = 0.5697, I1212 = 0.2970;
    static std::vector<Quad> quads() {
        return {{1, 1, 1, 1, I1111}, {1, 1, 1, 2, I1112}, {1, 1, 2, 2, I1122},
                {1, 2, 1, 2, I1212}, {1, 2, 2, 2, I1112}, {2, 2, 2, 2, I1111}};
    }
    static double electronic_energy() {
        const double n2 = 1.0 / (2.0 * (1.0 + S12));
        const double hgg = 2.0 * n2 * (H11 + H12);
        const double jgg = n2 * n2 * (2 * I1111 + 2 * I1122 + 8 * I1112 + 4 * I1212);
        return 2.0 * hgg + jgg;
    }
    // The run directory files of this molecule (FILE04 through the integral-file layer).
    static void write_files() {
        const testing_common::Shell s{0, {{1.24, 0.4216345}}};
        write_text("SYSTEM.TESSO", testing_common::system_text({{1, 0.0, 0.0, 0.0, {s}}, {1, 0.0, 0.0, R, {s}}}));
        write_text("GUESS", "E\n 2 0\n 2 2\n");
        write_text("OVERLAP", "    1    1        1.000000000000\n    2    1        0.659300000000\n"
                              "    2    2        1.000000000000\n");
        write_text("HAMILTO", "    1    1       -1.120400000000\n    2    1       -0.958400000000\n"
                              "    2    2       -1.120400000000\n");
        write_file04(quads());
    }
    static void write_file04(std::vector<Quad> q) {
        for (Quad& e : q) e.v *= weight(e.i, e.j, e.k, e.l);
        testing_common::write_integral_file(4, q);
    }
};

}  // namespace kivtest
