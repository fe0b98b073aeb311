#pragma once
// Routines and shared run data of the transformation program. Matrices are 200 x 200
// doubles stored by columns, 1-based; only the leading NBAS x NBAS block is used.
#include <string_view>

#include "support/cpu_variants.h"
#include "support/matrix.h"
#include "support/param.h"
#include "zolk/index.h"

namespace zolk {

using support::Matrix;
using support::NBASM;
using support::NATMX;

// Positions of the main work buffer H0.
inline constexpr int NBUL2 = 3600000;

// The run data every routine of the program reads: sizes, thresholds, options, the
// orbitals and the one-electron matrices, the energies and the main buffer.
struct RunData {
    int NBAS = 0;   // basis functions = MOs
    int NOCC = 0;   // doubly occupied MOs, 1..NOCC

    double THRE1 = 1.0e-10;  // AO integrals read from FILE04 (dropped below)
    double THRE2 = 1.0e-10;  // half-transformed integrals of the disk-sorted path
    double THRE3 = 1.0e-10;  // MO integrals written; 0 under ALL

    // One flag per keyword of the *ZOL block.
    bool NORM = true;     // NONORM clears: normalise the MOs
    bool INFORM = false;  // only printed
    bool OUTFOR = false;  // dump FILE53 and FOCK.MO as text at the end
    bool DIAGFO = false;  // only printed
    bool MONO = true;     // NOMONO clears: one-electron step
    bool BIEL = true;     // NOBIEL clears: two-electron step
    bool DIRECT = false;  // direct algorithm instead of the disk sort
    bool ALL = false;     // every MO integral, zeros included
    bool OVOV = false;    // only couples whose first MO is occupied
    bool DELETE = false;  // stops
    bool FREEZE = false;  // stops

    Matrix CMO;   // CMO(k,i): coefficient of basis function k in MO i
    Matrix SMAT;  // AO overlap, then CMO^T S CMO; later the MO overlap
    Matrix FMO;   // AO Fock matrix, then the MO Fock matrix
    Matrix HMO;   // MO core Hamiltonian
    double ORBEN[NBASM] = {};  // ORBEN[i-1] = FMO(i,i)

    double E0 = 0.0, E1 = 0.0, E2 = 0.0;  // nuclear repulsion, one- and two-electron SCF energy read
    double E1MO = 0.0;   // recalculated one-electron energy
    double E2MO = 0.0;   // recalculated two-electron energy
    double NHALF = 0.0;  // half-transformed integrals read by the disk-sorted second half
    // AO integrals kept from FILE04 (read minus rejected), counted once whatever the
    // number of passes; the statistics file each of them under both of its couples.
    double NKEPT = 0.0;

    // Main work buffer of the direct path, NBUL2 positions at most: taken for the
    // molecule when the path begins (size_h0), released by reset_run.
    double* H0 = nullptr;
};

extern RunData RUN;
// Scratch matrix holding one AO matrix or triangle at a time (both two-electron paths).
extern Matrix W;

// Sets every field of RUN to its starting value (no H0).
void reset_run();
// RUN.H0 with room for n positions (n <= NBUL2), its contents undefined.
void size_h0(long long n);

// driver and options
void MAIN();
void RDINP();
int IMAP(int A, int B);

// matrix transformations and one-electron MO files
void TRANSF(Matrix& A, const Matrix& X, int N);
void TRANS(Matrix& A, const Matrix& X, int NMO, int NAO);
// The tiled product C = P Q of TRANS as built for each vector level: rows 1..R, columns
// 1..NC, sums over k = 1..K; with upper, only tiles on or above the diagonal.
using TiledProduct = void (*)(const double* P, const double* Q, double* C, int R, int NC, int K, bool upper);
extern const support::Variants<TiledProduct> TILED_PRODUCT;
void AOTOMO(std::string_view NAME, const Matrix& X, Matrix& A, int N);
// The listing line and the stop for a one-electron file of pirnel that is missing.
[[noreturn]] void one_electron_file_missing(const std::string& name);
void PFUNC(const Matrix& A, int NCOL, int NROW);
int IPOS(int I, int J, int K, int L, int N);

// two-electron paths: direct (in core or through DAFILE.TMP) and disk-sorted
// The MO couples both paths transform: all, or under OVOV those with an occupied first MO.
CoupleSpace mo_couples();
// FILE53's one-electron entries after the two-electron ones, then its end record.
void write_one_electron_tail();
void TRANSDA();
void TRFCOR();
void TRANSBI();
// Stops when the largest index among the entries read from FILE04 (kept or not) lies
// below NBAS: the file belongs to a smaller basis.
void check_file04_basis(long long read, int largest);

// text dumps of FILE53 and the MO Fock matrix
void READ53(int IUNIT);

// canonical orbitals of a Fock-type block (not called by the program)
void GENCAN(const Matrix& F, Matrix& X, double* E, int N, int M);

}  // namespace zolk
