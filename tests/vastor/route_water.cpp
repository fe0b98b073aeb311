// The suite's route on water up to the perturbation program: the integral file and its
// text form give the same classification and energies, the energy check reproduces the
// SCF energies, and a file of (ov|..) couples only is reported.
#include <regex>

#include "common/route.h"
#include "vastor_fixture.h"

namespace vastortest {
namespace {

// Water in cc-pVDZ from the input generator to the transformation (with the text dump).
class WaterRoute : public ::testing::Test {
protected:
    void SetUp() override {
        copy_route("water_ccpvdz/molecule.inp", "OUTFOR\n");
        ASSERT_TRUE(fs::exists("FILE53"));
        ASSERT_TRUE(fs::exists("MOTWO_FORMATTED"));
    }
    RunDir dir{"vastor-route"};
};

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
    EXPECT_EQ(number_after(bin.out, "  READ   "), lines_of(read_file("MOTWO_FORMATTED")).size());
    for (const char* what : {"TOTAL ENERGY", "ONE-ELECTRON ENERGY", "TWO-ELECTRON ENERGY"}) {
        const double recalc = number_after(bin.out, std::string("  RECALCULATED ") + what);
        EXPECT_NEAR(recalc, number_after(bin.out, std::string("  READ ") + what), 1e-9) << what;
    }
    EXPECT_NEAR(number_after(bin.out, "  RECALCULATED TOTAL ENERGY"), json_number(ref, "rhf_total"), 1e-9);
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
    ASSERT_EQ(testing_common::run_child({{"zolk"}, "", "zolk.out", "zolk.out"}), 0);
    const ProgramRun ovov = run_program("vastor");
    ASSERT_EQ(ovov.status, 0) << ovov.err;
    const std::string warning =
        " EXCHANGE INTEGRALS\n\n"
        "  WARNING: FILE53 HOLDS NO COULOMB INTEGRAL (II|AA) BETWEEN AN OCCUPIED\n"
        "  AND A VIRTUAL ORBITAL (A FILE WRITTEN UNDER OVOV?): EN2, EN2S, THEIR FOCK\n"
        "  CORRECTIONS AND MP3 NEED THE FULL FILE; THE MP2 ROWS ARE NOT AFFECTED.\n\n";
    EXPECT_NE(ovov.out.find(warning), std::string::npos) << ovov.out;
    EXPECT_EQ(ovov.err,
              " VASTOR WARNING: FILE53 HOLDS NO (II|AA) INTEGRALS (WRITTEN UNDER OVOV?): EN2 AND EN2S ARE NOT RIGHT\n");
    EXPECT_EQ(full.out.find("WARNING"), std::string::npos);
    EXPECT_EQ(full.err, "");
    // the (ov|ov) list, and so MP2, is the same
    EXPECT_EQ(number_after(ovov.out, "  KEPT  "), number_after(full.out, "  KEPT  "));
    EXPECT_EQ(number_after(ovov.out, "  NON-ZERO INTEGRALS:"), number_after(full.out, "  NON-ZERO INTEGRALS:"));
}

// The first n lines of a text (all but the last -n when n < 0).
std::string first_lines(const std::string& text, int n) {
    const auto l = lines_of(text);
    const size_t keep = n >= 0 ? size_t(n) : l.size() - size_t(-n);
    std::string s;
    for (size_t i = 0; i < keep && i < l.size(); ++i) s += l[i] + "\n";
    return s;
}

// The value of the fourth entry of the first data record of an integral file set to NaN.
std::string with_nan(std::string file) {
    const double x = std::nan("");
    file.replace(12 + 4 + 4 * 4096 * 4 + 8 * 3, 8, reinterpret_cast<const char*>(&x), 8);
    return file;
}

// Damaged or foreign input from the water run: a clear reason, no energy, and no MP3
// scratch file left behind.
TEST_F(WaterRoute, DamagedInputIsRefused) {
    const std::string file53 = read_file("FILE53"), text = read_file("MOTWO_FORMATTED"), fock = read_file("FOCK");
    // the text form with the orbitals beyond 20 left out: a file of a smaller basis
    std::string fewer;
    for (const std::string& l : lines_of(text)) {
        std::istringstream in(l);
        int i, j, k, m;
        in >> i >> j >> k >> m;
        if (std::max({i, j, k, m}) <= 20) fewer += l + "\n";
    }
    struct Case {
        const char* name;
        const char* options;  // besides MP3
        std::string file53, fock;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {"FILE53 cut short", "", file53.substr(0, file53.size() / 2), fock, 1,
         "STOP IN WREAD -- VASTOR STOPPED: unit 53, file FILE53: a record cannot be read"},
        {"text of fewer orbitals", "FORMAT\n", fewer, fock, 1, " FILE53 DOES NOT BELONG TO THESE ORBITALS "},
        {"values after the energies", "", file53, fock + "  1.0\n", 2, "FOCK, line"},
        {"FOCK of a larger basis", "", file53, first_lines(fock, 1) + fock.substr(fock.find('\n') + 1) + fock, 2,
         "FOCK, line"},
        {"Fock element beyond range", "", file53, std::regex_replace(fock, std::regex("E-01"), "E+307"), 2,
         "is not a finite number"},
        {"integral not a number", "", with_nan(file53), fock, 2, "FILE53: integral ("},
        {"negative threshold", "THRESH\n-400\n", file53, fock, 2, "INPUT.VAS, line 4: THRESH -400"},
    };
    for (const Case& c : cases) {
        write_text("FILE53", c.file53);
        write_text("FOCK", c.fock);
        write_text("INPUT.VAS", std::string("*VAS\nMP3   \n") + c.options + "*END\n");
        const ProgramRun run = run_program("vastor");
        EXPECT_EQ(run.status, c.status) << c.name << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.name << run.err;
        EXPECT_EQ(run.out.find("CORRELATION ENERGY"), std::string::npos) << c.name;
        for (const char* f : {"OOOO", "OOVV", "VVVV"}) EXPECT_FALSE(fs::exists(f)) << c.name << f;
    }
}

}  // namespace
}  // namespace vastortest
