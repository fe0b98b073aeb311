// The pair loop: second-order pair energies in the MP, EN2 and spin-adapted EN2
// partitionings and, on request, the corrections from the off-diagonal Fock elements.
//
// Pairs (i <= j, a <= b) are visited in blocks of one (i, j, a): the pair b = a (classes
// KK, JK) alone, then all b > a (classes KL, JL) at once, neighbour by neighbour, so that
// the inner loops run over b with contiguous rows of the integral table. Each pair's own
// sums still receive its neighbours in their order, and the class sums receive the pairs
// in loop order, so the numbers are those of the pair-by-pair formulas.
#include <algorithm>
#include <iostream>
#include <type_traits>

#include "support/format.h"
#include "support/stop.h"

#include "vastor/pair_kernels.h"
#include "vastor/pairs.h"

namespace vastor {

using namespace kern;

namespace {

const char* zero_name(int mask) {
    if (mask & Z_MP) return "MP";
    if (mask & Z_SHIFT) return "SHIFTED";
    if (mask & Z_EN2) return "EN2";
    if (mask & Z_EN2S) return "EN2S";
    return "GEOMETRIC-SERIES";
}

// Fock, Coulomb and exchange matrices by rows, 1-based: M[x][b] = M(x, b), contiguous
// in b.
double FT[NBASM + 1][NBASM + 1], JT[NBASM + 1][NBASM + 1], KT[NBASM + 1][NBASM + 1];

// Run data of the loop.
int nocc, nbas;
const double* e;  // orbital energies, 1-based
const OvTable* TB;
CorrFlags CF;
bool CORR;  // the correction step runs

inline double F(int p, int q) { return RUN.FMO(p, q); }
inline double J(int p, int q) { return RUN.COUL(p, q); }
inline double K(int p, int q) { return RUN.EXCH(p, q); }
// (pq|rs) with p, r occupied and q, s virtual.
inline double I(int p, int q, int r, int s) { return (*TB)(p, q, r, s); }

// Per-lane arrays of one block, indexed by b.
struct Lanes {
    double D[NBASM + 1], V1[NBASM + 1], V2[NBASM + 1], D1[NBASM + 1], D2[NBASM + 1];
    double mp2[NBASM + 1], en2[NBASM + 1], en2s[NBASM + 1];
    // neighbour sums (KL uses the first eight of them as L3, P4, M3, M4, F3, Q4, SF3, SQ4)
    double s[12][NBASM + 1];
    // corrections of the pair per method
    double c[NMETH][NBASM + 1];
};
Lanes LN;

// The first zero denominator of a block: its pair lane, neighbour and mask.
struct Zero {
    int b = 1 << 30, from = 0, to = 0, mask = 0;
    void note(int bb, int f, int t, int m) {
        if (m && bb < b) *this = Zero{bb, f, t, m};
    }
};

inline void acc(int cls, int meth, double x) { PAIRS.E[meth][cls] += x; }

// Adds the completed corrections of one pair to the class sums.
inline void add_corrections(int cls, const double* c) {
    acc(cls, MP2L3, c[MP2L3]);
    acc(cls, MP2P4, c[MP2P4]);
    if (CF.belkor) {
        acc(cls, MP2M3, c[MP2M3]);
        acc(cls, MP2M4, c[MP2M4]);
    }
    if (CF.geo) acc(cls, MP2G, c[MP2G]);
    if (CF.geo3) acc(cls, MP2G3, c[MP2G3]);
    if (CF.en) {
        acc(cls, EN2F3, c[EN2F3]);
        acc(cls, EN2P4, c[EN2P4]);
        acc(cls, EN2SF3, c[EN2SF3]);
        acc(cls, EN2SP4, c[EN2SP4]);
    }
}

// Completion of a pair of the classes KK, KL, JK from its eight sums; cls KK takes the
// MP amplitude in the third-order EN rows and den for both EN denominators.
inline int complete8(int cls, const Sums8& S, double V, double D, double d1, double d2, double* c) {
    const double t = V / D;
    int z = 0;
    c[MP2L3] = S.L3 * t;
    c[MP2M3] = S.M3 * t;
    if (cls == KK) {
        c[MP2P4] = S.P4 * (V * V) / (D * D);
        c[MP2M4] = S.M4 * (V * V) / (D * D);
        c[EN2F3] = S.F3 * t;
        c[EN2SF3] = S.SF3 * t;
        c[EN2P4] = S.Q4 * (V * V) / (d1 * d1);
        c[EN2SP4] = S.SQ4 * (V * V) / (d1 * d1);
    } else {
        c[MP2P4] = (t * S.P4) * t;
        c[MP2M4] = (t * S.M4) * t;
        c[EN2F3] = (V / d1) * S.F3;
        c[EN2P4] = (V / d1) * ((V / d1) * S.Q4);
        c[EN2SF3] = (V / d2) * S.SF3;
        c[EN2SP4] = (V / d2) * ((V / d2) * S.SQ4);
    }
    // summed to all orders in the pair's own fourth-order sum, each class in the form of
    // its second-order term, so that a vanishing sum gives that term exactly
    const double g = D - S.P4;
    c[MP2G] = cls == KK ? V * V / g : (V / g) * V;
    c[MP2G3] = c[MP2L3] * (D / g);
    if (CF.geo) z |= (g == 0.0) ? Z_GEO : 0;
    return z;
}

// ---- the pair b = a: classes KK (i = j) and JK (i < j), one pair at a time ----

template <bool BEL, bool EN>
void pair_kk(int i, int a) {
    const double D = e[i] + e[i] - e[a] - e[a];
    const double V = K(i, a);
    const double den = den_kk(D, J(i, i), J(a, a), J(i, a), K(i, a));
    if (D == 0.0) zero_denominator(i, i, a, a, 0, 0, "MP");
    if (den == 0.0) zero_denominator(i, i, a, a, 0, 0, "EN2");
    acc(KK, MP2, V * V / D);
    acc(KK, EN2, V * V / den);
    if (!CORR) return;
    Sums8 S;
    double d1x = 0, d2x = 0;
    for (int k = 1; k <= nocc; ++k) {
        if (k == i) continue;
        const double f = F(i, k), dx = D - e[i] + e[k];
        if constexpr (EN) den_ijk(dx, J(i, k), J(a, a), J(i, a), J(k, a), K(i, a), K(k, a), K(i, k), d1x, d2x);
        Zeros<true> z;
        add8<BEL, EN>(S.L3, S.P4, S.M3, S.M4, S.F3, S.Q4, S.SF3, S.SQ4, -1.0, 2.0, f, dx, D, I(i, a, k, a), d1x, d2x, z);
        if (z.mask) zero_denominator(i, i, a, a, i, k, zero_name(z.mask));
    }
    for (int c = nocc + 1; c <= nbas; ++c) {
        if (c == a) continue;
        const double f = F(a, c), dx = e[a] + D - e[c];
        if constexpr (EN) den_ikl(dx, J(i, i), J(a, c), J(i, a), J(i, c), K(i, a), K(i, c), K(a, c), d1x, d2x);
        Zeros<true> z;
        add8<BEL, EN>(S.L3, S.P4, S.M3, S.M4, S.F3, S.Q4, S.SF3, S.SQ4, 1.0, 2.0, f, dx, D, I(i, a, i, c), d1x, d2x, z);
        if (z.mask) zero_denominator(i, i, a, a, a, c, zero_name(z.mask));
    }
    double c[NMETH] = {};
    if (complete8(KK, S, V, D, den, den, c)) zero_denominator(i, i, a, a, 0, 0, "GEOMETRIC-SERIES");
    add_corrections(KK, c);
}

template <bool BEL, bool EN>
void pair_jk(int i, int j, int a) {
    const double D = e[i] + e[j] - e[a] - e[a];
    const double V = I(i, a, j, a);
    const double t = V / D;
    double d1, d2;
    den_ijk(D, J(i, j), J(a, a), J(i, a), J(j, a), K(i, a), K(j, a), K(i, j), d1, d2);
    if (D == 0.0) zero_denominator(i, j, a, a, 0, 0, "MP");
    if (d1 == 0.0) zero_denominator(i, j, a, a, 0, 0, "EN2");
    if (d2 == 0.0) zero_denominator(i, j, a, a, 0, 0, "EN2S");
    acc(JK, MP2, V * t);
    acc(JK, EN2, V * V / d1);
    acc(JK, EN2S, V * V / d2);
    if (!CORR) return;
    Sums8 S;
    double d1x = 0, d2x = 0;
    for (int k = 1; k <= nocc; ++k) {
        if (k != i) {  // k replaces i: k,j -> a,a
            const double f = F(i, k), dx = D - e[i] + e[k];
            if constexpr (EN) {
                if (k == j)
                    d1x = d2x = den_kk(dx, J(j, j), J(a, a), J(j, a), K(j, a));
                else
                    den_ijk(dx, J(k, j), J(a, a), J(k, a), J(j, a), K(k, a), K(j, a), K(k, j), d1x, d2x);
            }
            Zeros<true> z;
            add8<BEL, EN>(S.L3, S.P4, S.M3, S.M4, S.F3, S.Q4, S.SF3, S.SQ4, -1.0, 1.0, f, dx, D, I(j, a, k, a), d1x, d2x, z);
            if (z.mask) zero_denominator(i, j, a, a, i, k, zero_name(z.mask));
        }
        if (k != j) {  // k replaces j: i,k -> a,a
            const double f = F(k, j), dx = D - e[j] + e[k];
            if constexpr (EN) {
                if (k == i)
                    d1x = d2x = den_kk(dx, J(i, i), J(a, a), J(i, a), K(i, a));
                else
                    den_ijk(dx, J(i, k), J(a, a), J(i, a), J(k, a), K(i, a), K(k, a), K(i, k), d1x, d2x);
            }
            Zeros<true> z;
            add8<BEL, EN>(S.L3, S.P4, S.M3, S.M4, S.F3, S.Q4, S.SF3, S.SQ4, -1.0, 1.0, f, dx, D, I(i, a, k, a), d1x, d2x, z);
            if (z.mask) zero_denominator(i, j, a, a, j, k, zero_name(z.mask));
        }
    }
    for (int c = nocc + 1; c <= nbas; ++c) {
        if (c == a) continue;  // c replaces a: i,j -> a,c
        const double f = F(c, a), dx = e[a] + D - e[c];
        const double u1 = I(i, a, j, c), u2 = I(i, c, j, a);
        Zeros<true> z;
        if constexpr (EN)
            den_ijl(dx, J(i, j), J(a, c), J(i, a), J(i, c), J(j, a), J(j, c), K(i, j), K(a, c), K(i, a), K(i, c),
                    K(j, a), K(j, c), u1, u2, d1x, d2x, z);
        add8<BEL, EN>(S.L3, S.P4, S.M3, S.M4, S.F3, S.Q4, S.SF3, S.SQ4, 1.0, 2.0, f, dx, D, u2 + u1, d1x, d2x, z);
        if (z.mask) zero_denominator(i, j, a, a, a, c, zero_name(z.mask));
    }
    double c[NMETH] = {};
    if (complete8(JK, S, V, D, d1, d2, c)) zero_denominator(i, j, a, a, 0, 0, "GEOMETRIC-SERIES");
    add_corrections(JK, c);
}

// ---- the pairs b > a: classes KL (i = j) and JL (i < j), all b of a block at once ----

// Runs body(b) for b = lo..hi.
template <class Body>
[[gnu::always_inline]] inline void lanes(int lo, int hi, Body&& body) {
    for (int b = lo; b <= hi; ++b) body(b);
}

// Row x of a matrix as an array over b: M(x, b).
inline const double* over_b(const double (&M)[NBASM + 1][NBASM + 1], int x) { return M[x]; }

// Zeros of one lane: the fast form feeds the block's flag, the exact form (run only when
// the flag fell) notes the first zero of the block in loop order.
template <bool DIAG>
struct LaneZ;
template <>
struct LaneZ<false> : Zeros<false> {
    explicit LaneZ(double& ok) : Zeros<false>{ok} {}
    [[gnu::always_inline]] void done(Zero&, int, int, int) {}
};
template <>
struct LaneZ<true> : Zeros<true> {
    explicit LaneZ(double&) {}
    void done(Zero& zr, int b, int from, int to) { zr.note(b, from, to, mask); }
};

using std::false_type;
using std::true_type;

template <bool BEL, bool EN, bool DIAG>
bool block_kl(int i, int a, Zero& zr) {
    using Z = LaneZ<DIAG>;
    const int b0 = a + 1, n = nbas;
    const int nv = nbas - nocc;
    Lanes& L = LN;
    const double ei = e[i], ea = e[a];
    const double* rIA = TB->row(i, a);
    const long long offI = (long long)(i - 1) * nv - nocc - 1;  // ov(i, b) = offI + b
    const double *Jab = over_b(JT, a), *Jib = over_b(JT, i), *Kab = over_b(KT, a), *Kib = over_b(KT, i);
    const double Jii = J(i, i), Jia = J(i, a), Kia = K(i, a);
    double ok = 1.0;
    for (int b = b0; b <= n; ++b) {
        Z z(ok);
        const double D = ei + ei - ea - e[b];
        const double V = rIA[offI + b];
        const double t = V / D;
        double d1, d2;
        den_ikl(D, Jii, Jab[b], Jia, Jib[b], Kia, Kib[b], Kab[b], d1, d2);
        L.D[b] = D;
        L.V1[b] = V;
        L.D1[b] = d1;
        L.D2[b] = d2;
        L.mp2[b] = t * V;
        L.en2[b] = V * V / d1;
        L.en2s[b] = V * V / d2;
        z.add(D == 0.0, Z_MP);
        z.add(d1 == 0.0, Z_EN2);
        z.add(d2 == 0.0, Z_EN2S);
        z.done(zr, b, 0, 0);
    }
    if (CORR) {
        double *__restrict L3 = L.s[0], *__restrict P4 = L.s[1], *__restrict M3 = L.s[2], *__restrict M4 = L.s[3];
        double *__restrict F3 = L.s[4], *__restrict Q4 = L.s[5], *__restrict SF3 = L.s[6], *__restrict SQ4 = L.s[7];
        for (int m = 0; m < 8; ++m) std::fill(L.s[m] + b0, L.s[m] + n + 1, 0.0);
        const double* Dp = L.D;
        for (int k = 1; k <= nocc; ++k) {
            if (k == i) continue;  // k replaces i: i,k -> a,b
            const double f = F(i, k), ek = e[k];
            const double* rKA = TB->row(k, a);
            const long long offK = (long long)(k - 1) * nv - nocc - 1;
            const double *Jkb = over_b(JT, k), *Kkb = over_b(KT, k);
            const double Jik = J(i, k), Jka = J(k, a), Kik = K(i, k), Kka = K(k, a);
            for (int b = b0; b <= n; ++b) {
                Z z(ok);
                const double w1 = rIA[offK + b], w2 = rKA[offI + b];
                const double dx = Dp[b] - ei + ek;
                double d1x = 0, d2x = 0;
                if constexpr (EN)
                    den_ijl(dx, Jik, Jab[b], Jia, Jib[b], Jka, Jkb[b], Kik, Kab[b], Kia, Kib[b], Kka, Kkb[b], w1, w2,
                            d1x, d2x, z);
                add8<BEL, EN>(L3[b], P4[b], M3[b], M4[b], F3[b], Q4[b], SF3[b], SQ4[b], -1.0, 2.0, f, dx, Dp[b],
                              w1 + w2, d1x, d2x, z);
                z.done(zr, b, i, k);
            }
        }
        for (int c = nocc + 1; c <= n; ++c) {
            const double ec = e[c];
            const double* rIC = TB->row(i, c);
            const double *Jcb = over_b(JT, c), *Kcb = over_b(KT, c), *Fcb = over_b(FT, c);
            const double Jic = J(i, c), Kic = K(i, c);
            if (c != a) {  // c replaces a: i,i -> c,b (for b = c: i,i -> b,b)
                const double f = F(c, a);
                auto body = [&](int b, auto kk) __attribute__((always_inline)) {
                    Z z(ok);
                    const double dx = ea + Dp[b] - ec;
                    double d1x = 0, d2x = 0;
                    if constexpr (EN) {
                        if constexpr (decltype(kk)::value)
                            d1x = d2x = den_kk(dx, Jii, J(b, b), Jib[b], Kib[b]);
                        else
                            den_ikl(dx, Jii, Jcb[b], Jic, Jib[b], Kic, Kib[b], Kcb[b], d1x, d2x);
                    }
                    add8<BEL, EN>(L3[b], P4[b], M3[b], M4[b], F3[b], Q4[b], SF3[b], SQ4[b], 1.0, 1.0, f, dx, Dp[b],
                                  rIC[offI + b], d1x, d2x, z);
                    z.done(zr, b, a, c);
                };
                if (c < b0) {
                    lanes(b0, n, [&](int b) __attribute__((always_inline)) { body(b, false_type{}); });
                } else {
                    lanes(b0, c - 1, [&](int b) __attribute__((always_inline)) { body(b, false_type{}); });
                    body(c, true_type{});
                    lanes(c + 1, n, [&](int b) __attribute__((always_inline)) { body(b, false_type{}); });
                }
            }
            {  // c replaces b: i,i -> a,c (for c = a: i,i -> a,a)
                const double w = rIA[offI + c];
                const double Jac = J(a, c), Kac = K(a, c), Jaa = J(a, a);
                auto body = [&](int b, auto kk) __attribute__((always_inline)) {
                    Z z(ok);
                    const double f = Fcb[b];
                    const double dx = e[b] + Dp[b] - ec;
                    double d1x = 0, d2x = 0;
                    if constexpr (EN) {
                        if constexpr (decltype(kk)::value)
                            d1x = d2x = den_kk(dx, Jii, Jaa, Jia, Kia);
                        else
                            den_ikl(dx, Jii, Jac, Jia, Jic, Kia, Kic, Kac, d1x, d2x);
                    }
                    add8<BEL, EN>(L3[b], P4[b], M3[b], M4[b], F3[b], Q4[b], SF3[b], SQ4[b], 1.0, 1.0, f, dx, Dp[b], w,
                                  d1x, d2x, z);
                    z.done(zr, b, b, c);
                };
                if (c == a) {
                    lanes(b0, n, [&](int b) __attribute__((always_inline)) { body(b, true_type{}); });
                } else if (c < b0) {
                    lanes(b0, n, [&](int b) __attribute__((always_inline)) { body(b, false_type{}); });
                } else {
                    lanes(b0, c - 1, [&](int b) __attribute__((always_inline)) { body(b, false_type{}); });
                    lanes(c + 1, n, [&](int b) __attribute__((always_inline)) { body(b, false_type{}); });
                }
            }
        }
        for (int b = b0; b <= n; ++b) {
            Z z(ok);
            const Sums8 S{L3[b], P4[b], M3[b], M4[b], F3[b], Q4[b], SF3[b], SQ4[b]};
            double c[NMETH] = {};
            z.add(complete8(KL, S, L.V1[b], L.D[b], L.D1[b], L.D2[b], c) != 0, Z_GEO);
            for (int m = MP2L3; m < NMETH; ++m) L.c[m][b] = c[m];
            z.done(zr, b, 0, 0);
        }
    }
    return ok == 0.0;
}

template <bool BEL, bool EN, bool DIAG>
bool block_jl(int i, int j, int a, Zero& zr) {
    using Z = LaneZ<DIAG>;
    const int b0 = a + 1, n = nbas;
    const int nv = nbas - nocc;
    Lanes& L = LN;
    const double ei = e[i], ej = e[j], ea = e[a];
    const double *rIA = TB->row(i, a), *rJA = TB->row(j, a);
    const long long offI = (long long)(i - 1) * nv - nocc - 1, offJ = (long long)(j - 1) * nv - nocc - 1;
    const double *Jab = over_b(JT, a), *Jib = over_b(JT, i), *Jjb = over_b(JT, j);
    const double *Kab = over_b(KT, a), *Kib = over_b(KT, i), *Kjb = over_b(KT, j);
    const double Jij = J(i, j), Jia = J(i, a), Jja = J(j, a), Kij = K(i, j), Kia = K(i, a), Kja = K(j, a);
    double ok = 1.0;
    for (int b = b0; b <= n; ++b) {
        Z z(ok);
        const double D = ej + ei - ea - e[b];
        const double v1 = rIA[offJ + b], v2 = rJA[offI + b];
        const double X = v2 * v2 + v1 * v1 - v1 * v2;
        double d1, d2;
        den_ijl(D, Jij, Jab[b], Jia, Jib[b], Jja, Jjb[b], Kij, Kab[b], Kia, Kib[b], Kja, Kjb[b], v1, v2, d1, d2, z);
        L.D[b] = D;
        L.V1[b] = v1;
        L.V2[b] = v2;
        L.D1[b] = d1;
        L.D2[b] = d2;
        L.mp2[b] = X / D;
        L.en2[b] = X / d1;
        L.en2s[b] = X / d2;
        z.add(D == 0.0, Z_MP);
        z.add(d1 == 0.0, Z_EN2);
        z.add(d2 == 0.0, Z_EN2S);
        z.done(zr, b, 0, 0);
    }
    if (CORR) {
        double *__restrict A1 = L.s[0], *__restrict A2 = L.s[1], *__restrict B = L.s[2];
        double *__restrict M1 = L.s[3], *__restrict M2 = L.s[4], *__restrict Bm = L.s[5];
        double *__restrict F1 = L.s[6], *__restrict F2 = L.s[7], *__restrict Bf = L.s[8];
        double *__restrict G1 = L.s[9], *__restrict G2 = L.s[10], *__restrict Bg = L.s[11];
        for (int m = 0; m < 12; ++m) std::fill(L.s[m] + b0, L.s[m] + n + 1, 0.0);
        const double* Dp = L.D;
        auto add = [&](int b, double s, double f, double dx, double u1, double u2, double d1x, double d2x,
                       Z& z) __attribute__((always_inline)) {
            add12<BEL, EN>(A1[b], A2[b], B[b], M1[b], M2[b], Bm[b], F1[b], F2[b], Bf[b], G1[b], G2[b], Bg[b], s, f, dx,
                           Dp[b], u1, u2, d1x, d2x, z);
        };
        for (int k = 1; k <= nocc; ++k) {
            const double ek = e[k];
            const double* rKA = TB->row(k, a);
            const long long offK = (long long)(k - 1) * nv - nocc - 1;
            const double *Jkb = over_b(JT, k), *Kkb = over_b(KT, k);
            const double Jka = J(k, a), Kka = K(k, a);
            if (k != i) {  // k replaces i: k,j -> a,b (for k = j: j,j -> a,b)
                const double f = F(i, k);
                const double Jkj = J(k, j), Kkj = K(k, j), Jjj = J(j, j);
                auto body = [&](int b, auto same) __attribute__((always_inline)) {
                    Z z(ok);
                    const double u1 = rKA[offJ + b], u2 = rJA[offK + b];
                    const double dx = Dp[b] - ei + ek;
                    double d1x = 0, d2x = 0;
                    if constexpr (EN) {
                        if constexpr (decltype(same)::value)
                            den_ikl(dx, Jjj, Jab[b], Jja, Jjb[b], Kja, Kjb[b], Kab[b], d1x, d2x);
                        else
                            den_ijl(dx, Jkj, Jab[b], Jka, Jkb[b], Jja, Jjb[b], Kkj, Kab[b], Kka, Kkb[b], Kja, Kjb[b], u1,
                                    u2, d1x, d2x, z);
                    }
                    add(b, -1.0, f, dx, u1, u2, d1x, d2x, z);
                    z.done(zr, b, i, k);
                };
                if (k == j)
                    lanes(b0, n, [&](int b) __attribute__((always_inline)) { body(b, true_type{}); });
                else
                    lanes(b0, n, [&](int b) __attribute__((always_inline)) { body(b, false_type{}); });
            }
            if (k != j) {  // k replaces j: i,k -> a,b (for k = i: i,i -> a,b)
                const double f = F(k, j);
                const double Jik = J(i, k), Kik = K(i, k), Jii = J(i, i);
                auto body = [&](int b, auto same) __attribute__((always_inline)) {
                    Z z(ok);
                    const double u1 = rIA[offK + b], u2 = rKA[offI + b];
                    const double dx = Dp[b] - ej + ek;
                    double d1x = 0, d2x = 0;
                    if constexpr (EN) {
                        if constexpr (decltype(same)::value)
                            den_ikl(dx, Jii, Jab[b], Jia, Jib[b], Kia, Kib[b], Kab[b], d1x, d2x);
                        else
                            den_ijl(dx, Jik, Jab[b], Jia, Jib[b], Jka, Jkb[b], Kik, Kab[b], Kia, Kib[b], Kka, Kkb[b], u1,
                                    u2, d1x, d2x, z);
                    }
                    add(b, -1.0, f, dx, u1, u2, d1x, d2x, z);
                    z.done(zr, b, j, k);
                };
                if (k == i)
                    lanes(b0, n, [&](int b) __attribute__((always_inline)) { body(b, true_type{}); });
                else
                    lanes(b0, n, [&](int b) __attribute__((always_inline)) { body(b, false_type{}); });
            }
        }
        for (int c = nocc + 1; c <= n; ++c) {
            const double ec = e[c];
            const double *rIC = TB->row(i, c), *rJC = TB->row(j, c);
            const double *Jcb = over_b(JT, c), *Kcb = over_b(KT, c), *Fcb = over_b(FT, c);
            const double Jic = J(i, c), Jjc = J(j, c), Kic = K(i, c), Kjc = K(j, c);
            if (c != a) {  // c replaces a: i,j -> c,b (for b = c: i,j -> b,b)
                const double f = F(c, a);
                auto body = [&](int b, auto jk) __attribute__((always_inline)) {
                    Z z(ok);
                    const double u1 = rIC[offJ + b], u2 = rJC[offI + b];
                    const double dx = ea + Dp[b] - ec;
                    double d1x = 0, d2x = 0;
                    if constexpr (EN) {
                        if constexpr (decltype(jk)::value)
                            den_ijk(dx, Jij, J(b, b), Jib[b], Jjb[b], Kib[b], Kjb[b], Kij, d1x, d2x);
                        else
                            den_ijl(dx, Jij, Jcb[b], Jic, Jib[b], Jjc, Jjb[b], Kij, Kcb[b], Kic, Kib[b], Kjc, Kjb[b], u1,
                                    u2, d1x, d2x, z);
                    }
                    add(b, 1.0, f, dx, u1, u2, d1x, d2x, z);
                    z.done(zr, b, a, c);
                };
                if (c < b0) {
                    lanes(b0, n, [&](int b) __attribute__((always_inline)) { body(b, false_type{}); });
                } else {
                    lanes(b0, c - 1, [&](int b) __attribute__((always_inline)) { body(b, false_type{}); });
                    body(c, true_type{});
                    lanes(c + 1, n, [&](int b) __attribute__((always_inline)) { body(b, false_type{}); });
                }
            }
            {  // c replaces b: i,j -> a,c (for c = a: i,j -> a,a)
                const double u1 = rIA[offJ + c], u2 = rIC[offJ + a];
                const double Jac = J(a, c), Kac = K(a, c), Jaa = J(a, a);
                auto body = [&](int b, auto jk) __attribute__((always_inline)) {
                    Z z(ok);
                    const double f = Fcb[b];
                    const double dx = e[b] + Dp[b] - ec;
                    double d1x = 0, d2x = 0;
                    if constexpr (EN) {
                        if constexpr (decltype(jk)::value)
                            den_ijk(dx, Jij, Jaa, Jia, Jja, Kia, Kja, Kij, d1x, d2x);
                        else
                            den_ijl(dx, Jij, Jac, Jia, Jic, Jja, Jjc, Kij, Kac, Kia, Kic, Kja, Kjc, u1, u2, d1x, d2x, z);
                    }
                    add(b, 1.0, f, dx, u1, u2, d1x, d2x, z);
                    z.done(zr, b, b, c);
                };
                if (c == a) {
                    lanes(b0, n, [&](int b) __attribute__((always_inline)) { body(b, true_type{}); });
                } else if (c < b0) {
                    lanes(b0, n, [&](int b) __attribute__((always_inline)) { body(b, false_type{}); });
                } else {
                    lanes(b0, c - 1, [&](int b) __attribute__((always_inline)) { body(b, false_type{}); });
                    lanes(c + 1, n, [&](int b) __attribute__((always_inline)) { body(b, false_type{}); });
                }
            }
        }
        for (int b = b0; b <= n; ++b) {
            Z z(ok);
            const double D = L.D[b], V1 = L.V1[b], V2 = L.V2[b], d1 = L.D1[b], d2 = L.D2[b];
            const double t1 = V1 / D, t2 = V2 / D;
            const double X = V2 * V2 + V1 * V1 - V1 * V2;
            const double l3 = A2[b] * t2 + A1[b] * t1;
            const double g = D - B[b];
            L.c[MP2L3][b] = l3;
            L.c[MP2P4][b] = X * B[b] / (D * D);
            L.c[MP2M3][b] = M2[b] * t2 + M1[b] * t1;
            L.c[MP2M4][b] = X * Bm[b] / (D * D);
            L.c[EN2F3][b] = (F2[b] * V2 + F1[b] * V1) * (1.0 / d1);
            L.c[EN2P4][b] = X * Bf[b] / (d1 * d1);
            L.c[EN2SF3][b] = (G2[b] * V2 + G1[b] * V1) * (1.0 / d2);
            L.c[EN2SP4][b] = X * Bg[b] / (d2 * d2);
            L.c[MP2G][b] = X / g;
            L.c[MP2G3][b] = l3 * (D / g);
            z.add(CF.geo & (g == 0.0), Z_GEO);
            z.done(zr, b, 0, 0);
        }
    }
    return ok == 0.0;
}

// Adds the pairs b = a+1..nbas of a finished block to the class sums, in order.
void add_block(int cls, int a) {
    const Lanes& L = LN;
    double c[NMETH];
    for (int b = a + 1; b <= nbas; ++b) {
        acc(cls, MP2, L.mp2[b]);
        acc(cls, EN2, L.en2[b]);
        acc(cls, EN2S, L.en2s[b]);
        if (CORR) {
            for (int m = MP2L3; m < NMETH; ++m) c[m] = L.c[m][b];
            add_corrections(cls, c);
        }
    }
}

template <bool BEL, bool EN>
void loop() {
    for (int i = 1; i <= nocc; ++i)
        for (int j = i; j <= nocc; ++j)
            for (int a = nocc + 1; a <= nbas; ++a) {
                Zero zr;
                if (i == j) {
                    pair_kk<BEL, EN>(i, a);
                    if (a < nbas && block_kl<BEL, EN, false>(i, a, zr)) {
                        block_kl<BEL, EN, true>(i, a, zr);
                        zero_denominator(i, i, a, zr.b, zr.from, zr.to, zero_name(zr.mask));
                    }
                    add_block(KL, a);
                } else {
                    pair_jk<BEL, EN>(i, j, a);
                    if (a < nbas && block_jl<BEL, EN, false>(i, j, a, zr)) {
                        block_jl<BEL, EN, true>(i, j, a, zr);
                        zero_denominator(i, j, a, zr.b, zr.from, zr.to, zero_name(zr.mask));
                    }
                    add_block(JL, a);
                }
            }
}

}  // namespace

void pair_loop(const OvTable& T, bool corrections, const CorrFlags& cf) {
    nocc = RUN.NOCC;
    nbas = RUN.NBAS;
    e = RUN.ORBEN;
    TB = &T;
    CF = cf;
    CORR = corrections;
    for (int q = 1; q <= nbas; ++q)
        for (int p = 1; p <= nbas; ++p) {
            FT[p][q] = RUN.FMO(p, q);
            JT[p][q] = RUN.COUL(p, q);
            KT[p][q] = RUN.EXCH(p, q);
        }
    const bool en = corrections && cf.en, bel = corrections && cf.belkor;
    if (bel && en)
        loop<true, true>();
    else if (bel)
        loop<true, false>();
    else if (en)
        loop<false, true>();
    else
        loop<false, false>();
}

void zero_denominator(int i, int j, int a, int b, int from, int to, const char* which) {
    support::write_free(std::cout, {" ZERO ", which, " DENOMINATOR IN THE PAIR I, J -> A, B: ", i, j, a, b});
    if (from != 0)
        support::write_free(std::cout, {" OF ITS NEIGHBOUR WHERE ORBITAL ", from, " IS REPLACED BY ", to});
    support::stop(" ZERO ENERGY DENOMINATOR ");
}

}  // namespace vastor
