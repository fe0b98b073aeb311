// Water in cc-pVDZ along the whole route, from its molecule to the MP3 energy: the MP2
// plus third-order energy and each diagram group against the reference values, with all
// electrons and with the oxygen 1s frozen; and a MO file made for the pair energies only.
#include "common/route.h"
#include "mp3_fixture.h"

namespace mp3test {
namespace {

class Mp3Route : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new RunDir("mp3route");
        copy_route("water_ccpvdz/molecule.inp", "");
        ok_ = fs::exists("FILE53");
        ref_ = reference_json("water_ccpvdz");
    }
    static void TearDownTestSuite() { delete dir_; }

    // vastor with "MP3   " (and FREEZE with 'frozen' on standard input when given).
    static ProgramRun vastor(int frozen) {
        write_text("INPUT.VAS", frozen ? "*VAS\nMP3   \nFREEZE\n*END\n" : "*VAS\nMP3   \n*END\n");
        return run_program("vastor", frozen ? std::to_string(frozen) + "\n" : "");
    }

    static inline RunDir* dir_ = nullptr;
    static inline bool ok_ = false;
    static inline std::string ref_;
};

TEST_F(Mp3Route, EnergiesEqualTheReference) {
    ASSERT_TRUE(ok_) << "the route up to the transformation failed";
    for (const auto& [frozen, set] : {std::pair{0, "all"}, std::pair{1, "fc"}}) {
        SCOPED_TRACE(set);
        const ProgramRun r = vastor(frozen);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        const double mp2 = number_after(r.out, " CORRELATION ENERGY (MP2 LOC.)");
        const double e3 = number_after(r.out, " CORRELATION ENERGY (MP3 LOC.)");
        EXPECT_NEAR(mp2 + e3, json_number(ref_, std::string("mp3_corr_") + set), 1e-9);
        const size_t groups = ref_.find("\"" + std::string(set) + "\"", ref_.find("\"mp3_groups\""));
        for (const auto& [head, key] : {std::pair{"  diagrams 9 - 12", "E912"}, {"  diagrams 1 and 2", "E12"},
                                         {"  diagrams 3 and 4", "E34"}, {"  diagrams 5 + 6", "E56"},
                                         {"  diagrams 7 + 8", "E78"}})
            EXPECT_NEAR(number_after(r.out, head), json_number(ref_, key, groups), 1e-9) << head;
        for (const char* f : vastor::MP3NAME) EXPECT_FALSE(fs::exists(f)) << f;
    }
}

// FILE53 written under "OVOV  ": the pair energies come out, then a clear stop, the one line
// on standard error.
TEST_F(Mp3Route, PairEnergyTransformationStopsBeforeMp3) {
    ASSERT_TRUE(ok_) << "the route up to the transformation failed";
    write_text("INPUT.ZOL", "*ZOL\nOVOV  \n*END\n");
    ASSERT_EQ(testing_common::run_child({{"zolk"}, "", "zolk_ovov.output", "zolk_ovov.output"}), 0);
    fs::remove("INPUT.ZOL");
    const ProgramRun r = vastor(0);
    EXPECT_EQ(r.status, 1);
    EXPECT_NEAR(number_after(r.out, " CORRELATION ENERGY (MP2 LOC.)"), json_number(ref_, "mp2_corr_all"), 1e-9);
    EXPECT_EQ(r.err, " MP3 NEEDS THE FULL TRANSFORMATION: RUN ZOLK WITHOUT OVOV \n");
    EXPECT_EQ(r.out.find("THE MP3 CALCULATION"), std::string::npos);
    for (const char* f : vastor::MP3NAME) EXPECT_FALSE(fs::exists(f)) << f;
    testing_common::run_child({{"zolk"}, "", "zolk.output", "zolk.output"});  // the full file again
}

// Water's own MO integrals, read by the integral input in this process: each diagram group
// of the matrix products equals the plain look-up loops over the same list and files.
TEST_F(Mp3Route, OnWaterEachGroupEqualsThePlainLoops) {
    ASSERT_TRUE(ok_) << "the route up to the transformation failed";
    vastor::reset_state();
    const std::vector<double> orben = json_array(ref_, "orbital_energies");
    vastor::RUN.NBAS = int(orben.size());
    vastor::RUN.NOCC = int(json_number(ref_, "nocc"));
    vastor::RUN.NVIRT = vastor::RUN.NBAS - vastor::RUN.NOCC;
    for (size_t p = 0; p < orben.size(); ++p) vastor::RUN.ORBEN[p + 1] = orben[p];
    vastor::OPT.MP3 = true;
    {
        CoutCapture cap;
        vastor::RD2INT(53);
    }
    const auto vvvv = read_scratch_file("VVVV"), oooo = read_scratch_file("OOOO"),
               oovv = read_scratch_file("OOVV");
    ASSERT_FALSE(vvvv.empty() || oooo.empty() || oovv.empty());
    const vastor::Mp3Energies want = plain(vvvv, oooo, oovv);
    {
        CoutCapture cap;
        vastor::MP3CAL();
    }
    expect_groups(vastor::MP3E, want, 1e-12);
    vastor::reset_state();
}

}  // namespace
}  // namespace mp3test
