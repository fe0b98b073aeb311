#pragma once
// One-electron matrix files ("OVERLAP", "KINETIC", "HAMILTO", "DIPOL_X", ...): one line
// (2I5,F22.12) per element kept, I, J and the value, lower triangle I >= J.
#include <ostream>

#include "support/matrix.h"
#include "support/textio.h"

namespace support {

// The values a matrix file holds: |x| below 1.0D+9. From 1.0D+8 (-1.0D+7) the value would
// fill its column and join the index before it; it is written with a decimal or two fewer
// (F22.11, F22.10), which keeps its 17 significant digits.
inline constexpr double MATRIX_VALUE_LIMIT = 1.0e9;
void write_matline(std::ostream& out, int i, int j, double x);

// One record I, J, X (free-format); false at the end of the file or on a record that
// cannot be read (missing or malformed item, non-finite value).
bool read_matline(TextReader& in, int& i, int& j, double& x);

// The whole file into a symmetric nbas x nbas matrix, elements not on file zero; blank
// lines are skipped. IoError naming the file and line on a malformed record, an index
// outside 1..nbas, a non-finite value or one too wide for the writer's column, an element
// given again with another value; IoError naming the file when it holds no
// element at all or lacks a diagonal element. For the overlap, kinetic and core
// Hamiltonian matrices, whose diagonal is never below the threshold of the writer, a
// missing diagonal element means a file of a smaller basis or one cut short.
void read_matrix_file(TextReader& in, int nbas, Matrix& m);

}  // namespace support
