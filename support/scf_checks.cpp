#include "support/scf_checks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "support/format.h"
#include "support/stop.h"

namespace support {

namespace {

// The tolerances. OVERLAP is printed with 12 decimals and leaves out what its writer puts
// below 1e-12: an element is off by at most 1e-12 for an SCF program that used its own
// overlap. The values of VECTOR and FOCK are off by their printed rounding (Rounding).
//
// Orbitals: with the roundings r(C) of the coefficients and d of the overlap,
// (C^T S C)(i,j) moves by at most
//     (r(C)^T |S| |C|)(i,j) + (|C|^T |S| r(C))(i,j) + d a_i a_j,   a_i = sum_k |C(k,i)|,
// to first order, every rounding taken at its worst and all in one direction. The sums of
// n products, in the SCF program and in the check, add n units of the double's rounding
// of the same bound. Honest rounding is of either sign and stays well inside; the factor
// SAFETY covers the second order. A changed coefficient or a shifted line moves the
// overlaps by orders of magnitude more.
//
// Fock matrix: F(i,j) and F(j,i) printed from one value differ by at most
// e (|F(i,j)| + |F(j,i)|), e = 5e-8 for the coarsest print accepted, 8 significant digits;
// the floor takes elements that are zero up to the SCF program's arithmetic, printed as
// tiny numbers of either sign.
constexpr double ROUND_DIGITS = 5.0e-8;
constexpr double ROUND_OVERLAP = 1.0e-12;
constexpr double FOCK_FLOOR = 1.0e-10;
constexpr double SAFETY = 4.0;
constexpr double UNIT = 0x1p-53;  // the double's rounding

// X M Y and |X|^T |M| |Y| over the upper triangle (symmetric) or the occupied-virtual
// block: M X and |M| |X| first, then the second product down contiguous columns of X^T.
Matrix XT, MX, ABS_MX, PRODUCT, BOUND;
double LENGTH1[NBASM];  // a_i = sum_k |X(k,i)|
double LENGTH2[NBASM];  // the Euclidean length of column i of X
double COLSUM[NBASM];   // c_j = sum_k (|M| |X|)(k,j)

void first_products(const Matrix& x, const Matrix& m, int n) {
    for (int j = 1; j <= n; ++j) {
        double a = 0.0, b = 0.0;
        for (int k = 1; k <= n; ++k) {
            XT(j, k) = x(k, j);
            a += std::fabs(x(k, j));
            b += x(k, j) * x(k, j);
        }
        LENGTH1[j - 1] = a;
        LENGTH2[j - 1] = std::sqrt(b);
    }
    for (int i = 1; i <= n; ++i) {
        double* w = MX.column(i);
        double* v = ABS_MX.column(i);
        for (int r = 0; r < n; ++r) w[r] = v[r] = 0.0;
        for (int k = 1; k <= n; ++k) {
            const double c = x(k, i), ac = std::fabs(c);
            const double* mk = m.column(k);
            for (int r = 0; r < n; ++r) {
                w[r] += mk[r] * c;
                v[r] += std::fabs(mk[r]) * ac;
            }
        }
        double s = 0.0;
        for (int r = 0; r < n; ++r) s += v[r];
        COLSUM[i - 1] = s;
    }
}

// Rows first..last of column j of X^T M X and of its bound.
void second_products(int j, int first, int last, int n) {
    double* p = PRODUCT.column(j);
    double* b = BOUND.column(j);
    for (int r = first - 1; r < last; ++r) p[r] = b[r] = 0.0;
    for (int k = 1; k <= n; ++k) {
        const double y = MX(k, j), z = ABS_MX(k, j);
        const double* xt = XT.column(k);
        for (int r = first - 1; r < last; ++r) {
            p[r] += xt[r] * y;
            b[r] += std::fabs(xt[r]) * z;
        }
    }
}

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

// The significant digits of the shortest decimal of x (not zero) and the decimal exponent
// of its first digit.
void shortest_decimal(double x, int& digits, int& exponent) {
    char buf[40];
    char* end = std::to_chars(buf, buf + sizeof buf - 1, x, std::chars_format::scientific).ptr;
    *end = '\0';
    digits = 0;
    const char* p = buf;
    for (; p < end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') ++digits;
    exponent = p < end ? std::atoi(p + 1) : 0;
}

}  // namespace

Rounding printed_rounding(const double* v, std::size_t n) {
    int most = 1, finest = 400;
    for (std::size_t k = 0; k < n; ++k) {
        if (v[k] == 0.0 || !std::isfinite(v[k])) continue;
        int digits, exponent;
        shortest_decimal(v[k], digits, exponent);
        most = std::max(most, digits);
        finest = std::min(finest, exponent - digits + 1);
    }
    return {std::max(0.5 * std::pow(10.0, 1 - most), UNIT), finest == 400 ? 0.0 : 0.5 * std::pow(10.0, finest)};
}

Rounding printed_rounding(const Matrix& m, int nbas) {
    Rounding r;
    for (int j = 1; j <= nbas; ++j) {
        const Rounding c = printed_rounding(m.column(j), static_cast<std::size_t>(nbas));
        r.rel = std::max(r.rel, c.rel);
        r.abs = j == 1 ? c.abs : std::min(r.abs, c.abs);
    }
    return r;
}

double printed_rounding(double x) {
    if (x == 0.0 || !std::isfinite(x)) return 0.0;
    int digits, exponent;
    shortest_decimal(x, digits, exponent);
    return std::max(0.5 * std::pow(10.0, exponent - digits + 1), UNIT * std::fabs(x));
}

Deviation orthonormality_deviation(const Matrix& cmo, Rounding printed, const Matrix& s, int nbas, Lengths lengths) {
    first_products(cmo, s, nbas);
    for (int j = 1; j <= nbas; ++j) second_products(j, 1, j, nbas);
    // Unless the lengths are used, each overlap over the two lengths; an orbital without a
    // positive length keeps the target 1, or leaves the orbitals to the normalisation that
    // names it.
    static double length[NBASM];
    for (int i = 1; i <= nbas; ++i) {
        const double m = PRODUCT(i, i);
        const bool has_length = m > 0.0 && std::isfinite(m);
        if (lengths == Lengths::normalised && !has_length) return Deviation{};
        length[i - 1] = lengths != Lengths::used && has_length ? std::sqrt(m) : 1.0;
    }
    const double rel = 2.0 * (printed.rel + nbas * UNIT);
    Deviation worst;
    for (int j = 1; j <= nbas; ++j)
        for (int i = 1; i <= j; ++i) {
            const double scale = length[i - 1] * length[j - 1];
            const double allowed = SAFETY * (rel * BOUND(i, j) + printed.abs * (COLSUM[i - 1] + COLSUM[j - 1]) +
                                             ROUND_OVERLAP * LENGTH1[i - 1] * LENGTH1[j - 1]);
            consider(worst, i, j, PRODUCT(i, j) / scale, i == j ? 1.0 : 0.0, allowed / scale);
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

Coupling occupied_virtual_coupling(const Matrix& cmo, Rounding cmo_printed, const Matrix& f, Rounding f_printed,
                                   int nbas, int nocc) {
    Coupling worst;
    if (nocc < 1 || nocc >= nbas) return worst;
    first_products(cmo, f, nbas);
    // the orbital energies, then the occupied rows of every virtual column
    static double e[NBASM];
    for (int j = 1; j <= nbas; ++j) {
        second_products(j, j, j, nbas);
        e[j - 1] = PRODUCT(j, j);
    }
    const double rel = 2.0 * cmo_printed.rel + f_printed.rel + 2.0 * nbas * UNIT;
    // The SCF program's orbitals solve a Fock matrix that its diagonaliser perturbed by up
    // to n units of rounding of the whole matrix: F(i,a) of that size over the lengths.
    double norm = 0.0;
    for (int j = 1; j <= nbas; ++j)
        for (int k = 1; k <= nbas; ++k) norm += f(k, j) * f(k, j);
    const double solver = nbas * UNIT * std::sqrt(norm);
    double furthest = -1.0;
    for (int a = nocc + 1; a <= nbas; ++a) {
        second_products(a, 1, nocc, nbas);
        for (int i = 1; i <= nocc; ++i) {
            const double value = PRODUCT(i, a);
            const double allowed =
                SAFETY * (rel * BOUND(i, a) + f_printed.abs * LENGTH1[i - 1] * LENGTH1[a - 1] +
                          cmo_printed.abs * (COLSUM[i - 1] + COLSUM[a - 1]) + solver * LENGTH2[i - 1] * LENGTH2[a - 1]);
            // values beyond range are left to the check of the transformed matrix
            if (!std::isfinite(value) || !std::isfinite(allowed)) return Coupling{};
            const double beyond = std::fabs(value) - allowed;
            if (beyond <= 0.0) continue;
            // the quadratic model of the energy; across a gap smaller than the gradient,
            // a rotation gains about the gradient itself
            worst.gain += 4.0 * beyond * beyond / std::max(e[a - 1] - e[i - 1], 4.0 * beyond);
            if (beyond > furthest) {
                furthest = beyond;
                worst.i = i;
                worst.a = a;
                worst.value = value;
                worst.allowed = allowed;
            }
        }
    }
    return worst;
}

void check_orthonormal(const Matrix& cmo, Rounding printed, const Matrix& s, int nbas, Lengths lengths) {
    const Deviation d = orthonormality_deviation(cmo, printed, s, nbas, lengths);
    if (!d) return;
    const std::string pair =
        d.i == d.j ? "MO " + std::to_string(d.i) + " with itself"
                   : "MOs " + std::to_string(d.i) + " and " + std::to_string(d.j);
    const bool cosine = lengths == Lengths::given && d.i != d.j;
    // enough digits that the value and its target differ in the line
    const int digits = std::clamp(static_cast<int>(std::ceil(-std::log10(d.deviation))) + 2, 6, 17);
    refuse(std::string("VECTOR: the orbitals are not ") + (cosine ? "orthogonal" : "orthonormal") +
           " in the metric of OVERLAP: the overlap of " + pair + (cosine ? " over their lengths" : "") + " is " +
           number(d.value, digits) + " where it is " + number(d.expected, 1) + " (off by " +
           number(d.deviation, 3) + "; the rounding of the printed numbers explains at most " +
           number(d.allowed, 2) + "): VECTOR is damaged, or not of the molecule, geometry and basis of OVERLAP");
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

void check_coupling(const Coupling& c) {
    if (!c) return;
    write_free(std::cout, {" OCCUPIED-VIRTUAL FOCK ELEMENT IN THE ORBITALS OF VECTOR ", c.i, c.a, c.value});
    write_free(std::cout, {" OF WHICH THE ROUNDING OF THE PRINTED NUMBERS EXPLAINS  ", c.allowed});
    write_free(std::cout, {" A ROTATION OF THE ORBITALS WOULD STILL GAIN ", c.gain, " HARTREE, MORE THAN"});
    write_free(std::cout, {" A CONVERGED SCF LEAVES: ", SCF_CONVERGENCE});
    const std::string text = " VECTOR AND FOCK DO NOT BELONG TOGETHER ";
    std::cout << text << '\n';
    stop(text);
}

}  // namespace support
