#pragma once
#include <cstdint>
#include <istream>
#include <memory>
#include <span>
#include <streambuf>
#include <string>

#include "support/param.h"
#include "support/stop.h"

namespace support {

// Buffered input from a file descriptor that keeps the reason of a failed read (a
// directory read as a file, a failing disk): the stream sees the end of its input, and
// error() tells the two apart. Nothing is read after a failure.
class InBuf : public std::streambuf {
public:
    // The descriptor is closed with the buffer when owned.
    InBuf(int fd, bool owned, size_t size = size_t{1} << 13);
    ~InBuf() override;
    InBuf(const InBuf&) = delete;
    InBuf& operator=(const InBuf&) = delete;
    // The system's error of the failed read, 0 while none failed.
    int error() const { return err_; }

protected:
    int_type underflow() override;

private:
    int fd_;
    bool owned_;
    int err_ = 0;
    size_t size_;
    std::unique_ptr<char[]> buf_;
};

// An input file opened for reading, never in a way that waits: the descriptor, or -1 with
// the reason in why (empty where no entry of that name exists). A regular file opens, a
// link to one too, and so does a directory, whose first read fails with the system's
// reason. A named pipe, a socket or a device is refused as what it is, without being
// opened where it is seen before (reading it could wait for ever, or never end).
int open_input(const std::string& path, std::string& why);
// What the entry at path is when it is neither a regular file nor a directory ("a named
// pipe"), a link followed; empty otherwise, or where there is no such entry.
std::string special_file(const std::string& path);

// What a sound text file of one kind holds at most: no line longer than line bytes, no
// more than file bytes in all (0: no bound). A read refuses more at once, so that endless
// input (/dev/zero, a sparse file) takes neither memory nor time. The bounds follow from the
// build limits: the values and reads of the largest sound file, ITEM bytes a value (its
// digits, blanks and line ends) and REMARK bytes a read (blank lines, text after its items).
struct TextBound {
    size_t line;
    size_t file;
    const char* what;  // the kind of file, as a message names it after "a sound"
};

namespace text_bound {

inline constexpr size_t ITEM = 64;
inline constexpr size_t REMARK = 256;
inline constexpr size_t LINE = size_t{1} << 16;  // a line of a few items, a remark, far beyond a sound one

// A file of at most values values in reads reads; where one read takes many values, they
// may all stand on one line.
constexpr TextBound of(size_t values, size_t reads, size_t per_read, const char* what) {
    const size_t line = per_read * ITEM > LINE ? per_read * ITEM + REMARK : LINE;
    const size_t file = values * ITEM + reads * REMARK;
    return {line, file > line ? file : line, what};
}

constexpr size_t N = NBASM;
constexpr size_t SQUARE = N * N;

}  // namespace text_bound

// Any text: lines of a few items (the integral files in text form, of any length).
inline constexpr TextBound ANY_TEXT_BOUND{text_bound::LINE, 0, "text file of the suite"};
// The molecule and basis on morvidel's standard input: the atom count; per atom its charge,
// shell count and position; per shell L and the primitive count (a Slater shell also its
// exponent); per primitive exponent and coefficient.
inline constexpr TextBound MOLECULE_BOUND =
    text_bound::of(1 + 5 * NATMX + 3 * NSHLMX + 2 * NPRIMX, 1 + NATMX + NSHLMX + NPRIMX, 5, "molecule");
// SYSTEM.TESSO: as the molecule, ghost centres among the atoms (one per shell at most).
inline constexpr TextBound SYSTEM_BOUND =
    text_bound::of(1 + 5 * NSHLMX + 3 * NSHLMX + 2 * NPRIMX, 1 + 2 * NSHLMX + NPRIMX, 5, "SYSTEM.TESSO");
// GUESS: a first line and two lists of NBAS occupations.
inline constexpr TextBound GUESS_BOUND = text_bound::of(2 * text_bound::N, 3, text_bound::N, "GUESS");
// VECTOR: the NBAS x NBAS orbitals in one read, then two lists of NBAS.
inline constexpr TextBound VECTOR_BOUND =
    text_bound::of(text_bound::SQUARE + 2 * text_bound::N, 3, text_bound::SQUARE, "VECTOR");
// FOCK: NBAS, the NBAS x NBAS matrix in one read, four energies.
inline constexpr TextBound FOCK_BOUND = text_bound::of(1 + text_bound::SQUARE + 4, 3, text_bound::SQUARE, "FOCK");
// A matrix file: one element I, J, value a line, each element of the square at most once.
inline constexpr TextBound MATRIX_BOUND =
    text_bound::of(3 * text_bound::SQUARE, text_bound::SQUARE, 3, "matrix file");
// An options file: a block of a few dozen keywords and their values, notes around it.
inline constexpr TextBound OPTIONS_BOUND = text_bound::of(1024, 1024, 1, "options file");
// One value on standard input (vastor's count of frozen orbitals).
inline constexpr TextBound VALUE_BOUND = text_bound::of(1, 1, 1, "input of one value");

// Line-oriented text input with the suite's free-format rules: each read starts on a
// new line, items are separated by blanks or commas, a read takes as many lines as it
// needs, surplus items on its last line are ignored, and D exponents are accepted.
// A malformed or missing item raises IoError naming the file and line.
class TextReader {
public:
    TextReader() = default;
    TextReader(std::istream& in, std::string name) { attach(in, std::move(name)); }
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // Reads from a stream it does not own (standard input, a string stream in tests).
    void attach(std::istream& in, std::string name);
    // What the text read may hold at most, counted from its start; ANY_TEXT_BOUND from each open
    // or attach on.
    void bound(const TextBound& b) { bound_ = b; }
    // Opens an existing file, as open_input does. MISSING only where no entry of that name
    // exists; any other failure (no permission, a link to nothing, a named pipe) is
    // UNREADABLE, its reason in failure().
    enum class Opened { FILE, MISSING, UNREADABLE };
    Opened try_open(const std::string& path);
    // Opens an existing file; false when it is missing (the caller says which program
    // writes it). A file that is there but cannot be opened is never taken as absent: the
    // run stops (status 1) naming it and the system's reason.
    bool open(const std::string& path);
    // Opens an existing file; IoError naming it and the reason when it cannot be opened.
    void open_or_fail(const std::string& path);
    void close();
    bool is_open() const { return in_ != nullptr; }
    const std::string& name() const { return name_; }
    int line_number() const { return line_no_; }

    // The next whole line (without its newline); false at end of file. A read that fails
    // (a directory in place of the file, a failing disk) is an IoError naming the file,
    // the line and the system's reason. At the start of the text a UTF-8 byte-order mark is
    // dropped, and text in UTF-16 or with lines that end in CR alone is refused (IoError):
    // the suite reads plain text (ASCII or UTF-8) with LF or CR-LF line ends. A text that
    // starts with bytes no text holds is binary data: a malformed item says so. A line or
    // text beyond the bound is an IoError; only a line of binary data is handed over cut at
    // the line bound (its reader may know which binary file it is), and reading on fails.
    bool getline(std::string& line);
    // The same, but false on a read error too: read_error() then holds, failure() the reason.
    bool try_getline(std::string& line);
    // True once reading has failed for another reason than the end of the file.
    bool read_error() const { return read_failed_ || (in_ != nullptr && in_->bad()); }
    // The system's reason why the last open or read failed ("Permission denied"), or empty.
    const std::string& failure() const { return failure_; }

    // One free-format read into any mix of int&, long long&, double&, std::span<int>,
    // std::span<double>.
    template <class... T>
    void read(T&&... items) {
        start_read();
        (get(items), ...);
    }
    // The same, but false (instead of IoError) at end of file or on a malformed item.
    template <class... T>
    bool try_read(T&&... items) {
        try {
            read(items...);
            return true;
        } catch (const IoError&) {
            return false;
        }
    }

    // After a read: one more integer from the rest of the last line it took; false
    // (nothing consumed) when that line holds no further item or it is no integer.
    bool more(int& v);

    [[noreturn]] void fail(const std::string& what) const;

private:
    void start_read();
    void next_line_of_read();
    void check_start(std::string& line);
    [[noreturn]] void not_a(std::string_view token, const char* what) const;
    std::string_view next_token();
    void get(int& v);
    void get(long long& v);
    void get(double& v);
    void get(std::span<int> v);
    void get(std::span<double> v);

    [[noreturn]] void read_failed();
    bool bounded_line(std::string& line);

    std::unique_ptr<InBuf> file_buf_;  // the file opened, while one is
    std::istream file_{nullptr};
    std::istream* in_ = nullptr;
    bool read_failed_ = false;
    std::string name_;
    std::string line_;
    std::string failure_;
    size_t pos_ = 0;
    int line_no_ = 0;
    bool started_ = false;  // a line that is not empty has been read
    bool binary_ = false;   // that line holds bytes no text holds
    bool cut_ = false;      // the last line was binary data without a line end within the bound
    TextBound bound_ = ANY_TEXT_BOUND;
    size_t consumed_ = 0;   // bytes of the lines read, line ends included
};

// An input file read through another channel (the binary integral files): true when it
// can be opened for reading, false when no entry of that name exists; a file that is there
// but cannot be opened, is a directory or is no regular file, stops the run as
// TextReader::open does.
bool input_present(const std::string& path);

// Input text as a message shows it: control characters, invisible ones (no-break space,
// byte-order mark) and bytes that are not UTF-8 as \t, \r, \n or \xNN, and cut after 40
// bytes, "..." marking the cut.
std::string printable(std::string_view text);
// The same in double quotes, followed by the full length where it was cut:
// "xxxxxxxx..." (1000000 characters).
std::string quoted(std::string_view text);

// Parses one free-format real ("1.5", "-2", "1.0D-8", "3.E2"); false when malformed.
bool parse_real(std::string_view token, double& value);
bool parse_int(std::string_view token, long long& value);

}  // namespace support
