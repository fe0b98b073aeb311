#include "support/scf_checks.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "support/cpu_variants.h"
#include "support/stop.h"

namespace support {

namespace {

// The tolerances. The coarsest print accepted is 8 significant digits: a printed
// coefficient or Fock element is off by at most half a unit of its 8th digit, 5e-8 of
// itself. OVERLAP is printed with 12 decimals and leaves out what its writer puts below
// 1e-12: an element is off by at most 1e-12 for an SCF program that used its own overlap.
//
// Orbitals: with relative errors e of the coefficients and absolute errors d of the
// overlap, (C^T S C)(i,j) moves by at most
//     2 e (|C|^T |S| |C|)(i,j) + d a_i a_j,   a_i = sum_k |C(k,i)|,
// to first order, every rounding taken at its worst and all in one direction. Honest
// rounding is of either sign and stays well inside; the factor SAFETY covers the second
// order, the SCF program's own arithmetic and that of the check. A changed coefficient or a
// shifted line moves the overlaps by orders of magnitude more.
//
// Fock matrix: F(i,j) and F(j,i) printed from one value differ by at most
// e (|F(i,j)| + |F(j,i)|); the floor takes elements that are zero up to the SCF program's
// arithmetic, printed as tiny numbers of either sign.
constexpr double ROUND_DIGITS = 5.0e-8;
constexpr double ROUND_OVERLAP = 1.0e-12;
constexpr double FOCK_FLOOR = 1.0e-10;
constexpr double SAFETY = 4.0;

// C transposed: the second product runs down contiguous columns. S C and |S| |C|; then
// C^T S C and |C|^T |S| |C| (upper triangles).
Matrix CT, SC, ABS_SC, OVL, BOUND;
double LENGTH1[NBASM];  // a_i = sum_k |C(k,i)|

// Both congruences in one sweep, every product an axpy down a column of length n.
[[gnu::always_inline]] inline void products_body(const Matrix& c, const Matrix& s, int n) {
    for (int j = 1; j <= n; ++j) {
        double a = 0.0;
        for (int k = 1; k <= n; ++k) {
            CT(j, k) = c(k, j);
            a += std::fabs(c(k, j));
        }
        LENGTH1[j - 1] = a;
    }
    for (int i = 1; i <= n; ++i) {
        double* w = SC.column(i);
        double* v = ABS_SC.column(i);
        for (int r = 0; r < n; ++r) w[r] = v[r] = 0.0;
        for (int k = 1; k <= n; ++k) {
            const double x = c(k, i), ax = std::fabs(x);
            const double* sk = s.column(k);
            for (int r = 0; r < n; ++r) {
                w[r] += sk[r] * x;
                v[r] += std::fabs(sk[r]) * ax;
            }
        }
    }
    for (int j = 1; j <= n; ++j) {
        double* m = OVL.column(j);
        double* b = BOUND.column(j);
        for (int r = 0; r < j; ++r) m[r] = b[r] = 0.0;
        for (int k = 1; k <= n; ++k) {
            const double y = SC(k, j), z = ABS_SC(k, j);
            const double* ct = CT.column(k);
            for (int r = 0; r < j; ++r) {
                m[r] += ct[r] * y;
                b[r] += std::fabs(ct[r]) * z;
            }
        }
    }
}

using Products = void (*)(const Matrix&, const Matrix&, int);
SUPPORT_TARGET_V3 void products_v3(const Matrix& c, const Matrix& s, int n) { products_body(c, s, n); }
void products_base(const Matrix& c, const Matrix& s, int n) { products_body(c, s, n); }
const Variants<Products> PRODUCTS = {products_base, products_v3, products_v3};

// Keeps the element if it lies beyond its tolerance and further than the worst so far; a
// deviation that is not a number (values beyond range) counts as the furthest.
void consider(Deviation& worst, int i, int j, double value, double expected, double allowed) {
    const double d = std::fabs(value - expected);
    if (d <= allowed) return;
    const auto key = [](double x) { return std::isnan(x) ? INFINITY : x; };
    if (worst && key(d) <= key(worst.deviation)) return;
    worst = {i, j, value, expected, d, allowed};
}

std::string number(double x, int digits) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*g", digits, x);
    return buf;
}

[[noreturn]] void refuse(const std::string& text) {
    std::cout << ' ' << text << '\n';
    stop("", text);
}

}  // namespace

Deviation orthonormality_deviation(const Matrix& cmo, const Matrix& s, int nbas, bool lengths_given) {
    PRODUCTS.pick()(cmo, s, nbas);
    // With the lengths as given, each overlap over the two lengths; an orbital without a
    // positive length keeps the target 1.
    static double length[NBASM];
    for (int i = 1; i <= nbas; ++i) {
        const double m = OVL(i, i);
        length[i - 1] = lengths_given && m > 0.0 && std::isfinite(m) ? std::sqrt(m) : 1.0;
    }
    Deviation worst;
    for (int j = 1; j <= nbas; ++j)
        for (int i = 1; i <= j; ++i) {
            const double scale = length[i - 1] * length[j - 1];
            const double allowed =
                SAFETY * (2.0 * ROUND_DIGITS * BOUND(i, j) + ROUND_OVERLAP * LENGTH1[i - 1] * LENGTH1[j - 1]);
            consider(worst, i, j, OVL(i, j) / scale, i == j ? 1.0 : 0.0, allowed / scale);
        }
    return worst;
}

Deviation symmetry_deviation(const Matrix& f, int nbas) {
    Deviation worst;
    for (int j = 1; j <= nbas; ++j)
        for (int i = j + 1; i <= nbas; ++i) {
            const double a = f(i, j), b = f(j, i);
            consider(worst, i, j, a, b, SAFETY * ROUND_DIGITS * (std::fabs(a) + std::fabs(b)) + FOCK_FLOOR);
        }
    return worst;
}

void check_orthonormal(const Matrix& cmo, const Matrix& s, int nbas, bool lengths_given) {
    const Deviation d = orthonormality_deviation(cmo, s, nbas, lengths_given);
    if (!d) return;
    const std::string pair =
        d.i == d.j ? "MO " + std::to_string(d.i) + " with itself"
                   : "MOs " + std::to_string(d.i) + " and " + std::to_string(d.j);
    const bool cosine = lengths_given && d.i != d.j;
    refuse(std::string("VECTOR: the orbitals are not ") + (cosine ? "orthogonal" : "orthonormal") +
           " in the metric of OVERLAP: the overlap of " + pair + (cosine ? " over their lengths" : "") +
           " is " + number(d.value, 6) + " where it is " + number(d.expected, 1) + " (off by " + number(d.deviation, 3) +
           "; the rounding of the printed numbers explains at most " + number(d.allowed, 2) +
           "): VECTOR is damaged, or not of the molecule, geometry and basis of OVERLAP");
}

void check_symmetric_fock(const Matrix& f, int nbas) {
    const Deviation d = symmetry_deviation(f, nbas);
    if (!d) return;
    const std::string ij = std::to_string(d.i) + "," + std::to_string(d.j);
    const std::string ji = std::to_string(d.j) + "," + std::to_string(d.i);
    refuse("FOCK: the Fock matrix is not symmetric: F(" + ij + ") = " + number(d.value, 12) + " and F(" + ji +
           ") = " + number(d.expected, 12) + " differ by " + number(d.deviation, 3) +
           " (the rounding of the printed numbers explains at most " + number(d.allowed, 2) + "): FOCK is damaged");
}

}  // namespace support
