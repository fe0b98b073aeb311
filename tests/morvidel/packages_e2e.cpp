// The generator run end to end for the outside packages and the Slater route: the real
// program in a scratch directory, INPUT.MRV and a molecule on standard input.
//
// Golden cases live in tests/data/morvidel/packages/<case>/: INPUT.MRV and stdin as
// given, "listing" the expected standard output with the varying parts masked, and
// files/ every file the run must leave besides INPUT.MRV, byte for byte. Running the
// tests with MRV_UPDATE_GOLDEN=1 rewrites listing and files/ from the program (review
// the difference before committing it).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path CASES = fs::path(SUITE_TEST_DATA) / "morvidel" / "packages";
const fs::path PROGRAM = fs::path(SUITE_BIN_DIR) / "morvidel";

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Build stamp, dates, times and CPU seconds change from run to run; the name of the
// group behind SMILES in the route summary is not the business of these tests.
std::string mask(const std::string& listing) {
    static const std::regex group(R"(^(  of the ).*( group, using Slater orbitals)$)");
    static const std::regex stamp(R"(^ (Compiler:|Build type:|Built on:).*$)");
    static const std::regex started(R"(^( Started | Finished )(.*;  date: ).*$)");
    static const std::regex cpu(R"(^( T{53} .{4} CPU).*$)");
    static const std::regex total(R"(^ TOTAL CPUTIME: .*$)");
    std::istringstream in(listing);
    std::string out;
    for (std::string l; std::getline(in, l);) {
        l = std::regex_replace(l, stamp, " <build stamp>");
        l = std::regex_replace(l, group, "$1<group>$2");
        l = std::regex_replace(l, started, "$1$2<date and time>");
        l = std::regex_replace(l, cpu, "$1 <cpu>");
        l = std::regex_replace(l, total, " TOTAL CPUTIME: <cpu>");
        out += l + '\n';
    }
    return out;
}

struct RunResult {
    int status = -1;
    std::string out, err;
    fs::path dir;                  // the run directory
    std::set<std::string> files;   // what it holds afterwards, INPUT.MRV left out
    std::string file(const std::string& name) const { return slurp(dir / name); }
};

// A scratch folder holding the run directory and the program's standard streams.
class Scratch {
public:
    Scratch() {
        std::string templ = (fs::temp_directory_path() / "mrv2-XXXXXX").string();
        root_ = mkdtemp(templ.data());
        fs::create_directory(root_ / "run");
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path run_dir() const { return root_ / "run"; }

    RunResult run(const std::string& input_mrv, const std::string& stdin_text) {
        spit(run_dir() / "INPUT.MRV", input_mrv);
        spit(root_ / "stdin", stdin_text);
        const std::string cmd = "cd '" + run_dir().string() + "' && '" + PROGRAM.string() +
                                "' < ../stdin > ../stdout 2> ../stderr";
        RunResult r;
        const int rc = std::system(cmd.c_str());
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.out = slurp(root_ / "stdout");
        r.err = slurp(root_ / "stderr");
        r.dir = run_dir();
        for (const auto& e : fs::directory_iterator(run_dir()))
            if (e.path().filename() != "INPUT.MRV") r.files.insert(e.path().filename().string());
        return r;
    }

private:
    fs::path root_;
};

// ---------------------------------------------------------------------------------------
// Golden runs

class Golden : public ::testing::TestWithParam<const char*> {};

TEST_P(Golden, FilesAndListingAsExpected) {
    const fs::path c = CASES / GetParam();
    Scratch s;
    const RunResult r = s.run(slurp(c / "INPUT.MRV"), slurp(c / "stdin"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    if (std::getenv("MRV_UPDATE_GOLDEN") != nullptr) {
        fs::remove_all(c / "files");
        fs::create_directories(c / "files");
        for (const auto& f : r.files) fs::copy_file(r.dir / f, c / "files" / f);
        spit(c / "listing", mask(r.out));
    }

    std::set<std::string> expected;
    for (const auto& e : fs::directory_iterator(c / "files"))
        expected.insert(e.path().filename().string());
    EXPECT_EQ(r.files, expected);
    for (const auto& f : expected)
        EXPECT_EQ(r.file(f), slurp(c / "files" / f)) << "file " << f;
    EXPECT_EQ(mask(r.out), slurp(c / "listing"));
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
    Scratch s;
    const RunResult r = s.run("*INP\nDALTON\n6 D   \n*END\n", slurp(c / "stdin"));
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected = slurp(c / "files" / "MOLECULE.INP");
    // Line 4: " " + I4 + "    0" becomes "C" + I4 + "    0".
    size_t pos = 0;
    for (int k = 0; k < 3; ++k) pos = expected.find('\n', pos) + 1;
    ASSERT_EQ(expected[pos], ' ');
    expected[pos] = 'C';
    EXPECT_EQ(r.file("MOLECULE.INP"), expected);
}

TEST(PackagesRun, ExternalDftAloneWritesOnlyItsMolproFiles) {
    Scratch s;
    const RunResult r = s.run("*INP\nTESSO \nEXTDFT\n*END\n",
                        slurp(CASES / "molpro_extdft" / "stdin"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.files, (std::set<std::string>{"SYSTEM.TESSO", "GUESS", "script_tesso",
                                              "MOLDFT.inp", "molpro_script"}));
    EXPECT_EQ(r.file("MOLDFT.inp"), slurp(CASES / "molpro_extdft" / "files" / "MOLDFT.inp"));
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
    int status;
    std::string err;                  // standard error, exactly (I/O failures: a part)
    std::set<std::string> files;      // left in the run directory
    std::vector<std::string> out;     // lines the listing must hold
};

const std::string SLATER = "*INP\nSLATER\n4\n*END\n";

std::vector<StopCase> stop_cases() {
    return {
        {"ShellWithLNotBelowN", SLATER, "1\n1 1 0 0 0\n1 1 1.5\n", 0, "ERROR in input \n", {},
         {" you asked for a 1P - SHELL WITH EXPONENT       1.500000000000",
          "  that means L >= N, which is impossible ", "  check your basis set "}},
        {"SlaterShellLimit", SLATER, slater_atoms(1, 401), 0,
         " TOO MANY SHELLS, INCREASE NSHLMX \n", {}, {}},
        {"SlaterOpenShell", "*INP\nCHARGE\n1\nSLATER\n4\n*END\n", slater_atoms(1, 1), 0,
         " NO OPEN SHELLS ALLOWED FOR THE MOMENT ?\n", {},
         {"  TOTAL NUMBER OF ELECTRONS IN THE MOLECULE:           1"}},
        {"SlaterTooManyAtoms", SLATER, slater_atoms(67, 1), 0,
         " NUMBER OF ATOMS 67 IS OUTSIDE THE RANGE 0 ... 66 (NATMX)\n", {}, {}},
        {"SlaterNegativeAtomCount", SLATER, "-1\n", 0,
         " NUMBER OF ATOMS -1 IS OUTSIDE THE RANGE 0 ... 66 (NATMX)\n", {}, {}},
        {"SlaterChargeAboveUranium", SLATER, "2\n1 0 0 0 0\n93 0 0 0 1\n", 0,
         " ATOM 2: NUCLEAR CHARGE 93 IS OUTSIDE THE RANGE 0 ... 92\n", {}, {}},
        {"SlaterNegativeCharge", SLATER, "1\n-1 0 0 0 0\n", 0,
         " ATOM 1: NUCLEAR CHARGE -1 IS OUTSIDE THE RANGE 0 ... 92\n", {}, {}},
        {"SlaterNegativeShellCount", SLATER, "1\n2 -1 0 0 0\n", 0,
         " ATOM 1: NUMBER OF SHELLS -1 IS NEGATIVE\n", {}, {}},
        {"SlaterLAboveG", SLATER, "1\n2 2 0 0 0\n0 1 1.0\n5 6 1.0\n", 0,
         " ATOM 1, SHELL 2: L = 5 IS OUTSIDE THE RANGE 0 ... 4 (S TO G SHELLS)\n", {}, {}},
        {"SlaterNegativeL", SLATER, "1\n2 1 0 0 0\n-1 1 1.0\n", 0,
         " ATOM 1, SHELL 1: L = -1 IS OUTSIDE THE RANGE 0 ... 4 (S TO G SHELLS)\n", {}, {}},
        {"SlaterNegativeElectronCount", "*INP\nCHARGE\n4\nSLATER\n4\n*END\n",
         slater_atoms(1, 1), 0,
         " NUMBER OF ELECTRONS -2 IS NEGATIVE: THE CHARGE EXCEEDS THE SUM OF THE NUCLEAR "
         "CHARGES\n",
         {}, {}},
        {"SlaterMalformedExponent", SLATER, "1\n2 1 0 0 0\n0 1 zeta\n", 2, "standard input",
         {}, {}},
        {"MolproShellOfHundredPrimitives", "*INP\nMOLPRO\n*END\n", helium_contracted(100), 0,
         " MOLPRO INPUT: SHELL 1 OF ATOM 1 HAS 100 PRIMITIVES; A MOLPRO SHELL TAKES AT MOST "
         "99\n",
         {}, {"    MOLPRO INPUT GENERATOR "}},
        {"MolproHundredCentres", "*INP\nEXPAND\nMOLPRO\n*END\n", helium_shells(100), 0,
         " MOLPRO INPUT: 100 CENTRES; ATOM NUMBERS ABOVE 99 DO NOT FIT ITS FIELDS\n",
         {"SYSTEM.TESSO.TMP"}, {}},
        {"MolproDftHundredTwentyOccupied", "*INP\nTESSO \nEXTDFT\n*END\n",
         mercury_trimer(), 0, " MOLPRO INPUT: 120 DOUBLY OCCUPIED ORBITALS; THE DFT INPUT TAKES AT MOST 99\n",
         {"SYSTEM.TESSO", "GUESS", "script_tesso"}, {}},
        {"GamessHundredthGhost", "*INP\nEXPAND\nGAMESS\n*END\n", helium_shells(101), 0,
         " 2 LETTERS AND 3 DIGITS FOR THE NUMBER\n", {"SYSTEM.TESSO.TMP", "GAMESS.inp"}, {}},
        {"DaltonHundredthGhost", "*INP\nEXPAND\nDALTON\n*END\n", helium_shells(101), 0,
         " 2 LETTERS AND 3 DIGITS FOR THE NUMBER\n",
         {"SYSTEM.TESSO.TMP", "DALTON.INP", "MOLECULE.INP"}, {}},
    };
}

class Stops : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stops, EndTheRunAsPlanned) {
    const StopCase& c = GetParam();
    Scratch s;
    const RunResult r = s.run(c.input_mrv, c.stdin_text);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 0) EXPECT_EQ(r.err, c.err);
    else EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.files, c.files);
    for (const auto& l : c.out)
        EXPECT_NE(("\n" + r.out).find("\n" + l + "\n"), std::string::npos) << "missing: " << l;
}

INSTANTIATE_TEST_SUITE_P(Packages, Stops, ::testing::ValuesIn(stop_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PackagesRun, HundredthGhostStopsWithTheFilesWrittenSoFar) {
    Scratch s;
    const RunResult g = s.run("*INP\nEXPAND\nGAMESS\n*END\n", helium_shells(101));
    const std::string gamess = g.file("GAMESS.inp");
    // Ninety-nine ghosts are written; the hundredth stops before its atom line.
    EXPECT_NE(gamess.find("\nXX99      "), std::string::npos);
    EXPECT_EQ(gamess.find("XX100"), std::string::npos);
    EXPECT_FALSE(gamess.ends_with(" $END\n"));

    Scratch t;
    const RunResult d = t.run("*INP\nEXPAND\nDALTON\n*END\n", helium_shells(101));
    EXPECT_TRUE(d.file("DALTON.INP").ends_with("\n.KINENE\n*END OF INPUT\n**END OF INPUT\n"));
    const std::string mol = d.file("MOLECULE.INP");
    EXPECT_NE(mol.find("\nXX99"), std::string::npos);
    EXPECT_EQ(mol.find("XX100"), std::string::npos);
}

TEST(PackagesRun, MolproTakesNinetyNinePrimitivesAndCentres) {
    Scratch s;
    const RunResult r = s.run("*INP\nMOLPRO\n*END\n", helium_contracted(99));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.file("MOLPRO.inp").find("\nC,1.99, 0.1"), std::string::npos);

    Scratch t;
    const RunResult e = t.run("*INP\nEXPAND\nMOLPRO\n*END\n", helium_shells(99));
    ASSERT_EQ(e.status, 0) << e.err;
    const std::string molpro = e.file("MOLPRO.inp");
    EXPECT_NE(molpro.find("\nS,99, 0.10101010E+01;\n"), std::string::npos);
    EXPECT_NE(molpro.find("\nXX98, 0.000000000000E+00,"), std::string::npos);
}

TEST(PackagesRun, FourHundredSlaterShellsWarnAndGoOn) {
    Scratch s;
    const RunResult r = s.run(SLATER, slater_atoms(1, 400));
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
// be written (it leads to a full device) ends the run through the I/O layer, naming the
// file.
struct WriteCase {
    const char* blocked;
    std::string input_mrv;
    std::string stdin_text;
    bool full_device = false;
};

class WriteFailures : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteFailures, NameTheFile) {
    const WriteCase& c = GetParam();
    Scratch s;
    if (c.full_device) fs::create_symlink("/dev/full", s.run_dir() / c.blocked);
    else fs::create_directory(s.run_dir() / c.blocked);
    const RunResult r = s.run(c.input_mrv, c.stdin_text);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.blocked), std::string::npos) << r.err;
}

const std::string WATER = slurp(CASES / "molpro_extdft" / "stdin");

INSTANTIATE_TEST_SUITE_P(
    Packages, WriteFailures,
    ::testing::Values(WriteCase{"SMILES.input", SLATER, slater_atoms(1, 1)},
                      WriteCase{"script_smiles", SLATER, slater_atoms(1, 1)},
                      WriteCase{"DALTON.INP", "*INP\nDALTON\n*END\n", WATER},
                      WriteCase{"MOLECULE.INP", "*INP\nTESSO \nDALTIN\n*END\n", WATER},
                      WriteCase{"script_tesso", "*INP\nTESSO \nDALTIN\n*END\n", WATER},
                      WriteCase{"GAMESS.inp", "*INP\nGAMESS\n*END\n", WATER},
                      WriteCase{"MOLDFT.inp", "*INP\nTESSO \nEXTDFT\n*END\n", WATER},
                      WriteCase{"molpro_script", "*INP\nMOLPRO\n*END\n", WATER},
                      WriteCase{"Gaussian.inp", "*INP\nGAUSSI\n*END\n", WATER},
                      WriteCase{"SMILES.input", SLATER, slater_atoms(1, 1), true},
                      WriteCase{"MOLECULE.INP", "*INP\nDALTON\n*END\n", WATER, true},
                      WriteCase{"MOLPRO.inp", "*INP\nMOLPRO\n*END\n", WATER, true}),
    [](const auto& info) {
        std::string n = std::string(info.param.full_device ? "Full_" : "") + info.param.blocked;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

}  // namespace
