#include <gtest/gtest.h>

#include <unistd.h>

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

// Only a name under which nothing is found leaves the defaults; a file that is there but
// cannot be opened stops the run naming it and the system's reason.
TEST(OptionsFile, FileThatCannotBeOpenedIsNotTakenAsMissing) {
    struct Case {
        const char* name;
        void (*make)();
        const char* reason;
        bool file_mode;  // a file's mode decides: root reads any file
    };
    const Case cases[] = {
        {"dangling link", [] { std::filesystem::create_symlink("gone/INPUT.TST", "INPUT.TST"); },
         "it is a link to gone/INPUT.TST, which does not exist", false},
        {"link in a loop", [] { std::filesystem::create_symlink("INPUT.TST", "INPUT.TST"); },
         "Too many levels of symbolic links", false},
        {"no permission",
         [] {
             write_text("INPUT.TST", "*TST\nMP3\n*END\n");
             std::filesystem::permissions("INPUT.TST", std::filesystem::perms::none);
         },
         "Permission denied", true},
    };
    bool skipped = false;
    for (const Case& c : cases) {
        if (c.file_mode && ::geteuid() == 0) {
            skipped = true;
            continue;
        }
        SCOPED_TRACE(c.name);
        RunDir dir("options");
        c.make();
        OptionsFile f;
        try {
            f.open("INPUT.TST");
            ADD_FAILURE() << "opened or taken as missing";
        } catch (const Stop& s) {
            EXPECT_EQ(s.text(), " ERROR IN INPUT");
            EXPECT_EQ(s.reason(), std::string("the options file INPUT.TST exists but cannot be read: ") + c.reason);
        }
    }
    if (skipped) GTEST_SKIP() << "root reads any file whatever its mode: the case without permission is not checked";
}

// The search for the block: a file of blank lines keeps the defaults (and so does a lone
// "*END" where the program asks for it); a file that holds lines but not the start
// keyword, or holds it only after such an "*END", stops the run rather than be ignored.
TEST(OptionsFile, FileWithoutItsBlockIsRefused) {
    struct Case {
        const char* text;
        bool end_alone;
        const char* refused;  // a piece of the reason; nullptr when the search ends
        Next next;
    };
    const Case cases[] = {
        {"", false, nullptr, Next::END_OF_FILE},
        {"\n  \n\t\n", false, nullptr, Next::END_OF_FILE},
        {"comment\n\n*TST\n", false, nullptr, Next::LINE},
        {"*END\n\n*END\n", true, nullptr, Next::END_OF_FILE},
        {"*tst\nMP3\n*END\n", false, "INPUT.TST has no line *TST (columns 1-4)", Next::LINE},
        {" *TST\nMP3\n*END\n", false, "INPUT.TST has no line *TST", Next::LINE},
        {"*END\n", false, "INPUT.TST has no line *TST", Next::LINE},
        {"MP3\n*END\n", true, "INPUT.TST has no line *TST", Next::LINE},
        {"*END\n*TST\nMP3\n*END\n", true, "INPUT.TST, line 1: *END before the line *TST", Next::LINE},
        // the byte-order mark some editors write first is no part of the first line
        {"\xEF\xBB\xBF*TST\nMP3\n*END\n", false, nullptr, Next::LINE},
        {"\xEF\xBB\xBF\n", false, nullptr, Next::END_OF_FILE},
        {"\n\xEF\xBB\xBF*TST\nMP3\n*END\n", false, "INPUT.TST has no line *TST", Next::LINE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RunDir dir("options");
        write_text("INPUT.TST", c.text);
        OptionsFile f;
        ASSERT_TRUE(f.open("INPUT.TST"));
        testing_common::CoutCapture listing;
        try {
            EXPECT_EQ(f.find_block("*TST", c.end_alone), c.next);
            EXPECT_EQ(c.refused, nullptr) << "not refused";
        } catch (const Stop& s) {
            ASSERT_NE(c.refused, nullptr) << s.reason();
            EXPECT_EQ(s.text(), "");
            EXPECT_NE(s.reason().find(c.refused), std::string::npos) << s.reason();
            EXPECT_EQ(listing.text(), " " + s.reason() + "\n");
        }
    }
}

// A value that cannot be read names its keyword; one written on the keyword's own line is
// told where it goes, whatever the next line holds.
TEST(OptionsFile, ValueNamesItsKeyword) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"*TST\nTHRESH 6\n*END\n", "INPUT.TST, line 2: \"THRESH 6\": the value of THRESH goes on the next line"},
        {"*TST\nTHRESH 6\n", "INPUT.TST, line 2: \"THRESH 6\": the value of THRESH goes on the next line"},
        {"*TST\nTHRESH\n*END\n", "INPUT.TST, line 3: \"*END\" is not an integer (the value of THRESH)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RunDir dir("options");
        write_text("INPUT.TST", c.text);
        OptionsFile f;
        ASSERT_TRUE(f.open("INPUT.TST"));
        std::string key;
        ASSERT_EQ(f.find_block("*TST"), Next::LINE);
        ASSERT_EQ(f.next(6, key), Next::LINE);
        int n = 0;
        try {
            f.value(key, n);
            ADD_FAILURE() << "read " << n;
        } catch (const IoError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
    }
    // a value on the next line is taken, whatever follows the keyword on its own line
    write_text("INPUT.TST", "*TST\nTHRESH 6\n8\n");
    OptionsFile f;
    ASSERT_TRUE(f.open("INPUT.TST"));
    std::string key;
    f.next(4, key);
    f.next(6, key);
    int n = 0;
    f.value(key, n);
    EXPECT_EQ(n, 8);
}

// Text outside the block is ignored, and named in one line on standard error once the block
// is read: before its start keyword, after its "*END", or without an "*END". Blank lines
// outside, and a file with nothing outside, say nothing; nothing reaches the listing.
TEST(OptionsFile, LinesOutsideTheBlockAreNamed) {
    using namespace std::string_literals;
    const std::string block = " stand outside the block *TST ... *END and are ignored";
    struct Case {
        std::string text;
        std::string said;
    } cases[] = {
        {"*TST\nAB\n*END\n", ""},
        {"\n \t\n*TST\nAB\n*END\n\n", ""},
        {"MP3   \n*TST\nAB\n*END\n", " INPUT.TST: line 1 stands outside the block *TST ... *END and is ignored: \"MP3\"\n"},
        {"note\nMP3\n*TST\nAB\n*END\nlater\n\nmore\n", " INPUT.TST: lines 1-2, 6, 8" + block + "; line 1: \"note\"\n"},
        {"MP3\n*TST\nAB\n", " INPUT.TST: line 1 stands outside the block *TST ... *END and is ignored: \"MP3\"\n"},
        {"*TST\n*END\n"s + std::string(70000, '\0'),
         " INPUT.TST: line 3 stands outside the block *TST ... *END and is ignored: \"" +
             printable(std::string(40, '\0')) + "...\" (65536 characters)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(printable(c.text));
        RunDir dir("options");
        write_text("INPUT.TST", c.text);
        OptionsFile f;
        ASSERT_TRUE(f.open("INPUT.TST"));
        testing_common::CoutCapture listing;
        testing::internal::CaptureStderr();
        std::string key;
        ASSERT_EQ(f.find_block("*TST"), Next::LINE);
        while (f.next(6, key) == Next::LINE && key.compare(0, 4, "*END") != 0) {
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        EXPECT_EQ(listing.text(), "");
    }
}
