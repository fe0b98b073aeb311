// Second-order pair energies: water through the whole route against the reference
// values, the EN2 energy against a plain sum over spin orbitals, the smallest molecule
// in closed form, the dense integral table against the list lookup, zero denominators.
#include <algorithm>
#include <map>

#include "pair_fixture.h"

namespace vastortest {
namespace {

using vastor::PAIRS;

struct RouteCase {
    const char* molecule;
    bool frozen;
};
void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << c.molecule << (c.frozen ? ", frozen core" : ", all electrons");
}

class Route : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Route, MP2AndEpsteinNesbetEqualTheReference) {
    const RouteCase c = GetParam();
    const std::string ref = reference_json(c.molecule);
    const std::string sfx = c.frozen ? "_fc" : "_all";
    const RouteFiles& files = water_route(c.molecule);
    RunDir dir("vastor-pairs");
    files.put();
    if (c.frozen) write_text("INPUT.VAS", "*VAS\nFREEZE\n*END\n");
    const std::string nfroz = std::to_string(int(json_number(ref, "n_frozen")));
    const ProgramRun r = run_program("vastor", c.frozen ? nfroz + "\n" : "");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.err, "");
    EXPECT_NEAR(block_total(r.out, "(MP2 LOC.)"), json_number(ref, "mp2_corr" + sfx), 1e-9);
    EXPECT_NEAR(block_total(r.out, "(EN2 Loc.)"), json_number(ref, "en2_corr" + sfx), 1e-9);
    EXPECT_NEAR(block_total(r.out, "(S-A EN2 loc.)"), json_number(ref, "en2s_corr" + sfx), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Water, Route,
                         ::testing::Values(RouteCase{"water_sto3g", false}, RouteCase{"water_sto3g", true},
                                           RouteCase{"water_ccpvdz", false}, RouteCase{"water_ccpvdz", true}),
                         [](const auto& info) {
                             return std::string(info.param.molecule) + (info.param.frozen ? "_frozen_core" : "_all");
                         });

class Pairs : public VastorTest {};

// EN2 is the sum over doubly excited determinants of spin orbitals of |<IJ||AB>|^2 over
// E0 - <D|H|D>; here over all ordered spin-orbital quadruples, a quarter of each. EN2S
// takes the determinants of one spatial excitation together. The totals, and pair by pair
// the energy forms of the EN denominators.
TEST_F(Pairs, EpsteinNesbetIsThePlainSumOverSpinOrbitals) {
    const int nbas = 7, nocc = 3;
    write_model_run(nbas, nocc);
    run_vastor();
    const Tensor T = read_file53(nbas);
    auto e = [](int p) { return -1.0 + 0.25 * p; };  // 0-based orbital p
    // <PQ|RS> over spin orbitals 2p + spin
    auto g = [&](int P, int Q, int R, int S) {
        if (P % 2 != R % 2 || Q % 2 != S % 2) return 0.0;
        return T(P / 2, R / 2, Q / 2, S / 2);
    };
    auto a = [&](int P, int Q, int R, int S) { return g(P, Q, R, S) - g(P, Q, S, R); };
    double en2 = 0.0, mp2 = 0.0;
    for (int I = 0; I < 2 * nocc; ++I)
        for (int J = 0; J < 2 * nocc; ++J)
            for (int A = 2 * nocc; A < 2 * nbas; ++A)
                for (int B = 2 * nocc; B < 2 * nbas; ++B) {
                    if (I == J || A == B) continue;
                    const double v = a(I, J, A, B);
                    const double d = e(I / 2) + e(J / 2) - e(A / 2) - e(B / 2);
                    const double den = d - a(A, B, A, B) - a(I, J, I, J) + a(I, A, I, A) + a(I, B, I, B) +
                                       a(J, A, J, A) + a(J, B, J, B);
                    en2 += 0.25 * v * v / den;
                    mp2 += 0.25 * v * v / d;
                }
    EXPECT_NEAR(PAIRS.T[vastor::MP2], mp2, 1e-14);
    EXPECT_NEAR(PAIRS.T[vastor::EN2], en2, 1e-14);
    for (int cls = 0; cls < 4; ++cls) EXPECT_NE(PAIRS.E[vastor::EN2][cls], 0.0) << "class " << cls;

    // Spin-adapted: the determinants of one spatial excitation (same M_S) taken together
    // along their interaction with the reference, v: (v.v)^2 / v (E0 - H) v.
    using Det = std::vector<int>;  // occupied spin orbitals, ascending
    auto replace = [](Det& d, int h, int p) {  // h -> p in place; the sign of the reordering
        const int lo = std::min(h, p), hi = std::max(h, p);
        int between = 0;
        for (int x : d) between += x > lo && x < hi;
        d.erase(std::find(d.begin(), d.end(), h));
        d.insert(std::upper_bound(d.begin(), d.end(), p), p);
        return between % 2 ? -1.0 : 1.0;
    };
    // <D|H|D'> for determinants that differ in two spin orbitals
    auto couple = [&](const Det& d, const Det& dp) {
        std::vector<int> from, to;
        for (int x : dp)
            if (!std::binary_search(d.begin(), d.end(), x)) from.push_back(x);
        for (int x : d)
            if (!std::binary_search(dp.begin(), dp.end(), x)) to.push_back(x);
        if (from.size() != 2) return 0.0;
        Det w = dp;
        const double sign = replace(w, from[0], to[0]) * replace(w, from[1], to[1]);
        return sign * a(to[0], to[1], from[0], from[1]);
    };
    Det ref;
    for (int P = 0; P < 2 * nocc; ++P) ref.push_back(P);
    struct Member {
        Det d;
        double v, den;
    };
    std::map<std::array<int, 4>, std::vector<Member>> groups;
    for (int I = 0; I < 2 * nocc; ++I)
        for (int J = I + 1; J < 2 * nocc; ++J)
            for (int A = 2 * nocc; A < 2 * nbas; ++A)
                for (int B = A + 1; B < 2 * nbas; ++B) {
                    if (I % 2 + J % 2 != A % 2 + B % 2) continue;
                    Det d = ref;
                    const double sign = replace(d, I, A) * replace(d, J, B);
                    const double dmp = e(I / 2) + e(J / 2) - e(A / 2) - e(B / 2);
                    const double den = dmp - a(A, B, A, B) - a(I, J, I, J) + a(I, A, I, A) + a(I, B, I, B) +
                                       a(J, A, J, A) + a(J, B, J, B);
                    const std::array<int, 4> key{std::min(I / 2, J / 2), std::max(I / 2, J / 2), std::min(A / 2, B / 2),
                                                 std::max(A / 2, B / 2)};
                    groups[key].push_back({d, sign * a(A, B, I, J), den});
                }
    double en2s = 0.0;
    for (const auto& [key, m] : groups) {
        double vv = 0.0, vmv = 0.0, en2_pair = 0.0;
        for (size_t x = 0; x < m.size(); ++x) {
            vv += m[x].v * m[x].v;
            vmv += m[x].v * m[x].v * m[x].den;
            en2_pair += m[x].v * m[x].v / m[x].den;
            for (size_t y = 0; y < m.size(); ++y)
                if (y != x) vmv -= m[x].v * m[y].v * couple(m[x].d, m[y].d);
        }
        const double en2s_pair = vv != 0.0 ? vv * vv / vmv : 0.0;
        en2s += en2s_pair;
        // The energy forms of one spatial pair, times the determinants of its class (1 for
        // i,i -> a,a; 2 for i,i -> a,b and i,j -> a,a; 4 for i,j -> a,b).
        const auto [i, j, a, b] = key;
        const double D0 = e(i) + e(j) - e(a) - e(b);
        double e1, e2, factor = 2.0;
        if (i == j)
            vastor::EN2IKL(i + 1, 0, a + 1, b + 1, T(i, a, i, b), D0, e1, e2);
        else if (a == b)
            vastor::EN2IJK(i + 1, j + 1, a + 1, 0, T(i, a, j, a), D0, e1, e2);
        else
            vastor::EN2IJL(i + 1, j + 1, a + 1, b + 1, T(i, a, j, b), T(i, b, j, a), D0, e1, e2), factor = 4.0;
        if (i == j && a == b) factor = 1.0, e2 = e1;  // one determinant: EN2S is EN2
        EXPECT_NEAR(factor * e1, en2_pair, 1e-13 * std::fabs(en2_pair)) << i << j << a << b;
        EXPECT_NEAR(factor * e2, en2s_pair, 1e-13 * std::fabs(en2s_pair)) << i << j << a << b;
    }
    EXPECT_NEAR(PAIRS.T[vastor::EN2S], en2s, 1e-14);
    for (int cls : {vastor::KL, vastor::JK, vastor::JL})
        EXPECT_NE(PAIRS.E[vastor::EN2S][cls], PAIRS.E[vastor::EN2][cls]) << "class " << cls;
}

// One occupied and one virtual orbital: a single pair of class KK, no neighbours.
TEST_F(Pairs, OneOccupiedOneVirtualInClosedForm) {
    write_model_run(2, 1);
    const std::string out = run_vastor("3RD F \n4TH F \nVAS34 \nINF F \nBELKOR\n");
    const double e1 = -1.0, e2 = -0.75;
    const double K = model_value(1, 2, 1, 2), J11 = model_value(1, 1, 1, 1), J22 = model_value(2, 2, 2, 2),
                 J12 = model_value(1, 1, 2, 2);
    const double mp2 = K * K / (2 * e1 - 2 * e2);
    const double en2 = K * K / (2 * e1 - 2 * e2 - J11 - J22 + 4 * J12 - 2 * K);
    EXPECT_DOUBLE_EQ(PAIRS.E[vastor::MP2][vastor::KK], mp2);
    EXPECT_DOUBLE_EQ(PAIRS.E[vastor::EN2][vastor::KK], en2);
    EXPECT_DOUBLE_EQ(PAIRS.E[vastor::EN2S][vastor::KK], en2);
    for (int m = 0; m < vastor::NMETH; ++m)
        for (int cls = 0; cls < 4; ++cls) {
            const bool second = m == vastor::MP2 || m == vastor::EN2 || m == vastor::EN2S || m == vastor::MP2G;
            if (cls != vastor::KK || !second) {
                EXPECT_EQ(PAIRS.E[m][cls], 0.0) << "method " << m << " class " << cls;
            }
        }
    EXPECT_EQ(PAIRS.E[vastor::MP2G][vastor::KK], PAIRS.E[vastor::MP2][vastor::KK]);
    EXPECT_NE(out.find(" MP2/G      0.0000000000"), std::string::npos) << out;
}

// Every value of the dense table is the one the list lookup returns.
TEST_F(Pairs, DenseTableHoldsWhatTheLookupFinds) {
    water_route("water_ccpvdz").put();
    run_vastor();
    const vastor::OvTable& T = vastor::fill_ov_table();
    const int o = vastor::RUN.NOCC, n = vastor::RUN.NBAS;
    ASSERT_GT(o, 0);
    int mismatches = 0, nonzero = 0;
    for (int i = 1; i <= o; ++i)
        for (int a = o + 1; a <= n; ++a)
            for (int j = 1; j <= o; ++j)
                for (int b = o + 1; b <= n; ++b) {
                    const double x = T(i, a, j, b);
                    mismatches += x != vastor::GETINT(i, a, j, b) || x != vastor::GETINT(b, j, a, i);
                    nonzero += x != 0.0;
                }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(nonzero, 0);
}

// A list entry stored with its virtual index first is never found by the lookup, and
// stays out of the table.
TEST_F(Pairs, DenseTableLeavesOutWhatTheLookupCannotFind) {
    vastor::RUN.NBAS = 4;
    vastor::RUN.NOCC = 2;
    fill_list({{1, 3, 2, 4, 0.5}, {3, 1, 4, 2, 0.25}, {1, 4, 1, 4, 0.125}});
    {
        CoutCapture quiet;
        vastor::CHKSRT(vastor::OVL.OVIDX, vastor::OVL.OVVAL, vastor::OVL.NOVLST);
    }
    const vastor::OvTable& T = vastor::fill_ov_table();
    for (auto [i, a, j, b] : {std::array{1, 3, 2, 4}, std::array{1, 4, 1, 4}, std::array{2, 3, 2, 3},
                              std::array{2, 4, 1, 3}, std::array{1, 3, 1, 3}})
        EXPECT_EQ(T(i, a, j, b), vastor::GETINT(i, a, j, b)) << i << a << j << b;
    EXPECT_EQ(T(1, 3, 2, 4), 0.5);
}

// Orbital energies that make a denominator vanish end the run naming the pair.
struct ZeroCase {
    const char* what;
    std::array<double, 4> energies;
    double f12;  // Fock element between the occupied orbitals
    const char* options;
    const char* listing;
};

void PrintTo(const ZeroCase& c, std::ostream* os) { *os << c.what; }

class ZeroDenominator : public VastorTest, public ::testing::WithParamInterface<ZeroCase> {};

TEST_P(ZeroDenominator, StopsNamingThePair) {
    const ZeroCase c = GetParam();
    write_system(4);
    static support::Matrix f;
    f.clear();
    for (int i = 1; i <= 4; ++i) f(i, i) = c.energies[i - 1];
    f(1, 2) = f(2, 1) = c.f12;
    write_model_files(4, 2, f, 0.0);
    if (*c.options) write_text("INPUT.VAS", std::string("*VAS\n") + c.options + "*END\n");
    std::string out;
    EXPECT_EQ(stop_text([] { vastor::VASTOR(); }, &out), " ZERO ENERGY DENOMINATOR ");
    EXPECT_NE(out.find(c.listing), std::string::npos) << out;
    EXPECT_EQ(out.find("CORRELATION ENERGY"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, ZeroDenominator,
    ::testing::Values(
        // e_2 = e_3: the pair 2,2 -> 3,3 has D = 0
        ZeroCase{"MP of 2,2 to 3,3", {-1.0, -0.5, -0.5, 0.5}, 0.01, "", "ZERO MP DENOMINATOR IN THE PAIR I, J -> A, B:            2           2           3           3\n"},
        // 1,1 -> 3,4 has D = -1.5; its neighbour replacing 1 by 2 has D = 0
        ZeroCase{"MP of a neighbour of 1,1 to 3,3", {-1.0, 0.5, -0.25, 0.0}, 0.01, "4TH F \n", "ZERO MP DENOMINATOR IN THE PAIR I, J -> A, B:            1           1           3           3\n"
                 "  OF ITS NEIGHBOUR WHERE ORBITAL            1  IS REPLACED BY            2\n"},
        // 1,1 -> 3,3 has D = -1, its neighbour replacing 1 by 2 D_x = -0.25 = f^2/D
        ZeroCase{"shifted of a neighbour of 1,1 to 3,3", {-1.0, -0.25, -0.5, 0.5}, 0.5, "4TH F \nBELKOR\n",
                 "ZERO SHIFTED DENOMINATOR IN THE PAIR I, J -> A, B:            1           1           3           3\n"
                 "  OF ITS NEIGHBOUR WHERE ORBITAL            1  IS REPLACED BY            2\n"},
        // pairs with b > a: 1,1 -> 3,4 has D = 0
        ZeroCase{"MP of 1,1 to 3,4", {-1.0, -0.5, -1.5, -0.5}, 0.01, "",
                 "ZERO MP DENOMINATOR IN THE PAIR I, J -> A, B:            1           1           3           4\n"},
        // 1,2 -> 3,4 has D = -0.5; its neighbour replacing 1 by 2 has D = 0
        ZeroCase{"MP of a neighbour of 1,2 to 3,4", {-1.0, -0.5, 0.25, -1.25}, 0.01, "VAS34 \n",
                 "ZERO MP DENOMINATOR IN THE PAIR I, J -> A, B:            1           2           3           4\n"
                 "  OF ITS NEIGHBOUR WHERE ORBITAL            1  IS REPLACED BY            2\n"}),
    [](const auto& info) { return testing_common::name_of(info.param.what); });

}  // namespace
}  // namespace vastortest

namespace vastortest {
namespace {

// Without virtual orbitals there is no pair: every energy is 0, the blocks and rows print.
TEST_F(Pairs, NoVirtualOrbitalsGiveZeros) {
    write_model_run(3, 3);
    const std::string out = run_vastor("3RD F \n4TH F \nVAS34 \n");
    for (int m = 0; m < vastor::NMETH; ++m) {
        EXPECT_EQ(PAIRS.T[m], 0.0);
        for (int cls = 0; cls < 4; ++cls) EXPECT_EQ(PAIRS.E[m][cls], 0.0);
    }
    EXPECT_NE(out.find(" EN2S/P4    0.0000000000    0.0000000000\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace vastortest

namespace vastortest {
namespace {

// Without integrals the effective EN denominators of i,j -> a,b are both 1.
TEST_F(Pairs, EffectiveDenominatorsWithoutIntegrals) {
    write_model_run(6, 3);
    run_vastor();
    const double* e = vastor::RUN.ORBEN;
    const double DX = e[2] + e[1] - e[4] - e[5];
    double d1, d2;
    vastor::DENIJL(1, 2, 4, 5, 0.0, 0.0, DX, d1, d2);
    EXPECT_EQ(d1, 1.0);
    EXPECT_EQ(d2, 1.0);
}

}  // namespace
}  // namespace vastortest
