// FILE53 of the direct paths against a plain four-index transformation written here: every
// entry, each canonical quadruple once, the threshold kept exactly, and the energy check.
#include "zolk_fixture.h"

namespace zolktest {
namespace {

struct Case {
    const char* name;
    std::string (*molecule)();
    int nbas;
    bool in_core;  // in core the output threshold is inclusive, through DAFILE.TMP strict
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The reference transformation of a molecule, made once.
struct Reference {
    Orbitals c;
    Tensor mo{1};
    std::vector<double> hmo;
};

const Reference& reference_of(const Case& k) {
    static std::map<std::string, std::unique_ptr<Reference>> made;
    auto& r = made[k.name];
    if (!r) {
        RunDir dir("zolk-ref");
        copy_inputs(k.molecule());
        r.reset(new Reference);
        r->c = orbitals(k.nbas);
        r->mo = mo_tensor(ao_tensor(k.nbas), r->c);
        r->hmo = congruence(read_matrix_file("HAMILTO", k.nbas), r->c);
    }
    return *r;
}

bool canonical(const Entry& e) {
    return e.i <= e.j && e.k <= e.l && (e.i < e.k || (e.i == e.k && e.j <= e.l));
}

class File53 : public ::testing::TestWithParam<Case> {};

// Runs the program with the options and checks FILE53 against the reference: entries with
// the threshold test of the path (all under ALL), both couples from occupied MOs under OVOV.
void check_file53(const Case& k, const std::string& options, bool all, bool ovov) {
    const Reference& ref = reference_of(k);
    const int n = k.nbas, nocc = ref.c.nocc;
    RunDir dir("zolk-f53");
    copy_inputs(k.molecule());
    const ProgramRun run = run_zolk(options);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.err, "");
    EXPECT_EQ(run.out.find("DOING THE WHOLE TRANSFORMATION IN-CORE") != std::string::npos, k.in_core);
    const double thre3 = 1.0e-10;
    auto kept = [&](double v) { return all || (k.in_core ? std::fabs(v) >= thre3 : std::fabs(v) > thre3); };
    auto near_threshold = [&](double v) { return !all && std::fabs(std::fabs(v) - thre3) < 1e-12; };

    std::map<std::array<int, 4>, double> two;
    std::map<std::array<int, 2>, double> one;
    double worst = 0.0;
    std::array<int, 4> previous{0, 0, 0, 0};
    for (const Entry& e : read_integral_file(53)) {
        if (e.k == 0 && e.l == 0) {
            ASSERT_TRUE(e.i >= e.j && e.j >= 1 && e.i <= n) << e.i << " " << e.j;
            // the lower triangle row by row
            EXPECT_TRUE(one.empty() || one.rbegin()->first < (std::array<int, 2>{e.i, e.j}));
            ASSERT_TRUE(one.insert({{e.i, e.j}, e.v}).second) << "one-electron entry twice";
            EXPECT_NEAR(e.v, ref.hmo[(e.i - 1) + size_t(e.j - 1) * n], 1e-12);
            continue;
        }
        ASSERT_TRUE(canonical(e) && e.i >= 1 && e.l <= n) << e.i << e.j << e.k << e.l;
        if (ovov) {
            ASSERT_TRUE(e.i <= nocc && e.k <= nocc) << e.i << " " << e.k;
        }
        ASSERT_TRUE(one.empty()) << "a two-electron entry after the one-electron ones";
        // grouped by the first couple, the second running on from it, both in couple order
        const std::array<int, 4> here{e.i, e.j, e.k, e.l};
        EXPECT_LT(previous, here);
        previous = here;
        ASSERT_TRUE(two.insert({here, e.v}).second) << "quadruple twice";
        worst = std::max(worst, std::fabs(e.v - ref.mo(e.i - 1, e.j - 1, e.k - 1, e.l - 1)));
    }
    EXPECT_LT(worst, 1e-12);

    // every quadruple that the path keeps is there, and no other
    size_t expected = 0;
    for (int p = 1; p <= (ovov ? nocc : n); ++p)
        for (int q = p; q <= n; ++q)
            for (int r = p; r <= (ovov ? nocc : n); ++r)
                for (int s = (r == p ? q : r); s <= n; ++s) {
                    const double v = ref.mo(p - 1, q - 1, r - 1, s - 1);
                    if (near_threshold(v)) {
                        expected += two.count({p, q, r, s});
                        continue;
                    }
                    if (kept(v)) {
                        ++expected;
                        EXPECT_EQ(two.count({p, q, r, s}), 1u) << p << " " << q << " " << r << " " << s << " " << v;
                    }
                }
    EXPECT_EQ(two.size(), expected);
    size_t one_expected = 0;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= i; ++j) one_expected += all || std::fabs(ref.hmo[(i - 1) + size_t(j - 1) * n]) >= thre3;
    EXPECT_EQ(one.size(), one_expected);

    // the energy check closes, and the recalculated energies are those of the reference
    double e2 = 0.0, e1 = 0.0;
    for (int i = 1; i <= nocc; ++i) {
        e1 += 2.0 * ref.hmo[(i - 1) + size_t(i - 1) * n];
        for (int j = 1; j <= nocc; ++j) e2 += 2.0 * ref.mo(i - 1, i - 1, j - 1, j - 1) - ref.mo(i - 1, j - 1, i - 1, j - 1);
    }
    const double e1mo = number_after(run.out, "RECALCULATED ONE-ELECTRON ENERGY ");
    const double e2mo = number_after(run.out, "RECALCULATED TWO-ELECTRON ENERGY ");
    EXPECT_NEAR(e1mo, e1, 1e-9);
    EXPECT_NEAR(e2mo, e2, 1e-9);
    EXPECT_NEAR(e1mo, number_after(run.out, "READ ONE-ELECTRON ENERGY "), 1e-9);
    EXPECT_NEAR(e2mo, number_after(run.out, "READ TWO-ELECTRON ENERGY "), 1e-9);
    EXPECT_NEAR(number_after(run.out, "RECALCULATED TOTAL ENERGY "), number_after(run.out, "READ TOTAL ENERGY "), 1e-9);
    EXPECT_FALSE(exists("DAFILE.TMP"));
}

TEST_P(File53, EntriesOfTheDefaultThresholds) { check_file53(GetParam(), "DIRECT\n", false, false); }
TEST_P(File53, AllWritesEveryCanonicalQuadruple) { check_file53(GetParam(), "DIRECT\nALL   \n", true, false); }
TEST_P(File53, OvovKeepsOccupiedFirstIndices) { check_file53(GetParam(), "DIRECT\nOVOV  \n", false, true); }
TEST_P(File53, OvovUnderAll) { check_file53(GetParam(), "DIRECT\nOVOV  \nALL   \n", true, true); }

INSTANTIATE_TEST_SUITE_P(Water, File53,
                         ::testing::Values(Case{"InCore", water_ccpvdz, 24, true},
                                           Case{"DirectAccess", water62, 62, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zolktest
