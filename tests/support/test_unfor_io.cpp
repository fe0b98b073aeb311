/*
 * Exercises the unformatted integral file routines. WOPEN opens a unit for writing (mode 1) or
 * reading (mode 2), and WADD queues entries. WREAD fills WBUF one record at a time and sets its
 * end flag on the end record, and WCLOS closes the unit. Tests check file sizes against the framed
 * record layout and inspect raw records through RecordFile. They also damage bytes directly to
 * show which faults raise Stop, with its listing text, and which raise IoError. Each test runs
 * with std::cout captured in listing_, and WOPEN2, WADD2, WREAD2 and WCLOS2 are driven the same
 * way on WBUF2.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/scratch.h"
#include "support/records.h"
#include "support/stop.h"
#include "support/unfor_io.h"

namespace fs = std::filesystem;
using namespace support;

namespace {

// Runs each test in a scratch directory and keeps the listing out of the test output.
class IntegralFile : public ::testing::Test {
protected:
    // The listing goes to listing_ for the whole test, and saved_ keeps the original buffer so
    // TearDown can put it back.
    void SetUp() override {
        dir_.emplace("unfor_io");
        saved_ = std::cout.rdbuf(listing_.rdbuf());
    }
    void TearDown() override {
        // std::cout must get its own buffer back before listing_ is destroyed with the fixture;
        // the null check covers a SetUp that threw before the swap.
        if (saved_) std::cout.rdbuf(saved_);
        dir_.reset();
    }
    // Gives distinct values that are computed the same way on both sides: n = 8 gives 2.0 - 0.001
    // = 1.999 and n = 7 gives 1.75, so read_entries can compare them with EXPECT_EQ.
    static double value_of(int n) { return 0.25 * n - 1.0e-3 * (n % 7); }
    // Writes entries 1 to count with indices (n, n+1, n+2, n % 5). A count of 0 still leaves a
    // file with a header and an end record, as the size test shows.
    static void write_entries(int unit, int count) {
        WOPEN(unit, 1);
        for (int n = 1; n <= count; ++n) WADD(n, n + 1, n + 2, n % 5, value_of(n));
        WCLOS(1);
    }
    // Reads the whole file back; returns the number of entries, checking each one.
    static long read_entries(int unit) {
        // Mode 2 reads the header. Each WREAD then delivers NINBUF entries in WBUF and sets iend
        // on the end record, which may itself hold entries.
        WOPEN(unit, 2);
        long n = 0;
        bool iend = false;
        do {
            WREAD(iend);
            for (int k = 0; k < WBUF.NINBUF; ++k) {
                ++n;
                EXPECT_EQ(WBUF.BIDX1[k], n);
                EXPECT_EQ(WBUF.BIDX4[k], n % 5);
                EXPECT_EQ(WBUF.BVAL[k], value_of(static_cast<int>(n)));
                // Returns on the first misplaced entry, so a shifted file yields -1 instead of
                // thousands of failures.
                if (WBUF.BIDX1[k] != n) return -1;
            }
        } while (!iend);
        WCLOS(2);
        return n;
    }
    // Returns the text of the Stop that f throws, or a sentinel that no expected text equals when
    // f returns normally.
    std::string stop_text(void (*f)()) {
        try {
            f();
        } catch (const Stop& s) {
            return s.text();
        }
        return "<no stop>";
    }

    std::optional<testing_common::RunDir> dir_;
    std::ostringstream listing_;
    std::streambuf* saved_ = nullptr;
};

TEST_F(IntegralFile, EntriesComeBackInOrderAndFileSizeFollowsRecordCount) {
    // The counts sit around the record length of 4096, plus one far beyond it.
    for (int count : {0, 1, 4095, 4096, 4097, 8192, 1000000}) {
        SCOPED_TRACE(count);
        write_entries(53, count);
        // Each record is framed by two 4-byte lengths around 4096 entries of four int32 indices
        // and one double: 4 + 4096*24 + 4 = 98312 bytes. The header is one framed int32, 12 bytes.
        // The end record is always written and holds at most 4095 entries, so 4095 gives one
        // record and 4096 gives two: a full one and an empty end record.
        const long data_records = count / 4096;
        EXPECT_EQ(fs::file_size("FILE53"), 12u + 98312u * static_cast<unsigned long>(data_records + 1));
        EXPECT_EQ(read_entries(53), count);
    }
}

TEST_F(IntegralFile, EndRecordCarriesCountAndMarker) {
    // 4097 entries give one full record, then an end record holding entry 4097 alone.
    write_entries(4, 4097);
    RecordFile f;
    ASSERT_TRUE(f.open_read("FILE04"));
    std::int32_t len = 0;
    // The header record holds the buffer length.
    ASSERT_TRUE(f.read({bytes_of(&len, 1)}));
    EXPECT_EQ(len, 4096);
    // Static storage keeps the 98304-byte block off the stack. After the loop it holds the second
    // record, the end record.
    static WBufBlock b;
    for (int rec = 0; rec < 2; ++rec)
        ASSERT_TRUE(f.read({bytes_of(b.BIDX1, 4096), bytes_of(b.BIDX2, 4096), bytes_of(b.BIDX3, 4096),
                            bytes_of(b.BIDX4, 4096), bytes_of(b.BVAL, 4096)}));
    EXPECT_EQ(b.BIDX1[0], 4097);
    // Slot 4095 of the end record is the marker: -1 in the first three indices, the entry count
    // (4097 - 4096 = 1) in the fourth, and -10000.0 as value.
    EXPECT_EQ(b.BIDX1[4095], -1);
    EXPECT_EQ(b.BIDX2[4095], -1);
    EXPECT_EQ(b.BIDX3[4095], -1);
    EXPECT_EQ(b.BIDX4[4095], 1);
    EXPECT_EQ(b.BVAL[4095], -10000.0);
    char extra;
    // No byte may follow the end record.
    EXPECT_FALSE(f.read({bytes_of(&extra, 1)}));
}

TEST_F(IntegralFile, TruncatedFileAndReadingPastTheEndStop) {
    write_entries(4, 5000);
    // Cutting 100 bytes damages only the end record, so the full first record still reads.
    fs::resize_file("FILE04", fs::file_size("FILE04") - 100);
    WOPEN(4, 2);
    bool iend = false;
    WREAD(iend);
    EXPECT_FALSE(iend);
    EXPECT_EQ(stop_text([] { bool e; WREAD(e); }), "STOP IN WREAD");
    EXPECT_NE(listing_.str().find("  READ ERROR UNIT            4"), std::string::npos);

    // On a good file, reading past the end record is also a stop, and closing after that stop
    // keeps the file.
    write_entries(7, 3);
    WOPEN(7, 2);
    WREAD(iend);
    EXPECT_TRUE(iend);
    EXPECT_EQ(WBUF.NINBUF, 3);
    EXPECT_EQ(stop_text([] { bool e; WREAD(e); }), "STOP IN WREAD");
    WCLOS(2);
    EXPECT_TRUE(fs::exists("FILE07"));
}

// A file written with a smaller buffer is read with that length; a larger one is refused.
TEST_F(IntegralFile, HeaderBufferLength) {
    {
        // Builds a file by hand with buffer length 3: entries 1 and 2, then the marker slot with
        // count 2 in its fourth index.
        RecordFile f;
        ASSERT_TRUE(f.open_write("FILE12"));
        std::int32_t len = 3;
        ASSERT_TRUE(f.write({bytes_of(&len, 1)}));
        std::int32_t i[3] = {1, 2, -1}, j[3] = {1, 2, -1}, k[3] = {1, 1, -1}, l[3] = {1, 1, 2};
        double v[3] = {0.5, 0.25, -10000.0};
        ASSERT_TRUE(f.write({bytes_of(i, 3), bytes_of(j, 3), bytes_of(k, 3), bytes_of(l, 3), bytes_of(v, 3)}));
    }
    WOPEN(12, 2);
    // The reader adopts the header's length, not its own 4096.
    EXPECT_EQ(WBUF.LBUF, 3);
    bool iend = false;
    WREAD(iend);
    EXPECT_TRUE(iend);
    ASSERT_EQ(WBUF.NINBUF, 2);
    EXPECT_EQ(WBUF.BVAL[1], 0.25);
    WCLOS(2);
    EXPECT_NE(listing_.str().find(" BUT WE TRY OUR BEST ...."), std::string::npos);

    {
        // The file holds a header of 8192 alone, so the refusal comes at WOPEN, before any record
        // is read.
        RecordFile f;
        ASSERT_TRUE(f.open_write("FILE13"));
        std::int32_t len = 8192;
        ASSERT_TRUE(f.write({bytes_of(&len, 1)}));
    }
    EXPECT_EQ(stop_text([] { WOPEN(13, 2); }), " WE CANNOT HOLD THE BUFFERS IN MEMORY");
    EXPECT_NE(listing_.str().find("  THIS CORRESPONDS NOT TO OUR ACTUAL BUFFER LENGTH OF         4096"),
              std::string::npos);
}

// Each case must stop with its exact text. Units 0, 5 and 6 are refused, as are units above 99 and
// mode 3, and WCLOS rejects mode 0.
TEST_F(IntegralFile, RefusedUnitsAndModes) {
    struct Case {
        void (*call)();
        const char* text;
    } cases[] = {
        {[] { WOPEN(6, 1); }, "CANNOT OPEN UNIT 6 FOR UNFORMATTED WRITING"},
        {[] { WOPEN(0, 2); }, "CANNOT OPEN UNIT 0 FOR UNFORMATTED WRITING"},
        {[] { WOPEN(5, 1); }, "CANNOT OPEN UNIT 5 FOR UNFORMATTED WRITING"},
        {[] { WOPEN(99, 1); }, " WE WILL CERTAINLY NOT OPEN FILES > 99"},
        {[] { WOPEN(20, 3); }, " THIS CASE IS NOT SUPPORTED"},
        {[] { WCLOS(0); }, "ILLIGAL IMODE in WCLOS"},
        {[] { WOPEN2(6, 1); }, "CANNOT OPEN UNIT 6 FOR UNFORMATTED WRITING"},
    };
    for (const Case& c : cases) EXPECT_EQ(stop_text(c.call), c.text);
    // A negative unit is named in the text and creates no file.
    EXPECT_NE(stop_text([] { WOPEN(-3, 1); }).find("-3"), std::string::npos);
    EXPECT_FALSE(fs::exists("FILE-3"));
    try {
        // A missing input file is an IoError, not a Stop.
        WOPEN(8, 2);  // FILE08 does not exist
        ADD_FAILURE() << "a missing file was opened";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("unit 8, file FILE08: cannot be opened for reading: "),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(IntegralFile, ListingLinesAndSecondSet) {
    // The listing is compared whole: a blank line, the open line, the buffer length and a blank
    // line, then the close lines.
    WOPEN2(53, 1);
    WADD2(1, 1, 1, 1, 0.5);
    WCLOS2(1);
    EXPECT_EQ(listing_.str(),
              "\n  OPENED UNIT           53  FOR UNFORMATTED WRITING \n"
              "  THE BUFFER LENGTH IS         4096\n\n"
              "\n  CLOSED UNIT           53\n\n");
    // Clears the captured listing so that only the reading lines remain.
    listing_.str("");
    WOPEN2(53, 2);
    bool iend = false;
    WREAD2(iend);
    EXPECT_TRUE(iend);
    // The second set reads into WBUF2, not WBUF.
    EXPECT_EQ(WBUF2.NINBUF, 1);
    EXPECT_EQ(WBUF2.BVAL[0], 0.5);
    WCLOS2(2);
    EXPECT_EQ(listing_.str(),
              "\n  OPENED UNIT           53  FOR UNFORMATTED READING \n"
              "  WE FOUND A BUFFER LENGTH OF         4096\n\n"
              "\n  CLOSED UNIT           53\n\n");
}

// Records that do not hold what the header and the frame promise stop the reader,
// rather than hand out entries beyond the buffer.
TEST_F(IntegralFile, DamagedRecordsStopTheReader) {
    // The offset is 12 + 4 + 49152 + 16380 = 65548: the header, the leading length, three index
    // arrays of 4096*4 bytes, then 4095 int32s into the fourth array. That is the count in the
    // marker slot of the end record, the only record of a three-entry file.
    const long end_count = 12 + 4 + 49152 + 4095 * 4;  // fourth index of the marker slot
    struct Case {
        const char* name;
        long offset;  // from the end of the file when negative
        std::int32_t value;
    } cases[] = {
        {"end count beyond the record", end_count, 4096},
        {"negative end count", end_count, -1},
        {"trailing length differs", -4, 98305},
        {"header shorter than the records", 4, 2048},
    };
    // The trailing length 98305 differs from the leading 98304, and a header of 2048 promises
    // shorter records than those written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh file is written for each case, so damage from one case does not carry into the
        // next.
        write_entries(21, 3);
        {
            // The file is opened for both input and output so the write replaces four bytes in
            // place instead of truncating the file.
            std::fstream f("FILE21", std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(c.offset >= 0 ? c.offset : static_cast<long>(fs::file_size("FILE21")) + c.offset);
            f.write(reinterpret_cast<const char*>(&c.value), 4);
        }
        listing_.str("");
        WOPEN(21, 2);
        EXPECT_EQ(stop_text([] { bool e; WREAD(e); }), "STOP IN WREAD");
        EXPECT_NE(listing_.str().find("  READ ERROR UNIT           21\n"), std::string::npos);
        WCLOS(2);
    }
}

// The end record is the last record: anything after it (the end record moved in front, a
// second file appended, a stray byte) stops the reader at the end record, naming the file.
TEST_F(IntegralFile, BytesAfterTheEndRecordStopTheReader) {
    constexpr size_t record = 98312;  // one framed record of 4096 entries
    struct Case {
        const char* name;
        std::string (*damage)(const std::string& file);
        int records_read;  // before the stop, the end record included
    } cases[] = {
        {"end record moved in front",
         [](const std::string& f) {
             // The result is the header, then the last (end) record, then the data record: the
             // same 12 + 2*98312 bytes in a new order. The appended copy below drops its own
             // 12-byte header.
             return f.substr(0, 12) + f.substr(f.size() - record) + f.substr(12, f.size() - 12 - record);
         },
         1},
        {"a second file appended", [](const std::string& f) { return f + f.substr(12); }, 2},
        {"one byte appended", [](const std::string& f) { return f + '\0'; }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_entries(25, 5000);
        std::string file;
        {
            std::ifstream in("FILE25", std::ios::binary);
            file.assign(std::istreambuf_iterator<char>(in), {});
            ASSERT_EQ(file.size(), 12 + 2 * record);
        }
        std::ofstream("FILE25", std::ios::binary) << c.damage(file);
        listing_.str("");
        WOPEN(25, 2);
        int records = 0;
        std::string reason;
        try {
            // records counts WREAD calls that returned. The call that reads the end record throws,
            // so it is not counted, and records equals records_read - 1.
            for (bool iend = false; !iend; ++records) WREAD(iend);
        } catch (const Stop& s) {
            EXPECT_EQ(s.text(), "STOP IN WREAD");
            reason = s.reason();
        }
        EXPECT_EQ(records, c.records_read - 1);
        EXPECT_EQ(reason, "unit 25, file FILE25: bytes follow the end record (the file is damaged)");
        EXPECT_NE(listing_.str().find("  READ ERROR UNIT           25\n"), std::string::npos);
        WCLOS(2);
    }
    // After the stops, a new file on the same unit reads all 5000 entries again.
    write_entries(25, 5000);
    EXPECT_EQ(read_entries(25), 5000);
}

// A value that is no finite number, in a full record or in the end record, is an I/O failure
// naming the file and the integral.
TEST_F(IntegralFile, NonFiniteValueIsAnIoFailure) {
    struct Case {
        int count, bad;
        double value;
    } cases[] = {
        {3, 2, std::nan("")},
        {5000, 4096, HUGE_VAL},
        {5000, 4097, -HUGE_VAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bad);
        WOPEN(23, 1);
        // Entry bad gets the non-finite value. Entry 2 lies in the end record of a three-entry
        // file, 4096 is the last entry of the full record, and 4097 is the first of the end
        // record.
        for (int n = 1; n <= c.count; ++n) WADD(n, n + 1, n + 2, n % 5, n == c.bad ? c.value : value_of(n));
        WCLOS(1);
        WOPEN(23, 2);
        std::string what;
        try {
            bool iend = false;
            do WREAD(iend);
            while (!iend);
        } catch (const IoError& e) {
            what = e.what();
        }
        // The integral is named by the four indices that WADD received: (bad, bad+1, bad+2, bad %
        // 5).
        const std::string integral = "(" + std::to_string(c.bad) + "," + std::to_string(c.bad + 1) + "," +
                                     std::to_string(c.bad + 2) + "," + std::to_string(c.bad % 5) + ")";
        EXPECT_NE(what.find("FILE23: integral " + integral + " is not a finite number"), std::string::npos)
            << what;
        WCLOS(2);
    }
    // A clean file on another unit still reads fully after the failures.
    write_entries(24, 5000);
    EXPECT_EQ(read_entries(24), 5000);
}

// A header that cannot be read, or holds no usable length, ends the run as an I/O failure.
TEST_F(IntegralFile, UnusableHeaderIsAnIoFailure) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> header;
    } cases[] = {
        {"zero length", {0}},
        {"negative length", {-4096}},
        {"header record of two integers", {4096, 4096}},
        {"empty header record", {}},
    };
    // Each case writes one header record with that content: a zero or negative length, an 8-byte
    // record, or an empty record.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            RecordFile f;
            ASSERT_TRUE(f.open_write("FILE14"));
            ASSERT_TRUE(f.write({bytes_of(c.header.data(), c.header.size())}));
        }
        EXPECT_THROW(WOPEN(14, 2), IoError);
    }
    // The temporary stream creates an empty file and closes it at once.
    std::ofstream("FILE15");  // no record at all
    EXPECT_THROW(WOPEN(15, 2), IoError);
}

}  // namespace
