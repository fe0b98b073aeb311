// The symmetry check of the Fock matrix: its tolerance scales with the elements, so that
// a core element printed with eight significant digits passes and one with seven does not,
// and elements that are zero but for the SCF program's arithmetic pass whatever their sign.
#include <gtest/gtest.h>

#include "support/scf_checks.h"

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
