// Overlap, kinetic-energy, nuclear-attraction and dipole matrices over the basis, and
// the six matrix files.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "pirnel/pirnel.h"
#include "support/format.h"
#include "support/matrix_file.h"
#include "support/result_file.h"
#include "support/matrix.h"
#include "support/stop.h"

namespace pirnel {

namespace {

// Exponents (ix, iy, iz) of cartesian component k (1-based) of a shell of angular
// momentum L, in the program's order: ix ascending, then iy ascending.
struct CartComponents {
    // e[L][k] holds (ix, iy, iz) for k = 1..NCART[L], with k = 0 unused; for L = 1 the loops give
    // k = 1 (0,0,1), k = 2 (0,1,0), k = 3 (1,0,0).
    int e[LCARMX + 1][NCARMX + 1][3];
    CartComponents() {
        for (int L = 0; L <= LCARMX; ++L) {
            int k = 0;
            for (int ix = 0; ix <= L; ++ix)
                for (int iy = 0; iy <= L - ix; ++iy) {
                    ++k;
                    e[L][k][0] = ix;
                    e[L][k][1] = iy;
                    e[L][k][2] = L - ix - iy;
                }
        }
    }
};
// Built once at static initialisation; primitive_pair reads exponents from it by the same k that
// at() and TAB.NCART use.
const CartComponents COMP;

constexpr int NB = NCARMX * NCARMX;  // one cartesian pair block

struct OneElectronWork {
    support::Matrix SMAT, TMAT, VMAT, DXMAT, DYMAT, DZMAT;
    // Each block is 21 x 21 in column order through at(); only the NCART[LA] x NCART[LB] corner is
    // zeroed, accumulated and read.
    double blk[6][NB];           // overlap, kinetic, attraction, dipole x, y, z
    double sph[NSPHMX * NSPHMX];
    double S1D[3][LCARMX + 3][LCARMX + 1];
    double T1D[3][LCARMX + 1][LCARMX + 1];
};
// The working storage of MONINT, one for the run.
OneElectronWork& one_electron_work() {
    // Function-local static, so the large arrays are made once and reused across calls.
    static OneElectronWork w;
    return w;
}

// Column-major, 1-based: at(2,3) = 2*21 + 1 = 43.
inline int at(int i, int j) { return (j - 1) * NCARMX + (i - 1); }

// Adds primitive pair (ip, jp) to all six blocks; needs CENA, CENB, RAB, LA and LB set and the
// blocks zeroed by the caller, and overwrites QRT's EXA, EXB, PEX, PCEN and FBOYS.
void primitive_pair(OneElectronWork& W, int ip, int jp) {
    Quartet& q = QRT;
    const int la = q.LA, lb = q.LB;
    const double exa = BAS.EXPN[ip], exb = BAS.EXPN[jp];
    q.EXA = exa;
    q.EXB = exb;
    double cab = BAS.COEF[ip] * BAS.COEF[jp];
    const double p = exa + exb;
    q.PEX = p;
    const double mu = exa * exb / p;

    double pa[3], pb[3], r2 = 0.0;
    for (int k = 0; k < 3; ++k) {
        q.PCEN[k] = (exb * q.CENB[k] + exa * q.CENA[k]) / p;
        // RAB is A - B, so P - A = -(exb/p) RAB and P - B = (exa/p) RAB.
        pa[k] = -(exb / p) * q.RAB[k];
        pb[k] = (exa / p) * q.RAB[k];
        r2 += q.RAB[k] * q.RAB[k];
        W.S1D[k][0][0] = std::sqrt(BAS.PI / p);
        W.S1D[k][1][0] = pa[k] * W.S1D[k][0][0];
        W.S1D[k][0][1] = pb[k] * W.S1D[k][0][0];
    }
    cab = cab * std::exp(-mu * r2);

    const double o2p = 1.0 / (2.0 * p);
    for (int k = 0; k < 3; ++k) {
        auto& S = W.S1D[k];
        // Fills S by rising total n = i + j, so each entry reads only entries of smaller total; i
        // stops at LA+2 and j at LB.
        for (int n = 2; n <= la + lb + 2; ++n) {
            if (n <= la + 2) S[n][0] = pa[k] * S[n - 1][0] + (n - 1) / (2.0 * p) * S[n - 2][0];
            if (n <= lb) S[0][n] = pb[k] * S[0][n - 1] + (n - 1) / (2.0 * p) * S[0][n - 2];
            for (int j = 1; j <= n - 1; ++j) {
                const int i = n - j;
                if (j > lb || i > la + 2) continue;
                double t = i * S[i - 1][j - 1];
                if (j >= 2) t += (j - 1) * S[i][j - 2];
                // S(i,j) = PB S(i,j-1) + (i S(i-1,j-1) + (j-1) S(i,j-2)) / 2p.
                S[i][j] = pb[k] * S[i][j - 1] + o2p * t;
            }
        }
        auto& T = W.T1D[k];
        for (int i = 0; i <= la; ++i)
            for (int j = 0; j <= lb; ++j) {
                double t = 2.0 * exa * (2.0 * exa * S[i + 2][j] - (2 * i + 1) * S[i][j]);
                if (i >= 2) t += i * (i - 1) * S[i - 2][j];
                T[i][j] = t;
            }
    }

    const int na = TAB.NCART[la], nb = TAB.NCART[lb];
    for (int ib = 1; ib <= nb; ++ib) {
        const int* b = COMP.e[lb][ib];
        for (int ia = 1; ia <= na; ++ia) {
            const int* a = COMP.e[la][ia];
            double s[3], t[3], d[3];
            for (int k = 0; k < 3; ++k) {
                const auto& S = W.S1D[k];
                s[k] = S[a[k]][b[k]];
                t[k] = W.T1D[k][a[k]][b[k]];
                double extra = 0.0;
                if (b[k] > 0) extra += b[k] * S[a[k]][b[k] - 1];
                if (a[k] > 0) extra += a[k] * S[a[k] - 1][b[k]];
                // Dipole about the coordinate origin: x = P + (x - P), and the (x - P) part
                // reduces to (i S(i-1,j) + j S(i,j-1)) / 2p.
                d[k] = q.PCEN[k] * s[k] + o2p * extra;
            }
            const int x = at(ia, ib);
            W.blk[0][x] += cab * s[0] * s[1] * s[2];
            W.blk[3][x] += cab * d[0] * s[1] * s[2];
            W.blk[4][x] += cab * s[0] * d[1] * s[2];
            W.blk[5][x] += cab * s[0] * s[1] * d[2];
            W.blk[1][x] -= 0.5 * cab * (t[0] * s[1] * s[2] + s[0] * t[1] * s[2] + s[0] * s[1] * t[2]);
        }
    }

    // nuclear attraction through the Hermite integrals of each nucleus
    const int lab = la + lb;
    for (int c = 1; c <= BAS.NATOM; ++c) {
        // Atoms of zero charge add nothing and are skipped.
        if (BAS.IZ[c] == 0) continue;
        double pc[3];
        for (int k = 0; k < 3; ++k) pc[k] = q.PCEN[k] - BAS.XYZ[c][k];
        const double T = p * (pc[0] * pc[0] + pc[1] * pc[1] + pc[2] * pc[2]);
        for (int n = 0; n <= lab; ++n) q.FBOYS[n] = 0.0;
        GAMF(q.FBOYS, T, lab + 1);
        double scale = 1.0;
        // Order n is scaled by (-2p)^n, e.g. 4p^2 F_2 for n = 2, the form RMCMUR takes.
        for (int n = 1; n <= lab; ++n) {
            scale *= -2.0 * p;
            q.FBOYS[n] = scale * q.FBOYS[n];
        }
        RMCMUR(HERM, q.FBOYS, pc, lab);
        // The factor is the nuclear charge times the contracted product factor times 2 pi / p.
        PHIREC(W.blk[2], HERM, q.RAB, exa, exb, BAS.IZ[c] * cab * 2.0 * BAS.PI / p, la, lb);
    }
}

// Writes the six blocks at rows ibas.. and columns jbas..; in spherical mode SPHHAM turns each
// into an 11 x 11 column-order block first.
void store_blocks(OneElectronWork& W, int ibas, int jbas) {
    support::Matrix* dest[6] = {&W.SMAT, &W.TMAT, &W.VMAT, &W.DXMAT, &W.DYMAT, &W.DZMAT};
    const int la = QRT.LA, lb = QRT.LB;
    for (int b = 0; b < 6; ++b) {
        support::Matrix& M = *dest[b];
        if (OPT.CARTES) {
            for (int ib = 1; ib <= TAB.NCART[lb]; ++ib)
                for (int ia = 1; ia <= TAB.NCART[la]; ++ia)
                    M(ibas + ia - 1, jbas + ib - 1) = W.blk[b][at(ia, ib)];
        } else {
            SPHHAM(W.blk[b], W.sph);
            for (int mb = 1; mb <= 2 * lb + 1; ++mb)
                for (int ma = 1; ma <= 2 * la + 1; ++ma)
                    M(ibas + ma - 1, jbas + mb - 1) = W.sph[(mb - 1) * NSPHMX + (ma - 1)];
        }
    }
}

// Copies the position of the atom the shell sits on.
void set_centre(double* cen, int shell) {
    const int a = BAS.IATSH[shell];
    for (int k = 0; k < 3; ++k) cen[k] = BAS.XYZ[a][k];
}

}  // namespace

// Builds the matrices from shell pairs s1 <= s2 only, so just the upper triangle is filled; the
// writer below reads only that triangle.
void MONINT() {
    OneElectronWork& W = one_electron_work();
    const int nbas = BAS.NBAS;
    support::Matrix* mats[6] = {&W.SMAT, &W.TMAT, &W.VMAT, &W.DXMAT, &W.DYMAT, &W.DZMAT};
    for (support::Matrix* m : mats)
        for (int j = 1; j <= nbas; ++j)
            for (int i = 1; i <= nbas; ++i) (*m)(i, j) = 0.0;

    Quartet& q = QRT;
    int ibas = 1;
    for (int s1 = 1; s1 <= BAS.NSHLT; ++s1) {
        // s2 starts at s1, so its first function index starts at s1's.
        int jbas = ibas;
        for (int s2 = s1; s2 <= BAS.NSHLT; ++s2) {
            set_centre(q.CENA, s1);
            set_centre(q.CENB, s2);
            q.LA = BAS.LSH[s1];
            q.NPA = BAS.NPRSH[s1];
            q.IPA = BAS.IPRSH[s1];
            q.LB = BAS.LSH[s2];
            q.NPB = BAS.NPRSH[s2];
            q.IPB = BAS.IPRSH[s2];
            for (int k = 0; k < 3; ++k) q.RAB[k] = q.CENA[k] - q.CENB[k];

            const int na = TAB.NCART[q.LA], nb = TAB.NCART[q.LB];
            for (int b = 0; b < 6; ++b)
                for (int ib = 1; ib <= nb; ++ib)
                    for (int ia = 1; ia <= na; ++ia) W.blk[b][at(ia, ib)] = 0.0;

            for (int i = q.IPA; i < q.IPA + q.NPA; ++i)
                for (int j = q.IPB; j < q.IPB + q.NPB; ++j) primitive_pair(W, i, j);

            store_blocks(W, ibas, jbas);
            // Advances by the functions of the shell in the mode in force, e.g. 6 for a cartesian
            // d shell, 5 for a spherical one.
            jbas += nfunc(q.LB);
        }
        ibas += nfunc(BAS.LSH[s1]);
    }

    // Index f picks both the file name and the entry of all[], so these two lists must keep the
    // same order; HAMILTO is kinetic plus attraction.
    const char* names[6] = {"OVERLAP", "HAMILTO", "KINETIC", "DIPOL_X", "DIPOL_Y", "DIPOL_Z"};
    support::write_free(std::cout, {" WRITING FILE <HAMILTO> "});
    support::write_free(std::cout, {" WRITING FILE <OVERLAP> "});
    support::write_free(std::cout, {" WRITING FILE <KINETIC> "});
    support::write_free(std::cout, {" WRITING FILE <DIPOL_X> "});
    support::write_free(std::cout, {" WRITING FILE <DIPOL_Y> "});
    support::write_free(std::cout, {" WRITING FILE <DIPOL_Z> "});

    // Each file is complete before it takes its name; a failure leaves none of them.
    const double thresh = OPT.THRESH;
    for (int f = 0; f < 6; ++f) {
        support::ResultFile file(names[f]);
        // Element (I,J) with I >= J is written from the stored upper element (J,I).
        for (int J = 1; J <= nbas; ++J)
            for (int I = J; I <= nbas; ++I) {
                const double all[6] = {W.SMAT(J, I), W.TMAT(J, I) + W.VMAT(J, I), W.TMAT(J, I),
                                       W.DXMAT(J, I), W.DYMAT(J, I), W.DZMAT(J, I)};
                const double v = all[f];
                // A non-finite value ends the run before the file is committed.
                if (!std::isfinite(v))
                    support::io_error(std::string("the element (") + std::to_string(I) + "," +
                                      std::to_string(J) + ") of " + names[f] +
                                      " is not a finite number: the basis or the geometry is "
                                      "out of range");
                if (std::fabs(v) >= support::MATRIX_VALUE_LIMIT)
                    support::stop(std::string(" VALUE TOO LARGE FOR ITS COLUMN IN FILE <") + names[f] + ">",
                                  "the element (" + std::to_string(I) + "," + std::to_string(J) + ") is " +
                                      support::format("(E11.4)", {v}).substr(1, 10) +
                                      "; the matrix files hold values below 1.0D+9: a primitive of the basis is too tight");
                // Values of magnitude at or below THRESH are left out of the file.
                if (std::fabs(v) > thresh) support::write_matline(file.out(), I, J, v);
            }
        file.commit();
    }
}

}  // namespace pirnel
