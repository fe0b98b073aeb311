// A basis of s shells only has one function per shell in both modes, so the cartesian and
// the spherical runs must write the same files byte for byte.
#include "frame_fixture.h"

namespace pirtest {
namespace {

TEST(Modes, SOnlyBasisGivesTheSameFilesInBothModes) {
    const std::vector<Atom> atoms = {
        {1, 0.0, 0.0, 0.0, {{0, {{3.42525091, 0.15432897}, {0.62391373, 0.53532814}, {0.1688554, 0.44463454}}},
                              {0, {{0.3, 1.0}}}}},
        {1, 0.0, 1.1, 1.3, {{0, {{1.2, 0.7}, {0.4, 0.3}}}}},
        {2, 0.9, -0.4, 0.2, {{0, {{2.5, 1.0}}}, {0, {{0.7, 1.0}}}}},
    };
    const char* files[] = {"FILE04", "OVERLAP", "KINETIC", "HAMILTO", "DIPOL_X", "DIPOL_Y", "DIPOL_Z"};
    std::vector<std::string> written[2];
    for (int cartes = 0; cartes < 2; ++cartes) {
        RunDir dir;
        write_text("SYSTEM.TESSO", system_text(normalised(atoms)));
        std::vector<std::string> opts = {"THRESH", "1.0D-300"};
        if (cartes) opts.push_back("CARTES");
        write_options(opts);
        pirnel::reset_model();
        const RunResult r = run_pirnel();
        ASSERT_FALSE(r.io_error) << r.error;
        ASSERT_EQ(r.stop, "");
        for (const char* f : files) written[cartes].push_back(read_file(f));
    }
    for (size_t k = 0; k < std::size(files); ++k) {
        EXPECT_FALSE(written[0][k].empty()) << files[k];
        EXPECT_EQ(written[0][k], written[1][k]) << files[k];
    }
}

}  // namespace
}  // namespace pirtest
