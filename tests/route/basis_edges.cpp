// Unusual but sound basis sets on the whole route: tight primitives whose normalisation
// constants fill their columns in the system file, a Fock matrix whose rounding lies above
// the usual convergence criterion, and nearly dependent functions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/route.h"

namespace {

namespace fs = std::filesystem;
using testing_common::ProgramRun;
using testing_common::read_file;
using testing_common::RunDir;
using testing_common::Step;
using testing_common::write_text;

// H2 (1.4 bohr along z from z0) with an s of exponent 1 on each atom, and one more shell
// ("L 1\nexponent 1.0\n") on the first atom, or on both.
std::string h2(const std::string& shell, bool on_both = false, double z0 = 0.0) {
    const std::string z = std::to_string(z0), z2 = std::to_string(z0 + 1.4);
    return "2\n1 2 0.0 0.0 " + z + "\n0 1\n1.0 1.0\n" + shell + (on_both ? "1 2" : "1 1") + " 0.0 0.0 " + z2 +
           "\n0 1\n1.0 1.0\n" + (on_both ? shell : "");
}

// A single tight primitive's normalisation constant reaches 1.0D6 (or a position 5.0D6
// bohr) and fills the 20 columns of its field: the system file still reads back, and the
// integral program and the SCF run on it. From 1.0D7 the constant does not fit: refused,
// naming it.
TEST(TightPrimitives, SystemFileReadsBackAndTheRouteRuns) {
    struct Case {
        const char* name;
        std::string molecule;
        const char* pirnel_options;  // CARTES for g; kiv_mol then has no spherical files
        const char* refusal = nullptr;  // a part of the refusing program's line on standard error
        const char* refused_by = "morvidel";
    } cases[] = {
        {"p exponent 1.0D5", h2("1 1\n1.0D5 1.0\n"), ""},
        {"d exponent 5.0D3", h2("2 1\n5.0D3 1.0\n"), ""},
        {"f exponent 700", h2("3 1\n700.0 1.0\n"), ""},
        {"g exponent 200", h2("4 1\n200.0 1.0\n"), "CARTES\n"},
        {"position 5.0D6 bohr", h2("0 1\n0.5 1.0\n", false, 5.0e6), ""},
        {"p exponent 3.1D5", h2("1 1\n3.1D5 1.0\n"), "",
         "the primitive of exponent 3.1E+05 on atom 1 has the normalised coefficient 1.0426587812130984E+07"},
        // kinetic energy integrals of 1.5D8 fill the columns of the matrix files; from 1.0D9
        // they do not fit
        {"s exponent 1.0D8", h2("0 1\n1.0D8 1.0\n"), ""},
        {"s exponent 1.0D9", h2("0 1\n1.0D9 1.0\n"), "",
         "VALUE TOO LARGE FOR ITS COLUMN IN FILE <HAMILTO> -- PIRNEL STOPPED: the element (2,2) is 0.1500E+10",
         "pirnel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunDir dir("tight");
        write_text("INPUT.MRV", "*INP\nTESSO \n*END\n");
        write_text("INPUT.PIR", std::string("*PIR\n") + c.pirnel_options + "*END\n");
        std::vector<Step> steps = {{"morvidel", c.molecule}};
        const bool full = !c.refusal;
        if (full || std::string(c.refused_by) == "pirnel") steps.push_back({"pirnel"});
        if (full && !*c.pirnel_options) steps.push_back({"kiv_mol"});
        ProgramRun last;
        testing_common::run_steps(steps, last);
        if (c.refusal) {
            EXPECT_EQ(last.status, 1);
            EXPECT_NE(last.err.find(c.refusal), std::string::npos) << last.err;
            EXPECT_FALSE(fs::exists(std::string(c.refused_by) == "pirnel" ? "OVERLAP" : "SYSTEM.TESSO"));
            continue;
        }
        EXPECT_EQ(last.status, 0) << last.err;
        EXPECT_TRUE(fs::exists(*c.pirnel_options ? "FILE04" : "VECTOR"));
    }
}

// An s of exponent 1.0D6 on oxygen: the commutator FDS - SDF settles at 2 to 4.5D-10, the
// rounding of Fock elements of 1.5D6 hartree. The SCF converges, to the reference energy.
TEST(TightPrimitives, ScfConvergesAboveTheRoundingOfTheFockMatrix) {
    RunDir dir("tight-s");
    testing_common::copy_route("water_ccpvdz_tight_s/molecule.inp");
    const std::string listing = read_file("kiv_mol.output");
    ASSERT_NE(listing.find(" SCF CONVERGED IN "), std::string::npos) << read_file("script.err");
    EXPECT_NEAR(testing_common::number_after(listing, " TOTAL ENERGY "), -76.02157612043, 1e-9);
}

// Nearly dependent functions (two s of exponents 1 and 1 + d on each atom): refused below
// 1.0D-10 with the eigenvalue, and an SCF that then fails says why.
TEST(NearlyDependentBasis, TheFailureNamesTheSmallestOverlapEigenvalue) {
    struct Case {
        const char* name;
        const char* second;
        std::string err;
    } cases[] = {
        {"eigenvalue 1.4D-11, refused", "1.00001",
         " KIV_MOL FAILED: OVERLAP: the smallest eigenvalue of the overlap matrix is 0.1429E-10: the basis "
         "functions are linearly dependent (or the file is damaged)\n"},
        {"eigenvalue 1.4D-9, not converged", "1.0001",
         "; the basis is nearly linearly dependent (smallest eigenvalue of the overlap 0.1370E-08)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunDir dir("near");
        write_text("INPUT.MRV", "*INP\nTESSO \n*END\n");
        const std::string molecule = h2(std::string("0 1\n") + c.second + " 1.0\n", true);
        ProgramRun last;
        testing_common::run_steps({{"morvidel", molecule}, {"pirnel"}, {"kiv_mol"}}, last);
        EXPECT_EQ(last.status, 1);
        EXPECT_TRUE(last.err.size() >= c.err.size() &&
                    last.err.compare(last.err.size() - c.err.size(), c.err.size(), c.err) == 0)
            << last.err;
        EXPECT_FALSE(fs::exists("VECTOR"));
    }
}

}  // namespace
