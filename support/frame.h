#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace support {

// The banner every computational program prints first: a rule, the three build-stamp
// lines, a rule, the licence notice and two rules.
void BANNER();
// The rule line: a blank and 79 "=".
const std::string& rule_line();

// Runs a program body and gives its exit status: a Stop flushes standard output and
// writes one line to standard error; an orderly end gives status 0 (the line only where
// the stop has a text), any other stop status 1, its line the text, followed by
// " -- <name> STOPPED: <reason>" where the text does not give the reason. An I/O failure,
// or a listing that could not be written (standard output named with the system's
// reason), writes its diagnostic and gives status 2; an
// internal failure status 3, and so does a shortage of memory (" OUT OF MEMORY -- <name> STOPPED"
// and, where the allocation named itself, ": <what> needs <n> MB"). settle, where given,
// is called once the run has ended, whether it failed, before the rest of the listing and
// the line are written: what a failed run made is removed first, so that on a full disk
// they find room. A line that standard error cannot take (the listing has taken the last
// free block of the disk) ends the listing instead.
int run_program(void (*body)(), const std::string& name = "", void (*settle)(bool failed) = nullptr);

// For a program's main, before anything else: standard output through a buffer that keeps
// the reason of a failed write (a full disk, a file-size limit, a closed pipe), so that
// the I/O error names it; on a terminal each line is written at once. Standard input,
// output or error found closed are held on /dev/null, so that no file the program
// opens takes their place; a closed standard output fails the listing. Standard input is
// read through a buffer that keeps the reason of a failed read.
void listing_to_standard_output();

// Keyword block of an options file: shared pieces of each program's options reader.
// An unknown keyword word of the options file: a line naming both, then the option
// list " POSSIBLE OPTIONS IN THE BLOCK "
// start " ... *END ARE:", an empty line, one line per keyword (14 blanks and the keyword),
// an empty line when blank_after, then the stop " CHOOSE CORRECT OPTION ". With
// free_format the header and the keyword lines are free-format lines.
[[noreturn]] void option_list_stop(std::string_view word, std::string_view file, std::string_view start_keyword,
                                   const std::vector<std::string_view>& keywords,
                                   bool blank_after = false, bool free_format = false);
// Columns 1..width of a line, blank-padded.
std::string columns(const std::string& line, size_t width);

}  // namespace support
