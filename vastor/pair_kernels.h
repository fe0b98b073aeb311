#pragma once
// The per-pair formulas of the pair loop, written once for scalars so that the loops over
// a block of pairs can vectorise them. Every sum and product keeps the order of the
// chemistry's formulas; all are exact double arithmetic (no contraction into fused
// multiply-adds, see the build options of the pair files).
#include <cmath>

namespace vastor::kern {

// Bits naming a zero denominator: MP, shifted, EN2, EN2S, geometric series.
enum : int { Z_MP = 1, Z_SHIFT = 2, Z_EN2 = 4, Z_EN2S = 8, Z_GEO = 16 };

// Exact zeros among the denominators of a block of pairs. The fast form only tells
// whether there was one (a select on doubles, so that the loops vectorise); the exact
// form collects the bits of one pair.
template <bool EXACT>
struct Zeros;
template <>
struct Zeros<false> {
    double& ok;  // 1 while no denominator was zero
    [[gnu::always_inline]] void add(bool zero, int) { ok = zero ? 0.0 : ok; }
};
template <>
struct Zeros<true> {
    int mask = 0;
    [[gnu::always_inline]] void add(bool zero, int bit) { mask |= zero ? bit : 0; }
};

// EN denominators of i,i -> k,l at d0 from the Coulomb and exchange integrals.
[[gnu::always_inline]] inline void den_ikl(double d0, double Jii, double Jkl, double Jik, double Jil, double Kik, double Kil,
                    double Kkl, double& d1, double& d2) {
    d1 = d0 - Jii - Jkl + 2.0 * Jik + 2.0 * Jil - Kik - Kil;
    d2 = d1 - Kkl;
}

// EN denominators of i,j -> k,k at d0.
[[gnu::always_inline]] inline void den_ijk(double d0, double Jij, double Jkk, double Jik, double Jjk, double Kik, double Kjk,
                    double Kij, double& d1, double& d2) {
    d1 = d0 - Jij - Jkk + 2.0 * Jik + 2.0 * Jjk - Kik - Kjk;
    d2 = d1 - Kij;
}

// The one EN denominator of p,p -> q,q at d0.
[[gnu::always_inline]] inline double den_kk(double d0, double Jpp, double Jqq, double Jpq, double Kpq) {
    return d0 - Jpp - Jqq + 4.0 * Jpq - 2.0 * Kpq;
}

// Effective EN denominators of i,j -> k,l at d0 with v1 = (ik|jl), v2 = (il|jk). d1 is 1
// when q vanishes, d2 is 1 when both integrals vanish. bad notes an exactly zero one of
// the three partial EN denominators.
template <class Z>
[[gnu::always_inline]] inline void den_ijl(double d0, double Jij, double Jkl, double Jik, double Jil, double Jjk, double Jjl,
                    double Kij, double Kkl, double Kik, double Kil, double Kjk, double Kjl, double v1,
                    double v2, double& d1, double& d2, Z& bad) {
    const double e0 = d0 - Jij - Jkl + Jik + Jil + Jjk + Jjl;
    const double x1 = v1 * v1, x2 = v2 * v2, x12 = v1 * v2;
    const double x = x1 + x2 - x12;
    const double s = 2.0 * std::sqrt(x);
    const double n = -4.0 * x * e0 + 2.0 * (Kij + Kkl) * (4.0 * x12 - x1 - x2) +
                     2.0 * (Kjk + Kil) * (4.0 * x2 + x1 - 4.0 * x12) +
                     2.0 * (Kik + Kjl) * (4.0 * x1 + x2 - 4.0 * x12);
    const bool both0 = (v1 == 0.0) & (v2 == 0.0);
    d2 = both0 ? 1.0 : -(n / s) / s;
    const double ea = e0 + Kij + Kkl - Kik - Kil - Kjk - Kjl;
    const double eb = e0 - Kik - Kjl;
    const double ec = e0 - Kil - Kjk;
    const double q = (x1 + x2 - 2.0 * x12) / ea + x1 / eb + x2 / ec;
    d1 = q == 0.0 ? 1.0 : 2.0 * x / q;
    bad.add((ea == 0.0) | (eb == 0.0) | (ec == 0.0), Z_EN2);
}

// Neighbour sums of a pair of the classes KK, KL, JK.
struct Sums8 {
    double L3 = 0, P4 = 0, M3 = 0, M4 = 0, F3 = 0, Q4 = 0, SF3 = 0, SQ4 = 0;
};

// One neighbour (sign s, multiplicity m, Fock element f, MP denominator dx, coupling w,
// EN denominators d1x, d2x) of a pair with MP denominator d. bad notes exact zeros of
// the denominators used.
template <bool BEL, bool EN, class Z>
[[gnu::always_inline]] inline void add8(double& L3, double& P4, double& M3, double& M4, double& F3, double& Q4, double& SF3,
                 double& SQ4, double s, double m, double f, double dx, double d, double w, double d1x,
                 double d2x, Z& bad) {
    const double f2 = f * f;
    L3 += s * f * w / dx;
    P4 += m * f2 / dx;
    bad.add(dx == 0.0, Z_MP);
    if constexpr (BEL) {
        const double sh = dx - f2 / d;
        const double sh4 = (1.0 - f2 / (dx * d)) * dx;
        M3 += s * f * w / sh;
        M4 += m * f2 / sh4;
        bad.add((sh == 0.0) | (sh4 == 0.0), Z_SHIFT);
    }
    if constexpr (EN) {
        F3 += s * f * w / d1x;
        Q4 += m * f2 / d1x;
        SF3 += s * f * w / d2x;
        SQ4 += m * f2 / d2x;
        bad.add(d1x == 0.0, Z_EN2);
        bad.add(d2x == 0.0, Z_EN2S);
    }
}

// Neighbour sums of a pair of the class JL.
struct Sums12 {
    double A1 = 0, A2 = 0, B = 0, M1 = 0, M2 = 0, Bm = 0, F1 = 0, F2 = 0, Bf = 0, G1 = 0, G2 = 0, Bg = 0;
};

// One neighbour of a JL pair, with its two integrals u1, u2 in the places of (ia|jb), (ib|ja).
template <bool BEL, bool EN, class Z>
[[gnu::always_inline]] inline void add12(double& A1, double& A2, double& B, double& M1, double& M2, double& Bm, double& F1,
                  double& F2, double& Bf, double& G1, double& G2, double& Bg, double s, double f, double dx,
                  double d, double u1, double u2, double d1x, double d2x, Z& bad) {
    const double g1 = 2.0 * u1 - u2, g2 = 2.0 * u2 - u1;
    const double f2 = f * f;
    const double fd = f / dx;
    A1 += s * g1 * fd;
    A2 += s * g2 * fd;
    B += fd * f;
    bad.add(dx == 0.0, Z_MP);
    if constexpr (BEL) {
        const double sh = dx - f2 / d;
        const double sh4 = (1.0 - f2 / (dx * d)) * dx;
        M1 += s * g1 * f / sh;
        M2 += s * g2 * f / sh;
        Bm += f2 / sh4;
        bad.add((sh == 0.0) | (sh4 == 0.0), Z_SHIFT);
    }
    if constexpr (EN) {
        F1 += s * g1 * f / d1x;
        F2 += s * g2 * f / d1x;
        Bf += f2 / d1x;
        G1 += s * g1 * f / d2x;
        G2 += s * g2 * f / d2x;
        Bg += f2 / d2x;
        bad.add(d1x == 0.0, Z_EN2);
        bad.add(d2x == 0.0, Z_EN2S);
    }
}

}  // namespace vastor::kern
