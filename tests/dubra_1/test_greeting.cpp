#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// The greeting program prints exactly eleven bytes, whatever its arguments.
TEST(Greeting, ElevenBytesAndStatusZero) {
    for (const char* args : {"", " --help", " a b c"}) {
        std::string cmd = std::string(SUITE_BIN_DIR) + "/dubra_1" + args;
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[64];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        int status = pclose(p);
        EXPECT_EQ(out, "Dobar dan.\n") << args;
        EXPECT_EQ(status, 0);
    }
}
