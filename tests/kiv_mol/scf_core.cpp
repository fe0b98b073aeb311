// The Fock build over weighted canonical integrals and the SCF on hand-made molecules.
#include <random>

#include "kiv_fixture.h"
#include "kiv_mol/kiv_mol.h"

namespace kivtest {
namespace {

using kiv_mol::ERI;
using kiv_mol::KIV;

// KIV and ERI for a molecule given by its matrices (n x n, by columns) and integrals.
void load(int n, int nocc, const Mat& s, const Mat& h, const std::vector<Quad>& quads, double e0) {
    KIV.NBAS = n;
    KIV.NOCC = nocc;
    KIV.E0 = e0;
    for (int q = 1; q <= n; ++q)
        for (int p = 1; p <= n; ++p) {
            KIV.S(p, q) = s[(p - 1) + (q - 1) * n];
            KIV.H(p, q) = h[(p - 1) + (q - 1) * n];
        }
    ERI.clear();
    for (const Quad& e : quads) ERI.add(e.i, e.j, e.k, e.l, weight(e.i, e.j, e.k, e.l) * e.v);
}

// Every canonical quadruple of n functions with a random value: all coincidence patterns
// of the indices, each with its own weight.
std::vector<Quad> random_quads(int n, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<Quad> q;
    for (int i = 1; i <= n; ++i)
        for (int j = i; j <= n; ++j)
            for (int k = i; k <= n; ++k)
                for (int l = k; l <= n; ++l)
                    if (i < k || j <= l) q.push_back({i, j, k, l, u(rng)});
    return q;
}

TEST(FockBuild, OnePassEqualsSumOverAllIndexCombinations) {
    const int n = 5;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const std::vector<Quad> quads = random_quads(n, rng);
    const Mat t = full_tensor(quads, n);
    Mat d(n * n);
    for (int q = 0; q < n; ++q)
        for (int p = 0; p <= q; ++p) d[p + q * n] = d[q + p * n] = u(rng);
    load(n, 1, Mat(n * n, 0.0), Mat(n * n, 0.0), quads, 0.0);
    static kiv_mol::Matrix dm, g;
    for (int q = 1; q <= n; ++q)
        for (int p = 1; p <= n; ++p) dm(p, q) = d[(p - 1) + (q - 1) * n];

    kiv_mol::build_g(ERI, n, dm, g);

    auto at = [&](int p, int q, int r, int s) { return t[p + n * (q + n * (r + n * s))]; };
    for (int p = 0; p < n; ++p)
        for (int q = 0; q < n; ++q) {
            double ref = 0.0;
            for (int r = 0; r < n; ++r)
                for (int s = 0; s < n; ++s)
                    ref += d[r + s * n] * (at(p, q, r, s) - 0.5 * at(p, r, q, s));
            EXPECT_NEAR(g(p + 1, q + 1), ref, 1e-12) << "G(" << p + 1 << "," << q + 1 << ")";
        }
}

TEST(Scf, SymmetricH2GivesTheClosedFormEnergy) {
    const Mat s = {1.0, H2::S12, H2::S12, 1.0};
    const Mat h = {H2::H11, H2::H12, H2::H12, H2::H11};
    load(2, 1, s, h, H2::quads(), 1.0 / H2::R);
    kiv_mol::orthogonaliser();
    kiv_mol::scf();
    EXPECT_NEAR(KIV.ETOT - KIV.E0, H2::electronic_energy(), 1e-12);
    EXPECT_NEAR(KIV.ETOT, -1.1167, 1e-4);  // the textbook's total energy
    // The occupied MO is the bonding combination, normalised.
    const double cg = 1.0 / std::sqrt(2.0 * (1.0 + H2::S12));
    EXPECT_NEAR(std::fabs(KIV.C(1, 1)), cg, 1e-10);
    EXPECT_NEAR(KIV.C(1, 1), KIV.C(2, 1), 1e-10);
    EXPECT_LT(KIV.ORBEN[0], KIV.ORBEN[1]);
}

// HeH+ in a minimal basis (rounded textbook integrals, R = 1.4632 bohr): no symmetry
// fixes the orbital, so the SCF energy is checked against the minimum of the energy
// over all normalised orbitals, found by a scan and golden sections.
TEST(Scf, HeHplusReachesTheVariationalMinimum) {
    const int n = 2;
    const Mat s = {1.0, 0.4508, 0.4508, 1.0};
    const Mat h = {-2.6527, -1.3472, -1.3472, -1.7318};
    const std::vector<Quad> quads = {{1, 1, 1, 1, 1.3072}, {1, 1, 1, 2, 0.4373}, {1, 1, 2, 2, 0.6057},
                                     {1, 2, 1, 2, 0.1773}, {1, 2, 2, 2, 0.3118}, {2, 2, 2, 2, 0.7746}};
    const double e0 = 2.0 / 1.4632;
    load(n, 1, s, h, quads, e0);
    kiv_mol::orthogonaliser();
    kiv_mol::scf();

    const Mat t = full_tensor(quads, n);
    // Orthonormal pair: u1 = phi1, u2 = (phi2 - S phi1) / sqrt(1 - S^2).
    const double sn = 1.0 / std::sqrt(1.0 - 0.4508 * 0.4508);
    auto energy = [&](double a) {
        const double c[2] = {std::cos(a) - 0.4508 * sn * std::sin(a), sn * std::sin(a)};
        Mat cm = {c[0], c[1], 0.0, 0.0};
        double e1 = 0, e2 = 0;
        brute_energies(density(cm, n, 1), h, t, n, e1, e2);
        return e1 + e2;
    };
    const double pi = std::acos(-1.0);
    double best = 0.0;
    for (int m = 1; m < 2000; ++m)
        if (energy(m * pi / 2000) < energy(best)) best = m * pi / 2000;
    double a = best - pi / 2000, b = best + pi / 2000;
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int it = 0; it < 200; ++it) {
        const double x1 = b - g * (b - a), x2 = a + g * (b - a);
        if (energy(x1) < energy(x2))
            b = x2;
        else
            a = x1;
    }
    EXPECT_NEAR(KIV.ETOT - e0, energy(0.5 * (a + b)), 1e-11);
    EXPECT_NEAR(KIV.ETOT, -2.8607, 2e-3);  // the textbook's total energy, from exact integrals
    EXPECT_NEAR(KIV.E1 + KIV.E2, KIV.ETOT - e0, 1e-13);
}

TEST(Scf, OrbitalsAreOrthonormalAndDiagonaliseTheirFockMatrix) {
    const int n = 6;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    // A well-conditioned overlap, a core Hamiltonian far below the two-electron scale,
    // and small positive integrals make a closed-shell system with a clear gap.
    Mat s(n * n, 0.0), h(n * n, 0.0);
    for (int q = 0; q < n; ++q)
        for (int p = 0; p < q; ++p) s[p + q * n] = s[q + p * n] = 0.1 * u(rng);
    for (int p = 0; p < n; ++p) s[p + p * n] = 1.0;
    for (int q = 0; q < n; ++q)
        for (int p = 0; p <= q; ++p) h[p + q * n] = h[q + p * n] = (p == q ? -3.0 + p : 0.2 * u(rng));
    std::vector<Quad> quads = random_quads(n, rng);
    for (Quad& e : quads) e.v = 0.05 * std::fabs(e.v) + ((e.i == e.j && e.k == e.l) ? 0.3 : 0.0);
    load(n, 2, s, h, quads, 0.0);
    kiv_mol::orthogonaliser();
    kiv_mol::scf();

    Mat c(n * n), f(n * n);
    for (int q = 0; q < n; ++q)
        for (int p = 0; p < n; ++p) {
            c[p + q * n] = KIV.C(p + 1, q + 1);
            f[p + q * n] = KIV.F(p + 1, q + 1);
        }
    const Mat ctsc = congruence(c, s, n), ctfc = congruence(c, f, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(ctsc[i + j * n], i == j ? 1.0 : 0.0, 1e-12);
            if (i != j) {
                EXPECT_NEAR(ctfc[i + j * n], 0.0, 1e-7);
            }
        }
    for (int i = 0; i < n; ++i) EXPECT_NEAR(KIV.ORBEN[i], ctfc[i + i * n], 1e-13);
    for (int i = 1; i < n; ++i) EXPECT_LE(KIV.ORBEN[i - 1], KIV.ORBEN[i]);
    // F is the Fock matrix of the written orbitals, and E1, E2 are their energies.
    double e1 = 0, e2 = 0;
    brute_energies(density(c, n, 2), h, full_tensor(quads, n), n, e1, e2);
    EXPECT_NEAR(KIV.E1, e1, 1e-12);
    EXPECT_NEAR(KIV.E2, e2, 1e-12);
}

TEST(Scf, RunningOutOfIterationsIsAFailure) {
    const Mat s = {1.0, H2::S12, H2::S12, 1.0};
    const Mat h = {H2::H11, H2::H12, H2::H12, H2::H11};
    load(2, 1, s, h, H2::quads(), 1.0 / H2::R);
    kiv_mol::orthogonaliser();
    EXPECT_THROW(kiv_mol::scf(1), kiv_mol::Failure);
}

TEST(Scf, LinearlyDependentFunctionsAreRefused) {
    const Mat s = {1.0, 1.0, 1.0, 1.0};
    load(2, 1, s, s, H2::quads(), 0.0);
    EXPECT_THROW(kiv_mol::orthogonaliser(), kiv_mol::Failure);
}

}  // namespace
}  // namespace kivtest
