// The suite's route on water up to the perturbation program: the integral file and its
// text form give the same classification and energies, the energy check reproduces the
// SCF energies, and a file of (ov|..) couples only is reported.
#include <regex>

#include "vastor_fixture.h"

namespace vastortest {
namespace {

int shell(const std::string& cmd) {
    const std::string path = "PATH=" + std::string(SUITE_BIN_DIR) + ":$PATH ";
    return std::system((path + "sh -c '" + cmd + "'").c_str());
}

// Water in cc-pVDZ from the input generator to the transformation (with the text dump).
class WaterRoute : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path data = fs::path(SUITE_TEST_DATA) / "water_ccpvdz";
        write_text("INPUT.MRV", "*INP\nTESSO \n*END\n");
        ASSERT_EQ(shell("morvidel < " + (data / "molecule.inp").string() + " > morvidel.out"), 0);
        ASSERT_EQ(shell("sh script_tesso > script.out 2>&1"), 0);
        write_text("INPUT.ZOL", "*ZOL\nOUTFOR\n*END\n");
        ASSERT_EQ(shell("zolk > zolk.out 2>&1"), 0);
        ASSERT_TRUE(fs::exists("FILE53"));
        ASSERT_TRUE(fs::exists("MOTWO_FORMATTED"));
    }
    RunDir dir{"vastor-route"};
};

// The first number after the text on the first line that starts with it.
double value_after(const std::string& listing, const std::string& text) {
    for (const std::string& l : lines_of(listing))
        if (l.rfind(text, 0) == 0) {
            std::istringstream in(l.substr(text.size()));
            double x = std::nan("");
            in >> x;
            return x;
        }
    ADD_FAILURE() << "no line " << text;
    return std::nan("");
}

// Two listings line by line: equal text, numbers equal within tol (relative).
void expect_same_listing(const std::string& a, const std::string& b, double tol) {
    const auto la = lines_of(a), lb = lines_of(b);
    ASSERT_EQ(la.size(), lb.size());
    static const std::regex number(R"([-+]?[0-9]*\.?[0-9]+([eE][-+]?[0-9]+)?)");
    for (size_t n = 0; n < la.size(); ++n) {
        if (la[n] == lb[n]) continue;
        EXPECT_EQ(std::regex_replace(la[n], number, "#"), std::regex_replace(lb[n], number, "#")) << n;
        std::sregex_iterator x(la[n].begin(), la[n].end(), number), y(lb[n].begin(), lb[n].end(), number), end;
        for (; x != end && y != end; ++x, ++y) {
            const double u = std::stod(x->str()), v = std::stod(y->str());
            EXPECT_LE(std::fabs(u - v), tol * std::max(1.0, std::fabs(u))) << la[n] << "\n" << lb[n];
        }
    }
}

TEST_F(WaterRoute, TextFormAndEnergyCheck) {
    const ProgramRun bin = run_program("vastor");
    ASSERT_EQ(bin.status, 0) << bin.err;
    const std::string ref = reference_json("water_ccpvdz");
    // every entry of FILE53 read: the text dump has one line per entry
    EXPECT_EQ(value_after(bin.out, "  READ   "), lines_of(read_file("MOTWO_FORMATTED")).size());
    for (const char* what : {"TOTAL ENERGY", "ONE-ELECTRON ENERGY", "TWO-ELECTRON ENERGY"}) {
        const double recalc = value_after(bin.out, std::string("  RECALCULATED ") + what);
        EXPECT_NEAR(recalc, value_after(bin.out, std::string("  READ ") + what), 1e-9) << what;
    }
    EXPECT_NEAR(value_after(bin.out, "  RECALCULATED TOTAL ENERGY"), json_number(ref, "rhf_total"), 1e-9);
    EXPECT_NE(bin.out.find("  INTEGRALS HAVE TO BE SORTED \n"), std::string::npos);

    fs::rename("FILE53", "FILE53.bin");
    fs::copy_file("MOTWO_FORMATTED", "FILE53");
    write_text("INPUT.VAS", "*VAS\nFORMAT\n*END\n");
    const ProgramRun text = run_program("vastor");
    ASSERT_EQ(text.status, 0) << text.err;
    const std::string a = mask_listing(bin.out), b = mask_listing(text.out);
    const std::string from = "\n  READ  ";
    ASSERT_NE(a.find(from), std::string::npos);
    ASSERT_NE(b.find(from), std::string::npos);
    expect_same_listing(a.substr(a.find(from)), b.substr(b.find(from)), 1e-12);
    EXPECT_NE(b.find("  READING INTEGRALS FORMATTED\n"), std::string::npos);
}

TEST_F(WaterRoute, OvovFileIsReported) {
    const ProgramRun full = run_program("vastor");
    write_text("INPUT.ZOL", "*ZOL\nOVOV  \n*END\n");
    ASSERT_EQ(shell("zolk > zolk.out 2>&1"), 0);
    const ProgramRun ovov = run_program("vastor");
    ASSERT_EQ(ovov.status, 0) << ovov.err;
    const std::string warning =
        " EXCHANGE INTEGRALS\n\n"
        "  WARNING: FILE53 HOLDS NO COULOMB INTEGRAL (II|AA) BETWEEN AN OCCUPIED\n"
        "  AND A VIRTUAL ORBITAL (A FILE WRITTEN UNDER OVOV?): EN2, EN2S, THEIR FOCK\n"
        "  CORRECTIONS AND MP3 NEED THE FULL FILE; THE MP2 ROWS ARE NOT AFFECTED.\n\n";
    EXPECT_NE(ovov.out.find(warning), std::string::npos) << ovov.out;
    EXPECT_EQ(full.out.find("WARNING"), std::string::npos);
    // the (ov|ov) list, and so MP2, is the same
    EXPECT_EQ(value_after(ovov.out, "  KEPT  "), value_after(full.out, "  KEPT  "));
    EXPECT_EQ(value_after(ovov.out, "  NON-ZERO INTEGRALS:"), value_after(full.out, "  NON-ZERO INTEGRALS:"));
}

}  // namespace
}  // namespace vastortest
