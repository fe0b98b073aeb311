#pragma once
// The SCF energy recalculated from the MO integrals against the energy the SCF program
// wrote to FOCK: files of different runs give energies that differ by far more than the
// integrals dropped below the thresholds can explain.
#include <concepts>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

#include "support/format.h"
#include "support/matrix.h"

namespace support {

// The largest difference that the integrals dropped below the thresholds can make in the
// two-electron energy, for the orbitals cmo (nocc occupied, nbas functions):
// t_ao for the AO integrals, t_half for the half-transformed ones, t_mo for the MO integrals.
double scf_energy_tolerance(const Matrix& cmo, int nbas, int nocc, double t_ao, double t_half, double t_mo);

// Returns when the two total energies agree within the tolerance. Otherwise prints the
// difference and the tolerance and stops, naming the files that do not belong together.
void check_scf_energy(double recalculated, double read, double tolerance, const std::string& files);

// An SCF program writes its energies from the density before its last diagonalisation and
// its orbitals from that diagonalisation. The one-electron energy of the orbitals,
// 2 sum over occupied i of h(i,i), then differs from the one written, e1, to first order
// in the last density change: SCF_DENSITY_CONVERGENCE in each element of the density (the
// root mean square), against h of the size its diagonal h(p,p) over all nbas orbitals
// gives. To that comes the rounding of e1 as printed.
inline constexpr double SCF_DENSITY_CONVERGENCE = 1.0e-6;
double one_electron_tolerance(const double* hdiag, int nbas, double e1);
// The rounding of the three energies of FOCK as printed.
double energies_rounding(double e0, double e1, double e2);
// The total energy differs only to second order: by no more than a converged SCF changes
// it (SCF_CONVERGENCE), and the rounding of the energies.
double total_energy_tolerance(double e0, double e1, double e2);

// Returns when a and b agree within the tolerance. Otherwise prints both (each after its
// label) and their difference, and stops naming the files that do not belong together.
void check_same_run(const std::string& label_a, double a, const std::string& label_b, double b, double tolerance,
                    const std::string& files);

// The SCF energy recalculated from the MO integrals minus FOCK's, within what the thresholds
// can explain: beyond 1.0E-6 hartree more than the rounding of the printed energies
// explains (explained), more than correlation energies bear. Then one line on standard
// error, after the program's name; the run goes on. From a hartree on, the line also names
// the other cause where integrals names the file of the MO integrals: a file of another
// SCF, or a damaged one.
void warn_loose_thresholds(const std::string& program, double difference, const std::string& integrals = "",
                           double explained = 0.0);

// An energy among the items of a printed line: its name, as a stop names it, and its value.
struct Energy {
    std::string_view name;
    double value;
};

// An item of a line that prints energies: an energy, or any item of the layout writer.
struct EnergyItem {
    FmtItem item;
    std::string_view name;  // of an energy
    bool energy = false;
    EnergyItem(Energy e) : item(e.value), name(e.name), energy(true) {}
    template <class T>
        requires std::constructible_from<FmtItem, const T&>
    EnergyItem(const T& v) : item(v) {}
};

// Writes the items through the layout as write_format does, once every energy among them
// is a result: a finite number that shows in the field the layout gives it, not asterisks.
// Otherwise nothing of the line is written: the listing names the first energy that is
// not, and the run stops (status 1) with the energy and its value on standard error.
void write_energies(std::ostream& out, std::string_view layout, std::initializer_list<EnergyItem> items);
// An energy printed on a free-format line, which holds any finite number, or in a field a
// sound value may outgrow (an orbital energy: a tight primitive gives 1.5D8 hartree): one
// that is not a finite number stops the run in the same way.
void check_energy(std::string_view name, double value);
// The input files the energies of the program are computed from, as that stop names them
// ("VECTOR, FOCK and FILE53"); set once by the program, none named until then.
void energy_sources(std::string files);

}  // namespace support
