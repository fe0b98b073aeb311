// Options block, one-electron MO files and canonical orbitals, called directly.
#include <gtest/gtest.h>

#include <cmath>

#include "common/scratch.h"
#include "support/format.h"
#include "support/stop.h"
#include "zolk/zolk.h"

namespace {

using namespace zolk;
using support::free_line;
using testing_common::CoutCapture;
using testing_common::read_file;
using testing_common::RunDir;
using testing_common::write_text;

// The defaults RDINP is expected to leave when nothing is set: NORM, MONO and BIEL on, every other
// flag off, and all three thresholds at 1e-10.
struct Flags {
    bool NORM = true, INFORM = false, OUTFOR = false, DIAGFO = false, MONO = true, BIEL = true, DIRECT = false,
         ALL = false, OVOV = false, DELETE = false, FREEZE = false;
    double THRE1 = 1e-10, THRE2 = 1e-10, THRE3 = 1e-10;
};

struct OptionsCase {
    const char* file;  // nullptr: no INPUT.ZOL
    std::string listing;
    Flags flags;
};

// Each case starts from the defaults and lists only the fields it changes.
Flags with(void (*set)(Flags&)) {
    Flags f;
    set(f);
    return f;
}

TEST(Rdinp, KeywordsAndMessages) {
    // THRESH sets THRE1 and THRE3 but not THRE2. Text after a number is ignored. NOMONO after *END
    // has no effect. A block without *END, found after a stray *END, is still read to the end of
    // the file, with a warning.
    const OptionsCase cases[] = {
        {nullptr, free_line({" NO FILE <INPUT.ZOL>, USING THE DEFAULT VALUES"}) + "\n", Flags{}},
        {"\n \t\n", " NO KEYWORD <*ZOL>, USING THE DEFAULT VALUES\n", Flags{}},
        {"*ZOL\nTHRESH\n8\nTHRE2 \n6\n*END\n", "",
         with([](Flags& f) { f.THRE1 = f.THRE3 = 1e-8, f.THRE2 = 1e-6; })},
        {"*ZOL\nTHRE1 \n12\nTHRE3 \n 9 extra\n*END\nNOMONO\n", "",
         with([](Flags& f) { f.THRE1 = 1e-12, f.THRE3 = 1e-9; })},
        {"*ZOL\nALL\n*END\n", "", with([](Flags& f) { f.ALL = true; })},  // a short line is blank-padded
        {"*END\n*ZOL\nDIRECT\nALL   \nOVOV  \n", " YOU SHOULD TERMINATE THE BLOCK ZOL BY <*END> \n",
         with([](Flags& f) { f.DIRECT = f.ALL = f.OVOV = true; })},
        {"*ZOL\nNONORM\nINFORM\nOUTFOR\nDIAGFO\nNOMONO\nNOBIEL\nDELETE\nFREEZE\n*END\n", "", with([](Flags& f) {
             f.NORM = f.MONO = f.BIEL = false;
             f.INFORM = f.OUTFOR = f.DIAGFO = f.DELETE = f.FREEZE = true;
         })},
    };
    for (const OptionsCase& c : cases) {
        RunDir dir("zolk-rdinp");
        if (c.file) write_text("INPUT.ZOL", c.file);
        reset_run();
        RUN.THRE1 = 5.0;  // RDINP sets every default itself
        CoutCapture out;
        RDINP();
        EXPECT_EQ(out.text(), c.listing) << (c.file ? c.file : "none");
        const Flags& f = c.flags;
        EXPECT_EQ(RUN.NORM, f.NORM);
        EXPECT_EQ(RUN.INFORM, f.INFORM);
        EXPECT_EQ(RUN.OUTFOR, f.OUTFOR);
        EXPECT_EQ(RUN.DIAGFO, f.DIAGFO);
        EXPECT_EQ(RUN.MONO, f.MONO);
        EXPECT_EQ(RUN.BIEL, f.BIEL);
        EXPECT_EQ(RUN.DIRECT, f.DIRECT);
        EXPECT_EQ(RUN.ALL, f.ALL);
        EXPECT_EQ(RUN.OVOV, f.OVOV);
        EXPECT_EQ(RUN.DELETE, f.DELETE);
        EXPECT_EQ(RUN.FREEZE, f.FREEZE);
        EXPECT_DOUBLE_EQ(RUN.THRE1, f.THRE1);
        EXPECT_DOUBLE_EQ(RUN.THRE2, f.THRE2);
        EXPECT_DOUBLE_EQ(RUN.THRE3, f.THRE3);
    }
}

TEST(Rdinp, UnknownOrBlankKeywordListsTheOptions) {
    std::string expected = " POSSIBLE OPTIONS IN THE BLOCK *ZOL ... *END ARE:\n\n";
    for (const char* k : {"INFORM", "OUTFOR", "DIAGFO", "THRESH", "NOMONO", "NOBIEL", "DIRECT", "ALL   ", "THRE1 ",
                          "THRE2 ", "THRE3 ", "OVOV  ", "DELETE", "FREEZE"})
        expected += free_line({std::string(14, ' ') + k}) + "\n";
    // Keywords are taken as six blank-padded characters. So a lowercase word, a blank line and
    // "ALL 1" are all unknown, and they are echoed as "nonorm", six blanks and "ALL 1 ".
    const std::pair<const char*, const char*> cases[] = {
        {"*ZOL\nDIRECT\nnonorm\n*END\n", "nonorm"}, {"*ZOL\n\n*END\n", "      "}, {"*ZOL\nALL 1\n*END\n", "ALL 1 "}};
    for (const auto& [file, word] : cases) {
        RunDir dir("zolk-rdinp");
        write_text("INPUT.ZOL", file);
        std::string listing;
        // stop_text returns the stop message and fills listing with what was printed before the
        // stop.
        EXPECT_EQ(testing_common::stop_text([] { RDINP(); }, &listing), " CHOOSE CORRECT OPTION ");
        EXPECT_EQ(listing, " UNKNOWN KEYWORD <" + std::string(word) + "> IN INPUT.ZOL\n" + expected);
    }
}

TEST(Rdinp, MissingThresholdValueEndsInTheIoLayer) {
    RunDir dir("zolk-rdinp");
    write_text("INPUT.ZOL", "*ZOL\nTHRESH\n");
    CoutCapture out;
    // THRESH with no value line fails while reading, not with a stop message.
    EXPECT_THROW(RDINP(), support::IoError);
}

// An AO matrix file as the integral program writes it: (2I5,F22.12), I >= J.
std::string matline(int i, int j, double x) { return support::format("(2I5,F22.12)", {i, j, x}); }

TEST(Aotomo, ThresholdStrictAndOwnStartFromZero) {
    RunDir dir("zolk-aotomo");
    reset_run();
    static Matrix X, A;
    X.clear();
    for (int i = 1; i <= 3; ++i) X(i, i) = 1.0;
    // every diagonal element on file, as the integral program writes it
    const std::string zero_diagonal = matline(1, 1, 0.0) + matline(2, 2, 0.0) + matline(3, 3, 0.0);
    write_text("KINETIC", matline(2, 2, 5.0) + matline(2, 1, 1.0e-10) + matline(3, 1, 2.0e-10) +
                              matline(1, 1, 0.0) + matline(3, 3, 0.0));
    write_text("HAMILTO", matline(1, 1, -1.0) + matline(2, 2, 0.0) + matline(3, 3, 0.0));
    write_text("OVERLAP", zero_diagonal);
    CoutCapture out;
    AOTOMO("KINETIC", X, A, 3);
    // The 1e-10 element is dropped because the threshold is strict; 2e-10 is kept. Lines come in
    // (i, j) order, so (1,3) precedes (2,2).
    EXPECT_EQ(read_file("KINETIC.MO"), support::format("(2I6,F20.12)", {1, 3, 2.0e-10}) +
                                           support::format("(2I6,F20.12)", {2, 2, 5.0}));
    AOTOMO("HAMILTO", X, A, 3);
    EXPECT_EQ(A(1, 1), -1.0);
    // A(2,2) is zero although the KINETIC call left 5 there, so A is rebuilt from zero on each
    // call.
    EXPECT_EQ(A(2, 2), 0.0);
    AOTOMO("OVERLAP", X, A, 3);
    // When every element is zero, the MO file is created but empty.
    EXPECT_EQ(read_file("OVERLAP.MO"), "");
    EXPECT_EQ(out.text(), free_line({" AO file ", "KINETIC", " transformed "}) + "\n" +
                              free_line({" AO file ", "HAMILTO", " transformed "}) + "\n" +
                              free_line({" AO file ", "OVERLAP", " transformed "}) + "\n");
}

TEST(Aotomo, MissingFileStopsAndForeignIndexIsRefused) {
    RunDir dir("zolk-aotomo");
    static Matrix X, A;
    std::string listing;
    EXPECT_EQ(testing_common::stop_text([] { AOTOMO("KINETIC", X, A, 3); }, &listing), " FILE missing ");
    EXPECT_EQ(listing, free_line({" FILE <", "KINETIC", "> not found "}) + "\n");
    // Row 4 lies beyond the 3 basis functions; the file is refused and no KINETIC.MO is left
    // behind.
    write_text("KINETIC", matline(1, 1, 1.0) + matline(4, 1, 1.0));
    CoutCapture out;
    EXPECT_THROW(AOTOMO("KINETIC", X, A, 3), support::IoError);
    EXPECT_FALSE(std::filesystem::exists("KINETIC.MO"));
}

TEST(Gencan, DiagonalBlockGivesSortedEnergiesAndPermutedColumns) {
    static Matrix F, X;
    F.clear();
    X.clear();
    F(1, 1) = 3.0, F(2, 2) = -1.0, F(3, 3) = 2.0;
    for (int l = 1; l <= 4; ++l)
        for (int i = 1; i <= 3; ++i) X(l, i) = 10.0 * l + i;
    double E[NBASM] = {};
    CoutCapture out;
    // The diagonal energies 3, -1 and 2 must come back in ascending order, with the columns of X
    // permuted to match.
    GENCAN(F, X, E, 3, 2);
    EXPECT_EQ(E[0], -1.0);
    EXPECT_EQ(E[1], 2.0);
    EXPECT_EQ(E[2], 3.0);
    const int from[3] = {2, 3, 1};  // column of X that each canonical orbital is
    for (int l = 1; l <= 2; ++l)
        for (int i = 1; i <= 3; ++i) EXPECT_NEAR(std::fabs(X(l, i)), 10.0 * l + from[i - 1], 1e-12);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(X(3, i), 30.0 + i);  // rows beyond M untouched
    EXPECT_EQ(out.text(), "\n ORBITAL ENERGIES OF THE CANONICAL ORBITALS\n\n" +
                              support::format("(4(I4.2,E14.5))", {1, -1.0, 2, 2.0, 3, 3.0}) + "\n");
}

}  // namespace
