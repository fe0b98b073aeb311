#pragma once
// Text lines of two-electron integrals: I, J, K, L in five columns each and the value in
// 24 columns, exponential with 16 digits: (4I5,E24.16). Used by the formatted AO
// integral file, the formatted MO integral dump and the text form of the MO integrals.
#include <ostream>

#include "support/textio.h"

namespace support {

void write_intline(std::ostream& out, int i, int j, int k, int l, double x);

// One line I, J, K, L, X (free-format); false at the end of the file or on a line that
// cannot be read (missing or malformed item, non-finite value).
bool read_intline(TextReader& in, int& i, int& j, int& k, int& l, double& x);

}  // namespace support
