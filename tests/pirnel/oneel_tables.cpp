// Normalisation constants and the cartesian-to-spherical transformation.
#include <array>

#include "frame_fixture.h"

namespace pirtest {
namespace {

void prepare(int lmaxt, std::string* listing = nullptr) {
    pirnel::reset_model();
    pirnel::BAS.LMAXT = lmaxt;
    CoutCapture out;
    pirnel::PREPA();
    if (listing) *listing = out.text();
}

// The listing up to the Boys-table lines.
std::string table_part(const std::string& out) {
    const size_t b = out.find("BUXTAB");
    return b == std::string::npos ? out : out.substr(0, out.rfind('\n', b) + 1);
}

TEST(Tables, NormalisationConstants) {
    prepare(3);
    double f = 0;
    pirnel::NORM_PRIM(1.0, 0, f);
    EXPECT_NEAR(f, 0.712705470355, 1e-12);
    pirnel::NORM_PRIM(1.0, 1, f);
    EXPECT_NEAR(f, 1.425410940710, 1e-12);
    pirnel::NORM_PRIM(0.5, 3, f);  // x^3 exp(-r^2/2): (2a/pi)^(3/4) sqrt((4a)^3/15)
    EXPECT_NEAR(f, std::pow(1.0 / M_PI, 0.75) * std::sqrt(8.0 / 15.0), 1e-14);
}

// The coefficient table printed: one line per non-zero coefficient, a blank line per L
// and one more at the end (1, 3, 8 and 16 lines up to f).
TEST(Tables, SphericalTablePrintout) {
    std::string out;
    prepare(3, &out);
    const auto lines = lines_of(table_part(out));
    int per_l[4] = {0, 0, 0, 0}, blanks = 0;
    for (const auto& l : lines) {
        if (l.empty()) ++blanks;
        else per_l[std::stoi(l.substr(8, 3))]++;
    }
    EXPECT_EQ(per_l[0], 1);
    EXPECT_EQ(per_l[1], 3);
    EXPECT_EQ(per_l[2], 8);
    EXPECT_EQ(per_l[3], 16);
    EXPECT_EQ(blanks, 5);
    // F 0 and F 3 as listed
    EXPECT_NE(out.find("     L=   3 CART =   1 SPH=   4 :      -1.000000000000\n"), std::string::npos);
    EXPECT_NE(out.find("     L=   3 CART =  10 SPH=   7 :      -0.790569415042\n"), std::string::npos);

    prepare(0, &out);
    EXPECT_EQ(table_part(out), "     L=   0 CART =   1 SPH=   1 :       1.000000000000\n\n\n");
}

// Every spherical component of a single normalised primitive is normalised: with the
// overlap of cartesian components in closed form, M^T S M is the identity.
TEST(Tables, SphericalComponentsAreOrthonormal) {
    prepare(3);
    auto df = [](int k) { double f = 1; for (int i = 2 * k - 1; i > 1; i -= 2) f *= i; return f; };
    for (int L = 0; L <= 3; ++L) {
        double cart[21 * 21] = {}, sph[11 * 11];
        std::vector<std::array<int, 3>> comp;
        for (int ix = 0; ix <= L; ++ix)
            for (int iy = 0; iy <= L - ix; ++iy) comp.push_back({ix, iy, L - ix - iy});
        for (size_t i = 0; i < comp.size(); ++i)
            for (size_t j = 0; j < comp.size(); ++j) {
                int e[3];
                bool even = true;
                for (int k = 0; k < 3; ++k) {
                    e[k] = comp[i][k] + comp[j][k];
                    even = even && e[k] % 2 == 0;
                }
                if (even) cart[j * 21 + i] = df(e[0] / 2) * df(e[1] / 2) * df(e[2] / 2) / df(L);
            }
        pirnel::QRT.LA = pirnel::QRT.LB = L;
        pirnel::SPHHAM(cart, sph);
        for (int a = 0; a < 2 * L + 1; ++a)
            for (int b = 0; b < 2 * L + 1; ++b) EXPECT_NEAR(sph[b * 11 + a], a == b ? 1.0 : 0.0, 1e-14) << L << a << b;
    }
}

TEST(Tables, TransformOfSingleElements) {
    prepare(2);
    double cart[21 * 21] = {}, sph[11 * 11];
    cart[5 * 21 + 5] = 1.0;  // xx with xx
    pirnel::QRT.LA = pirnel::QRT.LB = 2;
    pirnel::SPHHAM(cart, sph);
    for (int a = 1; a <= 5; ++a)
        for (int b = 1; b <= 5; ++b) {
            double want = 0.0;
            if (a == 3 && b == 3) want = 0.25;
            if ((a == 3 && b == 5) || (a == 5 && b == 3)) want = -std::sqrt(3.0) / 4;
            if (a == 5 && b == 5) want = 0.75;
            EXPECT_NEAR(sph[(b - 1) * 11 + a - 1], want, 1e-15) << a << b;
        }
    // p: spherical x, y, z against cartesian z, y, x
    double p[21 * 21] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) p[j * 21 + i] = 10 * (i + 1) + j + 1;
    pirnel::QRT.LA = pirnel::QRT.LB = 1;
    pirnel::SPHHAM(p, sph);
    EXPECT_EQ(sph[0], p[2 * 21 + 2]);
    EXPECT_EQ(sph[2 * 11 + 0], p[0 * 21 + 2]);
}

}  // namespace
}  // namespace pirtest
