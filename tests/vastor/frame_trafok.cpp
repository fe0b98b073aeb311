// The congruence transform of the Fock matrix to the MO basis.
#include "vastor_fixture.h"

namespace vastortest {
namespace {

// Fills the leading 6×6 block with a symmetric F and an X that is not orthogonal, builds the
// expected X^T F X by a direct quadruple sum, then checks that TRAFOK overwrites F in place with
// that product.
TEST(Trafok, CongruenceOverTheLeadingBlock) {
    vastor::reset_state();
    const int n = 6;
    vastor::RUN.NBAS = n;
    static support::Matrix f, x, want;
    f.clear();
    x.clear();
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            f(i, j) = f(j, i) = std::cos(0.3 * i + 0.7 * j) + std::cos(0.3 * j + 0.7 * i);
            x(i, j) = std::sin(1.0 + i * j) + (i == j ? 1.0 : 0.0);
        }
    f(n + 1, 1) = 99.0;  // outside the block: ignored
    for (int l = 1; l <= n; ++l)
        for (int h = 1; h <= n; ++h) {
            double s = 0.0;
            for (int a = 1; a <= n; ++a)
                for (int b = 1; b <= n; ++b) s += x(a, l) * f(a, b) * x(b, h);
            want(l, h) = s;
        }
    vastor::TRAFOK(f, x);
    for (int l = 1; l <= n; ++l)
        for (int h = 1; h <= n; ++h) {
            EXPECT_NEAR(f(l, h), want(l, h), 1e-12) << l << "," << h;
            // Exact equality, not a tolerance: the transformed block must come out symmetric bit
            // for bit.
            EXPECT_EQ(f(l, h), f(h, l));
        }
    vastor::reset_state();
}

}  // namespace
}  // namespace vastortest
