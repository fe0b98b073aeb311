// The dense loops of the half-transformations against the entry-by-entry loops they
// replace (the same sums in the same order, so the same bits), and the half-transformed
// values of one AO couple as they are filed.
#include <array>
#include <cstring>
#include <random>

#include "isas.h"
#include "sort_fixture.h"
#include "support/unfor_io.h"

namespace sorttest {
namespace {

constexpr int LD = zolk::NBASM;

// W(i, b) summed entry by entry: for each entry, all i for label 2, then all i for label 1.
template <class Get>
std::vector<double> literal_rows(const std::vector<double>& ct, int n, int rows, Get get) {
    std::vector<double> w(LD * LD, 0.0);
    for (int m = 0; m < n; ++m) {
        const auto [a, b, x] = get(m);
        for (int i = 0; i < rows; ++i) w[(b - 1) * LD + i] += x * ct[(a - 1) * LD + i];
        for (int i = 0; i < rows; ++i) w[(a - 1) * LD + i] += x * ct[(b - 1) * LD + i];
    }
    return w;
}

TEST(SortKernels, SameSumsAsTheEntryLoops) {
    struct Case {
        int nbas, rows, entries;
    };
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    static double W[LD * LD], Y[LD * LD];
    for (const Case c : {Case{1, 1, 3}, Case{7, 5, 40}, Case{24, 24, 900}, Case{61, 33, 5000}, Case{200, 200, 30000},
                         Case{180, 1, 2000}}) {
        SCOPED_TRACE(c.nbas);
        std::vector<double> ct(LD * LD, 0.0);
        for (int a = 0; a < c.nbas; ++a)
            for (int i = 0; i < c.nbas; ++i) ct[a * LD + i] = u(gen);
        std::vector<zolk::CoupleEntry> ce(c.entries);
        std::vector<BucketEntry> be(c.entries);
        for (int m = 0; m < c.entries; ++m) {
            const int a = int(gen() % c.nbas) + 1, b = m % 5 == 0 ? a : int(gen() % c.nbas) + 1;
            ce[m] = {a, b, u(gen)};
            be[m] = entry(a, b, 9, 9, u(gen));
        }
        const auto want_c =
            literal_rows(ct, c.entries, c.rows, [&](int m) { return std::tuple(ce[m].alpha, ce[m].beta, ce[m].val); });
        const auto want_b =
            literal_rows(ct, c.entries, c.rows, [&](int m) { return std::tuple(be[m].lab[0], be[m].lab[1], be[m].val); });

        for (const support::Isa isa : zolktest::runnable_isas()) {
            SCOPED_TRACE(zolktest::isa_name(isa));
            // In two calls, as two records of one couple are added.
            std::memset(W, 0, sizeof W);
            const int half = c.entries / 2;
            const auto add_couples = zolk::ACCUMULATE_COUPLE[isa];
            ASSERT_TRUE(add_couples(W, ct.data(), ce.data(), half, c.rows, c.nbas));
            ASSERT_TRUE(add_couples(W, ct.data(), ce.data() + half, c.entries - half, c.rows, c.nbas));
            for (int b = 0; b < c.nbas; ++b)
                for (int i = 0; i < c.rows; ++i) ASSERT_EQ(W[b * LD + i], want_c[b * LD + i]) << b << " " << i;
            std::memset(W, 0, sizeof W);
            ASSERT_TRUE(zolk::ACCUMULATE_BUCKET[isa](W, ct.data(), be.data(), c.entries, c.rows, c.nbas));
            for (int b = 0; b < c.nbas; ++b)
                for (int i = 0; i < c.rows; ++i) ASSERT_EQ(W[b * LD + i], want_b[b * LD + i]) << b << " " << i;

            // Y(i, j) = sum over b in ascending order of W(i, b) CMO(b, j), for j >= i.
            zolk::HALF_PRODUCT[isa](W, ct.data(), c.rows, c.nbas, c.nbas, Y);
            for (int i = 0; i < c.rows; ++i)
                for (int j = i; j < c.nbas; ++j) {
                    double y = 0.0;
                    for (int b = 0; b < c.nbas; ++b) y += W[b * LD + i] * ct[b * LD + j];
                    ASSERT_EQ(Y[i * LD + j], y) << i << " " << j;
                }
        }
    }
    const zolk::CoupleEntry bad[] = {{1, 2, 1.0}, {0, 1, 1.0}};
    const zolk::CoupleEntry beyond[] = {{5, 2, 1.0}};
    for (const support::Isa isa : zolktest::runnable_isas()) {
        EXPECT_FALSE(zolk::ACCUMULATE_COUPLE[isa](W, W, bad, 2, 4, 4));
        EXPECT_FALSE(zolk::ACCUMULATE_COUPLE[isa](W, W, beyond, 1, 4, 4));
    }
}

// With orbitals equal to the basis functions a half-transformed value is the AO value:
// a value at the threshold is dropped, one above it filed by its MO couple, with the AO
// couple in front; a (gg|..) value counts twice through both orders of its pair.
TEST_F(SortDir, HalfTransformedValuesOfOneCouple) {
    zolk::reset_run();
    zolk::RUN.NBAS = 3;
    for (int i = 1; i <= 3; ++i) zolk::RUN.CMO(i, i) = 1.0;
    zolk::transpose_cmo();
    const zolk::CoupleEntry in[] = {{1, 2, 1e-10}, {1, 3, 2e-10}, {3, 3, 0.25}};
    {
        support::RecordFile f;
        ASSERT_TRUE(f.open_write("AO_SRT.TMP"));
        ASSERT_TRUE(f.write({support::bytes_of(in, 3)}));
    }
    support::RecordFile f;
    ASSERT_TRUE(f.open_read("AO_SRT.TMP"));
    zolk::OPENTMP("SRTIJ_", 1, 6);  // 6 MO couples, one per file
    zolk::TRABIJ(f, 0, 3, 2, 3, zolk::CoupleFiles(6, 1));
    zolk::CLOSETMP(4, 1, 6);
    const int couple_13 = zolk::ITRANG(1, 3, 3), couple_33 = zolk::ITRANG(3, 3, 3);
    for (int s = 1; s <= 6; ++s) {
        const auto got = read_bucket(zolk::bucket_name("SRTIJ_", s), SORT.NRECS[s][1], SORT.NINSEG[s][1]);
        if (s == couple_13) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_TRUE(same(got[0], entry(2, 3, 1, 3, 2e-10)));
        } else if (s == couple_33) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_TRUE(same(got[0], entry(2, 3, 3, 3, 0.5)));
        } else {
            EXPECT_TRUE(got.empty()) << s;
        }
    }
}

}  // namespace
}  // namespace sorttest

namespace sorttest {
namespace {

// The second half on hand-made half-transformed values of a two-function basis with
// orbitals equal to the basis functions, so that (KL|IJ) is the value filed under (K, L):
// a value of exactly the output threshold is written, zeros only under ALL, a couple
// without values gives nothing, and (11|11) enters the energy once.
TEST_F(SortDir, SecondHalfWritesAndSums) {
    struct Case {
        bool all;
        std::vector<std::array<double, 5>> want;  // K, L, I, J, value
    };
    const Case cases[] = {
        {false, {{1, 1, 1, 1, 0.5}, {1, 2, 2, 2, 1e-10}}},
        {true, {{1, 1, 1, 1, 0.5}, {1, 1, 2, 2, 0.0}, {1, 2, 2, 2, 1e-10}, {2, 2, 2, 2, 0.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.all ? "ALL" : "default");
        zolk::reset_run();
        zolk::RUN.NBAS = 2;
        zolk::RUN.NOCC = 1;
        zolk::RUN.ALL = c.all;
        zolk::RUN.THRE3 = c.all ? 0.0 : 1e-10;
        zolk::RUN.CMO(1, 1) = zolk::RUN.CMO(2, 2) = 1.0;
        zolk::OPENTMP("SRTIJ_", 1, 3);                // couples (1,1), (1,2), (2,2)
        zolk::ADDTMP(1, 1, 0.25, 1, 1, 1, 1);          // (11|11) with its factor 1/2
        zolk::ADDTMP(3, 1, 1e-10, 1, 2, 2, 2);         // (12|22)
        zolk::CLOSETMP(4, 1, 3);
        std::vector<std::array<double, 5>> got;
        {
            CoutCapture quiet;
            zolk::SRTAS2("SRTIJ_");
            support::WCLOS(1);
        }
        for (const auto& e : testing_common::read_integral_file(53))
            got.push_back({double(e.i), double(e.j), double(e.k), double(e.l), e.v});
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(zolk::RUN.E2MO, 0.5);
        EXPECT_EQ(zolk::RUN.NHALF, 2.0);
        EXPECT_TRUE(fs::exists("SRTIJ_02.TMP")) << "the empty final file stays";
        EXPECT_FALSE(fs::exists("SRTIJ_01.TMP"));
    }
}

}  // namespace
}  // namespace sorttest
