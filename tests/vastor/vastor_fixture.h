#pragma once
// Shared pieces of the perturbation program's tests: the run data reset around each
// test, small run directories written through the suite's own writers (system file,
// VECTOR, FOCK, FILE53), and the in-core list filled by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/basis.h"
#include "common/integrals.h"
#include "common/reference.h"
#include "common/scratch.h"
#include "support/intline.h"
#include "support/matrix.h"
#include "support/result_file.h"
#include "support/scf_files.h"
#include "vastor/vastor.h"

namespace vastortest {

using namespace testing_common;

// One labelled integral as FILE53 holds it.
using Entry = Integral;

// A test with fresh run data in its own scratch directory.
class VastorTest : public ::testing::Test {
protected:
    void SetUp() override { vastor::reset_state(); }
    void TearDown() override { vastor::reset_state(); }
    RunDir dir{"vastor"};
};

// "SYSTEM.TESSO" of one atom carrying nbas s shells (one primitive each).
inline void write_system(int nbas) {
    Atom a{1, 0.0, 0.0, 0.0, {}};
    for (int s = 0; s < nbas; ++s) a.shells.push_back({0, {{1.0 + s, 1.0}}});
    write_text("SYSTEM.TESSO", system_text({a}));
}

// "VECTOR" with the unit matrix as orbitals and "FOCK" with the given AO Fock matrix
// (so that the MO Fock matrix equals it) and SCF energies E0, E1, E2.
inline void write_scf(int nbas, int nocc, const support::Matrix& fock, double e0, double e1, double e2) {
    static support::Matrix c;
    c.clear();
    for (int i = 1; i <= nbas; ++i) c(i, i) = 1.0;
    support::write_vector("VECTOR", nbas, c, nocc);
    const double e[4] = {e0 + e1 + e2, e0, e1, e2};
    support::write_fock("FOCK", nbas, fock, e);
}

// FILE53 as the integral file, through the integral-file layer.
inline void write_file53(const std::vector<Entry>& entries) { write_integral_file(53, entries); }

// The same entries as the text form, one integral line each, under the name "FILE53".
inline void write_file53_text(const std::vector<Entry>& entries) {
    std::ostringstream s;
    for (const Entry& e : entries) support::write_intline(s, e.i, e.j, e.k, e.l, e.v);
    write_text("FILE53", s.str());
}

// Every canonical quadruple p <= q, r <= s, (p,q) <= (r,s) over orbitals 1..n, in
// lexicographic order.
inline std::vector<Entry> canonical_quadruples(int n) {
    std::vector<Entry> v;
    for (int p = 1; p <= n; ++p)
        for (int q = p; q <= n; ++q)
            for (int r = p; r <= n; ++r)
                for (int s = (r == p ? q : r); s <= n; ++s) v.push_back({p, q, r, s, 0.0});
    return v;
}

// A smooth, nonzero and distinct value for each quadruple.
inline double model_value(int p, int q, int r, int s) {
    return 0.01 * std::sin(1.0 + p + 0.37 * q + 0.11 * r * r + 0.053 * s * s * s) + 1e-4 * (p + q + r + s);
}

// The in-core list filled with the entries as given.
inline void fill_list(const std::vector<Entry>& entries) {
    vastor::OVL.NOVLST = static_cast<int>(entries.size());
    vastor::OVL.reserve(vastor::OVL.NOVLST);
    for (size_t n = 0; n < entries.size(); ++n) {
        const Entry& e = entries[n];
        vastor::OVL.OVIDX[n][0] = e.i;
        vastor::OVL.OVIDX[n][1] = e.j;
        vastor::OVL.OVIDX[n][2] = e.k;
        vastor::OVL.OVIDX[n][3] = e.l;
        vastor::OVL.OVVAL[n] = e.v;
    }
}

inline std::vector<Entry> list_entries() {
    std::vector<Entry> v;
    for (int n = 0; n < vastor::OVL.NOVLST; ++n)
        v.push_back({vastor::OVL.OVIDX[n][0], vastor::OVL.OVIDX[n][1], vastor::OVL.OVIDX[n][2],
                     vastor::OVL.OVIDX[n][3], vastor::OVL.OVVAL[n]});
    return v;
}

inline bool same_entries(const std::vector<Entry>& a, const std::vector<Entry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t n = 0; n < a.size(); ++n)
        if (a[n].i != b[n].i || a[n].j != b[n].j || a[n].k != b[n].k || a[n].l != b[n].l || a[n].v != b[n].v)
            return false;
    return true;
}

}  // namespace vastortest

namespace vastortest {

// "VECTOR" and "FOCK" (as write_scf) with the SCF energies that the model integrals imply:
// E2 = sum over occupied i, j of 2 (ii|jj) - (ij|ij); E1 = 2 sum e_i - 2 E2.
inline void write_model_scf(int nbas, int nocc, const support::Matrix& f, double e0) {
    double e2 = 0.0, se = 0.0;
    for (int i = 1; i <= nocc; ++i) {
        se += f(i, i);
        for (int j = 1; j <= nocc; ++j) {
            const int a = std::min(i, j), b = std::max(i, j);
            e2 += 2.0 * model_value(a, a, b, b) - model_value(a, b, a, b);
        }
    }
    write_scf(nbas, nocc, f, e0, 2.0 * se - 2.0 * e2, e2);
}

// FILE53 with every canonical MO quadruple of nbas orbitals at its model value and the
// one-electron entries h(i,i) = e_i - sum over occupied j of 2 (ii|jj) - (ij|ij), with
// e_i = f(i,i); "VECTOR" and "FOCK" (as write_model_scf). The files agree as those of one
// run do, so the energy checks pass.
inline void write_model_files(int nbas, int nocc, const support::Matrix& f, double e0) {
    std::vector<Entry> file = canonical_quadruples(nbas);
    for (Entry& e : file) e.v = model_value(e.i, e.j, e.k, e.l);
    for (int i = 1; i <= nbas; ++i) {
        double h = f(i, i);
        for (int j = 1; j <= nocc; ++j) {
            const int a = std::min(i, j), b = std::max(i, j);
            h -= 2.0 * model_value(a, a, b, b) - model_value(a, b, a, b);
        }
        file.push_back({i, i, 0, 0, h});
    }
    write_file53(file);
    write_model_scf(nbas, nocc, f, e0);
}

// A small closed-shell run directory: nbas s functions on one atom, nocc occupied
// orbitals (unit orbitals), a diagonal Fock matrix with orbital energies
// -1.0 + 0.25 (i-1) (plus the given off-diagonal coupling between MOs 1 and 2), and the
// model files above.
inline void write_model_run(int nbas, int nocc, double f12 = 0.0) {
    write_system(nbas);
    static support::Matrix f;
    f.clear();
    for (int i = 1; i <= nbas; ++i) f(i, i) = -1.0 + 0.25 * (i - 1);
    f(1, 2) = f(2, 1) = f12;
    write_model_files(nbas, nocc, f, 1.5);
}

}  // namespace vastortest
