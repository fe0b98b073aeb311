// The whole program on reference molecules: the two-electron integrals it writes, with
// their weights undone and spread over all eight index permutations, reproduce the
// invariants of an established package.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "frame_fixture.h"
#include "eri_invariants.h"

namespace {

class EriReference : public ::testing::TestWithParam<const char*> {};

TEST_P(EriReference, InvariantsOfTheFullTensor) {
    const std::string name = GetParam();
    const std::string ref = std::string(SUITE_TEST_DATA) + "/" + name + "/reference.json";
    pirtest::RunDir dir;
    pirtest::write_text("SYSTEM.TESSO", pirtest::system_text(pirtest::read_molecule(name)));
    pirtest::write_options({"NOMONO"});
    pirnel::reset_model();
    const pirtest::RunResult run = pirtest::run_pirnel();
    ASSERT_FALSE(run.io_error) << run.error;
    ASSERT_EQ(run.stop, "");

    std::ostringstream log;
    const eritest::EriInvariants inv = eritest::file04_invariants(log);
    EXPECT_TRUE(inv.canonical);
    EXPECT_EQ(inv.maxindex, static_cast<int>(eritest::json_number(ref, "nbf")));
    for (const auto& [key, value] : {std::pair{"eri_frobenius", inv.frobenius},
                                     std::pair{"eri_sum_iijj", inv.sum_iijj},
                                     std::pair{"eri_sum_ijij", inv.sum_ijij}}) {
        const double want = eritest::json_number(ref, key);
        EXPECT_NEAR(value, want, 1e-10 * std::fabs(want)) << key;
    }
}

INSTANTIATE_TEST_SUITE_P(Water, EriReference, ::testing::Values("water_sto3g", "water_ccpvdz"));

}  // namespace
