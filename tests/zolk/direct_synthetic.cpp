// The direct paths on hand-made integral files with the identity as orbitals, so that
// every MO integral equals its AO integral exactly: thresholds at their boundary, an empty
// file, indices that do not belong to the basis, a record of DAFILE.TMP that is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>

#include "common/scratch.h"
#include "isas.h"
#include "support/format.h"
#include "support/stop.h"
#include "support/unfor_io.h"
#include "zolk/direct.h"
#include "zolk/zolk.h"
#include "zolk_fixture.h"

namespace zolktest {
namespace {

using namespace zolk;

// Run data for n functions, one occupied MO, identity orbitals, no one-electron step.
void identity_run(int n, bool all = false) {
    reset_run();
    RUN.NBAS = n;
    RUN.NOCC = 1;
    RUN.DIRECT = true;
    RUN.ALL = all;
    if (all) RUN.THRE3 = 0.0;
    for (int i = 1; i <= n; ++i) RUN.CMO(i, i) = 1.0;
}

void write_file04(const std::vector<Entry>& entries) { testing_common::write_integral_file(4, entries); }

// Stored values (with their weights): (11|11) = 1, (12|34) exactly at THRE3 and THRE1,
// (11|55) = 4e-10 stored as 1e-10 (at THRE1), (12|13) just below THRE1, (12|14) = 1,
// and (nn|nn) = 0.5, present in every file of n functions.
std::vector<Entry> boundary(int n) {
    return {{1, 1, 1, 1, 0.125},          {1, 2, 3, 4, 1.0e-10}, {1, 1, 5, 5, 0.25 * 4.0e-10},
            {1, 2, 1, 3, 0.99e-10},       {2, 1, 4, 1, 1.0},     {n, n, n, n, 0.0625}};
}

std::map<std::array<int, 4>, double> two_electron_entries() {
    std::map<std::array<int, 4>, double> m;
    for (const Entry& e : read_integral_file(53))
        if (e.k != 0) m[{e.i, e.j, e.k, e.l}] = e.v;
    return m;
}

struct PathCase {
    int n;
    bool in_core;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << (c.in_core ? "InCore" : "DirectAccess") << c.n; }

class Boundary : public ::testing::TestWithParam<PathCase> {};

TEST_P(Boundary, ThresholdsAtTheirValue) {
    const PathCase c = GetParam();
    RunDir dir("zolk-syn");
    write_file04(boundary(c.n));
    identity_run(c.n);
    std::string out;
    {
        CoutCapture listing;
        TRANSDA();
        out = listing.text();
    }
    EXPECT_EQ(out.find("IN-CORE") != std::string::npos, c.in_core);
    const auto m = two_electron_entries();
    // in core |v| >= THRE3 is written, through DAFILE.TMP only |v| > THRE3
    const std::map<std::array<int, 4>, double> expected =
        c.in_core ? std::map<std::array<int, 4>, double>{{{1, 1, 1, 1}, 1.0},
                                                         {{1, 2, 3, 4}, 1.0e-10},
                                                         {{1, 1, 5, 5}, 4.0e-10},
                                                         {{1, 2, 1, 4}, 1.0},
                                                         {{c.n, c.n, c.n, c.n}, 0.5}}
                  : std::map<std::array<int, 4>, double>{{{1, 1, 1, 1}, 1.0},
                                                         {{1, 1, 5, 5}, 4.0e-10},
                                                         {{1, 2, 1, 4}, 1.0},
                                                         {{c.n, c.n, c.n, c.n}, 0.5}};
    EXPECT_EQ(m, expected);
    EXPECT_EQ(RUN.E2MO, 1.0);
    EXPECT_EQ(RUN.NKEPT, 5.0);
    EXPECT_NE(out.find(support::free_line({" REJECTED ", c.in_core ? 1 : 2, " INTEGRALS "})), std::string::npos) << out;
}

TEST_P(Boundary, AllWritesEveryQuadrupleAndTheOneElectronZeros) {
    const PathCase c = GetParam();
    RunDir dir("zolk-syn");
    write_file04(boundary(c.n));
    identity_run(c.n, true);
    {
        CoutCapture quiet;
        TRANSDA();
    }
    const int n = c.n, couples = n * (n + 1) / 2;
    size_t two = 0, one = 0;
    for (const Entry& e : read_integral_file(53)) (e.k == 0 ? one : two) += 1;
    EXPECT_EQ(two, size_t(couples) * (couples + 1) / 2);
    EXPECT_EQ(one, size_t(couples));
}

TEST_P(Boundary, FileOfOnlyTheEndRecordGivesNothing) {
    const PathCase c = GetParam();
    RunDir dir("zolk-syn");
    write_file04({});
    identity_run(c.n);
    {
        CoutCapture quiet;
        TRANSDA();
    }
    EXPECT_TRUE(read_integral_file(53).empty());
    EXPECT_EQ(RUN.E2MO, 0.0);
}

TEST_P(Boundary, IndicesOutsideTheBasisStopBeforeFile53) {
    const PathCase c = GetParam();
    struct Bad {
        std::vector<Entry> entries;
        std::string stop_start;
    };
    const Bad cases[] = {
        {{{1, 1, 1, 1, 1.0}, {2, 3, 1, c.n + 1, 0.5}}, " FILE04 DOES NOT BELONG TO THIS SYSTEM FILE "},
        {{{1, 1, 1, 1, 1.0}, {0, 3, 1, 2, 0.5}}, " FILE04 IS DAMAGED "},
        {{{1, 1, 1, 1, 1.0}, {2, 2, 1, 2, 0.5}}, "FILE04: NO INTEGRAL OVER FUNCTIONS BEYOND 2 OF THE "}};
    for (const Bad& b : cases) {
        RunDir dir("zolk-syn");
        write_file04(b.entries);
        identity_run(c.n);
        const std::string text = testing_common::stop_text([] { TRANSDA(); });
        EXPECT_EQ(text.substr(0, b.stop_start.size()), b.stop_start);
        EXPECT_FALSE(exists("FILE53"));
        EXPECT_FALSE(exists("DAFILE.TMP"));
    }
}

// An integral given twice, in any order of its indices, is an I/O failure naming it; one
// beyond the bound of its diagonal integrals stops the run; neither leaves FILE53.
TEST_P(Boundary, DoubledOrBeyondItsBoundStopsBeforeFile53) {
    const PathCase c = GetParam();
    const int n = c.n;
    struct Bad {
        std::vector<Entry> entries;
        std::string failure;  // a piece of the I/O failure, or the stop text
    };
    const Bad cases[] = {
        {{{1, 1, 1, 1, 1.0}, {n, n, n, n, 0.5}, {1, 1, 1, 1, 1.0}}, "FILE04: the integral (1,1,1,1) is given twice"},
        {{{1, 2, 3, 4, 0.5}, {n, n, n, n, 0.5}, {4, 3, 2, 1, 0.5}}, "FILE04: the integral (1,2,3,4) is given twice"},
        // (11|22) = 3 where (11|11) = (22|22) = 1
        {{{1, 1, 1, 1, 0.125}, {2, 2, 2, 2, 0.125}, {2, 2, 1, 1, 0.75}, {n, n, n, n, 0.5}}, " FILE04 IS DAMAGED "},
    };
    for (const Bad& b : cases) {
        RunDir dir("zolk-syn");
        write_file04(b.entries);
        identity_run(n);
        std::string text;
        try {
            text = testing_common::stop_text([] { TRANSDA(); });
        } catch (const support::IoError& e) {
            text = e.what();
        }
        EXPECT_NE(text.find(b.failure), std::string::npos) << text;
        EXPECT_FALSE(exists("FILE53"));
        EXPECT_FALSE(exists("DAFILE.TMP"));
    }
}

// A file of the right basis whose integrals over the last function all lie below THRE1
// is not taken for a file of a smaller basis.
TEST_P(Boundary, LastFunctionBelowThre1IsNoSmallerBasis) {
    const PathCase c = GetParam();
    RunDir dir("zolk-syn");
    write_file04({{1, 1, 1, 1, 1.0}, {c.n, c.n, c.n, c.n, 1.0e-12}});
    identity_run(c.n);
    {
        CoutCapture quiet;
        TRANSDA();
    }
    const auto got = two_electron_entries();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got.begin()->first, (std::array<int, 4>{1, 1, 1, 1}));
    EXPECT_EQ(got.begin()->second, 8.0);
}

// Under OVOV without an occupied MO there is no MO couple: only the end record is written.
TEST_P(Boundary, OvovWithoutOccupiedOrbitals) {
    const PathCase c = GetParam();
    RunDir dir("zolk-syn");
    write_file04(boundary(c.n));
    identity_run(c.n);
    RUN.OVOV = true;
    RUN.NOCC = 0;
    {
        CoutCapture quiet;
        TRANSDA();
    }
    EXPECT_TRUE(read_integral_file(53).empty());
    EXPECT_EQ(RUN.E2MO, 0.0);
    EXPECT_FALSE(exists("DAFILE.TMP"));
}

INSTANTIATE_TEST_SUITE_P(Paths, Boundary, ::testing::Values(PathCase{6, true}, PathCase{61, true}, PathCase{62, false}),
                         [](const auto& info) { return std::string(info.param.in_core ? "InCore" : "DirectAccess") + std::to_string(info.param.n); });

// Each vector build of the whole-record scan against the entry-by-entry reading: couple
// numbers, full values, kept entries touching the pass's couples, and the counts; a record
// that is not all canonical quadruples in 1..nbas is left to the entry-by-entry reading.
TEST(RecordScan, EveryBuildAgainstTheEntryLoop) {
    constexpr int nbas = 23, first = 40, ncoupl = 90;
    constexpr double thre1 = 1.0e-10;
    static support::WBufBlock b;
    static RecordScan out;
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    b.NINBUF = support::NWBUF - 3;
    for (int e = 0; e < b.NINBUF; ++e) {
        int q[4];
        for (int& x : q) x = int(gen() % nbas) + 1;
        if (e % 7 == 0) q[1] = q[0];  // weights 2, 4, 8 and the exchange-type factor too
        if (e % 11 == 0) q[2] = q[0], q[3] = q[1];
        OCAN(q[0], q[1], q[2], q[3]);
        b.BIDX1[e] = q[0], b.BIDX2[e] = q[1], b.BIDX3[e] = q[2], b.BIDX4[e] = q[3];
        b.BVAL[e] = e % 5 == 0 ? (e % 2 ? thre1 : 0.99 * thre1) : u(gen);
    }
    for (const support::Isa isa : runnable_isas()) {
        SCOPED_TRACE(isa_name(isa));
        support::EntryCounts c, want;
        want.read = 1000;  // counts add to what earlier records gave
        c = want;
        ASSERT_TRUE(SCAN_RECORD[isa](b, nbas, thre1, first, ncoupl, out, c));
        for (int e = 0; e < b.NINBUF; ++e) {
            int i = b.BIDX1[e], j = b.BIDX2[e], k = b.BIDX3[e], l = b.BIDX4[e];
            double f;
            OCAN2(i, j, k, l, f);
            const int ij = ITRANG(i, j, nbas), kl = ITRANG(k, l, nbas);
            const bool kept = !(std::fabs(b.BVAL[e]) < thre1);
            const bool in = (ij >= first && ij < first + ncoupl) || (kl >= first && kl < first + ncoupl);
            ++want.read;
            want.rejected += !kept;
            want.largest = std::max({want.largest, i, j, k, l});
            ASSERT_EQ(out.ij[e], ij) << e;
            ASSERT_EQ(out.kl[e], kl) << e;
            ASSERT_EQ(out.v[e], b.BVAL[e] * f) << e;
            ASSERT_EQ(out.hit[e] != 0, kept && in) << e;
        }
        EXPECT_EQ(c.read, want.read);
        EXPECT_EQ(c.rejected, want.rejected);
        EXPECT_EQ(c.largest, want.largest);

        for (const auto& bad : {std::array{2, 1, 3, 3}, std::array{1, 2, 1, 1}, std::array{1, 1, 1, nbas + 1},
                                std::array{0, 1, 1, 1}}) {
            const int keep[4] = {b.BIDX1[7], b.BIDX2[7], b.BIDX3[7], b.BIDX4[7]};
            b.BIDX1[7] = bad[0], b.BIDX2[7] = bad[1], b.BIDX3[7] = bad[2], b.BIDX4[7] = bad[3];
            support::EntryCounts none;
            EXPECT_FALSE(SCAN_RECORD[isa](b, nbas, thre1, first, ncoupl, out, none));
            EXPECT_EQ(none.read, 0);
            b.BIDX1[7] = keep[0], b.BIDX2[7] = keep[1], b.BIDX3[7] = keep[2], b.BIDX4[7] = keep[3];
        }
    }
}

TEST(DaFile, MissingRecordIsReportedWithItsPositions) {
    RunDir dir("zolk-da");
    // two couples of triangles of 5 values in records of 3: 1 full record and 2 values
    const DaLayout d{5, 2, 3, 1, 2};
    DaFile da;
    da.create("DAFILE.TMP", 3);
    const double v[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    da.write(1, v, 3);  // records 1..3: couple 1 piece 0, couple 2 piece 0, couple 1 piece 1
    reset_run();
    size_h0(10);
    testing_common::CoutCapture out;
    try {
        read_triangles(da, d, 0, 2);
        ADD_FAILURE() << "no stop";
    } catch (const support::Stop& s) {
        EXPECT_EQ(s.text(), "");
        EXPECT_NE(s.reason().find("DAFILE.TMP"), std::string::npos);
    }
    // record 4 (couple 2, piece 1) is missing; it would fill H0 from position 5 + 3
    EXPECT_EQ(out.text(), support::free_line({" trying to read record No ", 4}) + "\n" +
                              support::free_line({" IREC0, IREC1, INDX0", 2, 4, 8}) + "\n");
}

TEST(DaFile, TrianglesGatheredFromTheirPieces) {
    RunDir dir("zolk-da");
    const DaLayout d{5, 2, 3, 1, 2};
    DaFile da;
    da.create("DAFILE.TMP", 3);
    const double v[12] = {1, 2, 3, 11, 12, 13, 4, 5, -1, 14, 15, -1};
    da.write(1, v, 4);
    reset_run();
    size_h0(10);
    read_triangles(da, d, 0, 2);
    const double expected[10] = {1, 2, 3, 4, 5, 11, 12, 13, 14, 15};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(RUN.H0[i], expected[i]) << i;
}

}  // namespace
}  // namespace zolktest
