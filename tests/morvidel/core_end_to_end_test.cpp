// The generator run as a program in a scratch directory: listings and files against
// golden copies (dates, times and CPU seconds masked), routes and option interactions.
#include <cmath>
#include <map>
#include <regex>
#include <set>

#include "core_helpers.h"

using namespace mrvtest;

namespace {

const fs::path GOLDEN = fs::path(SUITE_TEST_DATA) / "morvidel" / "core";

// Bundles what a run of morvidel leaves behind, so tests can compare two runs, or a run against
// its golden folder, as plain values.
struct RunResult {
    // Stays -1 unless run_program reports a status.
    int status = -1;
    std::string listing;  // masked
    std::string errors;
    // Keyed by file name, so two runs compare with one map equality; a directory entry is stored
    // as "<not a file>", which still shows in names() and fails any comparison.
    std::map<std::string, std::string> files;  // what the run left, INPUT.MRV excluded
};

// Runs morvidel in a fresh directory with the keyword file (nullptr: none) and the
// molecule on standard input.
RunResult run_morvidel(const char* keywords, const std::string& molecule) {
    RunDir dir("morvidel-core");
    // A null pointer writes no INPUT.MRV at all (the "no keyword file" case), while an empty
    // string writes an empty one (the "empty keyword file" case); these take different paths in
    // morvidel.
    if (keywords) write_text("INPUT.MRV", keywords);
    const testing_common::ProgramRun run = testing_common::run_program("morvidel", molecule);
    RunResult r;
    r.status = run.status;
    // Only the masked listing is kept, so two runs of the same input give equal listings and can
    // be compared with each other or with listing.out.
    r.listing = testing_common::mask_listing(run.out);
    r.errors = run.err;
    // Files are collected while dir is still alive, before the function returns.
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        // INPUT.MRV is skipped because the test wrote it; otherwise every names() set would
        // contain it whenever keywords is non-null.
        if (name == "INPUT.MRV") continue;
        r.files[name] = e.is_regular_file() ? read_file(e.path()) : "<not a file>";
    }
    return r;
}

std::string molecule(const char* name) {
    return read_file(fs::path(SUITE_TEST_DATA) / name / "molecule.inp");
}

// Only the names, for checks on which files a run left regardless of their contents.
std::set<std::string> names(const RunResult& r) {
    std::set<std::string> s;
    for (const auto& [k, v] : r.files) s.insert(k);
    return s;
}

// The labels of the CPU checkpoint lines, in order.
std::vector<std::string> checkpoints(const RunResult& r) {
    // Example: " " + 53 T's + " WSTE CPU <cpu>" yields "WSTE"; the closing line has two spaces
    // after the T's, so its four-character label is " ALL" with a leading space, as the expected
    // lists spell it.
    std::vector<std::string> v;
    std::smatch m;
    for (const auto& l : lines_of(r.listing))
        if (std::regex_search(l, m, std::regex("^ T{53} (.{4}) CPU"))) v.push_back(m[1]);
    return v;
}

// Whole-line equality, so leading and trailing spaces count; several expected lines end in a
// space.
bool has_line(const RunResult& r, const std::string& line) {
    for (const auto& l : lines_of(r.listing))
        if (l == line) return true;
    return false;
}

// Compares a run with its golden folder: listing.out, stderr.out, and every other file
// there against the file of the same name; the run must leave no other file.
void expect_golden(const RunResult& r, const std::string& name) {
    const fs::path dir = GOLDEN / name;
    // In update mode the run's files and listing overwrite the golden copies before the
    // comparisons below, which then pass against them; stderr.out is not rewritten.
    if (testing_common::update_golden()) {  // rewrite the golden copies
        for (const auto& [f, text] : r.files) std::ofstream(dir / f, std::ios::binary) << text;
        std::ofstream(dir / "listing.out", std::ios::binary) << r.listing;
    }
    EXPECT_EQ(r.listing, read_file(dir / "listing.out"));
    // A folder without stderr.out expects standard error to be empty.
    EXPECT_EQ(r.errors, fs::exists(dir / "stderr.out") ? read_file(dir / "stderr.out") : "");
    std::set<std::string> expected;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string f = e.path().filename().string();
        // These names are comparison data or run inputs, not files the run writes.
        if (f == "listing.out" || f == "stderr.out" || f == "INPUT.MRV" || f == "molecule.inp")
            continue;
        expected.insert(f);
        auto it = r.files.find(f);
        // A file missing from the run is reported here by name; the set comparison at the end
        // reports it again along with any extra file.
        if (it == r.files.end())
            ADD_FAILURE() << f << " not written";
        else
            EXPECT_EQ(it->second, read_file(e.path())) << f;
    }
    // Set equality catches files the run left that the golden folder lacks.
    EXPECT_EQ(names(r), expected);
}

// The keyword block that selects the suite's route; the listing echoes it as "  READ OPTION TESSO
// " with the trailing space.
const char* TESSO = "*INP\nTESSO \n*END\n";

// Replaces only the first occurrence; when from is absent the text comes back unchanged, so the
// run then gets the plain molecule.
std::string replace_first(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// The suite's own route on water: listing, system file, GUESS, run script.
TEST(CoreEndToEnd, SuiteRouteGolden) {
    RunResult r = run_morvidel(TESSO, molecule("water_sto3g"));
    EXPECT_EQ(r.status, 0);
    expect_golden(r, "tesso_water");
}

// The listing of the suite's route for H2, from the title block to the closing
// checkpoint, built line by line from the layouts of each step.
TEST(CoreEndToEnd, SuiteRouteListingOfHydrogen) {
    // Each atom is "Z shells x y z", then per shell "L primitives", then exponent and coefficient
    // pairs; the coefficient 1.0 at exponent 0.5 must come out as (2*0.5/pi)^(3/4) =
    // 0.423777208124 in the listing and in SYSTEM.TESSO.
    RunResult r = run_morvidel(TESSO, "2\n1 1 0.0 0.0 0.0\n0 1\n0.5 1.0\n1 1 0.0 0.0 1.4\n0 1\n0.5 1.0\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    // The 53 T's that open every checkpoint line.
    const std::string t53(53, 'T');
    const std::string atom =
        "\n"
        " S-SHELL WITH   1 PRIMITIVES: \n"
        "    EXPONENT       0.500000000000  COEFFICIENT       0.423777208124\n";
    // The distance 1.4 bohr is listed as 0.740848 Angstrom, 1.4 times 0.5291772106.
    const std::string expected =
        " M O R V I D  -  1 MOLECULE  \n"
        "\n"
        " + NORMALIZATION OF BASIS FUNCTIONS\n"
        " + INPUT GENERATOR FOR DALTON INTEGRAL GENERATOR\n"
        " + INPUT GENERATOR FOR GAMESS SCF CALCULATIONS\n"
        " + INPUT GENERATOR FOR MOLPRO SCF CALCULATIONS\n"
        " + INPUT GENERATOR FOR GAUSSIAN SCF CALCULATIONS\n"
        " + GENERATION OF GENERALIZED CONTRACTIONS IN DALTON\n"
        "\n"
        "  READ OPTION TESSO \n"
        "  INPUT POSITIONS should be in ATOMIC UNITS\n"
        "  GENERATING INPUT FOR THE TESSO-SCF-PROGRAMS\n"
        "  using own integral program PIRNEL\n"
        "\n"
        "  CHARGE OF THE MOLECULE:           0\n"
        "\n\n\n"
        "  READING INFORMATION ON MOLECULE\n"
        "\n"
        " ATOM   1 : H  AT     0.000000    0.000000    0.000000 (A.U.)\n"
        "                      0.000000    0.000000    0.000000 (ANGSTROM)\n" +
        atom +
        "\n"
        " ATOM   2 : H  AT     0.000000    0.000000    1.400000 (A.U.)\n"
        "                      0.000000    0.000000    0.740848 (ANGSTROM)\n" +
        atom +
        "\n"
        "  CHARGE OF THE MOLECULE:            0\n"
        "\n"
        "  TOTAL NUMBER OF ELECTRONS IN THE MOLECULE:           2\n"
        "\n\n\n"
        "  TOTAL NUMBER OF BASIS FUNCTIONS :     2\n"
        "\n\n"
        "  HIGHEST L FOUND :           0  (S-FUNCTIONS)\n"
        "\n"
        "\n"
        " dumped simple starting vector on file <GUESS> \n"
        "\n"
        " WE ARE DUMPING THE TESSO SCRIPT TO <script_tesso>\n"
        " " + t53 + " WSTE CPU <cpu>\n"
        "\n\n\n\n\n"
        "\n"
        "    DISTANCE TABLE (A.U.)\n"
        "  ------------------------- \n"
        "\n"
        "        0.000000000000000\n"
        "        1.400000000000000        0.000000000000000\n"
        "\n\n\n"
        "    DISTANCE TABLE (ANGSTROM)\n"
        "  ----------------------------- \n"
        "\n"
        "        0.000000000000000\n"
        "        0.740848148600000        0.000000000000000\n"
        "\n\n\n\n"
        " " + t53 + "  ALL CPU <cpu>\n";
    // The comparison starts at the title block and covers only expected.size() characters, so text
    // before the title or after the closing checkpoint is not checked.
    const size_t from = r.listing.find(" M O R V I D");
    ASSERT_NE(from, std::string::npos);
    EXPECT_EQ(r.listing.substr(from, expected.size()), expected);
    EXPECT_EQ(r.files["SYSTEM.TESSO"],
              "           2\n"
              "  1     1      0.000000000000      0.000000000000      0.000000000000\n"
              "     0     1\n"
              "          0.500000000000      0.423777208124\n"
              "  1     1      0.000000000000      0.000000000000      1.400000000000\n"
              "     0     1\n"
              "          0.500000000000      0.423777208124\n");
    // With two functions and one pair, the first list line " 2 0" holds one doubly occupied
    // orbital and one empty one.
    EXPECT_EQ(r.files["GUESS"], "E\n 2 0\n 2 2\n");
}

// EXPAND leaves the unexpanded system file, byte for byte; the listing's distance
// table holds one centre per shell.
TEST(CoreEndToEnd, ExpandKeepsTheSystemFile) {
    RunResult plain = run_morvidel(TESSO, molecule("water_ccpvdz"));
    RunResult expanded = run_morvidel("*INP\nTESSO \nEXPAND\nGAMESS\n*END\n", molecule("water_ccpvdz"));
    EXPECT_EQ(expanded.status, 0);
    ASSERT_TRUE(expanded.files.count("SYSTEM.TESSO"));
    // The expanded run's system file and GUESS must match those of the unexpanded run byte for
    // byte.
    EXPECT_EQ(expanded.files["SYSTEM.TESSO"], plain.files["SYSTEM.TESSO"]);
    EXPECT_EQ(expanded.files["GUESS"], plain.files["GUESS"]);
    // The temporary expanded copy must not be left behind.
    EXPECT_EQ(expanded.files.count("SYSTEM.TESSO.TMP"), 0u);
    EXPECT_TRUE(has_line(expanded, "  expanding the atomic basis set among ghost atoms "));
    // 12 shells on 3 atoms: the GAMESS input lists 12 centres, 9 of them ghosts
    const std::string& gamess = expanded.files["GAMESS.inp"];
    // XX9 present and XX10 absent means the ghost numbering stops at nine, which with H2 and O1
    // gives the 12 centres.
    EXPECT_NE(gamess.find("XX9           0.0000"), std::string::npos);
    EXPECT_EQ(gamess.find("XX10"), std::string::npos);
    EXPECT_NE(gamess.find("H2            1.0000"), std::string::npos);
    EXPECT_NE(gamess.find("O1            8.0000"), std::string::npos);
    EXPECT_NE(gamess.find("XX1           0.0000"), std::string::npos);
}

TEST(CoreEndToEnd, ExpandGolden) {
    RunResult r = run_morvidel("*INP\nTESSO \nEXPAND\n*END\n", molecule("water_sto3g"));
    EXPECT_EQ(r.status, 0);
    expect_golden(r, "tesso_expand");
    // Ties the two golden folders together: expansion leaves the same system file as the plain
    // route.
    EXPECT_EQ(r.files["SYSTEM.TESSO"], read_file(GOLDEN / "tesso_water" / "SYSTEM.TESSO"));
}

// Angstrom input, charge, cartesian count and a turn, through the whole listing.
TEST(CoreEndToEnd, RotatedCationGolden) {
    const fs::path dir = GOLDEN / "euler_cation";
    // The keyword file and the molecule are both read from the golden folder; c_str() points into
    // a temporary string that lives until the end of this full expression, which covers the whole
    // call.
    RunResult r = run_morvidel(read_file(dir / "INPUT.MRV").c_str(), read_file(dir / "molecule.inp"));
    EXPECT_EQ(r.status, 0);
    expect_golden(r, "euler_cation");
}

// The reference molecules: shells grouped by L per atom, normalised, giving the
// reference function count; GUESS follows from it.
TEST(CoreEndToEnd, ReferenceMoleculesGiveTheirFunctionCount) {
    for (const char* name : {"water_sto3g", "water_ccpvdz", "benzene_ccpvdz", "naphthalene_ccpvdz"}) {
        SCOPED_TRACE(name);
        const std::string ref = read_file(fs::path(SUITE_TEST_DATA) / name / "reference.json");
        std::smatch m;
        // Pulls the integer fields out of reference.json by pattern rather than by parsing the
        // JSON.
        ASSERT_TRUE(std::regex_search(ref, m, std::regex("\"nbf\": *([0-9]+)")));
        const int nbf = std::stoi(m[1]);
        ASSERT_TRUE(std::regex_search(ref, m, std::regex("\"nocc\": *([0-9]+)")));
        const int nocc = std::stoi(m[1]);

        RunResult r = run_morvidel(TESSO, molecule(name));
        ASSERT_EQ(r.status, 0) << r.errors;
        std::istringstream sys(r.files["SYSTEM.TESSO"]);
        int natom = 0, count = 0;
        // SYSTEM.TESSO holds the atom count, then per atom "Z shells x y z", per shell "L
        // primitives", then exponent and coefficient pairs.
        sys >> natom;
        const double pi = std::acos(-1.0);
        for (int i = 0; i < natom; ++i) {
            int iz, nsh;
            double x, y, z;
            sys >> iz >> nsh >> x >> y >> z;
            int last_l = 0;
            for (int s = 0; s < nsh; ++s) {
                int l, np;
                sys >> l >> np;
                // Within one atom, L must never decrease from shell to shell.
                EXPECT_GE(l, last_l) << "atom " << i + 1;
                last_l = l;
                // Each shell counts 2L+1 functions; water cc-pVDZ gives 3*1 + 2*3 + 5 = 14 on
                // oxygen and 2*1 + 3 = 5 on each hydrogen, 24 in all.
                count += 2 * l + 1;
                std::vector<double> a(np), c(np);
                for (int p = 0; p < np; ++p) sys >> a[p] >> c[p];
                // The power of the exponent in a Gaussian's normalisation, L + 3/2.
                const double e = l + 1.5;
                if (np == 1) {
                    const double dfact[] = {1, 1, 3, 15, 105};  // (2L-1)!!
                    // A lone primitive's coefficient must equal its normalisation constant; at L =
                    // 0 and exponent 0.5 this gives pi^(-3/4) = 0.4238, the H2 value above. dfact
                    // covers L up to 4.
                    EXPECT_NEAR(c[0], std::sqrt(std::pow(2 * a[0], e) * std::pow(2.0, l) /
                                                (std::pow(pi, 1.5) * dfact[l])),
                                1e-11);
                } else {
                    // For a contraction, (4 a_p a_q)^(e/2) / (a_p + a_q)^e is the overlap of two
                    // normalised primitives of the same L (1 when p = q); the weighted double sum
                    // is the shell's self-overlap and must be 1.
                    double ovl = 0.0;
                    for (int p = 0; p < np; ++p)
                        for (int q = 0; q < np; ++q)
                            ovl += c[p] * c[q] * std::pow(4 * a[p] * a[q], e / 2) / std::pow(a[p] + a[q], e);
                    EXPECT_NEAR(ovl, 1.0, 1e-10);
                }
            }
        }
        // Fails if any read above ran past the end of the file or met a non-number.
        ASSERT_TRUE(sys.good());
        EXPECT_EQ(count, nbf);
        auto guess = lines_of(r.files["GUESS"]);
        int twos = 0, entries = 0;
        // Occupations are printed 20 per line after the first line, so 24 functions take
        // (24+19)/20 = 2 lines.
        const size_t first_list_lines = (nbf + 19) / 20;
        for (size_t k = 1; k <= first_list_lines; ++k) {
            std::istringstream in(guess[k]);
            // Counts every occupation entry and, among them, the doubly occupied ones, which must
            // equal nocc.
            for (int v; in >> v; ++entries) twos += v == 2;
        }
        EXPECT_EQ(entries, nbf);
        EXPECT_EQ(twos, nocc);
    }
}

// Which files each route writes, and the order of its checkpoints.
TEST(CoreEndToEnd, RoutesAndOptionInteractions) {
    const std::string water = molecule("water_sto3g");
    const std::string h2_slater = "2\n1 1 0 0 0\n0 1 1.2\n1 1 0 0 1.4\n0 1 1.2\n";
    // Each case names its keyword file, its input, the exact set of files left, the checkpoint
    // labels in order, lines that must appear and lines that must not; in the paired cases the
    // later route keyword decides the route.
    struct Case {
        const char* name;
        const char* keywords;
        std::string input;
        std::set<std::string> files;
        std::vector<std::string> checkpoints;
        std::vector<std::string> lines;    // printed
        std::vector<std::string> absent;   // not printed
    } cases[] = {
        {"DALTIN after TESINT", "*INP\nTESSO \nTESINT\nDALTIN\n*END\n", water,
         {"SYSTEM.TESSO", "GUESS", "DALTON.INP", "MOLECULE.INP", "script_tesso"},
         {"DALT", " ALL"},
         {"  using DALTON for calculating integrals "},
         {"  using own integral program PIRNEL"}},
        {"TESINT after DALTIN", "*INP\nDALTIN\nTESINT\nTESSO \n*END\n", water,
         {"SYSTEM.TESSO", "GUESS", "script_tesso"},
         {"WSTE", " ALL"},
         {"  using own integral program PIRNEL"},
         {}},
        {"DALTON after TESSO", "*INP\nTESSO \nDALTON\n*END\n", water,
         {"DALTON.INP", "MOLECULE.INP", "script_dalton"},
         {"DALT", " ALL"},
         {"  GENERATED INPUT IS FOR THE DALTON SCF"},
         {"  GENERATING INPUT FOR THE TESSO-SCF-PROGRAMS"}},
        {"TESSO after DALTON", "*INP\nDALTON\nTESSO \n*END\n", water,
         {"SYSTEM.TESSO", "GUESS", "script_tesso"},
         {"WSTE", " ALL"},
         {"  GENERATING INPUT FOR THE TESSO-SCF-PROGRAMS"},
         {"  GENERATED INPUT IS FOR THE DALTON SCF"}},
        {"DALTIN off the suite's route", "*INP\nDALTIN\nEXTDFT\n*END\n", water, {}, {" ALL"},
         {"  READ OPTION EXTDFT"}, {"  using DALTON for calculating integrals "}},
        {"every package in order", "*INP\nDALTON\nGAUSSI\nMOLPRO\nGAMESS\n*END\n", water,
         {"GAMESS.inp", "gamess_script", "MOLPRO.inp", "molpro_script", "Gaussian.inp",
          "gaussian_script", "DALTON.INP", "MOLECULE.INP", "script_dalton"},
         {"GAMS", "MOLP", "GSSN", "DALT", " ALL"},
         {"  GENERATED INPUT IS FOR THE GAMESS SCF", "  GENERATED INPUT IS FOR THE MOLPRO SCF",
          "  GENERATED INPUT IS FOR THE GAUSSIAN SCF", "  GENERATED INPUT IS FOR THE DALTON SCF"},
         {}},
        {"DFT step then RHF", "*INP\nTESSO \nMOLPRO\nEXTDFT\n*END\n", water,
         {"SYSTEM.TESSO", "GUESS", "script_tesso", "MOLDFT.inp", "MOLPRO.inp", "molpro_script"},
         {"WSTE", "MOLP", "MOLP", " ALL"},
         {"  we will do an external DFT calculation TESSO/MOLPRO "},
         {}},
        {"Slater route", "*INP\nTESSO \nGAMESS\nDALTON\nSLATER\n 3\nEXPAND\n*END\n", h2_slater,
         {"SYSTEM.TESSO", "GUESS", "SMILES.input", "script_smiles"},
         {" ALL"},
         {"  GENERATING INPUT FOR THE SMILES CODE ",
          "  of the SMILES group, using Slater orbitals",
          "  USING            3  Gaussians for the multi-center integrals "},
         {"  GENERATED INPUT IS FOR THE GAMESS SCF", "  using own integral program PIRNEL"}},
        {"EXPAND alone", "*INP\nEXPAND\n*END\n", water, {"SYSTEM.TESSO.TMP"}, {" ALL"}, {}, {}},
        {"empty keyword file", "", water, {}, {" ALL"},
         {" NO BLOCK *INP ... *END FOUND ON FILE, taking default values "}, {}},
        {"no keyword file", nullptr, water, {}, {" ALL"},
         {" NO FILE <INPUT.MRV>, USING THE DEFAULT VALUES",
          "  INPUT POSITIONS should be in ATOMIC UNITS"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = run_morvidel(c.keywords, c.input);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.errors, "");
        EXPECT_EQ(names(r), c.files);
        EXPECT_EQ(checkpoints(r), c.checkpoints);
        for (const auto& l : c.lines) EXPECT_TRUE(has_line(r, l)) << l;
        for (const auto& l : c.absent) EXPECT_FALSE(has_line(r, l)) << l;
        // Every case lists at least " ALL", so checkpoints[0] exists; when DALTON computes the
        // integrals, the TESSO script must not call the suite's own integral program.
        if (r.files.count("script_tesso") && c.checkpoints[0] == "DALT") {
            EXPECT_EQ(r.files["script_tesso"].find("pirnel_mol"), std::string::npos);
        }
    }
    // with EXPAND on the Slater route the file left is the unexpanded one
    RunResult slater = run_morvidel("*INP\nSLATER\n 3\n*END\n", h2_slater);
    RunResult slater_exp = run_morvidel("*INP\nSLATER\n 3\nEXPAND\n*END\n", h2_slater);
    EXPECT_EQ(slater.files["SYSTEM.TESSO"], slater_exp.files["SYSTEM.TESSO"]);
}

// Runs that end early: the stop text on standard error with status 1, an I/O failure
// with status 2; none leaves a file of the run (a system file, its copy, GUESS or a
// script written before the stop is taken back).
TEST(CoreEndToEnd, EarlyEnds) {
    // Each case gives the expected exit status, a prefix of standard error and the files the run
    // may leave, which here is always none.
    struct Case {
        const char* name;
        const char* keywords;
        std::string input;
        int status;
        std::string error;  // a prefix of standard error
        std::set<std::string> files;
    } cases[] = {
        {"malformed number", TESSO, "1\n2 1 0 0 0\n0 1\n1.0 x\n", 2,
         " I/O ERROR: standard input, line 4", {}},
        {"input ends early", TESSO, "2\n2 1 0 0 0\n0 1\n1.0 1.0\n", 2,
         " I/O ERROR: standard input, line 5", {}},
        {"too many atoms", TESSO, "67\n", 1, " TOO MANY ATOMS: 67, THE MAXIMUM IS 66 (NATMX)\n", {}},
        {"open shell", "*INP\nTESSO \nCHARGE\n1\n*END\n", molecule("water_sto3g"), 1,
         " NO OPEN SHELLS ALLOWED FOR THE MOMENT ? -- MORVIDEL STOPPED: odd electron count 9 (nuclear charges 10, "
         "charge 1): the suite treats closed shells only\n", {}},
        {"more pairs than functions", TESSO, "1\n4 1 0 0 0\n0 1\n1.0 1.0\n", 1,
         " GUESS: 2 DOUBLY OCCUPIED ORBITALS BUT ONLY 1 BASIS FUNCTIONS\n", {}},
        {"unknown keyword", "*INP\nTESSO\nGAMES\n*END\n", molecule("water_sto3g"), 1,
         " CHOOSE CORRECT OPTION -- MORVIDEL STOPPED: UNKNOWN KEYWORD <GAMES > IN INPUT.MRV\n", {}},
        {"bad CHARGE value", "*INP\nCHARGE\none\n*END\n", molecule("water_sto3g"), 2,
         " I/O ERROR: INPUT.MRV, line 3", {}},
        {"more pairs than functions, water cc-pVDZ", "*INP\nTESSO \nCHARGE\n-40\n*END\n",
         molecule("water_ccpvdz"), 1,
         " GUESS: 25 DOUBLY OCCUPIED ORBITALS BUT ONLY 24 BASIS FUNCTIONS\n", {}},
        {"exponent too small for its column", TESSO,
         replace_first(molecule("water_ccpvdz"), "\n0.3023 ", "\n1.0D-300 "), 1,
         " SYSTEM.TESSO: AN EXPONENT OF SHELL 3 ON ATOM 1 IS TOO SMALL FOR ITS COLUMNS (BELOW "
         "1.0D-12)\n", {}},
        {"atom without shells under EXPAND", "*INP\nTESSO \nEXPAND\n*END\n",
         "2\n2 1 0 0 0\n0 1\n1.0 1.0\n0 0 0 0 1\n", 1, " no atoms without basis functions \n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = run_morvidel(c.keywords, c.input);
        EXPECT_EQ(r.status, c.status);
        // Only a prefix is compared, because I/O errors continue past the line number; if standard
        // error is shorter than the prefix, substr returns all of it and the comparison fails.
        EXPECT_EQ(r.errors.substr(0, c.error.size()), c.error) << r.errors;
        EXPECT_EQ(names(r), c.files);
    }
}

// The molecule as editors save it. A byte-order mark (Windows editors) and CR-LF line ends
// read as the plain file. UTF-16 and lines ending in CR alone stop the run (status 2) with
// one line that says so; a terminal's escape character with one line that shows what the
// file holds, readable on a terminal, and a line of a megabyte as longer than any molecule
// line. None leaves a file.
TEST(CoreEndToEnd, MoleculeAsEditorsSaveIt) {
    const std::string water = molecule("water_sto3g");
    const RunResult plain = run_morvidel(TESSO, water);
    ASSERT_EQ(plain.status, 0) << plain.errors;
    // Rewrites every LF as the given ending, e.g. "\r\n" or "\r".
    const auto line_ends = [](const std::string& text, const std::string& end) {
        std::string out;
        for (char c : text) out += c == '\n' ? end : std::string(1, c);
        return out;
    };
    // Widens each byte with a zero byte, before or after it by byte order, which encodes ASCII
    // text; the mark is FE FF for big-endian and FF FE for little-endian.
    const auto utf16 = [](const std::string& text, bool big_endian, bool mark) {
        std::string out = mark ? (big_endian ? "\xFE\xFF" : "\xFF\xFE") : "";
        for (char c : text) out += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
        return out;
    };
    // Every error below is this prefix followed by the line number and a reason.
    const std::string io = " I/O ERROR: standard input, line ";
    const std::string not_text = "1: the text is UTF-16, not plain text: save the file as plain text (ASCII or "
                                 "UTF-8)\n";
    const struct Case {
        const char* name;
        std::string input;
        // An empty error means the run must match the plain file's run exactly.
        std::string error;  // empty: the run is that of the plain file
    } cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF" + water, ""},
        {"CR-LF line ends", line_ends(water, "\r\n"), ""},
        {"UTF-16 LE with its mark", utf16(water, false, true), io + not_text},
        {"UTF-16 BE without a mark", utf16(water, true, false), io + not_text},
        {"CR-only line ends", line_ends(water, "\r"),
         io + "1: the lines end in a carriage return (CR) alone, as old Mac editors save them: save the file with "
              "Unix (LF) or Windows (CR-LF) line ends\n"},
        {"escape character", replace_first(water, "-0.129435", "-0.129435\x1B[2J"),
         io + "2: \"-0.129435\\x1B[2J\" is not a number\n"},
        {"token of a megabyte", "3\n" + std::string(1 << 20, '8') + " 3 0.0 0.0 0.0\n",
         io + "2: a line of more than 65536 bytes, longer than any line of a sound molecule\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run_morvidel(TESSO, c.input);
        if (c.error.empty()) {
            EXPECT_EQ(r.status, 0) << r.errors;
            // Listing and files must equal those of the plain run, so the byte-order mark or the
            // CRs leave no trace.
            EXPECT_EQ(r.listing, plain.listing);
            EXPECT_EQ(r.files, plain.files);
        } else {
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.errors, c.error);
            // A stopped run must leave no file at all.
            EXPECT_EQ(names(r), std::set<std::string>{});
        }
    }
}
