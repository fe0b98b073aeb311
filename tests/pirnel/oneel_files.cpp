// Matrix files of small bases with known values: layout, order, threshold, ghosts,
// dipoles and the cartesian component norms.
#include "common/limits.h"
#include "frame_fixture.h"

namespace pirtest {
namespace {

RunResult run_with(const std::string& system, const std::vector<std::string>& options) {
    write_text("SYSTEM.TESSO", system);
    write_options(options);
    return run_pirnel();
}

// One normalised s primitive of exponent 1 and one nucleus of charge 1 at the origin.
TEST(MatrixFiles, HydrogenLikePrimitive) {
    RunDir dir;
    const RunResult r = run_with("1\n1 1 0.0 0.0 0.0\n0 1\n1.0 1.0\n", {"NOBIEL"});
    ASSERT_EQ(r.stop, "") << r.error;
    EXPECT_EQ(read_file("OVERLAP"), "    1    1        1.000000000000\n");
    EXPECT_EQ(read_file("KINETIC"), "    1    1        1.500000000000\n");
    EXPECT_EQ(read_file("HAMILTO"), "    1    1       -0.095769121606\n");
    for (const char* f : {"DIPOL_X", "DIPOL_Y", "DIPOL_Z"}) {
        EXPECT_TRUE(fs::exists(f));
        EXPECT_EQ(read_file(f), "") << f;
    }
    EXPECT_NE(r.out.find("  WRITING FILE <HAMILTO> \n  WRITING FILE <OVERLAP> \n  WRITING FILE <KINETIC> \n"
                         "  WRITING FILE <DIPOL_X> \n  WRITING FILE <DIPOL_Y> \n  WRITING FILE <DIPOL_Z> \n"),
              std::string::npos);
}

// The same primitive on a ghost centre at (0,0,1) with the nucleus at the origin, and
// a second ghost far away: the ghosts add no attraction, the dipole z is the centre, and
// the vanishing cross overlap is omitted.
TEST(MatrixFiles, GhostsDipoleAndOmittedElements) {
    RunDir dir;
    const RunResult r = run_with(
        "3\n1 0 0.0 0.0 0.0\n0 1 0.0 0.0 1.0\n0 1\n1.0 1.0\n0 1 0.0 0.0 40.0\n0 1\n1.0 1.0\n", {"NOBIEL"});
    ASSERT_EQ(r.stop, "") << r.error;
    const auto S = read_matrix("OVERLAP", 2);
    EXPECT_EQ(read_file("OVERLAP"), "    1    1        1.000000000000\n    2    2        1.000000000000\n");
    EXPECT_EQ(read_file("DIPOL_X"), "");
    EXPECT_EQ(read_file("DIPOL_Y"), "");
    EXPECT_EQ(read_file("DIPOL_Z"), "    1    1        1.000000000000\n    2    2       40.000000000000\n");
    // attraction of the charge at distance 1: -erf(sqrt(2))/1
    const auto H = read_matrix("HAMILTO", 2);
    EXPECT_NEAR(H[0], 1.5 - std::erf(std::sqrt(2.0)), 1e-12);
    EXPECT_NEAR(H[3], 1.5 - std::erf(std::sqrt(2.0) * 40.0) / 40.0, 1e-12);
}

// A threshold of 1.0D-300 writes every non-zero element, in the order J, then I = J..NBAS; exact zeros
// (the s-p overlap on one centre) are omitted; a threshold keeps only larger elements.
TEST(MatrixFiles, OrderAndThreshold) {
    const std::string sys = "2\n1 2 0.0 0.0 0.0\n0 1\n1.0 1.0\n1 1\n0.7 1.0\n1 1 0.3 0.2 1.4\n0 1\n0.5 1.0\n";
    RunDir dir;
    RunResult r = run_with(sys, {"NOBIEL", "THRESH", "1.0D-300"});
    ASSERT_EQ(r.stop, "") << r.error;
    std::vector<std::pair<int, int>> idx;
    for (const auto& l : lines_of(read_file("OVERLAP"))) idx.push_back({std::stoi(l.substr(0, 5)), std::stoi(l.substr(5, 5))});
    const std::vector<std::pair<int, int>> want = {{1, 1}, {5, 1}, {2, 2}, {5, 2}, {3, 3}, {5, 3}, {4, 4}, {5, 4}, {5, 5}};
    EXPECT_EQ(idx, want);
    const auto S = read_matrix("OVERLAP", 5);
    double smallest = 1.0;
    for (double x : S)
        if (x != 0.0) smallest = std::min(smallest, std::fabs(x));

    std::ostringstream t;
    t.precision(17);
    t << smallest * 1.000001;
    r = run_with(sys, {"NOBIEL", "THRESH", t.str()});
    ASSERT_EQ(r.stop, "") << r.error;
    EXPECT_EQ(lines_of(read_file("OVERLAP")).size(), want.size() - 1);
}

// Diagonal overlaps of single-primitive shells: every spherical component is
// normalised; cartesian components carry the constant of x^L, so x^a y^b z^c has
// (2a-1)!!(2b-1)!!(2c-1)!!/(2L-1)!!.
TEST(MatrixFiles, DiagonalOverlapOfComponents) {
    const std::string sys = "1\n6 3 0.0 0.0 0.0\n2 1\n0.8 1.0\n3 1\n0.6 1.0\n4 1\n0.9 1.0\n";
    {
        RunDir dir;
        write_text("SYSTEM.TESSO", "1\n6 2 0.0 0.0 0.0\n2 1\n0.8 1.0\n3 1\n0.6 1.0\n");
        write_options({"NOBIEL"});
        ASSERT_EQ(run_pirnel().stop, "");
        const auto S = read_matrix("OVERLAP", 12);
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(S[i * 12 + i], 1.0, 1e-12) << i;
    }
    RunDir dir;
    ASSERT_EQ(run_with(sys, {"NOBIEL", "CARTES"}).stop, "");
    const int n = 6 + 10 + 15;
    const auto S = read_matrix("OVERLAP", n);
    auto df = [](int k) { double f = 1; for (int i = 2 * k - 1; i > 1; i -= 2) f *= i; return f; };
    int pos = 0;
    for (int L = 2; L <= 4; ++L)
        for (int ix = 0; ix <= L; ++ix)
            for (int iy = 0; iy <= L - ix; ++iy, ++pos) {
                const int iz = L - ix - iy;
                EXPECT_NEAR(S[pos * n + pos], df(ix) * df(iy) * df(iz) / df(L), 1e-12) << L << ix << iy << iz;
            }
}

// NOMONO leaves matrix files of an earlier run untouched.
TEST(MatrixFiles, NomonoWritesNothing) {
    RunDir dir;
    write_text("OVERLAP", "old\n");
    const RunResult r = run_with("1\n1 1 0.0 0.0 0.0\n0 1\n1.0 1.0\n", {"NOMONO", "NOBIEL"});
    ASSERT_EQ(r.stop, "") << r.error;
    EXPECT_EQ(read_file("OVERLAP"), "old\n");
    EXPECT_FALSE(fs::exists("HAMILTO"));
    EXPECT_EQ(r.out.find("WRITING FILE"), std::string::npos);
    EXPECT_NE(r.out.find(" PREP CPU"), std::string::npos);
    EXPECT_EQ(r.out.find(" ONE  CPU"), std::string::npos);
}

// A matrix file that cannot be created or written whole (beyond a file-size limit, as on
// a full disk: the first file written) ends the run through the I/O layer, and no matrix
// file of the run is left behind to be read as complete.
TEST(MatrixFiles, FailedFileLeavesNoMatrices) {
    struct Case {
        const char* name;
        const char* file;
        void (*block)(const char* file);
        rlim_t limit;
    };
    const Case cases[] = {
        {"cannot be created", "KINETIC",
         [](const char* f) {
             fs::create_directory(f);
             write_text(fs::path(f) / "x", "x");
         },
         RLIM_INFINITY},
        {"file too large", "OVERLAP", [](const char*) {}, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunDir dir;
        c.block(c.file);
        write_text("SYSTEM.TESSO", "1\n1 1 0.0 0.0 0.0\n0 1\n1.0 1.0\n");
        write_options({"NOBIEL"});
        RunResult r;
        {
            testing_common::FileSizeLimit limit(c.limit);
            r = run_pirnel();
        }
        ASSERT_TRUE(r.io_error);
        EXPECT_NE(r.error.find(c.file), std::string::npos) << r.error;
        for (const char* f : {"OVERLAP", "HAMILTO", "KINETIC", "DIPOL_X", "DIPOL_Y", "DIPOL_Z"}) {
            if (std::string(f) != c.file) {
                EXPECT_FALSE(fs::exists(f)) << f;
            }
        }
    }
}

}  // namespace
}  // namespace pirtest
