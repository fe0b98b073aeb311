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

// A square matrix by rows, 1-based: row x is contiguous in b, M[x][b] = M(x, b).
class Rows {
public:
    Rows(const Matrix& M, int n) : n1_(n + 1), v_(std::size_t(n + 1) * (n + 1)) {
        for (int q = 1; q <= n; ++q)
            for (int p = 1; p <= n; ++p) v_[std::size_t(p) * n1_ + q] = M(p, q);
    }
    const double* operator[](int x) const { return v_.data() + std::size_t(x) * n1_; }
    double operator()(int p, int q) const { return v_[std::size_t(p) * n1_ + q]; }

private:
    std::size_t n1_;
    std::vector<double> v_;
};

// What the loop reads: the orbitals, the (ov|ov) table, the Fock, Coulomb and exchange
// matrices, and which corrections it forms.
struct Input {
    int nocc, nbas;
    const double* e;  // orbital energies, 1-based
    const OvTable& T;
    CorrFlags cf;
    bool corr;  // the correction step runs
    Rows F, J, K;
    // (pq|rs) with p, r occupied and q, s virtual.
    double I(int p, int q, int r, int s) const { return T(p, q, r, s); }
};

// Per-lane arrays of one block, indexed by b (one set per run, on the stack of the loop).
struct Lanes {
    double D[NBASM + 1], V1[NBASM + 1], V2[NBASM + 1], D1[NBASM + 1], D2[NBASM + 1];
    double mp2[NBASM + 1], en2[NBASM + 1], en2s[NBASM + 1];
    // neighbour sums (KL uses the first eight of them as L3, P4, M3, M4, F3, Q4, SF3, SQ4)
    double s[12][NBASM + 1];
    // corrections of the pair per method
    double c[NMETH][NBASM + 1];
};

// The sums of the loop by method and class.
using ClassSums = double[NMETH][4];

// The first zero denominator of a block: its pair lane, neighbour and mask.
struct Zero {
    int b = 1 << 30, from = 0, to = 0, mask = 0;
    void note(int bb, int f, int t, int m) {
        if (m && bb < b) *this = Zero{bb, f, t, m};
    }
};

// Adds the completed corrections of one pair to the class sums.
inline void add_corrections(const CorrFlags& cf, int cls, const double* c, ClassSums& E) {
    E[MP2L3][cls] += c[MP2L3];
    E[MP2P4][cls] += c[MP2P4];
    if (cf.belkor) {
        E[MP2M3][cls] += c[MP2M3];
        E[MP2M4][cls] += c[MP2M4];
    }
    if (cf.geo) E[MP2G][cls] += c[MP2G];
    if (cf.geo3) E[MP2G3][cls] += c[MP2G3];
    if (cf.en) {
        E[EN2F3][cls] += c[EN2F3];
        E[EN2P4][cls] += c[EN2P4];
        E[EN2SF3][cls] += c[EN2SF3];
        E[EN2SP4][cls] += c[EN2SP4];
    }
}

// Completion of a pair of the classes KK, KL, JK from its eight sums; cls KK takes the
// MP amplitude in the third-order EN rows and den for both EN denominators. True when the
// geometric series has a zero denominator.
inline bool complete8(const CorrFlags& cf, int cls, const Sums8& S, double V, double D, double d1, double d2,
                      double* c) {
    const double t = V / D;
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
    return cf.geo && g == 0.0;
}

// Adds one neighbour to the eight sums of a pair; a zero denominator ends the run.
template <bool BEL, bool EN>
inline void add_neighbour(Sums8& S, double s, double m, double f, double dx, double D, double w, double d1x,
                          double d2x, int mask, int i, int j, int a, int from, int to) {
    Zeros<true> z{mask};
    add8<BEL, EN>(S.L3, S.P4, S.M3, S.M4, S.F3, S.Q4, S.SF3, S.SQ4, s, m, f, dx, D, w, d1x, d2x, z);
    if (z.mask) zero_denominator(i, j, a, a, from, to, zero_name(z.mask));
}

// ---- the pair b = a: classes KK (i = j) and JK (i < j), one pair at a time ----

template <bool BEL, bool EN>
void pair_kk(const Input& in, int i, int a, ClassSums& E) {
    const double* e = in.e;
    const Rows &F = in.F, &J = in.J, &K = in.K;
    const double D = e[i] + e[i] - e[a] - e[a];
    const double V = K(i, a);
    const double den = den_kk(D, J(i, i), J(a, a), J(i, a), K(i, a));
    if (D == 0.0) zero_denominator(i, i, a, a, 0, 0, "MP");
    if (den == 0.0) zero_denominator(i, i, a, a, 0, 0, "EN2");
    E[MP2][KK] += V * V / D;
    E[EN2][KK] += V * V / den;
    if (!in.corr) return;
    Sums8 S;
    double d1x = 0, d2x = 0;
    for (int k = 1; k <= in.nocc; ++k) {
        if (k == i) continue;
        const double dx = D - e[i] + e[k];
        if constexpr (EN) den_ijk(dx, J(i, k), J(a, a), J(i, a), J(k, a), K(i, a), K(k, a), K(i, k), d1x, d2x);
        add_neighbour<BEL, EN>(S, -1.0, 2.0, F(i, k), dx, D, in.I(i, a, k, a), d1x, d2x, 0, i, i, a, i, k);
    }
    for (int c = in.nocc + 1; c <= in.nbas; ++c) {
        if (c == a) continue;
        const double dx = e[a] + D - e[c];
        if constexpr (EN) den_ikl(dx, J(i, i), J(a, c), J(i, a), J(i, c), K(i, a), K(i, c), K(a, c), d1x, d2x);
        add_neighbour<BEL, EN>(S, 1.0, 2.0, F(a, c), dx, D, in.I(i, a, i, c), d1x, d2x, 0, i, i, a, a, c);
    }
    double c[NMETH] = {};
    if (complete8(in.cf, KK, S, V, D, den, den, c)) zero_denominator(i, i, a, a, 0, 0, "GEOMETRIC-SERIES");
    add_corrections(in.cf, KK, c, E);
}

template <bool BEL, bool EN>
void pair_jk(const Input& in, int i, int j, int a, ClassSums& E) {
    const double* e = in.e;
    const Rows &F = in.F, &J = in.J, &K = in.K;
    const double D = e[i] + e[j] - e[a] - e[a];
    const double V = in.I(i, a, j, a);
    const double t = V / D;
    double d1, d2;
    den_ijk(D, J(i, j), J(a, a), J(i, a), J(j, a), K(i, a), K(j, a), K(i, j), d1, d2);
    if (D == 0.0) zero_denominator(i, j, a, a, 0, 0, "MP");
    if (d1 == 0.0) zero_denominator(i, j, a, a, 0, 0, "EN2");
    if (d2 == 0.0) zero_denominator(i, j, a, a, 0, 0, "EN2S");
    E[MP2][JK] += V * t;
    E[EN2][JK] += V * V / d1;
    E[EN2S][JK] += V * V / d2;
    if (!in.corr) return;
    Sums8 S;
    double d1x = 0, d2x = 0;
    // k replaces the occupied orbital `from` of i,j: the pair p,q -> a,a keeps `kept`
    auto occupied = [&](int p, int q, int kept, int from, int k, double f) {
        const double dx = D - e[from] + e[k];
        if constexpr (EN) {
            if (p == q)
                d1x = d2x = den_kk(dx, J(p, p), J(a, a), J(p, a), K(p, a));
            else
                den_ijk(dx, J(p, q), J(a, a), J(p, a), J(q, a), K(p, a), K(q, a), K(p, q), d1x, d2x);
        }
        add_neighbour<BEL, EN>(S, -1.0, 1.0, f, dx, D, in.I(kept, a, k, a), d1x, d2x, 0, i, j, a, from, k);
    };
    for (int k = 1; k <= in.nocc; ++k) {
        if (k != i) occupied(k, j, j, i, k, F(i, k));
        if (k != j) occupied(i, k, i, j, k, F(k, j));
    }
    for (int c = in.nocc + 1; c <= in.nbas; ++c) {
        if (c == a) continue;  // c replaces a: i,j -> a,c
        const double dx = e[a] + D - e[c];
        const double u1 = in.I(i, a, j, c), u2 = in.I(i, c, j, a);
        Zeros<true> z;
        if constexpr (EN)
            den_ijl(dx, J(i, j), J(a, c), J(i, a), J(i, c), J(j, a), J(j, c), K(i, j), K(a, c), K(i, a), K(i, c),
                    K(j, a), K(j, c), u1, u2, d1x, d2x, z);
        add_neighbour<BEL, EN>(S, 1.0, 2.0, F(c, a), dx, D, u2 + u1, d1x, d2x, z.mask, i, j, a, a, c);
    }
    double c[NMETH] = {};
    if (complete8(in.cf, JK, S, V, D, d1, d2, c)) zero_denominator(i, j, a, a, 0, 0, "GEOMETRIC-SERIES");
    add_corrections(in.cf, JK, c, E);
}

// ---- the pairs b > a: classes KL (i = j) and JL (i < j), all b of a block at once ----

// Runs body(b) for b = lo..hi.
template <class Body>
[[gnu::always_inline]] inline void lanes(int lo, int hi, Body&& body) {
    for (int b = lo; b <= hi; ++b) body(b);
}

// Runs body(b, false) for b = lo..hi, but body(c, true) for b = c.
template <class Body>
[[gnu::always_inline]] inline void lanes_at(int lo, int hi, int c, Body&& body) {
    auto plain = [&](int b) __attribute__((always_inline)) { body(b, std::false_type{}); };
    if (c < lo) {
        lanes(lo, hi, plain);
    } else {
        lanes(lo, c - 1, plain);
        body(c, std::true_type{});
        lanes(c + 1, hi, plain);
    }
}

// Runs body(b, same) for b = lo..hi, same as a type.
template <class Body>
[[gnu::always_inline]] inline void lanes_as(int lo, int hi, bool same, Body&& body) {
    if (same)
        lanes(lo, hi, [&](int b) __attribute__((always_inline)) { body(b, std::true_type{}); });
    else
        lanes(lo, hi, [&](int b) __attribute__((always_inline)) { body(b, std::false_type{}); });
}

// Runs body(b, false) for b = lo..hi but c, or body(b, true) for all of them when all is set.
template <class Body>
[[gnu::always_inline]] inline void lanes_but(int lo, int hi, int c, bool all, Body&& body) {
    auto plain = [&](int b) __attribute__((always_inline)) { body(b, std::false_type{}); };
    if (all) {
        lanes_as(lo, hi, true, body);
    } else if (c < lo) {
        lanes(lo, hi, plain);
    } else {
        lanes(lo, c - 1, plain);
        lanes(c + 1, hi, plain);
    }
}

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

// Completes the pairs b = b0..n of a KL block from their eight sums; ok falls at a zero.
template <bool DIAG>
double complete_kl(const CorrFlags& cf, Lanes& L, int b0, int n, double ok, Zero& zr) {
    const double *L3 = L.s[0], *P4 = L.s[1], *M3 = L.s[2], *M4 = L.s[3];
    const double *F3 = L.s[4], *Q4 = L.s[5], *SF3 = L.s[6], *SQ4 = L.s[7];
    for (int b = b0; b <= n; ++b) {
        LaneZ<DIAG> z(ok);
        const Sums8 S{L3[b], P4[b], M3[b], M4[b], F3[b], Q4[b], SF3[b], SQ4[b]};
        double c[NMETH] = {};
        z.add(complete8(cf, KL, S, L.V1[b], L.D[b], L.D1[b], L.D2[b], c), Z_GEO);
        for (int m = MP2L3; m < NMETH; ++m) L.c[m][b] = c[m];
        z.done(zr, b, 0, 0);
    }
    return ok;
}

// Completes the pairs b = b0..n of a JL block from their twelve sums; ok falls at a zero.
template <bool DIAG>
double complete_jl(const CorrFlags& cf, Lanes& L, int b0, int n, double ok, Zero& zr) {
    const double *A1 = L.s[0], *A2 = L.s[1], *B = L.s[2], *M1 = L.s[3], *M2 = L.s[4], *Bm = L.s[5];
    const double *F1 = L.s[6], *F2 = L.s[7], *Bf = L.s[8], *G1 = L.s[9], *G2 = L.s[10], *Bg = L.s[11];
    for (int b = b0; b <= n; ++b) {
        LaneZ<DIAG> z(ok);
        const double D = L.D[b], v1 = L.V1[b], v2 = L.V2[b], d1 = L.D1[b], d2 = L.D2[b];
        const double t1 = v1 / D, t2 = v2 / D;
        const double X = v2 * v2 + v1 * v1 - v1 * v2;
        const double l3 = A2[b] * t2 + A1[b] * t1;
        const double g = D - B[b];
        L.c[MP2L3][b] = l3;
        L.c[MP2P4][b] = X * B[b] / (D * D);
        L.c[MP2M3][b] = M2[b] * t2 + M1[b] * t1;
        L.c[MP2M4][b] = X * Bm[b] / (D * D);
        L.c[EN2F3][b] = (F2[b] * v2 + F1[b] * v1) * (1.0 / d1);
        L.c[EN2P4][b] = X * Bf[b] / (d1 * d1);
        L.c[EN2SF3][b] = (G2[b] * v2 + G1[b] * v1) * (1.0 / d2);
        L.c[EN2SP4][b] = X * Bg[b] / (d2 * d2);
        L.c[MP2G][b] = X / g;
        L.c[MP2G3][b] = l3 * (D / g);
        z.add(cf.geo & (g == 0.0), Z_GEO);
        z.done(zr, b, 0, 0);
    }
    return ok;
}

template <bool BEL, bool EN, bool DIAG>
bool block_kl(const Input& in, int i, int a, Lanes& L, Zero& zr) {
    using Z = LaneZ<DIAG>;
    const int b0 = a + 1, n = in.nbas, nocc = in.nocc;
    const int nv = n - nocc;
    const double* e = in.e;
    const Rows &F = in.F, &J = in.J, &K = in.K;
    const double ei = e[i], ea = e[a];
    const double* rIA = in.T.row(i, a);
    const long long offI = (long long)(i - 1) * nv - nocc - 1;  // ov(i, b) = offI + b
    const double *Jab = J[a], *Jib = J[i], *Kab = K[a], *Kib = K[i];
    const double Jii = J(i, i), Jia = J(i, a), Kia = K(i, a);
    double *Dp = L.D, *V1 = L.V1, *D1 = L.D1, *D2 = L.D2, *mp2 = L.mp2, *en2 = L.en2, *en2s = L.en2s;
    double ok = 1.0;
    for (int b = b0; b <= n; ++b) {
        Z z(ok);
        const double D = ei + ei - ea - e[b];
        const double V = rIA[offI + b];
        const double t = V / D;
        double d1, d2;
        den_ikl(D, Jii, Jab[b], Jia, Jib[b], Kia, Kib[b], Kab[b], d1, d2);
        Dp[b] = D;
        V1[b] = V;
        D1[b] = d1;
        D2[b] = d2;
        mp2[b] = t * V;
        en2[b] = V * V / d1;
        en2s[b] = V * V / d2;
        z.add(D == 0.0, Z_MP);
        z.add(d1 == 0.0, Z_EN2);
        z.add(d2 == 0.0, Z_EN2S);
        z.done(zr, b, 0, 0);
    }
    if (!in.corr) return ok == 0.0;
    double *__restrict L3 = L.s[0], *__restrict P4 = L.s[1], *__restrict M3 = L.s[2], *__restrict M4 = L.s[3];
    double *__restrict F3 = L.s[4], *__restrict Q4 = L.s[5], *__restrict SF3 = L.s[6], *__restrict SQ4 = L.s[7];
    for (int m = 0; m < 8; ++m) std::fill(L.s[m] + b0, L.s[m] + n + 1, 0.0);
    auto add = [&](int b, double s, double m, double f, double dx, double w, double d1x, double d2x,
                   Z& z) __attribute__((always_inline)) {
        add8<BEL, EN>(L3[b], P4[b], M3[b], M4[b], F3[b], Q4[b], SF3[b], SQ4[b], s, m, f, dx, Dp[b], w, d1x, d2x, z);
    };
    for (int k = 1; k <= nocc; ++k) {
        if (k == i) continue;  // k replaces i: i,k -> a,b
        const double f = F(i, k), ek = e[k];
        const double* rKA = in.T.row(k, a);
        const long long offK = (long long)(k - 1) * nv - nocc - 1;
        const double *Jkb = J[k], *Kkb = K[k];
        const double Jik = J(i, k), Jka = J(k, a), Kik = K(i, k), Kka = K(k, a);
        for (int b = b0; b <= n; ++b) {
            Z z(ok);
            const double w1 = rIA[offK + b], w2 = rKA[offI + b];
            const double dx = Dp[b] - ei + ek;
            double d1x = 0, d2x = 0;
            if constexpr (EN)
                den_ijl(dx, Jik, Jab[b], Jia, Jib[b], Jka, Jkb[b], Kik, Kab[b], Kia, Kib[b], Kka, Kkb[b], w1, w2, d1x,
                        d2x, z);
            add(b, -1.0, 2.0, f, dx, w1 + w2, d1x, d2x, z);
            z.done(zr, b, i, k);
        }
    }
    for (int c = nocc + 1; c <= n; ++c) {
        const double ec = e[c];
        const double* rIC = in.T.row(i, c);
        const double *Jcb = J[c], *Kcb = K[c], *Fcb = F[c];
        const double Jic = J(i, c), Kic = K(i, c);
        if (c != a) {  // c replaces a: i,i -> c,b (for b = c: i,i -> b,b)
            const double f = F(c, a);
            lanes_at(b0, n, c, [&](int b, auto kk) __attribute__((always_inline)) {
                Z z(ok);
                const double dx = ea + Dp[b] - ec;
                double d1x = 0, d2x = 0;
                if constexpr (EN) {
                    if constexpr (decltype(kk)::value)
                        d1x = d2x = den_kk(dx, Jii, J(b, b), Jib[b], Kib[b]);
                    else
                        den_ikl(dx, Jii, Jcb[b], Jic, Jib[b], Kic, Kib[b], Kcb[b], d1x, d2x);
                }
                add(b, 1.0, 1.0, f, dx, rIC[offI + b], d1x, d2x, z);
                z.done(zr, b, a, c);
            });
        }
        // c replaces b: i,i -> a,c (for c = a: i,i -> a,a)
        const double w = rIA[offI + c];
        const double Jac = J(a, c), Kac = K(a, c), Jaa = J(a, a);
        lanes_but(b0, n, c, c == a, [&](int b, auto kk) __attribute__((always_inline)) {
            Z z(ok);
            const double dx = e[b] + Dp[b] - ec;
            double d1x = 0, d2x = 0;
            if constexpr (EN) {
                if constexpr (decltype(kk)::value)
                    d1x = d2x = den_kk(dx, Jii, Jaa, Jia, Kia);
                else
                    den_ikl(dx, Jii, Jac, Jia, Jic, Kia, Kic, Kac, d1x, d2x);
            }
            add(b, 1.0, 1.0, Fcb[b], dx, w, d1x, d2x, z);
            z.done(zr, b, b, c);
        });
    }
    ok = complete_kl<DIAG>(in.cf, L, b0, n, ok, zr);
    return ok == 0.0;
}

template <bool BEL, bool EN, bool DIAG>
bool block_jl(const Input& in, int i, int j, int a, Lanes& L, Zero& zr) {
    using Z = LaneZ<DIAG>;
    const int b0 = a + 1, n = in.nbas, nocc = in.nocc;
    const int nv = n - nocc;
    const double* e = in.e;
    const Rows &F = in.F, &J = in.J, &K = in.K;
    const double ei = e[i], ej = e[j], ea = e[a];
    const double *rIA = in.T.row(i, a), *rJA = in.T.row(j, a);
    const long long offI = (long long)(i - 1) * nv - nocc - 1, offJ = (long long)(j - 1) * nv - nocc - 1;
    const double *Jab = J[a], *Jib = J[i], *Jjb = J[j];
    const double *Kab = K[a], *Kib = K[i], *Kjb = K[j];
    const double Jij = J(i, j), Jia = J(i, a), Jja = J(j, a), Kij = K(i, j), Kia = K(i, a), Kja = K(j, a);
    double *Dp = L.D, *V1 = L.V1, *V2 = L.V2, *D1 = L.D1, *D2 = L.D2, *mp2 = L.mp2, *en2 = L.en2, *en2s = L.en2s;
    double ok = 1.0;
    for (int b = b0; b <= n; ++b) {
        Z z(ok);
        const double D = ej + ei - ea - e[b];
        const double v1 = rIA[offJ + b], v2 = rJA[offI + b];
        const double X = v2 * v2 + v1 * v1 - v1 * v2;
        double d1, d2;
        den_ijl(D, Jij, Jab[b], Jia, Jib[b], Jja, Jjb[b], Kij, Kab[b], Kia, Kib[b], Kja, Kjb[b], v1, v2, d1, d2, z);
        Dp[b] = D;
        V1[b] = v1;
        V2[b] = v2;
        D1[b] = d1;
        D2[b] = d2;
        mp2[b] = X / D;
        en2[b] = X / d1;
        en2s[b] = X / d2;
        z.add(D == 0.0, Z_MP);
        z.add(d1 == 0.0, Z_EN2);
        z.add(d2 == 0.0, Z_EN2S);
        z.done(zr, b, 0, 0);
    }
    if (!in.corr) return ok == 0.0;
    double *__restrict A1 = L.s[0], *__restrict A2 = L.s[1], *__restrict B = L.s[2];
    double *__restrict M1 = L.s[3], *__restrict M2 = L.s[4], *__restrict Bm = L.s[5];
    double *__restrict F1 = L.s[6], *__restrict F2 = L.s[7], *__restrict Bf = L.s[8];
    double *__restrict G1 = L.s[9], *__restrict G2 = L.s[10], *__restrict Bg = L.s[11];
    for (int m = 0; m < 12; ++m) std::fill(L.s[m] + b0, L.s[m] + n + 1, 0.0);
    auto add = [&](int b, double s, double f, double dx, double u1, double u2, double d1x, double d2x,
                   Z& z) __attribute__((always_inline)) {
        add12<BEL, EN>(A1[b], A2[b], B[b], M1[b], M2[b], Bm[b], F1[b], F2[b], Bf[b], G1[b], G2[b], Bg[b], s, f, dx,
                       Dp[b], u1, u2, d1x, d2x, z);
    };
    // k replaces the occupied orbital `from` of i,j: the pair p,q -> a,b (for p = q: p,p -> a,b)
    auto occupied = [&](int p, int q, int from, int k, double f) __attribute__((always_inline)) {
        const double ek = e[k], ef = e[from];
        const double *rPA = in.T.row(p, a), *rQA = in.T.row(q, a);
        const long long offP = (long long)(p - 1) * nv - nocc - 1, offQ = (long long)(q - 1) * nv - nocc - 1;
        const double *Jpb = J[p], *Jqb = J[q], *Kpb = K[p], *Kqb = K[q];
        const double Jpq = J(p, q), Jpa = J(p, a), Jqa = J(q, a), Kpq = K(p, q), Kpa = K(p, a), Kqa = K(q, a);
        const double Jpp = J(p, p);
        auto body = [&](int b, auto same) __attribute__((always_inline)) {
            Z z(ok);
            const double u1 = rPA[offQ + b], u2 = rQA[offP + b];
            const double dx = Dp[b] - ef + ek;
            double d1x = 0, d2x = 0;
            if constexpr (EN) {
                if constexpr (decltype(same)::value)
                    den_ikl(dx, Jpp, Jab[b], Jpa, Jpb[b], Kpa, Kpb[b], Kab[b], d1x, d2x);
                else
                    den_ijl(dx, Jpq, Jab[b], Jpa, Jpb[b], Jqa, Jqb[b], Kpq, Kab[b], Kpa, Kpb[b], Kqa, Kqb[b], u1, u2,
                            d1x, d2x, z);
            }
            add(b, -1.0, f, dx, u1, u2, d1x, d2x, z);
            z.done(zr, b, from, k);
        };
        lanes_as(b0, n, p == q, body);
    };
    for (int k = 1; k <= nocc; ++k) {
        if (k != i) occupied(k, j, i, k, F(i, k));
        if (k != j) occupied(i, k, j, k, F(k, j));
    }
    for (int c = nocc + 1; c <= n; ++c) {
        const double ec = e[c];
        const double *rIC = in.T.row(i, c), *rJC = in.T.row(j, c);
        const double *Jcb = J[c], *Kcb = K[c], *Fcb = F[c];
        const double Jic = J(i, c), Jjc = J(j, c), Kic = K(i, c), Kjc = K(j, c);
        if (c != a) {  // c replaces a: i,j -> c,b (for b = c: i,j -> b,b)
            const double f = F(c, a);
            lanes_at(b0, n, c, [&](int b, auto jk) __attribute__((always_inline)) {
                Z z(ok);
                const double u1 = rIC[offJ + b], u2 = rJC[offI + b];
                const double dx = ea + Dp[b] - ec;
                double d1x = 0, d2x = 0;
                if constexpr (EN) {
                    if constexpr (decltype(jk)::value)
                        den_ijk(dx, Jij, J(b, b), Jib[b], Jjb[b], Kib[b], Kjb[b], Kij, d1x, d2x);
                    else
                        den_ijl(dx, Jij, Jcb[b], Jic, Jib[b], Jjc, Jjb[b], Kij, Kcb[b], Kic, Kib[b], Kjc, Kjb[b], u1, u2,
                                d1x, d2x, z);
                }
                add(b, 1.0, f, dx, u1, u2, d1x, d2x, z);
                z.done(zr, b, a, c);
            });
        }
        // c replaces b: i,j -> a,c (for c = a: i,j -> a,a)
        const double u1 = rIA[offJ + c], u2 = rIC[offJ + a];
        const double Jac = J(a, c), Kac = K(a, c), Jaa = J(a, a);
        lanes_but(b0, n, c, c == a, [&](int b, auto jk) __attribute__((always_inline)) {
            Z z(ok);
            const double dx = e[b] + Dp[b] - ec;
            double d1x = 0, d2x = 0;
            if constexpr (EN) {
                if constexpr (decltype(jk)::value)
                    den_ijk(dx, Jij, Jaa, Jia, Jja, Kia, Kja, Kij, d1x, d2x);
                else
                    den_ijl(dx, Jij, Jac, Jia, Jic, Jja, Jjc, Kij, Kac, Kia, Kic, Kja, Kjc, u1, u2, d1x, d2x, z);
            }
            add(b, 1.0, Fcb[b], dx, u1, u2, d1x, d2x, z);
            z.done(zr, b, b, c);
        });
    }
    ok = complete_jl<DIAG>(in.cf, L, b0, n, ok, zr);
    return ok == 0.0;
}

// Adds the pairs b = a+1..nbas of a finished block to the class sums, in order.
void add_block(const Input& in, const Lanes& L, int cls, int a, ClassSums& E) {
    double c[NMETH];
    for (int b = a + 1; b <= in.nbas; ++b) {
        E[MP2][cls] += L.mp2[b];
        E[EN2][cls] += L.en2[b];
        E[EN2S][cls] += L.en2s[b];
        if (in.corr) {
            for (int m = MP2L3; m < NMETH; ++m) c[m] = L.c[m][b];
            add_corrections(in.cf, cls, c, E);
        }
    }
}

template <bool BEL, bool EN>
void loop(const Input& in, ClassSums& E) {
    Lanes L;
    for (int i = 1; i <= in.nocc; ++i)
        for (int j = i; j <= in.nocc; ++j)
            for (int a = in.nocc + 1; a <= in.nbas; ++a) {
                Zero zr;
                if (i == j) {
                    pair_kk<BEL, EN>(in, i, a, E);
                    if (a < in.nbas && block_kl<BEL, EN, false>(in, i, a, L, zr)) {
                        block_kl<BEL, EN, true>(in, i, a, L, zr);
                        zero_denominator(i, i, a, zr.b, zr.from, zr.to, zero_name(zr.mask));
                    }
                    add_block(in, L, KL, a, E);
                } else {
                    pair_jk<BEL, EN>(in, i, j, a, E);
                    if (a < in.nbas && block_jl<BEL, EN, false>(in, i, j, a, L, zr)) {
                        block_jl<BEL, EN, true>(in, i, j, a, L, zr);
                        zero_denominator(i, j, a, zr.b, zr.from, zr.to, zero_name(zr.mask));
                    }
                    add_block(in, L, JL, a, E);
                }
            }
}

}  // namespace

void pair_loop(const RunData& run, const OvTable& T, bool corrections, const CorrFlags& cf,
               double (&E)[NMETH][4]) {
    const int n = run.NBAS;
    const Input in{run.NOCC, n, run.ORBEN, T, cf, corrections, Rows(run.FMO, n), Rows(run.COUL, n), Rows(run.EXCH, n)};
    const bool en = corrections && cf.en, bel = corrections && cf.belkor;
    if (bel && en)
        loop<true, true>(in, E);
    else if (bel)
        loop<true, false>(in, E);
    else if (en)
        loop<false, true>(in, E);
    else
        loop<false, false>(in, E);
}

void zero_denominator(int i, int j, int a, int b, int from, int to, const char* which) {
    support::write_free(std::cout, {" ZERO ", which, " DENOMINATOR IN THE PAIR I, J -> A, B: ", i, j, a, b});
    if (from != 0)
        support::write_free(std::cout, {" OF ITS NEIGHBOUR WHERE ORBITAL ", from, " IS REPLACED BY ", to});
    support::stop(" ZERO ENERGY DENOMINATOR ");
}

}  // namespace vastor
