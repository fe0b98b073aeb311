#pragma once
#include <stdexcept>
#include <string>

namespace support {

// The end of a run by a stop: main writes one line to standard error, the text (if any)
// and, for a stop because the run could not do its work (status 1), the program and the
// reason where the text does not say it; an orderly end made through a stop (finish)
// exits with status 0.
class Stop {
public:
    explicit Stop(std::string text = "", std::string reason = "", bool orderly = false)
        : text_(std::move(text)), reason_(std::move(reason)), orderly_(orderly) {}
    const std::string& text() const { return text_; }
    // Why the run could not go on, for standard error; empty when the text says it.
    const std::string& reason() const { return reason_; }
    bool orderly() const { return orderly_; }

private:
    std::string text_, reason_;
    bool orderly_;
};

// The run cannot do its work: text as the listing gives it, reason for standard error
// where the text alone does not say why.
[[noreturn]] inline void stop(std::string text = "", std::string reason = "") {
    throw Stop(std::move(text), std::move(reason));
}
// The work is done: the run ends here with status 0.
[[noreturn]] inline void finish(std::string text = "") { throw Stop(std::move(text), "", true); }

// A failure of the I/O layer (malformed number, read past the end, missing file):
// main writes the diagnostic and exits with status 2.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void io_error(const std::string& what);

// The reason of a stop at a build limit: "201 basis functions in SYSTEM.TESSO; pirnel takes
// at most 200".
inline std::string beyond_limit(long long count, const std::string& what, const std::string& program,
                                long long limit) {
    return std::to_string(count) + ' ' + what + "; " + program + " takes at most " + std::to_string(limit);
}

}  // namespace support
