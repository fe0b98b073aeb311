// Reading the system file, the starting occupations and the matrix files.
#include "kiv_fixture.h"
#include "kiv_mol/kiv_mol.h"

namespace kivtest {
namespace {

using kiv_mol::KIV;

// The shared reader refuses damaged files; the SCF also needs an occupied and a virtual orbital.
TEST(Guess, RefusedAsTheProgramsFailure) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"E\n 2 2 0\n 2 2 2\n", nullptr},
        {"E\n 0 0 0\n 2 2 2\n", "GUESS: no doubly occupied orbital"},
        {"E\n 2 2 2\n 2 2 2\n", "GUESS: all 3 orbitals doubly occupied"},
        {"E\n 2 x 0\n 2 2 2\n", "GUESS, line 2: \"x\" is not an integer"},
    };
    for (const Case& c : cases) {
        std::istringstream s(c.text);
        support::TextReader in(s, "GUESS");
        try {
            EXPECT_EQ(kiv_mol::read_guess(in, 3), 2);
            EXPECT_EQ(c.message, nullptr) << "taken: " << c.text;
        } catch (const kiv_mol::Failure& f) {
            ASSERT_NE(c.message, nullptr) << f.what();
            EXPECT_NE(std::string(f.what()).find(c.message), std::string::npos) << f.what();
        }
    }
}

// Oxygen with s, p and d shells (a Slater-route shell line has a third integer), a ghost
// centre with one s shell, and a proton 2 bohr from the oxygen.
const char* SYSTEM =
    " 3\n"
    "  8     3    0.000000000000    0.000000000000    0.000000000000\n"
    "     0     2     1\n   10.0  0.5\n    1.0  0.6\n"
    "     1     1     2\n    1.0  1.0\n"
    "     2     1     3\n    0.8  1.0\n"
    "  0     1    0.000000000000    0.000000000000    1.000000000000\n"
    "     0     1\n    0.5  1.0\n"
    "  1     1    0.000000000000    0.000000000000    2.000000000000\n"
    "     0     1\n    0.5  1.0\n";

TEST(System, CountsSphericalFunctionsAndRepulsionOfChargedNuclei) {
    std::istringstream s(SYSTEM);
    support::TextReader in(s, "SYSTEM.TESSO");
    kiv_mol::read_system(in);
    EXPECT_EQ(KIV.NATOM, 3);
    EXPECT_EQ(KIV.NBAS, 1 + 3 + 5 + 1 + 1);
    EXPECT_EQ(kiv_mol::nuclear_repulsion(), 8.0 * 1.0 / 2.0);  // the ghost adds nothing
}

TEST(System, RefusesWhatDoesNotFit) {
    std::string many_functions = " 1\n  8  41  0.0 0.0 0.0\n";
    for (int s = 0; s < 41; ++s) many_functions += " 2 1\n 1.0 1.0\n";  // 205 functions
    std::string many_atoms = " 67\n";
    for (int a = 0; a < 67; ++a) many_atoms += " 1 1 0.0 0.0 " + std::to_string(a) + ".0\n 0 1\n 1.0 1.0\n";
    const std::string bad[] = {
        many_functions,
        many_atoms,
        " 1\n  8  1  0.0 0.0 0.0\n -1 1\n 1.0 1.0\n",                                // negative L
        " 2\n  1  1  0.0 0.0 0.0\n 0 1\n 1.0 1.0\n  1  1  0.0 0.0 0.0\n 0 1\n 1.0 1.0\n",  // one place
        " 1\n  8  0  0.0 0.0 0.0\n",                                                 // no functions
    };
    for (const std::string& text : bad) {
        std::istringstream s(text);
        support::TextReader in(s, "SYSTEM.TESSO");
        EXPECT_THROW(
            {
                kiv_mol::read_system(in);
                kiv_mol::nuclear_repulsion();
            },
            kiv_mol::Failure)
            << text.substr(0, 60);
    }
}

TEST(MatrixFile, FillsBothTrianglesAndOmittedElementsAreZero) {
    static kiv_mol::Matrix m;
    m(1, 3) = 99.0;  // left from an earlier matrix
    std::istringstream s("    1    1        1.000000000000\n    3    2       -0.250000000000\n"
                         "    2    2        1.000000000000\n    3    3        1.0D0\n");
    support::TextReader in(s, "OVERLAP");
    kiv_mol::read_matrix(in, 3, m);
    EXPECT_EQ(m(3, 2), -0.25);
    EXPECT_EQ(m(2, 3), -0.25);
    EXPECT_EQ(m(1, 3), 0.0);
    EXPECT_EQ(m(3, 1), 0.0);
    EXPECT_EQ(m(3, 3), 1.0);
}

TEST(MatrixFile, RefusesElementsBeyondTheFunctionCountAndBadLines) {
    for (const char* text : {"    4    1        0.5\n", "    1    0        0.5\n", "    2    1        x\n", "    2    1\n"}) {
        static kiv_mol::Matrix m;
        std::istringstream s(text);
        support::TextReader in(s, "HAMILTO");
        EXPECT_THROW(kiv_mol::read_matrix(in, 3, m), kiv_mol::Failure) << text;
    }
}

}  // namespace
}  // namespace kivtest
