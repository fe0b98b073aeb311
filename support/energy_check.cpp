#include "support/energy_check.h"

#include <cctype>
#include <cmath>
#include <iostream>
#include <utility>
#include <vector>

#include "support/format.h"
#include "support/scf_checks.h"
#include "support/stop.h"

namespace support {

// E2 = sum over occupied i, j of 2 (ii|jj) - (ij|ij).
// (ij|kl) is the sum over all mu nu lambda sigma of C(mu,i) C(nu,j) C(lambda,k) C(sigma,l)
// (mu nu|lambda sigma); with a_i = sum_mu |C(mu,i)| and S = sum_i a_i^2:
// - AO integrals below t_ao change (ij|kl) by less than t_ao a_i a_j a_k a_l: 3 t_ao S^2;
// - half-transformed (ij|lambda sigma) below t_half, by less than t_half a_k a_l:
//   3 t_half NOCC S (Cauchy-Schwarz for the exchange terms);
// - MO integrals below t_mo, by less than t_mo each: 3 t_mo NOCC^2.
// The one-electron energy carries no threshold. To these bounds come the convergence of
// the SCF run that wrote the files and the rounding of the sums: 1.0E-8 hartree.
double scf_energy_tolerance(const Matrix& cmo, int nbas, int nocc, double t_ao, double t_half, double t_mo) {
    double s = 0.0;
    for (int i = 1; i <= nocc; ++i) {
        double a = 0.0;
        for (int k = 1; k <= nbas; ++k) a += std::fabs(cmo(k, i));
        s += a * a;
    }
    return 3.0 * (t_ao * s * s + t_half * nocc * s + t_mo * double(nocc) * nocc) + 1.0e-8;
}

// |tr(dD h)| <= ||dD|| ||h|| (Frobenius norms, the same in any orthonormal basis): the
// density change over nbas^2 elements, and h, whose size its diagonal in the orbitals gives.
double one_electron_tolerance(const double* hdiag, int nbas, double e1) {
    double size = 0.0;
    for (int p = 0; p < nbas; ++p) size += hdiag[p] * hdiag[p];
    return SCF_DENSITY_CONVERGENCE * nbas * std::sqrt(size) + printed_rounding(e1);
}

double energies_rounding(double e0, double e1, double e2) {
    return printed_rounding(e0) + printed_rounding(e1) + printed_rounding(e2);
}

double total_energy_tolerance(double e0, double e1, double e2) { return SCF_CONVERGENCE + energies_rounding(e0, e1, e2); }

void check_same_run(const std::string& label_a, double a, const std::string& label_b, double b, double tolerance,
                    const std::string& files) {
    if (std::fabs(a - b) <= tolerance) return;
    write_free(std::cout, {label_a, a});
    write_free(std::cout, {label_b, b});
    write_free(std::cout, {" DIFFER BY ", a - b, " MORE THAN THE FILES OF ONE RUN CAN: ", tolerance});
    const std::string text = " " + files + " DO NOT BELONG TOGETHER ";
    std::cout << text << '\n';
    stop(text);
}

void check_scf_energy(double recalculated, double read, double tolerance, const std::string& files) {
    const double d = recalculated - read;
    if (std::fabs(d) <= tolerance) return;
    write_free(std::cout, {" THE RECALCULATED AND THE READ TOTAL ENERGY DIFFER BY ", d});
    write_free(std::cout, {" MORE THAN THE THRESHOLDS IN FORCE CAN EXPLAIN: ", tolerance});
    const std::string text = " " + files + " DO NOT BELONG TOGETHER ";
    std::cout << text << '\n';
    stop(text);
}

void warn_loose_thresholds(const std::string& program, double difference, const std::string& integrals,
                           double explained) {
    if (std::fabs(difference) <= 1.0e-6 + explained) return;
    std::cerr << ' ' << program << " WARNING: the SCF energy recalculated from the MO integrals differs from FOCK's by"
              << free_line({difference}) << " hartree: the thresholds are too loose for correlation energies";
    // loose thresholds can do this too (water with 1.0E-1: 4 hartree), but so can a file of
    // other orbitals or one that lost integrals
    if (!integrals.empty() && std::fabs(difference) >= 1.0)
        std::cerr << ", or " << integrals << " is not of this SCF or is damaged";
    std::cerr << '\n';
}

namespace {

std::string sources;  // of the program's energies

// A value as a message shows it: NaN and the infinities in words, a number in full.
std::string shown(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
    const std::string s = free_line({x});
    return s.substr(s.find_first_not_of(' '));
}

// The energy is not a finite number, or does not fit field (none on a free-format line).
[[noreturn]] void refuse(std::string_view name, double value, std::string_view field) {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string x = shown(value);
    const std::string from =
        "the files it is computed from" + (sources.empty() ? "" : " (" + sources + ")") + " hold values beyond range";
    if (!std::isfinite(value)) {
        write_free(std::cout, {" ", upper, " IS NOT A FINITE NUMBER (", x, ")"});
        stop("", std::string(name) + " is not a finite number (" + x + "): " + from);
    }
    write_free(std::cout, {" ", upper, ", ", x, ", DOES NOT FIT ITS FIELD ", field});
    stop("", std::string(name) + " is " + x + ", too large for its field " + std::string(field) + " in the listing: " +
                 from);
}

}  // namespace

void energy_sources(std::string files) { sources = std::move(files); }

void check_energy(std::string_view name, double value) {
    if (!std::isfinite(value)) refuse(name, value, {});
}

void write_energies(std::ostream& out, std::string_view layout, std::initializer_list<EnergyItem> items) {
    std::vector<FmtItem> line;
    line.reserve(items.size());
    for (const EnergyItem& e : items) {
        if (e.energy) {
            const std::string field = field_of(layout, line.size());
            if (!fits_field(e.item.x, field)) refuse(e.name, e.item.x, field);
        }
        line.push_back(e.item);
    }
    write_format(out, layout, line);
}

}  // namespace support
