// Molecule input: counts, normalisation, limits and refusals of the Gaussian reader.
#include <cmath>
#include <regex>

#include "core_helpers.h"
#include "support/format.h"

using namespace morvidel;
using namespace mrvtest;

namespace {

// For the normalisation constants expected below.
const double PI = std::acos(-1.0);

// One atom with the given shells; each shell is "L NPRIM" followed by its primitives.
std::string one_atom(int iz, const std::vector<std::string>& shells) {
    // Reader input: the atom count, then per atom "charge shells x y z" followed by its shells;
    // here one atom at the origin.
    std::string s = "1\n" + std::to_string(iz) + " " + std::to_string(shells.size()) +
                    " 0.0 0.0 0.0\n";
    // Shell text is appended as given, so each must end in a newline.
    for (const auto& sh : shells) s += sh;
    return s;
}

// n shells "L 1 / 1.0 1.0" of the same L on one atom of charge iz.
std::string many_shells(int iz, int n, int l = 0) {
    // Every shell has one primitive with exponent and coefficient 1.
    std::vector<std::string> sh(n, std::to_string(l) + " 1\n1.0 1.0\n");
    return one_atom(iz, sh);
}

// One contracted s shell of n primitives on a helium atom.
std::string long_shell(int n) {
    std::string s = "0 " + std::to_string(n) + "\n";
    // Exponents 0.1, 0.2, ... written by to_string with six decimals, each with coefficient 0.5.
    for (int k = 1; k <= n; ++k) s += std::to_string(0.1 * k) + " 0.5\n";
    return one_atom(2, {s});
}

// Norm of a contraction whose coefficients multiply normalised primitives: two such primitives of
// the same L overlap by (2 sqrt(a_i a_j)/(a_i + a_j))^(L + 3/2), written here as (4 a_i
// a_j)^(e/2)/(a_i + a_j)^e. Equal exponents give 1 per pair, so coefficients 0.5 and 0.5 sum to 4
// × 0.25 = 1.
double self_overlap(int l, const double* a, const double* c, int n) {
    const double e = l + 1.5;
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            s += c[i] * c[j] * std::pow(4.0 * a[i] * a[j], e / 2.0) / std::pow(a[i] + a[j], e);
    return s;
}

}  // namespace

TEST(CoreFactab, FactorialTables) {
    // fresh_state calls FACTAB, which fills the tables checked here.
    fresh_state();
    // The tables are offset by one: FACT[k] = (k-1)! and DFACT[k] = (k-1)!!, so 105 = 7!! is
    // DFACT[8]; index 0 is not checked.
    const double fact[] = {0, 1, 1, 2, 6, 24, 120, 720, 5040, 40320, 362880};
    const double dfact[] = {0, 1, 1, 2, 3, 8, 15, 48, 105};
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(FAC.FACT[k], fact[k]) << k;
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(FAC.DFACT[k], dfact[k]) << k;
}

TEST(CoreTables, ElementSymbolsAndLengths) {
    // Symbols are indexed by nuclear charge, 0 being "XX", and one-letter symbols carry a trailing
    // blank.
    EXPECT_STREQ(ELSYMB[0], "XX");
    EXPECT_STREQ(ELSYMB[1], "H ");
    EXPECT_STREQ(ELSYMB[8], "O ");
    EXPECT_STREQ(ELSYMB[17], "CL");
    EXPECT_STREQ(ELSYMB[26], "FE");
    EXPECT_STREQ(ELSYMB[92], "U ");
    // ELSLEN is the symbol's length without that blank, checked for each of the NELEM entries.
    for (int z = 0; z < NELEM; ++z) {
        ASSERT_EQ(std::string(ELSYMB[z]).size(), 2u) << z;
        EXPECT_EQ(ELSLEN[z], ELSYMB[z][1] == ' ' ? 1 : 2) << z;
    }
}

// Single primitives get their normalisation constant whatever was read; contractions
// come out with unit self-overlap.
TEST(CoreNormsh, NormalisedCoefficients) {
    // The single-primitive values follow N² = (2a/π)^(3/2) (4a)^L / (2L-1)!!; for the s case a =
    // 0.5 gives (1/π)^(3/4), and the coefficient read, 7.0 there, has no effect.
    struct Case {
        const char* name;
        std::string shell;
        std::vector<double> expected;  // empty: check unit self-overlap instead
    } cases[] = {
        {"s primitive", "0 1\n0.5 7.0\n", {std::pow(1.0 / PI, 0.75)}},
        {"p primitive", "1 1\n1.0 -3.0\n",
         {std::sqrt(std::pow(2.0, 2.5) * 2.0 / std::pow(PI, 1.5))}},
        // the constant that normalises x^L exp(-a r^2): (2L-1)!! = 3 for d and 105 for g
        {"d primitive", "2 1\n1.0 0.0\n",
         {std::sqrt(std::pow(2.0, 3.5) * 4.0 / (std::pow(PI, 1.5) * 3.0))}},
        {"g primitive", "4 1\n0.5 1.0\n", {std::sqrt(16.0 / (std::pow(PI, 1.5) * 105.0))}},
        {"equal s pair", "0 2\n1.3 1.0\n1.3 1.0\n", {0.5, 0.5}},
        {"contracted p", "1 3\n5.0331513 0.15591627\n1.1695961 0.60768372\n0.380389 0.39195739\n",
         {}},
        {"contracted f", "3 2\n2.0 1.0\n0.5 -0.4\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_state();
        // Helium, so the two electrons form a closed shell and the reader does not refuse.
        std::string listing = read_gaussian(one_atom(2, {c.shell}));
        // The one shell on the atom holds primitives 1 to n of the 1-based COEF and EXPN arrays.
        const int n = MOL.NPRIM[1];
        if (!c.expected.empty()) {
            for (int p = 1; p <= n; ++p) EXPECT_NEAR(MOL.COEF[p], c.expected[p - 1], 1e-14);
        } else {
            // The +1 skips index 0 of the 1-based arrays.
            EXPECT_NEAR(self_overlap(MOL.LSH[1], MOL.EXPN + 1, MOL.COEF + 1, n), 1.0, 1e-13);
        }
        // The " new coefficients" lines come only with a contraction, one per primitive.
        size_t count = 0;
        // Advancing one past each match counts every occurrence.
        for (size_t at = 0; (at = listing.find("new coefficients", at)) != std::string::npos; ++at)
            ++count;
        EXPECT_EQ(count, n == 1 ? 0u : static_cast<size_t>(n));
    }
}

// The function and occupied-orbital counts of the reference molecules.
TEST(CoreRdmolg, ReferenceMoleculeCounts) {
    // The expected counts are taken from each molecule's reference.json with a regex rather than a
    // JSON parser.
    for (const char* name : {"water_sto3g", "water_ccpvdz", "benzene_ccpvdz", "naphthalene_ccpvdz"}) {
        SCOPED_TRACE(name);
        const fs::path dir = fs::path(SUITE_TEST_DATA) / name;
        const std::string ref = read_file(dir / "reference.json");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(ref, m, std::regex("\"nbf\": *([0-9]+)")));
        const int nbf = std::stoi(m[1]);
        ASSERT_TRUE(std::regex_search(ref, m, std::regex("\"nocc\": *([0-9]+)")));
        const int nocc = std::stoi(m[1]);
        fresh_state();
        read_gaussian(read_file(dir / "molecule.inp"));
        EXPECT_EQ(MOL.NBAS, nbf);
        EXPECT_EQ(MOL.NOCC, nocc);
    }
}

// Function counts per L, spherical and cartesian, and the per-L bookkeeping.
TEST(CoreRdmolg, FunctionCountsPerL) {
    // 2L+1 spherical functions and (L+1)(L+2)/2 cartesian ones per shell.
    struct Case {
        int l, spherical, cartesian;
    } cases[] = {{0, 1, 1}, {1, 3, 3}, {2, 5, 6}, {3, 7, 10}, {4, 9, 15}};
    for (const auto& c : cases) {
        for (bool sixd : {false, true}) {
            SCOPED_TRACE("L " + std::to_string(c.l) + (sixd ? " 6D" : " 5D"));
            fresh_state();
            // Set after the reset, which would otherwise clear it.
            OPT.SIXD = sixd;
            // an s shell first, so that the L of interest is the second shell
            read_gaussian(one_atom(2, {"0 1\n1.0 1.0\n", std::to_string(c.l) + " 2\n1.0 0.6\n0.3 0.5\n"}));
            // The one s function plus those of the second shell: for L = 2, 1 + 5 or 1 + 6.
            EXPECT_EQ(MOL.NBAS, 1 + (sixd ? c.cartesian : c.spherical));
            // Per-L bookkeeping is indexed by L + 1, so LLMAX counts L values from 0.
            EXPECT_EQ(MOL.LLMAX, c.l + 1);
            EXPECT_EQ(MOL.LMAXAT[1], c.l);
            // For L = 0 both shells are s: two shells with 1 + 2 = 3 primitives on atom 1.
            EXPECT_EQ(MOL.NSHAL[1][c.l + 1], c.l == 0 ? 2 : 1);
            EXPECT_EQ(MOL.NPRAL[1][c.l + 1], c.l == 0 ? 3 : 2);
            EXPECT_EQ(MOL.NSHLL[c.l + 1], c.l == 0 ? 2 : 1);
            // NPRML holds the primitive count of each shell of an L in reading order; when L is 0
            // the shell of interest is the second s shell.
            EXPECT_EQ(MOL.NPRML[c.l + 1][c.l == 0 ? 2 : 1], 2);
        }
    }
}

TEST(CoreRdmolg, AcceptedEdges) {
    // The limits reached exactly: 66 atoms, 400 shells, 600 primitives; NOCC is half the
    // electrons, so 66 hydrogens give 33 and a hydrogen anion's 2 electrons give 1.
    struct Case {
        const char* name;
        std::string input;
        int charge, natom, nbas, nocc, nshl;
    } cases[] = {
        // an atom without shells, then one with a shell
        {"atom without shells", "2\n2 0 0 0 0\n2 1 0 0 1.4\n0 1\n1.0 1.0\n", 0, 2, 1, 2, 1},
        {"66 atoms", [] {
             // Hydrogens one bohr apart along z, each with one s primitive.
             std::string s = "66\n";
             for (int i = 0; i < 66; ++i) s += "1 1 0 0 " + std::to_string(i) + "\n0 1\n1.0 1.0\n";
             return s;
         }(), 0, 66, 66, 33, 66},
        {"400 shells", many_shells(2, 400), 0, 1, 400, 1, 400},
        {"600 primitives", long_shell(600), 0, 1, 1, 1, 1},
        {"anion", one_atom(1, {"0 1\n1.0 1.0\n"}), -1, 1, 1, 1, 1},
        {"no atoms", "0\n", 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_state();
        MOL.CHARGE = c.charge;
        read_gaussian(c.input);
        EXPECT_EQ(MOL.NATOM, c.natom);
        EXPECT_EQ(MOL.NBAS, c.nbas);
        EXPECT_EQ(MOL.NOCC, c.nocc);
        EXPECT_EQ(MOL.NSHL, c.nshl);
    }
    // After the loop the last case, with no atoms, is what the model holds; atom 1 is still
    // expected at LMAXAT 0.
    EXPECT_EQ(MOL.LMAXAT[1], 0);
}

// Every refusal of the reader: the stop text, and the line printed before it where
// there is one. Nothing is read past the refused item.
TEST(CoreRdmolg, Refusals) {
    // ILL is L + 1, so L = 5 prints 6 against 5 and the largest int L prints 2147483648 without
    // wrapping; the electron count is the nuclear sum minus the charge, so 2 minus the most
    // negative int gives 2147483650, beyond int, and an odd count is refused as an open shell.
    struct Case {
        const char* name;
        std::string input;
        int charge;
        std::string stop;
        std::string printed;  // a line of the listing before the stop, or ""
    } cases[] = {
        {"too many atoms", "67\n", 0, " TOO MANY ATOMS: 67, THE MAXIMUM IS 66 (NATMX)", ""},
        {"negative atom count", "-1\n", 0, " NUMBER OF ATOMS -1 IS NEGATIVE", ""},
        {"charge above 92", "2\n1 0 0 0 0\n93 0 0 0 0\n", 0,
         " ATOM 2: NUCLEAR CHARGE 93 IS OUTSIDE THE RANGE 0 TO 92", ""},
        {"negative charge", "1\n-1 0 0 0 0\n", 0,
         " ATOM 1: NUCLEAR CHARGE -1 IS OUTSIDE THE RANGE 0 TO 92", ""},
        {"negative shell count", "1\n1 -2 0 0 0\n", 0, " ATOM 1: NUMBER OF SHELLS -2 IS NEGATIVE", ""},
        {"negative L", one_atom(2, {"0 1\n1.0 1.0\n", "-1 1\n1.0 1.0\n"}), 0,
         " ATOM 1, SHELL 2: ANGULAR MOMENTUM L = -1 IS NEGATIVE", ""},
        {"L of 5", one_atom(2, {"5 1\n1.0 1.0\n"}), 0, " LMAX TOO HIGH ",
         "  ILL =            6 ; THIS IS BEYOND MAXIMUM OF            5"},
        {"negative primitive count", one_atom(2, {"0 -1\n"}), 0,
         " ATOM 1, SHELL 1: NUMBER OF PRIMITIVES -1 IS BELOW 1", ""},
        {"no primitives", one_atom(2, {"1 0\n"}), 0,
         " ATOM 1, SHELL 1: NUMBER OF PRIMITIVES 0 IS BELOW 1", ""},
        {"zero exponent", one_atom(2, {"0 2\n1.0 1.0\n0.0 1.0\n"}), 0,
         " ATOM 1, SHELL 1: EXPONENT 0 OF PRIMITIVE 2 IS NOT POSITIVE", ""},
        {"negative exponent", one_atom(2, {"0 1\n-1.5 1.0\n"}), 0,
         " ATOM 1, SHELL 1: EXPONENT -1.5 OF PRIMITIVE 1 IS NOT POSITIVE", ""},
        {"all coefficients zero", "2\n1 0 0 0 0\n1 2 0 0 1\n0 1\n1.0 1.0\n0 2\n1.0 0.0\n0.5 0.0\n",
         0, " ATOM 2, SHELL 2: SELF-OVERLAP OF THE CONTRACTION IS 0, CANNOT NORMALISE (ARE ALL "
            "COEFFICIENTS ZERO?)", ""},
        {"exponent beyond range", one_atom(2, {"0 1\n1.0D300 1.0\n"}), 0,
         " ATOM 1, SHELL 1: NORMALISATION OVERFLOWS: EXPONENTS OR COEFFICIENTS OUT OF RANGE", ""},
        {"contraction beyond range", one_atom(2, {"1 1\n1.0 1.0\n", "0 2\n1.0D-300 1.0\n1.0D300 1.0\n"}),
         0, " ATOM 1, SHELL 2: NORMALISATION OVERFLOWS: EXPONENTS OR COEFFICIENTS OUT OF RANGE", ""},
        {"401 shells", many_shells(2, 401), 0, " TOO MANY SHELLS, INCREASE NSHLMX ",
         "  NSHL =          401 ; THIS IS BEYOND MAXIMUM OF          400"},
        {"601 primitives", long_shell(601), 0, " TOO MANY PRIMITIVES, ADJUST NPRIMX", ""},
        {"largest L", one_atom(2, {"2147483647 1\n1.0 1.0\n"}), 0, " LMAX TOO HIGH ",
         "  ILL =   2147483648 ; THIS IS BEYOND MAXIMUM OF            5"},
        {"most negative charge", "1\n2 0 0 0 0\n", -2147483647 - 1,
         " NUMBER OF ELECTRONS 2147483650 IS BEYOND 2147483647: THE CHARGE -2147483648 IS TOO "
         "NEGATIVE", ""},
        {"open shell", "2\n1 0 0 0 0\n1 0 0 0 1.4\n", 1, " NO OPEN SHELLS ALLOWED FOR THE MOMENT ?", ""},
        {"odd nuclear sum", "1\n1 0 0 0 0\n", 0, " NO OPEN SHELLS ALLOWED FOR THE MOMENT ?", ""},
        {"charge beyond the nuclei", "2\n1 0 0 0 0\n1 0 0 0 1.4\n", 4,
         " NUMBER OF ELECTRONS -2 IS NEGATIVE: THE CHARGE 4 EXCEEDS THE SUM OF THE NUCLEAR "
         "CHARGES 2", ""},
        {"odd negative electron count", "1\n1 0 0 0 0\n", 2,
         " NUMBER OF ELECTRONS -1 IS NEGATIVE: THE CHARGE 2 EXCEEDS THE SUM OF THE NUCLEAR "
         "CHARGES 1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_state();
        MOL.CHARGE = c.charge;
        // Attached here rather than through read_gaussian, so that stop_text collects what is
        // printed.
        std::istringstream in(c.input);
        molecule_input().attach(in, "standard input");
        std::string printed;
        EXPECT_EQ(stop_text([] { RDMOLG(); }, &printed), c.stop);
        if (!c.printed.empty()) {
            auto lines = lines_of(printed);
            ASSERT_FALSE(lines.empty());
            // Only the last line printed before the stop is compared.
            EXPECT_EQ(lines.back(), c.printed);
        }
    }
}

// Standard error names the count reached (the L of a shell), where it was reached, and the limit.
TEST(CoreRdmolg, BuildLimitsNameTheCount) {
    // A shell of the given L with n primitives, exponents stepping by 0.1, each coefficient 0.5.
    auto shell = [](int l, int n) {
        std::string s = std::to_string(l) + " " + std::to_string(n) + "\n";
        for (int k = 1; k <= n; ++k) s += std::to_string(0.1 * k) + " 0.5\n";
        return s;
    };
    // In the second case atom 1 brings 450 primitives and atom 2's s shell 100, so the 601st is
    // the 51st of its p shell.
    struct Case {
        const char* name;
        std::string input;
        std::string reason;
    } cases[] = {
        {"401 shells", many_shells(2, 401), "401 shells at shell 401 of atom 1; morvidel takes at most 400"},
        {"601 primitives on the second atom",
         "2\n2 1 0 0 0\n" + shell(0, 450) + "2 2 0 0 1.4\n" + shell(0, 100) + shell(1, 60),
         "601 primitives at primitive 51 of shell 2 of atom 2; morvidel takes at most 600"},
        {"h shell on the second atom", "2\n2 1 0 0 0\n" + shell(0, 1) + "2 2 0 0 1.4\n" + shell(1, 1) + shell(5, 1),
         "L = 5 at shell 2 of atom 2; morvidel takes at most L = 4 (g functions)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_state();
        std::istringstream in(c.input);
        molecule_input().attach(in, "standard input");
        CoutCapture out;
        try {
            RDMOLG();
            ADD_FAILURE() << "no stop";
        } catch (const support::Stop& s) {
            // reason() carries the detail, apart from the stop text.
            EXPECT_EQ(s.reason(), c.reason);
        }
    }
}

TEST(CoreRdmolg, MalformedNumberNamesTheLine) {
    fresh_state();
    // The last coefficient "1.O" has a letter O for a zero, so reading fails on the fifth input
    // line.
    std::istringstream in("1\n2 1 0.0 0.0 0.0\n0 2\n1.0 1.0\n0.5 1.O\n");
    molecule_input().attach(in, "standard input");
    CoutCapture out;
    try {
        RDMOLG();
        FAIL() << "no I/O failure";
    } catch (const support::IoError& e) {
        EXPECT_NE(std::string(e.what()).find("standard input, line 5"), std::string::npos) << e.what();
    }
    // a missing value at the end of the input
    fresh_state();
    // The second primitive is missing; running out of input is an I/O failure too.
    std::istringstream in2("1\n2 1 0.0 0.0 0.0\n0 2\n1.0 1.0\n");
    molecule_input().attach(in2, "standard input");
    EXPECT_THROW(RDMOLG(), support::IoError);
}

// Positions read in angstrom are kept in bohr; the atom block shows both.
TEST(CoreRdmolg, AngstromPositions) {
    fresh_state();
    // 0.529177249 angstrom is one bohr, so the first two coordinates become 1 and -2 bohr and
    // oxygen's share of P is 8 × 1.
    OPT.ANGSTR = true;
    std::string listing = read_gaussian("1\n8 0 0.529177249 -1.0583544980 0.0\n");
    EXPECT_NEAR(MOL.XYZ[1][1], 1.0, 1e-15);
    EXPECT_NEAR(MOL.XYZ[1][2], -2.0, 1e-15);
    EXPECT_NEAR(MOL.P[1], 8.0, 1e-14);
    auto lines = lines_of(listing);
    ASSERT_GE(lines.size(), 4u);
    // Bohr first, then the same position in angstrom to six decimals under it.
    EXPECT_EQ(lines[2], " ATOM   1 : O  AT     1.000000   -2.000000    0.000000 (A.U.)");
    EXPECT_EQ(lines[3], "                      0.529177   -1.058354    0.000000 (ANGSTROM)");
}

TEST(CoreRdmolg, WarningBeyondTwoHundredFunctions) {
    fresh_state();
    // 67 p shells give 3 × 67 = 201 functions, one above the 200 the warning names.
    std::string listing = read_gaussian(many_shells(2, 67, 1));  // 201 p functions
    EXPECT_EQ(MOL.NBAS, 201);
    const std::string rule = " " + std::string(79, '=');
    const std::string block = rule + "\n\n WARNING: NBAS > NBASM (defined in param)    201   200\n\n" +
                              rule + "\n\n\n";
    EXPECT_NE(listing.find(block), std::string::npos);
    fresh_state();
    // 40 d shells with spherical d give 5 × 40 = 200, so no warning.
    listing = read_gaussian(many_shells(2, 40, 2));  // 200 d functions: no warning
    EXPECT_EQ(listing.find("WARNING"), std::string::npos);
}

// The whole listing of a small molecule, line by line from the layouts: atom blocks,
// shell and primitive lines, counts, with no normalisation lines for single primitives.
TEST(CoreRdmolg, ListingOfHydrogenMolecule) {
    fresh_state();
    // Two hydrogens, an s shell on the first and a p and an s on the second, 1 + 3 + 1 = 5
    // functions; the read coefficients 9.9 and 0.0 are replaced by constants, (1/π)^(3/4) =
    // 0.423777 for a = 0.5.
    const std::string listing =
        read_gaussian("2\n1 1 0.0 0.0 0.0\n0 1\n0.5 9.9\n1 2 0.0 0.0 1.4\n1 1\n0.8 0.0\n0 1\n0.5 9.9\n");
    const std::string expected =
        "  READING INFORMATION ON MOLECULE\n"
        "\n"
        " ATOM   1 : H  AT     0.000000    0.000000    0.000000 (A.U.)\n"
        "                      0.000000    0.000000    0.000000 (ANGSTROM)\n"
        "\n"
        " S-SHELL WITH   1 PRIMITIVES: \n"
        "    EXPONENT       0.500000000000  COEFFICIENT       0.423777208124\n"
        "\n"
        " ATOM   2 : H  AT     0.000000    0.000000    1.400000 (A.U.)\n"
        "                      0.000000    0.000000    0.740848 (ANGSTROM)\n"
        "\n"
        " P-SHELL WITH   1 PRIMITIVES: \n"
        "    EXPONENT       0.800000000000  COEFFICIENT       1.078456349246\n"
        " S-SHELL WITH   1 PRIMITIVES: \n"
        "    EXPONENT       0.500000000000  COEFFICIENT       0.423777208124\n"
        "\n"
        "  CHARGE OF THE MOLECULE:            0\n"
        "\n"
        "  TOTAL NUMBER OF ELECTRONS IN THE MOLECULE:           2\n"
        "\n"
        "\n"
        "\n"
        "  TOTAL NUMBER OF BASIS FUNCTIONS :     5\n"
        "\n"
        "\n"
        "  HIGHEST L FOUND :           1  (P-FUNCTIONS)\n"
        "\n";
    EXPECT_EQ(listing, expected);
}

// A contraction prints its normalised coefficients, each with the coefficient of the
// unnormalised primitive, before its primitive lines.
TEST(CoreNormsh, ContractionLines) {
    fresh_state();
    // equal exponents 2/pi: S = 4, c = 0.5, and c (2a)^0.75 / pi^0.75 = 0.5 (4/pi^2)^0.75
    const double a = 2.0 / PI;
    char shell[96];
    // %.17g writes a so that it reads back as the same double, keeping the two exponents equal.
    std::snprintf(shell, sizeof shell, "0 2\n%.17g 1.0\n%.17g 1.0\n", a, a);
    const auto lines = lines_of(read_gaussian(one_atom(2, {shell})));
    // Second value on each line, for the unnormalised primitive: 0.5 times (2a/π)^(3/4).
    const double second = 0.5 * std::pow(2.0 * a, 0.75) / std::pow(PI, 0.75);
    // Both primitives are the same, so both lines match this one text.
    const std::string expected = support::free_line({" new coefficients : ", 0.5, second});
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[5], " S-SHELL WITH   2 PRIMITIVES: ");
    EXPECT_EQ(lines[6], expected);
    EXPECT_EQ(lines[7], expected);
    // The normalised coefficient appears in the form 5.0E-01.
    EXPECT_EQ(lines[6].substr(0, 46), "  new coefficients :                   5.0E-01");
    // The primitive line shows a = 2/π and the normalised coefficient 0.5.
    EXPECT_EQ(lines[8], "    EXPONENT       0.636619772368  COEFFICIENT       0.500000000000");
}
