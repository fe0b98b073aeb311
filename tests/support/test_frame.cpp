#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <streambuf>

#include "support/frame.h"
#include "support/stop.h"

using namespace support;

namespace {

// Standard output on a full disk: nothing written is kept.
struct FullDisk : std::streambuf {
    int overflow(int) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// What the frame's settle call saw: how often it came, whether the run had failed, and what
// standard error held then.
struct Settled {
    int calls = 0;
    bool failed = false;
    std::string errors;
};
Settled SETTLED;
const std::ostringstream* ERRORS = nullptr;

void settle(bool failed) {
    ++SETTLED.calls;
    SETTLED.failed = failed;
    SETTLED.errors = ERRORS->str();
}

struct RunCase {
    const char* name;
    void (*body)();
    bool listing_lost;
    int status;
    const char* error;  // what standard error shows (a part of it)
};

}  // namespace

// An orderly end gives status 0, made through a stop or not; any other stop status 1
// and one line, its text and the program's name with the reason where the text does not
// give it; an I/O failure status 2; a listing that could not be written is an I/O
// failure even when the run itself went well. The run's files are settled once, before
// any line is written (on a full disk, removing them makes room for the line).
TEST(ProgramFrame, StatusAndStandardErrorOfEachEnding) {
    const RunCase cases[] = {
        {"orderly end", [] { std::cout << " done\n"; }, false, 0, ""},
        {"orderly end through a stop", [] { finish(); }, false, 0, ""},
        {"stop with text", [] { stop(" TOO MANY ORBITALS FROZEN "); }, false, 1, " TOO MANY ORBITALS FROZEN \n"},
        {"stop with text and reason", [] { stop(" PLEASE SUPPLY FILE! ", "no file FOCK"); }, false, 1,
         " PLEASE SUPPLY FILE! -- ZOLK STOPPED: no file FOCK\n"},
        {"stop without text", [] { stop("", "no file FOCK"); }, false, 1, " ZOLK STOPPED: no file FOCK\n"},
        {"stop without text or reason", [] { stop(); }, false, 1, " ZOLK STOPPED: the reason is given in the listing\n"},
        {"I/O failure", [] { io_error("INPUT.PIR, line 3: bad"); }, false, 2, " I/O ERROR: INPUT.PIR, line 3: bad\n"},
        {"listing lost", [] { std::cout << " done\n"; }, true, 2, "standard output could not be written"},
        {"listing lost, then a stop", [] { std::cout << " x\n"; stop("INCREASE NBASM"); }, true, 2,
         "INCREASE NBASM\n I/O ERROR: the listing on standard output"},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream listing, errors;
        FullDisk full;
        auto* out = std::cout.rdbuf(c.listing_lost ? static_cast<std::streambuf*>(&full) : listing.rdbuf());
        auto* err = std::cerr.rdbuf(errors.rdbuf());
        SETTLED = {};
        ERRORS = &errors;
        const int status = run_program(c.body, "ZOLK", settle);
        std::cout.rdbuf(out);
        std::cerr.rdbuf(err);
        std::cout.clear();
        EXPECT_EQ(status, c.status);
        if (c.status == 2)
            EXPECT_NE(errors.str().find(c.error), std::string::npos) << errors.str();
        else
            EXPECT_EQ(errors.str(), c.error);
        EXPECT_EQ(SETTLED.calls, 1);
        EXPECT_EQ(SETTLED.failed, c.status != 0);
        EXPECT_EQ(SETTLED.errors, "");
    }
}
