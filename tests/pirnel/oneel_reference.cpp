// One-electron matrices of the reference molecules against the values of an
// established package: norms of S, T, V, H and the dipole matrices, and the overlap
// eigenvalues, read back from the matrix files the program writes.
#include <algorithm>
#include <regex>

#include "common/reference.h"
#include "frame_fixture.h"
#include "support/symeig.h"

namespace pirtest {
namespace {

using testing_common::json_array;
using testing_common::json_number;

// The tolerance is relative: for a reference value of 2.5 the result may differ by at most
// 2.5e-10, and a reference value of exactly zero demands an exact match.
void expect_rel(double got, double want, const std::string& what) {
    EXPECT_NEAR(got, want, 1e-10 * std::fabs(want)) << what;
}

class ReferenceMolecule : public ::testing::TestWithParam<const char*> {};

// Each parameter is a directory under SUITE_TEST_DATA holding reference.json and the molecule,
// which is normalised and written as SYSTEM.TESSO.
TEST_P(ReferenceMolecule, OneElectronMatricesMatchReference) {
    const std::string name = GetParam();
    const std::string ref = read_file(std::string(SUITE_TEST_DATA) + "/" + name + "/reference.json");
    const int n = static_cast<int>(json_number(ref, "nbf"));

    RunDir dir;
    write_text("SYSTEM.TESSO", system_text(normalised(read_molecule(name))));
    write_options({"NOBIEL"});
    const RunResult run = run_pirnel();
    ASSERT_TRUE(run.stopped) << run.error;
    ASSERT_EQ(run.stop, "");
    // The basis count must match the reference before any matrix file is read with n rows.
    ASSERT_EQ(pirnel::BAS.NBAS, n);

    const auto S = read_matrix("OVERLAP", n), T = read_matrix("KINETIC", n), H = read_matrix("HAMILTO", n);
    std::vector<double> V(H.size());
    // HAMILTO holds T plus V, so the attraction matrix is recovered element by element as H minus
    // T.
    for (size_t i = 0; i < H.size(); ++i) V[i] = H[i] - T[i];

    // Starting the key searches at this offset makes them find the keys inside the
    // integral_invariants section; the dipole keys x, y and z are found the same way, after
    // dipole_frobenius.
    const size_t inv = ref.find("integral_invariants");
    expect_rel(frobenius(S), json_number(ref, "S_frobenius", inv), "S");
    expect_rel(frobenius(T), json_number(ref, "T_frobenius", inv), "T");
    expect_rel(frobenius(V), json_number(ref, "V_frobenius", inv), "V");
    expect_rel(frobenius(H), json_number(ref, "H_frobenius", inv), "H");

    const size_t dip = ref.find("dipole_frobenius");
    expect_rel(frobenius(read_matrix("DIPOL_X", n)), json_number(ref, "x", dip), "dipole x");
    expect_rel(frobenius(read_matrix("DIPOL_Y", n)), json_number(ref, "y", dip), "dipole y");
    expect_rel(frobenius(read_matrix("DIPOL_Z", n)), json_number(ref, "z", dip), "dipole z");

    std::vector<double> a(S), w(n), z(static_cast<size_t>(n) * n), f1(n), f2(n);
    int ierr = 0;
    support::SYMEIG(n, n, a.data(), w.data(), 0, z.data(), f1.data(), f2.data(), ierr);
    ASSERT_EQ(ierr, 0);
    // The eigenvalues are sorted ascending so they can be compared index by index with the
    // reference list.
    std::sort(w.begin(), w.end());
    const auto want = json_array(ref, "S_eigenvalues");
    ASSERT_EQ(want.size(), w.size());
    for (int i = 0; i < n; ++i) expect_rel(w[i], want[i], "overlap eigenvalue " + std::to_string(i + 1));

    // no two-electron step was asked for
    EXPECT_FALSE(fs::exists("FILE04"));
}

INSTANTIATE_TEST_SUITE_P(Molecules, ReferenceMolecule, ::testing::Values("water_sto3g", "water_ccpvdz"));

}  // namespace
}  // namespace pirtest
