// Whole listings of the direct paths, dates and CPU seconds masked, against golden files.
#include "zolk_fixture.h"

namespace zolktest {
namespace {

struct Golden {
    const char* name;
    std::string (*molecule)();
    const char* options;
    bool without_fock = false;
};
void PrintTo(const Golden& g, std::ostream* os) { *os << g.name; }

// Free-format reals at full precision (the diagonal of the MO core Hamiltonian, the
// energy differences) follow every last bit of the route's files; their digits are
// checked elsewhere, so here they are masked and the layout around them is kept.
std::string mask_full_precision(const std::string& listing) {
    static const std::regex full(R"(-?\d\.\d{9,}E[+-]\d\d)");
    return std::regex_replace(listing, full, "<real>");
}

class Listing : public ::testing::TestWithParam<Golden> {};

TEST_P(Listing, LaidOutExactly) {
    const Golden& g = GetParam();
    const fs::path golden = fs::path(SUITE_TEST_DATA) / "zolk" / (std::string(g.name) + ".listing");
    RunDir dir("zolk-listing");
    copy_inputs(g.molecule());
    if (g.without_fock) fs::remove("FOCK");
    const ProgramRun run = run_zolk(g.options);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string masked = mask_full_precision(testing_common::mask_listing(run.out));
    if (testing_common::update_golden()) write_text(golden, masked);
    EXPECT_EQ(masked, read_file(golden));
}

INSTANTIATE_TEST_SUITE_P(Water, Listing,
                         ::testing::Values(Golden{"water_incore", water_ccpvdz, "DIRECT\n"},
                                           Golden{"water62_direct_access", water62, "DIRECT\nOUTFOR\n"},
                                           Golden{"water_nobiel_nofock", water_ccpvdz, "NOBIEL\nNOMONO\n", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zolktest
