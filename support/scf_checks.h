#pragma once
// What the SCF program hands over, checked before use: orbitals orthonormal in the metric
// of the overlap, and a symmetric Fock matrix. The SCF program may be another than the
// suite's own and print fewer digits: a deviation is refused only where the rounding of the
// printed numbers cannot explain it.
#include "support/matrix.h"

namespace support {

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

// The overlaps C^T S C of the nbas orbitals cmo (coefficient of function k in MO i at
// (k, i)) against the unit matrix. With lengths_given, the orbitals are taken with the
// lengths they have and only their orthogonality is checked: each overlap over the product
// of the two lengths.
Deviation orthonormality_deviation(const Matrix& cmo, const Matrix& s, int nbas, bool lengths_given);
// F(i,j) against F(j,i).
Deviation symmetry_deviation(const Matrix& f, int nbas);

// The same, stopping the run (status 1) with one line in the listing and on standard
// error that names the file, the deviation and where it lies: orbitals of "VECTOR" in the
// metric of "OVERLAP", the matrix of "FOCK".
void check_orthonormal(const Matrix& cmo, const Matrix& s, int nbas, bool lengths_given);
void check_symmetric_fock(const Matrix& f, int nbas);

}  // namespace support
