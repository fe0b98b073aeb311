// The checks of what the SCF program hands over. The symmetry check of the Fock matrix: its
// tolerance scales with the elements, so that a core element printed with eight significant
// digits passes and one with seven does not, and elements that are zero but for the SCF
// program's arithmetic pass whatever their sign. The orbital check and the occupied-virtual
// block: tolerances from the digits the values were printed with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "support/scf_checks.h"
#include "support/stop.h"
#include "support/symeig.h"

using namespace support;

namespace {

TEST(ScfChecks, FockElementPairs) {
    struct Case {
        double upper, lower;  // F(1,2) and F(2,1)
        bool refused;
    };
    const Case cases[] = {
        {-123.45678, -123.45679, false},  // a core element, eight digits
        {-123.4567, -123.4568, true},     // seven
        {1e-13, -2e-13, false},           // zero up to the SCF program's arithmetic
        {0.1, 0.100001, true},
        {0.0, 1e-8, true},
    };
    for (const Case& c : cases) {
        static Matrix f;
        f(1, 1) = -20.0;
        f(2, 2) = 0.5;
        f(1, 2) = c.upper;
        f(2, 1) = c.lower;
        const Deviation d = symmetry_deviation(f, 2);
        EXPECT_EQ(bool(d), c.refused) << c.upper << " " << c.lower;
        if (d) {
            EXPECT_EQ(d.i, 2);
            EXPECT_EQ(d.j, 1);
            EXPECT_EQ(d.value, c.lower);
        }
    }
}

}  // namespace

namespace {

// Three functions of overlap S, their Loewdin orbitals S^-1/2, and a Fock matrix whose
// orbitals they are (energies -1, 0.5 and 1; one occupied).
struct ThreeFunctions {
    Matrix s, c, f;
    ThreeFunctions() {
        const double sv[3][3] = {{1.0, 0.2, 0.1}, {0.2, 1.0, 0.3}, {0.1, 0.3, 1.0}};
        double a[9], w[3], z[9], fv1[3], fv2[3];
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) s(i + 1, j + 1) = a[i + 3 * j] = sv[i][j];
        int ierr = 0;
        SYMEIG(3, 3, a, w, 1, z, fv1, fv2, ierr);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                double x = 0.0;
                for (int k = 0; k < 3; ++k) x += z[i + 3 * k] * z[j + 3 * k] / std::sqrt(w[k]);
                c(i + 1, j + 1) = x;
            }
        // F = S C e C^T S
        const double e[3] = {-1.0, 0.5, 1.0};
        for (int q = 1; q <= 3; ++q)
            for (int p = 1; p <= 3; ++p) {
                double x = 0.0;
                for (int m = 1; m <= 3; ++m) {
                    double sp = 0.0, sq = 0.0;
                    for (int k = 1; k <= 3; ++k) {
                        sp += s(p, k) * c(k, m);
                        sq += s(q, k) * c(k, m);
                    }
                    x += sp * e[m - 1] * sq;
                }
                f(p, q) = x;
            }
    }
};

// x as a value printed with the significant digits given reads back.
double printed(double x, int digits) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*E", digits - 1, x);
    return std::strtod(buf, nullptr);
}

TEST(ScfChecks, PrintedRoundingFromTheValues) {
    struct Case {
        std::vector<double> values;
        double rel, abs;  // expected, within 1 %
    };
    const Case cases[] = {
        {{-20.123457, 0.50000000, 1.2345678e-5}, 5e-8, 5e-13},    // 8 significant digits
        {{-20.12345678, 0.5, 0.00001235}, 5e-10, 5e-9},           // 8 decimals
        {{-20.123456789012345, 0.1}, 0x1p-53, 5e-16},             // as exact as a double
    };
    for (const Case& c : cases) {
        const Rounding r = printed_rounding(c.values.data(), c.values.size());
        EXPECT_NEAR(r.rel, c.rel, 0.01 * c.rel) << c.values[0];
        EXPECT_NEAR(r.abs, c.abs, 0.01 * c.abs) << c.values[0];
    }
    EXPECT_DOUBLE_EQ(printed_rounding(-76.0214392), 5e-8);
}

// Sound orbitals pass, printed with fewer digits too; a coefficient changed by 1e-5 of
// itself is refused as surely as one set to another value.
TEST(ScfChecks, Orbitals) {
    static const ThreeFunctions sys;
    struct Case {
        const char* name;
        int digits;
        double scale_c21, set_c21;  // coefficient 2 of MO 1 changed: times, or set to
        bool refused;
    };
    const Case cases[] = {
        {"as computed", 17, 1.0, 0.0, false},
        {"8 significant digits", 8, 1.0, 0.0, false},
        {"7 significant digits", 7, 1.0, 0.0, false},
        {"a coefficient changed by 1e-5 of itself", 17, 1.0 + 1e-5, 0.0, true},
        {"the same in 8 digits", 8, 1.0 + 1e-5, 0.0, true},
        {"a coefficient set to 0.5", 17, 1.0, 0.5, true},
    };
    for (const Case& c : cases) {
        static Matrix cmo;
        for (int j = 1; j <= 3; ++j)
            for (int i = 1; i <= 3; ++i) cmo(i, j) = printed(sys.c(i, j), c.digits);
        cmo(2, 1) = c.set_c21 != 0.0 ? c.set_c21 : printed(sys.c(2, 1) * c.scale_c21, 17);
        const Rounding r = printed_rounding(cmo, 3);
        for (Lengths l : {Lengths::used, Lengths::normalised}) {
            const Deviation d = orthonormality_deviation(cmo, r, sys.s, 3, l);
            EXPECT_EQ(bool(d), c.refused) << c.name << (l == Lengths::used ? "" : ", normalised");
        }
    }
}

// The occupied-virtual block: zero up to the rounding for the orbitals of the Fock matrix;
// a coupling that leaves energy to gain is refused.
TEST(ScfChecks, OccupiedVirtualCoupling) {
    static const ThreeFunctions sys;
    struct Case {
        const char* name;
        int digits;
        double added;  // to F(1,2) and F(2,1)
        bool refused;
    };
    const Case cases[] = {
        {"as computed", 17, 0.0, false},
        {"8 significant digits", 8, 0.0, false},
        {"a coupling that leaves 1e-8 hartree", 17, 1e-4, false},
        {"a Fock matrix of another geometry", 17, 0.1, true},
    };
    for (const Case& c : cases) {
        static Matrix cmo, f;
        for (int j = 1; j <= 3; ++j)
            for (int i = 1; i <= 3; ++i) {
                cmo(i, j) = printed(sys.c(i, j), c.digits);
                f(i, j) = printed(sys.f(i, j) + (i + j == 3 ? c.added : 0.0), c.digits);
            }
        const Coupling k = occupied_virtual_coupling(cmo, printed_rounding(cmo, 3), f, printed_rounding(f, 3), 3, 1);
        EXPECT_EQ(bool(k), c.refused) << c.name << " gains " << k.gain;
    }
}

}  // namespace

namespace {

// A refusal shows the overlap with enough digits to differ from its target.
TEST(ScfChecks, RefusalShowsTheDeviation) {
    static const ThreeFunctions sys;
    static Matrix cmo;
    cmo = sys.c;
    for (int k = 1; k <= 3; ++k) cmo(k, 1) *= 1.0 + 3e-7;  // MO 1 longer by 3e-7: overlap 1.0000006
    testing::internal::CaptureStdout();
    std::string text;
    try {
        check_orthonormal(cmo, printed_rounding(cmo, 3), sys.s, 3, Lengths::used);
    } catch (const Stop& s) {
        text = s.reason();
    }
    testing::internal::GetCapturedStdout();
    EXPECT_NE(text.find("the overlap of MO 1 with itself is 1.0000006 where it is 1 (off by 6e-07;"), std::string::npos)
        << text;
}

}  // namespace
