// Epstein-Nesbet denominators and pair energies of single pairs, from the Coulomb and
// exchange matrices of the run.
#include "vastor/pair_kernels.h"
#include "vastor/pairs.h"

namespace vastor {

namespace {
// 1-based element access to the run's Coulomb (J) and exchange (K) matrices.
inline double J(int p, int q) { return RUN.COUL(p, q); }
inline double K(int p, int q) { return RUN.EXCH(p, q); }
}  // namespace

// EN denominators of i,i -> k,l, shifted from D0. The trailing underscore keeps K_ apart from the
// helper K. d2 is d1 minus K(k,l).
void DENIKL(int I, int K_, int L, double D0, double& D1, double& D2) {
    kern::den_ikl(D0, J(I, I), J(K_, L), J(I, K_), J(I, L), K(I, K_), K(I, L), K(K_, L), D1, D2);
}

// EN denominators of i,j -> k,k. d2 is d1 minus K(i,j).
void DENIJK(int I, int J_, int K_, double D0, double& D1, double& D2) {
    kern::den_ijk(D0, J(I, J_), J(K_, K_), J(I, K_), J(J_, K_), K(I, K_), K(J_, K_), K(I, J_), D1, D2);
}

// D1 is 1 when the combined q vanishes, and D2 is 1 when both V1 and V2 are zero.
void DENIJL(int I, int J_, int K_, int L, double V1, double V2, double D0, double& D1, double& D2) {
    kern::Zeros<true> bad;
    kern::den_ijl(D0, J(I, J_), J(K_, L), J(I, K_), J(I, L), J(J_, K_), J(J_, L), K(I, J_), K(K_, L), K(I, K_),
                  K(I, L), K(J_, K_), K(J_, L), V1, V2, D1, D2, bad);
}

// The unnamed second argument is ignored. Each energy is V^2 over its denominator. For example, V
// = 0.1 and d1 = -2 give E1 = -0.005.
void EN2IKL(int I, int, int K_, int L, double V, double D0, double& E1, double& E2) {
    double d1, d2;
    DENIKL(I, K_, L, D0, d1, d2);
    E1 = V * V / d1;
    E2 = V * V / d2;
}

void EN2IJK(int I, int J_, int K_, int, double V, double D0, double& E1, double& E2) {
    double d1, d2;
    DENIJK(I, J_, K_, D0, d1, d2);
    E1 = V * V / d1;
    E2 = V * V / d2;
}

// Uses the den_ijl formulas directly. E1 = q/2 equals x/d1, because d1 = 2x/q.
void EN2IJL(int I, int J_, int K_, int L, double V1, double V2, double D0, double& E1, double& E2) {
    const double e0 = D0 - J(I, J_) - J(K_, L) + J(I, K_) + J(I, L) + J(J_, K_) + J(J_, L);
    const double x1 = V1 * V1, x2 = V2 * V2, x12 = V1 * V2;
    const double x = x1 + x2 - x12;
    const double s = 2.0 * std::sqrt(x);
    const double n = -4.0 * x * e0 + 2.0 * (K(I, J_) + K(K_, L)) * (4.0 * x12 - x1 - x2) +
                     2.0 * (K(J_, K_) + K(I, L)) * (4.0 * x2 + x1 - 4.0 * x12) +
                     2.0 * (K(I, K_) + K(J_, L)) * (4.0 * x1 + x2 - 4.0 * x12);
    const double d2 = -(n / s) / s;
    const double ea = e0 + K(I, J_) + K(K_, L) - K(I, K_) - K(I, L) - K(J_, K_) - K(J_, L);
    const double eb = e0 - K(I, K_) - K(J_, L);
    const double ec = e0 - K(I, L) - K(J_, K_);
    // With V1 = V2, x1 + x2 - 2*x12 is zero, so the ea term drops out of q.
    const double q = (x1 + x2 - 2.0 * x12) / ea + x1 / eb + x2 / ec;
    E1 = q / 2.0;
    // d2 = -n/s^2 = -n/(4x), so E2 = -4x^2/n.
    E2 = x / d2;
}

}  // namespace vastor
