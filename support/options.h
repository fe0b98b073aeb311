#pragma once
#include <string>

#include "support/textio.h"

namespace support {

// An options file read as a keyword block: each line is taken in fixed columns, and a
// keyword that takes a value reads it free-format from the lines after it. The programs
// keep their own flow and messages; this is only the reading.
class OptionsFile {
public:
    enum class Next { LINE, END_OF_FILE, READ_ERROR };

    // Opens an existing file; false when it cannot be opened.
    bool open(const std::string& path);
    void close() { in_.close(); }

    // The next line as columns 1..width, blank-padded or cut.
    Next next(size_t width, std::string& columns);
    // Skips lines until columns 1-4 hold the block's start keyword: LINE once it is found.
    Next find_block(const std::string& start);

    // Free-format reads of a keyword's value, starting on the next line.
    TextReader& values() { return in_; }

private:
    TextReader in_;
    std::string line_;
};

}  // namespace support
