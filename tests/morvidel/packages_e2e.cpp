// The generator run end to end for the outside packages and the Slater route: the real
// program in a scratch directory, INPUT.MRV and a molecule on standard input.
//
// Golden cases live in tests/data/morvidel/packages/<case>/: INPUT.MRV and stdin as
// given, "listing" the expected standard output with the varying parts masked, and
// files/ every file the run must leave besides INPUT.MRV, byte for byte. Running the
// tests with SUITE_UPDATE_GOLDEN=1 rewrites listing and files/ from the program (review
// the difference before committing it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/limits.h"
#include "common/scratch.h"

namespace {

namespace fs = std::filesystem;
using testing_common::read_file;
using testing_common::RunDir;
using testing_common::write_text;

const fs::path CASES = fs::path(SUITE_TEST_DATA) / "morvidel" / "packages";

// The shared masks, and the name of the group behind SMILES in the route summary, which
// is not the business of these tests.
std::string mask(const std::string& listing) {
    static const std::regex group(R"(^(  of the ).*( group, using Slater orbitals)$)");
    std::string out;
    for (const std::string& l : testing_common::lines_of(testing_common::mask_listing(listing)))
        out += std::regex_replace(l, group, "$1<group>$2") + '\n';
    return out;
}

struct RunResult {
    int status = -1;
    std::string out, err;
    std::set<std::string> files;                  // the run directory, INPUT.MRV left out
    std::map<std::string, std::string> contents;  // its regular files
    std::string file(const std::string& name) const {
        const auto f = contents.find(name);
        return f == contents.end() ? std::string() : f->second;
    }
};

// Runs the generator in a fresh run directory on the keyword block and the molecule
// given, after prepare() has set up the directory; under a file-size limit (bytes) the
// listing is not kept (it would meet the limit first).
RunResult run_generator(const std::string& input_mrv, const std::string& stdin_text,
                        const std::function<void()>& prepare = {}, rlim_t file_limit = RLIM_INFINITY) {
    RunDir dir("mrv2");
    if (prepare) prepare();
    write_text("INPUT.MRV", input_mrv);
    RunResult r;
    if (file_limit == RLIM_INFINITY) {
        const testing_common::ProgramRun p = testing_common::run_program("morvidel", stdin_text);
        r = RunResult{p.status, p.out, p.err, {}, {}};
    } else {
        testing_common::ChildSetup how;
        how.input = stdin_text;
        how.file_limit = file_limit;
        const testing_common::ChildEnd e = testing_common::run_child("morvidel", how);
        r.status = e.status;
        r.err = e.err;
    }
    for (const auto& e : fs::directory_iterator(".")) {
        const std::string name = e.path().filename().string();
        if (name == "INPUT.MRV") continue;
        r.files.insert(name);
        if (e.symlink_status().type() == fs::file_type::regular) r.contents[name] = read_file(name);
    }
    return r;
}

// ---------------------------------------------------------------------------------------
// Golden runs

class Golden : public ::testing::TestWithParam<const char*> {};

TEST_P(Golden, FilesAndListingAsExpected) {
    const fs::path c = CASES / GetParam();
    const RunResult r = run_generator(read_file(c / "INPUT.MRV"), read_file(c / "stdin"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    if (testing_common::update_golden()) {
        fs::remove_all(c / "files");
        fs::create_directories(c / "files");
        for (const auto& f : r.files) write_text(c / "files" / f, r.file(f));
        write_text(c / "listing", mask(r.out));
    }

    std::set<std::string> expected;
    for (const auto& e : fs::directory_iterator(c / "files"))
        expected.insert(e.path().filename().string());
    EXPECT_EQ(r.files, expected);
    for (const auto& f : expected)
        EXPECT_EQ(r.file(f), read_file(c / "files" / f)) << "file " << f;
    EXPECT_EQ(mask(r.out), read_file(c / "listing"));
}

// slater_route:    SLATER with every package switched on: only the Slater route's files.
// slater_angstrom: positions in angstrom, Euler turn, 6 D (Slater d still 5 functions),
//                  a principal quantum number of 10, an atom without shells.
// dalton_scf:      DALTON SCF input; sorted and merged exponent blocks, four s shells,
//                  no p shell, near-equal exponents within one shell.
// tesso_daltin:    the suite's route with DALTON integrals (integrals-only DALTON.INP and
//                  the DALTON variant of script_tesso).
// molpro_extdft:   the suite's route with EXTDFT and MOLPRO, GAMESS, GAUSSIAN: MOLDFT.inp
//                  first, then MOLPRO.inp; spherical water.
// many_atoms:      22 centres under 6 D with a charge: labels C10, C11, CL10, a ghost,
//                  MOLPRO shells of 1, 6 and 12 primitives, atoms without shells.
INSTANTIATE_TEST_SUITE_P(Packages, Golden,
                         ::testing::Values("slater_route", "slater_angstrom", "dalton_scf",
                                           "tesso_daltin", "molpro_extdft", "many_atoms"),
                         [](const auto& info) { return std::string(info.param); });

TEST(PackagesRun, CartesianDaltonChangesOnlyTheAtomCountLine) {
    const fs::path c = CASES / "dalton_scf";
    const RunResult r = run_generator("*INP\nDALTON\n6 D   \n*END\n", read_file(c / "stdin"));
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected = read_file(c / "files" / "MOLECULE.INP");
    // Line 4: " " + I4 + "    0" becomes "C" + I4 + "    0".
    size_t pos = 0;
    for (int k = 0; k < 3; ++k) pos = expected.find('\n', pos) + 1;
    ASSERT_EQ(expected[pos], ' ');
    expected[pos] = 'C';
    EXPECT_EQ(r.file("MOLECULE.INP"), expected);
}

// Seven s shells of one primitive each, given with rising exponents: the block holds them
// by falling exponent, so row r carries its coefficient in column 8 - r; columns 4 to 6
// and 7 go on two further lines, each after 20 blanks.
TEST(PackagesRun, DaltonBlockOfSevenShellsKeepsEachCoefficientInItsColumn) {
    std::string mol = "1\n2 7 0.0 0.0 0.0\n";
    for (int k = 1; k <= 7; ++k) mol += "0 1\n" + std::to_string(k) + ".0 1.0\n";
    const RunResult r = run_generator("*INP\nDALTON\n*END\n", mol);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = testing_common::lines_of(r.file("MOLECULE.INP"));
    ASSERT_EQ(lines.size(), 4u + 2u + 1u + 7u * 3u);
    EXPECT_EQ(lines[6], "H   7    7    0");
    for (int row = 1; row <= 7; ++row) {
        const std::string& head = lines[7 + 3 * (row - 1)];
        const std::string& more = lines[8 + 3 * (row - 1)];
        const std::string& last = lines[9 + 3 * (row - 1)];
        ASSERT_EQ(head.size(), 80u);
        ASSERT_EQ(more.size(), 80u);
        ASSERT_EQ(last.size(), 40u);
        EXPECT_EQ(std::stod(head.substr(0, 20)), 8.0 - row);
        EXPECT_EQ(more.substr(0, 20), std::string(20, ' '));
        EXPECT_EQ(last.substr(0, 20), std::string(20, ' '));
        const std::string columns = head.substr(20) + more.substr(20) + last.substr(20);
        for (int col = 1; col <= 7; ++col) {
            const double c = std::stod(columns.substr(20 * (col - 1), 20));
            // s normalisation (2 zeta / pi)^(3/4) of the single primitive.
            const double expected =
                col == 8 - row ? std::pow(2.0 * (8 - row) / 3.141592653589793, 0.75) : 0.0;
            EXPECT_NEAR(c, expected, 5e-9) << "row " << row << ", column " << col;
        }
    }
}

TEST(PackagesRun, ExternalDftAloneWritesOnlyItsMolproFiles) {
    const RunResult r = run_generator("*INP\nTESSO \nEXTDFT\n*END\n",
                        read_file(CASES / "molpro_extdft" / "stdin"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.files, (std::set<std::string>{"SYSTEM.TESSO", "GUESS", "script_tesso",
                                              "MOLDFT.inp", "molpro_script"}));
    EXPECT_EQ(r.file("MOLDFT.inp"), read_file(CASES / "molpro_extdft" / "files" / "MOLDFT.inp"));
    EXPECT_EQ(r.file("molpro_script"), ":\n molpro < MOLPRO.inp | tee MOLPRO.output \n");
}

// ---------------------------------------------------------------------------------------
// Stops and failures

std::string slater_atoms(int natom, int nsh) {
    std::string t = std::to_string(natom) + "\n";
    for (int i = 1; i <= natom; ++i) {
        t += "2 " + std::to_string(nsh) + " 0.0 0.0 " + std::to_string(2.0 * i) + "\n";
        for (int k = 1; k <= nsh; ++k) t += "0 1 " + std::to_string(1.0 + 0.01 * k) + "\n";
    }
    return t;
}

// One atom of charge 2 with n single-primitive s shells, Gaussian input.
std::string helium_shells(int n) {
    std::string t = "1\n2 " + std::to_string(n) + " 0.0 0.0 0.0\n";
    for (int k = 1; k <= n; ++k) t += "0 1\n" + std::to_string(100.0 / k) + " 1.0\n";
    return t;
}

// One atom of charge 2 with one s shell of n primitives.
std::string helium_contracted(int n) {
    std::string t = "1\n2 1 0.0 0.0 0.0\n0 " + std::to_string(n) + "\n";
    for (int k = 1; k <= n; ++k) t += std::to_string(100.0 / k) + " 0.1\n";
    return t;
}

// Three mercury atoms with 14 p shells each: 120 occupied orbitals in 126 functions.
std::string mercury_trimer() {
    std::string t = "3\n";
    for (int i = 0; i < 3; ++i) {
        t += "80 14 0.0 0.0 " + std::to_string(4.0 * i) + "\n";
        for (int k = 1; k <= 14; ++k) t += "1 1\n" + std::to_string(10.0 / k) + " 1.0\n";
    }
    return t;
}

struct StopCase {
    const char* name;
    std::string input_mrv;
    std::string stdin_text;
    int status;                       // 1 for a stop, 2 for an I/O failure
    std::string err;                  // standard error, exactly (I/O failures: a part)
    std::set<std::string> files;      // left in the run directory
    std::vector<std::string> out;     // lines the listing must hold
};

const std::string SLATER = "*INP\nSLATER\n4\n*END\n";

std::vector<StopCase> stop_cases() {
    return {
        {"ShellWithLNotBelowN", SLATER, "1\n1 1 0 0 0\n1 1 1.5\n", 1, "ERROR in input \n", {},
         {" you asked for a 1P - SHELL WITH EXPONENT       1.500000000000",
          "  that means L >= N, which is impossible ", "  check your basis set "}},
        {"SlaterShellLimit", SLATER, slater_atoms(1, 401), 1,
         " TOO MANY SHELLS, INCREASE NSHLMX -- MORVIDEL STOPPED: 401 shells at shell 401 of atom 1; morvidel "
         "takes at most 400\n",
         {}, {}},
        {"SlaterOpenShell", "*INP\nCHARGE\n1\nSLATER\n4\n*END\n", slater_atoms(1, 1), 1,
         " NO OPEN SHELLS ALLOWED FOR THE MOMENT ? -- MORVIDEL STOPPED: odd electron count 1 (nuclear charges 2, "
         "charge 1): the suite treats closed shells only\n", {},
         {"  TOTAL NUMBER OF ELECTRONS IN THE MOLECULE:           1"}},
        {"SlaterTooManyAtoms", SLATER, slater_atoms(67, 1), 1,
         " TOO MANY ATOMS: 67, THE MAXIMUM IS 66 (NATMX)\n", {}, {}},
        {"SlaterNegativeAtomCount", SLATER, "-1\n", 1,
         " NUMBER OF ATOMS -1 IS NEGATIVE\n", {}, {}},
        {"SlaterChargeAboveUranium", SLATER, "2\n1 0 0 0 0\n93 0 0 0 1\n", 1,
         " ATOM 2: NUCLEAR CHARGE 93 IS OUTSIDE THE RANGE 0 TO 92\n", {}, {}},
        {"SlaterNegativeCharge", SLATER, "1\n-1 0 0 0 0\n", 1,
         " ATOM 1: NUCLEAR CHARGE -1 IS OUTSIDE THE RANGE 0 TO 92\n", {}, {}},
        {"SlaterNegativeShellCount", SLATER, "1\n2 -1 0 0 0\n", 1,
         " ATOM 1: NUMBER OF SHELLS -1 IS NEGATIVE\n", {}, {}},
        {"SlaterLAboveG", SLATER, "1\n2 2 0 0 0\n0 1 1.0\n5 6 1.0\n", 1,
         " ATOM 1, SHELL 2: L = 5 IS OUTSIDE THE RANGE 0 TO 4 (S TO G SHELLS)\n", {}, {}},
        {"SlaterHShellWithLNotBelowN", SLATER, "1\n2 1 0 0 0\n5 3 0.5\n", 1, "ERROR in input \n",
         {}, {" you asked for a 3H - SHELL WITH EXPONENT       0.500000000000"}},
        {"SlaterLWithoutLetter", SLATER, "1\n2 1 0 0 0\n10 3 1.0\n", 1,
         " ATOM 1, SHELL 1: L = 10 IS OUTSIDE THE RANGE 0 TO 4 (S TO G SHELLS)\n", {}, {}},
        {"SlaterNegativeL", SLATER, "1\n2 1 0 0 0\n-1 1 1.0\n", 1,
         " ATOM 1, SHELL 1: L = -1 IS OUTSIDE THE RANGE 0 TO 4 (S TO G SHELLS)\n", {}, {}},
        {"SlaterNegativeElectronCount", "*INP\nCHARGE\n4\nSLATER\n4\n*END\n",
         slater_atoms(1, 1), 1,
         " NUMBER OF ELECTRONS -2 IS NEGATIVE: THE CHARGE 4 EXCEEDS THE SUM OF THE NUCLEAR "
         "CHARGES 2\n",
         {}, {}},
        {"SlaterLowestCharge", "*INP\nCHARGE\n-2147483648\nSLATER\n4\n*END\n",
         slater_atoms(1, 1), 1,
         " NUMBER OF ELECTRONS 2147483650 IS BEYOND 2147483647: THE CHARGE -2147483648 IS TOO "
         "NEGATIVE\n",
         {}, {"  TOTAL NUMBER OF ELECTRONS IN THE MOLECULE:  2147483650"}},
        {"SlaterMalformedExponent", SLATER, "1\n2 1 0 0 0\n0 1 zeta\n", 2, "standard input",
         {}, {}},
        {"MolproShellOfHundredPrimitives", "*INP\nMOLPRO\n*END\n", helium_contracted(100), 1,
         " MOLPRO INPUT: SHELL 1 OF ATOM 1 HAS 100 PRIMITIVES; A MOLPRO SHELL TAKES AT MOST "
         "99\n",
         {}, {"    MOLPRO INPUT GENERATOR "}},
        {"MolproHundredCentres", "*INP\nEXPAND\nMOLPRO\n*END\n", helium_shells(100), 1,
         " MOLPRO INPUT: 100 CENTRES; ATOM NUMBERS ABOVE 99 DO NOT FIT ITS FIELDS\n",
         {}, {}},
        {"MolproDftHundredTwentyOccupied", "*INP\nTESSO \nEXTDFT\n*END\n",
         mercury_trimer(), 1, " MOLPRO INPUT: 120 DOUBLY OCCUPIED ORBITALS; THE DFT INPUT TAKES AT MOST 99\n",
         {}, {}},
        {"GamessHundredthGhost", "*INP\nEXPAND\nGAMESS\n*END\n", helium_shells(101), 1,
         " 2 LETTERS AND 3 DIGITS FOR THE NUMBER\n", {}, {}},
        {"DaltonHundredthGhost", "*INP\nEXPAND\nDALTON\n*END\n", helium_shells(101), 1,
         " 2 LETTERS AND 3 DIGITS FOR THE NUMBER\n", {}, {}},
    };
}

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class Stops : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stops, EndTheRunAsPlanned) {
    const StopCase& c = GetParam();
    const RunResult r = run_generator(c.input_mrv, c.stdin_text);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 1) EXPECT_EQ(r.err, c.err);
    else EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.files, c.files);
    for (const auto& l : c.out)
        EXPECT_NE(("\n" + r.out).find("\n" + l + "\n"), std::string::npos) << "missing: " << l;
}

INSTANTIATE_TEST_SUITE_P(Packages, Stops, ::testing::ValuesIn(stop_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Ninety-nine ghosts fit the labels; the hundredth stops the run, which then leaves
// no part of its files (not even the package input complete before the stop).
TEST(PackagesRun, HundredthGhostStopsAndLeavesNoFile) {
    for (const char* keywords : {"*INP\nEXPAND\nGAMESS\n*END\n", "*INP\nEXPAND\nDALTON\n*END\n"}) {
        SCOPED_TRACE(keywords);
        const RunResult ok = run_generator(keywords, helium_shells(100));
        ASSERT_EQ(ok.status, 0) << ok.err;
        const std::string input = ok.file("GAMESS.inp") + ok.file("MOLECULE.INP");
        EXPECT_NE(input.find("\nXX99"), std::string::npos);
        EXPECT_EQ(input.find("XX100"), std::string::npos);

        const RunResult stop = run_generator(keywords, helium_shells(101));
        EXPECT_EQ(stop.err, " 2 LETTERS AND 3 DIGITS FOR THE NUMBER\n");
        EXPECT_TRUE(stop.files.empty());
    }
}

TEST(PackagesRun, MolproTakesNinetyNinePrimitivesAndCentres) {
    const RunResult r = run_generator("*INP\nMOLPRO\n*END\n", helium_contracted(99));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.file("MOLPRO.inp").find("\nC,1.99, 0.1"), std::string::npos);

    const RunResult e = run_generator("*INP\nEXPAND\nMOLPRO\n*END\n", helium_shells(99));
    ASSERT_EQ(e.status, 0) << e.err;
    const std::string molpro = e.file("MOLPRO.inp");
    EXPECT_NE(molpro.find("\nS,99, 0.10101010E+01;\n"), std::string::npos);
    EXPECT_NE(molpro.find("\nXX98, 0.000000000000E+00,"), std::string::npos);
}

TEST(PackagesRun, FourHundredSlaterShellsWarnAndGoOn) {
    const RunResult r = run_generator(SLATER, slater_atoms(1, 400));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("\n WARNING: NBAS > NBASM (defined in param)    400   200\n"),
              std::string::npos);
    EXPECT_EQ(r.files, (std::set<std::string>{"SYSTEM.TESSO", "GUESS", "SMILES.input",
                                              "script_smiles"}));
    const std::string smiles = r.file("SMILES.input");
    EXPECT_EQ(std::count(smiles.begin(), smiles.end(), '\n'), 6 + 1 + 1 + 400);
}

// A file that cannot be created (a directory stands in its place) or whose lines cannot
// be written (beyond a file-size limit that the files written before it keep, as on a
// full disk) ends the run through the I/O layer, naming the file, and leaves no cut-off
// input behind.
struct WriteCase {
    const char* blocked;
    std::string input_mrv;
    std::string stdin_text;
    rlim_t file_limit = 0;  // bytes; 0: blocked by a directory instead
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.blocked << (c.file_limit != 0 ? " beyond a file-size limit" : " blocked by a directory");
}

class WriteFailures : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteFailures, NameTheFile) {
    const WriteCase& c = GetParam();
    const RunResult r = c.file_limit != 0
                            ? run_generator(c.input_mrv, c.stdin_text, {}, c.file_limit)
                            : run_generator(c.input_mrv, c.stdin_text, [&c] { fs::create_directory(c.blocked); });
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.blocked), std::string::npos) << r.err;
    if (c.file_limit != 0) {
        EXPECT_EQ(r.err, std::string(" I/O ERROR: cannot write the file ") + c.blocked + " (File too large)\n");
    }
    // A file cut off is removed; a directory in the way stays; no other file of the
    // failed run is left.
    EXPECT_EQ(r.files, c.file_limit != 0 ? std::set<std::string>{} : std::set<std::string>{c.blocked});
}

const std::string WATER = read_file(CASES / "molpro_extdft" / "stdin");

INSTANTIATE_TEST_SUITE_P(
    Packages, WriteFailures,
    ::testing::Values(WriteCase{"SMILES.input", SLATER, slater_atoms(1, 1)},
                      WriteCase{"script_smiles", SLATER, slater_atoms(1, 1)},
                      WriteCase{"DALTON.INP", "*INP\nDALTON\n*END\n", WATER},
                      WriteCase{"MOLECULE.INP", "*INP\nTESSO \nDALTIN\n*END\n", WATER},
                      WriteCase{"script_tesso", "*INP\nTESSO \nDALTIN\n*END\n", WATER},
                      WriteCase{"GUESS", "*INP\nTESSO \n*END\n", WATER},
                      WriteCase{"GAMESS.inp", "*INP\nGAMESS\n*END\n", WATER},
                      WriteCase{"MOLDFT.inp", "*INP\nTESSO \nEXTDFT\n*END\n", WATER},
                      WriteCase{"molpro_script", "*INP\nMOLPRO\n*END\n", WATER},
                      WriteCase{"Gaussian.inp", "*INP\nGAUSSI\n*END\n", WATER},
                      // SMILES.input, 198 bytes, the first file; MOLECULE.INP after DALTON.INP of 171
                      WriteCase{"SMILES.input", SLATER, slater_atoms(1, 1), 100},
                      WriteCase{"MOLECULE.INP", "*INP\nDALTON\n*END\n", WATER, 512},
                      WriteCase{"MOLPRO.inp", "*INP\nMOLPRO\n*END\n", WATER, 512}),
    [](const auto& info) {
        return testing_common::name_of(std::string(info.param.file_limit != 0 ? "Limit_" : "") + info.param.blocked);
    });

}  // namespace
