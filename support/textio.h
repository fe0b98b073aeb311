#pragma once
#include <cstdint>
#include <fstream>
#include <istream>
#include <span>
#include <string>

#include "support/stop.h"

namespace support {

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
    // Opens an existing file. MISSING only where no entry of that name exists; any other
    // failure (no permission, a link to nothing) is UNREADABLE, its reason in failure().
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

    // The next whole line (without its newline); false at end of file or on a read error.
    // At the start of the text a UTF-8 byte-order mark is dropped, and text in UTF-16 or
    // with lines that end in CR alone is refused (IoError): the suite reads plain text
    // (ASCII or UTF-8) with LF or CR-LF line ends.
    bool getline(std::string& line);
    // True once reading has failed for another reason than the end of the file.
    bool read_error() const { return in_ != nullptr && in_->bad(); }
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

    std::ifstream file_;
    std::istream* in_ = nullptr;
    std::string name_;
    std::string line_;
    std::string failure_;
    size_t pos_ = 0;
    int line_no_ = 0;
    bool started_ = false;  // a line that is not empty has been read
};

// An input file read through another channel (the binary integral files): true when it
// can be opened for reading, false when no entry of that name exists; a file that is there
// but cannot be opened, or is a directory, stops the run as TextReader::open does.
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
