// Reading the files of the run directory: the system file, the starting occupations,
// the one-electron matrix files and the AO integral file.
#include <cmath>
#include <filesystem>
#include <new>
#include <string_view>

#include "kiv_mol/kiv_mol.h"
#include "support/entry_scan.h"
#include "support/matrix_file.h"
#include "support/memory.h"
#include "support/scf_files.h"
#include "support/stop.h"
#include "support/system_file.h"
#include "support/unfor_io.h"

namespace kiv_mol {

KivData KIV;
AoIntegrals ERI;

void fail(const std::string& what) { throw Failure(what); }

namespace {

// Damaged files are refused by the shared readers with the file and line; here they
// become the program's own failure like every other bad input.
template <class Read>
auto shared_reader(Read read) {
    try {
        return read();
    } catch (const support::IoError& e) {
        fail(e.what());
    }
}

// read(in, nbas), as shared_reader runs it. A file that fails so but reads whole with the
// cartesian count of SYSTEM.TESSO was written for cartesian functions, which neither this
// SCF nor zolk and vastor take (the system file does not say which, and they count 2L+1
// per shell): the failure says so and names the program and keyword that made the file.
template <class Read>
auto spherical_reader(support::TextReader& in, int nbas, const std::string& program, const std::string& keyword,
                      Read read) {
    try {
        return read(in, nbas);
    } catch (const support::IoError& e) {
        const int ncart = KIV.NBAS_CART;
        support::TextReader again;
        if (ncart != nbas && ncart <= NBASM && again.open(in.name())) {
            bool cartesian = true;
            try {
                read(again, ncart);
            } catch (const support::IoError&) {
                cartesian = false;
            }
            if (cartesian)
                fail(in.name() + " is written for the " + std::to_string(ncart) +
                     " cartesian functions of SYSTEM.TESSO (" + program + " with " + keyword +
                     "); kiv_mol, zolk and vastor take its " + std::to_string(nbas) +
                     " spherical functions (2L+1 per shell): run " + program + " without " + keyword);
        }
        fail(e.what());
    }
}

}  // namespace

void read_system(support::TextReader& in) {
    KivData& k = KIV;
    static support::SystemFile sys;
    shared_reader([&] { support::read_system_file(in, sys); });
    if (sys.NATOM > NATMX)
        fail(in.name() + ": " + std::to_string(sys.NATOM) + " atoms; kiv_mol takes 1 to " +
             std::to_string(NATMX));
    for (int a = 0; a < sys.NATOM; ++a) {
        k.IZ[a] = sys.atom[a].IZ;
        for (int c = 0; c < 3; ++c) k.XYZ[a][c] = sys.atom[a].XYZ[c];
    }
    const int nbas = sys.nbas();
    if (nbas == 0) fail(in.name() + ": no basis functions");
    if (nbas > NBASM)
        fail(in.name() + ": " + support::beyond_limit(nbas, "basis functions", "kiv_mol", NBASM));
    k.NATOM = sys.NATOM;
    k.NBAS = nbas;
    k.NBAS_CART = sys.nbas(true);
}

double nuclear_repulsion() {
    const KivData& k = KIV;
    double e = 0.0;
    for (int a = 0; a < k.NATOM; ++a) {
        for (int b = a + 1; b < k.NATOM; ++b) {
            if (k.IZ[a] == 0 || k.IZ[b] == 0) continue;  // ghost centres carry no nucleus
            const double dx = k.XYZ[a][0] - k.XYZ[b][0];
            const double dy = k.XYZ[a][1] - k.XYZ[b][1];
            const double dz = k.XYZ[a][2] - k.XYZ[b][2];
            const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (r < 1.0e-6)
                fail("SYSTEM.TESSO: the nuclei of atoms " + std::to_string(a + 1) + " and " +
                     std::to_string(b + 1) + " coincide");
            e += double(k.IZ[a]) * double(k.IZ[b]) / r;
        }
    }
    return e;
}

// The occupied orbitals of "GUESS"; the SCF needs at least one, and a virtual one.
int read_guess(support::TextReader& in, int nbas) {
    const int nocc = spherical_reader(in, nbas, "morvidel", "\"6 D   \"",
                                      [](support::TextReader& r, int n) { return support::read_guess(r, n); });
    if (nocc == 0) fail(in.name() + ": no doubly occupied orbital");
    if (nocc == nbas)
        fail(in.name() + ": all " + std::to_string(nbas) +
             " orbitals doubly occupied; no virtual orbital is left (the density would be fixed "
             "by the basis alone)");
    return nocc;
}

// A matrix file of lines "I J value" (I >= J); omitted elements are zero. Every
// diagonal element is on file, so a missing one means a file written for fewer functions
// than the system file gives, or one cut short.
void read_matrix(support::TextReader& in, int nbas, Matrix& m) {
    spherical_reader(in, nbas, "pirnel", "CARTES",
                     [&m](support::TextReader& r, int n) { support::read_matrix_file(r, n, m); });
}

// FILE04, read once into memory: 12 bytes an entry (at most 2.4 GB for 200 functions).
// The self-repulsion (ii|ii) of every function is positive and far above any threshold,
// so a missing one means a file written for fewer functions or a broken integral run.
void read_ao_integrals(int nbas) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size("FILE04", ec);
    if (ec) fail("FILE04 cannot be read: " + ec.message());
    ERI.clear();
    const size_t cap = size_t(bytes / 24) + 1;  // every entry takes 24 bytes on file
    try {
        ERI.idx.reserve(cap);
        ERI.val.reserve(cap);
    } catch (const std::bad_alloc&) {
        throw support::OutOfMemory("the integrals of FILE04 in memory", cap * (sizeof ERI.idx[0] + sizeof ERI.val[0]));
    }
    bool self[NBASM] = {};
    support::IntegralCheck check;
    check.start("FILE04", nbas);
    support::EntryCounts counts;
    // every entry is kept, in canonical order and with its symmetry weight
    const auto keep = [&](int i, int j, int k, int l, double x) {
        if (i == j && i == k && i == l) self[i - 1] = true;
        ERI.add(i, j, k, l, x);
    };
    // the stops of the scan and of its check name FILE04 and the integral themselves
    bool scanning = false;
    try {
        support::WOPEN(4, 2);
        bool iend = false;
        while (!iend) {
            support::WREAD(iend);
            scanning = true;
            support::scan_entries(support::WBUF, nbas, 0.0, counts, &check, keep);
            scanning = false;
        }
        support::WCLOS(2);
        scanning = true;
        check.finish();
    } catch (const support::Stop& s) {
        if (scanning) fail(s.reason());
        std::string why = s.text();
        while (!why.empty() && why.front() == ' ') why.erase(0, 1);
        while (!why.empty() && why.back() == ' ') why.pop_back();
        fail("FILE04 cannot be read (" + why +
             "): the file is damaged, cut short or not an integral file");
    }
    for (int i = 0; i < nbas; ++i)
        if (!self[i])
            fail("FILE04 holds no integral (ii|ii) for function " + std::to_string(i + 1) +
                 " of NBAS = " + std::to_string(nbas) +
                 ": written for fewer functions than SYSTEM.TESSO gives, or an incomplete "
                 "integral run");
}

}  // namespace kiv_mol
