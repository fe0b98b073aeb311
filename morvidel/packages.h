#pragma once
// Helpers shared by the writers of the outside-package inputs (SMILES, DALTON, GAMESS,
// MOLPRO, GAUSSIAN).
#include <fstream>
#include <ios>
#include <string>

#include "support/stop.h"

namespace morvidel {

// The heading of a package generator in the listing: an empty line, the title, the
// underline of "=", then the given number of empty lines.
void package_heading(const char* title, int blank_lines);

// Creates (or replaces) a text file; an I/O failure naming the file when it cannot.
void open_output(std::ofstream& out, const std::string& name);
// Flushes and closes a file opened by open_output; when the data did not reach it, the
// file is removed and an I/O failure names it.
void close_output(std::ofstream& out, const std::string& name);

// Discards a file whose writing failed: closes it and removes it, so that no cut-off
// input is left that an outside package might take for a whole one.
void discard_output(std::ofstream& out, const std::string& name);

// Creates (or replaces) the text file and writes it through fn(out). A failure to
// create or write it becomes an I/O failure naming the file, and the cut-off file is
// removed; a stop inside fn leaves the lines written so far.
template <class Fn>
void write_package_file(const std::string& name, Fn fn) {
    std::ofstream out;
    open_output(out, name);
    bool failed = false;
    try {
        fn(out);
        out.flush();
    } catch (const std::ios::failure&) {
        failed = true;
    } catch (const support::IoError&) {
        failed = true;
    }
    if (failed) {
        discard_output(out, name);
        support::io_error("writing file " + name + " failed");
    }
    close_output(out, name);
}

// Atom label of DALTON and GAMESS: the element symbol (one or two letters, "XX" for a
// ghost centre) followed by the count of atoms of that element so far, without padding.
// Two letters with a three-digit count do not fit the label columns: stop.
std::string element_label(int iz, int count);

}  // namespace morvidel
