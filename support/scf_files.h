#pragma once
// The files of the SCF program: its starting occupations, and its results that the later
// programs read.
//
// "GUESS", written by the input generator: a line "E"; then, each starting on a new line,
// two lists of NBAS integers (20I2), 2 for the doubly occupied orbitals and 0 after them,
// and 2 throughout.
//
// "VECTOR": the NBAS x NBAS MO coefficients, function index fastest, MO by MO, four
// reals to a free-format line; then, starting on a new line, two lists of NBAS
// integers (20I3): 2 for the occupied MOs and 0 after them, and 2 throughout. The
// number of positions at which the lists agree is the number of doubly occupied MOs.
//
// "FOCK": NBAS (free-format, read as one integer and not used); from a new line the
// NBAS x NBAS AO Fock matrix, row index fastest, four to a line; from a new line the
// total energy, the nuclear repulsion, the one- and the two-electron energy.
//
// Neither file carries NBAS in a form the readers trust: both are read with the NBAS of
// the system file. A short, malformed or non-finite entry, and values after the energies
// of "FOCK", end in IoError naming the file and the line.
#include <ostream>
#include <string>
#include <string_view>

#include "support/matrix.h"
#include "support/textio.h"

namespace support {

// The two occupation lists of nbas integers in the layout given: 2 for the first nocc
// positions and 0 after them, then 2 throughout.
void write_occupations(std::ostream& out, std::string_view layout, int nbas, int nocc);

void write_guess(std::ostream& out, int nbas, int nocc);
// Whole or not at all (IoError).
void write_guess(const std::string& path, int nbas, int nocc);
// The number of doubly occupied orbitals. IoError naming the file, and the line where
// there is one, for a short or malformed file, a list longer than nbas (more occupied
// orbitals than functions, or a file written for another basis), numbers after the
// lists, and other occupations than the writer's.
int read_guess(TextReader& in, int nbas);

// cmo(k, i) = coefficient of function k in MO i; list1, list2 hold nbas integers each.
void read_vector(TextReader& in, int nbas, Matrix& cmo, int* list1, int* list2);
// Positions 1..nbas at which the two lists agree.
int count_nocc(int nbas, const int* list1, const int* list2);
void write_vector(std::ostream& out, int nbas, const Matrix& cmo, int nocc);
// Whole or not at all (IoError).
void write_vector(const std::string& path, int nbas, const Matrix& cmo, int nocc);

// e[0] = the first real (the total energy; not used by the readers), e[1] = E0,
// e[2] = E1, e[3] = E2.
void read_fock(TextReader& in, int nbas, Matrix& f, double e[4]);
void write_fock(std::ostream& out, int nbas, const Matrix& f, const double e[4]);
void write_fock(const std::string& path, int nbas, const Matrix& f, const double e[4]);

}  // namespace support
