// Failures in real run directories: an options file whose options would be ignored, input
// that cannot work refused by the first program that can know it, a missing input named
// with the program that writes it. Each ends with one line on standard error, the status
// of its kind, and the run directory as the failure leaves it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/route.h"

namespace {

namespace fs = std::filesystem;
using testing_common::ProgramRun;
using testing_common::read_file;
using testing_common::RunDir;
using testing_common::Step;
using testing_common::write_text;

const char* const WATER = "water_sto3g/molecule.inp";       // s and p shells: one count of functions
const char* const WATER_D = "water_ccpvdz/molecule.inp";    // d shells: 24 spherical, 25 cartesian functions

std::string molecule(const char* m) { return read_file(fs::path(SUITE_TEST_DATA) / m); }

struct File {
    const char* name;
    const char* text;  // nullptr: the file is removed
};

struct Case {
    const char* name;
    const char* route;         // the molecule whose route (through zolk) the directory starts with
    std::vector<File> files;   // written or removed before the steps
    std::vector<Step> steps;   // all but the last succeed
    int status;                // of the last step
    std::string err;           // its whole standard error
    std::vector<const char*> present, absent;
};

const std::string NOT_IGNORED = " (columns 1-4) starting its block: the options in it would be ignored\n";
const std::string SPHERICAL = "; kiv_mol, zolk and vastor take its 24 spherical functions (2L+1 per shell): run ";

std::vector<Case> cases() {
    return {
        // an options file that holds lines but not its block
        {"lower-case header", WATER, {{"INPUT.VAS", "*vas\nMP3   \n*END\n"}}, {{"vastor"}}, 1,
         " VASTOR STOPPED: INPUT.VAS has no line *VAS" + NOT_IGNORED, {"FILE53"}, {"OOOO"}},
        {"indented header", WATER, {{"INPUT.MRV", " *INP\nTESSO \n*END\n"}}, {{"morvidel", molecule(WATER)}}, 1,
         " MORVIDEL STOPPED: INPUT.MRV has no line *INP" + NOT_IGNORED,
         {"SYSTEM.TESSO", "GUESS", "FILE04", "VECTOR", "FILE53"}, {}},
        {"no header", WATER, {{"INPUT.PIR", "THRESH\n1.0D-10\n"}}, {{"pirnel"}}, 1,
         " PIRNEL STOPPED: INPUT.PIR has no line *PIR" + NOT_IGNORED, {"FILE04", "OVERLAP", "VECTOR", "FILE53"}, {}},
        {"keyword alone", WATER, {{"INPUT.ZOL", "DIRECT\n"}}, {{"zolk"}}, 1,
         " ZOLK STOPPED: INPUT.ZOL has no line *ZOL" + NOT_IGNORED, {"FILE53", "ENUC"}, {}},
        {"block after an END line", WATER, {{"INPUT.MRV", "*END\n*INP\nTESSO \n*END\n"}},
         {{"morvidel", molecule(WATER)}}, 1,
         " MORVIDEL STOPPED: INPUT.MRV, line 1: *END before the line *INP ends the reading with the defaults: the "
         "block after it would be ignored\n",
         {"SYSTEM.TESSO", "FILE04", "VECTOR", "FILE53"}, {}},
        {"blank lines keep the defaults", WATER, {{"INPUT.VAS", "\n  \n"}}, {{"vastor"}}, 0, "", {"FILE53"},
         {"OOOO"}},
        // text outside the block is ignored, and said
        {"keyword above the block", WATER, {{"INPUT.VAS", "MP3   \n*VAS\n*END\n"}}, {{"vastor"}}, 0,
         " INPUT.VAS: line 1 stands outside the block *VAS ... *END and is ignored: \"MP3\"\n", {"FILE53"}, {"OOOO"}},
        {"notes after the block", WATER, {{"INPUT.MRV", "*INP\nTESSO \n*END\nwater, cc-pVDZ\n\nANGSTR\n"}},
         {{"morvidel", molecule(WATER)}}, 0,
         " INPUT.MRV: lines 4, 6 stand outside the block *INP ... *END and are ignored; line 4: \"water, cc-pVDZ\"\n",
         {"SYSTEM.TESSO"}, {"FILE04"}},
        // the defaults select no route: the molecule read still replaces the old one's files
        {"END alone keeps the defaults", WATER, {{"INPUT.MRV", "*END\n"}}, {{"morvidel", molecule(WATER)}}, 0, "",
         {}, {"SYSTEM.TESSO", "VECTOR", "FILE53"}},

        // cartesian functions end the route in the SCF, the first program that sees both counts
        {"cartesian GUESS", WATER_D, {{"INPUT.MRV", "*INP\nTESSO \n6 D   \n*END\n"}},
         {{"morvidel", molecule(WATER_D)}, {"pirnel"}, {"kiv_mol"}}, 1,
         " KIV_MOL FAILED: GUESS is written for the 25 cartesian functions of SYSTEM.TESSO (morvidel with "
         "\"6 D   \")" + SPHERICAL + "morvidel without \"6 D   \"\n",
         {"GUESS", "OVERLAP", "FILE04"}, {"VECTOR", "FOCK", "FILE53"}},
        {"cartesian integrals", WATER_D, {{"INPUT.PIR", "*PIR\nCARTES\n*END\n"}}, {{"pirnel"}, {"kiv_mol"}}, 1,
         " KIV_MOL FAILED: OVERLAP is written for the 25 cartesian functions of SYSTEM.TESSO (pirnel with CARTES)" +
             SPHERICAL + "pirnel without CARTES\n",
         {"OVERLAP", "FILE04"}, {"VECTOR", "FOCK", "FILE53"}},
        {"zolk after cartesian integrals", WATER_D, {{"INPUT.PIR", "*PIR\nCARTES\n*END\n"}}, {{"pirnel"}, {"zolk"}},
         1,
         " PLEASE SUPPLY FILE! -- ZOLK STOPPED: no file VECTOR in the run directory: run the SCF (kiv_mol) "
         "first\n",
         {"FILE04"}, {"VECTOR", "FILE53", "ENUC"}},
        {"threshold written as an exponent", WATER, {{"INPUT.PIR", "*PIR\nTHRESH\n6\n*END\n"}}, {{"pirnel"}}, 1,
         " PIRNEL STOPPED: THRESH 6.0E+00 in INPUT.PIR: the threshold is a value above 0 and below 1, written as "
         "1.0D-12\n",
         {"FILE04", "OVERLAP", "VECTOR", "FILE53"}, {}},

        // missing inputs, named with the program that writes them; the earlier results stay
        {"SCF after formatted integrals", WATER, {{"FILE04", nullptr}, {"INPUT.PIR", "*PIR\nFORMAT\n*END\n"}},
         {{"pirnel"}, {"kiv_mol"}}, 1,
         " KIV_MOL FAILED: no file FILE04 in the run directory: pirnel wrote the two-electron integrals as text to "
         "AOTWOINT_FORMATTED instead (FORMAT in INPUT.PIR), which the later programs do not read: run pirnel "
         "without FORMAT\n",
         {"AOTWOINT_FORMATTED"}, {"VECTOR", "FOCK", "FILE53"}},
        {"zolk without FILE04", WATER, {{"FILE04", nullptr}}, {{"zolk"}}, 1,
         " ZOLK STOPPED: no file FILE04 in the run directory: run pirnel first\n",
         {"VECTOR", "FILE53", "ENUC", "CORR.INPDAT"}, {}},
        {"vastor without FILE53", WATER, {{"FILE53", nullptr}, {"INPUT.VAS", "*VAS\nMP3   \n*END\n"}}, {{"vastor"}},
         1, " VASTOR STOPPED: no file FILE53 in the run directory: run zolk first\n", {"VECTOR"}, {"OOOO"}},
        {"vastor FORMAT without FILE53", WATER, {{"FILE53", nullptr}, {"INPUT.VAS", "*VAS\nFORMAT\n*END\n"}},
         {{"vastor"}}, 1,
         " VASTOR STOPPED: no file FILE53 in the run directory: under FORMAT it is the text that zolk writes to "
         "MOTWO_FORMATTED under OUTFOR, copied to FILE53\n",
         {"VECTOR"}, {}},

        // one clear line
        {"FORMAT on the binary FILE53", WATER, {{"INPUT.VAS", "*VAS\nFORMAT\n*END\n"}}, {{"vastor"}}, 1,
         " VASTOR STOPPED: FILE53 is not formatted (line 1 holds bytes that are not text): it is the binary file "
         "of zolk, which vastor reads without FORMAT in INPUT.VAS\n",
         {"FILE53"}, {}},
        {"FREEZE without its count", WATER, {{"INPUT.VAS", "*VAS\nFREEZE\n*END\n"}}, {{"vastor"}}, 2,
         " I/O ERROR: FREEZE in INPUT.VAS reads the number of frozen occupied orbitals, one integer, from standard "
         "input (echo 1 | vastor): standard input, line 1: end of file reached, a value was expected\n",
         {"FILE53"}, {}},
        {"value on the keyword line", WATER, {{"INPUT.ZOL", "*ZOL\nTHRE1 8\n*END\n"}}, {{"zolk"}}, 2,
         " I/O ERROR: INPUT.ZOL, line 2: \"THRE1 8\": the value of THRE1 goes on the next line, not on the line of "
         "the keyword\n",
         {"FILE53", "ENUC"}, {}},
    };
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ClearFailures : public ::testing::TestWithParam<Case> {};

TEST_P(ClearFailures, OneLineStatusAndFilesLeft) {
    const Case& c = GetParam();
    RunDir dir("clear-failure");
    testing_common::copy_route(c.route, "");
    for (const File& f : c.files) {
        if (f.text)
            write_text(f.name, f.text);
        else
            fs::remove(f.name);
    }
    ProgramRun r;
    ASSERT_NO_FATAL_FAILURE(testing_common::run_steps(c.steps, r));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    for (const char* f : c.present) EXPECT_TRUE(fs::exists(f)) << f;
    for (const char* f : c.absent) EXPECT_FALSE(fs::exists(f)) << f;
    testing_common::expect_frame_clean(".");
}

INSTANTIATE_TEST_SUITE_P(Route, ClearFailures, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return testing_common::name_of(info.param.name); });

}  // namespace
