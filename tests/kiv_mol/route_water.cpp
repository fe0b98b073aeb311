// The suite's own route from a molecule to its SCF energy: the input generator writes
// the run script, and the script runs the integral program and kiv_mol.
#include "kiv_fixture.h"

namespace kivtest {
namespace {

class Route : public ::testing::TestWithParam<const char*> {};

TEST_P(Route, RunScriptGivesTheReferenceScf) {
    const fs::path data = fs::path(SUITE_TEST_DATA) / GetParam();
    const std::string ref = read_text((data / "reference.json").string());
    const int n = int(json_number(ref, "nbf")), nocc = int(json_number(ref, "nocc"));
    RunDir dir;
    testing_common::copy_route(std::string(GetParam()) + "/molecule.inp");

    // The terminal shows the integral program's listing and the SCF iterations only.
    std::string iterations;
    {
        std::istringstream listing(read_text("kiv_mol.output"));
        for (std::string line; std::getline(listing, line);)
            if (line.find("ITER ") != std::string::npos) iterations += line + "\n";
    }
    EXPECT_FALSE(iterations.empty());
    EXPECT_EQ(read_text("script.out"), read_text("pirnel.output") + iterations);
    EXPECT_EQ(read_text("script.err"), "");

    const Results r = read_results(n);
    EXPECT_EQ(r.nocc(), nocc);
    for (int i = 0; i < nocc; ++i) EXPECT_EQ(r.list1[i], r.list2[i]);
    auto energies = json_array(ref, "orbital_energies");
    EXPECT_NEAR(r.e0, json_number(ref, "nuclear_repulsion"), 1e-10);
    EXPECT_NEAR(r.etot, json_number(ref, "rhf_total"), 1e-9);
    EXPECT_NEAR(r.e1, json_number(ref, "one_electron"), 1e-9);
    EXPECT_NEAR(r.e2, json_number(ref, "two_electron"), 1e-9);
    EXPECT_NEAR(r.etot, r.e0 + r.e1 + r.e2, 1e-11);

    // Orthonormal orbitals in ascending energy that diagonalise the Fock matrix.
    const Mat s = read_matrix_file("OVERLAP", n);
    const Mat ctsc = congruence(r.c, s, n), ctfc = congruence(r.c, r.f, n);
    double worst_s = 0.0, worst_f = 0.0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            worst_s = std::max(worst_s, std::fabs(ctsc[i + j * n] - (i == j ? 1.0 : 0.0)));
            if (i != j) worst_f = std::max(worst_f, std::fabs(ctfc[i + j * n]));
        }
    EXPECT_LT(worst_s, 1e-10);
    EXPECT_LT(worst_f, 1e-9);
    ASSERT_EQ(int(energies.size()), n);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(ctfc[i + i * n], energies[i], 1e-9) << "orbital " << i + 1;

    // The energies in FOCK are those of the written orbitals over the route's integrals.
    double e1 = 0, e2 = 0;
    brute_energies(density(r.c, n, nocc), read_matrix_file("HAMILTO", n), file04_tensor(n), n, e1, e2);
    EXPECT_NEAR(r.e1, e1, 1e-10);
    EXPECT_NEAR(r.e2, e2, 1e-10);
}

INSTANTIATE_TEST_SUITE_P(Water, Route, ::testing::Values("water_sto3g", "water_ccpvdz"));

}  // namespace
}  // namespace kivtest
