// The files that pass between the programs: each written and read back through its one
// writer and reader, and every damaged form refused with the file and line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/limits.h"
#include "common/scratch.h"
#include "support/intline.h"
#include "support/matrix_file.h"
#include "support/result_file.h"
#include "support/scf_files.h"
#include "support/stop.h"
#include "support/system_file.h"

using namespace support;
using testing_common::read_file;
using testing_common::RunDir;
using testing_common::write_text;
namespace fs = std::filesystem;

namespace {

// An oxygen with s, s, p shells and a ghost centre with one s shell.
const char* SYSTEM_TEXT =
    "           2\n"
    "  8     3      0.000000000000      0.000000000000     -0.143225816552\n"
    "     0     2\n"
    "      11720.000000000000      0.000710000000\n"
    "          1.000000000000      0.500000000000\n"
    "     0     1\n"
    "          0.302300000000      0.727000000000\n"
    "     1     1\n"
    "          0.268000000000      1.000000000000\n"
    "  0     1      1.638036840407      0.000000000000      1.136548822547\n"
    "     0     1\n"
    "          0.122000000000      1.000000000000\n";

// One function-local SystemFile shared by build_system and the damaged-file cases. build_system
// clears it first, and the reader cases read into it.
SystemFile& scratch_system() {
    static SystemFile s;
    return s;
}

// Appends in file order, so each add_shell belongs to the last atom added and each add_primitive
// to the last shell. The result has 2 atoms, 4 shells and 5 primitives, and its s, s and p shells
// on oxygen plus the s shell on the ghost centre give 1+1+3+1 = 6 functions.
SystemFile& build_system() {
    SystemFile& s = scratch_system();
    s.clear();
    s.add_atom(8, 0.0, 0.0, -0.143225816552);
    s.add_shell(0, 2);
    s.add_primitive(11720.0, 0.00071);
    s.add_primitive(1.0, 0.5);
    s.add_shell(0, 1);
    s.add_primitive(0.3023, 0.727);
    s.add_shell(1, 1);
    s.add_primitive(0.268, 1.0);
    s.add_atom(0, 1.638036840407, 0.0, 1.136548822547);
    s.add_shell(0, 1);
    s.add_primitive(0.122, 1.0);
    return s;
}

// Runs f and returns the message of an IoError it throws, or "(no error)" when f returns normally.
// Any other exception passes through to the test.
std::string io_error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const IoError& e) {
        return e.what();
    }
    return "(no error)";
}

// The same for Stop, returning its text(), which the writer cases compare whole.
std::string stop_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const Stop& s) {
        return s.text();
    }
    return "(no stop)";
}

}  // namespace

TEST(SystemFileText, WrittenAndReadBack) {
    const SystemFile& s = build_system();
    // nbas() counts 2L+1 functions per shell and nbas(true) the cartesian count. For s and p
    // shells both give 6; the Slater test shows a d shell counted as 5 and as 6.
    EXPECT_EQ(s.nbas(), 6);
    EXPECT_EQ(s.nbas(true), 6);
    std::ostringstream out;
    write_system_file(out, s);
    EXPECT_EQ(out.str(), SYSTEM_TEXT);

    static SystemFile back;
    std::istringstream in(out.str());
    TextReader r(in, "SYSTEM.TESSO");
    read_system_file(r, back);
    ASSERT_EQ(back.NATOM, 2);
    EXPECT_EQ(back.NSHLT, 4);
    EXPECT_EQ(back.NPRIMT, 5);
    // Indices are zero-based: the ghost atom's first shell is 3, after oxygen's shells 0 to 2, and
    // shell 3 starts at primitive 4, after oxygen's four primitives.
    EXPECT_EQ(back.atom[1].IZ, 0);
    EXPECT_EQ(back.atom[1].first_shell, 3);
    EXPECT_EQ(back.shell[2].L, 1);
    EXPECT_EQ(back.shell[3].first_prim, 4);
    EXPECT_EQ(back.COEF[0], 0.00071);
    EXPECT_EQ(back.atom[0].XYZ[2], -0.143225816552);
    // Writing the read-back system must give the same text, so the reader and the writer agree on
    // every column.
    std::ostringstream again;
    write_system_file(again, back);
    EXPECT_EQ(again.str(), SYSTEM_TEXT);
}

TEST(SystemFileText, SlaterShellLinesCarryTheirQuantumNumber) {
    static SystemFile s;
    s.clear();
    // With SLATER set, each shell line carries a third column, the quantum number, here 3 for an L
    // = 2 shell.
    s.SLATER = true;
    s.add_atom(1, 0, 0, 0);
    s.add_shell(2, 1, 3);
    s.add_primitive(1.5, 1.0);
    std::ostringstream out;
    write_system_file(out, s);
    EXPECT_NE(out.str().find("\n     2     1     3\n"), std::string::npos) << out.str();
    std::istringstream in(out.str());
    TextReader r(in, "SYSTEM.TESSO");
    static SystemFile back;
    read_system_file(r, back);
    EXPECT_EQ(back.shell[0].NQN, 3);
    EXPECT_EQ(back.nbas(), 5);
    EXPECT_EQ(back.nbas(true), 6);
}

// The reader refuses what the writer would not write, naming the line and the item.
TEST(SystemFileText, DamagedFilesAreRefusedWithLineAndReason) {
    const std::string good = SYSTEM_TEXT;
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"empty", "", "SYSTEM.TESSO, line 1: end of file"},
        {"cut after a shell line", good.substr(0, good.find("     0     1\n")) + "     0     1\n",
         "SYSTEM.TESSO, line 7: end of file"},
        {"no atoms", replace("           2", "0"), "line 1: 0 atoms"},
        {"too many atoms", replace("           2", "401"), "line 1: 401 atoms"},
        {"charge 93", replace("  8     3", " 93     3"), "line 2: atom 1 has the nuclear charge 93"},
        {"negative charge", replace("  0     1   ", " -1     1   "), "line 10: atom 2 has the nuclear charge -1"},
        {"negative shell count", replace("  8     3", "  8    -3"), "line 2: atom 1 has -3 shells"},
        {"coordinate 1D308", replace("-0.143225816552", "1.0D+308"), "line 2: atom 1: the coordinate z"},
        {"coordinate 1D200", replace("1.638036840407", "-1.0D200"), "line 10: atom 2: the coordinate x"},
        {"L huge", replace("     1     1\n", "1073741824 1\n"), "line 8: shell 3 of atom 1 has L = 1073741824"},
        {"L negative", replace("     1     1\n", "-1 1\n"), "line 8: shell 3 of atom 1 has L = -1"},
        {"L 6", replace("     1     1\n", "6 1\n"), "has L = 6; the suite takes L = 0 to 5"},
        {"no primitives", replace("     0     1\n", "     0     0\n"),
         "line 6: shell 2 of atom 1 has 0 primitives"},
        {"exponent 1D200", replace("11720.000000000000", "1D200"), "line 4: primitive 1 of shell 1 of atom 1: the exponent"},
        {"exponent 1D-300", replace("11720.000000000000", "1D-300"), "line 4: primitive 1 of shell 1 of atom 1: the exponent"},
        {"exponent zero", replace("11720.000000000000", "0.0"), "the exponent is not a positive number"},
        {"coefficient 1D200", replace("0.000710000000", "1D200"), "line 4: primitive 1 of shell 1 of atom 1: the coefficient"},
        {"malformed", replace("0.302300000000", "0.30x2"), "line 7: \"0.30x2\" is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        TextReader r(in, "SYSTEM.TESSO");
        // Each damaged text is read into the shared scratch system.
        const std::string e = io_error_of([&] { read_system_file(r, scratch_system()); });
        EXPECT_NE(e.find(c.message), std::string::npos) << e;
    }
}

TEST(SystemFileText, WriterRefusesWhatCannotBeReadBack) {
    struct Case {
        const char* name;
        // EXPN and COEF run over all primitives in file order. Index 4 is the ghost centre's only
        // primitive, index 3 the oxygen p shell's primitive, and index 1 the second primitive of
        // the first shell.
        void (*damage)(SystemFile&);
        const char* stop;
    } cases[] = {
        {"position", [](SystemFile& s) { s.atom[1].XYZ[1] = 1.0e200; },
         " SYSTEM.TESSO: THE POSITION OF ATOM 2 DOES NOT FIT ITS COLUMNS"},
        {"position not finite", [](SystemFile& s) { s.atom[0].XYZ[0] = NAN; },
         " SYSTEM.TESSO: THE POSITION OF ATOM 1 DOES NOT FIT ITS COLUMNS"},
        {"exponent", [](SystemFile& s) { s.EXPN[4] = 1.0e200; },
         " SYSTEM.TESSO: AN EXPONENT OR COEFFICIENT OF SHELL 1 ON ATOM 2 DOES NOT FIT ITS COLUMNS"},
        {"coefficient", [](SystemFile& s) { s.COEF[3] = -1.0e6; },
         " SYSTEM.TESSO: AN EXPONENT OR COEFFICIENT OF SHELL 3 ON ATOM 1 DOES NOT FIT ITS COLUMNS"},
        {"exponent too small", [](SystemFile& s) { s.EXPN[1] = 1.0e-300; },
         " SYSTEM.TESSO: AN EXPONENT OF SHELL 1 ON ATOM 1 IS TOO SMALL FOR ITS COLUMNS (BELOW 1.0D-12)"},
        {"charge", [](SystemFile& s) { s.atom[0].IZ = 93; },
         " SYSTEM.TESSO: ATOM 1 HAS THE NUCLEAR CHARGE 93, BEYOND 0 TO 92"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunDir dir("support");
        SystemFile& s = build_system();
        c.damage(s);
        EXPECT_EQ(stop_of([&] { write_system_file("SYSTEM.TESSO", s); }), c.stop);
        // The run directory must still be empty, so a refused write creates neither the file nor a
        // temporary in it.
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
}

// A value that would fill all 20 columns of its field (a tight single primitive's
// normalisation constant, a position far from the origin) keeps a blank before it and
// reads back as the same number; a value one digit shorter keeps the usual layout.
TEST(SystemFileText, ValuesThatWouldFillTheirFieldReadBack) {
    // Atom 2 sits at y, and its p primitive has the coefficient coef. The usual field is 20
    // columns with twelve decimals. A value whose digits would fill all 20 columns is written with
    // fewer decimals, so one blank still leads it: 2534778.92670876952 has 19 characters.
    struct Case {
        const char* name;
        double y, coef;
        const char* atom_line;  // of atom 2
        const char* prim_line;  // of its primitive
    } cases[] = {
        {"coefficient of a p exponent 1.0D5", 0.0, 2534778.926708769519,
         "  1     1      0.000000000000      0.000000000000      0.000000000000",
         "          1.000000000000 2534778.92670876952"},
        {"negative coefficient of six digits", 0.0, -123456.5,
         "  1     1      0.000000000000      0.000000000000      0.000000000000",
         "          1.000000000000 -123456.50000000000"},
        {"position 5.0D6 bohr", 5.0e6, 1.0,
         "  1     1      0.000000000000 5000000.00000000000      0.000000000000",
         "          1.000000000000      1.000000000000"},
        {"negative position of six digits", -999999.5, 1.0,
         "  1     1      0.000000000000 -999999.50000000000      0.000000000000",
         "          1.000000000000      1.000000000000"},
        {"widest with twelve decimals", 999999.5, -99999.5,
         "  1     1      0.000000000000 999999.500000000000      0.000000000000",
         "          1.000000000000 -99999.500000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        static SystemFile s, back;
        s.clear();
        s.add_atom(1, 0, 0, 0);
        s.add_shell(0, 1);
        s.add_primitive(1.0, 1.0);
        s.add_atom(1, 0, c.y, 0);
        s.add_shell(1, 1);
        s.add_primitive(1.0, c.coef);
        check_system_file(s);
        std::ostringstream out;
        write_system_file(out, s);
        const std::string text = out.str();
        EXPECT_NE(text.find(std::string("\n") + c.atom_line + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("\n") + c.prim_line + "\n"), std::string::npos) << text;
        std::istringstream in(text);
        TextReader r(in, "SYSTEM.TESSO");
        read_system_file(r, back);
        // Exact equality: the shorter form must still read back as the same double.
        EXPECT_EQ(back.atom[1].XYZ[1], c.y);
        EXPECT_EQ(back.COEF[1], c.coef);
    }
}

TEST(ScfFiles, VectorAndFockWrittenAndReadBack) {
    static Matrix c, f, back;
    const int n = 5;
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            c(i, j) = std::sin(i * 1.7 + j * 0.3) / 3.0;
            // Every element of both matrices must read back with exact equality, so the file text
            // keeps full double precision.
            f(i, j) = -1.0 / (i + j) + (i == j ? 1.0e-17 : 0.0);
        }
    std::ostringstream out;
    write_vector(out, n, c, 2);
    const std::string vec = out.str();
    EXPECT_NE(vec.find("\n  2  2  0  0  0\n  2  2  2  2  2\n"), std::string::npos) << vec;
    {
        std::istringstream in(vec);
        TextReader r(in, "VECTOR");
        int l1[NBASM], l2[NBASM];
        read_vector(r, n, back, l1, l2);
        EXPECT_EQ(count_nocc(n, l1, l2), 2);
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) EXPECT_EQ(back(i, j), c(i, j));
    }
    const double e[4] = {-76.0, 9.1, -123.2, 38.1};
    std::ostringstream fo;
    write_fock(fo, n, f, e);
    std::istringstream in(fo.str());
    TextReader r(in, "FOCK");
    double eb[4];
    read_fock(r, n, back, eb);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(eb[k], e[k]);
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) EXPECT_EQ(back(i, j), f(i, j));

    // cut short anywhere: an error with the line; read with another basis size: the
    // functions of both files
    struct Case {
        std::string text;
        int nbas;
        bool fock;
        const char* message;
    } cases[] = {
        {"", n, false, "VECTOR, line 1: end of file"},
        {vec.substr(0, vec.size() / 2), n, false, "VECTOR, line"},
        {vec.substr(0, vec.rfind("  2  2  2")), n, false, "VECTOR, line 13: end of file"},
        {vec, n + 1, false, "VECTOR holds the orbitals of 5 basis functions, SYSTEM.TESSO 6 (2L+1 per shell)"},
        {vec, n - 1, false, "VECTOR holds the orbitals of 5 basis functions, SYSTEM.TESSO 4 (2L+1 per shell)"},
        {fo.str().substr(0, fo.str().rfind('\n', fo.str().size() - 2) + 1), n, true, "FOCK, line 12: end of file"},
        {"5\n1 2 3\n", n, true, "FOCK, line 3: end of file"},
        {fo.str(), n - 1, true, "FOCK, line 11: values after the four energies"},
        {fo.str() + "\n  0.5\n", n, true, "FOCK, line 14: values after the four energies"},
        {fo.str() + "\n  \n", n, true, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        std::istringstream bad(k.text);
        TextReader br(bad, k.fock ? "FOCK" : "VECTOR");
        int l1[NBASM], l2[NBASM];
        const std::string err = io_error_of([&] {
            if (k.fock)
                read_fock(br, k.nbas, back, eb);
            else
                read_vector(br, k.nbas, back, l1, l2);
        });
        if (k.message == nullptr)
            EXPECT_EQ(err, "(no error)");
        else
            EXPECT_NE(err.find(k.message), std::string::npos) << err;
    }
}

// The GUESS text that write_guess produces for nbas functions with the first nocc of them
// occupied.
std::string guess_text(int nbas, int nocc) {
    std::ostringstream out;
    write_guess(out, nbas, nocc);
    return out.str();
}

// The writer's layout: "E", then the two lists, 20 numbers of 2 columns to a line; read
// back, the positions where the lists agree are the occupied orbitals.
TEST(GuessFile, WrittenAndReadBack) {
    // With 7 functions and 5 occupied, the first list holds 2 for occupied and 0 for empty
    // orbitals, and the second holds 2 throughout. The 45 numbers of a list are split over lines
    // of 20, 20 and 5.
    EXPECT_EQ(guess_text(7, 5), "E\n 2 2 2 2 2 0 0\n 2 2 2 2 2 2 2\n");
    const std::string twenty = " 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2\n";
    EXPECT_EQ(guess_text(45, 45), "E\n" + twenty + twenty + " 2 2 2 2 2\n" + twenty + twenty + " 2 2 2 2 2\n");
    // The pairs include none occupied and all occupied.
    for (auto [nbas, nocc] : {std::pair{7, 5}, {45, 9}, {40, 12}, {3, 3}, {3, 0}}) {
        std::istringstream in(guess_text(nbas, nocc));
        TextReader r(in, "GUESS");
        EXPECT_EQ(read_guess(r, nbas), nocc) << nbas << " " << nocc;
    }
}

// A file for another basis, other occupations than the writer's, a short or malformed file.
TEST(GuessFile, RefusedWithTheReason) {
    struct Case {
        std::string text;
        int nbas;
        const char* message;
    } cases[] = {
        {"E\n 2 2 2 2 2 2 2 2 2\n 2 2 2 2 2 2 2\n", 7, "line 2: first occupation list is longer than NBAS = 7"},
        {guess_text(8, 5), 7, "line 2: first occupation list is longer than NBAS = 7"},
        {guess_text(20, 20).insert(2 + 40 + 1, " 2 2 2 2 2\n"), 20, "line 4: second occupation list is longer than NBAS = 20"},
        {guess_text(6, 3), 7, "line 3: first occupation list is longer"},
        {guess_text(40, 5), 20, "line 4: more occupation numbers than two lists of NBAS = 20"},
        {"E\n-2 -2 0\n 2 2 2\n", 3, "GUESS: position 1 of the first list holds -2"},
        {"E\n 1 0 0\n 2 2 2\n", 3, "position 1 of the first list holds 1"},
        {"E\n 2 0 2\n 2 2 2\n", 3, "position 3 of the first list holds 2"},
        {"E\n 2 0 0\n 2 2 0\n", 3, "position 3 of the second list holds 0"},
        {"", 3, "GUESS: empty file"},
        {"E\n 2 2 0\n", 3, "line 3: end of file"},
        {"E\n 2 2 0\n 2 2\n", 3, "line 4: end of file"},
        {"E\n 2 x 0\n 2 2 2\n", 3, "line 2: \"x\" is not an integer"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        TextReader r(in, "GUESS");
        const std::string err = io_error_of([&] { read_guess(r, c.nbas); });
        EXPECT_NE(err.find(c.message), std::string::npos) << c.text << err;
    }
}

TEST(MatrixFile, LinesAndTheCheckedReader) {
    std::ostringstream out;
    write_matline(out, 2, 1, -0.5);
    // Two 5-column indices, then the value in 22 columns with twelve decimals: 33 characters with
    // the newline.
    EXPECT_EQ(out.str(), "    2    1       -0.500000000000\n");
    const std::string good = "    1    1        1.000000000000\n" + out.str() +
                             "    2    2        1.000000000000\n";
    {
        std::istringstream in(good + "  x\n");
        TextReader r(in, "OVERLAP");
        int i = 0, j = 0, seen = 0;
        double x = 0;
        while (read_matline(r, i, j, x)) ++seen;
        EXPECT_EQ(seen, 3);
    }
    static Matrix m;
    {
        std::istringstream in(good);
        TextReader r(in, "HAMILTO");
        // The one off-diagonral record fills both (1,2) and (2,1).
        read_matrix_file(r, 2, m);
        EXPECT_EQ(m(1, 2), -0.5);
        EXPECT_EQ(m(2, 1), -0.5);
    }
    // Every diagonal element up to NBAS must be present. The first 34 characters are the (1,1)
    // record and one blank. Indices must lie in 1 to NBAS. A value that is missing or cannot be
    // read makes the record refused, and 1.0E+9 is too wide for the column.
    struct Case {
        const char* name;
        std::string text;
        int nbas;
        const char* message;
    } cases[] = {
        {"empty", "", 2, "HAMILTO: the file holds no matrix element"},
        {"smaller basis", good, 3, "HAMILTO holds no diagonal element for function 3 of NBAS = 3"},
        {"first half", good.substr(0, 34), 2, "no diagonal element for function 2"},
        {"index beyond", good + "    3    1        0.100000000000\n", 2,
         "HAMILTO, line 4: element (3,1) lies outside the NBAS = 2"},
        {"index zero", "    0    1        0.1\n" + good, 2, "HAMILTO, line 1: element (0,1)"},
        {"malformed", good + "    2    2   Infinity\n", 2, "HAMILTO, line 4: a record"},
        {"short record", good + "    2    2\n", 2, "HAMILTO, line 4: a record"},
        {"too wide for the column", good + "    2    2   -1.0E+308\n", 2, "HAMILTO, line 4: the value does not fit"},
        {"just too wide", "    1    1   1.0E+9\n" + good, 2, "HAMILTO, line 1: the value does not fit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        TextReader r(in, "HAMILTO");
        const std::string e = io_error_of([&] { read_matrix_file(r, c.nbas, m); });
        EXPECT_NE(e.find(c.message), std::string::npos) << e;
    }
}

// Values that would fill the column keep a blank before them and read back exactly.
TEST(MatrixFile, WideValuesReadBack) {
    // Most of these would fill all 22 columns with twelve decimals; 1.5e8 would be
    // 150000000.000000000000. The writer keeps index 10, the first column of the value field,
    // blank, and every value must still read back exactly.
    for (const double x : {1.5e8, 99999999.99999999, -2.5e7, -1.0e7, 9.99e8, -9.99e8, 8.99e7}) {
        SCOPED_TRACE(x);
        std::ostringstream out;
        write_matline(out, 1, 1, x);
        ASSERT_EQ(out.str().size(), 33u) << out.str();
        EXPECT_EQ(out.str()[10], ' ') << out.str();
        std::istringstream in(out.str());
        TextReader r(in, "KINETIC");
        static Matrix m;
        read_matrix_file(r, 1, m);
        EXPECT_EQ(m(1, 1), x);
    }
}

TEST(IntegralLine, WrittenAndReadBack) {
    std::ostringstream out;
    write_intline(out, 12, 3, 200, 1, -0.0123456789012345678);
    // Four 5-column indices, then the value in E format with sixteen significant digits and the
    // mantissa below 1, so -0.0123... prints as -0.1234567890123457E-01.
    EXPECT_EQ(out.str(), "   12    3  200    1 -0.1234567890123457E-01\n");
    std::istringstream in(out.str() + "1 2 3\n");
    TextReader r(in, "AOTWOINT_FORMATTED");
    int i, j, k, l;
    double x;
    ASSERT_TRUE(read_intline(r, i, j, k, l, x));
    // 12 + 3 + 200 + 1 = 216. The next line "1 2 3" has no value, so the second read returns
    // false.
    EXPECT_EQ(i + j + k + l, 216);
    EXPECT_EQ(x, -0.01234567890123457);
    EXPECT_FALSE(read_intline(r, i, j, k, l, x));
}

TEST(ResultFiles, WholeOrNotAtAll) {
    RunDir dir("support");
    write_text("RESULT", "old\n");
    {
        // ResultFile writes to the name plus ".part". When it is not committed, its destruction
        // removes the temporary and leaves the earlier file unchanged.
        ResultFile f("RESULT");
        f.out() << "half";
        EXPECT_TRUE(fs::exists("RESULT.part"));
    }  // never committed: the earlier file stays, no temporary
    EXPECT_EQ(read_file("RESULT"), "old\n");
    EXPECT_FALSE(fs::exists("RESULT.part"));

    write_result_file("RESULT", "new\n");
    EXPECT_EQ(read_file("RESULT"), "new\n");
    EXPECT_FALSE(fs::exists("RESULT.part"));

    // a target that cannot take the file (a directory): IoError, nothing left behind
    fs::create_directory("DIR");
    EXPECT_NE(io_error_of([] { write_result_file("DIR", "x"); }).find("DIR"), std::string::npos);
    EXPECT_FALSE(fs::exists("DIR.part"));

    // a write that fails (beyond a file-size limit, as on a full disk): the file and the
    // reason named, nothing left
    {
        // The limit makes writing 65536 bytes fail. The message names the file and the system's
        // reason.
        testing_common::FileSizeLimit limit(4096);
        EXPECT_EQ(io_error_of([] { write_result_file("FULL", std::string(1 << 16, 'x')); }),
                  "cannot write the file FULL (File too large)");
    }
    EXPECT_FALSE(fs::exists("FULL"));
    EXPECT_FALSE(fs::exists("FULL.part"));

    // a link in place of the temporary or of the file is replaced, never written through
    write_text("ELSEWHERE", "another user's\n");
    fs::create_symlink("ELSEWHERE", "LINKED.part");
    fs::create_symlink("ELSEWHERE", "LINKED");
    // Links stand at both the temporary name and the final name. Writing replaces the final link
    // with a regular file and leaves the file the links point to unchanged.
    write_result_file("LINKED", "new\n");
    EXPECT_EQ(read_file("ELSEWHERE"), "another user's\n");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("LINKED")));
    EXPECT_EQ(read_file("LINKED"), "new\n");

    // A name that does not exist is passed over without error. FULLDIR, a directory holding a
    // file, raises an IoError that names it.
    remove_files({"RESULT", "MISSING"});
    EXPECT_FALSE(fs::exists("RESULT"));
    fs::create_directory("FULLDIR");
    write_text("FULLDIR/x", "x");
    EXPECT_NE(io_error_of([] { remove_files({"FULLDIR"}); }).find("FULLDIR"), std::string::npos);
}
