// Euler rotation of the molecule and the distance table.
#include <array>
#include <cmath>

#include "core_helpers.h"

using namespace morvidel;
using namespace mrvtest;

namespace {

// Used to turn the expected angles, given in degrees, into radians.
const double PI = std::acos(-1.0);

// Builds a matrix with EULMAT while capturing its listing, so the rotation text stays out of the
// test output; pass listing to get that text back. The angles are copies, so EULMAT's rewriting of
// its arguments into radians does not reach the caller.
Mat3 matrix_for(double a, double b, double g, std::string* listing = nullptr) {
    Mat3 r;
    CoutCapture out;
    EULMAT(a, b, g, r);
    if (listing) *listing = out.text();
    return r;
}

// Places atoms (charge, x, y, z) in the model.
void place(std::initializer_list<std::array<double, 4>> atoms) {
    // Resets options and model first, so each call replaces the previous molecule rather than
    // adding to it.
    fresh_state();
    for (const auto& a : atoms) {
        // Atoms are numbered from 1, the way ROTMOL and DISTAB index them.
        const int i = ++MOL.NATOM;
        MOL.IZ[i] = static_cast<int>(a[0]);
        for (int k = 1; k <= 3; ++k) {
            MOL.XYZ[i][k] = a[k];
            // P collects charge times position with no division by the total charge; an atom of
            // charge 0 adds nothing to it.
            MOL.P[k] += MOL.IZ[i] * a[k];
        }
    }
}

}  // namespace

// Angles are reduced with truncation (sign kept, beta modulo 180), printed reduced,
// and returned in radians.
TEST(CoreEulmat, AngleReduction) {
    // Input angles and the reduced angles expected back, all in degrees: alpha -450 keeps its sign
    // and becomes -90, beta 270 becomes 90 and -181 becomes -1, gamma 720 and -360 become 0, and
    // 359 is below a full turn and stays.
    struct Case {
        double a, b, g, ra, rb, rg;
    } cases[] = {
        {-30, 200, 370, -30, 20, 10},
        {-450, 270, 720, -90, 90, 0},
        {0, 0, 0, 0, 0, 0},
        {359, -181, -360, 359, -1, 0},
    };
    for (const auto& c : cases) {
        // EULMAT writes the reduced angles, in radians, back into its arguments, so local copies
        // are passed and then checked.
        double a = c.a, b = c.b, g = c.g;
        Mat3 r;
        CoutCapture out;
        EULMAT(a, b, g, r);
        EXPECT_NEAR(a, c.ra * PI / 180, 1e-15);
        EXPECT_NEAR(b, c.rb * PI / 180, 1e-15);
        EXPECT_NEAR(g, c.rg * PI / 180, 1e-15);
    }
    std::string listing;
    // The listing of the first case shows the angles after reduction: -30, 20 and 10 degrees.
    matrix_for(-30, 200, 370, &listing);
    auto lines = lines_of(listing);
    // A blank line, the title, one line per angle and a closing blank line.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "  Rotation around three Euler angles");
    EXPECT_EQ(lines[2].substr(0, 26), "  around z through angle :");
    // Searched rather than compared whole, so the test does not fix where the number starts on the
    // line.
    EXPECT_NE(lines[2].find("-3.0E+01  degrees"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("2.0E+01  degrees"), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("1.0E+01  degrees"), std::string::npos) << lines[4];
    EXPECT_EQ(lines[5], "");
}

TEST(CoreEulmat, Matrices) {
    // Zero angles must give the exact unit matrix, hence equality rather than a tolerance.
    Mat3 unit = matrix_for(0, 0, 0);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(unit(i, j), i == j ? 1.0 : 0.0);

    // alpha = 90 turns x into y
    Mat3 rz = matrix_for(90, 0, 0);
    // Column 1 is the image of the x axis: (1,0,0) goes to (0,1,0).
    EXPECT_NEAR(rz(1, 1), 0.0, 1e-15);
    EXPECT_NEAR(rz(2, 1), 1.0, 1e-15);
    EXPECT_NEAR(rz(3, 1), 0.0, 1e-15);

    // beta = 270 is reduced to 90, not turned by 270
    Mat3 b270 = matrix_for(0, 270, 0), b90 = matrix_for(0, 90, 0);
    // Equal to the last bit, because beta is reduced before any sine or cosine is taken.
    for (int k = 0; k < 9; ++k) EXPECT_EQ(b270.a[k], b90.a[k]);
    EXPECT_NEAR(b90(2, 3), -1.0, 1e-15);  // x-axis turn: z goes to -y

    // a general turn is orthogonal and equals Rz(a) Rx(b) Rz(g)
    Mat3 r = matrix_for(30, 50, 70);
    // Reference angles in radians for building the product by hand.
    const double a = 30 * PI / 180, b = 50 * PI / 180, g = 70 * PI / 180;
    // Rotation about z; only the non-zero entries are set, so this relies on a new Mat3 starting
    // at zero, as does the += in mul.
    auto rz_of = [](double t) {
        Mat3 m;
        m(1, 1) = std::cos(t), m(1, 2) = -std::sin(t), m(2, 1) = std::sin(t), m(2, 2) = std::cos(t);
        m(3, 3) = 1;
        return m;
    };
    Mat3 rx;
    // Rotation about x by beta, the middle factor of the product.
    rx(1, 1) = 1, rx(2, 2) = std::cos(b), rx(2, 3) = -std::sin(b), rx(3, 2) = std::sin(b),
          rx(3, 3) = std::cos(b);
    // Plain matrix product over the 1-based indices that Mat3's call operator takes.
    auto mul = [](const Mat3& x, const Mat3& y) {
        Mat3 z;
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j)
                for (int k = 1; k <= 3; ++k) z(i, j) += x(i, k) * y(k, j);
        return z;
    };
    // On a column vector gamma about z acts first, then beta about x, then alpha about z.
    Mat3 expect = mul(mul(rz_of(a), rx), rz_of(g));
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_NEAR(r(i, j), expect(i, j), 1e-15) << i << j;
}

// The turn is about the charge-weighted sum of positions, not divided by the charge.
TEST(CoreRotmol, TurnsAboutChargeWeightedSum) {
    // Atoms as charge and position, and the positions expected after 90 degrees about z; with only
    // ghosts P is 0, so (1,0,0) goes to (0,1,0) and a point on z stays, while a single proton at
    // (1,0,0) is itself the centre and does not move.
    struct Case {
        const char* name;
        std::vector<std::array<double, 4>> atoms;  // charge, x, y, z
        std::vector<std::array<double, 3>> after;
    } cases[] = {
        {"ghosts turn about the origin", {{0, 1, 0, 0}, {0, 0, 0, 2}}, {{0, 1, 0}, {0, 0, 2}}},
        {"one proton stays", {{1, 1, 0, 0}}, {{1, 0, 0}}},
        // P = (1,0,0): atom 1 at -P relative to it, atom 2 at the origin of the turn
        {"two protons", {{1, 0, 0, 0}, {1, 1, 0, 0}}, {{1, -1, 0}, {1, 0, 0}}},
        // P = 2*(0,0,1) + 0 = (0,0,2): relative (0,0,-1) stays, (1,0,-2) -> (0,1,-2)
        {"charge weights", {{2, 0, 0, 1}, {0, 1, 0, 0}}, {{0, 0, 1}, {0, 1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Same setup as place, done inline so that each case starts from a fresh state.
        fresh_state();
        for (const auto& a : c.atoms) {
            const int i = ++MOL.NATOM;
            MOL.IZ[i] = static_cast<int>(a[0]);
            for (int k = 1; k <= 3; ++k) {
                MOL.XYZ[i][k] = a[k];
                MOL.P[k] += MOL.IZ[i] * a[k];
            }
        }
        MOL.ROT = matrix_for(90, 0, 0);
        CoutCapture out;
        // ROTMOL turns each position about MOL.P with MOL.ROT and leaves the result in XYZ.
        ROTMOL();
        // Expected entries are 0-based and atoms 1-based, hence the offset.
        for (size_t i = 0; i < c.after.size(); ++i)
            for (int k = 1; k <= 3; ++k)
                EXPECT_NEAR(MOL.XYZ[i + 1][k], c.after[i][k - 1], 1e-14) << i << k;
    }
}

// With the identity the positions come back unchanged; the listing is compared character for
// character, trailing blanks included, with the matrix at six decimals and positions at ten.
TEST(CoreRotmol, ListingOfAnIdleTurn) {
    place({{8, 0.0, 0.0, -0.129435}, {1, 0.0, -1.4941847, 1.0271415}});
    MOL.ROT = matrix_for(0, 0, 0);
    CoutCapture out;
    ROTMOL();
    const std::string expected =
        "\n"
        "  applying the rotation around the Euler angles \n"
        "\n"
        "\n"
        "  the rotation matrix \n"  // the formula leaves two negative zeros
        "            1.000000 -0.000000  0.000000\n"
        "            0.000000  1.000000 -0.000000\n"
        "            0.000000  0.000000  1.000000\n"
        "\n"
        "  initital positions \n"
        "  1   0.0000000000   0.0000000000  -0.1294350000\n"
        "  2   0.0000000000  -1.4941847000   1.0271415000\n"
        "\n"
        "  positions after the rotation \n"
        "  1   0.0000000000   0.0000000000  -0.1294350000\n"
        "  2   0.0000000000  -1.4941847000   1.0271415000\n";
    EXPECT_EQ(out.text(), expected);
}

TEST(CoreDistab, TwoAtomsAndRowLayout) {
    // Two atoms 1.4 bohr apart on the z axis.
    place({{1, 0, 0, 0}, {1, 0, 0, 1.4}});
    {
        CoutCapture out;
        DISTAB();
        // Each table is the lower triangle with its zero diagonal, one 25-character field per
        // value; 1.4 bohr times 0.529177249 gives 0.7408481486 angstrom.
        const std::string expected =
            "\n"
            "    DISTANCE TABLE (A.U.)\n"
            "  ------------------------- \n"
            "\n"
            "        0.000000000000000\n"
            "        1.400000000000000        0.000000000000000\n"
            "\n\n\n"
            "    DISTANCE TABLE (ANGSTROM)\n"
            "  ----------------------------- \n"
            "\n"
            "        0.000000000000000\n"
            "        0.740848148600000        0.000000000000000\n";
        EXPECT_EQ(out.text(), expected);
    }
    // five atoms: rows of 1, 2, 3, 4 values, the fifth on two lines (four, then one)
    place({{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 0, 0}, {1, 3, 0, 0}, {1, 4, 0, 0}});
    CoutCapture out;
    DISTAB();
    auto lines = lines_of(out.text());
    ASSERT_GE(lines.size(), 10u);
    // The header takes four lines; row i holds i fields of 25 characters and wraps after four, so
    // the fifth row is 100 characters then 25.
    const size_t widths[] = {25, 50, 75, 100, 100, 25};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(lines[4 + k].size(), widths[k]) << k;
    // First value of the fifth row: the distance from atom 5 to atom 1, 4 bohr.
    EXPECT_EQ(lines[8].substr(0, 25), "        4.000000000000000");
    // The wrapped part holds only the diagonal zero.
    EXPECT_EQ(lines[9], "        0.000000000000000");
}

TEST(CoreDistab, EmptyMolecule) {
    fresh_state();
    CoutCapture out;
    DISTAB();
    // With no atoms both headers are printed and no rows follow.
    EXPECT_EQ(out.text(),
              "\n    DISTANCE TABLE (A.U.)\n  ------------------------- \n\n\n\n\n"
              "    DISTANCE TABLE (ANGSTROM)\n  ----------------------------- \n\n");
}
