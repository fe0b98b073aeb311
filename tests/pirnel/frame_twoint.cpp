// The two-electron driver: canonical filter, symmetry weight, threshold, the order of
// the entries, the counts and the two output forms.
#include <array>
#include <map>
#include <set>

#include "common/integrals.h"
#include "common/limits.h"
#include "frame_fixture.h"

namespace pirtest {
namespace {

using Quad = std::array<int, 4>;
struct Entry {
    Quad q;
    double x;
};

std::vector<Entry> read_file04() {
    std::vector<Entry> v;
    for (const auto& e : testing_common::read_integral_file(4)) v.push_back({{e.i, e.j, e.k, e.l}, e.v});
    return v;
}

std::vector<Entry> read_formatted() {
    std::vector<Entry> v;
    for (const auto& l : lines_of(read_file("AOTWOINT_FORMATTED"))) {
        EXPECT_EQ(l.size(), 44u) << l;
        v.push_back({{std::stoi(l.substr(0, 5)), std::stoi(l.substr(5, 5)), std::stoi(l.substr(10, 5)),
                      std::stoi(l.substr(15, 5))},
                     std::stod(l.substr(20))});
    }
    return v;
}

TEST(TwoElectron, CanonicalTestAndWeight) {
    struct Case {
        Quad q;
        bool canonical;
        double weight;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, true, 0.125}, {{2, 2, 3, 3}, true, 0.25},  {{2, 2, 3, 4}, true, 0.5},
        {{1, 2, 3, 3}, true, 0.5},   {{1, 2, 1, 2}, true, 0.5},   {{1, 2, 3, 4}, true, 1.0},
        {{1, 3, 1, 2}, false, 0.0},  {{1, 2, 1, 3}, true, 1.0},   {{1, 1, 1, 2}, true, 0.5},
        {{2, 1, 3, 4}, false, 0.0},  {{1, 2, 4, 3}, false, 0.0},  {{2, 3, 1, 4}, false, 0.0},
        {{1, 2, 2, 2}, true, 0.5},   {{1, 1, 2, 2}, true, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.q[0] << c.q[1] << c.q[2] << c.q[3]);
        EXPECT_EQ(pirnel::LOCANC(c.q[0], c.q[1], c.q[2], c.q[3]), c.canonical);
        if (c.canonical) {
            EXPECT_EQ(pirnel::FACTOR(c.q[0], c.q[1], c.q[2], c.q[3]), c.weight);
        }
    }
}

// (ss|ss) over normalised s primitives, in closed form.
double ssss(double a, const double* A, double b, const double* B, double c, const double* C, double d,
            const double* D) {
    auto norm = [](double e) { return std::pow(2 * e / M_PI, 0.75); };
    auto dist2 = [](const double* X, const double* Y) {
        return (X[0] - Y[0]) * (X[0] - Y[0]) + (X[1] - Y[1]) * (X[1] - Y[1]) + (X[2] - Y[2]) * (X[2] - Y[2]);
    };
    const double p = a + b, q = c + d, rho = p * q / (p + q);
    double P[3], Q[3];
    for (int k = 0; k < 3; ++k) {
        P[k] = (a * A[k] + b * B[k]) / p;
        Q[k] = (c * C[k] + d * D[k]) / q;
    }
    const double T = rho * dist2(P, Q);
    const double F0 = T < 1e-14 ? 1.0 : 0.5 * std::sqrt(M_PI / T) * std::erf(std::sqrt(T));
    return norm(a) * norm(b) * norm(c) * norm(d) * 2 * std::pow(M_PI, 2.5) / (p * q * std::sqrt(p + q)) *
           std::exp(-a * b / p * dist2(A, B)) * std::exp(-c * d / q * dist2(C, D)) * F0;
}

// Two s shells: the six canonical quadruples in loop order with their weights, the
// binary and the text file alike.
TEST(TwoElectron, TwoShellsOrderAndWeights) {
    const double A[3] = {0, 0, 0}, B[3] = {0.3, -0.4, 1.1};
    const double ea = 0.9, eb = 0.35;
    const std::string sys = "2\n1 1 0.0 0.0 0.0\n0 1\n0.9 1.0\n1 1 0.3 -0.4 1.1\n0 1\n0.35 1.0\n";
    const double* cen[3] = {nullptr, A, B};
    const double ex[3] = {0, ea, eb};
    const std::vector<std::pair<Quad, double>> want = {
        {{1, 1, 1, 1}, 0.125}, {{1, 1, 1, 2}, 0.5}, {{1, 1, 2, 2}, 0.25},
        {{1, 2, 1, 2}, 0.5},   {{1, 2, 2, 2}, 0.5}, {{2, 2, 2, 2}, 0.125}};

    for (bool formatted : {false, true}) {
        SCOPED_TRACE(formatted ? "formatted" : "binary");
        RunDir dir;
        write_text("SYSTEM.TESSO", sys);
        write_options(formatted ? std::vector<std::string>{"NOMONO", "FORMAT"} : std::vector<std::string>{"NOMONO"});
        const RunResult r = run_pirnel();
        ASSERT_EQ(r.stop, "") << r.error;
        EXPECT_EQ(fs::exists("FILE04"), !formatted);
        EXPECT_EQ(fs::exists("AOTWOINT_FORMATTED"), formatted);
        const auto got = formatted ? read_formatted() : read_file04();
        ASSERT_EQ(got.size(), want.size());
        for (size_t n = 0; n < want.size(); ++n) {
            const Quad& q = want[n].first;
            EXPECT_EQ(got[n].q, q) << n;
            const double v = want[n].second * ssss(ex[q[0]], cen[q[0]], ex[q[1]], cen[q[1]], ex[q[2]], cen[q[2]],
                                                   ex[q[3]], cen[q[3]]);
            EXPECT_NEAR(got[n].x, v, 1e-11 * std::fabs(v)) << n;  // the Boys table is good to ~1e-12
        }
        EXPECT_NE(r.out.find("  Bielectronic integrals : \n"
                             "  we calculated                       6. (ss|ss) integrals \n"
                             "  we calculated                       0. (ss|cd) integrals \n"
                             "  we calculated                       0. (ab|ss) integrals \n"
                             "  we calculated                       0. (ab|cd) integrals \n"
                             "  we calculated in total              6. integrals \n"
                             "  of these we stored                  6. integrals \n"),
                  std::string::npos)
            << r.out;
    }
}

// An s and a p shell on one centre: the entries in quartet order and, within a quartet,
// in component order (the (sp|ss) quartet gives none). The values sit at the right
// quadruples: zero where some direction occurs an odd number of times, and unchanged
// when x, y, z are relabelled cyclically.
TEST(TwoElectron, EntriesInQuartetAndComponentOrder) {
    RunDir dir;
    write_text("SYSTEM.TESSO", "1\n8 2 0.0 0.0 0.0\n0 1\n1.1 1.0\n1 1\n0.7 1.0\n");
    twoint_keeping_every_integral({"NOMONO"});
    const std::vector<Quad> want = {
        {1, 1, 1, 1},                                                                       // (ss|ss)
        {1, 1, 1, 2}, {1, 1, 1, 3}, {1, 1, 1, 4},                                           // (ss|sp)
        {1, 1, 2, 2}, {1, 1, 2, 3}, {1, 1, 2, 4}, {1, 1, 3, 3}, {1, 1, 3, 4}, {1, 1, 4, 4},  // (ss|pp)
        {1, 2, 1, 2}, {1, 2, 1, 3}, {1, 2, 1, 4}, {1, 3, 1, 3}, {1, 3, 1, 4}, {1, 4, 1, 4},  // (sp|sp)
        {1, 2, 2, 2}, {1, 2, 2, 3}, {1, 2, 2, 4}, {1, 2, 3, 3}, {1, 2, 3, 4}, {1, 2, 4, 4},  // (sp|pp)
        {1, 3, 2, 2}, {1, 3, 2, 3}, {1, 3, 2, 4}, {1, 3, 3, 3}, {1, 3, 3, 4}, {1, 3, 4, 4},
        {1, 4, 2, 2}, {1, 4, 2, 3}, {1, 4, 2, 4}, {1, 4, 3, 3}, {1, 4, 3, 4}, {1, 4, 4, 4},
        {2, 2, 2, 2}, {2, 2, 2, 3}, {2, 2, 2, 4}, {2, 2, 3, 3}, {2, 2, 3, 4}, {2, 2, 4, 4},  // (pp|pp)
        {2, 3, 2, 3}, {2, 3, 2, 4}, {2, 3, 3, 3}, {2, 3, 3, 4}, {2, 3, 4, 4},
        {2, 4, 2, 4}, {2, 4, 3, 3}, {2, 4, 3, 4}, {2, 4, 4, 4},
        {3, 3, 3, 3}, {3, 3, 3, 4}, {3, 3, 4, 4},
        {3, 4, 3, 4}, {3, 4, 4, 4},
        {4, 4, 4, 4}};
    const auto got = read_file04();
    ASSERT_EQ(got.size(), want.size());
    std::map<Quad, double> value;
    for (size_t n = 0; n < want.size(); ++n) {
        EXPECT_EQ(got[n].q, want[n]) << n;
        value[got[n].q] = got[n].x;
    }
    // functions 2, 3, 4 are x, y, z
    auto canonical = [](Quad q) {
        if (q[0] > q[1]) std::swap(q[0], q[1]);
        if (q[2] > q[3]) std::swap(q[2], q[3]);
        if (std::pair(q[0], q[1]) > std::pair(q[2], q[3])) q = {q[2], q[3], q[0], q[1]};
        return q;
    };
    for (const auto& [q, x] : value) {
        int count[3] = {0, 0, 0};
        for (int i : q)
            if (i > 1) ++count[i - 2];
        const bool even = count[0] % 2 == 0 && count[1] % 2 == 0 && count[2] % 2 == 0;
        SCOPED_TRACE(::testing::Message() << q[0] << q[1] << q[2] << q[3]);
        if (!even) {
            EXPECT_LT(std::fabs(x), 1e-14);
            continue;
        }
        EXPECT_GT(std::fabs(x), 1e-3);
        Quad r;
        for (int k = 0; k < 4; ++k) r[k] = q[k] == 1 ? 1 : 2 + (q[k] - 1) % 3;
        EXPECT_NEAR(value.at(canonical(r)), x, 1e-13 * std::fabs(x));
    }
}

// Every canonical quadruple of a mixed basis appears exactly once (a threshold of 0
// stores them all), in both modes; the class counts add up to the total.
TEST(TwoElectron, EveryCanonicalQuadrupleOnce) {
    const std::string sys =
        "2\n8 3 0.0 0.0 0.0\n0 1\n1.2 1.0\n1 1\n0.9 1.0\n2 1\n0.8 1.0\n1 2 0.0 0.7 1.2\n0 1\n0.5 1.0\n1 1\n0.4 1.0\n";
    for (bool cartes : {false, true}) {
        SCOPED_TRACE(cartes ? "cartesian" : "spherical");
        RunDir dir;
        write_text("SYSTEM.TESSO", sys);
        std::vector<std::string> opts = {"NOMONO"};
        if (cartes) opts.push_back("CARTES");
        const std::string listing = twoint_keeping_every_integral(opts);
        const int n = cartes ? 1 + 3 + 6 + 1 + 3 : 1 + 3 + 5 + 1 + 3;
        const auto got = read_file04();
        std::set<Quad> seen;
        for (const auto& e : got) {
            const Quad& q = e.q;
            EXPECT_TRUE(pirnel::LOCANC(q[0], q[1], q[2], q[3]));
            EXPECT_GE(q[0], 1);
            EXPECT_LE(q[3], n);
            EXPECT_TRUE(seen.insert(q).second) << "repeated";
        }
        const long npair = n * (n + 1) / 2;
        EXPECT_EQ(static_cast<long>(seen.size()), npair * (npair + 1) / 2);
        const std::string total = support::format("('  we calculated in total ',F15.0,' integrals ')",
                                                  {static_cast<double>(npair * (npair + 1) / 2)});
        EXPECT_NE(listing.find(total), std::string::npos) << listing;
    }
}

// A weighted value exactly at the threshold is stored, a smaller one only counted; a
// threshold above every value leaves a file of header and end record.
TEST(TwoElectron, ThresholdIsInclusive) {
    const std::string sys = "2\n1 1 0.0 0.0 0.0\n0 2\n0.9 0.6\n0.2 0.5\n1 1 0.3 -0.4 2.1\n1 1\n0.35 1.0\n";
    RunDir dir;
    write_text("SYSTEM.TESSO", sys);
    write_options({"NOMONO", "THRESH", "1.0D-300"});
    ASSERT_EQ(run_pirnel().stop, "");
    const auto all = read_file04();
    ASSERT_GT(all.size(), 3u);
    std::vector<double> mags;
    for (const auto& e : all) mags.push_back(std::fabs(e.x));
    std::sort(mags.begin(), mags.end());
    const double cut = mags[mags.size() / 2];
    const size_t keep = static_cast<size_t>(std::count_if(mags.begin(), mags.end(), [&](double m) { return m >= cut; }));

    std::ostringstream t;
    t.precision(17);
    t << cut;
    write_options({"NOMONO", "THRESH", t.str()});
    RunResult r = run_pirnel();
    ASSERT_EQ(r.stop, "");
    EXPECT_EQ(read_file04().size(), keep);
    EXPECT_NE(r.out.find(support::format("('  of these we stored ',F19.0,' integrals ')", {double(keep)})),
              std::string::npos);

    // above every value, and still below 1 as a threshold must be
    std::ostringstream above;
    above.precision(17);
    above << mags.back() * 1.01;
    ASSERT_LT(mags.back() * 1.01, 1.0);
    write_options({"NOMONO", "THRESH", above.str()});
    r = run_pirnel();
    ASSERT_EQ(r.stop, "");
    EXPECT_TRUE(read_file04().empty());
    EXPECT_EQ(fs::file_size("FILE04"), 4u + 4 + 4 + 4 + 4096u * (8 + 4 * 4) + 4);
    EXPECT_NE(r.out.find("  of these we stored                  0. integrals \n"), std::string::npos);
}

// A text file of integrals that cannot be written whole (beyond a file-size limit, as on
// a full disk) is not left behind.
TEST(TwoElectron, FailedTextFileIsRemoved) {
    RunDir dir;
    write_text("SYSTEM.TESSO", "1\n1 1 0.0 0.0 0.0\n0 1\n1.0 1.0\n");
    write_options({"NOMONO", "FORMAT"});
    RunResult r;
    {
        testing_common::FileSizeLimit limit(16);
        r = run_pirnel();
    }
    ASSERT_TRUE(r.io_error);
    EXPECT_NE(r.error.find("AOTWOINT_FORMATTED"), std::string::npos) << r.error;
    EXPECT_FALSE(fs::exists(fs::symlink_status("AOTWOINT_FORMATTED")));
    EXPECT_FALSE(fs::exists(fs::symlink_status("AOTWOINT_FORMATTED.part")));
}

// A basis that gives a non-finite value (here a primitive coefficient spoilt after the
// basis was read) ends the one- and the two-electron step with a reason; the NaN is
// not dropped by the threshold, and no file of the step is left.
TEST(TwoElectron, NonFiniteIntegralEndsTheRun) {
    for (double bad : {std::nan(""), HUGE_VAL}) {
        SCOPED_TRACE(bad);
        RunDir dir;
        write_text("SYSTEM.TESSO", "1\n8 2 0.0 0.0 0.0\n0 1\n1.1 1.0\n0 1\n0.4 1.0\n");
        write_options({"NOMONO", "NOBIEL", "FORMAT"});
        ASSERT_EQ(run_pirnel().stop, "");
        pirnel::BAS.COEF[2] = bad;
        CoutCapture sink;
        for (void (*step)() : {pirnel::MONINT, pirnel::TWOINT}) {
            try {
                step();
                ADD_FAILURE() << "no error";
            } catch (const support::IoError& e) {
                EXPECT_NE(std::string(e.what()).find("is not a finite number"), std::string::npos) << e.what();
            }
        }
        for (const char* f : {"OVERLAP", "HAMILTO", "AOTWOINT_FORMATTED", "AOTWOINT_FORMATTED.part"})
            EXPECT_FALSE(fs::exists(f)) << f;
    }
}

}  // namespace
}  // namespace pirtest
