// System file, expansion onto ghost centres, starting occupations, run script.
#include "common/basis.h"
#include "core_helpers.h"
#include "support/result_file.h"

using namespace morvidel;
using namespace mrvtest;

namespace {

using testing_common::Atom;
using testing_common::Shell;

// The model filled directly, as a reader leaves it.
void build(const std::vector<Atom>& atoms) {
    fresh_state();
    Molecule& m = MOL;
    for (const Atom& a : atoms) {
        const int i = ++m.NATOM;
        m.IZ[i] = a.Z;
        m.XYZ[i][1] = a.x, m.XYZ[i][2] = a.y, m.XYZ[i][3] = a.z;
        m.NSH[i] = static_cast<int>(a.shells.size());
        for (const Shell& s : a.shells) {
            const int k = ++m.NSHL;
            m.LSH[k] = s.L;
            m.NQN[k] = s.n;
            m.NPRIM[k] = static_cast<int>(s.prims.size());
            m.LMAXAT[i] = std::max(m.LMAXAT[i], s.L);
            ++m.NSHAL[i][s.L + 1];
            m.NPRAL[i][s.L + 1] += m.NPRIM[k];
            m.NPRML[s.L + 1][++m.NSHLL[s.L + 1]] = m.NPRIM[k];
            m.NBAS += 2 * s.L + 1;
            for (auto [e, c] : s.prims) {
                ++m.NPRTOT;
                m.EXPN[m.NPRTOT] = e;
                m.COEF[m.NPRTOT] = c;
            }
        }
    }
}

// Two atoms with shells s, p, s, d and p, s: the file groups them by L per atom.
const std::vector<Atom> MIXED = {
    {8, 0.0, 0.0, -0.129435,
     {{0, {{10.0, 0.5}, {1.0, 0.6}}},
      {1, {{2.0, 1.1}}},
      {0, {{0.3, 0.7}, {0.2, 0.1}, {0.1, -0.2}}},
      {2, {{0.8, 1.3}}}}},
    {1, 0.0, -1.4941847, 1.0271415, {{1, {{0.7, 0.9}}}, {0, {{3.0, 0.4}, {0.5, 0.8}}}}},
};

const char* MIXED_FILE =
    "           2\n"
    "  8     4      0.000000000000      0.000000000000     -0.129435000000\n"
    "     0     2\n"
    "         10.000000000000      0.500000000000\n"
    "          1.000000000000      0.600000000000\n"
    "     0     3\n"
    "          0.300000000000      0.700000000000\n"
    "          0.200000000000      0.100000000000\n"
    "          0.100000000000     -0.200000000000\n"
    "     1     1\n"
    "          2.000000000000      1.100000000000\n"
    "     2     1\n"
    "          0.800000000000      1.300000000000\n"
    "  1     2      0.000000000000     -1.494184700000      1.027141500000\n"
    "     0     2\n"
    "          3.000000000000      0.400000000000\n"
    "          0.500000000000      0.800000000000\n"
    "     1     1\n"
    "          0.700000000000      0.900000000000\n";

}  // namespace

TEST(CoreWrsys, ShellsGroupedByLPerAtom) {
    RunDir dir;
    build(MIXED);
    WRSYS();
    EXPECT_EQ(read_file("SYSTEM.TESSO"), MIXED_FILE);
    EXPECT_FALSE(fs::exists("SYSTEM.TESSO.part"));
}

// A value wider than its field would be written as asterisks that no reader takes back:
// refused, and no file is left. The widest values that fit are written, those that would
// fill their field with a decimal fewer, so that a blank parts them from the item before.
TEST(CoreWrsys, ValuesBeyondTheirColumnsAreRefused) {
    struct Case {
        const char* name;
        double y, expn, coef;
        std::string stop;  // empty: written
    } cases[] = {
        {"widest that fit", -999999.5, 99999999999.0, -999999.5, ""},
        {"negative position of seven digits", -1.0e6, 1.0, 1.0,
         " SYSTEM.TESSO: THE POSITION OF ATOM 2 DOES NOT FIT ITS COLUMNS"},
        {"exponent of twelve digits", 0.0, 1.0e11, 1.0,
         " SYSTEM.TESSO: AN EXPONENT OR COEFFICIENT OF SHELL 1 ON ATOM 2 DOES NOT FIT ITS COLUMNS"},
        {"coefficient of seven digits", 0.0, 1.0, -1.0e6,
         " SYSTEM.TESSO: AN EXPONENT OR COEFFICIENT OF SHELL 1 ON ATOM 2 DOES NOT FIT ITS COLUMNS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunDir dir;
        build({{1, 0, 0, 0, {{0, {{1.0, 1.0}}}}}, {1, 0, c.y, 0, {{0, {{c.expn, c.coef}}}}}});
        if (c.stop.empty()) {
            WRSYS();
            const auto lines = lines_of(read_file("SYSTEM.TESSO"));
            ASSERT_EQ(lines.size(), 7u);
            EXPECT_EQ(lines[4], "  1     1      0.000000000000 -999999.50000000000      0.000000000000");
            EXPECT_EQ(lines[6], "99999999999.000000000000 -999999.50000000000");
        } else {
            EXPECT_EQ(stop_text([] { WRSYS(); }), c.stop);
            EXPECT_FALSE(fs::exists("SYSTEM.TESSO"));
        }
    }
}

TEST(CoreWrsys, SlaterShellLinesCarryN) {
    RunDir dir;
    build({{6, 0, 0, 0, {{1, {{1.5, 0.0}}, 2}, {0, {{5.7, 0.0}}, 1}}}, {0, 1, 0, 0, {}}});
    OPT.SLATER = true;
    WRSYS();
    EXPECT_EQ(read_file("SYSTEM.TESSO"),
              "           2\n"
              "  6     2      0.000000000000      0.000000000000      0.000000000000\n"
              "     0     1     1\n"
              "          5.700000000000      0.000000000000\n"
              "     1     1     2\n"
              "          1.500000000000      0.000000000000\n"
              "  0     0      1.000000000000      0.000000000000      0.000000000000\n");
}

// One centre per shell in file order; the first shell keeps the nucleus, the others
// become ghosts; SYSTEM.TESSO is consumed and its copy left behind.
TEST(CoreExpand, OneCentrePerShell) {
    RunDir dir;
    build(MIXED);
    const int nbas = MOL.NBAS;
    MOL.NOCC = 5, MOL.NELEC = 10;
    {
        CoutCapture out;
        expand_basis();
    }
    EXPECT_FALSE(fs::exists("SYSTEM.TESSO"));
    EXPECT_EQ(read_file("SYSTEM.TESSO.TMP"), MIXED_FILE);

    const Molecule& m = MOL;
    ASSERT_EQ(m.NATOM, 6);
    const int iz[] = {8, 0, 0, 0, 1, 0};
    const int l[] = {0, 0, 1, 2, 0, 1};
    const int np[] = {2, 3, 1, 1, 2, 1};
    for (int c = 1; c <= 6; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(m.IZ[c], iz[c - 1]);
        EXPECT_EQ(m.NSH[c], 1);
        EXPECT_EQ(m.LSH[c], l[c - 1]);
        EXPECT_EQ(m.NPRIM[c], np[c - 1]);
        EXPECT_EQ(m.LMAXAT[c], l[c - 1]);
        for (int s = 1; s <= LMAX; ++s) {
            EXPECT_EQ(m.NSHAL[c][s], s == l[c - 1] + 1 ? 1 : 0);
            EXPECT_EQ(m.NPRAL[c][s], s == l[c - 1] + 1 ? np[c - 1] : 0);
        }
        const double y = c <= 4 ? 0.0 : -1.4941847;
        EXPECT_EQ(m.XYZ[c][2], y);
    }
    const double expn[] = {10.0, 1.0, 0.3, 0.2, 0.1, 2.0, 0.8, 3.0, 0.5, 0.7};
    for (int p = 1; p <= 10; ++p) EXPECT_EQ(m.EXPN[p], expn[p - 1]) << p;
    EXPECT_EQ(m.COEF[5], -0.2);
    // per-L shell lists in file order, which for one L is the input order
    EXPECT_EQ(m.NSHLL[1], 3);
    EXPECT_EQ(m.NPRML[1][1], 2);
    EXPECT_EQ(m.NPRML[1][2], 3);
    EXPECT_EQ(m.NPRML[1][3], 2);
    EXPECT_EQ(m.NSHLL[2], 2);
    EXPECT_EQ(m.NBAS, nbas);
    EXPECT_EQ(m.NOCC, 5);

    // Written again, the expanded model gives the same functions in the same order.
    WRSYS();
    auto lines = lines_of(read_file("SYSTEM.TESSO"));
    EXPECT_EQ(lines[0], "           6");
    EXPECT_EQ(lines[1], "  8     1      0.000000000000      0.000000000000     -0.129435000000");
    EXPECT_EQ(lines[5], "  0     1      0.000000000000      0.000000000000     -0.129435000000");
}

// The copy is a new file of the run directory: a link under its name (to another
// user's file) is replaced, never written through.
TEST(CoreExpand, CopyNeverWritesThroughALink) {
    RunDir dir;
    build(MIXED);
    MOL.NOCC = 5, MOL.NELEC = 10;
    write_text("ELSEWHERE", "another user's\n");
    fs::create_symlink("ELSEWHERE", "SYSTEM.TESSO.TMP");
    {
        CoutCapture out;
        expand_basis();
    }
    EXPECT_EQ(read_file("ELSEWHERE"), "another user's\n");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("SYSTEM.TESSO.TMP")));
    EXPECT_EQ(read_file("SYSTEM.TESSO.TMP"), MIXED_FILE);
}

TEST(CoreExpand, SlaterQuantumNumbersFollowTheirShells) {
    RunDir dir;
    build({{6, 0, 0, 0, {{1, {{1.5, 0.0}}, 2}, {0, {{5.7, 0.0}}, 1}, {0, {{1.6, 0.0}}, 2}}}});
    OPT.SLATER = true;
    CoutCapture out;
    expand_basis();
    ASSERT_EQ(MOL.NATOM, 3);
    EXPECT_EQ(MOL.NQN[1], 1);
    EXPECT_EQ(MOL.NQN[2], 2);
    EXPECT_EQ(MOL.NQN[3], 2);
    EXPECT_EQ(MOL.LSH[3], 1);
    EXPECT_EQ(MOL.EXPN[3], 1.5);
}

TEST(CoreExpand, AtomWithoutShellsStopsAfterTheCopy) {
    RunDir dir;
    build({{2, 0, 0, 0, {{0, {{1.0, 1.0}}}}}, {0, 0, 0, 1, {}}});
    CoutCapture out;
    EXPECT_EQ(stop_text([] { expand_basis(); }), " no atoms without basis functions ");
    EXPECT_TRUE(fs::exists("SYSTEM.TESSO.TMP"));
}

TEST(CoreGuess, OccupationLists) {
    struct Case {
        int nbas, nocc;
        std::string file;
    } cases[] = {
        {7, 5, "E\n 2 2 2 2 2 0 0\n 2 2 2 2 2 2 2\n"},
        {45, 3,
         "E\n 2 2 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
         " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n 0 0 0 0 0\n"
         " 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2\n"
         " 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2\n 2 2 2 2 2\n"},
        {4, 4, "E\n 2 2 2 2\n 2 2 2 2\n"},
        {20, 1, "E\n 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                " 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nbas);
        RunDir dir;
        fresh_state();
        MOL.NBAS = c.nbas, MOL.NOCC = c.nocc;
        CoutCapture out;
        write_guess();
        EXPECT_EQ(read_file("GUESS"), c.file);
        EXPECT_EQ(out.text(), "\n dumped simple starting vector on file <GUESS> \n\n");
    }
}

// More pairs than functions: no list can say it; refused before the file is written.
TEST(CoreGuess, MoreOccupiedThanFunctionsIsRefused) {
    RunDir dir;
    fresh_state();
    MOL.NBAS = 3, MOL.NOCC = 4;
    EXPECT_EQ(stop_text([] { write_guess(); }),
              " GUESS: 4 DOUBLY OCCUPIED ORBITALS BUT ONLY 3 BASIS FUNCTIONS");
    EXPECT_FALSE(fs::exists("GUESS"));
}

TEST(CoreMkscrt, ScriptText) {
    RunDir dir;
    CoutCapture out;
    MKSCRT();
    EXPECT_EQ(read_file("script_tesso"),
              ":\n pirnel_mol | tee pirnel.output\n kiv_mol | tee kiv_mol.output | grep 'ITER '\n"
              " exit\n");
    EXPECT_EQ(out.text(), " WE ARE DUMPING THE TESSO SCRIPT TO <script_tesso>\n");
}

// A file that cannot be written ends the run through the I/O layer, naming the file,
// and leaves neither the file nor its scratch copy.
TEST(CoreWriteFile, FailureLeavesNoFile) {
    RunDir dir;
    fs::create_directory("GUESS");  // the rename onto it fails
    try {
        support::write_result_file("GUESS", "E\n");
        FAIL() << "no I/O failure";
    } catch (const support::IoError& e) {
        EXPECT_NE(std::string(e.what()).find("GUESS"), std::string::npos);
    }
    EXPECT_TRUE(fs::is_directory("GUESS"));
    EXPECT_FALSE(fs::exists("GUESS.part"));
    fs::create_directory("sub");
    EXPECT_THROW(support::write_result_file("sub/missing/SYSTEM.TESSO", "1\n"), support::IoError);
}

TEST(CoreNotyet, Message) {
    CoutCapture out;
    NOTYET();
    EXPECT_EQ(out.text(), " not yet finished, work harder \n");
}
