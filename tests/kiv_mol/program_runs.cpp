// The kiv_mol program in a run directory: its result files, and what a failed run leaves.
#include "kiv_fixture.h"

namespace kivtest {
namespace {

int run_kiv() { return run_child({{"kiv_mol"}, "", "kiv_mol.output", "kiv_mol.err"}); }

TEST(Program, H2WritesOrbitalsFockMatrixAndEnergies) {
    RunDir dir;
    H2::write_files();
    ASSERT_EQ(run_kiv(), 0) << read_text("kiv_mol.err");

    const Results r = read_results(2);
    EXPECT_EQ(r.nocc(), 1);
    EXPECT_EQ(r.list1[0], r.list2[0]);
    EXPECT_NEAR(r.e0, 1.0 / H2::R, 1e-15);
    EXPECT_NEAR(r.e1 + r.e2, H2::electronic_energy(), 1e-12);
    EXPECT_NEAR(r.etot, r.e0 + r.e1 + r.e2, 1e-14);
    // The orbitals and the Fock matrix as written reproduce the energies to full precision.
    const Mat s = {1.0, H2::S12, H2::S12, 1.0}, h = {H2::H11, H2::H12, H2::H12, H2::H11};
    double e1 = 0, e2 = 0;
    brute_energies(density(r.c, 2, 1), h, full_tensor(H2::quads(), 2), 2, e1, e2);
    EXPECT_NEAR(r.e1, e1, 1e-14);
    EXPECT_NEAR(r.e2, e2, 1e-14);
    const Mat ctsc = congruence(r.c, s, 2), ctfc = congruence(r.c, r.f, 2);
    EXPECT_NEAR(ctsc[0], 1.0, 1e-15);
    EXPECT_NEAR(ctsc[1], 0.0, 1e-15);
    EXPECT_NEAR(ctsc[3], 1.0, 1e-15);
    EXPECT_NEAR(ctfc[1], 0.0, 1e-10);
    EXPECT_LT(ctfc[0], ctfc[3]);  // occupied orbital first

    const std::string listing = read_text("kiv_mol.output");
    EXPECT_NE(listing.find(" Started KIV MOL;"), std::string::npos);
    EXPECT_NE(listing.find(" ITER    1 "), std::string::npos);
    EXPECT_NE(listing.find(" TOTAL ENERGY "), std::string::npos);
    EXPECT_NE(listing.find(" Finished KIV MOL;"), std::string::npos);
    EXPECT_EQ(read_text("kiv_mol.err"), "");
}

struct BadRun {
    const char* name;
    void (*spoil)();
    const char* message;  // part of what standard error says
    bool missing = false;  // an input missing: the run stops before it touches anything
};

const BadRun BAD_RUNS[] = {
    {"no system file", [] { fs::remove("SYSTEM.TESSO"); }, "SYSTEM.TESSO", true},
    {"no guess", [] { fs::remove("GUESS"); }, "GUESS", true},
    {"no overlap", [] { fs::remove("OVERLAP"); }, "OVERLAP", true},
    {"no core hamiltonian", [] { fs::remove("HAMILTO"); }, "HAMILTO", true},
    {"no integral file", [] { fs::remove("FILE04"); }, "FILE04", true},
    {"more occupied orbitals than functions", [] { write_text("GUESS", "E\n 2 2 2\n 2 2\n"); },
     "longer than NBAS"},
    {"overlap element beyond the functions",
     [] { write_text("OVERLAP", read_text("OVERLAP") + "    3    1        0.100000000000\n"); },
     "outside the NBAS = 2"},
    {"matrix files for fewer functions",
     [] {
         std::string s = read_text("SYSTEM.TESSO");
         s.replace(0, 3, " 3\n");
         write_text("SYSTEM.TESSO", s + "  1     1    0.0    0.0    2.8\n     0     1\n    1.24   1.0\n");
         write_text("GUESS", "E\n 2 0 0\n 2 2 2\n");
     },
     "no diagonal element for function 3"},
    {"integral beyond the functions", [] { H2::write_file04({{1, 1, 1, 3, 0.1}}); },
     "an index above the 2 basis functions"},
    {"integral file without electron repulsion", [] { H2::write_file04({{1, 1, 1, 1, 0.7746}}); },
     "no integral (ii|ii) for function 2"},
    {"integral not a finite number",
     [] { H2::write_file04({{1, 1, 1, 1, 0.7746}, {1, 1, 2, 2, std::nan("")}, {2, 2, 2, 2, 0.7746}}); },
     "FILE04: integral (1,1,2,2) is not a finite number"},
    {"integral file cut short", [] { fs::resize_file("FILE04", fs::file_size("FILE04") - 100); }, "FILE04"},
    {"malformed core hamiltonian", [] { write_text("HAMILTO", "    1    1       -1.12O4\n"); }, "HAMILTO, line 1"},
};

void PrintTo(const BadRun& run, std::ostream* os) { *os << run.name; }

class BadRuns : public ::testing::TestWithParam<BadRun> {};

// No orbitals, not even those of an earlier run (they would not belong to these
// integrals), a reason on standard error, and a status that a script can test. A missing
// input leaves the earlier orbitals as they were: the run did not begin.
TEST_P(BadRuns, EndWithAReasonAndNoResultFiles) {
    RunDir dir;
    H2::write_files();
    write_text("VECTOR", "from an earlier run\n");
    write_text("FOCK", "from an earlier run\n");
    GetParam().spoil();
    EXPECT_NE(run_kiv(), 0);
    EXPECT_EQ(fs::exists("VECTOR"), GetParam().missing);
    EXPECT_EQ(fs::exists("FOCK"), GetParam().missing);
    EXPECT_NE(read_text("kiv_mol.err").find(GetParam().message), std::string::npos) << read_text("kiv_mol.err");
}

INSTANTIATE_TEST_SUITE_P(Cases, BadRuns, ::testing::ValuesIn(BAD_RUNS),
                         [](const auto& info) { return testing_common::name_of(info.param.name); });

}  // namespace
}  // namespace kivtest
