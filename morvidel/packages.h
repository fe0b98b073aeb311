#pragma once
// Helpers shared by the writers of the outside-package inputs (SMILES, DALTON, GAMESS,
// MOLPRO, GAUSSIAN).
#include <ostream>
#include <ios>
#include <string>

#include "support/result_file.h"
#include "support/stop.h"

namespace morvidel {

// The heading of a package generator in the listing: an empty line, the title, the
// underline of "=", then the given number of empty lines.
void package_heading(const char* title, int blank_lines);

// Creates (or replaces) the text file and writes it through fn(out), whole or not at
// all: a failure to create or write it becomes an I/O failure naming the file, and a
// stop inside fn leaves no part of it.
template <class Fn>
void write_package_file(const std::string& name, Fn fn) {
    support::ResultFile file(name);
    fn(file.out());
    file.commit();
}

// Atom label of DALTON and GAMESS: the element symbol (one or two letters, "XX" for a
// ghost centre) followed by the count of atoms of that element so far, without padding.
// Two letters with a three-digit count do not fit the label columns: stop.
std::string element_label(int iz, int count);

}  // namespace morvidel
