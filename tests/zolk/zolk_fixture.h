#pragma once
// Shared pieces of the transformation tests: the inputs of a molecule made once by the
// suite's own route (generator, integral program, SCF), a run directory holding
// them, the program run, FILE53 read back, and the plain four-index transformation that
// the MO integrals are checked against.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "common/integrals.h"
#include "common/reference.h"
#include "common/route.h"
#include "common/scratch.h"

namespace zolktest {

namespace fs = std::filesystem;
using testing_common::CoutCapture;
using testing_common::ProgramRun;
using testing_common::read_file;
using testing_common::RunDir;
using testing_common::write_text;

inline const char* const ROUTE_FILES[] = {"SYSTEM.TESSO", "VECTOR", "FOCK", "OVERLAP", "KINETIC", "HAMILTO", "FILE04"};

// Molecule inputs below tests/data.
inline std::string water_ccpvdz() { return "water_ccpvdz/molecule.inp"; }
// Water with extra hand-made shells: 62 functions, the smallest basis of the direct-access path.
inline std::string water62() { return "zolk/water62.inp"; }

// Copies the route's files of a molecule into the working directory.
inline void copy_inputs(const std::string& molecule_inp) {
    const fs::path& from = testing_common::route_dir(molecule_inp);
    for (const char* f : ROUTE_FILES) fs::copy_file(from / f, f, fs::copy_options::overwrite_existing);
}

inline ProgramRun run_zolk(const std::string& options) {
    write_text("INPUT.ZOL", "*ZOL\n" + options + "*END\n");
    return testing_common::run_program("zolk");
}

using Entry = testing_common::Integral;
using testing_common::read_integral_file;
using testing_common::Tensor;

// The AO integrals of FILE04 kept by the input threshold (stored value at least thre1),
// with their weights undone, in all eight arrangements.
inline Tensor ao_tensor(int n, double thre1 = 1.0e-10) {
    std::vector<Entry> kept;
    for (const Entry& e : read_integral_file(4))
        if (std::fabs(e.v) >= thre1) kept.push_back(e);
    return testing_common::tensor_of(kept, n, true);
}

// Orbitals of VECTOR normalised over OVERLAP, c[k-1 + (i-1) n] = C(k, i); and NOCC.
struct Orbitals {
    int n = 0, nocc = 0;
    std::vector<double> c;
    double operator()(int k, int i) const { return c[(k - 1) + size_t(i - 1) * n]; }
};

using testing_common::read_matrix_file;

inline Orbitals orbitals(int n, bool normalise = true) {
    const testing_common::ScfFiles scf = testing_common::read_scf_files(n);
    Orbitals o{n, scf.nocc(), scf.c};
    const std::vector<double> s = read_matrix_file("OVERLAP", n);
    for (int i = 1; i <= n && normalise; ++i) {
        double norm = 0.0;
        for (int k = 1; k <= n; ++k)
            for (int l = 1; l <= n; ++l) norm += o(k, i) * s[(k - 1) + size_t(l - 1) * n] * o(l, i);
        for (int k = 1; k <= n; ++k) o.c[(k - 1) + size_t(i - 1) * n] /= std::sqrt(norm);
    }
    return o;
}

// C^T A C of an n x n matrix by columns.
inline std::vector<double> congruence(const std::vector<double>& a, const Orbitals& c) {
    return testing_common::congruence(c.c, a, c.n);
}

// The plain four-index transformation.
inline Tensor mo_tensor(const Tensor& ao, const Orbitals& c) { return testing_common::transform(ao, c.c); }

using testing_common::number_after;

inline bool exists(const char* f) { return fs::exists(f); }

}  // namespace zolktest
