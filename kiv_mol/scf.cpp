// Closed-shell restricted Hartree-Fock: symmetric orthogonalisation, core-Hamiltonian
// start, Pulay's DIIS on the orthogonalised commutator FDS - SDF.
#include <cfloat>
#include <cmath>
#include <iostream>
#include <string>

#include "kiv_mol/kiv_mol.h"
#include "support/energy_check.h"
#include "support/format.h"
#include "support/symeig.h"

namespace kiv_mol {

namespace {

// c = a b over the leading n x n blocks.
void mul(const Matrix& a, const Matrix& b, Matrix& c, int n) {
    for (int j = 1; j <= n; ++j) {
        double* cj = c.column(j);
        for (int i = 0; i < n; ++i) cj[i] = 0.0;
        for (int k = 1; k <= n; ++k) {
            const double bkj = b(k, j);
            const double* ak = a.column(k);
            for (int i = 0; i < n; ++i) cj[i] += ak[i] * bkj;
        }
    }
}

// c = a^T b.
void mul_tn(const Matrix& a, const Matrix& b, Matrix& c, int n) {
    for (int j = 1; j <= n; ++j) {
        const double* bj = b.column(j);
        for (int i = 1; i <= n; ++i) {
            const double* ai = a.column(i);
            double s = 0.0;
            for (int k = 0; k < n; ++k) s += ai[k] * bj[k];
            c(i, j) = s;
        }
    }
}

double dot(const Matrix& a, const Matrix& b, int n) {
    double s = 0.0;
    for (int j = 1; j <= n; ++j) {
        const double* aj = a.column(j);
        const double* bj = b.column(j);
        for (int i = 0; i < n; ++i) s += aj[i] * bj[i];
    }
    return s;
}

// Orbitals of a Fock matrix: X^T F X = C' e C'^T, C = X C', energies ascending.
void diagonalise(const Matrix& f, Matrix& c, double* e) {
    static Matrix t, fp, cp;
    static double fv1[NBASM], fv2[NBASM];
    const int n = KIV.NBAS;
    mul(f, KIV.X, t, n);
    mul_tn(KIV.X, t, fp, n);
    int ierr = 0;
    support::SYMEIG(NBASM, n, fp.a, e, 1, cp.a, fv1, fv2, ierr);
    if (ierr != 0)
        fail("the eigensolver failed on the Fock matrix (IERR = " + std::to_string(ierr) + ")");
    mul(KIV.X, cp, c, n);
}

// D(p,q) = 2 sum over the occupied MOs of C(p,i) C(q,i).
void density(const Matrix& c, Matrix& d) {
    const int n = KIV.NBAS;
    for (int q = 1; q <= n; ++q)
        for (int p = 1; p <= n; ++p) {
            double s = 0.0;
            for (int i = 1; i <= KIV.NOCC; ++i) s += c(p, i) * c(q, i);
            d(p, q) = 2.0 * s;
        }
}

// F = H + G(D), and the electronic energy sum D (H + F) / 2 split as E1 + E2.
void fock(const Matrix& d, Matrix& f, double& e1, double& e2) {
    static Matrix g;
    const int n = KIV.NBAS;
    build_g(ERI, n, d, g);
    e1 = 0.0;
    e2 = 0.0;
    for (int q = 1; q <= n; ++q)
        for (int p = 1; p <= n; ++p) {
            f(p, q) = KIV.H(p, q) + g(p, q);
            e1 += d(p, q) * KIV.H(p, q);
            e2 += 0.5 * d(p, q) * g(p, q);
        }
}

// Pulay's extrapolation over the last NDIIS Fock matrices and their errors.
class Diis {
public:
    void reset() { count_ = 0; }

    // Stores F and its error; returns the number of matrices combined into fx.
    int extrapolate(const Matrix& f, const Matrix& err, Matrix& fx) {
        const int n = KIV.NBAS;
        const int slot = count_ % NDIIS;
        ++count_;
        fh_[slot] = f;
        eh_[slot] = err;
        const int m = count_ < NDIIS ? count_ : NDIIS;
        for (int s = 0; s < m; ++s) b_[slot][s] = b_[s][slot] = dot(err, eh_[s], n);
        // Slots from the oldest to the newest; when the equations are singular the
        // oldest matrices are left out.
        int order[NDIIS];
        for (int t = 0; t < m; ++t) order[t] = (count_ - m + t) % NDIIS;
        double coef[NDIIS + 1];
        for (int first = 0; first < m; ++first) {
            if (solve(order + first, m - first, coef)) {
                for (int q = 1; q <= n; ++q)
                    for (int p = 1; p <= n; ++p) {
                        double s = 0.0;
                        for (int t = first; t < m; ++t) s += coef[t - first] * fh_[order[t]](p, q);
                        fx(p, q) = s;
                    }
                return m - first;
            }
        }
        fx = f;
        return 1;
    }

private:
    // Solves [B -1; -1 0] [c; lambda] = [0; -1] over the given slots (scaled by the
    // largest diagonal element of B) by elimination with partial pivoting.
    bool solve(const int* slots, int m, double* c) const {
        if (m == 1) {
            c[0] = 1.0;
            return true;
        }
        double scale = 0.0;
        for (int i = 0; i < m; ++i) scale = std::fmax(scale, b_[slots[i]][slots[i]]);
        if (!(scale > 0.0)) return false;
        const int k = m + 1;
        double a[NDIIS + 1][NDIIS + 2];
        for (int i = 0; i < m; ++i) {
            for (int j = 0; j < m; ++j) a[i][j] = b_[slots[i]][slots[j]] / scale;
            a[i][m] = -1.0;
            a[i][k] = 0.0;
        }
        for (int j = 0; j < m; ++j) a[m][j] = -1.0;
        a[m][m] = 0.0;
        a[m][k] = -1.0;
        for (int col = 0; col < k; ++col) {
            int piv = col;
            for (int r = col + 1; r < k; ++r)
                if (std::fabs(a[r][col]) > std::fabs(a[piv][col])) piv = r;
            if (std::fabs(a[piv][col]) < 1.0e-14) return false;
            if (piv != col)
                for (int j = 0; j <= k; ++j) std::swap(a[piv][j], a[col][j]);
            for (int r = col + 1; r < k; ++r) {
                const double fct = a[r][col] / a[col][col];
                for (int j = col; j <= k; ++j) a[r][j] -= fct * a[col][j];
            }
        }
        for (int r = k - 1; r >= 0; --r) {
            double s = a[r][k];
            for (int j = r + 1; j < k; ++j) s -= a[r][j] * c[j];
            c[r] = s / a[r][r];
        }
        return true;
    }

    Matrix fh_[NDIIS], eh_[NDIIS];
    double b_[NDIIS][NDIIS] = {};
    int count_ = 0;
};

Diis diis;

// A small positive number for a message, in E format ("0.3300E-10").
std::string e_format(double x) {
    std::string s = support::format("(E11.4)", {x});
    s.erase(0, s.find_first_not_of(' '));
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// The largest element of FDS - SDF that counts as converged. Rounding sets a floor under
// it that grows with the Fock matrix: F is known to eps relative to its largest element
// (a tight primitive's kinetic energy, 1.5 times its exponent), and each element of FDS
// sums n such products, whose rounding is bounded by n eps times their size. Water in
// cc-pVDZ with an s of exponent 1.0D6 on oxygen (max|F| 1.5D6 hartree) settles at 1 to 3
// eps max|F|, 2 to 4.5D-10, and never reaches 1.0D-10; n eps max|F| lies above that
// floor, and below 1.0D-10 for bases without such primitives (max|F| of 15 to 25 hartree
// in the molecules of the tests, up to 180 functions).
double commutator_criterion(const Matrix& f, int n) {
    double fmax = 0.0;
    for (int q = 1; q <= n; ++q)
        for (int p = 1; p <= n; ++p) fmax = std::fmax(fmax, std::fabs(f(p, q)));
    return std::fmax(CCONV, n * DBL_EPSILON * fmax);
}

}  // namespace

// X = U s^-1/2 U^T from the eigenvectors U and eigenvalues s of the overlap.
void orthogonaliser() {
    static Matrix sc, u;
    static double s[NBASM], fv1[NBASM], fv2[NBASM];
    const int n = KIV.NBAS;
    sc = KIV.S;
    int ierr = 0;
    support::SYMEIG(NBASM, n, sc.a, s, 1, u.a, fv1, fv2, ierr);
    if (ierr != 0)
        fail("the eigensolver failed on the overlap matrix (IERR = " + std::to_string(ierr) + ")");
    support::write_free(std::cout, {" SMALLEST EIGENVALUE OF THE OVERLAP ", s[0]});
    KIV.SMIN = s[0];
    if (!(s[0] > SREFUSE))
        fail("OVERLAP: the smallest eigenvalue of the overlap matrix is " + e_format(s[0]) +
             ": the basis functions are linearly dependent (or the file is damaged)");
    for (int m = 0; m < n; ++m) s[m] = 1.0 / std::sqrt(s[m]);
    for (int q = 1; q <= n; ++q)
        for (int p = 1; p <= n; ++p) {
            double x = 0.0;
            for (int m = 1; m <= n; ++m) x += u(p, m) * s[m - 1] * u(q, m);
            KIV.X(p, q) = x;
        }
}

void scf(int maxit) {
    static Matrix fx, t, err, eo;
    KivData& k = KIV;
    const int n = k.NBAS;

    // Start: the orbitals of the core Hamiltonian.
    diagonalise(k.H, k.C, k.ORBEN);
    density(k.C, k.D);
    diis.reset();

    std::cout << '\n';
    double eold = 0.0, e1 = 0.0, e2 = 0.0, change = 0.0, errmax = 0.0, cconv = CCONV;
    bool converged = false;
    int it = 0;
    while (it < maxit) {
        ++it;
        fock(k.D, k.F, e1, e2);
        const double etot = k.E0 + e1 + e2;
        // FDS - SDF = FDS - (FDS)^T for symmetric F, D and S.
        mul(k.F, k.D, t, n);
        mul(t, k.S, err, n);
        errmax = 0.0;
        for (int q = 1; q <= n; ++q)
            for (int p = 1; p <= q; ++p) {
                const double e = err(p, q) - err(q, p);
                err(p, q) = e;
                err(q, p) = -e;
                errmax = std::fmax(errmax, std::fabs(e));
            }
        change = etot - eold;
        eold = etot;
        cconv = commutator_criterion(k.F, n);
        converged = it > 1 && std::fabs(change) < ECONV && errmax < cconv;
        int used = 0;
        if (!converged) {
            mul(err, k.X, t, n);
            mul_tn(k.X, t, eo, n);
            used = diis.extrapolate(k.F, eo, fx);
        }
        support::write_energies(
            std::cout, "(' ITER ',I4,'   ENERGY ',F22.12,'   CHANGE ',E12.4,'   FDS-SDF ',E12.4,'   DIIS ',I2)",
            {it, support::Energy{"the SCF energy of iteration " + std::to_string(it), etot}, change, errmax, used});
        std::cout.flush();
        if (converged) break;
        diagonalise(fx, k.C, k.ORBEN);
        density(k.C, k.D);
    }
    k.NITER = it;
    if (!converged) {
        // Nearly dependent functions make the orbital coefficients, and the rounding of
        // the density, large: the usual cause when a sound molecule does not converge.
        const std::string near =
            k.SMIN < SNEAR ? "; the basis is nearly linearly dependent (smallest eigenvalue of the overlap " +
                                 e_format(k.SMIN) + ")"
                           : "";
        fail("SCF not converged in " + std::to_string(maxit) + " iterations: last energy change " +
             support::free_line({change}) + ", largest element of FDS - SDF" +
             support::free_line({errmax}) + " (needed below" + support::free_line({ECONV}) +
             " and" + support::free_line({cconv}) + ")" + near);
    }

    // The orbitals of the converged Fock matrix, and the Fock matrix and energies of
    // exactly those orbitals.
    diagonalise(k.F, k.C, k.ORBEN);
    density(k.C, k.D);
    fock(k.D, k.F, k.E1, k.E2);
    k.ETOT = k.E0 + k.E1 + k.E2;
    for (int i = 1; i <= n; ++i) {
        const double* ci = k.C.column(i);
        double s = 0.0;
        for (int q = 1; q <= n; ++q) {
            const double* fq = k.F.column(q);
            double fc = 0.0;
            for (int p = 0; p < n; ++p) fc += fq[p] * ci[p];
            s += ci[q - 1] * fc;
        }
        k.ORBEN[i - 1] = s;
    }
}

}  // namespace kiv_mol
