// Reading the system file: the echo, the summary, the limits and the refusals.
#include "frame_fixture.h"

namespace pirtest {
namespace {

// One atom at the origin with n shells of angular momentum L, each of np primitives.
Atom atom_with(int n, int L, int np, int Z = 1) {
    Atom a{Z, 0.0, 0.0, 0.0, {}};
    for (int s = 0; s < n; ++s) {
        Shell sh{L, {}};
        for (int i = 0; i < np; ++i) sh.prims.push_back({0.5 + s + 0.1 * i, 1.0});
        a.shells.push_back(sh);
    }
    return a;
}

std::string system_of(const std::vector<Atom>& atoms) { return system_text(normalised(atoms)); }

// One row of the summary table.
std::string row(const char* name, int actual, int maximum) {
    std::string label = std::string("   ") + name;
    label.resize(12, ' ');
    return support::format("(A,2I8)", {label, actual, maximum});
}

const std::vector<std::string> MATRIX_FILES = {"OVERLAP", "HAMILTO", "KINETIC", "DIPOL_X", "DIPOL_Y", "DIPOL_Z"};

struct LimitCase {
    const char* name;
    std::string system;
    std::vector<std::string> options;
    std::string stop;
    std::vector<std::string> listing;  // texts expected in the listing, in this order
    bool io_error = false;              // a damaged file: stop holds a part of the diagnostic
    std::string reason;                 // of a stop at a build limit: the count and the limit
};

std::vector<LimitCase> limit_cases() {
    std::vector<Atom> many_atoms(67, atom_with(1, 0, 1));
    Atom g = atom_with(1, 0, 1);
    g.shells.push_back(Shell{4, {{1.0, 1.0}}});
    Atom h = atom_with(2, 0, 1);
    h.shells.push_back(Shell{5, {{1.0, 1.0}}});
    return {
        {"more than 200 functions", system_of({atom_with(201, 0, 1)}), {}, "INCREASE NBASM",
         {row("NSHLT", 201, 400) + row("NBAS", 201, 200) + row("LMAX", 0, 5),
          support::free_line({" NBAS (", 201, " ) > NBASM (", 200, " )"}) + "\n"},
         false, "201 basis functions in SYSTEM.TESSO; pirnel takes at most 200"},
        {"more than 200 cartesian functions", system_of({atom_with(34, 2, 1)}), {"CARTES"}, "INCREASE NBASM",
         {row("NBAS", 204, 200)}, false, "204 cartesian basis functions in SYSTEM.TESSO; pirnel takes at most 200"},
        // every shell holds a function, so a file of too many shells also has too many
        // functions, and that is reported first
        {"more than 400 shells", system_of({atom_with(300, 0, 1), atom_with(101, 0, 1)}), {}, "INCREASE NBASM",
         {row("NATOMS", 2, 66) + row("NSHLT", 401, 400) + row("NBAS", 401, 200),
          support::free_line({" NBAS (", 401, " ) > NBASM (", 200, " )"}) + "\n"},
         false, "401 basis functions in SYSTEM.TESSO; pirnel takes at most 200"},
        {"more than 600 primitives", system_of({atom_with(100, 0, 7)}), {}, "INCREASE NPRIMX",
         {row("NBAS", 100, 200), support::free_line({" NPRIM (", 700, " ) > NPRIMX (", 600, " )"}) + "\n"},
         false, "700 primitives in SYSTEM.TESSO; pirnel takes at most 600"},
        {"more than 66 atoms", system_of(many_atoms), {}, "INCREASE NATMX",
         {support::free_line({" NATOM (", 67, " ) > NATMX (", 66, " )"}) + "\n"},
         false, "67 atoms in SYSTEM.TESSO; pirnel takes at most 66"},
        {"g shell with spherical functions", system_of({atom_with(1, 0, 1), g}), {},
         "SHELL 2 OF ATOM 2 IS OF TYPE G: SPHERICAL SHELLS GO UP TO F (L = 3)",
         {"    Shell No   2 of type G  with     1 primitives \n", row("LMAX", 4, 5)}, false, ""},
        {"h shell with cartesian functions", system_of({h}), {"CARTES"},
         "SHELL 3 OF ATOM 1 IS OF TYPE H: CARTESIAN SHELLS GO UP TO G (L = 4)",
         {"    Shell No   3 of type H  with     1 primitives \n", row("NBAS", 23, 200)}, false, ""},
        {"L beyond h", "1\n1 1 0 0 0\n6 1\n1.0 1.0\n", {}, "SYSTEM.TESSO, line 3: shell 1 of atom 1 has L = 6; the suite takes L = 0 to 5",
         {"   Nuclear charge   1  No of shells     1\n"}, true, ""},
        {"negative L", "1\n1 1 0 0 0\n-1 1\n1.0 1.0\n", {}, "SYSTEM.TESSO, line 3: shell 1 of atom 1 has L = -1", {}, true, ""},
        {"shell without primitives", "1\n1 2 0 0 0\n0 1\n1.0 1.0\n0 0\n", {},
         "SYSTEM.TESSO, line 5: shell 2 of atom 1 has 0 primitives", {"    Shell No   1 of type S"}, true, ""},
        {"negative shell count", "2\n1 1 0 0 0\n0 1\n1.0 1.0\n1 -2 0 0 1\n", {},
         "SYSTEM.TESSO, line 5: atom 2 has -2 shells", {}, true, ""},
        {"negative atom count", "-1\n", {}, "SYSTEM.TESSO, line 1: -1 atoms", {}, true, ""},
        {"exponent not positive", "1\n1 1 0 0 0\n1 2\n1.0 0.5\n0.0 0.5\n", {},
         "SYSTEM.TESSO, line 5: primitive 2 of shell 1 of atom 1: the exponent is not a positive number",
         {}, true, ""},
    };
}

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class Limits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(Limits, RefusedBeforeAnyIntegral) {
    const LimitCase& c = GetParam();
    RunDir dir;
    for (const auto& f : MATRIX_FILES) write_text(f, "from an earlier run\n");
    write_text("FILE04", "from an earlier run\n");
    write_text("SYSTEM.TESSO", c.system);
    std::vector<std::string> opts = c.options;
    write_options(opts);
    const RunResult r = run_pirnel();
    if (c.io_error) {
        ASSERT_TRUE(r.io_error);
        EXPECT_NE(r.error.find(c.stop), std::string::npos) << r.error;
    } else {
        ASSERT_TRUE(r.stopped) << r.error;
        EXPECT_EQ(r.stop, c.stop);
        EXPECT_EQ(r.reason, c.reason);
    }
    size_t pos = 0;
    for (const auto& text : c.listing) {
        const size_t at = r.out.find(text, pos);
        EXPECT_NE(at, std::string::npos) << "missing: " << text << "\n" << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
        if (at != std::string::npos) pos = at + text.size();
    }
    EXPECT_EQ(r.out.find("PREPARING TABLES"), std::string::npos);
    for (const auto& f : MATRIX_FILES) EXPECT_FALSE(fs::exists(f)) << f;
    EXPECT_FALSE(fs::exists("FILE04"));
}

INSTANTIATE_TEST_SUITE_P(Cases, Limits, ::testing::ValuesIn(limit_cases()),
                         [](const auto& info) { return testing_common::name_of(info.param.name); });

// A run that fails leaves none of the results of an earlier run but those of a step
// that NOMONO or NOBIEL skips: the integral file of other options (FORMAT or not) goes.
TEST(SystemFile, FailedRunLeavesNoneOfItsFiles) {
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> kept;
    } cases[] = {
        {{}, {}},
        {{"NOMONO"}, {"OVERLAP", "HAMILTO", "KINETIC", "DIPOL_X", "DIPOL_Y", "DIPOL_Z"}},
        {{"NOBIEL"}, {"FILE04", "AOTWOINT_FORMATTED"}},
        {{"FORMAT"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "defaults" : c.options[0]);
        RunDir dir;
        std::vector<std::string> all = MATRIX_FILES;
        all.push_back("FILE04");
        all.push_back("AOTWOINT_FORMATTED");
        for (const auto& f : all) write_text(f, "from an earlier run\n");
        write_text("SYSTEM.TESSO", "1\n1 1 0 0 0\n6 1\n1.0 1.0\n");  // L = 6
        write_options(c.options);
        const RunResult r = run_pirnel();
        ASSERT_TRUE(r.io_error);
        for (const auto& f : all) {
            const bool kept = std::find(c.kept.begin(), c.kept.end(), f) != c.kept.end();
            EXPECT_EQ(fs::exists(f), kept) << f;
        }
    }
}

TEST(SystemFile, ShortFileEndsThroughIoLayer) {
    RunDir dir;
    write_text("SYSTEM.TESSO", "1\n8 2 0 0 0\n0 1\n1.0 1.0\n1 2\n2.0 1.0\n");
    const RunResult r = run_pirnel();
    ASSERT_TRUE(r.io_error);
    EXPECT_NE(r.error.find("SYSTEM.TESSO, line 7"), std::string::npos) << r.error;
}

// Counts and numbering in both modes: one atom with s, p and d shells and a ghost
// centre with an s shell; the single-primitive coefficients of the file are not used.
TEST(SystemFile, CountsModesAndSinglePrimitives) {
    const char* text =
        "2\n"
        "  8  3  0.0 0.0 0.0\n"
        "  0  1\n 2.0 0.5\n"
        "  1  2\n 1.5 0.6\n 0.3 0.5\n"
        "  2  1\n 0.8 7.0\n"
        "  0  1  0.0 0.0 1.5, 99\n"
        "  0  1 7\n 1.0 0.25\n";
    for (bool cartes : {false, true}) {
        SCOPED_TRACE(cartes ? "cartesian" : "spherical");
        RunDir dir;
        write_text("SYSTEM.TESSO", text);
        write_options(cartes ? std::vector<std::string>{"NOMONO", "NOBIEL", "CARTES"}
                             : std::vector<std::string>{"NOMONO", "NOBIEL"});
        const RunResult r = run_pirnel();
        ASSERT_TRUE(r.stopped) << r.error;
        EXPECT_EQ(r.stop, "");
        const auto& B = pirnel::BAS;
        EXPECT_EQ(B.NATOM, 2);
        EXPECT_EQ(B.NSHLT, 4);
        EXPECT_EQ(B.NBAS, cartes ? 11 : 10);
        EXPECT_EQ(B.LMAXT, 2);
        EXPECT_EQ(B.IZ[2], 0);
        EXPECT_EQ(B.IATSH[4], 2);
        EXPECT_EQ(B.IPRSH[3], 4);
        EXPECT_EQ(B.IPRSH[4], 5);
        EXPECT_EQ(B.XYZ[2][2], 1.5);
        double n0 = 0, n1 = 0, n2 = 0;
        pirnel::NORM_PRIM(2.0, 0, n0);
        pirnel::NORM_PRIM(0.8, 2, n2);
        EXPECT_EQ(B.COEF[1], n0);  // single primitive: the constant alone
        EXPECT_EQ(B.COEF[4], n2);
        pirnel::NORM_PRIM(1.5, 1, n1);
        EXPECT_EQ(B.COEF[2], n1 * 0.6);  // contracted: constant times the file's value
        EXPECT_NE(r.out.find("  Atom No   2 at       0.000000000000      0.000000000000      1.500000000000\n"
                             "   Nuclear charge   0  No of shells     1\n"
                             "    Shell No   1 of type S  with     1 primitives \n"),
                  std::string::npos);
        // the spherical table is printed in spherical mode only
        EXPECT_EQ(r.out.find("     L=   2 CART =   5 SPH=   1 :       1.732050807569\n") != std::string::npos, !cartes);
    }
}

}  // namespace
}  // namespace pirtest
