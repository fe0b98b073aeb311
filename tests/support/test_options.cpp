#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/scratch.h"
#include "support/options.h"

using namespace support;
using testing_common::RunDir;
using testing_common::write_text;
using Next = OptionsFile::Next;

// Lines come as their first columns, blank-padded or cut, until the end of the file;
// a value is read free-format from the lines after its keyword, so the scan goes on
// behind it.
TEST(OptionsFile, LinesInColumnsAndValuesFromTheFollowingLines) {
    RunDir dir("options");
    write_text("INPUT.TST", "*TSTX extra\nAB\nTHRESH\n 1.0D-8, 7 surplus\n\r\nEULER \n 1\n 2 3\n*END");
    OptionsFile f;
    ASSERT_TRUE(f.open("INPUT.TST"));
    std::string key;
    ASSERT_EQ(f.next(4, key), Next::LINE);
    EXPECT_EQ(key, "*TST");
    ASSERT_EQ(f.next(6, key), Next::LINE);
    EXPECT_EQ(key, "AB    ");
    ASSERT_EQ(f.next(6, key), Next::LINE);
    double x = 0;
    f.values().read(x);
    EXPECT_DOUBLE_EQ(x, 1.0e-8);
    ASSERT_EQ(f.next(6, key), Next::LINE);
    EXPECT_EQ(key, "      ");  // the carriage return of a DOS line is not a column
    ASSERT_EQ(f.next(6, key), Next::LINE);
    int a = 0, b = 0, c = 0;
    f.values().read(a, b, c);  // one read over two lines
    EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(f.next(6, key), Next::LINE);  // a last line without its newline
    EXPECT_EQ(key, "*END  ");
    EXPECT_EQ(f.next(6, key), Next::END_OF_FILE);
    EXPECT_EQ(f.next(6, key), Next::END_OF_FILE);
}

TEST(OptionsFile, MissingFileUnreadableFileAndMissingValue) {
    RunDir dir("options");
    OptionsFile f;
    EXPECT_FALSE(f.open("INPUT.TST"));

    std::filesystem::create_directory("INPUT.DIR");  // opens, but cannot be read
    std::string key = "kept";
    ASSERT_TRUE(f.open("INPUT.DIR"));
    EXPECT_EQ(f.next(4, key), Next::READ_ERROR);
    EXPECT_EQ(key, "kept");

    write_text("INPUT.TST", "*TST\nTHRESH\n");
    ASSERT_TRUE(f.open("INPUT.TST"));
    f.next(4, key);
    f.next(6, key);
    int n = 0;
    try {
        f.values().read(n);
        ADD_FAILURE() << "a missing value was read";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("INPUT.TST, line 3: end of file"), std::string::npos)
            << e.what();
    }
}
