/*
 * Reads an options file as a keyword block on top of TextReader. open resets the counters and the
 * record of outside lines, find_block skips to the start keyword, and next hands out each line in
 * fixed columns. At the block's "*END", next reads the rest of the file only to collect the
 * non-blank lines there. block_read then reports every collected line on standard error in one
 * line and clears the record. refuse, unreadable and bad_value end the run through stop or
 * io_error, while options_file_holds is a separate scan that answers false on any trouble.
 */
#include "support/options.h"

#include <iostream>

#include "support/frame.h"

namespace support {

namespace {

bool blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

// A missing or unopenable file gives false; a line shorter than keyword never matches, because
// compare then sees only the shorter prefix.
bool options_file_holds(const std::string& path, const std::string& keyword) {
    TextReader in;
    if (in.try_open(path) != TextReader::Opened::FILE) return false;
    in.bound(OPTIONS_BOUND);
    std::string line;
    try {
        while (in.try_getline(line))
            if (line.compare(0, keyword.size(), keyword) == 0) return true;
    } catch (const IoError&) {  // not plain text: it holds no keyword
    }
    return false;
}

bool OptionsFile::open(const std::string& path) {
    // Every counter and record is reset, so outside lines of an earlier file are never reported
    // again for this one.
    text_lines_ = 0;
    block_.clear();
    outside_.clear();
    first_outside_.clear();
    const TextReader::Opened o = in_.try_open(path);
    if (o == TextReader::Opened::UNREADABLE)
        stop(" ERROR IN INPUT", "the options file " + path + " exists but cannot be read: " + in_.failure());
    in_.bound(OPTIONS_BOUND);
    return o == TextReader::Opened::FILE;
}

void OptionsFile::unreadable() {
    // Taken before close, so the message does not depend on what close leaves in in_.
    const std::string why = in_.failure();
    const std::string name = in_.name();
    close();
    stop(" ERROR IN INPUT", "the options file " + name + " cannot be read" + (why.empty() ? "" : ": " + why));
}

OptionsFile::Next OptionsFile::next(size_t width, std::string& cols) {
    if (!in_.try_getline(line_)) {
        // A read error returns before the pending block report, so unreadable() stops without it;
        // at a true end a block still open is reported as if its "*END" had been read.
        if (in_.read_error()) return Next::READ_ERROR;
        if (!block_.empty()) block_read();  // a block without its "*END"
        return Next::END_OF_FILE;
    }
    line_number_ = in_.line_number();
    // Counts every non-blank line, those in the block included; find_block compares it with the
    // count of "*END" lines to tell a file of nothing else.
    if (!blank(line_)) ++text_lines_;
    cols = support::columns(line_, width);
    // Only once find_block has set block_ does "*END" end the block. The rest of the file is
    // consumed here, so the next call finds END_OF_FILE and its block_read finds nothing left to
    // report.
    if (!block_.empty() && support::columns(line_, 4) == "*END") {
        // the rest is ignored: read only to name it
        std::string rest;
        try {
            while (in_.try_getline(rest))
                if (!blank(rest)) outside(rest, in_.line_number());
        } catch (const IoError&) {  // no text, or beyond the bound: ignored all the same
            // The line where reading stopped is recorded once, with no text, unless the loop has
            // just recorded that same line number.
            if (outside_.empty() || outside_.back() != in_.line_number()) outside("", in_.line_number());
        }
        block_read();
    }
    // The "*END" line itself is returned as LINE, so the caller sees the end in cols.
    return Next::LINE;
}

void OptionsFile::outside(const std::string& line, int number) {
    // Only the first outside line keeps its text, trailing blanks and tabs cut; an all-blank line
    // gives npos, and npos + 1 wraps to 0, so the text is empty.
    if (outside_.empty()) first_outside_ = line.substr(0, line.find_last_not_of(" \t") + 1);
    outside_.push_back(number);
}

// One line naming the lines outside the block, their numbers in runs ("1-2, 9").
void OptionsFile::block_read() {
    if (outside_.empty()) return;
    std::string runs;
    constexpr size_t SHOWN_RUNS = 8;
    size_t shown = 0;
    for (size_t k = 0; k < outside_.size();) {
        size_t e = k;
        while (e + 1 < outside_.size() && outside_[e + 1] == outside_[e] + 1) ++e;
        if (shown++ == SHOWN_RUNS) {
            runs += ", ...";
            break;
        }
        runs += (k == 0 ? "" : ", ") + std::to_string(outside_[k]);
        if (e > k) runs += "-" + std::to_string(outside_[e]);
        k = e + 1;
    }
    const bool one = outside_.size() == 1;
    std::cerr << ' ' << in_.name() << (one ? ": line " : ": lines ") << runs
              << (one ? " stands" : " stand") << " outside the block " << block_ << " ... *END and "
              << (one ? "is" : "are") << " ignored";
    // With one line its text follows directly; with several the text is that of the first, named
    // by its number. An empty text, as recorded after an IoError, is not quoted.
    if (!first_outside_.empty()) std::cerr << (one ? ": " : "; line " + std::to_string(outside_[0]) + ": ") << quoted(first_outside_);
    std::cerr << '\n';
    // Cleared so that a second call, at end of file after "*END", prints nothing.
    outside_.clear();
}

OptionsFile::Next OptionsFile::find_block(const std::string& start, bool end_alone) {
    std::string key;
    int end_line = 0;  // the first "*END" before the start keyword, under end_alone
    int ends = 0;      // lines "*END" under end_alone
    for (;;) {
        const Next n = next(4, key);
        if (n == Next::READ_ERROR) return n;
        if (n == Next::END_OF_FILE) {
            // Equal counts mean the file held nothing but blank lines or, under end_alone, only
            // "*END" lines; the defaults then hold.
            if (text_lines_ == ends) return n;
            refuse(in_.name() + " has no line " + start + " (columns 1-4) starting its block: the options in it " +
                   "would be ignored");
        }
        if (key == start) {
            block_ = start;
            // An earlier "*END" would have ended the reading before this start keyword, leaving
            // the block unused, so the file is refused.
            if (end_line != 0)
                refuse(in_.name() + ", line " + std::to_string(end_line) + ": *END before the line " + start +
                       " ends the reading with the defaults: the block after it would be ignored");
            return n;
        }
        if (end_alone && key == "*END") {
            ++ends;
            if (end_line == 0) end_line = line_number_;
        }
        // Every non-blank line before the start keyword, "*END" lines included, counts as outside
        // the block and is reported once the block has been read.
        if (!blank(line_)) outside(line_, line_number_);
    }
}

void OptionsFile::refuse(const std::string& why) {
    close();
    // The reason goes to standard output as well as to stop.
    std::cout << ' ' << why << '\n';
    stop("", why);
}

void OptionsFile::bad_value(const std::string& key, const IoError& e) const {
    // key carries its column padding; the trailing blanks are cut for the message.
    std::string name = key;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // the keyword's own line, still in line_: the value may have been written there
    if (line_.size() > key.size() && !blank(line_.substr(key.size()))) {
        std::string written = line_;
        while (!written.empty() && (written.back() == ' ' || written.back() == '\t')) written.pop_back();
        io_error(in_.name() + ", line " + std::to_string(line_number_) + ": " + quoted(written) + ": the value of " +
                 name + " goes on the next line, not on the line of the keyword");
    }
    io_error(std::string(e.what()) + " (the value of " + name + ")");
}

}  // namespace support
