// Hermite kernels and shell-quartet integrals: the edge cases of RMCMUR and PHIREC, the
// quartet routines against the transfer route RMCMUR -> PHIREC on single primitive
// quartets, agreement between classes and positions, and a finite-difference check of
// the highest shells (cartesian g, total 16).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iostream>
#include <sstream>
#include <vector>

#include "pirnel/kernels.h"
#include "pirnel/pirnel.h"

namespace {

using namespace pirnel;
using Vec3 = std::array<double, 3>;

struct TShell {
    int atom;
    int L;
    std::vector<std::pair<double, double>> prims;  // exponent, coefficient (as COEF)
};

void setup(const std::vector<Vec3>& centres, const std::vector<TShell>& shells, bool cartes) {
    reset_model();
    OPT.CARTES = cartes;
    BAS.NATOM = static_cast<int>(centres.size());
    for (int a = 1; a <= BAS.NATOM; ++a) {
        BAS.IZ[a] = 1;
        for (int k = 0; k < 3; ++k) BAS.XYZ[a][k] = centres[a - 1][k];
    }
    int ip = 1;
    for (const auto& s : shells) {
        const int n = ++BAS.NSHLT;
        BAS.IATSH[n] = s.atom;
        BAS.LSH[n] = s.L;
        BAS.NPRSH[n] = static_cast<int>(s.prims.size());
        BAS.IPRSH[n] = ip;
        for (const auto& [e, c] : s.prims) {
            BAS.EXPN[ip] = e;
            BAS.COEF[ip++] = c;
        }
        if (s.L > BAS.LMAXT) BAS.LMAXT = s.L;
    }
    BAS.TWOPI52 = 2.0 * std::pow(BAS.PI, 2.5);
    std::ostringstream out;
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
    PREPA();
    std::cout.rdbuf(old);
}

double VB[NCARMX * NCARMX * NCARMX * NCARMX];

// Integrals of shells (s1 s2|s3 s4) by the routine of their class, as TWOINT calls it.
std::vector<double> quartet(int s1, int s2, int s3, int s4) {
    const int sh[4] = {s1, s2, s3, s4};
    double* cen[4] = {QRT.CENA, QRT.CENB, QRT.CENC, QRT.CEND};
    int* l[4] = {&QRT.LA, &QRT.LB, &QRT.LC, &QRT.LD};
    int* np[4] = {&QRT.NPA, &QRT.NPB, &QRT.NPC, &QRT.NPD};
    int* ip[4] = {&QRT.IPA, &QRT.IPB, &QRT.IPC, &QRT.IPD};
    int n = 1;
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k) cen[i][k] = BAS.XYZ[BAS.IATSH[sh[i]]][k];
        *l[i] = BAS.LSH[sh[i]];
        *np[i] = BAS.NPRSH[sh[i]];
        *ip[i] = BAS.IPRSH[sh[i]];
        n *= nfunc(*l[i]);
    }
    if (QRT.LA + QRT.LB + QRT.LC + QRT.LD == 0) {
        double x = 0;
        SSSS(x);
        return {x};
    }
    if (QRT.LA + QRT.LB == 0)
        SSCD(VB);
    else if (QRT.LC + QRT.LD == 0)
        ABSS(VB);
    else
        CALBI(VB);
    return std::vector<double>(VB, VB + n);
}

int nf(int s) { return nfunc(BAS.LSH[s]); }
double maxabs(const std::vector<double>& v) {
    double m = 0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

// ---------------------------------------------------------------------------------------
// RMCMUR

TEST(Hermite, OrderZeroAndTheParityAtTheOrigin) {
    double R[NHERM], F[3] = {0.7, -0.3, 0.2};
    const double zero[3] = {0, 0, 0};
    RMCMUR(R, F, zero, 0);
    EXPECT_EQ(R[0], 0.7);
    RMCMUR(R, F, zero, 2);  // order: 000 001 002 010 011 020 100 101 110 200
    const double want[10] = {0.7, 0, -0.3, 0, 0, -0.3, 0, 0, 0, -0.3};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(R[i], want[i]) << i;
}

// R(t+1,u,v) is the derivative of R(t,u,v) along x (likewise y, z) when the Boys list is
// (-2a)^n F_n(a |PC|^2): checked by central differences over a whole table.
TEST(Hermite, EachIndexIsADerivativeOfTheTableBelowIt) {
    BAS.LMAXT = 4;
    std::ostringstream sink;
    std::streambuf* old = std::cout.rdbuf(sink.rdbuf());
    BUXTAB(13, 0.016, 16.0);
    std::cout.rdbuf(old);
    const int N = 7;
    const double a = 0.8;
    auto table = [&](Vec3 pc, double* R) {
        double F[25];
        GAMF(F, a * (pc[0] * pc[0] + pc[1] * pc[1] + pc[2] * pc[2]), N + 1);
        for (int n = 0; n <= N; ++n) F[n] *= std::pow(-2 * a, n);
        RMCMUR(R, F, pc.data(), N);
    };
    auto at = [&](int t, int u, int v) {
        int h = 0;
        for (int tt = 0; tt < t; ++tt) h += (N - tt + 1) * (N - tt + 2) / 2;
        for (int uu = 0; uu < u; ++uu) h += N - t - uu + 1;
        return h + v;
    };
    const Vec3 pc = {0.9, -1.3, 0.4};
    double R[NHERM], Rp[NHERM], Rm[NHERM];
    table(pc, R);
    const double step = 1e-5;
    for (int d = 0; d < 3; ++d) {
        Vec3 p = pc, m = pc;
        p[d] += step;
        m[d] -= step;
        table(p, Rp);
        table(m, Rm);
        for (int t = 0; t < N; ++t)
            for (int u = 0; u < N - t; ++u)
                for (int v = 0; v < N - t - u; ++v) {
                    const int up = at(t + (d == 0), u + (d == 1), v + (d == 2));
                    const double fd = (Rp[at(t, u, v)] - Rm[at(t, u, v)]) / (2 * step);
                    EXPECT_NEAR(R[up], fd, 1e-6 * (1 + std::fabs(fd))) << d << ": " << t << u << v;
                }
    }
}

// Rows over a batch of quartets hold the numbers of RMCMUR, entry by entry, for quartets
// in every position of a batch.
TEST(Hermite, BatchRowsAreTheTablesOfRmcmur) {
    const int nq = 37, rs = 40, NMAX = 6;
    std::vector<double> F((NMAX + 1) * rs), X(nq), Y(nq), Z(nq);
    for (int q = 0; q < nq; ++q) {
        X[q] = 0.3 * q - 4.1;
        Y[q] = q % 3 ? 1.7 - 0.11 * q : 0.0;
        Z[q] = std::sin(1.0 + q);
        for (int n = 0; n <= NMAX; ++n) F[n * rs + q] = std::cos(0.7 * q + n) * std::pow(-1.9, n);
    }
    for (int N = 0; N <= NMAX; ++N) {
        std::vector<double> R(nherm(N) * rs), work(hermite_work(N, rs));
        hermite_rows(F.data(), X.data(), Y.data(), Z.data(), N, nq, rs, HermiteOut{R.data(), 0, 0, 0, rs},
                     work.data());
        for (int q = 0; q < nq; ++q) {
            double f[NMAX + 1], pc[3] = {X[q], Y[q], Z[q]}, want[NHERM];
            for (int n = 0; n <= N; ++n) f[n] = F[n * rs + q];
            RMCMUR(want, f, pc, N);
            ASSERT_EQ(F[q], want[0]);  // R(0,0,0) stays in the Boys row
            for (int h = 1; h < nherm(N); ++h) ASSERT_EQ(R[h * rs + q], want[h]) << "N " << N << " q " << q << " h " << h;
        }
    }
}

// ---------------------------------------------------------------------------------------
// PHIREC

TEST(Transfer, EdgeCases) {
    double R[NHERM] = {2.0, 0.3, -0.5, 0.7};  // R(000), R(001), R(010), R(100)
    double out[NCARMX * NCARMX] = {};
    const double ab0[3] = {0, 0, 0};
    PHIREC(out, R, ab0, 0.4, 0.6, 1.5, 0, 0);  // s s: only (1,1), subtracted
    EXPECT_EQ(out[0], -3.0);
    for (int i = 1; i < NCARMX * NCARMX; ++i) EXPECT_EQ(out[i], 0.0);

    const double ab[3] = {0.2, -0.4, 0.9};
    for (const double* sep : {ab0, ab}) {
        double ps[NCARMX * NCARMX] = {}, sp[NCARMX * NCARMX] = {};
        const double a = 0.4, b = 0.6, p = a + b, mu = a * b / p, fac = 1.5;
        PHIREC(ps, R, sep, a, b, fac, 1, 0);
        PHIREC(ps, R, sep, a, b, fac, 1, 0);  // accumulates
        const double neg[3] = {-sep[0], -sep[1], -sep[2]};
        PHIREC(sp, R, neg, b, a, fac, 0, 1);
        // components z, y, x of the p shell: R(001), R(010), R(100)
        for (int k = 0; k < 3; ++k) {
            const int dir = 2 - k;
            const double want = -fac * (R[1 + k] / (2 * p) - (mu / a) * sep[dir] * R[0]);
            EXPECT_NEAR(ps[k], 2 * want, 1e-15);
            EXPECT_NEAR(sp[k * NCARMX], want, 1e-15);  // the transposed block
        }
    }
}

// ---------------------------------------------------------------------------------------
// Quartets against the transfer route, one primitive per shell (cartesian components).
//
// The route of the recursions: scaled Boys list -> RMCMUR -> PHIREC on the bra and on the
// ket (ket sign by the separation D - C and the factor (-1)^(LC+LD)).
std::vector<double> transfer_route(int s1, int s2, int s3, int s4) {
    const int sh[4] = {s1, s2, s3, s4};
    double e[4], c[4];
    Vec3 X[4];
    int L[4];
    for (int i = 0; i < 4; ++i) {
        e[i] = BAS.EXPN[BAS.IPRSH[sh[i]]];
        c[i] = BAS.COEF[BAS.IPRSH[sh[i]]];
        L[i] = BAS.LSH[sh[i]];
        for (int k = 0; k < 3; ++k) X[i][k] = BAS.XYZ[BAS.IATSH[sh[i]]][k];
    }
    const double p = e[0] + e[1], q = e[2] + e[3], rho = p * q / (p + q);
    double AB[3], CD[3], DC[3], PQ[3], ab2 = 0, cd2 = 0, T = 0;
    for (int k = 0; k < 3; ++k) {
        AB[k] = X[0][k] - X[1][k];
        CD[k] = X[2][k] - X[3][k];
        DC[k] = -CD[k];
        PQ[k] = (e[0] * X[0][k] + e[1] * X[1][k]) / p - (e[2] * X[2][k] + e[3] * X[3][k]) / q;
        ab2 += AB[k] * AB[k];
        cd2 += CD[k] * CD[k];
        T += rho * PQ[k] * PQ[k];
    }
    const double cK = c[0] * c[1] * c[2] * c[3] * std::exp(-e[0] * e[1] / p * ab2 - e[2] * e[3] / q * cd2) *
                      BAS.TWOPI52 / (std::sqrt(p + q) * p * q);
    const int ltot = L[0] + L[1] + L[2] + L[3], lab = L[0] + L[1], lcd = L[2] + L[3];
    double F[25], R[NHERM];
    GAMF(F, T, ltot + 1);
    for (int n = 1; n <= ltot; ++n) F[n] *= std::pow(-2 * rho, n);
    RMCMUR(R, F, PQ, ltot);
    const int n1 = nf(s1), n2 = nf(s2), n3 = nf(s3), n4 = nf(s4);
    std::vector<double> Z(static_cast<size_t>(n1) * n2 * n3 * n4, 0.0);
    auto idx = [&](int a, int b, int cc, int d) { return ((a * n2 + b) * n3 + cc) * n4 + d; };
    static double W[NCARMX * NCARMX];
    // H(t,u,v) of the whole table
    std::vector<double> H(21 * 21 * 21, 0.0);
    for (int t = 0, k = 0; t <= ltot; ++t)
        for (int u = 0; u <= ltot - t; ++u)
            for (int v = 0; v <= ltot - t - u; ++v) H[(t * 21 + u) * 21 + v] = R[k++];
    std::vector<std::vector<double>> G(nherm(lab), std::vector<double>(NCARMX * NCARMX, 0.0));
    int h = 0;
    for (int t = 0; t <= lab; ++t)
        for (int u = 0; u <= lab - t; ++u)
            for (int v = 0; v <= lab - t - u; ++v, ++h) {
                double list[NHERM];
                int k = 0;
                for (int a = 0; a <= lcd; ++a)
                    for (int b = 0; b <= lcd - a; ++b)
                        for (int g = 0; g <= lcd - a - b; ++g) list[k++] = H[((t + a) * 21 + u + b) * 21 + v + g];
                PHIREC(G[h].data(), list, DC, e[2], e[3], cK, L[2], L[3]);
            }
    const double s = lcd % 2 ? -1.0 : 1.0;
    for (int kc = 0; kc < n3; ++kc)
        for (int kd = 0; kd < n4; ++kd) {
            double list[NHERM];
            for (size_t hh = 0; hh < G.size(); ++hh) list[hh] = G[hh][kd * NCARMX + kc];
            for (double& w : W) w = 0.0;
            PHIREC(W, list, AB, e[0], e[1], s, L[0], L[1]);
            for (int ka = 0; ka < n1; ++ka)
                for (int kb = 0; kb < n2; ++kb) Z[idx(ka, kb, kc, kd)] += W[kb * NCARMX + ka];
        }
    return Z;
}

TEST(Quartets, AgreeWithTheTransferRouteUpToGShells) {
    // one primitive per shell, on four centres; shell k has L = k - 1 (s p d f g), then
    // a second g shell
    const std::vector<Vec3> at = {{0.1, 0.2, -0.3}, {1.1, -0.6, 0.4}, {-0.7, 0.9, 1.2}, {0.3, -1.1, -0.8}};
    setup(at,
          {{1, 0, {{0.9, 1.3}}}, {2, 1, {{0.7, 0.8}}}, {3, 2, {{1.1, 1.1}}}, {4, 3, {{0.6, 0.9}}},
           {1, 4, {{0.8, 1.2}}}, {2, 4, {{0.5, 0.7}}}},
          true);
    const int cases[][4] = {{1, 1, 1, 2}, {3, 1, 1, 1}, {4, 5, 1, 1}, {1, 1, 6, 4}, {2, 1, 2, 2},
                            {3, 2, 4, 3}, {5, 4, 2, 3}, {5, 6, 5, 6}};
    for (const auto& s : cases) {
        const auto fast = quartet(s[0], s[1], s[2], s[3]);
        const auto ref = transfer_route(s[0], s[1], s[2], s[3]);
        ASSERT_EQ(fast.size(), ref.size());
        const double scale = maxabs(ref);
        for (size_t i = 0; i < ref.size(); ++i)
            ASSERT_NEAR(fast[i], ref[i], 1e-12 * scale) << s[0] << s[1] << s[2] << s[3] << " entry " << i;
    }
}

// ---------------------------------------------------------------------------------------
// Closed form, classes against each other, positions against each other.

TEST(Quartets, FourSPrimitivesOnOneCentre) {
    const double a = 0.7, c = 0.9;
    setup({{0.5, 0.5, 0.5}}, {{1, 0, {{a, c}}}}, false);
    const double want = BAS.TWOPI52 / (4 * a * a * std::sqrt(4 * a)) * std::pow(c, 4);
    EXPECT_NEAR(quartet(1, 1, 1, 1)[0], want, 1e-15 * want);
}

// Contracted shells on three centres: shells 1, 2 are s, 3 and 4 are p, 5 is d, 6 and 7 f.
void contracted_basis(bool cartes) {
    setup({{0.0, 0.0, 0.0}, {1.2, -0.5, 0.7}, {-0.4, 1.5, -1.1}},
          {{1, 0, {{3.1, 0.4}, {0.8, 0.7}}},
           {2, 0, {{1.7, 0.5}, {0.3, 0.6}, {0.11, 0.2}}},
           {2, 1, {{2.2, 0.6}, {0.5, 0.5}}},
           {3, 1, {{0.9, 1.0}}},
           {1, 2, {{1.4, 0.8}, {0.4, 0.5}}},
           {3, 3, {{1.0, 0.7}, {0.35, 0.4}}},
           {2, 3, {{0.7, 1.0}}}},
          cartes);
}

// (ab|cd) against the same shells in other positions: returns the largest deviation
// of (ba|cd) and (cd|ab) relative to the largest integral.
double position_deviation(int a, int b, int c, int d) {
    const auto abcd = quartet(a, b, c, d), bacd = quartet(b, a, c, d), cdab = quartet(c, d, a, b);
    const int na = nf(a), nb = nf(b), nc = nf(c), nd = nf(d);
    double dev = 0;
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j)
            for (int k = 0; k < nc; ++k)
                for (int l = 0; l < nd; ++l) {
                    const double x = abcd[((i * nb + j) * nc + k) * nd + l];
                    dev = std::max(dev, std::fabs(x - bacd[((j * na + i) * nc + k) * nd + l]));
                    dev = std::max(dev, std::fabs(x - cdab[((k * nd + l) * na + i) * nb + j]));
                }
    return dev / maxabs(abcd);
}

TEST(Quartets, ClassesAndPositionsAgree) {
    for (bool cartes : {false, true}) {
        contracted_basis(cartes);
        // (ss|pp) by SSCD is (pp|ss) by ABSS; (ps|pp) and (pp|ps) by CALBI
        EXPECT_LT(position_deviation(1, 2, 3, 4), 1e-14);
        EXPECT_LT(position_deviation(3, 1, 4, 3), 1e-14);
        // f shells, up to (ff|ff) in both modes
        for (const auto& s : {std::array{6, 5, 2, 7}, std::array{6, 7, 5, 3}, std::array{7, 6, 6, 7},
                              std::array{6, 6, 7, 7}})
            EXPECT_LT(position_deviation(s[0], s[1], s[2], s[3]), 1e-13)
                << (cartes ? "cartesian " : "spherical ") << s[0] << s[1] << s[2] << s[3];
    }
}

// A contracted quartet is the sum of its primitive quartets. The contracted shells come
// first; each of their primitives follows as a shell of its own with the same coefficient.
// Long contractions split the primitive pairs over several batches, short ones put several
// outer pairs into one; a zero coefficient gives pairs that are passed over.
TEST(Quartets, ContractedQuartetsAreSumsOfTheirPrimitiveQuartets) {
    const std::vector<Vec3> at = {{0.0, 0.1, -0.2}, {1.3, -0.4, 0.6}, {-0.8, 1.1, 0.9}, {0.5, -1.2, -1.0}};
    std::vector<TShell> shells;
    auto prims = [](int n, double top, double c0) {
        std::vector<std::pair<double, double>> p;
        for (int i = 0; i < n; ++i) p.push_back({top * std::pow(0.55, i), c0 + 0.05 * i});
        return p;
    };
    shells.push_back({1, 0, prims(12, 40.0, 0.3)});  // 1: s, 12 primitives
    shells.push_back({2, 0, prims(12, 30.0, 0.2)});  // 2: s, 12 primitives
    shells.push_back({3, 1, prims(2, 1.5, 0.6)});    // 3: p
    shells.push_back({4, 0, prims(1, 0.9, 1.0)});    // 4: s
    shells.push_back({1, 2, prims(3, 2.0, 0.4)});    // 5: d
    shells.push_back({2, 1, prims(3, 1.1, 0.5)});    // 6: p
    shells.push_back({4, 2, prims(2, 0.8, 0.7)});    // 7: d
    shells.push_back({3, 0, prims(4, 5.0, 0.5)});    // 8: s with a zero coefficient
    shells.back().prims[1].second = 0.0;
    const int ncontracted = static_cast<int>(shells.size());
    std::vector<std::vector<int>> singles(ncontracted + 1);
    for (int s = 0; s < ncontracted; ++s)
        for (const auto& p : shells[s].prims) {
            shells.push_back({shells[s].atom, shells[s].L, {p}});
            singles[s + 1].push_back(static_cast<int>(shells.size()));
        }
    setup(at, shells, true);
    const int cases[][4] = {
        {1, 2, 1, 2},  // (ss|ss), 144 ket pairs
        {1, 2, 3, 4},  // (ss|ps), the bra of 144 pairs inner
        {3, 4, 1, 2},  // (ps|ss)
        {8, 1, 3, 8},  // (ss|ps) with zero pairs
        {5, 6, 4, 6},  // (dp|sp), total 4
        {6, 8, 5, 3},  // (ps|dp), total 4, zero pairs
        {5, 7, 6, 7},  // (dd|pd), total 7
        {7, 5, 7, 5},  // (dd|dd), total 8
    };
    for (const auto& c : cases) {
        const auto whole = quartet(c[0], c[1], c[2], c[3]);
        std::vector<double> sum(whole.size(), 0.0);
        for (int a : singles[c[0]])
            for (int b : singles[c[1]])
                for (int d3 : singles[c[2]])
                    for (int d4 : singles[c[3]]) {
                        const auto part = quartet(a, b, d3, d4);
                        for (size_t i = 0; i < sum.size(); ++i) sum[i] += part[i];
                    }
        const double scale = maxabs(sum);
        ASSERT_GT(scale, 0.0);
        for (size_t i = 0; i < sum.size(); ++i)
            ASSERT_NEAR(whole[i], sum[i], 1e-13 * scale) << c[0] << c[1] << c[2] << c[3] << " entry " << i;
    }
}

// The pairs of a side are kept from one quartet to the next while the side is the same;
// a changed coefficient, exponent or centre under the same shell numbers is seen.
TEST(Quartets, ASideIsFormedAfreshWhenTheBasisChanges) {
    for (bool cartes : {false, true}) {
        // the bra (s s) is the inner side of the first quartet, the outer of the second
        for (const auto& s : {std::array{1, 2, 5, 3}, std::array{5, 3, 1, 2}}) {
            contracted_basis(cartes);
            const auto before = quartet(s[0], s[1], s[2], s[3]);
            for (int i = BAS.IPRSH[1]; i < BAS.IPRSH[1] + BAS.NPRSH[1]; ++i) BAS.COEF[i] *= 2.0;
            const auto twice = quartet(s[0], s[1], s[2], s[3]);
            for (size_t i = 0; i < before.size(); ++i) ASSERT_NEAR(twice[i], 2 * before[i], 1e-14 * maxabs(before));

            contracted_basis(cartes);
            BAS.EXPN[BAS.IPRSH[2]] *= 1.5;
            BAS.XYZ[1][0] += 0.25;
            const auto moved = quartet(s[0], s[1], s[2], s[3]);
            contracted_basis(cartes);  // new tables, and no side the kernels have seen
            quartet(4, 4, 4, 4);
            quartet(4, 3, 4, 3);
            BAS.EXPN[BAS.IPRSH[2]] *= 1.5;
            BAS.XYZ[1][0] += 0.25;
            const auto fresh = quartet(s[0], s[1], s[2], s[3]);
            for (size_t i = 0; i < fresh.size(); ++i) ASSERT_EQ(moved[i], fresh[i]) << s[0] << s[2] << " " << i;
            EXPECT_GT(std::fabs(fresh[0] - before[0]), 1e-6 * maxabs(before));
        }
    }
}

TEST(Quartets, OneCentrePTimesSIsDiagonal) {
    setup({{0.3, -0.2, 0.1}}, {{1, 1, {{1.3, 0.5}, {0.4, 0.6}}}, {1, 0, {{0.8, 1.0}}}}, false);
    const auto v = quartet(1, 2, 1, 2);  // (p s|p s), 3 x 3
    EXPECT_NEAR(v[0], v[4], 1e-15 * v[0]);
    EXPECT_NEAR(v[0], v[8], 1e-15 * v[0]);
    for (int i : {1, 2, 3, 5, 6, 7}) EXPECT_NEAR(v[i], 0.0, 1e-16 * v[0]) << i;
}

// The g shell from the f and d shells: for a primitive x^ax y^ay z^az on centre A,
// (2 alpha) (x-A)^(ax) ... = d/dA_x (x-A)^(ax-1) ... + (ax-1) (x-A)^(ax-2) ...
// Checked by central differences on (gg|gg), total 16, the largest quartet computed.
TEST(Quartets, GShellsMatchTheDerivativeOfFShells) {
    const double h = 1e-4, alpha = 0.9;
    const Vec3 A = {0.2, 0.1, -0.3};
    setup({A, {A[0] + h, A[1], A[2]}, {A[0] - h, A[1], A[2]}, {1.0, -0.4, 0.6}, {-0.5, 0.8, 0.2}},
          {{1, 4, {{alpha, 1.0}}}, {2, 3, {{alpha, 1.0}}}, {3, 3, {{alpha, 1.0}}}, {1, 2, {{alpha, 1.0}}},
           {4, 4, {{0.7, 1.0}}}, {5, 4, {{0.8, 1.0}}}, {4, 4, {{1.1, 1.0}}}},
          true);
    const auto g = quartet(1, 5, 6, 7), fp = quartet(2, 5, 6, 7), fm = quartet(3, 5, 6, 7),
               d = quartet(4, 5, 6, 7);
    const int rest = 15 * 15 * 15;
    auto comp = [](int ax, int ay, int L) { return ax * (L + 1) - ax * (ax - 1) / 2 + ay; };
    double dev = 0;
    for (int ax = 1; ax <= 4; ++ax)
        for (int ay = 0; ay <= 4 - ax; ++ay) {
            const int kg = comp(ax, ay, 4), kf = comp(ax - 1, ay, 3);
            for (int r = 0; r < rest; ++r) {
                double want = (fp[kf * rest + r] - fm[kf * rest + r]) / (2 * h);
                if (ax >= 2) want += (ax - 1) * d[comp(ax - 2, ay, 2) * rest + r];
                dev = std::max(dev, std::fabs(g[kg * rest + r] - want / (2 * alpha)));
            }
        }
    EXPECT_LT(dev, 1e-7 * maxabs(g));
}

}  // namespace
