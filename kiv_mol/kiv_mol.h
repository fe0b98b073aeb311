#pragma once
// kiv_mol: closed-shell restricted Hartree-Fock on the files of the suite's own route.
// Reads SYSTEM.TESSO, GUESS, OVERLAP, HAMILTO and FILE04 in the run directory and
// writes the orbitals "VECTOR" and the AO Fock matrix with the SCF energies "FOCK".
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/matrix.h"
#include "support/param.h"
#include "support/textio.h"

namespace kiv_mol {

using support::Matrix;
using support::NATMX;
using support::NBASM;

// The run cannot give orbitals: bad or inconsistent input, or no convergence. The
// program prints the text and ends with a non-zero status; no VECTOR or FOCK is left.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
[[noreturn]] void fail(const std::string& what);

inline constexpr int MAXIT = 100;        // SCF iterations at most
inline constexpr double ECONV = 1.0e-10; // energy change at convergence
inline constexpr double CCONV = 1.0e-10; // largest element of FDS - SDF at convergence, unless
                                         // the rounding of the Fock matrix is larger (scf)
inline constexpr double SREFUSE = 1.0e-10; // smallest overlap eigenvalue taken
inline constexpr double SNEAR = 1.0e-8;    // below it the basis is nearly linearly dependent
inline constexpr int NDIIS = 8;          // Fock matrices kept for the extrapolation

// Run data of one SCF run (one static instance, KIV).
struct KivData {
    int NATOM = 0;
    int IZ[NATMX] = {};
    double XYZ[NATMX][3] = {};
    int NBAS = 0;         // basis functions, 2L+1 per shell of SYSTEM.TESSO
    int NBAS_CART = 0;    // (L+1)(L+2)/2 per shell: only to name files written for it
    int NOCC = 0;         // doubly occupied MOs, from GUESS
    double E0 = 0.0;      // nuclear repulsion
    double E1 = 0.0;      // one-electron energy, 2 sum_i h(i,i)
    double E2 = 0.0;      // two-electron energy, sum_ij 2(ii|jj) - (ij|ij)
    double ETOT = 0.0;    // E0 + E1 + E2
    int NITER = 0;        // iterations used
    Matrix S, H;          // AO overlap and core Hamiltonian
    Matrix X;             // orthogonaliser S^-1/2
    double SMIN = 0.0;    // smallest eigenvalue of S
    Matrix C;             // MO coefficients, C(k, i) = function k in MO i, ascending energy
    Matrix D;             // AO density of the occupied MOs, 2 sum_i C(p,i) C(q,i)
    Matrix F;             // AO Fock matrix of D
    double ORBEN[NBASM] = {};
};
extern KivData KIV;

// The AO two-electron integrals of FILE04 held in memory, one entry per canonical
// quadruple: the four 0-based indices packed one byte each (i | j<<8 | k<<16 | l<<24;
// NBAS <= 200 fits a byte) and the stored value, the integral times its symmetry weight.
struct AoIntegrals {
    std::vector<std::uint32_t> idx;
    std::vector<double> val;
    void clear() {
        idx.clear();
        val.clear();
    }
    void add(int i, int j, int k, int l, double x) {  // 1-based indices
        idx.push_back(std::uint32_t(i - 1) | std::uint32_t(j - 1) << 8 |
                      std::uint32_t(k - 1) << 16 | std::uint32_t(l - 1) << 24);
        val.push_back(x);
    }
};
extern AoIntegrals ERI;

// Input (inputs.cpp). Each reader raises Failure with the file and line on bad input.
void read_system(support::TextReader& in);                  // NATOM, IZ, XYZ, NBAS
double nuclear_repulsion();                                 // from IZ and XYZ
int read_guess(support::TextReader& in, int nbas);          // NOCC
void read_matrix(support::TextReader& in, int nbas, Matrix& m);  // MATLINE file, symmetric
void read_ao_integrals(int nbas);                           // FILE04 into ERI

// Two-electron part of the Fock matrix, G(p,q) = sum_rs D(r,s) [(pq|rs) - (pr|qs)/2],
// in one pass over ERI.
void build_g(const AoIntegrals& eri, int n, const Matrix& d, Matrix& g);

// SCF (scf.cpp): orthogonaliser from S, then iterations from the core Hamiltonian;
// on return C, ORBEN, D, F and the energies belong to the converged orbitals.
void orthogonaliser();
void scf(int maxit = MAXIT);

// Results (results.cpp).
void write_vector(const std::string& path);
void write_fock(const std::string& path);

// The whole program in the run directory.
void run();

}  // namespace kiv_mol
