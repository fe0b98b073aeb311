// Rigid rotation of the molecule by Euler angles, and the interatomic distance table.
#include <cmath>
#include <iostream>
#include <vector>

#include "morvidel/morvidel.h"
#include "support/format.h"

namespace morvidel {

using support::write_format;
using support::write_free;

// The angles are changed in place: each one is reduced towards zero with its sign kept, then
// converted to radians. For example alpha = -370 gives -370 - 360 * trunc(-1.03) = -10, and beta =
// 200 gives 200 - 180 = 20.
void EULMAT(double& alpha, double& beta, double& gamma, Mat3& rot) {
    // Reduction keeps the sign of the angle; beta is taken modulo 180.
    alpha -= 360.0 * std::trunc(alpha / 360.0);
    beta -= 180.0 * std::trunc(beta / 180.0);
    gamma -= 360.0 * std::trunc(gamma / 360.0);

    std::cout << "\n";
    write_free(std::cout, {" Rotation around three Euler angles"});
    write_free(std::cout, {" around z through angle :", alpha, " degrees"});
    write_free(std::cout, {" around x through angle :", beta, " degrees"});
    write_free(std::cout, {" around z through angle :", gamma, " degrees"});
    std::cout << "\n";

    // acos(0) is pi/2, so this is pi.
    const double pi = 2.0 * std::acos(0.0);
    alpha *= pi / 180.0;
    beta *= pi / 180.0;
    gamma *= pi / 180.0;
    const double sa = std::sin(alpha), ca = std::cos(alpha);
    const double sb = std::sin(beta), cb = std::cos(beta);
    const double sg = std::sin(gamma), cg = std::cos(gamma);

    // R = Rz(alpha) Rx(beta) Rz(gamma)
    rot(1, 1) = cg * ca - sa * cb * sg;
    rot(1, 2) = -cg * cb * sa - sg * ca;
    rot(1, 3) = sb * sa;
    rot(2, 1) = sa * cg + cb * ca * sg;
    rot(2, 2) = cb * ca * cg - sg * sa;
    rot(2, 3) = -sb * ca;
    rot(3, 1) = sg * sb;
    rot(3, 2) = sb * cg;
    // The third row and third column depend only on beta and on one of the z angles, as a product
    // Rz Rx Rz requires.
    rot(3, 3) = cb;
}

// Turns every atom about the point MOL.P: it shifts by -P, applies ROT, then shifts back. The
// initial positions are printed before the shift.
void ROTMOL() {
    Molecule& m = MOL;
    const Mat3& r = m.ROT;
    std::cout << "\n";
    write_free(std::cout, {" applying the rotation around the Euler angles "});
    std::cout << "\n";

    std::cout << "\n  the rotation matrix \n";
    for (int i = 1; i <= 3; ++i)
        write_format(std::cout, "(10X,3F10.6)", {r(i, 1), r(i, 2), r(i, 3)});
    std::cout << "\n";

    write_free(std::cout, {" initital positions "});
    for (int i = 1; i <= m.NATOM; ++i) {
        write_format(std::cout, "(I3,3F15.10)", {i, m.XYZ[i][1], m.XYZ[i][2], m.XYZ[i][3]});
        for (int k = 1; k <= 3; ++k) m.XYZ[i][k] -= m.P[k];
    }
    for (int i = 1; i <= m.NATOM; ++i) {
        // The product goes to a temporary so that components already rotated do not feed into the
        // rest of the same product.
        double x[4];
        for (int a = 1; a <= 3; ++a) {
            x[a] = 0.0;
            for (int b = 1; b <= 3; ++b) x[a] += r(a, b) * m.XYZ[i][b];
        }
        for (int a = 1; a <= 3; ++a) m.XYZ[i][a] = x[a];
    }
    std::cout << "\n";
    write_free(std::cout, {" positions after the rotation "});
    for (int i = 1; i <= m.NATOM; ++i) {
        for (int k = 1; k <= 3; ++k) m.XYZ[i][k] += m.P[k];
        write_format(std::cout, "(I3,3F15.10)", {i, m.XYZ[i][1], m.XYZ[i][2], m.XYZ[i][3]});
    }
}

namespace {

// Lower triangle of the distances, scaled, row i on ceil(i/4) lines.
void distance_rows(double scale) {
    // Row i holds i distances, its own zero on the diagonal included. The format wraps at four
    // values, so row 6 takes two lines.
    const Molecule& m = MOL;
    std::vector<support::FmtItem> row;
    row.reserve(MXCENT);
    for (int i = 1; i <= m.NATOM; ++i) {
        row.clear();
        for (int j = 1; j <= i; ++j) {
            double d2 = 0.0;
            for (int k = 1; k <= 3; ++k) {
                const double d = m.XYZ[i][k] - m.XYZ[j][k];
                d2 += d * d;
            }
            row.emplace_back(std::sqrt(d2) * scale);
        }
        write_format(std::cout, "(4F25.15)", row);
    }
}

}  // namespace

// The first table is in bohr; the second multiplies each value by MOL.BOHR.
void DISTAB() {
    std::cout << "\n";
    write_free(std::cout, {"   DISTANCE TABLE (A.U.)"});
    write_free(std::cout, {" ------------------------- "});
    std::cout << "\n";
    distance_rows(1.0);
    std::cout << "\n\n\n";
    write_free(std::cout, {"   DISTANCE TABLE (ANGSTROM)"});
    write_free(std::cout, {" ----------------------------- "});
    std::cout << "\n";
    distance_rows(MOL.BOHR);
}

}  // namespace morvidel
