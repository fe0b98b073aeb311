// The whole program on reference molecules: the two-electron integrals it writes, with
// their weights undone and spread over all eight index permutations, reproduce the
// invariants of an established package.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/integrals.h"
#include "frame_fixture.h"

namespace {

using namespace testing_common;

// The Frobenius norm over all N^4 index combinations, sum_ij (ii|jj) and sum_ij (ij|ij)
// from the canonical entries: an entry of weight w stands for 8w combinations of x/w.
struct EriInvariants {
    double frobenius = 0.0, sum_iijj = 0.0, sum_ijij = 0.0;
    bool canonical = true;  // every entry a canonical quadruple
    int maxindex = 0;
};

EriInvariants invariants(const std::vector<Integral>& entries) {
    EriInvariants r;
    double fro2 = 0.0;
    for (const Integral& e : entries) {
        const int i = e.i, j = e.j, k = e.k, l = e.l;
        if (!(i >= 1 && i <= j && k <= l && (i < k || (i == k && j <= l)))) r.canonical = false;
        for (int x : {i, j, k, l}) r.maxindex = std::max(r.maxindex, x);
        const double w = symmetry_weight(i, j, k, l), x = e.v / w;
        fro2 += 8.0 * w * x * x;
        if (i == j && k == l) r.sum_iijj += (i == k ? 1.0 : 2.0) * x;
        if (i == k && j == l) r.sum_ijij += (i == j ? 1.0 : 2.0) * x;
    }
    r.frobenius = std::sqrt(fro2);
    return r;
}

class EriReference : public ::testing::TestWithParam<const char*> {};

TEST_P(EriReference, InvariantsOfTheFullTensor) {
    const std::string name = GetParam();
    const std::string ref = reference_json(name);
    RunDir dir;
    write_text("SYSTEM.TESSO", system_text(normalised(read_molecule(name))));
    pirtest::write_options({"NOMONO"});
    pirnel::reset_model();
    const pirtest::RunResult run = pirtest::run_pirnel();
    ASSERT_FALSE(run.io_error) << run.error;
    ASSERT_EQ(run.stop, "");

    const EriInvariants inv = invariants(read_integral_file(4));
    EXPECT_TRUE(inv.canonical);
    EXPECT_EQ(inv.maxindex, static_cast<int>(json_number(ref, "nbf")));
    for (const auto& [key, value] : {std::pair{"eri_frobenius", inv.frobenius},
                                     std::pair{"eri_sum_iijj", inv.sum_iijj},
                                     std::pair{"eri_sum_ijij", inv.sum_ijij}}) {
        const double want = json_number(ref, key);
        EXPECT_NEAR(value, want, 1e-10 * std::fabs(want)) << key;
    }
}

INSTANTIATE_TEST_SUITE_P(Water, EriReference, ::testing::Values("water_sto3g", "water_ccpvdz"));

}  // namespace
