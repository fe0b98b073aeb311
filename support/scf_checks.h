#pragma once
// What the SCF program hands over, checked before use: orbitals orthonormal in the metric
// of the overlap, a symmetric Fock matrix, and orbitals that are the solution of that Fock
// matrix. The SCF program may be another than the suite's own, print fewer digits and stop
// at its own convergence: a deviation is refused only where neither the rounding of the
// printed numbers nor a converged SCF can explain it.
#include <cstddef>

#include "support/matrix.h"

namespace support {

// How far the values of a file may lie from the numbers its writer held: at most
// rel |x| + abs for each value x. A value printed with d significant digits is off by half
// a unit of its d-th digit (rel), one printed with a fixed number of decimals by half a
// unit of its last decimal (abs); never less than the double's own rounding.
struct Rounding {
    double rel = 0.0, abs = 0.0;
};
// Told from the values as read: the shortest decimal of each gives its significant digits
// and the place of its last digit; the most digits and the finest place over the values.
Rounding printed_rounding(const double* v, std::size_t n);
Rounding printed_rounding(const Matrix& m, int nbas);
// Half a unit of the last digit of the shortest decimal of x: the rounding of one number.
double printed_rounding(double x);

// The worst element of a check: where the deviation lies furthest beyond what the rounding
// allows, if anywhere.
struct Deviation {
    int i = 0, j = 0;        // 0 when every element is within the rounding
    double value = 0.0;      // the element: an overlap of MOs i and j, or F(i,j)
    double expected = 0.0;   // 1 or 0 for an overlap, F(j,i) for the Fock matrix
    double deviation = 0.0;  // |value - expected|
    double allowed = 0.0;    // the most the rounding explains at this element
    explicit operator bool() const { return i != 0; }
};

// What the reader does with the lengths of the orbitals: uses them (they must be 1),
// normalises the orbitals next, or keeps the lengths given (NONORM). In the last two only
// the orthogonality is checked: each overlap over the product of the two lengths; where an
// orbital has no positive length, the normalisation names it and the check finds nothing.
enum class Lengths { used, normalised, given };
// The overlaps C^T S C of the nbas orbitals cmo (coefficient of function k in MO i at
// (k, i)), printed with the rounding given, against the unit matrix.
Deviation orthonormality_deviation(const Matrix& cmo, Rounding printed, const Matrix& s, int nbas, Lengths lengths);
// F(i,j) against F(j,i).
Deviation symmetry_deviation(const Matrix& f, int nbas);

// The occupied-virtual block of the AO Fock matrix f in the basis of the orbitals cmo
// (nocc occupied): zero for the orbitals the SCF program got from diagonalising f, up to
// the rounding of the printed numbers. What lies beyond the rounding is an orbital
// gradient; the energy that rotating the orbitals along it could still gain,
//     sum over i, a of 4 F(i,a)^2 / (e(a) - e(i)),
// is what a converged SCF leaves: at most SCF_CONVERGENCE. Files of two runs leave
// hundredths of a hartree and more.
inline constexpr double SCF_CONVERGENCE = 1.0e-6;
struct Coupling {
    int i = 0, a = 0;      // the element furthest beyond its rounding (0: none)
    double value = 0.0;    // F(i,a)
    double allowed = 0.0;  // what the rounding explains at (i,a)
    double gain = 0.0;     // the energy the rotation could still gain
    explicit operator bool() const { return gain > SCF_CONVERGENCE; }
};
// Nothing where a value is not a finite number: the transformed matrix is checked for that.
Coupling occupied_virtual_coupling(const Matrix& cmo, Rounding cmo_printed, const Matrix& f, Rounding f_printed,
                                   int nbas, int nocc);

// The same, stopping the run (status 1) with one line in the listing and on standard
// error that names the file, the deviation and where it lies: orbitals of "VECTOR" in the
// metric of "OVERLAP", the matrix of "FOCK".
void check_orthonormal(const Matrix& cmo, Rounding printed, const Matrix& s, int nbas, Lengths lengths);
void check_symmetric_fock(const Matrix& f, int nbas);
// The coupling printed in the listing, then the stop " VECTOR AND FOCK DO NOT BELONG
// TOGETHER " (status 1); nothing when the files are of one run.
void check_coupling(const Coupling& c);

}  // namespace support
