#pragma once
// Test molecules and their basis sets: atoms with shells of primitives, the text of a
// system file written from them (also beyond the programs' limits, which the suite's own
// writer refuses), contractions normalised as the input generator stores them, and the
// molecule inputs of tests/data read back.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "support/format.h"
#include "support/textio.h"

namespace testing_common {

// A shell: L, (exponent, coefficient) pairs and, on the Slater route, its principal
// quantum number.
struct Shell {
    int L;
    std::vector<std::pair<double, double>> prims;
    int n = 0;
};
struct Atom {
    int Z;
    double x, y, z;
    std::vector<Shell> shells;
};

// The text of a system file for the atoms, shells in the order given (the caller groups
// them by L); 'slater' writes each shell's principal quantum number.
inline std::string system_text(const std::vector<Atom>& atoms, bool slater = false) {
    std::string t = support::free_line({static_cast<int>(atoms.size())}) + "\n";
    for (const Atom& a : atoms) {
        t += support::format("(I3,I6,3F20.12)", {a.Z, static_cast<int>(a.shells.size()), a.x, a.y, a.z});
        for (const Shell& s : a.shells) {
            const int np = static_cast<int>(s.prims.size());
            t += slater ? support::format("(3I6)", {s.L, np, s.n}) : support::format("(2I6)", {s.L, np});
            for (const auto& [e, c] : s.prims) t += support::format("(F24.12,F20.12)", {e, c});
        }
    }
    return t;
}

// The contracted coefficients, taken as referring to normalised primitives, scaled so
// that the contraction is normalised (a single primitive keeps its coefficient).
inline std::vector<Atom> normalised(std::vector<Atom> atoms) {
    for (Atom& a : atoms)
        for (Shell& s : a.shells) {
            if (s.prims.size() < 2) continue;
            const double e = s.L + 1.5;
            double S = 0.0;
            for (const auto& [ai, ci] : s.prims)
                for (const auto& [aj, cj] : s.prims)
                    S += ci * cj * std::pow(2 * ai, e / 2) * std::pow(2 * aj, e / 2) / std::pow(ai + aj, e);
            for (auto& p : s.prims) p.second /= std::sqrt(S);
        }
    return atoms;
}

// The molecule of a reference folder (tests/data/<name>/molecule.inp), its shells grouped
// by L per atom.
inline std::vector<Atom> read_molecule(const std::string& name) {
    support::TextReader in;
    in.open_or_fail(std::string(SUITE_TEST_DATA) + "/" + name + "/molecule.inp");
    int natom = 0;
    in.read(natom);
    std::vector<Atom> atoms;
    for (int a = 0; a < natom; ++a) {
        Atom at{};
        int nsh = 0;
        in.read(at.Z, nsh, at.x, at.y, at.z);
        std::vector<Shell> shells;
        for (int s = 0; s < nsh; ++s) {
            Shell sh{};
            int np = 0;
            in.read(sh.L, np);
            for (int i = 0; i < np; ++i) {
                double e = 0, c = 0;
                in.read(e, c);
                sh.prims.push_back({e, c});
            }
            shells.push_back(sh);
        }
        for (int L = 0; L <= 5; ++L)
            for (const Shell& sh : shells)
                if (sh.L == L) at.shells.push_back(sh);
        atoms.push_back(at);
    }
    return atoms;
}

}  // namespace testing_common
