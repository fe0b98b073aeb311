// The unit-numbered record files: one diagnostic for every failure, and direct access.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/scratch.h"
#include "support/records.h"
#include "support/stop.h"

namespace {

namespace fs = std::filesystem;
using support::bytes_of;
using support::RecordFile;

std::string failure_of(void (*f)(RecordFile&)) {
    RecordFile file;
    try {
        f(file);
    } catch (const support::IoError& e) {
        return e.what();
    }
    return "<no failure>";
}

TEST(RecordFile, EveryFailureNamesUnitAndFile) {
    testing_common::RunDir dir("records");
    {
        std::ofstream("EIGHT").write("\x04\0\0\0abcd\x04\0\0\0", 12);  // one record of 4 bytes
        fs::create_directories("DIR/x");
    }
    struct Case {
        void (*f)(RecordFile&);
        const char* text;
    } cases[] = {
        {[](RecordFile& f) { f.create("none/OOOO", 55); },
         "unit 55, file none/OOOO: cannot be created: No such file or directory"},
        {[](RecordFile& f) { f.open("AO_SRT.TMP", 93); },
         "unit 93, file AO_SRT.TMP: cannot be opened for reading: No such file or directory"},
        // a short record has no reason of the system's; the text may be made on demand
        {[](RecordFile& f) {
             f.open("EIGHT", 92);
             double x;
             f.get({bytes_of(&x, 1)}, [] { return std::string("bucket record 1 of 1 is short or damaged"); });
         },
         "unit 92, file EIGHT: bucket record 1 of 1 is short or damaged"},
        {[](RecordFile& f) {
             f.open("EIGHT", 56);
             f.put({bytes_of("ab", 2)});
         },
         "unit 56, file EIGHT: a record cannot be written: Bad file descriptor"},
        {[](RecordFile& f) { f.create_direct("DIR", 29); },
         "unit 29, file DIR: an old file cannot be removed: Is a directory"},
    };
    for (const Case& c : cases) EXPECT_EQ(failure_of(c.f), c.text);
    EXPECT_EQ(support::unit_file(4, "FILE04"), "unit 4, file FILE04");
}

// An open that succeeds leaves the reason untouched; after a record the file says whether
// it ends there or more bytes follow.
TEST(RecordFile, WhatFollowsARecord) {
    testing_common::RunDir dir("records");
    std::ofstream("TWO").write("\x04\0\0\0abcd\x04\0\0\0\x04\0\0\0efgh\x04\0\0\0", 24);
    RecordFile f;
    std::string why = "untouched";
    ASSERT_TRUE(f.open_read("TWO", 7, &why));
    EXPECT_EQ(why, "untouched");
    char rec[4];
    ASSERT_TRUE(f.read({bytes_of(rec, 4)}));
    EXPECT_EQ(f.what_follows(), RecordFile::After::BYTES);
    ASSERT_TRUE(f.open_read("TWO", 7));
    ASSERT_TRUE(f.read({bytes_of(rec, 4)}));
    ASSERT_TRUE(f.read({bytes_of(rec, 4)}));
    EXPECT_EQ(f.what_follows(), RecordFile::After::END);
    EXPECT_FALSE(f.open_read("NONE", 7, &why));
    EXPECT_EQ(why, "No such file or directory");
}

// Records written out of order by offset, read back after the file is opened again; an old
// file of the name is gone, and a read past the end fails.
TEST(RecordFile, DirectAccess) {
    testing_common::RunDir dir("records");
    std::ofstream("DAFILE.TMP") << "an old file";
    RecordFile f;
    f.create_direct("DAFILE.TMP", 29);
    EXPECT_EQ(fs::file_size("DAFILE.TMP"), 0u);
    const double a[2] = {1.5, -2.0}, b[2] = {3.25, 4.0};
    ASSERT_TRUE(f.write_at(16, bytes_of(b, 2)));
    ASSERT_TRUE(f.write_at(0, bytes_of(a, 2)));
    f.reopen_direct();
    double all[4] = {};
    ASSERT_TRUE(f.read_at(0, bytes_of(all, 4)));
    EXPECT_EQ(all[0], 1.5);
    EXPECT_EQ(all[1], -2.0);
    EXPECT_EQ(all[2], 3.25);
    EXPECT_EQ(all[3], 4.0);
    EXPECT_FALSE(f.read_at(24, bytes_of(all, 2)));
    f.remove();
    EXPECT_FALSE(fs::exists("DAFILE.TMP"));
}

}  // namespace

// A file written under its temporary name takes its name only once complete; removed
// before, it leaves nothing; a name it cannot take is a failure naming the file.
TEST(RecordFile, TemporaryNameUntilComplete) {
    testing_common::RunDir dir("records");
    const std::int32_t len = 4096;
    RecordFile f;
    f.create_part("FILE53", 53);
    f.put({bytes_of(&len, 1)});
    EXPECT_TRUE(fs::exists("FILE53.part"));
    EXPECT_FALSE(fs::exists("FILE53"));
    f.finish();
    EXPECT_EQ(fs::file_size("FILE53"), 12u);
    EXPECT_FALSE(fs::exists("FILE53.part"));

    f.create_part("FILE04", 4);
    f.remove();
    EXPECT_FALSE(fs::exists("FILE04.part"));
    EXPECT_FALSE(fs::exists("FILE04"));

    fs::create_directories("FILE21/x");
    EXPECT_EQ(failure_of([](RecordFile& g) {
                  g.create_part("FILE21", 21);
                  g.finish();
              }),
              "unit 21, file FILE21: the complete file cannot take its name: Is a directory");
}
