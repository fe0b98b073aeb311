#include "support/textio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace support {

void io_error(const std::string& what) { throw IoError(what); }

namespace {

// What a file type is, for the types that are read as no file is: empty for a regular
// file and a directory.
std::string special_type(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "";
}

std::string not_a_file(const std::string& type) { return "it is " + type + ", not a regular file"; }

[[noreturn]] void unreadable(const std::string& path, const std::string& why) {
    stop("", path + " exists but cannot be read: " + why);
}

}  // namespace

std::string special_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? special_type(st.st_mode) : "";
}

int open_input(const std::string& path, std::string& why) {
    why.clear();
    // seen before it is opened: opening a device may act on it
    if (const std::string type = special_file(path); !type.empty()) {
        why = not_a_file(type);
        errno = 0;
        return -1;
    }
    // non-blocking, so that a pipe put there meanwhile is only looked at
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
            errno = err;
            return -1;  // no entry of that name
        }
        if (err == ENOENT && S_ISLNK(st.st_mode)) {
            std::string target(4096, '\0');
            const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
            target.resize(n > 0 ? static_cast<size_t>(n) : 0);
            why = "it is a link to " + target + ", which does not exist";
        } else {
            why = std::strerror(err);
        }
        errno = err;
        return -1;
    }
    struct stat st;
    std::string type;
    if (::fstat(fd, &st) != 0 || !(type = special_type(st.st_mode)).empty()) {
        const int err = errno;
        ::close(fd);
        why = type.empty() ? std::strerror(err) : not_a_file(type);
        errno = type.empty() ? err : 0;
        return -1;
    }
    // from here reads wait as on any file
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

InBuf::InBuf(int fd, bool owned, size_t size) : fd_(fd), owned_(owned), size_(size), buf_(new char[size]) {
    setg(buf_.get(), buf_.get(), buf_.get());
}

InBuf::~InBuf() {
    if (owned_ && fd_ >= 0) ::close(fd_);
}

InBuf::int_type InBuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (err_ != 0 || fd_ < 0) return traits_type::eof();
    ssize_t n;
    do n = ::read(fd_, buf_.get(), size_);
    while (n < 0 && errno == EINTR);
    if (n < 0) err_ = errno;
    if (n <= 0) return traits_type::eof();
    setg(buf_.get(), buf_.get(), buf_.get() + n);
    return traits_type::to_int_type(*gptr());
}

bool input_present(const std::string& path) {
    std::string why;
    const int fd = open_input(path, why);
    if (fd < 0) {
        if (why.empty()) return false;
        unreadable(path, why);
    }
    // a directory opens, but holds no records
    struct stat st;
    const bool directory = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    ::close(fd);
    if (directory) unreadable(path, std::strerror(EISDIR));
    return true;
}

void TextReader::attach(std::istream& in, std::string name) {
    close();
    in_ = &in;
    name_ = std::move(name);
}

TextReader::Opened TextReader::try_open(const std::string& path) {
    close();
    const int fd = open_input(path, failure_);
    if (fd >= 0) {
        file_buf_ = std::make_unique<InBuf>(fd, true);
        file_.rdbuf(file_buf_.get());  // clears the state too
        in_ = &file_;
        name_ = path;
        return Opened::FILE;
    }
    if (failure_.empty()) {
        failure_ = std::strerror(ENOENT);
        return Opened::MISSING;
    }
    return Opened::UNREADABLE;
}

bool TextReader::open(const std::string& path) {
    const Opened o = try_open(path);
    if (o == Opened::UNREADABLE) unreadable(path, failure_);
    return o == Opened::FILE;
}

void TextReader::open_or_fail(const std::string& path) {
    if (try_open(path) != Opened::FILE) io_error("cannot open file " + path + ": " + failure_);
}

void TextReader::close() {
    file_.rdbuf(nullptr);
    file_buf_.reset();
    in_ = nullptr;
    line_.clear();
    failure_.clear();
    read_failed_ = false;
    pos_ = 0;
    line_no_ = 0;
    started_ = false;
    binary_ = false;
    cut_ = false;
    bound_ = ANY_TEXT_BOUND;
    consumed_ = 0;
}

namespace {

// A byte that no text holds: a control character other than tab, the line ends and the
// form feed (NUL, the bytes of a binary file).
bool binary_byte(unsigned char c) { return c < 0x20 && (c < '\t' || c > '\r'); }

bool holds_binary(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return binary_byte(static_cast<unsigned char>(c)); });
}

}  // namespace

// std::getline within the bound: a line or a text beyond it is refused once the bytes read
// pass it, never held. A line of binary data is handed over cut at the bound, for its reader
// to name the file; reading on from there is refused.
bool TextReader::bounded_line(std::string& line) {
    line.clear();
    if (cut_) fail("binary data, not text: no line end within " + std::to_string(bound_.line) + " bytes");
    char chunk[4096];
    bool any = false;
    for (;;) {
        in_->getline(chunk, sizeof chunk);
        const size_t got = static_cast<size_t>(in_->gcount());
        any = any || got > 0;
        const bool full = in_->fail() && !in_->eof() && !in_->bad();  // no line end in the chunk
        const bool ended = !in_->fail() && !in_->eof();                 // the line end read
        line.append(chunk, ended ? got - 1 : got);
        if (line.size() > bound_.line && holds_binary(line)) {
            line.resize(bound_.line);
            cut_ = true;
            return true;
        }
        if (line.size() > bound_.line) {
            ++line_no_;
            fail("a line of more than " + std::to_string(bound_.line) + " bytes, longer than any line of a sound " +
                 bound_.what);
        }
        if (bound_.file != 0 && consumed_ + line.size() + (ended ? 1 : 0) > bound_.file) {
            ++line_no_;
            fail("the text goes on beyond " + std::to_string(bound_.file) + " bytes, more than a sound " +
                 bound_.what + " holds");
        }
        if (!full) {
            consumed_ += line.size() + (ended ? 1 : 0);
            return any;
        }
        in_->clear();
    }
}

bool TextReader::try_getline(std::string& line) {
    if (in_ == nullptr) return false;
    if (!bounded_line(line)) {
        // a stream of ours keeps the system's reason; another one only says that it failed
        if (const auto* b = dynamic_cast<const InBuf*>(in_->rdbuf()); b != nullptr && b->error() != 0) {
            read_failed_ = true;
            failure_ = std::strerror(b->error());
        } else if (in_->bad()) {
            read_failed_ = true;
        }
        return false;
    }
    ++line_no_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!started_) check_start(line);
    return true;
}

bool TextReader::getline(std::string& line) {
    if (try_getline(line)) return true;
    if (read_failed_) read_failed();
    return false;
}

void TextReader::read_failed() {
    ++line_no_;  // the line that could not be read
    fail("the file cannot be read" + (failure_.empty() ? "" : ": " + failure_));
}

namespace {

// UTF-16 read byte by byte: a NUL byte beside every character (ASCII or Latin-1), after it
// or before it by the byte order.
bool utf16_line(std::string_view line) {
    if (line.size() < 2 || line.find('\0') == std::string_view::npos) return false;
    for (size_t nul = 0; nul < 2; ++nul) {
        bool all = true;
        for (size_t i = 0; i < line.size() && all; ++i) {
            const unsigned char c = line[i];
            all = i % 2 == nul ? c == 0 : c >= 0x20 || c == '\t' || c == '\r';
        }
        if (all) return true;
    }
    return false;
}

}  // namespace

// Up to the first line that is not empty: a byte-order mark of UTF-8 at the start (Windows
// editors) is no part of the line; UTF-16, with its byte-order mark or without, is not
// plain text; a line with bytes that no text holds starts binary data, which its reader may
// name (the integral file of zolk read as text); in a line of text a carriage return means
// lines that end in CR alone, which would be read as one line.
void TextReader::check_start(std::string& line) {
    if (line_no_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    const bool mark16 = line_no_ == 1 && (line.starts_with("\xFF\xFE") || line.starts_with("\xFE\xFF"));
    if (mark16 || utf16_line(line))
        fail("the text is UTF-16, not plain text: save the file as plain text (ASCII or UTF-8)");
    started_ = line.find_first_not_of('\0') != std::string::npos;
    binary_ = holds_binary(line);
    const size_t cr = line.find('\r');
    if (!binary_ && cr != std::string::npos && line.find_first_not_of('\r', cr) != std::string::npos)
        fail("the lines end in a carriage return (CR) alone, as old Mac editors save them: save the file with "
             "Unix (LF) or Windows (CR-LF) line ends");
}

void TextReader::fail(const std::string& what) const {
    std::string where = name_.empty() ? "input" : name_;
    io_error(where + ", line " + std::to_string(line_no_) + ": " + what);
}

void TextReader::start_read() {
    if (in_ == nullptr) io_error("read from a file that is not open");
    next_line_of_read();
}

void TextReader::next_line_of_read() {
    if (!getline(line_)) {
        ++line_no_;
        fail("end of file reached, a value was expected");
    }
    pos_ = 0;
}

static bool is_sep(char c) { return c == ' ' || c == ',' || c == '\t'; }

// The next item of the current read, going on to further lines as needed.
std::string_view TextReader::next_token() {
    for (;;) {
        while (pos_ < line_.size() && is_sep(line_[pos_])) ++pos_;
        if (pos_ < line_.size()) break;
        next_line_of_read();
    }
    size_t start = pos_;
    while (pos_ < line_.size() && !is_sep(line_[pos_])) ++pos_;
    return std::string_view(line_).substr(start, pos_ - start);
}

namespace {

constexpr size_t SHOWN = 40;  // bytes of a quoted text shown before the cut

// Bytes of the character at text[i] that a terminal shows as it is: printable ASCII or a
// well-formed UTF-8 sequence; 0 for a control character (C0, DEL, C1), the no-break space
// and byte-order mark that look like nothing or a blank, and a byte that starts no such
// sequence.
size_t shown_as_is(std::string_view text, size_t i) {
    const unsigned char c = text[i];
    if (c >= 0x20 && c < 0x7F) return 1;
    if (c < 0xC2 || c > 0xF4) return 0;
    const size_t n = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    const unsigned char d = text[i + 1];
    // C1 controls and the no-break space, overlong forms, surrogates, beyond U+10FFFF
    if ((c == 0xC2 && d <= 0xA0) || (c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0) || (c == 0xF0 && d < 0x90) ||
        (c == 0xF4 && d >= 0x90))
        return 0;
    if (text.substr(i, 3) == "\xEF\xBB\xBF") return 0;
    return n;
}

// printable(text), and through cut whether it left part of the text out.
std::string shown(std::string_view text, bool& cut) {
    std::string out;
    size_t i = 0;
    while (i < text.size() && i < SHOWN) {
        if (const size_t n = shown_as_is(text, i); n > 0) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        const unsigned char c = text[i++];
        if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            static const char HEX[] = "0123456789ABCDEF";
            out += "\\x";
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    cut = i < text.size();
    if (cut) out += "...";
    return out;
}

}  // namespace

std::string printable(std::string_view text) {
    bool cut = false;
    return shown(text, cut);
}

std::string quoted(std::string_view text) {
    bool cut = false;
    std::string q = '"' + shown(text, cut) + '"';
    if (cut) {
        // characters, not bytes: continuation bytes of UTF-8 not counted
        const auto n = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
        q += " (" + std::to_string(n) + " characters)";
    }
    return q;
}

bool parse_int(std::string_view t, long long& value) {
    // from_chars takes no plus sign: drop a leading one, but "+-5" stays malformed
    if (t.size() > 1 && t[0] == '+' && t[1] != '-') t.remove_prefix(1);
    if (t.empty()) return false;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    return ec == std::errc() && p == t.data() + t.size();
}

bool parse_real(std::string_view t, double& value) {
    char buf[64];
    if (t.empty() || t.size() >= sizeof buf) return false;
    size_t n = 0;
    bool digit = false;
    for (char c : t) {
        if (c == 'D' || c == 'd' || c == 'Q' || c == 'q') c = 'E';
        if (c >= '0' && c <= '9') digit = true;
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'E' || c == 'e' || c == '+' || c == '-'))
            return false;
        buf[n++] = c;
    }
    buf[n] = '\0';
    if (!digit) return false;
    // Fortran also accepts an exponent without its letter ("1.5-3" for 1.5E-3).
    for (size_t k = 1; k < n; ++k) {
        if ((buf[k] == '+' || buf[k] == '-') && buf[k - 1] != 'E' && buf[k - 1] != 'e') {
            if (n + 1 >= sizeof buf) return false;
            std::memmove(buf + k + 1, buf + k, n - k + 1);
            buf[k] = 'E';
            ++n;
            break;
        }
    }
    char* end = nullptr;
    value = std::strtod(buf, &end);
    return end == buf + n && std::abs(value) != HUGE_VAL;
}

bool TextReader::more(int& v) {
    size_t p = pos_;
    while (p < line_.size() && is_sep(line_[p])) ++p;
    size_t q = p;
    while (q < line_.size() && !is_sep(line_[q])) ++q;
    long long w = 0;
    if (p == q || !parse_int(std::string_view(line_).substr(p, q - p), w) || w < INT32_MIN ||
        w > INT32_MAX)
        return false;
    pos_ = q;
    v = static_cast<int>(w);
    return true;
}

void TextReader::not_a(std::string_view token, const char* what) const {
    fail((binary_ ? "binary data, not text: " : "") + quoted(token) + " is not " + what);
}

void TextReader::get(long long& v) {
    std::string_view t = next_token();
    if (!parse_int(t, v)) not_a(t, "an integer");
}

void TextReader::get(int& v) {
    long long w = 0;
    std::string_view t = next_token();
    if (!parse_int(t, w) || w < INT32_MIN || w > INT32_MAX) not_a(t, "an integer");
    v = static_cast<int>(w);
}

void TextReader::get(double& v) {
    std::string_view t = next_token();
    if (!parse_real(t, v)) not_a(t, "a number");
}

void TextReader::get(std::span<int> v) {
    for (int& x : v) get(x);
}

void TextReader::get(std::span<double> v) {
    for (double& x : v) get(x);
}

}  // namespace support
