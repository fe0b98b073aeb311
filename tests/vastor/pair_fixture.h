#pragma once
// Pieces of the pair-energy tests: water through the suite's whole route (made once per
// build), the perturbation program run in-process on a run directory, the
// printed energies read back, and MO integrals of FILE53 as a full tensor.
#include <algorithm>
#include <regex>

#include "common/route.h"
#include "support/scf_files.h"
#include "vastor/pairs.h"
#include "vastor_fixture.h"

namespace vastortest {

// The files a perturbation run reads, taken from a finished route.
struct RouteFiles {
    std::string system, vector, fock, file53;
    void put() const {
        write_text("SYSTEM.TESSO", system);
        write_text("VECTOR", vector);
        write_text("FOCK", fock);
        write_text("FILE53", file53);
    }
};

// A molecule of tests/data through the input generator, the run script (integrals, SCF)
// and the transformation.
inline RouteFiles water_route(const std::string& molecule) {
    const fs::path& run = route_dir(molecule + "/molecule.inp", "");
    return {read_file(run / "SYSTEM.TESSO"), read_file(run / "VECTOR"), read_file(run / "FOCK"),
            read_file(run / "FILE53")};
}

// The perturbation program run in-process in the working directory; its listing.
inline std::string run_vastor(const std::string& options = "") {
    if (!options.empty()) write_text("INPUT.VAS", "*VAS\n" + options + "*END\n");
    CoutCapture cap;
    try {
        vastor::VASTOR();
    } catch (const support::Stop&) {
    }
    return cap.text();
}

// The total of a result block, read from its " CORRELATION ENERGY " line.
inline double block_total(const std::string& listing, const std::string& label) {
    for (const std::string& l : lines_of(listing))
        if (l.rfind(" CORRELATION ENERGY ", 0) == 0 && l.find(label) != std::string::npos)
            return std::stod(l.substr(l.find(':') + 1));
    return std::nan("");
}

// The MO tensor of FILE53 in the working directory.
inline Tensor read_file53(int n) { return tensor_of(read_integral_file(53), n, false); }

// Every canonical quadruple of a tensor, as FILE53 holds them.
inline std::vector<Entry> canonical_entries(const Tensor& T) {
    std::vector<Entry> v = canonical_quadruples(T.n);
    for (Entry& e : v) e.v = T(e.i - 1, e.j - 1, e.k - 1, e.l - 1);
    return v;
}

// The model run with a symmetric Fock matrix that has off-diagonal elements throughout the
// occupied and the virtual block (none between them).
inline void write_localized_model(int nbas, int nocc) {
    write_model_run(nbas, nocc);
    static support::Matrix f;
    f.clear();
    for (int p = 1; p <= nbas; ++p)
        for (int q = 1; q <= nbas; ++q) {
            const bool block = (p <= nocc) == (q <= nocc);
            const int lo = std::min(p, q), hi = std::max(p, q);
            f(p, q) = p == q ? -1.0 + 0.25 * (p - 1) : block ? 0.02 * std::cos(lo + 2.0 * hi + lo * hi) : 0.0;
        }
    write_model_scf(nbas, nocc, f, 1.5);
}

// The pair-energy part of a listing: the lines after the energy check's checkpoint up to
// the checkpoint that follows the pair energies.
inline std::string pair_part(const std::string& listing) {
    std::string out;
    bool in = false;
    for (const std::string& l : lines_of(listing)) {
        if (l.find(" ETOT CPU") != std::string::npos) {
            in = true;
            continue;
        }
        if (l.find(" PERT CPU") != std::string::npos) break;
        if (in) out += l + "\n";
    }
    return out;
}

}  // namespace vastortest
