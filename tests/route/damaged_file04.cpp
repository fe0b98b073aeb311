// One AO integral of a water run beyond range: the SCF and the transformation stop naming the
// energy that overflows or outgrows its field, and leave no orbitals or MO integrals.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "common/integrals.h"
#include "common/route.h"

namespace {

namespace fs = std::filesystem;
using testing_common::Integral;
using testing_common::ProgramRun;
using testing_common::RunDir;

// The stop names the files the energy is computed from.
const char* const KIV_SOURCES =
    ": the files it is computed from (SYSTEM.TESSO, OVERLAP, HAMILTO and FILE04) hold values beyond range\n";
const char* const ZOLK_SOURCES =
    ": the files it is computed from (VECTOR, OVERLAP, FOCK, HAMILTO and FILE04) hold values beyond range\n";

// Each case overwrites the value of the first FILE04 entry, (1,1|1,1), and runs one program; a
// value of 1.0e308 makes the energy overflow, while 1.0e10 stays finite but is too wide for the
// printed field.
TEST(DamagedFile04, ValueBeyondRangeStopsNamingTheEnergy) {
    // err[0] must open standard error, and every entry of err must appear somewhere in it; absent
    // names the result the failed run must not leave behind.
    struct Case {
        const char* program;
        const char* options;  // INPUT.ZOL
        double value;         // of (11|11)
        std::vector<std::string> err;
        const char* absent;
    } cases[] = {
        {"kiv_mol", "", 1.0e308,
         {" KIV_MOL FAILED: the SCF energy of iteration 1 is not a finite number (Infinity)", KIV_SOURCES}, "VECTOR"},
        {"kiv_mol", "", 1.0e10,
         {" KIV_MOL FAILED: the SCF energy of iteration 1 is 9.", "E+10, too large for its field F22.12", KIV_SOURCES},
         "VECTOR"},
        {"zolk", "", 1.0e308,
         {" ZOLK STOPPED: the recalculated total energy is not a finite number (NaN)", ZOLK_SOURCES}, "FILE53"},
        {"zolk", "DIRECT\n", 1.0e308,
         {" ZOLK STOPPED: the recalculated total energy is not a finite number (NaN)", ZOLK_SOURCES}, "FILE53"},
        {"zolk", "", 1.0e10,
         {" ZOLK STOPPED: the recalculated total energy is 8.", "E+10, too large for its field F20.12", ZOLK_SOURCES},
         "FILE53"},
    };
    for (const Case& c : cases) {
        // std::to_string prints the value in fixed notation, so 1.0e308 gives a label of more than
        // 300 digits; it only tags failure messages.
        const std::string name = std::string(c.program) + " " + c.options + std::to_string(c.value);
        RunDir dir("damaged-file04");
        testing_common::copy_route("water_ccpvdz/molecule.inp");
        std::vector<Integral> entries = testing_common::read_integral_file(4);
        // ASSERT leaves the whole test on failure, so later cases do not run when the first entry
        // is some other integral.
        ASSERT_TRUE(entries[0].i == 1 && entries[0].j == 1 && entries[0].k == 1 && entries[0].l == 1);
        entries[0].v = c.value;
        testing_common::write_integral_file(4, entries);
        // Every run gets an INPUT.ZOL, and an empty option line leaves just the block markers
        // "*ZOL" and "*END".
        testing_common::write_text("INPUT.ZOL", std::string("*ZOL\n") + c.options + "*END\n");
        const ProgramRun run = testing_common::run_program(c.program);
        EXPECT_EQ(run.status, 1) << name << run.err;
        // rfind(x, 0) == 0 holds only when standard error starts with x.
        EXPECT_EQ(run.err.rfind(c.err[0], 0), 0u) << name << run.err;
        // The expected pieces leave out the mantissa digits after "9." or "8.", so only the
        // leading digit and exponent are pinned.
        for (const std::string& piece : c.err) EXPECT_NE(run.err.find(piece), std::string::npos) << name << run.err;
        // A Fortran-style field too narrow for its value prints as asterisks, so "****" in the
        // listing would mean an overflowing number reached standard output.
        EXPECT_EQ(run.out.find("****"), std::string::npos) << name;
        EXPECT_FALSE(fs::exists(c.absent)) << name;
    }
}

// An index below 1, which no integral program writes, in any place of an entry: the programs
// that read FILE04 stop naming the file and the entry, on every path of the transformation.
TEST(DamagedFile04, IndexBelowOneStopsNamingTheFile) {
    struct Case {
        const char* program;
        const char* options;  // INPUT.ZOL
        std::string err;      // the start of standard error
        const char* absent;
    } cases[] = {
        {"kiv_mol", "", " KIV_MOL FAILED: FILE04 holds the integral (", "VECTOR"},
        {"zolk", "", " FILE04 IS DAMAGED -- ZOLK STOPPED: FILE04 holds the integral (", "FILE53"},
        {"zolk", "DIRECT\n", " FILE04 IS DAMAGED -- ZOLK STOPPED: FILE04 holds the integral (", "FILE53"},
    };
    // 3 cases × 4 index places × 3 values give 36 runs, each in a fresh run directory.
    for (const Case& c : cases)
        for (int place = 0; place < 4; ++place)
            for (const int index : {0, -1, INT_MIN}) {
                const std::string name = std::string(c.program) + " " + c.options + "index " +
                                         std::to_string(place + 1) + " = " + std::to_string(index);
                RunDir dir("damaged-file04");
                testing_common::copy_route("water_ccpvdz/molecule.inp");
                std::vector<Integral> entries = testing_common::read_integral_file(4);
                // Entry 5 is changed in exactly one of its four indices per run, so each message
                // can be traced to one place.
                int* slot[4] = {&entries[5].i, &entries[5].j, &entries[5].k, &entries[5].l};
                *slot[place] = index;
                testing_common::write_integral_file(4, entries);
                testing_common::write_text("INPUT.ZOL", std::string("*ZOL\n") + c.options + "*END\n");
                const ProgramRun run = testing_common::run_program(c.program);
                EXPECT_EQ(run.status, 1) << name << run.err;
                EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << name << run.err;
                // The bad index must appear in the text, for example "-2147483648" for INT_MIN.
                EXPECT_NE(run.err.find(std::to_string(index)), std::string::npos) << name << run.err;
                // Exactly one newline means standard error holds a single line.
                EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << name << run.err;
                EXPECT_FALSE(fs::exists(c.absent)) << name;
                testing_common::expect_frame_clean(".");
            }
}

}  // namespace

namespace {

// A record given twice (a cut-and-joined copy) is an I/O failure (status 2) naming FILE04 and
// the integral; an integral far beyond the bound sqrt((ij|ij)(kl|kl)) of its own diagonal
// integrals stops the run (status 1) naming it. Every reader of FILE04, on every path.
TEST(DamagedFile04, DoubledRecordOrIntegralBeyondItsBoundIsRefused) {
    // The suffix expected after the integral's indices when a block of records appears twice.
    const std::string twice = ") is given twice; every integral is written once: the file is damaged (records or lines "
                              "doubled, or files joined)\n";
    // The stored value is 0.25e5, and with the entry's weight of 1/4 the reader reports 4 × 2.5e4
    // = 1.000E+05.
    const std::string beyond = "FILE04 holds the integral (1,1,2,2) = 1.000E+05, beyond the bound sqrt((ij|ij)(kl|kl)) = ";
    struct Case {
        const char* program;
        const char* options;  // INPUT.ZOL
        // doubled picks the damage: a repeated block of records, or one inflated (1,1|2,2) value.
        bool doubled;         // else (1,1|2,2) = 1.0E+5
        int status;
        std::string err;      // the start of standard error
        // An empty piece is found at position 0 of any string, so only the doubled cases check a
        // suffix.
        std::string piece;
        const char* absent;
    } cases[] = {
        {"kiv_mol", "", true, 2, " I/O ERROR: FILE04: the integral (", twice, "VECTOR"},
        {"zolk", "", true, 2, " I/O ERROR: FILE04: the integral (", twice, "FILE53"},
        {"zolk", "DIRECT\n", true, 2, " I/O ERROR: FILE04: the integral (", twice, "FILE53"},
        {"kiv_mol", "", false, 1, " KIV_MOL FAILED: " + beyond, "", "VECTOR"},
        {"zolk", "", false, 1, " FILE04 IS DAMAGED -- ZOLK STOPPED: " + beyond, "", "FILE53"},
        {"zolk", "DIRECT\n", false, 1, " FILE04 IS DAMAGED -- ZOLK STOPPED: " + beyond, "", "FILE53"},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.program) + " " + c.options + (c.doubled ? "doubled" : "beyond");
        RunDir dir("damaged-file04");
        testing_common::copy_route("water_ccpvdz/molecule.inp");
        std::vector<Integral> entries = testing_common::read_integral_file(4);
        // More than 12288 entries make sure original entries still follow the doubled block.
        ASSERT_GT(entries.size(), 3u * 4096) << name;
        if (c.doubled) {
            // Entries 4096 to 8191 are inserted again right after themselves, so the same 4096
            // records occur twice in a row.
            entries.insert(entries.begin() + 8192, entries.begin() + 4096, entries.begin() + 8192);
        } else {
            int found = 0;
            for (Integral& e : entries)
                if (e.i == 1 && e.j == 1 && e.k == 2 && e.l == 2) e.v = 0.25e5, ++found;  // weight 1/4
            // Exactly one (1,1|2,2) entry must exist, otherwise the injected value would be
            // missing or given twice.
            ASSERT_EQ(found, 1) << name;
        }
        testing_common::write_integral_file(4, entries);
        testing_common::write_text("INPUT.ZOL", std::string("*ZOL\n") + c.options + "*END\n");
        const ProgramRun run = testing_common::run_program(c.program);
        // The doubled cases expect status 2, an I/O failure, and the inflated value expects status
        // 1.
        EXPECT_EQ(run.status, c.status) << name << run.err;
        EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << name << run.err;
        EXPECT_NE(run.err.find(c.piece), std::string::npos) << name << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << name << run.err;
        EXPECT_FALSE(fs::exists(c.absent)) << name;
        testing_common::expect_frame_clean(".");
    }
}

}  // namespace
