/*
 * Writes and reads (4I5,E24.16) integral lines; a read also fails on a value that is not finite.
 */
#include "support/intline.h"

#include <cmath>

#include "support/format.h"

namespace support {

void write_intline(std::ostream& out, int i, int j, int k, int l, double x) {
    write_format(out, "(4I5,E24.16)", {i, j, k, l, x});
}

bool read_intline(TextReader& in, int& i, int& j, int& k, int& l, double& x) {
    return in.try_read(i, j, k, l, x) && std::isfinite(x);
}

}  // namespace support
