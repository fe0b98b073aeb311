// Pair layouts and the primitive pairs of a side of a shell quartet with their Hermite
// expansion coefficients. The expansion of a primitive pair (the transfer recursion in
// closed form) depends only on that pair, so it is formed once per primitive pair; the
// pairs of a side are kept while the driver keeps its two shells.
#include "pirnel/quartet_common.h"

namespace pirnel::detail {

namespace {

constexpr int all_terms() {
    int n = 0;
    for (int l1 = 0; l1 <= LQ; ++l1)
        for (int l2 = 0; l2 <= LQ; ++l2) n += pair_terms(l1, l2);
    return n;
}

bool same_side(const SideKey& k, const Side& s, int chunk, double factor) {
    if (!k.valid || k.l1 != s.l1 || k.l2 != s.l2 || k.ip1 != s.ip1 || k.np1 != s.np1 || k.ip2 != s.ip2 ||
        k.np2 != s.np2 || k.ket != s.ket || k.chunk != chunk || k.factor != factor)
        return false;
    for (int i = 0; i < 3; ++i)
        if (k.A[i] != s.A[i] || k.B[i] != s.B[i]) return false;
    for (int i = 0; i < s.np1; ++i)
        if (k.ex[i] != s.EXPN[s.ip1 + i] || k.co[i] != s.COEF[s.ip1 + i]) return false;
    for (int i = 0; i < s.np2; ++i)
        if (k.ex[s.np1 + i] != s.EXPN[s.ip2 + i] || k.co[s.np1 + i] != s.COEF[s.ip2 + i]) return false;
    return true;
}

void set_key(SideKey& k, const Side& s, int chunk, double factor) {
    k.valid = s.np1 + s.np2 <= KEYPRIM;
    if (!k.valid) return;
    k.l1 = s.l1, k.l2 = s.l2, k.ip1 = s.ip1, k.np1 = s.np1, k.ip2 = s.ip2, k.np2 = s.np2;
    k.ket = s.ket, k.chunk = chunk, k.factor = factor;
    for (int i = 0; i < 3; ++i) k.A[i] = s.A[i], k.B[i] = s.B[i];
    for (int i = 0; i < s.np1; ++i) k.ex[i] = s.EXPN[s.ip1 + i], k.co[i] = s.COEF[s.ip1 + i];
    for (int i = 0; i < s.np2; ++i) k.ex[s.np1 + i] = s.EXPN[s.ip2 + i], k.co[s.np1 + i] = s.COEF[s.ip2 + i];
}

// The layouts of all pairs, their terms in one pool.
struct Layouts {
    PairLayout L[LQ + 1][LQ + 1];
    Term term[all_terms()];
    int off[all_terms()];
    int comp[all_terms()];

    Layouts() {
        int used = 0;
        for (int l1 = 0; l1 <= LQ; ++l1)
            for (int l2 = 0; l2 <= LQ; ++l2) used += build(L[l1][l2], l1, l2, used);
    }

    // Fills the layout of (l1, l2), its terms from pool position used on; returns their count.
    int build(PairLayout& L, int l1, int l2, int used) {
        const int n = l1 + l2;
        L.nc1 = ncart(l1);
        L.nc2 = ncart(l2);
        L.ncomp = L.nc1 * L.nc2;
        L.nh = nherm(n);
        L.term = term + used;
        L.off = off + used;
        L.comp = comp + used;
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
                                    Term& e = L.term[m];
                                    e.ex = (ax * (LQ + 1) + bx) * NT1 + t;
                                    e.ey = (ay * (LQ + 1) + by) * NT1 + u;
                                    e.ez = (az * (LQ + 1) + bz) * NT1 + v;
                                    e.off = t * HS2 + u * HS + v;
                                    e.h = hermite_position(t, u, v, n);
                                    e.key = n <= HBATCH_N ? t * KEY2 + u * KEY1 + v : 0;
                                    e.sign = ((t + u + v) % 2) ? -1.0 : 1.0;
                                    L.off[m] = e.off;
                                    L.comp[m++] = k - 1;
                                }
                    }
            }
        L.first[k] = m;
        L.nterm = m;
        return m;
    }
};

}  // namespace

const PairLayout& layout(int l1, int l2) {
    static const Layouts all;
    return all.L[l1][l2];
}

// One step of the expansion along a shell: g(t) = h f(t-1) + x f(t) + (t+1) f(t+1),
// t = 0..n+1, from f(t), t = 0..n.
// The ends are taken apart so that the loop runs without tests; every sum starts from 0.0,
// so that a product of -0 still gives +0 there.
inline void expansion_step(const double* __restrict f, double* __restrict g, int n, double h, double x) {
    if (n == 0) {
        g[0] = 0.0 + x * f[0];
        g[1] = 0.0 + h * f[0];
        return;
    }
    g[0] = (0.0 + x * f[0]) + f[1];
    for (int t = 1; t < n; ++t) g[t] = ((0.0 + h * f[t - 1]) + x * f[t]) + (t + 1) * f[t + 1];
    g[n] = (0.0 + h * f[n - 1]) + x * f[n];
    g[n + 1] = 0.0 + h * f[n];
}

// E(i+1,j,t) = E(i,j,t-1)/(2p) + X_PA E(i,j,t) + (t+1) E(i,j,t+1), likewise for j with X_PB.
void expansion(const Side& s, const PrimPair& q, double E[3][NE]) {
    const double h = 0.5 / q.p;
    const double mu = q.a * q.b / q.p;
    const int l1 = s.l1, l2 = s.l2;
    auto at = [](int i, int j) { return (i * (LQ + 1) + j) * NT1; };
    for (int d = 0; d < 3; ++d) {
        double* e = E[d];
        const double xpa = -(mu / q.a) * s.AB[d];
        const double xpb = (mu / q.b) * s.AB[d];
        e[at(0, 0)] = 1.0;
        for (int i = 0; i < l1; ++i) expansion_step(e + at(i, 0), e + at(i + 1, 0), i, h, xpa);
        for (int j = 0; j < l2; ++j)
            for (int i = 0; i <= l1; ++i) expansion_step(e + at(i, j), e + at(i, j + 1), i + j, h, xpb);
    }
}

void inner_pairs(InnerPairs& in, const Side& si, const PairLayout& Li, int chunk, int stride) {
    if (same_side(in.key, si, chunk, stride)) return;
    double EP[3][NE], tc[MAXTERM];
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
        expansion(si, q, EP);
        term_coefficients(Li, si.ket, 1.0, EP, tc);
        for (int m = 0; m < Li.nterm; ++m) in.coef[m * stride + n] = tc[m];
    }
    set_key(in.key, si, chunk, stride);
}

void outer_pairs(OuterPairs& out, const Side& so, const PairLayout& Lo, double twopi52) {
    if (same_side(out.key, so, 0, twopi52)) return;
    double EP[3][NE];
    out.n = 0;
    for (int i = so.ip1; i < so.ip1 + so.np1; ++i)
        for (int j = so.ip2; j < so.ip2 + so.np2; ++j) {
            PrimPair& o = out.pr[out.n];
            if (!prim_pair(so, i, j, o)) continue;
            out.ofac[out.n] = twopi52 * o.c / o.p;
            expansion(so, o, EP);
            term_coefficients(Lo, so.ket, 1.0, EP, out.coef + out.n * Lo.nterm);
            ++out.n;
        }
    set_key(out.key, so, 0, twopi52);
}

}  // namespace pirnel::detail
