/*
 * Writes and reads matrix-file lines (I, J and the value in (2I5,F22.12)) and loads a whole file
 * into a symmetric matrix. read_matrix_file checks each record for its items, a finite value, the
 * value's size, the indices and agreement with any earlier copy of the element. It stops through
 * io_error on the first fault, and at the end it demands at least one element and every diagonal
 * element.
 */
#include "support/matrix_file.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/format.h"

namespace support {

void write_matline(std::ostream& out, int i, int j, double x) {
    if (x < 9.0e7 && x > -9.0e6) {
        write_format(out, "(2I5,F22.12)", {i, j, x});
        return;
    }
    // Otherwise the decimals drop to 11, then 10, while column 11 (the first column of the value
    // field) is not blank. For example, 1.0e9 gives asterisks in F22.12, fills all 22 columns in
    // F22.11 and leaves column 11 blank in F22.10.
    std::string line = format("(2I5,F22.12)", {i, j, x});
    for (const char* fewer : {"(2I5,F22.11)", "(2I5,F22.10)"})
        if (line[10] != ' ') line = format(fewer, {i, j, x});
    out << line;
}

bool read_matline(TextReader& in, int& i, int& j, double& x) {
    return in.try_read(i, j, x) && std::isfinite(x);
}

namespace {

bool blank(const std::string& line) {
    return line.find_first_not_of(" \t,\r") == std::string::npos;
}

}  // namespace

void read_matrix_file(TextReader& in, int nbas, Matrix& m) {
    in.bound(MATRIX_BOUND);
    for (int j = 1; j <= nbas; ++j)
        for (int i = 1; i <= nbas; ++i) m(i, j) = 0.0;
    std::vector<char> diagonal(static_cast<size_t>(nbas) + 1, 0);
    // the line of each element (lower triangle) given so far, 0 where none
    std::vector<int> given(static_cast<size_t>(nbas) * nbas, 0);
    long long count = 0;
    std::string line;
    while (in.getline(line)) {
        if (blank(line)) continue;
        std::istringstream text(line);
        // This reader sees this line alone, so a record short of items fails here instead of
        // taking items from the next line.
        TextReader one(text, in.name());
        int i = 0, j = 0;
        double x = 0.0;
        const auto where = [&] { return in.name() + ", line " + std::to_string(in.line_number()) + ": "; };
        if (!one.try_read(i, j, x))
            io_error(where() + "a record of a matrix file holds I, J and the value");
        if (!std::isfinite(x)) io_error(where() + "the value is not a finite number");
        // the writer's column (F22.12) holds no value of this size
        if (std::fabs(x) >= MATRIX_VALUE_LIMIT) io_error(where() + "the value does not fit the column of a matrix file (F22.12)");
        if (i < 1 || j < 1 || i > nbas || j > nbas)
            io_error(where() + "element (" + std::to_string(i) + "," + std::to_string(j) +
                     ") lies outside the NBAS = " + std::to_string(nbas) +
                     " functions of the system file");
        // An element given twice with other values: files joined, or lines of another matrix
        int& first = given[static_cast<size_t>(std::max(i, j) - 1) * nbas + (std::min(i, j) - 1)];
        // A repeat, whether given as (i, j) or (j, i), must agree within 1e-6 times (1 + both
        // magnitudes). For example, 2.0 then 2.0000005 passes, and the later value is kept.
        if (first != 0 && std::fabs(m(i, j) - x) > 1.0e-6 * (1.0 + std::fabs(m(i, j)) + std::fabs(x)))
            io_error(where() + "element (" + std::to_string(i) + "," + std::to_string(j) + ") is given again, " +
                     "with another value than on line " + std::to_string(first) +
                     ": the file is damaged (files joined, or lines of another matrix)");
        if (first == 0) first = in.line_number();
        m(i, j) = x;
        m(j, i) = x;
        if (i == j) diagonal[i] = 1;
        ++count;
    }
    if (count == 0) io_error(in.name() + ": the file holds no matrix element");
    // Off-diagonal elements may be missing and stay zero, but each diagonal element must appear.
    for (int i = 1; i <= nbas; ++i)
        if (!diagonal[i])
            io_error(in.name() + " holds no diagonal element for function " + std::to_string(i) +
                     " of NBAS = " + std::to_string(nbas) +
                     ": written for a smaller basis than the system file gives, or cut short");
}

}  // namespace support
