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

struct RunCase {
    const char* name;
    void (*body)();
    bool listing_lost;
    int status;
    const char* error;  // what standard error shows (a part of it)
};

}  // namespace

// A stop ends the run with status 0 and its text as one line; an I/O failure with
// status 2; a listing that could not be written is an I/O failure even when the run
// itself went well.
TEST(ProgramFrame, StatusAndStandardErrorOfEachEnding) {
    const RunCase cases[] = {
        {"orderly end", [] { std::cout << " done\n"; }, false, 0, ""},
        {"stop with text", [] { stop(" CHOOSE CORRECT OPTION "); }, false, 0, " CHOOSE CORRECT OPTION \n"},
        {"stop without text", [] { stop(); }, false, 0, ""},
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
        const int status = run_program(c.body);
        std::cout.rdbuf(out);
        std::cerr.rdbuf(err);
        std::cout.clear();
        EXPECT_EQ(status, c.status);
        if (*c.error)
            EXPECT_NE(errors.str().find(c.error), std::string::npos) << errors.str();
        else
            EXPECT_EQ(errors.str(), "");
    }
}
