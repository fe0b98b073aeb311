// Two-electron repulsion integrals of one shell quartet, McMurchie-Davidson scheme:
// Boys values -> Hermite table R(t,u,v) -> Hermite expansions of the bra and the ket
// pair -> contraction over primitives -> real solid harmonics.
//
// The Hermite expansion coefficients E of a primitive pair (the transfer recursion in
// closed form) depend only on that pair, so they are formed once per primitive pair and
// not once per primitive quartet. The inner pair's expansion is applied for every
// primitive quartet; the outer pair's expansion is linear and is applied once per outer
// primitive pair, after the sum over the inner primitives. Which pair is inner is chosen
// per quartet by operation count. A primitive pair whose Gaussian product factor is
// exactly zero contributes exactly nothing and is passed over.
//
// The primitive quartets run in batches (outer pairs times inner pairs): geometry, Boys
// values and their scaling are lists over the batch; up to total L = 4 the Hermite tables
// are rows over the batch too, and the inner expansion is a dot product over the inner
// pairs. The primitive pairs of a side are kept while the driver keeps its two shells.
#include <cmath>
#include <string>

#include "pirnel/boys.h"
#include "pirnel/kernels.h"
#include "pirnel/pirnel.h"
#include "support/stop.h"

namespace pirnel {

namespace {

// ---------------------------------------------------------------------------------------
// Layout of a shell pair of angular momenta (l1, l2): its cartesian component pairs,
// the Hermite indices of each and the Hermite list of order l1 + l2. Fixed, built once.

constexpr int LQ = LCARLIM;          // largest L of a quartet shell
constexpr int NCQ = (LQ + 1) * (LQ + 2) / 2;
constexpr int NT1 = 2 * LQ + 1;      // Hermite indices per direction of one pair
constexpr int NE = (LQ + 1) * (LQ + 1) * NT1;  // 1D expansion table of one direction

// Dense Hermite table of the quartet: R(t,u,v) at t*HS2 + u*HS + v.
constexpr int HS = LTOTMX + 1;
constexpr int HS2 = HS * HS;

constexpr int ncart(int L) { return (L + 1) * (L + 2) / 2; }

constexpr int pair_terms(int l1, int l2) {
    int n = 0;
    for (int ax = 0; ax <= l1; ++ax)
        for (int ay = 0; ay <= l1 - ax; ++ay)
            for (int bx = 0; bx <= l2; ++bx)
                for (int by = 0; by <= l2 - bx; ++by)
                    n += (ax + bx + 1) * (ay + by + 1) * (l1 - ax - ay + l2 - bx - by + 1);
    return n;
}

constexpr int all_terms() {
    int n = 0;
    for (int l1 = 0; l1 <= LQ; ++l1)
        for (int l2 = 0; l2 <= LQ; ++l2) n += pair_terms(l1, l2);
    return n;
}

constexpr int MAXTERM = pair_terms(LQ, LQ);
constexpr int NHQ = nherm(2 * LQ);  // Hermite list of the largest pair

// One term of a component pair's expansion: E_x(ax,bx,t) E_y(ay,by,u) E_z(az,bz,v).
struct Term {
    int ex, ey, ez;  // positions in the three 1D tables
    int off;         // t*HS2 + u*HS + v in the dense table
    int h;           // position of (t,u,v) in the Hermite list of order l1 + l2
    int key;         // t*KEY2 + u*KEY1 + v, for the lists of the batch route
    double sign;     // (-1)^(t+u+v), applied on the ket side
};

Term TERMPOOL[all_terms()];
int OFFPOOL[all_terms()];   // Term::off, contiguous for the primitive-quartet loop
int COMPPOOL[all_terms()];  // component pair of each term

struct PairLayout {
    bool built = false;
    int nc1 = 0, nc2 = 0, ncomp = 0, nterm = 0, nh = 0;
    int first[NCQ * NCQ + 1] = {};  // terms of component pair k: first[k] .. first[k+1]-1
    Term* term = nullptr;
    int* off = nullptr;
    int* comp = nullptr;
    int hoff[NHQ] = {};  // dense offset of Hermite list entry h
    int hkey[NHQ] = {};  // key of Hermite list entry h (orders up to HBATCH_N)
};

// Small keys of Hermite indices up to the order of the batch route: the key of a sum of
// two indices is the sum of their keys, and KEYPOS[N][key] is the position in the list of
// order N (KEYS below).
constexpr int KEY1 = HBATCH_N + 1;
constexpr int KEY2 = KEY1 * KEY1;

PairLayout LAYOUT[LQ + 1][LQ + 1];
int TERMUSED = 0;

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

constexpr KeyTable KEYS = make_keys();

const PairLayout& layout(int l1, int l2) {
    PairLayout& L = LAYOUT[l1][l2];
    if (L.built) return L;
    const int n = l1 + l2;
    L.nc1 = ncart(l1);
    L.nc2 = ncart(l2);
    L.ncomp = L.nc1 * L.nc2;
    L.nh = nherm(n);
    L.term = TERMPOOL + TERMUSED;
    L.off = OFFPOOL + TERMUSED;
    L.comp = COMPPOOL + TERMUSED;
    for (int t = 0, h = 0; t <= n; ++t)
        for (int u = 0; u <= n - t; ++u)
            for (int v = 0; v <= n - t - u; ++v) {
                L.hkey[h] = n <= HBATCH_N ? t * KEY2 + u * KEY1 + v : 0;
                L.hoff[h++] = t * HS2 + u * HS + v;
            }
    int k = 0, m = 0;
    for (int ax = 0; ax <= l1; ++ax)
        for (int ay = 0; ay <= l1 - ax; ++ay) {
            const int az = l1 - ax - ay;
            for (int bx = 0; bx <= l2; ++bx)
                for (int by = 0; by <= l2 - bx; ++by) {
                    const int bz = l2 - bx - by;
                    L.first[k++] = m;
                    for (int t = 0; t <= ax + bx; ++t)
                        for (int u = 0; u <= ay + by; ++u)
                            for (int v = 0; v <= az + bz; ++v) {
                                Term& e = L.term[m++];
                                e.ex = (ax * (LQ + 1) + bx) * NT1 + t;
                                e.ey = (ay * (LQ + 1) + by) * NT1 + u;
                                e.ez = (az * (LQ + 1) + bz) * NT1 + v;
                                e.off = t * HS2 + u * HS + v;
                                L.off[m - 1] = e.off;
                                L.comp[m - 1] = k - 1;
                                e.h = hermite_position(t, u, v, n);
                                e.key = n <= HBATCH_N ? t * KEY2 + u * KEY1 + v : 0;
                                e.sign = ((t + u + v) % 2) ? -1.0 : 1.0;
                            }
                }
        }
    L.first[k] = m;
    L.nterm = m;
    TERMUSED += m;
    L.built = true;
    return L;
}

// ---------------------------------------------------------------------------------------
// Primitive pairs.

// One side of the quartet: shells on centres A and B.
struct Side {
    const double* A;
    const double* B;
    int l1, l2;
    int ip1, np1, ip2, np2;
    double AB[3];
    double ab2;
    bool ket;
};

Side make_side(const double* A, const double* B, int l1, int l2, int ip1, int np1, int ip2,
               int np2, bool ket) {
    Side s{A, B, l1, l2, ip1, np1, ip2, np2, {}, 0.0, ket};
    for (int k = 0; k < 3; ++k) {
        s.AB[k] = A[k] - B[k];
        s.ab2 += s.AB[k] * s.AB[k];
    }
    return s;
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

bool same_side(const SideKey& k, const Side& s, int chunk, double factor) {
    if (!k.valid || k.l1 != s.l1 || k.l2 != s.l2 || k.ip1 != s.ip1 || k.np1 != s.np1 || k.ip2 != s.ip2 ||
        k.np2 != s.np2 || k.ket != s.ket || k.chunk != chunk || k.factor != factor)
        return false;
    for (int i = 0; i < 3; ++i)
        if (k.A[i] != s.A[i] || k.B[i] != s.B[i]) return false;
    for (int i = 0; i < s.np1; ++i)
        if (k.ex[i] != BAS.EXPN[s.ip1 + i] || k.co[i] != BAS.COEF[s.ip1 + i]) return false;
    for (int i = 0; i < s.np2; ++i)
        if (k.ex[s.np1 + i] != BAS.EXPN[s.ip2 + i] || k.co[s.np1 + i] != BAS.COEF[s.ip2 + i]) return false;
    return true;
}

void set_key(SideKey& k, const Side& s, int chunk, double factor) {
    k.valid = s.np1 + s.np2 <= KEYPRIM;
    if (!k.valid) return;
    k.l1 = s.l1, k.l2 = s.l2, k.ip1 = s.ip1, k.np1 = s.np1, k.ip2 = s.ip2, k.np2 = s.np2;
    k.ket = s.ket, k.chunk = chunk, k.factor = factor;
    for (int i = 0; i < 3; ++i) k.A[i] = s.A[i], k.B[i] = s.B[i];
    for (int i = 0; i < s.np1; ++i) k.ex[i] = BAS.EXPN[s.ip1 + i], k.co[i] = BAS.COEF[s.ip1 + i];
    for (int i = 0; i < s.np2; ++i) k.ex[s.np1 + i] = BAS.EXPN[s.ip2 + i], k.co[s.np1 + i] = BAS.COEF[s.ip2 + i];
}

// Exponent sum, product centre and contracted Gaussian product factor of primitive pair
// (i, j); false when the factor is exactly zero.
struct PrimPair {
    double p, P[3], c, a, b;
};

inline bool prim_pair(const Side& s, int i, int j, PrimPair& q) {
    const double a = BAS.EXPN[i], b = BAS.EXPN[j];
    q.a = a;
    q.b = b;
    q.p = a + b;
    const double mu = a * b / q.p;
    q.c = BAS.COEF[i] * BAS.COEF[j] * std::exp(-mu * s.ab2);
    if (q.c == 0.0) return false;
    for (int k = 0; k < 3; ++k) q.P[k] = (a * s.A[k] + b * s.B[k]) / q.p;
    return true;
}

// 1D Hermite expansion coefficients of the pair for the three directions:
// E[d][(i*(LQ+1)+j)*NT1 + t], i <= l1, j <= l2, t <= i+j, by
// E(i+1,j,t) = E(i,j,t-1)/(2p) + X_PA E(i,j,t) + (t+1) E(i,j,t+1), likewise for j with X_PB.
void expansion(const Side& s, const PrimPair& q, double E[3][NE]) {
    const double h = 0.5 / q.p;
    const double mu = q.a * q.b / q.p;
    const int l1 = s.l1, l2 = s.l2;
    for (int d = 0; d < 3; ++d) {
        double* e = E[d];
        const double xpa = -(mu / q.a) * s.AB[d];
        const double xpb = (mu / q.b) * s.AB[d];
        auto at = [](int i, int j) { return (i * (LQ + 1) + j) * NT1; };
        e[at(0, 0)] = 1.0;
        for (int i = 0; i < l1; ++i) {
            const double* f = e + at(i, 0);
            double* g = e + at(i + 1, 0);
            for (int t = 0; t <= i + 1; ++t) {
                double x = 0.0;
                if (t > 0) x += h * f[t - 1];
                if (t <= i) x += xpa * f[t];
                if (t + 1 <= i) x += (t + 1) * f[t + 1];
                g[t] = x;
            }
        }
        for (int j = 0; j < l2; ++j)
            for (int i = 0; i <= l1; ++i) {
                const double* f = e + at(i, j);
                double* g = e + at(i, j + 1);
                const int n = i + j;
                for (int t = 0; t <= n + 1; ++t) {
                    double x = 0.0;
                    if (t > 0) x += h * f[t - 1];
                    if (t <= n) x += xpb * f[t];
                    if (t + 1 <= n) x += (t + 1) * f[t + 1];
                    g[t] = x;
                }
            }
    }
}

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

// ---------------------------------------------------------------------------------------
// Hermite table of the primitive quartet, dense, from the scaled Boys list: the
// recursion of RMCMUR written into R(t,u,v) at t*HS2 + u*HS + v.

double R3[HS * HS2];

void hermite_dense(const double* F, const double* PC, int N) {
    R3[0] = F[0];
    if (N == 0) return;
    const double X = PC[0], Y = PC[1], Z = PC[2];
    if (N == 1) {
        R3[1] = Z * F[1];
        R3[HS] = Y * F[1];
        R3[HS2] = X * F[1];
        return;
    }
    if (N == 2) {
        const double f1 = F[1], f2 = F[2];
        R3[1] = Z * f1;
        R3[2] = Z * (Z * f2) + f1;
        R3[HS] = Y * f1;
        R3[HS + 1] = Z * (Y * f2);
        R3[2 * HS] = Y * (Y * f2) + f1;
        R3[HS2] = X * f1;
        R3[HS2 + 1] = Z * (X * f2);
        R3[HS2 + HS] = Y * (X * f2);
        R3[2 * HS2] = X * (X * f2) + f1;
        return;
    }
    // Every level of the three chains is kept, so no level is copied: level i+1 from
    // levels i and i-1, R(i+1) = x R'(i) + i R'(i-1) over the orders still needed.
    static double xl[LTOTMX + 1][LTOTMX + 1], yl[LTOTMX + 1][LTOTMX + 1], zl[LTOTMX + 1][LTOTMX + 1];
    const double* xt[LTOTMX + 1];
    const double* yu[LTOTMX + 1];
    const double* zv[LTOTMX + 1];
    xt[0] = F;
    for (int t = 0; t <= N; ++t) {
        if (t > 0) {
            const double* a = xt[t - 1];
            double* x = xl[t];
            if (t == 1) {
                for (int n = 0; n <= N - t; ++n) x[n] = X * a[n + 1];
            } else {
                const double* b = xt[t - 2];
                for (int n = 0; n <= N - t; ++n) x[n] = X * a[n + 1] + (t - 1) * b[n + 1];
            }
            xt[t] = x;
        }
        yu[0] = xt[t];
        for (int u = 0; u <= N - t; ++u) {
            if (u > 0) {
                const double* a = yu[u - 1];
                double* y = yl[u];
                if (u == 1) {
                    for (int n = 0; n <= N - t - u; ++n) y[n] = Y * a[n + 1];
                } else {
                    const double* b = yu[u - 2];
                    for (int n = 0; n <= N - t - u; ++n) y[n] = Y * a[n + 1] + (u - 1) * b[n + 1];
                }
                yu[u] = y;
            }
            double* r = R3 + t * HS2 + u * HS;
            const int nv = N - t - u;
            zv[0] = yu[u];
            r[0] = zv[0][0];
            for (int v = 1; v <= nv; ++v) {
                const double* a = zv[v - 1];
                double* z = zl[v];
                if (v == 1) {
                    for (int n = 0; n <= nv - v; ++n) z[n] = Z * a[n + 1];
                } else {
                    const double* b = zv[v - 2];
                    for (int n = 0; n <= nv - v; ++n) z[n] = Z * a[n + 1] + (v - 1) * b[n + 1];
                }
                zv[v] = z;
                r[v] = z[0];
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Contraction of one quartet into cartesian components.

constexpr int NPAIRMX = 4096;        // inner primitive pairs held at once
constexpr int COEFCAP = 1 << 18;     // their expansion coefficients
constexpr int NKMX = NCQ * NCQ;      // component pairs of one side
constexpr int QB = 128;              // primitive quartets per batch
static_assert(QB <= BOYS_BATCH);

// Inner primitive pairs, one array per quantity; the expansion coefficient of term m of
// pair n at coef[m*stride + n], so that a term runs contiguously over the pairs.
struct InnerPairs {
    SideKey key;
    int n = 0, stride = 0;
    double p[NPAIRMX], Px[NPAIRMX], Py[NPAIRMX], Pz[NPAIRMX], c[NPAIRMX];  // c: factor over exponent sum
    double coef[COEFCAP];
};

// A batch of primitive quartets: outer pairs g = 0..ng-1, each with inner pairs n0..n1-1,
// quartet q = g*(n1-n0) + n - n0.
struct Batch {
    int ng = 0;
    PrimPair outer[QB];
    double ofac[QB];
    const double* ocoef[QB];  // expansion coefficients of the outer pair, or none yet
    double PQ[3][QB], T[QB], pref[QB], m2r[QB];
    double F[LTOTMX + 2][QB];  // Boys values, then scaled by (-2 rho)^n and the prefactor
};

// Outer primitive pairs with their expansion coefficients (pair n, term m at
// coef[n*nterm + m]), when they fit.
struct OuterPairs {
    SideKey key;
    int n = 0;
    PrimPair pr[NPAIRMX];
    double ofac[NPAIRMX];
    double coef[COEFCAP];
};

InnerPairs INNER;
OuterPairs OUTER;
Batch BATCH;
double XH[NKMX * NHQ];     // inner component pair x outer Hermite index
double ZC[NKMX * NKMX];    // outer component pair x inner component pair
double ZT[NKMX * NKMX];    // the same, bra outer
double EO[3][NE], EI[3][NE];
double OCOEF[MAXTERM];
double FNU[LTOTMX + 2];

// Inner primitive pairs chunk .. chunk+stride-1 of a side, with their expansion coefficients.
void inner_pairs(const Side& si, const PairLayout& Li, int chunk, int stride) {
    InnerPairs& in = INNER;
    double tc[MAXTERM];
    const int ni = si.np1 * si.np2;
    in.n = 0;
    in.stride = stride;
    for (int ij = chunk; ij < ni && ij < chunk + stride; ++ij) {
        const int i = si.ip1 + ij / si.np2, j = si.ip2 + ij % si.np2;
        PrimPair q;
        if (!prim_pair(si, i, j, q)) continue;
        const int n = in.n++;
        in.p[n] = q.p;
        in.c[n] = q.c / q.p;
        in.Px[n] = q.P[0];
        in.Py[n] = q.P[1];
        in.Pz[n] = q.P[2];
        expansion(si, q, EI);
        term_coefficients(Li, si.ket, 1.0, EI, tc);
        for (int m = 0; m < Li.nterm; ++m) in.coef[m * stride + n] = tc[m];
    }
    set_key(in.key, si, chunk, stride);
}

// Geometry, Boys values and their scaling for every quartet of the batch.
void batch_boys(Batch& B, const InnerPairs& in, int n0, int n1, double sgn, int ltot) {
    const int len = n1 - n0;
    for (int g = 0; g < B.ng; ++g) {
        const PrimPair& o = B.outer[g];
        const double po = o.p, ox = o.P[0], oy = o.P[1], oz = o.P[2], fac = B.ofac[g];
        double* __restrict x = B.PQ[0] + g * len;
        double* __restrict y = B.PQ[1] + g * len;
        double* __restrict z = B.PQ[2] + g * len;
        double* __restrict T = B.T + g * len;
        double* __restrict pref = B.pref + g * len;
        double* __restrict m2r = B.m2r + g * len;
        const double* pi = in.p + n0;
        const double* ci = in.c + n0;
        const double* px = in.Px + n0;
        const double* py = in.Py + n0;
        const double* pz = in.Pz + n0;
        for (int k = 0; k < len; ++k) {
            const double inv = 1.0 / (po + pi[k]);
            const double rho = po * pi[k] * inv;
            const double dx = sgn * (ox - px[k]), dy = sgn * (oy - py[k]), dz = sgn * (oz - pz[k]);
            x[k] = dx;
            y[k] = dy;
            z[k] = dz;
            T[k] = rho * (dx * dx + dy * dy + dz * dz);
            pref[k] = fac * ci[k] * std::sqrt(inv);
            m2r[k] = -2.0 * rho;
        }
    }
    const int nq = B.ng * len;
    boys_batch(B.F[0], QB, B.T, nq, ltot + 1);
    for (int q = 0; q < nq; ++q) B.F[0][q] *= B.pref[q];
    for (int n = 1; n <= ltot; ++n) {
        double* __restrict f = B.F[n];
        double* __restrict pref = B.pref;
        for (int q = 0; q < nq; ++q) {
            pref[q] *= B.m2r[q];
            f[q] *= pref[q];
        }
    }
}

// Four partial sums, so that the additions of long lists overlap.
inline double dot(const double* __restrict a, const double* __restrict b, int n) {
    if (n == 1) return a[0] * b[0];
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    int i = 0;
    for (; i + 3 < n; i += 4) {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    for (; i < n; ++i) s0 += a[i] * b[i];
    return (s0 + s2) + (s1 + s3);
}

// Inner expansion of the batch into XH of outer pair g, low orders: the Hermite tables of
// the whole batch are rows over its quartets, each term a dot product over the inner pairs.
void inner_rows(const Batch& B, const InnerPairs& in, const PairLayout& Li, const PairLayout& Lo, int n0,
                int n1, int ltot, const double* const* R, int g) {
    const int len = n1 - n0, nho = Lo.nh;
    const int* pos = KEYS.pos[ltot];
    for (int m = 0; m < Li.nterm; ++m) {
        const double* c = in.coef + m * in.stride + n0;
        const int key = Li.term[m].key;
        double* x = XH + Li.comp[m] * nho;
        for (int h = 0; h < nho; ++h) x[h] += dot(c, R[pos[key + Lo.hkey[h]]] + g * len, len);
    }
    (void)B;
}

// The same for higher orders, one primitive quartet at a time through the dense table.
void inner_dense(const Batch& B, const InnerPairs& in, const PairLayout& Li, const PairLayout& Lo, int n0,
                 int n1, int ltot, int g) {
    const int len = n1 - n0, nho = Lo.nh, nt = Li.nterm;
    const int* off = Li.off;
    const int* comp = Li.comp;
    const int* hoff = Lo.hoff;
    for (int k = 0; k < len; ++k) {
        const int q = g * len + k;
        for (int n = 0; n <= ltot; ++n) FNU[n] = B.F[n][q];
        const double PQ[3] = {B.PQ[0][q], B.PQ[1][q], B.PQ[2][q]};
        hermite_dense(FNU, PQ, ltot);
        const double* coef = in.coef + n0 + k;
        for (int m = 0; m < nt; ++m) {
            const double c = coef[m * in.stride];
            const double* r = R3 + off[m];
            double* x = XH + comp[m] * nho;
            for (int h = 0; h < nho; ++h) x[h] += c * r[hoff[h]];
        }
    }
}

// Outer expansion of outer pair g, once per outer primitive pair after the inner sum.
void outer_expansion(const Side& so, const PrimPair& o, const double* coef, const PairLayout& Lo, int nki) {
    if (!coef) {
        expansion(so, o, EO);
        term_coefficients(Lo, so.ket, 1.0, EO, OCOEF);
        coef = OCOEF;
    }
    const int nho = Lo.nh;
    for (int k = 0; k < Lo.ncomp; ++k) {
        double* z = ZC + k * nki;
        for (int m = Lo.first[k]; m < Lo.first[k + 1]; ++m) {
            const double e = coef[m];
            const double* x = XH + Lo.term[m].h;
            for (int l = 0; l < nki; ++l) z[l] += e * x[l * nho];
        }
    }
}

// Cartesian integrals of the current quartet into ZT[kab*nkcd + kcd], summed over all
// primitive quartets; ka, kb, kc, kd in cartesian order, first shell outermost.
void contract_quartet() {
    const Side bra = make_side(QRT.CENA, QRT.CENB, QRT.LA, QRT.LB, QRT.IPA, QRT.NPA, QRT.IPB, QRT.NPB, false);
    const Side ket = make_side(QRT.CENC, QRT.CEND, QRT.LC, QRT.LD, QRT.IPC, QRT.NPC, QRT.IPD, QRT.NPD, true);
    const PairLayout& Lb = layout(bra.l1, bra.l2);
    const PairLayout& Lk = layout(ket.l1, ket.l2);
    const int ltot = bra.l1 + bra.l2 + ket.l1 + ket.l2;

    // Operation counts of the two orders: inner expansion per primitive quartet, outer
    // expansion per outer primitive pair.
    const double nb = double(bra.np1) * bra.np2, nk = double(ket.np1) * ket.np2;
    const double cost_ket_inner = nb * nk * Lb.nh * Lk.nterm + nb * Lb.nterm * Lk.ncomp;
    const double cost_bra_inner = nb * nk * Lk.nh * Lb.nterm + nk * Lk.nterm * Lb.ncomp;
    const bool ket_inner = cost_ket_inner <= cost_bra_inner;
    const Side& so = ket_inner ? bra : ket;
    const Side& si = ket_inner ? ket : bra;
    const PairLayout& Lo = ket_inner ? Lb : Lk;
    const PairLayout& Li = ket_inner ? Lk : Lb;
    const int nko = Lo.ncomp, nki = Li.ncomp, nho = Lo.nh;
    const double sgn = ket_inner ? 1.0 : -1.0;  // PQ = sgn * (outer centre - inner centre)

    for (int m = 0; m < nko * nki; ++m) ZC[m] = 0.0;

    const double twopi52 = BAS.TWOPI52;
    const int maxpairs = COEFCAP / Li.nterm < NPAIRMX ? COEFCAP / Li.nterm : NPAIRMX;
    const int ni = si.np1 * si.np2, no = so.np1 * so.np2;
    InnerPairs& in = INNER;
    OuterPairs& out = OUTER;
    Batch& B = BATCH;

    // outer primitive pairs, kept from the previous quartet when the side is the same
    const bool outer_list = no <= NPAIRMX && no * Lo.nterm <= COEFCAP;
    if (outer_list && !same_side(out.key, so, 0, twopi52)) {
        out.n = 0;
        for (int i = so.ip1; i < so.ip1 + so.np1; ++i)
            for (int j = so.ip2; j < so.ip2 + so.np2; ++j) {
                PrimPair& o = out.pr[out.n];
                if (!prim_pair(so, i, j, o)) continue;
                out.ofac[out.n] = twopi52 * o.c / o.p;
                expansion(so, o, EO);
                term_coefficients(Lo, so.ket, 1.0, EO, out.coef + out.n * Lo.nterm);
                ++out.n;
            }
        set_key(out.key, so, 0, twopi52);
    }

    for (int chunk = 0; chunk < ni; chunk += maxpairs) {
        // inner primitive pairs of this chunk, kept from the previous quartet when the side
        // is the same
        if (!same_side(in.key, si, chunk, maxpairs)) inner_pairs(si, Li, chunk, maxpairs);
        const int nin = in.n;
        if (nin == 0) continue;

        // outer primitive pairs in batches: as many whole inner lists as fit, or one outer
        // pair with its inner list in pieces
        const int per = nin <= QB ? QB / nin : 1;
        const int nout = outer_list ? out.n : no;
        for (int oij = 0; oij < nout;) {
            B.ng = 0;
            while (B.ng < per && oij < nout) {
                if (outer_list) {
                    B.outer[B.ng] = out.pr[oij];
                    B.ofac[B.ng] = out.ofac[oij];
                    B.ocoef[B.ng++] = out.coef + oij * Lo.nterm;
                    ++oij;
                    continue;
                }
                const int i = so.ip1 + oij / so.np2, j = so.ip2 + oij % so.np2;
                ++oij;
                PrimPair& o = B.outer[B.ng];
                if (!prim_pair(so, i, j, o)) continue;
                B.ocoef[B.ng] = nullptr;
                B.ofac[B.ng++] = twopi52 * o.c / o.p;
            }
            if (B.ng == 0) break;
            for (int n0 = 0; n0 < nin; n0 += QB) {
                const int n1 = n0 + QB < nin ? n0 + QB : nin;
                batch_boys(B, in, n0, n1, sgn, ltot);
                const double* R[nherm(HBATCH_N)];
                if (ltot <= HBATCH_N) {
                    const double* Frows[HBATCH_N + 1];
                    for (int n = 0; n <= ltot; ++n) Frows[n] = B.F[n];
                    hermite_batch(Frows, B.PQ[0], B.PQ[1], B.PQ[2], ltot, B.ng * (n1 - n0), R);
                }
                for (int g = 0; g < B.ng; ++g) {
                    if (n0 == 0)
                        for (int m = 0; m < nho * nki; ++m) XH[m] = 0.0;
                    if (ltot <= HBATCH_N)
                        inner_rows(B, in, Li, Lo, n0, n1, ltot, R, g);
                    else
                        inner_dense(B, in, Li, Lo, n0, n1, ltot, g);
                    if (n1 == nin) outer_expansion(so, B.outer[g], B.ocoef[g], Lo, nki);
                }
            }
        }
    }

    if (ket_inner) {
        for (int m = 0; m < nko * nki; ++m) ZT[m] = ZC[m];
    } else {
        for (int kab = 0; kab < nki; ++kab)
            for (int kcd = 0; kcd < nko; ++kcd) ZT[kab * nko + kcd] = ZC[kcd * nki + kab];
    }
}

// ---------------------------------------------------------------------------------------
// Output block: cartesian copy, or the four indices carried to real solid harmonics.

double SW1[NKMX * NKMX], SW2[NKMX * NKMX];

// Transforms index 'pos' (0..3) of block in[n0][n1][n2][n3] from cartesian to spherical
// components of angular momentum L; dims[pos] changes from ncart(L) to 2L+1.
void sph_index(const double* in, double* out, int dims[4], int pos, int L) {
    const int nc = dims[pos], ns = 2 * L + 1;
    int before = 1, after = 1;
    for (int i = 0; i < pos; ++i) before *= dims[i];
    for (int i = pos + 1; i < 4; ++i) after *= dims[i];
    // nonzero coefficients of each spherical component
    int ic[NCARMX * NSPHMX], im[NCARMX * NSPHMX];
    double cv[NCARMX * NSPHMX];
    int nnz = 0;
    for (int m = 1; m <= ns; ++m)
        for (int c = 1; c <= nc; ++c) {
            const double v = TAB.CSPH[L][c][m];
            if (v != 0.0) {
                ic[nnz] = c - 1;
                im[nnz] = m - 1;
                cv[nnz++] = v;
            }
        }
    for (int b = 0; b < before; ++b) {
        const double* src = in + b * nc * after;
        double* dst = out + b * ns * after;
        for (int i = 0; i < ns * after; ++i) dst[i] = 0.0;
        for (int z = 0; z < nnz; ++z) {
            const double v = cv[z];
            const double* s = src + ic[z] * after;
            double* d = dst + im[z] * after;
            for (int a = 0; a < after; ++a) d[a] += v * s[a];
        }
    }
    dims[pos] = ns;
}

// Writes the quartet block V from ZT, in the output components of the mode in force.
void store_block(double* V) {
    const int ls[4] = {QRT.LA, QRT.LB, QRT.LC, QRT.LD};
    int dims[4];
    int n = 1;
    for (int i = 0; i < 4; ++i) {
        dims[i] = ncart(ls[i]);
        n *= dims[i];
    }
    if (OPT.CARTES) {
        for (int m = 0; m < n; ++m) V[m] = ZT[m];
        return;
    }
    // s and p shells keep their count (p is a reordering); carry the others through
    const double* src = ZT;
    int last = -1;
    for (int i = 0; i < 4; ++i)
        if (ls[i] >= 1) last = i;
    if (last < 0) {
        V[0] = ZT[0];
        return;
    }
    double* bufs[2] = {SW1, SW2};
    int which = 0;
    for (int i = 0; i < 4; ++i) {
        if (ls[i] == 0) continue;
        double* dst = i == last ? V : bufs[which];
        sph_index(src, dst, dims, i, ls[i]);
        src = dst;
        which = 1 - which;
    }
}

// Checks that the quartet lies within the kernels' capacities.
void check_quartet() {
    const int ls[4] = {QRT.LA, QRT.LB, QRT.LC, QRT.LD};
    int ltot = 0;
    for (int L : ls) {
        if (L < 0 || L > LQ || (!OPT.CARTES && L > LSPHLIM))
            support::stop("TWO-ELECTRON INTEGRALS: SHELL OF L = " + std::to_string(L) +
                          " IS BEYOND THE PROGRAM (CARTESIAN UP TO L = " + std::to_string(LQ) +
                          ", SPHERICAL UP TO L = " + std::to_string(LSPHLIM) + ")");
        ltot += L;
    }
    if (ltot + 4 > BOYS.MTOP)
        support::stop("TWO-ELECTRON INTEGRALS: QUARTET OF TOTAL L = " + std::to_string(ltot) +
                      " NEEDS BOYS ORDERS UP TO " + std::to_string(ltot + 4) +
                      ", THE TABLE HOLDS " + std::to_string(BOYS.MTOP));
}

// The record of the last primitive quartet, left behind in the current quartet.
void leave_last_primitives(int lscaled) {
    if (QRT.NPA < 1 || QRT.NPB < 1 || QRT.NPC < 1 || QRT.NPD < 1) return;
    QRT.EXA = BAS.EXPN[QRT.IPA + QRT.NPA - 1];
    QRT.EXB = BAS.EXPN[QRT.IPB + QRT.NPB - 1];
    QRT.EXC = BAS.EXPN[QRT.IPC + QRT.NPC - 1];
    QRT.EXD = BAS.EXPN[QRT.IPD + QRT.NPD - 1];
    QRT.PEX = QRT.EXA + QRT.EXB;
    QRT.QEX = QRT.EXC + QRT.EXD;
    double T = 0.0;
    for (int k = 0; k < 3; ++k) {
        QRT.PCEN[k] = (QRT.EXA * QRT.CENA[k] + QRT.EXB * QRT.CENB[k]) / QRT.PEX;
        QRT.QCEN[k] = (QRT.EXC * QRT.CENC[k] + QRT.EXD * QRT.CEND[k]) / QRT.QEX;
        const double d = QRT.PCEN[k] - QRT.QCEN[k];
        T += d * d;
    }
    QRT.RHO = QRT.PEX * QRT.QEX / (QRT.PEX + QRT.QEX);
    T *= QRT.RHO;
    const int M = QRT.LA + QRT.LB + QRT.LC + QRT.LD + 1;
    boys_values(QRT.FBOYS, T, M);
    double f = 1.0;
    for (int n = 1; n <= lscaled; ++n) {
        f *= -2.0 * QRT.RHO;
        QRT.FBOYS[n] *= f;
    }
}

void set_separations() {
    for (int k = 0; k < 3; ++k) {
        QRT.RAB[k] = QRT.CENA[k] - QRT.CENB[k];
        QRT.RCD[k] = QRT.CENC[k] - QRT.CEND[k];
    }
}

void block_class(double* V, int lscaled) {
    check_quartet();
    set_separations();
    contract_quartet();
    store_block(V);
    leave_last_primitives(lscaled);
}

// Ket primitive pairs of an (ss|ss) quartet.
double KP[NPAIRMX], KQ[3][NPAIRMX], KC[NPAIRMX];  // KC: factor over exponent sum
double KT[QB], KS[QB], KF[2][QB];

}  // namespace

void SSSS(double& X) {
    check_quartet();
    set_separations();
    const Side bra = make_side(QRT.CENA, QRT.CENB, 0, 0, QRT.IPA, QRT.NPA, QRT.IPB, QRT.NPB, false);
    const Side ket = make_side(QRT.CENC, QRT.CEND, 0, 0, QRT.IPC, QRT.NPC, QRT.IPD, QRT.NPD, true);
    const double twopi52 = BAS.TWOPI52;
    X = 0.0;
    const int nk = ket.np1 * ket.np2;
    for (int chunk = 0; chunk < nk; chunk += NPAIRMX) {
        int n = 0;
        for (int kl = chunk; kl < nk && kl < chunk + NPAIRMX; ++kl) {
            PrimPair q;
            if (!prim_pair(ket, ket.ip1 + kl / ket.np2, ket.ip2 + kl % ket.np2, q)) continue;
            KP[n] = q.p;
            KC[n] = q.c / q.p;
            for (int k = 0; k < 3; ++k) KQ[k][n] = q.P[k];
            ++n;
        }
        for (int i = bra.ip1; i < bra.ip1 + bra.np1; ++i)
            for (int j = bra.ip2; j < bra.ip2 + bra.np2; ++j) {
                PrimPair o;
                if (!prim_pair(bra, i, j, o)) continue;
                double sum = 0.0;
                for (int m0 = 0; m0 < n; m0 += QB) {
                    const int len = m0 + QB < n ? QB : n - m0;
                    for (int k = 0; k < len; ++k) {
                        const int m = m0 + k;
                        const double inv = 1.0 / (o.p + KP[m]);
                        const double rho = o.p * KP[m] * inv;
                        const double dx = o.P[0] - KQ[0][m], dy = o.P[1] - KQ[1][m], dz = o.P[2] - KQ[2][m];
                        KT[k] = rho * (dx * dx + dy * dy + dz * dz);
                        KS[k] = std::sqrt(inv);
                    }
                    boys_batch(KF[0], QB, KT, len, 1);
                    for (int k = 0; k < len; ++k) sum += KC[m0 + k] * KF[0][k] * KS[k];
                }
                X += o.c * twopi52 / o.p * sum;
            }
    }
    leave_last_primitives(0);
}

void SSCD(double* V) { block_class(V, QRT.LC + QRT.LD); }

void ABSS(double* V) { block_class(V, QRT.LA + QRT.LB); }

void CALBI(double* V) { block_class(V, QRT.LA + QRT.LB + QRT.LC + QRT.LD); }

}  // namespace pirnel
