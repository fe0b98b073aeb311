/*
 * These tests check the symmetric eigen drivers SYMEIG, which takes full storage, and SYMEIGP,
 * which takes packed storage, along with the tridiagonal routines QLRAT and QLVEC and the helpers
 * SAFHYP and EPSEST. Test matrices are built as Sym values, either by hand, from a seeded random
 * generator or as a reflected diagonal with a known spectrum. solve() lays each matrix out for one
 * driver and checks that nothing outside the result was written. expect_eigensystem() or exact
 * answers then judge the returned eigenvalues and vectors. Other cases cover bad sizes, NaN input
 * and overflow-prone hypotenuses.
 */
#include "support/symeig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace support;

namespace {

// Fills every entry a driver must not read, so a stray read spreads NaN into the results and fails
// a comparison.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Compared with EXPECT_EQ, so any write to a guarded entry is caught, even a write of a nearby
// value.
constexpr double kSentinel = -12345.0;

// A symmetric matrix, dense n x n by columns.
struct Sym {
    int n = 0;
    std::vector<double> a;
    Sym(int n_) : n(n_), a(static_cast<size_t>(n_) * n_, 0.0) {}
    // Column-major: with n=3, element (2,1) sits at index 1*3+2=5.
    double& operator()(int i, int j) { return a[static_cast<size_t>(j) * n + i]; }
    double operator()(int i, int j) const { return a[static_cast<size_t>(j) * n + i]; }
    // Writes both triangles so the matrix stays exactly symmetric; with i==j the same cell is
    // written twice.
    void set(int i, int j, double v) { (*this)(i, j) = v; (*this)(j, i) = v; }
    double frobenius() const {
        double s = 0.0;
        for (double x : a) s += x * x;
        return std::sqrt(s);
    }
};

// Reproducible uniform numbers in [-1, 1) from a 64-bit LCG.
struct Rng {
    std::uint64_t s;
    double next() {
        // The multiply and add wrap modulo 2^64 through unsigned overflow, which makes every
        // sequence reproducible from its seed.
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 53 bits times 2^-53 give a value in [0,1), and scaling by 2 then subtracting 1
        // maps it to [-1,1).
        return static_cast<double>(s >> 11) * 0x1.0p-53 * 2.0 - 1.0;
    }
};

// Only entries with i>=j are drawn, in column order, so one seed always yields one matrix. With
// block=4, entry (5,2) gives 5/4=1 and 2/4=0, so it is zeroed.
Sym random_sym(int n, std::uint64_t seed, int block = 0) {
    Rng r{seed};
    Sym s(n);
    for (int j = 0; j < n; ++j)
        for (int i = j; i < n; ++i) {
            const double v = r.next();
            // block > 0: block-diagonal, zero coupling between blocks of that size
            s.set(i, j, (block > 0 && i / block != j / block) ? 0.0 : v);
        }
    return s;
}

enum class Storage { Full, Packed };

struct Eigen {
    int ierr = -1;
    std::vector<double> w;  // n
    std::vector<double> z;  // n x n by columns (empty for eigenvalues only)
};

std::string label(Storage st, bool vectors) {
    return std::string(st == Storage::Full ? "full" : "packed") + (vectors ? "+vectors" : "");
}

// Runs one driver with a leading dimension larger than n. Everything the solver must not
// read is NaN (the upper triangle and the padding of A); everything it must not write is a
// sentinel (the padding rows of Z, all of Z when no vectors are asked for).
Eigen solve(const Sym& s, Storage st, bool vectors) {
    // nm=n+3 gives each column three padding rows, so a driver that confuses NM with N reads or
    // writes the wrong place.
    const int n = s.n, nm = n + 3;
    std::vector<double> w(n, kSentinel), fv1(n), fv2(n);
    std::vector<double> z(static_cast<size_t>(nm) * n, kSentinel);
    int ierr = -1;
    if (st == Storage::Full) {
        // Only lower-triangle rows i>=j are copied, at j*nm+i, so the upper triangle and the
        // padding stay NaN.
        std::vector<double> a(static_cast<size_t>(nm) * n, kNaN);
        for (int j = 0; j < n; ++j)
            for (int i = j; i < n; ++i) a[static_cast<size_t>(j) * nm + i] = s(i, j);
        SYMEIG(nm, n, a.data(), w.data(), vectors ? 1 : 0, z.data(), fv1.data(), fv2.data(),
               ierr);
    } else {
        std::vector<double> ap;
        // Packs the lower triangle row by row: (0,0),(1,0),(1,1),(2,0),… giving n(n+1)/2 values,
        // which is passed as the length argument.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) ap.push_back(s(i, j));
        SYMEIGP(nm, n, static_cast<int>(ap.size()), ap.data(), w.data(), vectors ? 1 : 0,
                z.data(), fv1.data(), fv2.data(), ierr);
    }
    Eigen r;
    r.ierr = ierr;
    r.w = w;
    // Every one of the nm rows is scanned. Padding rows, and all entries when no vectors were
    // requested, must still hold the sentinel. The remaining entries are copied with stride n, so
    // r.z becomes a compact n x n array.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < nm; ++i) {
            const double v = z[static_cast<size_t>(j) * nm + i];
            if (!vectors || i >= n)
                EXPECT_EQ(v, kSentinel) << label(st, vectors) << " wrote Z(" << i + 1 << ","
                                        << j + 1 << ")";
            else
                r.z.push_back(v);
        }
    return r;
}

// Ascending eigenvalues, orthonormal vectors and small residuals ||A z - w z||.
void expect_eigensystem(const Sym& s, const Eigen& r, double tol, const std::string& what) {
    const int n = s.n;
    // The floor of 1 makes the residual absolute for matrices whose norm is below 1.
    const double norm = std::max(s.frobenius(), 1.0);
    for (int k = 0; k + 1 < n; ++k) EXPECT_LE(r.w[k], r.w[k + 1]) << what << " at " << k;
    // When only eigenvalues were computed, the ordering check above is the whole test.
    if (r.z.empty()) return;
    auto z = [&](int i, int k) { return r.z[static_cast<size_t>(k) * n + i]; };
    double orth = 0.0, resid = 0.0;
    for (int k = 0; k < n; ++k) {
        // l<=k covers one triangle of Z^T Z; orth is the largest deviation from the identity.
        for (int l = 0; l <= k; ++l) {
            double dot = 0.0;
            for (int i = 0; i < n; ++i) dot += z(i, k) * z(i, l);
            orth = std::max(orth, std::fabs(dot - (k == l ? 1.0 : 0.0)));
        }
        double rr = 0.0;
        for (int i = 0; i < n; ++i) {
            double az = 0.0;
            for (int j = 0; j < n; ++j) az += s(i, j) * z(j, k);
            rr += (az - r.w[k] * z(i, k)) * (az - r.w[k] * z(i, k));
        }
        // The residual is relative to the matrix norm, so one tolerance serves matrices of any
        // scale.
        resid = std::max(resid, std::sqrt(rr) / norm);
    }
    EXPECT_LE(orth, tol) << what;
    EXPECT_LE(resid, tol) << what;
}

const Storage kStorages[] = {Storage::Full, Storage::Packed};

}  // namespace

TEST(Symeig, RejectsBadSizesBeforeAnyWork) {
    struct Case {
        bool packed;
        int nm, n, nv, ierr;
    };
    // With n=5, the expected codes are 50 when N exceeds NM and 100 when the packed length is
    // below N(N+1)/2=15. N=0 returns 0 with nothing done.
    const Case cases[] = {
        {false, 4, 5, 0, 50},   // N > NM
        {true, 4, 5, 15, 50},   // N > NM with a long enough packed array
        {true, 6, 5, 14, 100},  // packed array one short of N(N+1)/2
        {true, 6, 5, 3, 100},
        {true, 4, 5, 3, 50},    // both wrong: N against NM is checked first
        {false, 4, 0, 0, 0},    // nothing to do
        {true, 4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const size_t len = 64;
        std::vector<double> a(len), w(len, kSentinel), z(len, kSentinel), fv1(len), fv2(len);
        // Distinct values in A, kept in a0, reveal any change made before rejection; sentinels in
        // W and Z reveal any output written.
        for (size_t i = 0; i < len; ++i) a[i] = 0.5 + static_cast<double>(i);
        const std::vector<double> a0 = a;
        for (int matz : {0, 1}) {
            int ierr = -1;
            if (c.packed)
                SYMEIGP(c.nm, c.n, c.nv, a.data(), w.data(), matz, z.data(), fv1.data(),
                        fv2.data(), ierr);
            else
                SYMEIG(c.nm, c.n, a.data(), w.data(), matz, z.data(), fv1.data(), fv2.data(),
                       ierr);
            SCOPED_TRACE(::testing::Message() << "packed=" << c.packed << " nm=" << c.nm
                                              << " n=" << c.n << " nv=" << c.nv
                                              << " matz=" << matz);
            EXPECT_EQ(ierr, c.ierr);
            EXPECT_EQ(a, a0);
            for (size_t i = 0; i < len; ++i) {
                ASSERT_EQ(w[i], kSentinel);
                ASSERT_EQ(z[i], kSentinel);
            }
        }
    }
}

TEST(Symeig, SmallMatricesWithExactAnswers) {
    struct Case {
        std::string name;
        Sym a;
        std::vector<double> w;
        std::vector<std::vector<double>> z;  // expected columns, up to sign
    };
    std::vector<Case> cases;
    {
        Sym a(1);
        a(0, 0) = -3.5;
        cases.push_back({"N=1", a, {-3.5}, {{1.0}}});
    }
    {
        Sym a(4);
        const double d[] = {3.0, -1.0, 2.0, 0.0};
        for (int i = 0; i < 4; ++i) a(i, i) = d[i];
        // Eigenvalues are listed in ascending order. The vector for -1 is the second unit vector,
        // and the vector for 3 is the first.
        cases.push_back({"diagonal", a, {-1.0, 0.0, 2.0, 3.0},
                         {{0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}, {1, 0, 0, 0}}});
    }
    {
        Sym a(2);
        a.set(0, 0, 2.0);
        a.set(1, 1, 2.0);
        a.set(1, 0, 1.0);
        // [[2,1],[1,2]] has eigenvalues 1 and 3, with vectors (1,-1)/√2 and (1,1)/√2.
        const double r = std::sqrt(0.5);
        cases.push_back({"2x2", a, {1.0, 3.0}, {{r, -r}, {r, r}}});
    }
    for (const Case& c : cases)
        for (Storage st : kStorages)
            for (bool vectors : {false, true}) {
                const std::string what = c.name + " " + label(st, vectors);
                const Eigen r = solve(c.a, st, vectors);
                ASSERT_EQ(r.ierr, 0) << what;
                const int n = c.a.n;
                for (int k = 0; k < n; ++k) EXPECT_NEAR(r.w[k], c.w[k], 1e-14) << what;
                if (!vectors) continue;
                for (int k = 0; k < n; ++k) {
                    const double* zk = &r.z[static_cast<size_t>(k) * n];
                    double dot = 0.0;
                    for (int i = 0; i < n; ++i) dot += zk[i] * c.z[k][i];
                    // Eigenvectors are fixed only up to sign, so the expected column is flipped to
                    // match the sign of its dot product with the result.
                    const double sg = dot >= 0.0 ? 1.0 : -1.0;
                    for (int i = 0; i < n; ++i)
                        EXPECT_NEAR(zk[i], sg * c.z[k][i], 1e-15) << what << " vector " << k + 1;
                }
            }
}

TEST(Symeig, KnownSpectrumWithRepeatedEigenvalues) {
    // A = H diag(lambda) H with the reflection H = I - 2 v v^T / v^T v.
    const std::vector<double> lambda = {-5.0, 0.0, 0.0, 1e-6, 2.0, 2.0, 2.0, 7.5, 100.0};
    const int n = static_cast<int>(lambda.size());
    std::vector<double> v(n);
    double vv = 0.0;
    for (int i = 0; i < n; ++i) {
        // H is symmetric and orthogonal, so H diag(lambda) H has exactly lambda as its
        // eigenvalues, including the double 0, the triple 2 and the near-zero 1e-6.
        v[i] = 1.0 + 0.3 * i - 0.05 * i * i;
        vv += v[i] * v[i];
    }
    Sym a(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0.0;
            for (int k = 0; k < n; ++k) {
                const double hik = (i == k) - 2.0 * v[i] * v[k] / vv;
                const double hkj = (k == j) - 2.0 * v[k] * v[j] / vv;
                s += hik * lambda[k] * hkj;
            }
            a(i, j) = s;
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < j; ++i) a.set(i, j, a(j, i));  // exactly symmetric
    for (Storage st : kStorages)
        for (bool vectors : {false, true}) {
            const std::string what = label(st, vectors);
            const Eigen r = solve(a, st, vectors);
            ASSERT_EQ(r.ierr, 0) << what;
            for (int k = 0; k < n; ++k) EXPECT_NEAR(r.w[k], lambda[k], 1e-12) << what;
            expect_eigensystem(a, r, 1e-13, what);
        }
}

TEST(Symeig, RandomMatricesAllRoutesAgree) {
    struct Case {
        int n;
        std::uint64_t seed;
        int block;
    };
    const Case cases[] = {{2, 1, 0}, {3, 2, 0}, {7, 3, 0}, {31, 4, 0}, {60, 5, 0},
                          {200, 6, 0}, {12, 7, 4}, {45, 8, 9}};
    for (const Case& c : cases) {
        const Sym a = random_sym(c.n, c.seed, c.block);
        const double scale = a.frobenius();
        const std::string base = "n=" + std::to_string(c.n) + " seed=" + std::to_string(c.seed);
        // The full-storage run with vectors serves as the reference that every other route must
        // match.
        const Eigen ref = solve(a, Storage::Full, true);
        ASSERT_EQ(ref.ierr, 0) << base;
        expect_eigensystem(a, ref, 1e-12, base + " full+vectors");
        for (Storage st : kStorages)
            for (bool vectors : {false, true}) {
                if (st == Storage::Full && vectors) continue;
                const std::string what = base + " " + label(st, vectors);
                const Eigen r = solve(a, st, vectors);
                ASSERT_EQ(r.ierr, 0) << what;
                expect_eigensystem(a, r, 1e-12, what);
                for (int k = 0; k < c.n; ++k)
                    EXPECT_NEAR(r.w[k], ref.w[k], 1e-12 * scale) << what << " eigenvalue " << k;
            }
    }
}

TEST(Symeig, TridiagonalSolversOnKnownSpectrum) {
    // tridiag(-1, 2, -1): eigenvalues 2 - 2 cos(k pi / (n + 1)). The subdiagonal is in
    // E(2..N); E(1) is ignored.
    const int n = 50, nm = 53;
    const double pi = std::acos(-1.0);
    std::vector<double> d(n, 2.0), e(n, -1.0), e2(n, 1.0), z(static_cast<size_t>(nm) * n, 0.0);
    // NaN in the first element shows that E(1) is ignored. E2 holds the squares of the
    // subdiagonal: (-1)^2=1.
    e[0] = kNaN;
    e2[0] = kNaN;
    // Z starts as the identity, with leading dimension nm, so QLVEC returns the eigenvectors of
    // the tridiagonal matrix itself.
    for (int i = 0; i < n; ++i) z[static_cast<size_t>(i) * nm + i] = 1.0;
    // QLRAT overwrites d with eigenvalues, so QLVEC gets its own copy of the diagonal.
    std::vector<double> dv = d;
    int ierr_rat = -1, ierr_vec = -1;
    QLRAT(n, d.data(), e2.data(), ierr_rat);
    QLVEC(nm, n, dv.data(), e.data(), z.data(), ierr_vec);
    ASSERT_EQ(ierr_rat, 0);
    ASSERT_EQ(ierr_vec, 0);
    for (int k = 1; k <= n; ++k) {
        // For k=1 and n=50, this is 2-2cos(pi/51), about 0.0038.
        const double exact = 2.0 - 2.0 * std::cos(k * pi / (n + 1));
        EXPECT_NEAR(d[k - 1], exact, 1e-13) << k;
        EXPECT_NEAR(dv[k - 1], exact, 1e-13) << k;
        // the eigenvector is sin(i k pi / (n + 1)) up to sign and norm
        const double* zk = &z[static_cast<size_t>(k - 1) * nm];
        // The sum of sin^2(ik·pi/51) over i=1..50 is 51/2, so dividing by sqrt(51/2) gives unit
        // length.
        const double norm = std::sqrt((n + 1) / 2.0);
        // sin(k·pi/51) is positive for every k from 1 to 50, so the sign of the first component
        // aligns the computed vector with the exact one.
        const double sg = zk[0] >= 0 ? 1.0 : -1.0;
        for (int i = 1; i <= n; ++i)
            ASSERT_NEAR(sg * zk[i - 1], std::sin(i * k * pi / (n + 1)) / norm, 1e-12) << k;
    }
}

TEST(Symeig, NonFiniteMatrixEndsWithAnErrorIndex) {
    Sym a = random_sym(6, 11);
    // set places NaN at both (3,1) and (1,3).
    a.set(3, 1, kNaN);
    for (Storage st : kStorages)
        for (bool vectors : {false, true}) {
            const Eigen r = solve(a, st, vectors);
            // The error index must lie in 1..n, whichever route and output mode is used.
            EXPECT_GE(r.ierr, 1) << label(st, vectors);
            EXPECT_LE(r.ierr, a.n) << label(st, vectors);
        }
}

TEST(SafHyp, HypotenuseWithoutOverflowOrUnderflow) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double a, b, expected;
    };
    // The squares of 3e300 overflow and those of 3e-300 underflow, so only a scaled computation
    // returns 5e300 and 5e-300.
    const Case cases[] = {
        {3.0, 4.0, 5.0},
        {-4.0, 3.0, 5.0},
        {0.0, 0.0, 0.0},
        {0.0, -2.5, 2.5},
        {1.0, 1e-20, 1.0},
        {3e300, 4e300, 5e300},
        {3e-300, -4e-300, 5e-300},
        {1.0, 1.0, std::sqrt(2.0)},
        {inf, 1.0, inf},
        {inf, -inf, inf},
    };
    for (const Case& c : cases) {
        const double h = SAFHYP(c.a, c.b);
        if (std::isinf(c.expected))
            EXPECT_EQ(h, c.expected) << c.a << " " << c.b;
        else
            EXPECT_NEAR(h, c.expected, 4e-16 * c.expected) << c.a << " " << c.b;
    }
    EXPECT_TRUE(std::isnan(SAFHYP(kNaN, 1.0)));
    EXPECT_TRUE(std::isnan(SAFHYP(1.0, kNaN)));
}

TEST(EpsEst, UnitRoundoffTimesMagnitude) {
    const double eps = std::numeric_limits<double>::epsilon();
    // Together, these three cases show that EPSEST(x) equals |x| times machine epsilon, including
    // zero at 0.
    EXPECT_EQ(EPSEST(1.0), eps);
    EXPECT_EQ(EPSEST(-8.0), 8.0 * eps);
    EXPECT_EQ(EPSEST(0.0), 0.0);
}
