// The keyword block of INPUT.PIR and its echo in the listing.
#include "frame_fixture.h"

namespace pirtest {
namespace {

// One case of the options block: the text of INPUT.PIR, the option values RDINP must leave, a text
// the listing must hold, and the expected stop. A nullptr stop means RDINP returns; "" means it
// stops with an empty stop text.
struct OptionCase {
    const char* name;
    const char* file;  // nullptr: no INPUT.PIR
    double thresh;
    bool mono, biel, fmtout, cartes;
    const char* message;  // expected in the listing ("" for none)
    const char* stop;     // expected stop text ("" for a stop without one), nullptr when RDINP returns
};

// The "every keyword" case shows that lines before *PIR are skipped. "keyword columns 1-6 only"
// shows that *PIRATE, CARTESIAN and *ENDING act as *PIR, CARTES and *END. "unterminated block"
// shows that keywords read before the end of the file still take effect.
const OptionCase OPTION_CASES[] = {
    {"no file", nullptr, 1e-12, true, true, false, false, " NO FILE <INPUT.PIR>, USING THE DEFAULT VALUES\n",
     nullptr},
    {"only end", "*PIR\n*END\n", 1e-12, true, true, false, false, "", nullptr},
    {"blank lines only", "\n  \n", 1e-12, true, true, false, false,
     " NO KEYWORD <*PIR>, USING THE DEFAULT VALUES\n", nullptr},
    {"no start keyword", "*ZOL\nNOMONO\n*END\n", 1e-12, true, true, false, false,
     " INPUT.PIR has no line *PIR (columns 1-4) starting its block: the options in it would be ignored\n", ""},
    {"threshold written as an exponent", "*PIR\nTHRESH\n6\n*END\n", 1e-12, true, true, false, false,
     " THRESH 6.0E+00 in INPUT.PIR: the threshold is a value above 0 and below 1, written as 1.0D-12\n", ""},
    {"threshold of 0", "*PIR\nTHRESH\n0.0\n*END\n", 1e-12, true, true, false, false,
     "the threshold is a value above 0 and below 1", ""},
    {"threshold of 1", "*PIR\nTHRESH\n1.0D0\n*END\n", 1e-12, true, true, false, false,
     "the threshold is a value above 0 and below 1", ""},
    {"every keyword", "comment\n*END\n*PIR\nNOMONO\nNOBIEL\nFORMAT\nCARTES\nTHRESH\n 1.0D-8\n*END\nNOMONO\n", 1e-8,
     false, false, true, true, "", nullptr},
    {"keyword columns 1-6 only", "*PIRATE\nCARTESIAN\n*ENDING\n", 1e-12, true, true, false, true, "", nullptr},
    {"unterminated block keeps keywords", "*PIR\nNOBIEL\nTHRESH\n0.5e-6\n", 0.5e-6, true, false, false, false,
     " YOU SHOULD TERMINATE THE BLOCK <*PIR> BY <*END> \n", nullptr},
    {"unknown keyword", "*PIR\nNOMONO\nthresh\n*END\n", 1e-12, false, true, false, false,
     " POSSIBLE OPTIONS IN THE BLOCK *PIR ... *END ARE:\n\n"
     "              NOMONO\n              THRESH\n              FORMAT\n              NOBIEL\n"
     "              CARTES\n",
     " CHOOSE CORRECT OPTION "},
    {"blank line in block", "*PIR\n\n*END\n", 1e-12, true, true, false, false,
     " POSSIBLE OPTIONS IN THE BLOCK *PIR ... *END ARE:\n", " CHOOSE CORRECT OPTION "},
};

// Lets gtest print a case by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, BlockSetsOptions) {
    const OptionCase& c = GetParam();
    RunDir dir;
    if (c.file) write_text("INPUT.PIR", c.file);
    pirnel::reset_model();
    // MONO is preset to the opposite of the expected value, so a RDINP that leaves it untouched
    // fails the check below rather than passing by accident.
    pirnel::OPT.MONO = !c.mono;  // RDINP must set its defaults itself

    std::string listing;
    // stop_text runs RDINP and returns "<no stop>" when it returns normally, otherwise the stop
    // text; the listing it printed lands in 'listing'.
    const std::string stop = testing_common::stop_text([] { pirnel::RDINP(); }, &listing);
    const bool stopped = stop != "<no stop>";

    if (c.stop) {
        EXPECT_TRUE(stopped);
        EXPECT_EQ(stop, c.stop);
    } else {
        EXPECT_FALSE(stopped) << stop;
    }
    // With no expected message, the listing must be empty only when RDINP returned; after a stop,
    // its diagnostic is not checked here.
    if (*c.message) {
        EXPECT_NE(listing.find(c.message), std::string::npos) << listing;
    } else if (!stopped) {
        EXPECT_EQ(listing, "");
    }
    // The options are compared only when RDINP returned, since a stop can leave them half set.
    if (!stopped) {
        EXPECT_EQ(pirnel::OPT.THRESH, c.thresh);
        EXPECT_EQ(pirnel::OPT.MONO, c.mono);
        EXPECT_EQ(pirnel::OPT.BIEL, c.biel);
        EXPECT_EQ(pirnel::OPT.FMTOUT, c.fmtout);
        EXPECT_EQ(pirnel::OPT.CARTES, c.cartes);
    }
}

// name_of turns each case name into a valid gtest test name.
INSTANTIATE_TEST_SUITE_P(Cases, Options, ::testing::ValuesIn(OPTION_CASES),
                         [](const auto& info) { return testing_common::name_of(info.param.name); });

TEST(Options, ReadErrorStops) {
    RunDir dir;
    // A directory by the options file's name can be opened but not read, which drives RDINP into
    // its read-error stop.
    fs::create_directory("INPUT.PIR");  // opens, but cannot be read
    pirnel::reset_model();
    EXPECT_EQ(testing_common::stop_text([] { pirnel::RDINP(); }), " ERROR IN INPUT");
}

TEST(Options, MalformedThresholdEndsThroughIoLayer) {
    RunDir dir;
    write_text("INPUT.PIR", "*PIR\nTHRESH\n1.0E-8x\n*END\n");
    pirnel::reset_model();
    try {
        pirnel::RDINP();
        FAIL() << "no error";
    } catch (const support::IoError& e) {
        EXPECT_NE(std::string(e.what()).find("INPUT.PIR, line 3"), std::string::npos) << e.what();
    }
}

// The echo of the options before the system file is read.
TEST(Options, EchoInListing) {
    RunDir dir;
    write_options({"THRESH", "1.0D-8", "FORMAT", "NOMONO", "CARTES"});
    const RunResult r = run_pirnel();  // no system file: stops after the echo
    EXPECT_EQ(r.stop, "");
    // This is the expected tail of the listing. FORMAT gives the formatted line, NOMONO drops the
    // one-electron lines, and CARTES gives 6D, 10F. The missing SYSTEM.TESSO then ends the run.
    const std::string want =
        "\n" + support::free_line({" INTEGRAL THRESHOLD IS ", 1.0e-8}) + "\n"
        "\n"
        "  BIELECTRONIC INTEGRALS ARE WRITTEN FORMATTED \n"
        "\n"
        "  ELECTRON-ELECTRON REPULSION INTEGRALS \n"
        "  INTEGRALS ARE OVER CARTESIAN FUNCTIONS (6D, 10F) \n"
        " NO FILE <SYSTEM.TESSO> FOUND, PLEASE PROVIDE \n";
    // Guards the substr below, which would underflow on a listing shorter than the wanted tail.
    ASSERT_GE(r.out.size(), want.size());
    EXPECT_EQ(r.out.substr(r.out.size() - want.size()), want);
}

TEST(Options, DefaultEcho) {
    RunDir dir;
    // With neither INPUT.PIR nor SYSTEM.TESSO present, the echo shows every default: threshold
    // 1.0E-12, unformatted output, all three integral kinds and spherical functions.
    const RunResult r = run_pirnel();
    EXPECT_NE(r.out.find(" NO FILE <INPUT.PIR>, USING THE DEFAULT VALUES\n\n" +
                         support::free_line({" INTEGRAL THRESHOLD IS ", 1.0e-12}) + "\n\n"
                         "  BIELECTRONIC INTEGRALS ARE WRITTEN UNFORMATTED \n\n"
                         "  OVERLAP and KINETIC ENERGY INTEGRALS\n"
                         "  ELECTRON-NUCLEUS INTERACTION INTEGRALS \n"
                         "  ELECTRON-ELECTRON REPULSION INTEGRALS \n"
                         "  INTEGRALS ARE OVER SPHERICAL HARMONICS (5D, 7F) \n"),
              std::string::npos)
        << r.out;
}

// A threshold looser than 1.0E-8 is said on standard error, as zolk and vastor say a loose
// threshold; the listing is that of the run without the warning.
TEST(Options, LooseThresholdWarned) {
    // 1.0D-8 itself is not warned; only values looser than it are, such as 1.0D-7.
    const struct Case {
        const char* value;  // nullptr: no options file
        double thresh;
        bool warned;
    } cases[] = {{nullptr, 1e-12, false}, {"1.0D-8", 1e-8, false}, {"1.0D-7", 1e-7, true}, {"1.0D-02", 1e-2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "default");
        RunDir dir;
        if (c.value) write_options({"THRESH", c.value});
        // Standard error is captured only around the run, so the warning alone is compared.
        testing::internal::CaptureStderr();
        const RunResult r = run_pirnel();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(r.out.find(support::free_line({" INTEGRAL THRESHOLD IS ", c.thresh}) + "\n"), std::string::npos);
        // free_line pads the number with leading blanks; they are stripped before the value is
        // placed inside the warning text.
        const std::string value = support::free_line({c.thresh});
        EXPECT_EQ(said, c.warned ? " PIRNEL WARNING: the integral threshold " +
                                       value.substr(value.find_first_not_of(' ')) +
                                       " (THRESH in INPUT.PIR) is looser than 1.0E-08: the integrals it drops can "
                                       "move the SCF energy by more than correlation energies bear\n"
                                 : "");
    }
}

}  // namespace
}  // namespace pirtest
