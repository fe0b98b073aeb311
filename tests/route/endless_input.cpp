// Input that never ends, or is no text, in real run directories: standard input from
// /dev/zero or /dev/urandom, and a sparse file of 4 GB as SYSTEM.TESSO. Each run ends at
// once, in the memory of a sound run (an address-space limit far below what an unbounded
// read takes), with one line that names the input and the line, and status 2; random bytes
// are no text with lines that end in CR alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/route.h"

namespace {

namespace fs = std::filesystem;
using testing_common::Launch;
using testing_common::read_file;
using testing_common::RunDir;
using testing_common::write_text;

constexpr rlim_t LIMIT = rlim_t{1} << 30;  // an unbounded read took 4 to 12 GB

struct Case {
    const char* name;
    const char* program;
    const char* options_file;  // written into the run directory with the block below
    const char* options;
    const char* input;         // standard input
    bool sparse_system_file;
    std::string err;           // the start of the one line on standard error (random bytes are named
                               // binary data where their first line holds a control character)
};

const std::string FREEZE = " I/O ERROR: FREEZE in INPUT.VAS reads the number of frozen occupied orbitals, one "
                           "integer, from standard input (echo 1 | vastor): ";

std::vector<Case> cases() {
    const std::string nul_shown = [] {
        std::string s;
        for (int k = 0; k < 40; ++k) s += "\\x00";
        return s;
    }();
    const std::string zeros = "binary data, not text: \"" + nul_shown + "...\" (65536 characters) is not an integer\n";
    return {
        {"morvidel from /dev/zero", "morvidel", "INPUT.MRV", "*INP\nTESSO \n*END\n", "/dev/zero", false,
         " I/O ERROR: standard input, line 1: " + zeros},
        {"morvidel from /dev/urandom", "morvidel", "INPUT.MRV", "*INP\nTESSO \n*END\n", "/dev/urandom", false,
         " I/O ERROR: standard input, line "},
        {"vastor FREEZE from /dev/zero", "vastor", "INPUT.VAS", "*VAS\nFREEZE\n*END\n", "/dev/zero", false,
         FREEZE + "standard input, line 1: " + zeros},
        {"vastor FREEZE from /dev/urandom", "vastor", "INPUT.VAS", "*VAS\nFREEZE\n*END\n", "/dev/urandom", false,
         FREEZE + "standard input, line "},
        {"pirnel on a sparse SYSTEM.TESSO", "pirnel", nullptr, nullptr, "", true,
         " I/O ERROR: SYSTEM.TESSO, line 1: " + zeros},
    };
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class EndlessInput : public ::testing::TestWithParam<Case> {};

TEST_P(EndlessInput, EndsAtOnceWithOneLine) {
    const Case& c = GetParam();
    RunDir dir("endless-input");
    if (std::string(c.program) != "morvidel") testing_common::copy_route("water_sto3g/molecule.inp", "");
    if (c.options_file) write_text(c.options_file, c.options);
    if (c.sparse_system_file) {
        fs::remove("SYSTEM.TESSO");
        write_text("SYSTEM.TESSO", "");
        fs::resize_file("SYSTEM.TESSO", std::uintmax_t{4} << 30);
    }
    Launch l({c.program}, c.input, "out", "err", "", LIMIT);
    l.deadline = 60;
    const int status = testing_common::run_child(l);
    fs::remove("SYSTEM.TESSO");
    const std::string err = read_file("err");
    EXPECT_EQ(status, 2) << err;
    EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_EQ(err.find("carriage return"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Route, EndlessInput, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return testing_common::name_of(info.param.name); });

}  // namespace
