// Two-electron repulsion integrals of one shell quartet, the four class routines: the
// quartet contracted into cartesian components (quartet_contract.cpp, from the primitive
// pairs of quartet_pairs.cpp), then carried to real solid harmonics. A primitive pair
// whose Gaussian product factor is exactly zero contributes exactly nothing and is passed
// over.
#include <cmath>
#include <string>

#include "pirnel/boys.h"
#include "pirnel/pirnel.h"
#include "pirnel/quartet_common.h"
#include "support/stop.h"

namespace pirnel {

using namespace detail;

namespace {

// ---------------------------------------------------------------------------------------
// Output block: cartesian copy, or the four indices carried to real solid harmonics.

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

// Writes the quartet block V from w.ZT, in the output components of the mode in force.
void store_block(double* V, const Quartet& q, QuartetWork& w) {
    const double* ZT = w.ZT;
    const int ls[4] = {q.LA, q.LB, q.LC, q.LD};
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
    double* bufs[2] = {w.sph[0], w.sph[1]};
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

// The working storage of the quartet routines, one for the run.
QuartetWork& work() {
    static QuartetWork w;
    return w;
}

void block_class(double* V, int lscaled) {
    check_quartet();
    set_separations();
    QuartetWork& w = work();
    contract_quartet(QRT, BAS, w);
    store_block(V, QRT, w);
    leave_last_primitives(lscaled);
}

}  // namespace

void SSSS(double& X) {
    check_quartet();
    set_separations();
    const Side bra = bra_side(QRT, BAS);
    const Side ket = ket_side(QRT, BAS);
    QuartetWork& w = work();
    double* KP = w.ssp;
    double* KC = w.ssc;
    auto& KQ = w.ssP;
    double KT[QB], KS[QB], KF[2][QB];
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
