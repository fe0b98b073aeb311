// Canonical orbitals of a Fock-type block: its eigenvectors, with the orbital energies
// printed, rotate the first N columns of the coefficients.
#include <iostream>
#include <vector>

#include "support/format.h"
#include "support/symeig.h"
#include "zolk/zolk.h"

namespace zolk {

void GENCAN(const Matrix& F, Matrix& X, double* E, int N, int M) {
    static Matrix copy, Z, P;
    static double fv1[NBASM], fv2[NBASM];
    for (int j = 1; j <= N; ++j)
        for (int i = 1; i <= N; ++i) copy(i, j) = F(i, j);
    int ierr = 0;  // an eigenvalue that does not converge is used as it stands
    support::SYMEIG(Matrix::LD, N, copy.a, E, 1, Z.a, fv1, fv2, ierr);

    std::cout << '\n';
    std::cout << " ORBITAL ENERGIES OF THE CANONICAL ORBITALS\n";
    std::cout << '\n';
    std::vector<support::FmtItem> pairs;
    for (int i = 1; i <= N; ++i) {
        pairs.emplace_back(i);
        pairs.emplace_back(E[i - 1]);
    }
    support::write_format(std::cout, "(4(I4.2,E14.5))", pairs);
    std::cout << '\n';

    for (int l = 1; l <= M; ++l)
        for (int i = 1; i <= N; ++i) {
            double s = 0.0;
            for (int k = 1; k <= N; ++k) s += X(l, k) * Z(k, i);
            P(l, i) = s;
        }
    for (int l = 1; l <= M; ++l)
        for (int i = 1; i <= N; ++i) X(l, i) = P(l, i);
}

}  // namespace zolk
