// Corrections from the off-diagonal Fock elements of non-canonical orbitals: zero for
// canonical orbitals, MP2 + L3 + P4 approaching the canonical MP2 as occupied orbitals
// are rotated less, every method equal to the last bit to the pair-by-pair form with list
// lookups, and the rows and blocks each option prints.
#include "pair_fixture.h"

namespace vastortest {
namespace {

using namespace vastor;

// These option lines serve the tests that check every method at once. Each line is six characters
// long, like the inputs elsewhere in the suite.
constexpr const char* ALL_ROWS = "3RD F \n4TH F \nVAS34 \nINF F \nBELKOR\n";

// Plain fixture over VastorTest for the tests that take no parameter.
class Fock : public VastorTest {};

// Every correction vanishes exactly for canonical orbitals, and the series beyond fourth
// order with it.
TEST_F(Fock, CanonicalOrbitalsGiveExactZeros) {
    // The check uses EXPECT_EQ, not NEAR. In the pair-by-pair form below, each correction term has
    // an off-diagonal Fock element as a factor, so canonical orbitals must give exact zeros.
    write_model_run(7, 3);
    run_vastor(ALL_ROWS);
    for (int m : {MP2L3, MP2P4, MP2M3, MP2M4, MP2G3, EN2F3, EN2P4, EN2SF3, EN2SP4})
        for (int cls = 0; cls < 4; ++cls) EXPECT_EQ(PAIRS.E[m][cls], 0.0) << "method " << m << " class " << cls;
    // With P4 zero, MP2G's V*V/(D - P4) is exactly V*V/D, the MP2 term.
    for (int cls = 0; cls < 4; ++cls) EXPECT_EQ(PAIRS.E[MP2G][cls], PAIRS.E[MP2][cls]);
    for (int m : {MP2G, MP2G3, MP2M3, MP2M4}) EXPECT_EQ(PAIRS.T[m], 0.0) << "method " << m;
}

// Non-canonical MP2 in the given orbitals, from their integrals and Fock matrix (n x n by
// columns, orbitals from 0), o of them occupied: the amplitude equations
// over ordered (i, j, a, b), split into the diagonal part D and the coupling A through the
// off-diagonal Fock elements, T = K/D + A T / D; E(T) = sum (2 K(ijab) - K(ijba)) T(ijab).
struct NonCanonical {
    // o occupied and v virtual orbitals. The occupied come first, so virtual a is orbital o + a.
    int o, v;
    // K, D and T0 have o*o*v*v elements indexed by at. F is the full (o+v) x (o+v) Fock matrix
    // stored by columns.
    std::vector<double> F, K, D, T0;
    // b varies fastest: with o = 2 and v = 3, at(1, 0, 2, 1) = ((2 + 0)*3 + 2)*3 + 1 = 25 of 36.
    size_t at(int i, int j, int a, int b) const { return ((size_t(i) * o + j) * v + a) * v + b; }
    // Column-major lookup; p and q count from 0 across all orbitals.
    double f(int p, int q) const { return F[p + size_t(o + v) * q]; }

    NonCanonical(const Tensor& t, std::vector<double> fock, int nocc) : o(nocc), v(t.n - nocc), F(std::move(fock)) {
        K.resize(size_t(o) * o * v * v);
        D = T0 = K;
        for (int i = 0; i < o; ++i)
            for (int j = 0; j < o; ++j)
                for (int a = 0; a < v; ++a)
                    for (int b = 0; b < v; ++b) {
                        const size_t q = at(i, j, a, b);
                        // K(ijab) is the tensor element t(i, a, j, b) in full orbital numbering.
                        K[q] = t(i, o + a, j, o + b);
                        // Only the diagonal Fock elements enter D; each off-diagonal one is left
                        // to step.
                        D[q] = f(i, i) + f(j, j) - f(o + a, o + a) - f(o + b, o + b);
                        T0[q] = K[q] / D[q];
                    }
    }
    // (A T / D), and with paired the part of A (1/D) A that returns to the same amplitude.
    std::vector<double> step(const std::vector<double>& t, bool paired = false) const {
        std::vector<double> r(t.size());
        for (int i = 0; i < o; ++i)
            for (int j = 0; j < o; ++j)
                for (int a = 0; a < v; ++a)
                    for (int b = 0; b < v; ++b) {
                        double x = 0.0;
                        // With paired, the sign s drops out because fx appears squared, and the
                        // term returns to amplitude (i,j,a,b) through the neighbour's own
                        // denominator D[y]. Otherwise the term is s*fx times the neighbour's
                        // amplitude.
                        auto nb = [&](double s, double fx, size_t y) {
                            x += paired ? fx * fx / D[y] * t[at(i, j, a, b)] : s * fx * t[y];
                        };
                        for (int c = 0; c < v; ++c) {
                            // Excluding c == a here, and likewise c == b, k == i and k == j, keeps
                            // the diagonal elements out, since they are already in D. Virtual
                            // neighbours enter with +1 and occupied ones with -1.
                            if (c != a) nb(1, f(o + a, o + c), at(i, j, c, b));
                            if (c != b) nb(1, f(o + b, o + c), at(i, j, a, c));
                        }
                        for (int k = 0; k < o; ++k) {
                            if (k != i) nb(-1, f(i, k), at(k, j, a, b));
                            if (k != j) nb(-1, f(j, k), at(i, k, a, b));
                        }
                        // Dividing by the amplitude's own denominator completes A T / D for this
                        // element.
                        r[at(i, j, a, b)] = x / D[at(i, j, a, b)];
                    }
        return r;
    }
    // K at (i,j,b,a) swaps the virtuals, which gives the 2K(ijab) - K(ijba) weight of each term.
    double energy(const std::vector<double>& t) const {
        double e = 0.0;
        for (int i = 0; i < o; ++i)
            for (int j = 0; j < o; ++j)
                for (int a = 0; a < v; ++a)
                    for (int b = 0; b < v; ++b) e += (2 * K[at(i, j, a, b)] - K[at(i, j, b, a)]) * t[at(i, j, a, b)];
        return e;
    }
    double converged() const {
        // Iterates t = T0 + A t / D starting from T0, for a fixed 300 sweeps with no convergence
        // test. The 1e-12 comparison with the canonical MP2 fails if the iteration has not
        // settled.
        std::vector<double> t = T0;
        for (int it = 0; it < 300; ++it) {
            t = step(t);
            for (size_t q = 0; q < t.size(); ++q) t[q] += T0[q];
        }
        return energy(t);
    }
};

struct Rotation {
    int first, last;  // orbitals rotated among themselves, 1-based
};
// Lets googletest print a parameter as its orbital range in failure messages.
void PrintTo(const Rotation& r, std::ostream* os) { *os << "orbitals " << r.first << " to " << r.last; }

class Rotated : public VastorTest, public ::testing::WithParamInterface<Rotation> {};

// Rotating the valence occupied (or some virtual) orbitals of water among themselves leaves the MP2
// energy unchanged. In the rotated orbitals L3 is the term of first order in the
// off-diagonal Fock elements and P4 the paired part of the second-order term; MP2 + L3
// + P4 approaches the canonical MP2 as the angle shrinks (the unpaired second-order
// terms, left out, keep the error of second order in the angle).
TEST_P(Rotated, OrbitalsRecoverTheCanonicalMP2) {
    const Rotation rot = GetParam();
    const RouteFiles& files = water_route("water_ccpvdz");
    files.put();
    run_vastor();
    // The canonical total comes from the unrotated files, before the loop overwrites VECTOR and
    // FILE53.
    const double canonical = PAIRS.T[MP2];
    const int n = RUN.NBAS, nocc = RUN.NOCC;
    // The canonical integrals and SCF data are read once and rotated anew for each angle.
    const Tensor T = read_file53(n);
    const ScfFiles scf = read_scf_files(n);
    // written holds a 1-based copy of the rotated orbitals for write_vector and is cleared for
    // each angle.
    static support::Matrix written;

    // Zero marks the first angle, which has nothing to compare with.
    double previous_error = 0.0;
    // Each angle halves the last. An error of second order in the angle falls by about 4 per
    // halving, and the check below asks for more than a factor of 3.
    for (double angle : {0.1, 0.05, 0.025}) {
        std::vector<double> U(size_t(n) * n, 0.0);
        // U starts as the identity, stored by columns.
        for (int p = 0; p < n; ++p) U[p + size_t(n) * p] = 1.0;
        // Applies successive plane rotations of neighbouring columns, each by the same angle.
        // Rotation{2, 5} mixes 0-based columns 1 and 2, then 2 and 3, then 3 and 4, so orbitals 2
        // to 5 mix only among themselves and U stays orthogonal.
        for (int p = rot.first - 1; p + 1 < rot.last; ++p) {
            const double cs = std::cos(angle), sn = std::sin(angle);
            for (int r = 0; r < n; ++r) {
                // Both old entries are read before either one is written.
                const double x = U[r + size_t(n) * p], y = U[r + size_t(n) * (p + 1)];
                U[r + size_t(n) * p] = cs * x - sn * y;
                U[r + size_t(n) * (p + 1)] = sn * x + cs * y;
            }
        }
        std::vector<double> cr(size_t(n) * n, 0.0);  // the rotated orbitals C U
        written.clear();
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k) {
                // cr = C U, stored by columns; written gets the same matrix with 1-based indices.
                for (int m = 0; m < n; ++m) cr[k + size_t(n) * i] += scf.c[k + size_t(n) * m] * U[m + size_t(n) * i];
                written(k + 1, i + 1) = cr[k + size_t(n) * i];
            }
        // Clears the previous run and puts back the route files, then overwrites VECTOR and FILE53
        // so that vastor runs in the rotated orbitals.
        vastor::reset_state();
        files.put();
        support::write_vector("VECTOR", n, written, nocc);
        const Tensor TR = transform(T, U);
        // TR, built from T and U, is both what vastor reads here and what NonCanonical is built
        // from, so the two work from the same integrals.
        write_file53(canonical_entries(TR));
        run_vastor("3RD F \n4TH F \n");
        const double mp2 = PAIRS.T[MP2], l3 = PAIRS.T[MP2L3], p4 = PAIRS.T[MP2P4];

        const NonCanonical nc(TR, congruence(cr, scf.f, n), nocc);  // the Fock matrix of the rotated orbitals
        // t1 = A T0 / D is the first correction to the amplitudes; its energy is the L3 term.
        const std::vector<double> t1 = nc.step(nc.T0);
        // Rotating only within the occupied or only within the virtual orbitals leaves MP2
        // unchanged, so the fully coupled equations must give the canonical energy.
        EXPECT_NEAR(nc.converged(), canonical, 1e-12) << "angle " << angle;
        // The diagonal-only amplitudes T0 give vastor's MP2 row in these orbitals.
        EXPECT_NEAR(nc.energy(nc.T0), mp2, 1e-13);
        // The tolerance is an absolute 1e-13 plus a relative 1e-10, so it fits terms of any size.
        EXPECT_NEAR(nc.energy(t1), l3, 1e-13 + 1e-10 * std::fabs(l3)) << "angle " << angle;
        EXPECT_NEAR(nc.energy(nc.step(nc.T0, true)), p4, 1e-13 + 1e-10 * std::fabs(p4)) << "angle " << angle;
        // Both terms must be large enough that the comparisons above cannot pass on zeros.
        EXPECT_GT(std::fabs(l3), 1e-7);
        EXPECT_GT(std::fabs(p4), 1e-7);

        // Only the unpaired second-order terms are left out, so this error must shrink with the
        // angle.
        const double error = std::fabs(mp2 + l3 + p4 - canonical);
        if (previous_error > 0.0) {
            EXPECT_LT(error, previous_error / 3) << "angle " << angle;
        }
        previous_error = error;
    }
}

// Each range gets its own name, such as orbitals_2_to_5, because googletest accepts only letters,
// digits and underscores in names.
INSTANTIATE_TEST_SUITE_P(Water, Rotated,
                         ::testing::Values(Rotation{2, 5}, Rotation{6, 10}),
                         [](const auto& info) {
                             return "orbitals_" + std::to_string(info.param.first) + "_to_" +
                                    std::to_string(info.param.last);
                         });

// The pair-by-pair form, each integral looked up in the list: every pair, its neighbours
// in their order, the sums and their completion, then the class factors.
struct Literal {
    // Holds the sums for each method in each of the four pair classes, starting from zero.
    double E[NMETH][4] = {};
};

// Walks every pair with i <= j among the occupied and a <= b among the virtual orbitals, 1-based
// with virtuals from o + 1. For each pair it lists the neighbours reached through one off-diagonal
// Fock element and adds each method's terms over them. At the end each class is multiplied by its
// weight.
Literal literal_pairs() {
    Literal R;
    const int o = RUN.NOCC, n = RUN.NBAS;
    auto e = [](int p) { return RUN.ORBEN[p]; };
    auto F = [](int p, int q) { return RUN.FMO(p, q); };
    auto J = [](int p, int q) { return RUN.COUL(p, q); };
    auto K = [](int p, int q) { return RUN.EXCH(p, q); };
    auto G = [](int p, int q, int r, int s) { return GETINT(p, q, r, s); };
    // Denominator for a pair that is diagonal in both positions, (p, p, q, q). It is used for KK
    // pairs and for KL or JK neighbours that turn into one.
    auto kk = [&](int p, int q, double d0) { return d0 - J(p, p) - J(q, q) + 4 * J(p, q) - 2 * K(p, q); };
    struct Nb {
        // s is +1 for a virtual and -1 for an occupied neighbour, and m is the number of ways to
        // reach it. f is the Fock element and dx the neighbour's diagonal denominator. w is the
        // coupling integral outside JL, u1 and u2 are the two integrals of a JL neighbour, and d1
        // and d2 are its two shifted denominators.
        double s, m, f, dx, w, u1, u2, d1, d2;
    };
    for (int i = 1; i <= o; ++i)
        for (int j = i; j <= o; ++j)
            for (int a = o + 1; a <= n; ++a)
                for (int b = a; b <= n; ++b) {
                    // The class follows from which indices coincide: i = j and a = b give KK, i =
                    // j alone gives KL, a = b alone gives JK, and neither gives JL.
                    const int cls = i == j ? (a == b ? KK : KL) : (a == b ? JK : JL);
                    const double D = cls == JL ? e(j) + e(i) - e(a) - e(b) : e(i) + e(j) - e(a) - e(b);
                    double V = 0, V1 = 0, V2 = 0, d1 = 0, d2 = 0;
                    std::vector<Nb> nb;
                    auto add = [&](double s, double m, double f, double dx, double w, double u1, double u2,
                                   double x1, double x2) { nb.push_back({s, m, f, dx, w, u1, u2, x1, x2}); };
                    double x1, x2;
                    // In a KK pair either of the equal indices can be replaced, so each neighbour
                    // counts twice (m = 2). dx replaces e(i) by e(k), or e(a) by e(c).
                    if (cls == KK) {
                        V = K(i, a);
                        d1 = d2 = kk(i, a, D);
                        for (int k = 1; k <= o; ++k)
                            if (k != i) {
                                const double dx = D - e(i) + e(k);
                                DENIJK(i, k, a, dx, x1, x2);
                                add(-1, 2, F(i, k), dx, G(i, a, k, a), 0, 0, x1, x2);
                            }
                        for (int c = o + 1; c <= n; ++c)
                            if (c != a) {
                                const double dx = e(a) + D - e(c);
                                DENIKL(i, a, c, dx, x1, x2);
                                add(1, 2, F(a, c), dx, G(i, a, i, c), 0, 0, x1, x2);
                            }
                    } else if (cls == KL) {
                        // A KL neighbour through an occupied k meets two integrals, and their sum
                        // is the coupling.
                        V = G(i, a, i, b);
                        DENIKL(i, a, b, D, d1, d2);
                        for (int k = 1; k <= o; ++k)
                            if (k != i) {
                                const double dx = D - e(i) + e(k);
                                DENIJL(i, k, a, b, G(i, a, k, b), G(i, b, k, a), dx, x1, x2);
                                add(-1, 2, F(i, k), dx, G(i, a, k, b) + G(i, b, k, a), 0, 0, x1, x2);
                            }
                        for (int c = o + 1; c <= n; ++c) {
                            if (c != a) {
                                const double dx = e(a) + D - e(c);
                                // Replacing a by b makes (i, i, b, b), a KK pair, so its
                                // denominator comes from kk.
                                if (c == b)
                                    x1 = x2 = kk(i, b, dx);
                                else
                                    DENIKL(i, c, b, dx, x1, x2);
                                add(1, 1, F(c, a), dx, G(i, c, i, b), 0, 0, x1, x2);
                            }
                            if (c != b) {
                                const double dx = e(b) + D - e(c);
                                if (c == a)
                                    x1 = x2 = kk(i, a, dx);
                                else
                                    DENIKL(i, a, c, dx, x1, x2);
                                add(1, 1, F(c, b), dx, G(i, a, i, c), 0, 0, x1, x2);
                            }
                        }
                    } else if (cls == JK) {
                        // JK mirrors KL with the roles of the occupied and virtual orbitals
                        // exchanged.
                        V = G(i, a, j, a);
                        DENIJK(i, j, a, D, d1, d2);
                        for (int k = 1; k <= o; ++k) {
                            if (k != i) {
                                const double dx = D - e(i) + e(k);
                                if (k == j)
                                    x1 = x2 = kk(j, a, dx);
                                else
                                    DENIJK(k, j, a, dx, x1, x2);
                                add(-1, 1, F(i, k), dx, G(j, a, k, a), 0, 0, x1, x2);
                            }
                            if (k != j) {
                                const double dx = D - e(j) + e(k);
                                if (k == i)
                                    x1 = x2 = kk(i, a, dx);
                                else
                                    DENIJK(i, k, a, dx, x1, x2);
                                add(-1, 1, F(k, j), dx, G(i, a, k, a), 0, 0, x1, x2);
                            }
                        }
                        for (int c = o + 1; c <= n; ++c)
                            if (c != a) {
                                const double dx = e(a) + D - e(c);
                                DENIJL(i, j, a, c, G(i, a, j, c), G(i, c, j, a), dx, x1, x2);
                                add(1, 2, F(c, a), dx, G(i, c, j, a) + G(i, a, j, c), 0, 0, x1, x2);
                            }
                    } else {
                        // JL has two integrals, so its neighbours carry u1 and u2 instead of a
                        // single coupling. A neighbour with k = j becomes a KL pair and one with c
                        // = b or c = a a JK pair, hence DENIKL or DENIJK there.
                        V1 = G(i, a, j, b);
                        V2 = G(i, b, j, a);
                        DENIJL(i, j, a, b, V1, V2, D, d1, d2);
                        for (int k = 1; k <= o; ++k) {
                            if (k != i) {
                                const double dx = D - e(i) + e(k), u1 = G(k, a, j, b), u2 = G(k, b, j, a);
                                if (k == j)
                                    DENIKL(j, a, b, dx, x1, x2);
                                else
                                    DENIJL(k, j, a, b, u1, u2, dx, x1, x2);
                                add(-1, 1, F(i, k), dx, 0, u1, u2, x1, x2);
                            }
                            if (k != j) {
                                const double dx = D - e(j) + e(k), u1 = G(i, a, k, b), u2 = G(i, b, k, a);
                                if (k == i)
                                    DENIKL(i, a, b, dx, x1, x2);
                                else
                                    DENIJL(i, k, a, b, u1, u2, dx, x1, x2);
                                add(-1, 1, F(k, j), dx, 0, u1, u2, x1, x2);
                            }
                        }
                        for (int c = o + 1; c <= n; ++c) {
                            if (c != a) {
                                const double dx = e(a) + D - e(c), u1 = G(i, c, j, b), u2 = G(i, b, j, c);
                                if (c == b)
                                    DENIJK(i, j, b, dx, x1, x2);
                                else
                                    DENIJL(i, j, c, b, u1, u2, dx, x1, x2);
                                add(1, 1, F(c, a), dx, 0, u1, u2, x1, x2);
                            }
                            if (c != b) {
                                const double dx = e(b) + D - e(c), u1 = G(i, a, j, c), u2 = G(i, c, j, a);
                                if (c == a)
                                    DENIJK(i, j, a, dx, x1, x2);
                                else
                                    DENIJL(i, j, a, c, u1, u2, dx, x1, x2);
                                add(1, 1, F(c, b), dx, 0, u1, u2, x1, x2);
                            }
                        }
                    }
                    // Points each method at this pair's class column.
                    double* E[NMETH];
                    for (int m = 0; m < NMETH; ++m) E[m] = &R.E[m][cls];
                    if (cls != JL) {
                        // EXPECT_EQ compares to the last bit, so each product keeps its order of
                        // operations. For example, KK adds V*V/D while the other classes add
                        // (V/D)*V, which can round differently.
                        const double t = V / D;
                        *E[MP2] += cls == KK ? V * V / D : t * V;
                        *E[EN2] += V * V / d1;
                        *E[EN2S] += V * V / d2;
                        // L3 and M3 are first-order sums; P4, M4, Q4 and SQ4 are second-order. M3
                        // and M4 shift dx by f*f/D, F3 and Q4 use the neighbour's d1, and SF3 and
                        // SQ4 use its d2.
                        double L3 = 0, P4 = 0, M3 = 0, M4 = 0, F3 = 0, Q4 = 0, SF3 = 0, SQ4 = 0;
                        for (const Nb& x : nb) {
                            L3 += x.s * x.f * x.w / x.dx;
                            P4 += x.m * (x.f * x.f) / x.dx;
                            M3 += x.s * x.f * x.w / (x.dx - x.f * x.f / D);
                            M4 += x.m * (x.f * x.f) / ((1 - x.f * x.f / (x.dx * D)) * x.dx);
                            F3 += x.s * x.f * x.w / x.d1;
                            Q4 += x.m * (x.f * x.f) / x.d1;
                            SF3 += x.s * x.f * x.w / x.d2;
                            SQ4 += x.m * (x.f * x.f) / x.d2;
                        }
                        *E[MP2L3] += L3 * t;
                        *E[MP2M3] += M3 * t;
                        // For KK pairs, the second-order terms scale with V*V over the square of
                        // the pair's denominator.
                        if (cls == KK) {
                            *E[MP2P4] += P4 * (V * V) / (D * D);
                            *E[MP2M4] += M4 * (V * V) / (D * D);
                            *E[EN2F3] += F3 * t;
                            *E[EN2SF3] += SF3 * t;
                            *E[EN2P4] += Q4 * (V * V) / (d1 * d1);
                            *E[EN2SP4] += SQ4 * (V * V) / (d1 * d1);
                            *E[MP2G] += V * V / (D - P4);
                        } else {
                            *E[MP2P4] += (t * P4) * t;
                            *E[MP2M4] += (t * M4) * t;
                            *E[EN2F3] += (V / d1) * F3;
                            *E[EN2P4] += (V / d1) * ((V / d1) * Q4);
                            *E[EN2SF3] += (V / d2) * SF3;
                            *E[EN2SP4] += (V / d2) * ((V / d2) * SQ4);
                            *E[MP2G] += (V / (D - P4)) * V;
                        }
                        *E[MP2G3] += L3 * t * (D / (D - P4));
                    } else {
                        // X is the pair's combined numerator; with V1 = V2 = V it reduces to V*V,
                        // as in the other classes.
                        const double X = V2 * V2 + V1 * V1 - V1 * V2, t1 = V1 / D, t2 = V2 / D;
                        *E[MP2] += X / D;
                        *E[EN2] += X / d1;
                        *E[EN2S] += X / d2;
                        double A1 = 0, A2 = 0, B = 0, M1 = 0, M2 = 0, Bm = 0, F1 = 0, F2 = 0, Bf = 0, G1 = 0, G2 = 0,
                               Bg = 0;
                        for (const Nb& x : nb) {
                            // g1 and g2 weight a neighbour's integrals as 2u1 - u2 and 2u2 - u1.
                            // sh is dx shifted by f*f/D, as in M3.
                            const double g1 = 2 * x.u1 - x.u2, g2 = 2 * x.u2 - x.u1, sh = x.dx - x.f * x.f / D;
                            A1 += x.s * g1 * (x.f / x.dx);
                            A2 += x.s * g2 * (x.f / x.dx);
                            B += (x.f / x.dx) * x.f;
                            M1 += x.s * g1 * x.f / sh;
                            M2 += x.s * g2 * x.f / sh;
                            Bm += x.f * x.f / ((1 - x.f * x.f / (x.dx * D)) * x.dx);
                            F1 += x.s * g1 * x.f / x.d1;
                            F2 += x.s * g2 * x.f / x.d1;
                            Bf += x.f * x.f / x.d1;
                            G1 += x.s * g1 * x.f / x.d2;
                            G2 += x.s * g2 * x.f / x.d2;
                            Bg += x.f * x.f / x.d2;
                        }
                        *E[MP2L3] += A2 * t2 + A1 * t1;
                        *E[MP2P4] += X * B / (D * D);
                        *E[MP2M3] += M2 * t2 + M1 * t1;
                        *E[MP2M4] += X * Bm / (D * D);
                        *E[EN2F3] += (F2 * V2 + F1 * V1) * (1 / d1);
                        *E[EN2P4] += X * Bf / (d1 * d1);
                        *E[EN2SF3] += (G2 * V2 + G1 * V1) * (1 / d2);
                        *E[EN2SP4] += X * Bg / (d2 * d2);
                        *E[MP2G] += X / (D - B);
                        *E[MP2G3] += (A2 * t2 + A1 * t1) * (D / (D - B));
                    }
                }
    // For KK pairs d1 and d2 are the same kk value, so the EN2S entry takes the EN2 sum.
    R.E[EN2S][KK] = R.E[EN2][KK];
    // Weights by class index: the third-order methods take 2 in every class, and all the others
    // take 1, 2, 2 and 4.
    const double fourth[4] = {1, 2, 2, 4}, third[4] = {2, 2, 2, 2};
    for (int m = 0; m < NMETH; ++m) {
        const bool thirds = m == MP2L3 || m == MP2M3 || m == EN2F3 || m == EN2SF3 || m == MP2G3;
        for (int cls = 0; cls < 4; ++cls) R.E[m][cls] *= thirds ? third[cls] : fourth[cls];
    }
    return R;
}

// The EXPECT_NE checks that every class of every method is nonzero, so no equality is met by zeros
// alone.
TEST_F(Fock, EveryMethodEqualsThePairByPairForm) {
    write_localized_model(9, 4);
    run_vastor(ALL_ROWS);
    const Literal R = literal_pairs();
    for (int m = 0; m < NMETH; ++m)
        for (int cls = 0; cls < 4; ++cls) {
            EXPECT_EQ(PAIRS.E[m][cls], R.E[m][cls])
                << "method " << m << " class " << cls;
            EXPECT_NE(R.E[m][cls], 0.0) << "method " << m << " class " << cls;
        }
}

}  // namespace
}  // namespace vastortest
