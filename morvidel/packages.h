#pragma once
// Helpers shared by the writers of the outside-package inputs (SMILES, DALTON, GAMESS,
// MOLPRO, GAUSSIAN).
#include <fstream>
#include <string>

namespace morvidel {

// Creates (or replaces) a text file; an I/O failure naming the file when it cannot.
void open_output(std::ofstream& out, const std::string& name);
// Flushes and closes a file opened by open_output; an I/O failure naming the file when
// the data did not reach it.
void close_output(std::ofstream& out, const std::string& name);

// Atom label of DALTON and GAMESS: the element symbol (one or two letters, "XX" for a
// ghost centre) followed by the count of atoms of that element so far, without padding.
// Two letters with a three-digit count do not fit the label columns: stop.
std::string element_label(int iz, int count);

}  // namespace morvidel
