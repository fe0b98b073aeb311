// Contraction of one shell quartet into cartesian components, McMurchie-Davidson scheme:
// scaled Boys values -> Hermite table R(t,u,v) -> inner pair's expansion per primitive
// quartet -> outer pair's expansion once per outer primitive pair.
//
// The outer pair's expansion is linear, so it is applied after the sum over the inner
// primitives. Which pair is inner is chosen per quartet by operation count. The primitive
// quartets run in batches (outer pairs times inner pairs): geometry, Boys values and their
// scaling are lists over the batch; up to total L = 4 the Hermite tables are rows over the
// batch too, and the inner expansion is a dot product over the inner pairs.
#include <cmath>

#include "pirnel/boys.h"
#include "pirnel/hermite.h"
#include "pirnel/quartet_common.h"

namespace pirnel::detail {

namespace {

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

// The kernels below take their arrays as distinct pointers (restrict): parts of one
// working storage, which the compiler could not tell apart otherwise.

// Inner expansion of the batch into XH of outer pair g, low orders: the Hermite tables of
// the whole batch are rows over its quartets (R(0,0,0) the Boys row F0), each term a dot
// product over the inner pairs.
void inner_rows(double* __restrict XH, const InnerPairs& in, const double* __restrict F0, const double* __restrict R,
                const PairLayout& Li, const PairLayout& Lo, int n0, int n1, int ltot, int g) {
    const int len = n1 - n0, nho = Lo.nh;
    const int* pos = KEYS.pos[ltot];
    const double* __restrict coef = in.coef;
    const double* rows[nherm(HBATCH_N)];
    rows[0] = F0 + g * len;
    for (int h = 1; h < nherm(ltot); ++h) rows[h] = R + h * QB + g * len;
    for (int m = 0; m < Li.nterm; ++m) {
        const double* c = coef + m * in.stride + n0;
        const int key = Li.term[m].key;
        double* x = XH + Li.comp[m] * nho;
        for (int h = 0; h < nho; ++h) x[h] += dot(c, rows[pos[key + Lo.hkey[h]]], len);
    }
}

// The same for higher orders, one primitive quartet at a time through the dense table R3.
void inner_dense(double* __restrict XH, double* __restrict R3, double* __restrict hwork, const Batch& B,
                 const InnerPairs& in, const PairLayout& Li, const PairLayout& Lo, int n0, int n1, int ltot, int g) {
    const int len = n1 - n0, nho = Lo.nh, nt = Li.nterm;
    const int* off = Li.off;
    const int* comp = Li.comp;
    const int* hoff = Lo.hoff;
    for (int k = 0; k < len; ++k) {
        const int q = g * len + k;
        double FNU[LTOTMX + 1];
        for (int n = 0; n <= ltot; ++n) FNU[n] = B.F[n][q];
        const double PQ[3] = {B.PQ[0][q], B.PQ[1][q], B.PQ[2][q]};
        R3[0] = FNU[0];
        hermite_one(FNU, PQ, ltot, HermiteOut{R3, HS2, HS, 1, 0}, hwork);
        const double* coef = in.coef + n0 + k;
        for (int m = 0; m < nt; ++m) {
            const double c = coef[m * in.stride];
            const double* r = R3 + off[m];
            double* x = XH + comp[m] * nho;
            for (int h = 0; h < nho; ++h) x[h] += c * r[hoff[h]];
        }
    }
}

// Outer expansion of outer pair g into ZC, once per outer primitive pair after the inner sum.
[[gnu::always_inline]] inline void outer_expansion(double* __restrict ZC, const double* __restrict XH,
                                                   const Side& so, const PrimPair& o, const double* coef,
                                                   const PairLayout& Lo, int nki) {
    double ocoef[MAXTERM];
    if (!coef) {
        double E[3][NE];
        expansion(so, o, E);
        term_coefficients(Lo, so.ket, 1.0, E, ocoef);
        coef = ocoef;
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

// Fills B with up to per outer primitive pairs from position oij on, from the list when
// there is one, else formed here (a pair of zero factor is passed over); returns the
// position after the last one taken.
int fill_batch(Batch& B, const OuterPairs* list, const Side& so, const PairLayout& Lo, int oij, int nout, int per,
               double twopi52) {
    B.ng = 0;
    while (B.ng < per && oij < nout) {
        if (list) {
            B.outer[B.ng] = list->pr[oij];
            B.ofac[B.ng] = list->ofac[oij];
            B.ocoef[B.ng++] = list->coef + oij * Lo.nterm;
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
    return oij;
}

}  // namespace

void contract_quartet(const Quartet& q, const BasisModel& bas, QuartetWork& w) {
    const Side bra = bra_side(q, bas);
    const Side ket = ket_side(q, bas);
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

    for (int m = 0; m < nko * nki; ++m) w.ZC[m] = 0.0;

    const double twopi52 = bas.TWOPI52;
    const int maxpairs = COEFCAP / Li.nterm < NPAIRMX ? COEFCAP / Li.nterm : NPAIRMX;
    const int ni = si.np1 * si.np2, no = so.np1 * so.np2;
    const InnerPairs& in = w.inner;
    const OuterPairs& out = w.outer;
    Batch& B = w.batch;

    // outer primitive pairs, kept from the previous quartet when the side is the same
    const bool outer_list = no <= NPAIRMX && no * Lo.nterm <= COEFCAP;
    if (outer_list) outer_pairs(w.outer, so, Lo, twopi52);

    for (int chunk = 0; chunk < ni; chunk += maxpairs) {
        // inner primitive pairs of this chunk, kept from the previous quartet when the side
        // is the same
        inner_pairs(w.inner, si, Li, chunk, maxpairs);
        const int nin = in.n;
        if (nin == 0) continue;

        // outer primitive pairs in batches: as many whole inner lists as fit, or one outer
        // pair with its inner list in pieces
        const int per = nin <= QB ? QB / nin : 1;
        const int nout = outer_list ? out.n : no;
        for (int oij = 0; oij < nout;) {
            oij = fill_batch(B, outer_list ? &out : nullptr, so, Lo, oij, nout, per, twopi52);
            if (B.ng == 0) break;
            for (int n0 = 0; n0 < nin; n0 += QB) {
                const int n1 = n0 + QB < nin ? n0 + QB : nin;
                batch_boys(B, in, n0, n1, sgn, ltot);
                if (ltot <= HBATCH_N)
                    hermite_rows(B.F[0], B.PQ[0], B.PQ[1], B.PQ[2], ltot, B.ng * (n1 - n0), QB,
                                 HermiteOut{B.R[0], 0, 0, 0, QB}, B.work);
                for (int g = 0; g < B.ng; ++g) {
                    if (n0 == 0)
                        for (int m = 0; m < nho * nki; ++m) w.XH[m] = 0.0;
                    if (ltot <= HBATCH_N)
                        inner_rows(w.XH, in, B.F[0], B.R[0], Li, Lo, n0, n1, ltot, g);
                    else
                        inner_dense(w.XH, w.R3, w.hwork, B, in, Li, Lo, n0, n1, ltot, g);
                    if (n1 == nin) outer_expansion(w.ZC, w.XH, so, B.outer[g], B.ocoef[g], Lo, nki);
                }
            }
        }
    }

    // ZC with the bra outer
    if (ket_inner) {
        for (int m = 0; m < nko * nki; ++m) w.ZT[m] = w.ZC[m];
    } else {
        for (int kab = 0; kab < nki; ++kab)
            for (int kcd = 0; kcd < nko; ++kcd) w.ZT[kab * nko + kcd] = w.ZC[kcd * nki + kab];
    }
}

}  // namespace pirnel::detail
