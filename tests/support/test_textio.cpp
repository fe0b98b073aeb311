#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <vector>

#include "common/scratch.h"
#include "support/options.h"
#include "support/records.h"
#include "support/result_file.h"
#include "support/scf_files.h"
#include "support/textio.h"

using namespace support;

TEST(FreeFormatReader, ReadsStartOnNewLinesSpanLinesAndIgnoreSurplus) {
    std::istringstream in(" 3 , 7  99 surplus\n1.5D-3 2\n\n  4.0\n-1e2,+3.,2.5d+1\n");
    TextReader r(in, "standard input");
    int a = 0, b = 0;
    r.read(a, b);  // surplus on the line is ignored
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 7);
    double x = 0, y = 0, z = 0;
    r.read(x, y, z);  // spans the empty line
    EXPECT_DOUBLE_EQ(x, 1.5e-3);
    EXPECT_EQ(y, 2.0);
    EXPECT_EQ(z, 4.0);
    std::vector<double> v(3);
    r.read(std::span<double>(v));
    EXPECT_EQ(v, (std::vector<double>{-100.0, 3.0, 25.0}));
    EXPECT_EQ(r.line_number(), 5);
}

TEST(FreeFormatReader, MalformedOrMissingItemNamesFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"1 2\nx3\n", "standard input, line 2: \"x3\" is not an integer"},
        {"1 2\n", "standard input, line 2: end of file"},
        {"1 2\n3.5\n", "\"3.5\" is not an integer"},
        {"1 2\n+-5\n", "\"+-5\" is not an integer"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        TextReader r(in, "standard input");
        int a, b, d;
        r.read(a, b);
        try {
            r.read(d);
            ADD_FAILURE() << c.text;
        } catch (const IoError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    for (const char* bad : {"1.2.3", "D5", "--1", "1E", "abc", ""}) {
        double x;
        EXPECT_FALSE(parse_real(bad, x)) << bad;
    }
    long long plus = 0;
    EXPECT_TRUE(parse_int("+5", plus));
    EXPECT_EQ(plus, 5);
    std::istringstream in("7\nbad\n");
    TextReader r(in, "t");
    int k = 0;
    EXPECT_TRUE(r.try_read(k));
    EXPECT_FALSE(r.try_read(k));
    EXPECT_FALSE(r.try_read(k));
    EXPECT_THROW(TextReader().open_or_fail("no/such/file"), IoError);

    // A file that opens but cannot be read is not taken for an empty one.
    TextReader dir;
    ASSERT_TRUE(dir.open("/"));
    try {
        dir.read(k);
        ADD_FAILURE() << "a directory was read";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot be read"), std::string::npos) << e.what();
    }
}

// Only a name under which no entry exists is a missing file; any other failure to open
// names the file and the system's reason, whichever way the file is opened.
TEST(FreeFormatReader, OpenTellsAMissingFileFromOneThatCannotBeRead) {
    testing_common::RunDir dir("textio");
    TextReader r;
    EXPECT_FALSE(r.open("VECTOR"));
    EXPECT_FALSE(input_present("VECTOR"));
    try {
        r.open_or_fail("VECTOR");
        ADD_FAILURE() << "opened";
    } catch (const IoError& e) {
        EXPECT_EQ(std::string(e.what()), "cannot open file VECTOR: No such file or directory");
    }

    std::filesystem::create_symlink("elsewhere/VECTOR", "VECTOR");
    const std::string why = "VECTOR exists but cannot be read: it is a link to elsewhere/VECTOR, which does not exist";
    for (const auto& open : std::vector<std::function<void()>>{[&r] { r.open("VECTOR"); },
                                                               [] { input_present("VECTOR"); }}) {
        try {
            open();
            ADD_FAILURE() << "taken as missing";
        } catch (const Stop& s) {
            EXPECT_EQ(s.text(), "");
            EXPECT_EQ(s.reason(), why);
        }
    }
    EXPECT_EQ(r.try_open("VECTOR"), TextReader::Opened::UNREADABLE);
    EXPECT_EQ(r.failure(), "it is a link to elsewhere/VECTOR, which does not exist");

    testing_common::write_text("FOCK", "1\n");
    EXPECT_TRUE(input_present("FOCK"));
    EXPECT_TRUE(r.open("FOCK"));
}

// An input that is not a regular file (a named pipe, a device, a link to one) is refused at
// once by every way a file is opened, named as what it is: reading a pipe would wait for a
// writer for ever. A directory opens; its first read fails with the system's reason.
TEST(FreeFormatReader, OnlyRegularFilesAreOpenedAndNoOpenWaits) {
    testing_common::RunDir dir("textio-special");
    ASSERT_EQ(::mkfifo("pipe", 0644), 0);
    std::filesystem::create_symlink("pipe", "link");
    ::alarm(60);  // a blocked open ends the test program instead of hanging it
    struct Special {
        std::string path, what;
    };
    const Special specials[] = {
        {"pipe", "it is a named pipe, not a regular file"},
        {"link", "it is a named pipe, not a regular file"},
        {"/dev/null", "it is a character device, not a regular file"},
    };
    for (const Special& f : specials) {
        SCOPED_TRACE(f.path);
        const auto stop_reason = [](const std::function<void()>& open) {
            try {
                open();
            } catch (const Stop& s) {
                return s.reason();
            }
            return std::string("<opened>");
        };
        const auto io_failure = [](const std::function<void()>& open) {
            try {
                open();
            } catch (const IoError& e) {
                return std::string(e.what());
            }
            return std::string("<opened>");
        };
        TextReader r;
        EXPECT_EQ(r.try_open(f.path), TextReader::Opened::UNREADABLE);
        EXPECT_EQ(r.failure(), f.what);
        EXPECT_EQ(stop_reason([&] { r.open(f.path); }), f.path + " exists but cannot be read: " + f.what);
        EXPECT_EQ(stop_reason([&] { input_present(f.path); }), f.path + " exists but cannot be read: " + f.what);
        OptionsFile options;
        EXPECT_EQ(stop_reason([&] { options.open(f.path); }),
                  "the options file " + f.path + " exists but cannot be read: " + f.what);
        EXPECT_FALSE(options_file_holds(f.path, "NOBIEL"));
        RecordFile records;
        EXPECT_EQ(io_failure([&] { records.open(f.path, 4); }),
                  "unit 4, file " + f.path + ": cannot be opened for reading: " + f.what);
        EXPECT_EQ(io_failure([&] { copy_file(f.path, "copy"); }), "cannot read the file " + f.path + " (" + f.what + ")");
        std::string why;
        EXPECT_EQ(open_input(f.path, why), -1);
        EXPECT_EQ(why, f.what);
    }
    ::alarm(0);

    std::filesystem::create_directory("VECTOR");
    TextReader r;
    ASSERT_EQ(r.try_open("VECTOR"), TextReader::Opened::FILE);
    std::string line;
    EXPECT_FALSE(r.try_getline(line));
    EXPECT_TRUE(r.read_error());
    EXPECT_EQ(r.failure(), "Is a directory");
    ASSERT_TRUE(r.open("VECTOR"));
    try {
        r.getline(line);
        ADD_FAILURE() << "a directory read as an empty file";
    } catch (const IoError& e) {
        EXPECT_EQ(std::string(e.what()), "VECTOR, line 1: the file cannot be read: Is a directory");
    }
}

// A message quotes the token it could not read so that a terminal shows what the file
// holds: control characters and bytes that are not UTF-8 escaped, UTF-8 text as it is,
// a long token cut with its length.
TEST(FreeFormatReader, MessageShowsTheTokenPrintableAndShort) {
    using namespace std::string_literals;
    const std::string long_digits = std::string(100, '7') + "x";
    std::string accents;
    for (int k = 0; k < 50; ++k) accents += "\xC3\xA9";
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"1\n8\x01\n", "t, line 2: \"8\\x01\" is not an integer"},
        {"1\n5\0x 2\n"s, "t, line 2: \"5\\x00x\" is not an integer"},
        {"1\nx\x7F\n", "t, line 2: \"x\\x7F\" is not an integer"},
        {"1\n1\xC2\x85\n", "t, line 2: \"1\\xC2\\x85\" is not an integer"},  // C1 control NEL
        {"1\n2\xC2\xA0" "3\n", "t, line 2: \"2\\xC2\\xA0" "3\" is not an integer"},  // no-break space
        {"1\n\xC3\xA9\n", "t, line 2: \"\xC3\xA9\" is not an integer"},      // é in UTF-8 stays
        {"1\n\xE9\n", "t, line 2: \"\\xE9\" is not an integer"},              // é in Latin-1
        {"1\n\xEF\xBB\xBF" "2\n", "t, line 2: \"\\xEF\\xBB\\xBF2\" is not an integer"},  // a mark not at the start
        {"1\n" + long_digits + "\n",
         "t, line 2: \"" + std::string(40, '7') + "...\" (101 characters) is not an integer"},
        {"1\n" + accents + "\n",
         "t, line 2: \"" + accents.substr(0, 40) + "...\" (50 characters) is not an integer"},
        {"1\n2\r3\n", "t, line 2: \"2\\r3\" is not an integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::istringstream in(c.text);
        TextReader r(in, "t");
        int a = 0, b = 0;
        try {
            r.read(a);
            r.read(b);
            ADD_FAILURE() << "read";
        } catch (const IoError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// The start of a text: a UTF-8 byte-order mark is skipped and CR-LF line ends are read as
// LF; UTF-16, with its mark or without, either byte order, is refused as such, also after
// an empty first line, and so are lines that end in CR alone. Bytes of a binary file are
// no UTF-16.
TEST(FreeFormatReader, StartOfTextByteOrderMarkAndUtf16) {
    using namespace std::string_literals;
    const std::string utf16 = "the text is UTF-16, not plain text: save the file as plain text (ASCII or UTF-8)";
    struct Case {
        std::string text;
        std::string message;  // empty: reads 7
    } cases[] = {
        {"\xEF\xBB\xBF" "7\n", ""},
        {"\xEF\xBB\xBF\n 7\n", ""},
        {"7\r\n", ""},
        {"\xFF\xFE" "7\0\n\0"s, "t, line 1: " + utf16},
        {"\xFE\xFF\0" "7\0\n"s, "t, line 1: " + utf16},
        {"7\0\r\0\n\0"s, "t, line 1: " + utf16},
        {"\0" "7\0\n"s, "t, line 1: " + utf16},
        {"\n\0" "7\0\n\0"s, "t, line 2: " + utf16},
        {"\x04\0\0\0\0\x10\0\0\n"s,
         "t, line 1: binary data, not text: \"\\x04\\x00\\x00\\x00\\x00\\x10\\x00\\x00\" is not an integer"},
        {"7\r8\r", "t, line 1: the lines end in a carriage return (CR) alone, as old Mac editors save them: save the "
                   "file with Unix (LF) or Windows (CR-LF) line ends"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(printable(c.text));
        std::istringstream in(c.text);
        TextReader r(in, "t");
        int a = 0;
        try {
            r.read(a);
            EXPECT_EQ(c.message, "");
            EXPECT_EQ(a, 7);
        } catch (const IoError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

namespace {

// Endless input, as /dev/zero (NUL bytes) or `yes ''` (empty lines) gives it.
class Endless : public std::streambuf {
public:
    explicit Endless(char c) { std::fill(std::begin(buf_), std::end(buf_), c); }

protected:
    int_type underflow() override {
        setg(buf_, buf_, buf_ + sizeof buf_);
        return traits_type::to_int_type(buf_[0]);
    }

private:
    char buf_[1024];
};

}  // namespace

// A read within the bound of its kind of file: a line or a text beyond it is refused at
// once, naming the line; a sound text up to the bound reads. Binary data beyond the line
// bound is handed over cut, for its reader to name, and reading on is refused; the line
// ends of a binary start are no CR-alone text.
TEST(FreeFormatReader, BoundOfTheKindOfFile) {
    using namespace std::string_literals;
    const TextBound small{16, 64, "test file"};
    const std::string past_line = "t, line 2: a line of more than 16 bytes, longer than any line of a sound test file";
    const std::string past_file = "the text goes on beyond 64 bytes, more than a sound test file holds";
    struct Case {
        std::string text;
        std::string message;  // empty: reads to its end
    } cases[] = {
        {"1\n" + std::string(16, '2') + "\n" + std::string(45, '\n'), ""},  // 64 bytes, a line of 16
        {"1\n" + std::string(17, '2') + "\n", past_line},
        {"1\n" + std::string(17, '2'), past_line},                          // without its line end
        {"1\n" + std::string(62, '\n') + "3\n", "t, line 64: " + past_file},
        {"\x01\r7\r\n"s, ""},                                                // binary: no CR-alone text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(printable(c.text));
        std::istringstream in(c.text);
        TextReader r(in, "t");
        r.bound(small);
        std::string line;
        try {
            while (r.getline(line)) {
            }
            EXPECT_EQ(c.message, "");
        } catch (const IoError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }

    // endless input ends at the bound
    for (const char c : {'\0', '\n', '7'}) {
        SCOPED_TRACE(int(c));
        Endless endless(c);
        std::istream in(&endless);
        TextReader r(in, "standard input");
        r.bound(small);
        int n = 0;
        try {
            r.read(n);
            ADD_FAILURE() << "read";
        } catch (const IoError& e) {
            const std::string expected =
                c == '\0'   ? "standard input, line 1: binary data, not text: \"" + printable(std::string(16, '\0')) +
                                  "\" is not an integer"
                : c == '\n' ? "standard input, line 65: " + past_file
                            : "standard input, line 1: a line of more than 16 bytes, longer than any line of a sound test file";
            EXPECT_EQ(std::string(e.what()), expected);
        }
    }
    Endless zeros('\0');
    std::istream in(&zeros);
    TextReader r(in, "FILE53");
    std::string line;
    ASSERT_TRUE(r.getline(line));
    EXPECT_EQ(line, std::string(ANY_TEXT_BOUND.line, '\0'));
    try {
        r.getline(line);
        ADD_FAILURE() << "read on";
    } catch (const IoError& e) {
        EXPECT_EQ(std::string(e.what()), "FILE53, line 1: binary data, not text: no line end within 65536 bytes");
    }
}

// The largest sound VECTOR and FOCK read within their bounds, also with a whole matrix on
// one line, as another SCF program may write it.
TEST(FreeFormatReader, LargestSoundMatrixFilesRead) {
    const int n = NBASM;
    static Matrix c, back;
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) c(i, j) = -1.2345678901234567e-100 * (i + j);
    const double e[4] = {-1.0e3, -2.0e3, 3.0e3, 4.0e3};
    std::ostringstream vector, fock, one_line;
    write_vector(vector, n, c, n / 2);
    write_fock(fock, n, c, e);
    one_line.precision(17);
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) one_line << "   " << std::scientific << c(i, j);
    std::string list1, list2;
    for (int i = 1; i <= n; ++i) {
        list1 += i <= n / 2 ? " 2" : " 0";
        list2 += " 2";
    }
    const std::string vector_one_line = one_line.str() + "\n" + list1 + "\n" + list2 + "\n";
    for (const std::string& text : {vector.str(), vector_one_line}) {
        std::istringstream in(text);
        TextReader r(in, "VECTOR");
        int l1[NBASM], l2[NBASM];
        EXPECT_NO_THROW(read_vector(r, n, back, l1, l2));
        EXPECT_EQ(back(n, n), c(n, n));
    }
    std::istringstream in(fock.str());
    TextReader r(in, "FOCK");
    double e_back[4];
    EXPECT_NO_THROW(read_fock(r, n, back, e_back));
}
