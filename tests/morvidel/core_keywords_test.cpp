// The keyword block of INPUT.MRV.
#include "core_helpers.h"

using namespace morvidel;
using namespace mrvtest;

namespace {

// Reads the block from the given file text (nullptr: no file); returns the listing.
std::string read_block(const char* text) {
    // Each test runs in its own directory, so leaving the file out exercises the no-file path.
    if (text) write_text("INPUT.MRV", text);
    // A value other than the default, so the tests can see RDKEYW put the charge back to 0 even
    // when nothing is read.
    MOL.CHARGE = 99;  // RDKEYW starts from the defaults
    CoutCapture out;
    RDKEYW();
    return out.text();
}

// Printed when no complete *INP ... *END block is found: for an empty file, and after a block that
// runs to the end of the file.
const std::string NO_BLOCK = " NO BLOCK *INP ... *END FOUND ON FILE, taking default values \n";

}  // namespace

TEST(CoreRdkeyw, FlagsAndMessages) {
    // Expected listing and the four flags after reading; by default only TESINT is set.
    struct Case {
        const char* name;
        const char* file;
        std::string listing;
        bool tesso, dalton, tesint, daltin;
    } cases[] = {
        {"no file", nullptr, " NO FILE <INPUT.MRV>, USING THE DEFAULT VALUES\n", false, false,
         true, false},
        {"empty file", "", NO_BLOCK, false, false, true, false},
        {"*END alone", "*END\n\n", "", false, false, true, false},
        {"lines before the block", "comment\n*INPUT\nTESSO\n*END\n", "  READ OPTION TESSO \n",
         true, false, true, false},
        {"TESSO then DALTON", "*INP\nTESSO \nDALTON\n*END\n",
         "  READ OPTION TESSO \n  READ OPTION DALTON\n", false, true, true, false},
        {"DALTON then TESSO", "*INP\nDALTON\nTESSO \n*END\n",
         "  READ OPTION DALTON\n  READ OPTION TESSO \n", true, false, true, false},
        {"TESINT then DALTIN", "*INP\nTESINT\nDALTIN\n*END\n", "", false, false, false, true},
        {"DALTIN then TESINT", "*INP\nDALTIN\nTESINT\n*END\n", "", false, false, true, false},
        {"block without *END", "*INP\nTESSO \nDALTIN\n", "  READ OPTION TESSO \n" + NO_BLOCK,
         true, false, false, true},
    };
    // TESSO and DALTON exclude each other and the later one wins, as do TESINT and DALTIN, which
    // print nothing; lines before the block are skipped, *INPUT opens it, and *END alone prints
    // nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunDir dir;
        EXPECT_EQ(read_block(c.file), c.listing);
        EXPECT_EQ(OPT.TESSO, c.tesso);
        EXPECT_EQ(OPT.DALTON, c.dalton);
        EXPECT_EQ(OPT.TESINT, c.tesint);
        EXPECT_EQ(OPT.DALTIN, c.daltin);
        // Every case, the missing file included, leaves the charge at its default of 0.
        EXPECT_EQ(MOL.CHARGE, 0);
    }
}

TEST(CoreRdkeyw, ValuesAndRemainingFlags) {
    RunDir dir;
    // Values come on the line after their keyword: EULER takes three angles split by a comma or
    // blanks, with 1.0D2 read as 100, SLATER takes its count and ignores the rest of the line, and
    // "6 D" is matched without trailing blanks.
    std::string listing = read_block(
        "*INP\nCHARGE\n -2\nEULER \n10.5, -20 1.0D2\nSLATER\n  6 extra\nVELDIS\nANGSTR\n"
        "6 D\nGAMESS\nMOLPRO\nGAUSSI\nEXPAND\nEXTDFT\n*END\n");
    EXPECT_EQ(MOL.CHARGE, -2);
    EXPECT_TRUE(OPT.EULER);
    EXPECT_EQ(OPT.EALPHA, 10.5);
    EXPECT_EQ(OPT.EBETA, -20.0);
    EXPECT_EQ(OPT.EGAMMA, 100.0);
    EXPECT_TRUE(OPT.SLATER);
    EXPECT_EQ(OPT.NGAUSS, 6);
    EXPECT_TRUE(OPT.VELDIS && OPT.ANGSTR && OPT.SIXD && OPT.GAMESS && OPT.MOLPRO &&
                OPT.GAUSSI && OPT.EXPAND && OPT.EXTDFT);
    // SLATER and VELDIS are not echoed
    EXPECT_EQ(listing,
              "  READ OPTION CHARGE\n  READ OPTION EULER \n  READ OPTION ANGSTR\n"
              "  READ OPTION 6 D   \n  READ OPTION GAMESS\n  READ OPTION MOLPRO\n"
              "  READ OPTION GAUSSI\n  READ OPTION EXPAND\n  READ OPTION EXTDFT\n");

    // A later keyword undoes an earlier one: ATOMIC clears ANGSTR and "5 D" clears SIXD.
    read_block("*INP\nANGSTR\nATOMIC\n6 D   \n5 D\n*END\n");
    EXPECT_FALSE(OPT.ANGSTR);
    EXPECT_FALSE(OPT.SIXD);
}

// A keyword outside the table (lower case, a blank line, a tab) lists the table and stops;
// the list is written as it stands, after what the block echoed before.
TEST(CoreRdkeyw, UnknownKeywordListsTheTable) {
    // The table in its own order, each keyword padded to six characters, between a heading and a
    // blank line.
    const std::string list =
        " POSSIBLE OPTIONS IN THE BLOCK *INP ... *END ARE:\n\n"
        "              DALTON\n              TESSO \n              ATOMIC\n"
        "              ANGSTR\n              CHARGE\n              GAMESS\n"
        "              6 D   \n              5 D   \n              MOLPRO\n"
        "              EXPAND\n              GAUSSI\n              EXTDFT\n"
        "              EULER \n              SLATER\n              VELDIS\n"
        "              TESINT\n              DALTIN\n\n";
    // Matching is exact: lower case fails, an empty line is shown as six blanks, and a tab is no
    // blank; it is printed as a backslash and t, with the keyword then padded to six.
    struct Case {
        const char* file;
        std::string before;  // echoed ahead of the list
    } cases[] = {
        {"*INP\ntesso \n*END\n", " UNKNOWN KEYWORD <tesso > IN INPUT.MRV\n"},
        {"*INP\nTESSO \n\n*END\n", "  READ OPTION TESSO \n UNKNOWN KEYWORD <      > IN INPUT.MRV\n"},
        {"*INP\nXXXXXX\n*END\n", " UNKNOWN KEYWORD <XXXXXX> IN INPUT.MRV\n"},
        {"*INP\n6 D\t\n*END\n", " UNKNOWN KEYWORD <6 D\\t  > IN INPUT.MRV\n"},  // an editor's tab shown
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        RunDir dir;
        write_text("INPUT.MRV", c.file);
        std::string printed;
        // stop_text runs RDKEYW until it stops, returns the stop text and hands back everything
        // printed before it.
        EXPECT_EQ(stop_text([] { RDKEYW(); }, &printed), " CHOOSE CORRECT OPTION ");
        EXPECT_EQ(printed, c.before + list);
    }
}

TEST(CoreRdkeyw, BadValuesAndUnreadableFile) {
    // The error names the file and the input line where a value could not be read: "plus one" on
    // the third, EULER with two angles going on past the end to the fourth, and SLATER with no
    // value on the third.
    struct Case {
        const char* file;
        const char* where;
    } cases[] = {
        {"*INP\nCHARGE\nplus one\n*END\n", "INPUT.MRV, line 3"},
        {"*INP\nEULER \n10 20\n", "INPUT.MRV, line 4"},  // third angle missing
        {"*INP\nSLATER\n", "INPUT.MRV, line 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        RunDir dir;
        write_text("INPUT.MRV", c.file);
        CoutCapture out;
        try {
            RDKEYW();
            ADD_FAILURE() << "no I/O failure";
        } catch (const support::IoError& e) {
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
        }
    }
    // a file that opens but cannot be read
    RunDir dir;
    // A directory by the file's name; RDKEYW then stops with nothing printed instead of throwing
    // an IoError.
    fs::create_directory("INPUT.MRV");
    std::string printed;
    EXPECT_EQ(stop_text([] { RDKEYW(); }, &printed), " ERROR IN INPUT");
    EXPECT_EQ(printed, "");
}
