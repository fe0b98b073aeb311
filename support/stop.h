#pragma once
#include <stdexcept>
#include <string>

namespace support {

// A planned end of the run: main writes the text (if any) as one line to standard
// error and exits with status 0.
class Stop {
public:
    explicit Stop(std::string text = "") : text_(std::move(text)) {}
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

[[noreturn]] inline void stop(std::string text = "") { throw Stop(std::move(text)); }

// A failure of the I/O layer (malformed number, read past the end, missing file):
// main writes the diagnostic and exits with status 2.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void io_error(const std::string& what);

}  // namespace support
