// The *VAS keyword block of "INPUT.VAS".
#include <sstream>

#include "vastor_fixture.h"

namespace vastortest {
namespace {

using vastor::OPT;
using vastor::RUN;

// RDOPT in the scratch directory, with the given standard input; its stop text (or
// "<no stop>") and listing.
struct Result {
    std::string stop, out;
};

// Runs RDOPT with its standard input read from 'stdin_text', returning its stop text and listing;
// an IoError from RDOPT leaves this function before the old buffer is put back.
Result rdopt(const std::string& stdin_text = "") {
    std::istringstream in(stdin_text);
    // RDOPT reads the FREEZE count from std::cin, so std::cin takes its characters from the string
    // stream until the old buffer is put back.
    std::streambuf* old = std::cin.rdbuf(in.rdbuf());
    Result r;
    r.stop = stop_text([] { vastor::RDOPT(); }, &r.out);
    std::cin.rdbuf(old);
    return r;
}

class Options : public VastorTest {};

TEST_F(Options, DefaultsWithoutFileOrBlock) {
    // Non-default values set first show that RDOPT resets MP3 and NFROZ when no file is there,
    // rather than leaving them as they were.
    OPT.MP3 = true;
    RUN.NFROZ = 3;
    Result r = rdopt();
    EXPECT_EQ(r.stop, "<no stop>");
    EXPECT_EQ(r.out, "  NO FILE <INPUT.VAS>, USING THE DEFAULT VALUES\n");
    EXPECT_FALSE(OPT.MP3 || OPT.FORMAT || OPT.FREEZE || OPT.F3RD || OPT.MP2PRI);
    EXPECT_EQ(OPT.THRESH, 1.0e-10);
    EXPECT_EQ(RUN.NFROZ, 0);

    // An empty file and a file of blank lines both count as a file without a *VAS line, and get a
    // different message from a missing file.
    for (const char* text : {"", "\n  \n"}) {
        write_text("INPUT.VAS", text);
        r = rdopt();
        EXPECT_EQ(r.stop, "<no stop>");
        EXPECT_EQ(r.out, "  NO KEYWORD *VAS FOUND, USING DEFAULTS \n") << text;
        EXPECT_FALSE(OPT.MP3);
    }
}

TEST_F(Options, Keywords) {
    struct Case {
        const char* text;
        double thresh;
        bool format, mp3, mp2pri, fockpr, couexc, f3, f4, finf, belkor, vas34;
    };
    // THRESH n gives 10^-n (8 gives 1e-8, 0 gives 1.0) and the last THRESH wins; lines before *VAS
    // are skipped, and the block ends at "*ENDED", so the FORMAT after it is not read; "MP3"
    // without trailing blanks is accepted.
    const Case cases[] = {
        {"*VAS\nTHRESH\n8\n*END\n", 1.0e-8, false, false, false, false, false, false, false, false, false, false},
        {"*VAS\nTHRESH\n0\n*END\n", 1.0, false, false, false, false, false, false, false, false, false, false},
        {"*VAS\nTHRESH\n12\nTHRESH\n6\n*END\n", 1.0e-6, false, false, false, false, false, false, false, false,
         false, false},
        {"junk\n*VAS\nMP3\n*ENDED\nFORMAT\n", 1.0e-10, false, true, false, false, false, false, false, false, false,
         false},
        {"*VAS\nMP2PRI\nFOCKPR\nCOUEXC\n3RD F\n4TH F \nINF F\nFORMAT\nBELKOR\nMP3   \nVAS34\n*END\n", 1.0e-10,
         true, true, true, true, true, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        write_text("INPUT.VAS", c.text);
        Result r = rdopt();
        EXPECT_EQ(r.stop, "<no stop>") << c.text;
        EXPECT_EQ(r.out, "") << c.text;
        EXPECT_EQ(OPT.THRESH, c.thresh) << c.text;
        const bool got[] = {OPT.FORMAT, OPT.MP3, OPT.MP2PRI, OPT.FOCKPR, OPT.COUEXC, OPT.F3RD,
                            OPT.F4TH, OPT.FINF, OPT.BELKOR, OPT.VAS34};
        const bool want[] = {c.format, c.mp3, c.mp2pri, c.fockpr, c.couexc, c.f3, c.f4, c.finf, c.belkor, c.vas34};
        // k runs over the ten flags, in the same order in 'got' and 'want'.
        for (int k = 0; k < 10; ++k) EXPECT_EQ(got[k], want[k]) << c.text << " flag " << k;
        EXPECT_FALSE(OPT.FREEZE);
    }
}

TEST_F(Options, FrozenCountFromStandardInput) {
    write_text("INPUT.VAS", "*VAS\nFREEZE\n*END\n");
    Result r = rdopt("2\n");
    EXPECT_EQ(r.stop, "<no stop>");
    EXPECT_TRUE(OPT.FREEZE);
    EXPECT_EQ(RUN.NFROZ, 2);

    r = rdopt("-1\n");
    EXPECT_EQ(r.stop, " THE NUMBER OF FROZEN ORBITALS MUST NOT BE NEGATIVE ");
    EXPECT_NE(r.out.find("FREEZE"), std::string::npos);

    // The count is not taken from the options file.
    write_text("INPUT.VAS", "*VAS\nFREEZE\n2\n*END\n");
    // The count is read only from standard input, which is empty here, so that read throws.
    EXPECT_THROW(rdopt(""), support::IoError);
}

TEST_F(Options, Stops) {
    // A file that has lines but no *VAS line stops with empty stop text, which differs from "<no
    // stop>", and prints this message after a leading blank.
    const std::string NO_BLOCK =
        "INPUT.VAS has no line *VAS (columns 1-4) starting its block: the options in it would be ignored\n";
    // The listing printed after an unknown keyword: each keyword padded to six columns and
    // indented by 15 blanks.
    std::string list = "  POSSIBLE OPTIONS IN THE BLOCK *VAS ... *END ARE:\n\n";
    for (const char* k : {"MP2PRI", "FOCKPR", "COUEXC", "3RD F ", "4TH F ", "INF F ", "FORMAT", "THRESH",
                          "FREEZE", "BELKOR", "MP3   ", "VAS34 "})
        list += std::string(15, ' ') + k + "\n";
    struct Case {
        const char* text;
        const char* stop;
        std::string out;
    };
    // A keyword is read from columns 1-6 and is case-sensitive, so a blank line shows as six
    // blanks and a leading blank shifts the text; a block without *END stops with no listing.
    const Case cases[] = {
        {"*VAS\nmp2pri\n*END\n", " CHOOSE CORRECT OPTION ", " UNKNOWN KEYWORD <mp2pri> IN INPUT.VAS\n" + list},
        {"*VAS\nMP3\n\n*END\n", " CHOOSE CORRECT OPTION ", " UNKNOWN KEYWORD <      > IN INPUT.VAS\n" + list},
        {"*VAS\n MP3\n*END\n", " CHOOSE CORRECT OPTION ", " UNKNOWN KEYWORD < MP3  > IN INPUT.VAS\n" + list},
        {"*VAS\nMP3   \nFORMAT\n", " YOU SHOULD TERMINATE THE BLOCK VAS BY <*END> ", ""},
        {"*VAS\n", " YOU SHOULD TERMINATE THE BLOCK VAS BY <*END> ", ""},
        {"*ZOL\nMP3   \n*END\n", "", " " + NO_BLOCK},
        {"*END\n\n*va\n", "", " " + NO_BLOCK},
    };
    for (const Case& c : cases) {
        write_text("INPUT.VAS", c.text);
        Result r = rdopt();
        EXPECT_EQ(r.stop, c.stop) << c.text;
        EXPECT_EQ(r.out, c.out) << c.text;
    }
    // A THRESH value that is not a number throws instead of stopping.
    write_text("INPUT.VAS", "*VAS\nTHRESH\nabc\n*END\n");
    EXPECT_THROW(rdopt(), support::IoError);
}

}  // namespace
}  // namespace vastortest
