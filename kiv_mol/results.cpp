// The result files of the SCF: orbitals "VECTOR" and Fock matrix with energies "FOCK",
// free-format lines with full double precision.
#include <cstdio>
#include <fstream>
#include <vector>

#include "kiv_mol/kiv_mol.h"
#include "support/format.h"

namespace kiv_mol {

namespace {

// The first n values of a column, four to a line.
void write_column(std::ostream& out, const double* v, int n) {
    std::vector<support::FmtItem> line;
    for (int i = 0; i < n; i += 4) {
        line.clear();
        for (int m = i; m < n && m < i + 4; ++m) line.emplace_back(v[m]);
        support::write_free(out, line);
    }
}

void finish(std::ofstream& out, const std::string& path) {
    out.close();
    if (!out) fail("cannot write the file " + path + " (disk full?)");
}

}  // namespace

// The MOs one after the other, function index fastest; then the two occupation lists,
// 2 for the occupied MOs and 0 after them, and 2 throughout: they agree in exactly the
// first NOCC positions.
void write_vector(const std::string& path) {
    const KivData& k = KIV;
    std::ofstream out(path);
    if (!out) fail("cannot create the file " + path);
    for (int i = 1; i <= k.NBAS; ++i) write_column(out, k.C.column(i), k.NBAS);
    std::vector<support::FmtItem> occ, all;
    for (int i = 1; i <= k.NBAS; ++i) {
        occ.emplace_back(i <= k.NOCC ? 2 : 0);
        all.emplace_back(2);
    }
    support::write_format(out, "(20I3)", occ);
    support::write_format(out, "(20I3)", all);
    finish(out, path);
}

// NBAS; the AO Fock matrix column by column (row index fastest); the total energy, the
// nuclear repulsion, the one- and the two-electron energy.
void write_fock(const std::string& path) {
    const KivData& k = KIV;
    std::ofstream out(path);
    if (!out) fail("cannot create the file " + path);
    support::write_free(out, {k.NBAS});
    for (int j = 1; j <= k.NBAS; ++j) write_column(out, k.F.column(j), k.NBAS);
    support::write_free(out, {k.ETOT, k.E0, k.E1, k.E2});
    finish(out, path);
}

// The results of an earlier run would not belong to this run's integrals.
void remove_results() {
    std::remove("VECTOR");
    std::remove("FOCK");
}

}  // namespace kiv_mol
