// One-electron matrices of the integral program carried to the MO basis: read, transformed,
// written back under the name of the input file with ".MO" appended; and the one-electron
// entries that close FILE53.
#include <cmath>
#include <iostream>
#include <string>

#include "support/format.h"
#include "support/matrix_file.h"
#include "support/result_file.h"
#include "support/stop.h"
#include "support/textio.h"
#include "support/unfor_io.h"
#include "zolk/zolk.h"

namespace zolk {

void one_electron_file_missing(const std::string& name) {
    support::write_free(std::cout, {" FILE <", name, "> not found "});
    support::stop(" FILE missing ", "no file " + name + " in the run directory: run pirnel first");
}

void AOTOMO(std::string_view NAME, const Matrix& X, Matrix& A, int N) {
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j) A(i, j) = 0.0;
    const std::string name(NAME);
    support::TextReader in;
    if (!in.open(name)) one_electron_file_missing(name);
    support::read_matrix_file(in, N, A);
    in.close();

    TRANSF(A, X, N);

    support::ResultFile mo(name + ".MO");
    for (int r = 1; r <= N; ++r)
        for (int c = r; c <= N; ++c)
            if (std::fabs(A(r, c)) > RUN.THRE3) support::write_format(mo.out(), "(2I6,F20.12)", {r, c, A(r, c)});
    mo.commit();
    support::write_free(std::cout, {" AO file ", name, " transformed "});
}

void write_one_electron_tail() {
    for (int i = 1; i <= RUN.NBAS; ++i)
        for (int j = 1; j <= i; ++j)
            if (std::fabs(RUN.HMO(i, j)) >= RUN.THRE3) support::WADD(i, j, 0, 0, RUN.HMO(i, j));
    support::WCLOS(1);
}

}  // namespace zolk
