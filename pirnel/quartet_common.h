#pragma once
// What the two-electron kernel files share: pair layouts and Hermite keys, the primitive
// pairs of a side with their Hermite expansion coefficients, and the contraction of one
// quartet into cartesian components. Private to quartets.cpp, quartet_pairs.cpp and
// quartet_contract.cpp.
#include <cmath>

#include "pirnel/kernels.h"
#include "pirnel/model.h"

namespace pirnel::detail {

// ---------------------------------------------------------------------------------------
// Capacities.

constexpr int LQ = LCARLIM;          // largest L of a quartet shell
constexpr int NCQ = (LQ + 1) * (LQ + 2) / 2;
constexpr int NT1 = 2 * LQ + 1;      // Hermite indices per direction of one pair
constexpr int NE = (LQ + 1) * (LQ + 1) * NT1;  // 1D expansion table of one direction

// Dense Hermite table of the quartet: R(t,u,v) at t*HS2 + u*HS + v.
constexpr int HS = LTOTMX + 1;
constexpr int HS2 = HS * HS;

constexpr int ncart(int L) { return (L + 1) * (L + 2) / 2; }

// Terms E_x E_y E_z of the component pairs of a pair of angular momenta (l1, l2).
constexpr int pair_terms(int l1, int l2) {
    int n = 0;
    for (int ax = 0; ax <= l1; ++ax)
        for (int ay = 0; ay <= l1 - ax; ++ay)
            for (int bx = 0; bx <= l2; ++bx)
                for (int by = 0; by <= l2 - bx; ++by)
                    n += (ax + bx + 1) * (ay + by + 1) * (l1 - ax - ay + l2 - bx - by + 1);
    return n;
}

constexpr int MAXTERM = pair_terms(LQ, LQ);
constexpr int NHQ = nherm(2 * LQ);  // Hermite list of the largest pair

constexpr int NPAIRMX = 4096;        // inner primitive pairs held at once
constexpr int COEFCAP = 1 << 18;     // their expansion coefficients
constexpr int NKMX = NCQ * NCQ;      // component pairs of one side
constexpr int QB = 128;              // primitive quartets per batch
static_assert(QB <= BOYS_BATCH);

// ---------------------------------------------------------------------------------------
// Layout of a shell pair of angular momenta (l1, l2): its cartesian component pairs,
// the Hermite indices of each and the Hermite list of order l1 + l2. Fixed, built once.

// One term of a component pair's expansion: E_x(ax,bx,t) E_y(ay,by,u) E_z(az,bz,v).
struct Term {
    int ex, ey, ez;  // positions in the three 1D tables
    int off;         // t*HS2 + u*HS + v in the dense table
    int h;           // position of (t,u,v) in the Hermite list of order l1 + l2
    int key;         // t*KEY2 + u*KEY1 + v, for the lists of the batch route
    double sign;     // (-1)^(t+u+v), applied on the ket side
};

struct PairLayout {
    int nc1 = 0, nc2 = 0, ncomp = 0, nterm = 0, nh = 0;
    int first[NCQ * NCQ + 1] = {};  // terms of component pair k: first[k] .. first[k+1]-1
    Term* term = nullptr;
    int* off = nullptr;   // Term::off, contiguous for the primitive-quartet loop
    int* comp = nullptr;  // component pair of each term
    int hoff[NHQ] = {};   // dense offset of Hermite list entry h
    int hkey[NHQ] = {};   // key of Hermite list entry h (orders up to HBATCH_N)
};

// The layout of every pair of angular momenta up to LQ, built on first use.
const PairLayout& layout(int l1, int l2);

// Small keys of Hermite indices up to the order of the batch route: the key of a sum of
// two indices is the sum of their keys, and KEYS.pos[N][key] is the position in the list
// of order N.
constexpr int KEY1 = HBATCH_N + 1;
constexpr int KEY2 = KEY1 * KEY1;

constexpr int hermite_position(int t, int u, int v, int n) {
    int h = 0;
    for (int tt = 0; tt < t; ++tt) h += (n - tt + 1) * (n - tt + 2) / 2;
    for (int uu = 0; uu < u; ++uu) h += n - t - uu + 1;
    return h + v;
}

struct KeyTable {
    int pos[HBATCH_N + 1][KEY2 * KEY1];
};

constexpr KeyTable make_keys() {
    KeyTable k{};
    for (int n = 0; n <= HBATCH_N; ++n)
        for (int t = 0; t <= n; ++t)
            for (int u = 0; u <= n - t; ++u)
                for (int v = 0; v <= n - t - u; ++v) k.pos[n][t * KEY2 + u * KEY1 + v] = hermite_position(t, u, v, n);
    return k;
}

inline constexpr KeyTable KEYS = make_keys();

// ---------------------------------------------------------------------------------------
// Primitive pairs.

// One side of the quartet: shells on centres A and B, their primitives ip1..ip1+np1-1 and
// ip2..ip2+np2-1 in the basis's lists of exponents and contraction coefficients.
struct Side {
    const double* A;
    const double* B;
    const double* EXPN;
    const double* COEF;
    int l1, l2;
    int ip1, np1, ip2, np2;
    double AB[3];
    double ab2;
    bool ket;
};

inline Side make_side(const BasisModel& bas, const double* A, const double* B, int l1, int l2, int ip1, int np1,
                      int ip2, int np2, bool ket) {
    Side s{A, B, bas.EXPN, bas.COEF, l1, l2, ip1, np1, ip2, np2, {}, 0.0, ket};
    for (int k = 0; k < 3; ++k) {
        s.AB[k] = A[k] - B[k];
        s.ab2 += s.AB[k] * s.AB[k];
    }
    return s;
}

inline Side bra_side(const Quartet& q, const BasisModel& bas) {
    return make_side(bas, q.CENA, q.CENB, q.LA, q.LB, q.IPA, q.NPA, q.IPB, q.NPB, false);
}

inline Side ket_side(const Quartet& q, const BasisModel& bas) {
    return make_side(bas, q.CENC, q.CEND, q.LC, q.LD, q.IPC, q.NPC, q.IPD, q.NPD, true);
}

// What the primitive pairs of a side depend on, to reuse them while the driver keeps a pair
// of shells (the bra stays for a whole run of kets). Sides of more primitives than the key
// holds are never reused.
constexpr int KEYPRIM = 32;
struct SideKey {
    bool valid = false;
    double A[3], B[3], factor;
    int l1, l2, ip1, np1, ip2, np2, chunk;
    bool ket;
    double ex[KEYPRIM], co[KEYPRIM];
};

// Exponent sum, product centre and contracted Gaussian product factor of primitive pair
// (i, j); false when the factor is exactly zero.
struct PrimPair {
    double p, P[3], c, a, b;
};

inline bool prim_pair(const Side& s, int i, int j, PrimPair& q) {
    const double a = s.EXPN[i], b = s.EXPN[j];
    q.a = a;
    q.b = b;
    q.p = a + b;
    const double mu = a * b / q.p;
    q.c = s.COEF[i] * s.COEF[j] * std::exp(-mu * s.ab2);
    if (q.c == 0.0) return false;
    for (int k = 0; k < 3; ++k) q.P[k] = (a * s.A[k] + b * s.B[k]) / q.p;
    return true;
}

// 1D Hermite expansion coefficients of the pair for the three directions:
// E[d][(i*(LQ+1)+j)*NT1 + t], i <= l1, j <= l2, t <= i+j.
void expansion(const Side& s, const PrimPair& q, double E[3][NE]);

// The products E_x E_y E_z of every term of the pair, times the ket sign and a factor.
inline void term_coefficients(const PairLayout& L, bool ket, double fac, const double E[3][NE],
                              double* coef) {
    const Term* t = L.term;
    if (ket) {
        for (int m = 0; m < L.nterm; ++m)
            coef[m] = fac * t[m].sign * E[0][t[m].ex] * E[1][t[m].ey] * E[2][t[m].ez];
    } else {
        for (int m = 0; m < L.nterm; ++m) coef[m] = fac * E[0][t[m].ex] * E[1][t[m].ey] * E[2][t[m].ez];
    }
}

// Inner primitive pairs, one array per quantity; the expansion coefficient of term m of
// pair n at coef[m*stride + n], so that a term runs contiguously over the pairs.
struct InnerPairs {
    SideKey key;
    int n = 0, stride = 0;
    double p[NPAIRMX], Px[NPAIRMX], Py[NPAIRMX], Pz[NPAIRMX], c[NPAIRMX];  // c: factor over exponent sum
    double coef[COEFCAP];
};

// Outer primitive pairs with their expansion coefficients (pair n, term m at
// coef[n*nterm + m]), when they fit.
struct OuterPairs {
    SideKey key;
    int n = 0;
    PrimPair pr[NPAIRMX];
    double ofac[NPAIRMX];  // factor times 2 pi^(5/2) over exponent sum
    double coef[COEFCAP];
};

// Fills in with inner primitive pairs chunk .. chunk+stride-1 of a side, unless it holds
// them from the previous quartet.
void inner_pairs(InnerPairs& in, const Side& si, const PairLayout& Li, int chunk, int stride);

// Fills out with the primitive pairs of a side, unless it holds them already.
void outer_pairs(OuterPairs& out, const Side& so, const PairLayout& Lo, double twopi52);

// ---------------------------------------------------------------------------------------
// Contraction.

// A batch of primitive quartets: outer pairs g = 0..ng-1, each with inner pairs n0..n1-1,
// quartet q = g*(n1-n0) + n - n0.
struct Batch {
    int ng = 0;
    PrimPair outer[QB];
    double ofac[QB];
    const double* ocoef[QB];  // expansion coefficients of the outer pair, or none yet
    double PQ[3][QB], T[QB], pref[QB], m2r[QB];
    double F[LTOTMX + 2][QB];       // Boys values, then scaled by (-2 rho)^n and the prefactor
    double R[nherm(HBATCH_N)][QB];  // Hermite list up to order HBATCH_N; R(0,0,0) is F[0]
    double work[hermite_work(HBATCH_N, QB)];
};

// Working storage of the quartet routines, kept from quartet to quartet: the primitive
// pairs of the sides last seen, the batch, the partial sums, and the cartesian integrals
// of the quartet, ZT[kab*nkcd + kcd], ka, kb, kc, kd in cartesian order, first shell
// outermost.
struct QuartetWork {
    InnerPairs inner;
    OuterPairs outer;
    Batch batch;
    double XH[NKMX * NHQ];   // inner component pair x outer Hermite index
    double ZC[NKMX * NKMX];  // outer component pair x inner component pair
    double R3[HS * HS2];     // Hermite table of one primitive quartet, R(t,u,v) at t*HS2 + u*HS + v
    double hwork[hermite_work(LTOTMX, 1)];
    double ZT[NKMX * NKMX];
    double sph[2][NKMX * NKMX];  // ZT on its way to solid harmonics
    // ket primitive pairs of an (ss|ss) quartet; c: factor over exponent sum
    double ssp[NPAIRMX], ssP[3][NPAIRMX], ssc[NPAIRMX];
};

// Cartesian integrals of quartet q over the basis into w.ZT, summed over all primitive
// quartets.
void contract_quartet(const Quartet& q, const BasisModel& bas, QuartetWork& w);

}  // namespace pirnel::detail
