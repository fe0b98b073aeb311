#pragma once
#include <string>
#include <vector>

#include "support/stop.h"
#include "support/textio.h"

namespace support {

// An options file read as a keyword block: each line is taken in fixed columns, and a
// keyword that takes a value reads it free-format from the lines after it. The programs
// keep their own flow and messages; this is the reading, and the refusal of a file whose
// options would be ignored. Text outside the block (before its start keyword, after its
// "*END") is ignored, as the programs define, and named in one line on standard error once
// the block has been read: a keyword written there has no effect.
// Whether the options file holds a line with keyword (six characters) in columns 1-6: a
// message can then name an option that explains a missing file.
bool options_file_holds(const std::string& path, const std::string& keyword);

class OptionsFile {
public:
    enum class Next { LINE, END_OF_FILE, READ_ERROR };

    // Opens an existing file; false when no entry of that name exists (the defaults hold).
    // A file that is there but cannot be opened stops the run (status 1) naming it and the
    // system's reason, before the program has changed anything.
    bool open(const std::string& path);
    void close() { in_.close(); }

    // The next line as columns 1..width, blank-padded or cut. A byte-order mark that some
    // editors write at the start of a file is not part of the first line.
    Next next(size_t width, std::string& columns);
    // Skips lines until columns 1-4 hold the block's start keyword: LINE once it is found;
    // END_OF_FILE when the file holds nothing but blank lines (the defaults hold) or, with
    // end_alone, nothing else than lines "*END". Any other file without the start
    // keyword, or with it only after an "*END" under end_alone, would be ignored in
    // silence: the run stops (status 1) naming the keyword, before the program has
    // changed anything.
    Next find_block(const std::string& start, bool end_alone = false);
    // Lines read so far that are not blank.
    int text_lines() const { return text_lines_; }
    // After READ_ERROR: the stop naming the file and the system's reason.
    [[noreturn]] void unreadable();

    // One free-format read of the value of the keyword key from the lines after its own.
    // A missing or malformed value ends in IoError naming the keyword; where the keyword's
    // line holds more ("THRESH 6"), it says that the value goes on the next line.
    template <class... T>
    void value(const std::string& key, T&&... items) {
        try {
            in_.read(items...);
        } catch (const IoError& e) {
            bad_value(key, e);
        }
    }
    // Free-format reads of values, starting on the next line.
    TextReader& values() { return in_; }

private:
    [[noreturn]] void refuse(const std::string& why);
    [[noreturn]] void bad_value(const std::string& key, const IoError& e) const;
    void outside(const std::string& line, int number);
    void block_read();

    TextReader in_;
    std::string line_;
    int line_number_ = 0;  // of line_
    int text_lines_ = 0;
    std::string block_;                 // the start keyword, once the block is found
    std::vector<int> outside_;          // lines outside the block that are not blank
    std::string first_outside_;         // the first of them
};

}  // namespace support
