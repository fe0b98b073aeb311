// The orbitals and Fock matrix of another SCF program, made here from the suite's own water
// files as such a program leaves them: its last iteration (the Fock matrix of the density
// before the last diagonalisation, the energies of that density, the orbitals of the
// diagonalisation), its own choice of orbitals within the occupied and the virtual spaces,
// fewer digits printed. The route takes them and gives the MP2 energy of the orbitals it
// was handed; files of two geometries are still refused.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/integrals.h"
#include "common/route.h"
#include "support/symeig.h"

namespace vastortest {
namespace {

using namespace testing_common;
using Mat = std::vector<double>;  // n x n by columns, indices from 0

const char* const WATER = "water_ccpvdz/molecule.inp";
const char* const MOVED = "water_ccpvdz_moved/molecule.inp";  // O moved 0.02 bohr

Mat product(const Mat& a, const Mat& b, int n, bool transpose_a = false) {
    Mat c(size_t(n) * n, 0.0);
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k)
            for (int i = 0; i < n; ++i)
                c[i + size_t(j) * n] += (transpose_a ? a[k + size_t(i) * n] : a[i + size_t(k) * n]) * b[k + size_t(j) * n];
    return c;
}

// The eigenvalues (ascending) and eigenvectors of a symmetric matrix.
void eigen(Mat a, int n, std::vector<double>& w, Mat& z) {
    w.assign(n, 0.0);
    z.assign(size_t(n) * n, 0.0);
    std::vector<double> fv1(n), fv2(n);
    int ierr = 0;
    support::SYMEIG(n, n, a.data(), w.data(), 1, z.data(), fv1.data(), fv2.data(), ierr);
    ASSERT_EQ(ierr, 0);
}

// exp(K) of an antisymmetric K: an orthogonal matrix.
Mat exponential(const Mat& k, int n) {
    Mat u(size_t(n) * n, 0.0), term(size_t(n) * n, 0.0);
    for (int i = 0; i < n; ++i) u[i + size_t(i) * n] = term[i + size_t(i) * n] = 1.0;
    for (int m = 1; m < 30; ++m) {
        term = product(term, k, n);
        for (double& x : term) x /= m;
        for (size_t e = 0; e < u.size(); ++e) u[e] += term[e];
    }
    return u;
}

// The water files of a route through the SCF, and the AO integrals in memory.
struct Molecule {
    int n = 0, nocc = 0;
    Mat s, h, c;  // overlap, core Hamiltonian, converged orbitals
    double e0 = 0;
    Tensor eri;
    explicit Molecule(const char* input) {
        RunDir dir("other-scf");
        copy_route(input);
        const ScfFiles scf = read_scf_files(24);
        n = scf.n;
        nocc = scf.nocc();
        c = scf.c;
        e0 = scf.e0;
        s = read_matrix_file("OVERLAP", n);
        h = read_matrix_file("HAMILTO", n);
        eri = tensor_of(read_integral_file(4), n, true);
    }
    // The closed-shell density of the first nocc orbitals of x.
    Mat density(const Mat& x) const {
        Mat d(size_t(n) * n, 0.0);
        for (int q = 0; q < n; ++q)
            for (int p = 0; p < n; ++p)
                for (int i = 0; i < nocc; ++i) d[p + size_t(q) * n] += 2.0 * x[p + size_t(i) * n] * x[q + size_t(i) * n];
        return d;
    }
    // h + G(d), G(p,q) = sum over r, s of d(r,s) [(pq|rs) - (pr|qs)/2], and the one- and
    // two-electron energies of d.
    Mat fock(const Mat& d, double& e1, double& e2) const {
        Mat f = h;
        e1 = e2 = 0.0;
        for (int q = 0; q < n; ++q)
            for (int p = 0; p < n; ++p) {
                double g = 0.0;
                for (int sg = 0; sg < n; ++sg)
                    for (int r = 0; r < n; ++r) g += d[r + size_t(sg) * n] * (eri(p, q, r, sg) - 0.5 * eri(p, r, q, sg));
                f[p + size_t(q) * n] += g;
                e1 += d[p + size_t(q) * n] * h[p + size_t(q) * n];
                e2 += 0.5 * d[p + size_t(q) * n] * g;
            }
        return f;
    }
    // The orbitals of f in the metric of the overlap, energies ascending.
    Mat orbitals(const Mat& f) const {
        std::vector<double> w;
        Mat u, c2;
        eigen(s, n, w, u);
        Mat x(size_t(n) * n, 0.0);  // S^-1/2
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                for (int k = 0; k < n; ++k) x[i + size_t(j) * n] += u[i + size_t(k) * n] * u[j + size_t(k) * n] / std::sqrt(w[k]);
        eigen(product(product(x, f, n, true), x, n), n, w, c2);
        return product(x, c2, n);
    }
    // The MP2 energy of the orbitals x with the orbital energies of f in them.
    double mp2(const Mat& x, const Mat& f) const {
        const Mat fmo = product(product(x, f, n, true), x, n);
        const Tensor mo = transform(eri, x);
        double e = 0.0;
        for (int i = 0; i < nocc; ++i)
            for (int j = 0; j < nocc; ++j)
                for (int a = nocc; a < n; ++a)
                    for (int b = nocc; b < n; ++b) {
                        const double iajb = mo(i, a, j, b), ibja = mo(i, b, j, a);
                        const double d = fmo[i * (n + 1)] + fmo[j * (n + 1)] - fmo[a * (n + 1)] - fmo[b * (n + 1)];
                        e += iajb * (2.0 * iajb - ibja) / d;
                    }
        return e;
    }
};

const Molecule& water() {
    static const Molecule m(WATER);
    return m;
}

// A rotation by angle-sized, fixed pseudo-random elements within the blocks that
// 'couples' selects: occupied with virtual, or within each space.
Mat rotation(int n, int nocc, double angle, bool between_spaces) {
    Mat k(size_t(n) * n, 0.0);
    unsigned seed = 12345;
    for (int q = 0; q < n; ++q)
        for (int p = q + 1; p < n; ++p) {
            seed = seed * 1103515245u + 12345u;
            const double r = angle * (double((seed >> 8) % 2001) / 1000.0 - 1.0);
            if ((q < nocc && p >= nocc) == between_spaces) {
                k[p + size_t(q) * n] = r;
                k[q + size_t(p) * n] = -r;
            }
        }
    return exponential(k, n);
}

// VECTOR and FOCK with every real printed to the significant digits given (17: as is).
void write_files(const Mat& c, const Mat& f, int n, int nocc, const double e[4], int digits) {
    const auto number = [digits](double x) {
        char buf[40];
        std::snprintf(buf, sizeof buf, " %.*E", digits - 1, x);
        return std::string(buf);
    };
    const auto reals = [&](std::ostream& out, const double* v, size_t count) {
        for (size_t m = 0; m < count; ++m) out << number(v[m]) << (m % 4 == 3 || m + 1 == count ? "\n" : "");
    };
    std::ofstream vector("VECTOR"), fock("FOCK");
    reals(vector, c.data(), c.size());
    support::write_occupations(vector, "(20I3)", n, nocc);
    fock << " " << n << "\n";
    reals(fock, f.data(), f.size());
    reals(fock, e, 4);
}

constexpr int STOPPED = 1;

TEST(OtherScf, FilesOfOneRunRunFilesOfTwoAreRefused) {
    const Molecule& w = water();
    static const Molecule moved(MOVED);
    const int n = w.n, nocc = w.nocc;
    // the converged water: Fock matrix and energies of its own density
    double e1, e2;
    const Mat f_conv = w.fock(w.density(w.c), e1, e2);
    struct Case {
        const char* name;
        // the occupied-virtual rotation before the last diagonalisation: kappa = 1e-5
        // leaves 4e-8 hartree and 1e-4 in the one-electron energy, a density change of 1e-5
        double kappa;
        bool within;        // the orbitals rotated within the occupied and the virtual spaces
        int digits;         // significant digits printed
        const Molecule* of; // the SCF files of this molecule, with the integrals of water
        bool fock_of_moved; // FOCK of the moved water with the orbitals of water
        const char* refused;  // zolk's and vastor's standard error, or none
        double mp2_within;  // how close the MP2 energy is to that of the orbitals
    };
    const std::string orbitals = " STOPPED: VECTOR: the orbitals are not orthonormal in the metric of OVERLAP: ";
    const Case cases[] = {
        {"converged", 0.0, false, 17, &w, false, nullptr, 1e-10},
        {"last iteration at 1e-6", 1e-5, false, 17, &w, false, nullptr, 1e-8},
        {"last iteration at 1e-8", 1e-7, false, 17, &w, false, nullptr, 1e-8},
        {"1e-6, orbitals rotated within the spaces", 1e-5, true, 17, &w, false, nullptr, 1e-8},
        {"1e-6, 8 significant digits", 1e-5, true, 8, &w, false, nullptr, 1e-8},
        {"1e-6, 7 significant digits", 1e-5, false, 7, &w, false, nullptr, 1e-6},
        {"FOCK of the moved water", 0.0, false, 17, &w, true, " VECTOR AND FOCK DO NOT BELONG TOGETHER \n", 0},
        {"VECTOR and FOCK of the moved water", 0.0, false, 17, &moved, false, "VECTOR: ", 0},
    };
    for (const Case& c : cases) {
        RunDir dir("other-scf");
        copy_route(WATER);
        // the package's last iteration: the density of the orbitals rotated by kappa
        const Molecule& m = *c.of;
        const Mat prev = product(m.c, rotation(n, nocc, c.kappa, true), n);
        double e[4] = {0, m.e0, 0, 0};
        Mat f = m.fock(m.density(prev), e[2], e[3]);
        e[0] = e[1] + e[2] + e[3];
        Mat vec = m.orbitals(f);
        if (c.within) vec = product(vec, rotation(n, nocc, 0.3, false), n);
        if (c.fock_of_moved) {
            vec = w.c;
            f = moved.fock(moved.density(moved.c), e[2], e[3]);
            e[1] = moved.e0;
            e[0] = e[1] + e[2] + e[3];
        }
        write_files(vec, f, n, nocc, e, c.digits);
        const ProgramRun zolk = run_program("zolk");
        if (c.refused) {
            EXPECT_EQ(zolk.status, STOPPED) << c.name;
            // vastor on the files with a FILE53 of the route's own water
            fs::copy_file(route_dir(WATER, "") / "FILE53", "FILE53");
            const ProgramRun vastor = run_program("vastor");
            EXPECT_EQ(vastor.status, STOPPED) << c.name;
            if (*c.refused == ' ') {
                EXPECT_EQ(zolk.err, c.refused) << c.name;
                EXPECT_EQ(vastor.err, c.refused) << c.name;
            } else {
                EXPECT_EQ(zolk.err.rfind(" ZOLK" + orbitals, 0), 0u) << c.name << zolk.err;
                EXPECT_EQ(vastor.err.rfind(" VASTOR" + orbitals, 0), 0u) << c.name << vastor.err;
            }
            continue;
        }
        ASSERT_EQ(zolk.status, 0) << c.name << zolk.err;
        EXPECT_EQ(zolk.err, "") << c.name;
        const ProgramRun vastor = run_program("vastor");
        ASSERT_EQ(vastor.status, 0) << c.name << vastor.err;
        EXPECT_EQ(vastor.err, "") << c.name;
        EXPECT_NEAR(number_after(vastor.out, " CORRELATION ENERGY (MP2 LOC.)"), m.mp2(vec, f), c.mp2_within) << c.name;
    }
}

}  // namespace
}  // namespace vastortest
