/*
 * Runs dubra_1 with no, one and three arguments, expecting status 0 and the same standard output
 * each time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/scratch.h"

// The greeting program prints exactly eleven bytes, whatever its arguments.
TEST(Greeting, ElevenBytesAndStatusZero) {
    testing_common::RunDir dir("greeting");
    const std::string program = std::string(SUITE_BIN_DIR) + "/dubra_1";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"--help"}, {"a", "b", "c"}}) {
        // argv[0] is the program path, so a failure reports argv.size() - 1 arguments, e.g. 3 for
        // {"a", "b", "c"}.
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_EQ(testing_common::run_child({argv, "", "out", ""}), 0);
        EXPECT_EQ(testing_common::read_file("out"), "Dobar dan.\n") << argv.size() - 1 << " arguments";
    }
}
