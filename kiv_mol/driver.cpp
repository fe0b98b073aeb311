// The program: read the run directory, converge the SCF, write VECTOR and FOCK.
#include <iostream>
#include <string>

#include "kiv_mol/kiv_mol.h"
#include "support/energy_check.h"
#include "support/format.h"
#include "support/frame.h"
#include "support/reports.h"
#include "support/run_dir.h"
#include "support/result_file.h"
#include "support/stop.h"
#include "support/unfor_io.h"

namespace kiv_mol {

namespace {

// Every input, checked before anything of the route is touched: a missing one is named
// with the program that writes it.
void begin() {
    // Each file name is paired with a handler that calls fail, which throws Failure; run catches
    // it and prints the text.
    support::begin_work(
        support::Program::KIV_MOL,
        {{"SYSTEM.TESSO",
          [] { fail("no file SYSTEM.TESSO in the run directory: run the input generator with the keyword TESSO first"); }},
         {"GUESS", [] { fail("no file GUESS in the run directory: run the input generator with the keyword TESSO first"); }},
         {"OVERLAP", [] { fail("no file OVERLAP in the run directory: run the integral program first"); }},
         {"HAMILTO", [] { fail("no file HAMILTO in the run directory: run the integral program first"); }},
         {"FILE04", [] { fail(support::missing_file04()); }}});
}

void work() {
    KivData& k = KIV;
    support::TextReader in;
    support::energy_sources("SYSTEM.TESSO, OVERLAP, HAMILTO and FILE04");

    in.open_or_fail("SYSTEM.TESSO");
    // Must come first: it sets NBAS, NBAS_CART, IZ and XYZ, which the guess and matrix readers and
    // the nuclear repulsion use.
    read_system(in);
    in.close();
    std::cout << '\n';
    support::write_free(std::cout, {" READ INFORMATION ON SYSTEM"});
    support::write_free(std::cout, {"        NATOMS ", k.NATOM});
    support::write_free(std::cout, {"        NBAS   ", k.NBAS});
    // Ghost centres with IZ 0 add nothing; coinciding nuclei end the run through fail.
    k.E0 = nuclear_repulsion();
    support::write_energies(std::cout, "(' NUCLEAR REPULSION ENERGY ',F22.12)",
                            {support::Energy{"the nuclear repulsion energy", k.E0}});

    in.open_or_fail("GUESS");
    // read_guess refuses zero occupied orbitals and NOCC equal to NBAS, so the SCF always has an
    // occupied and a virtual orbital.
    k.NOCC = read_guess(in, k.NBAS);
    in.close();
    support::write_free(std::cout, {" DOUBLY OCCUPIED ORBITALS (GUESS) ", k.NOCC});

    in.open_or_fail("OVERLAP");
    read_matrix(in, k.NBAS, k.S);
    in.close();
    // Written as !(x > 0) so that a NaN diagonal is refused along with zero and negative ones.
    for (int i = 1; i <= k.NBAS; ++i)
        if (!(k.S(i, i) > 0.0))
            fail("OVERLAP: the diagonal element of function " + std::to_string(i) +
                 " is not positive");
    in.open_or_fail("HAMILTO");
    read_matrix(in, k.NBAS, k.H);
    in.close();
    support::write_free(std::cout, {" READ OVERLAP AND CORE HAMILTONIAN "});
    // Checkpoint labels are four characters, which is why the SCF label below carries a trailing
    // blank.
    support::CPUMSGF("READ");

    // Fails when any function lacks its (ii|ii) entry, which shows a FILE04 written for fewer
    // functions.
    read_ao_integrals(k.NBAS);
    support::write_free(std::cout, {" TWO-ELECTRON INTEGRALS HELD IN MEMORY ",
                                    static_cast<long long>(ERI.val.size())});
    support::CPUMSGF("INTS");

    // Must precede scf, which works with the orthogonaliser X built here from S.
    orthogonaliser();
    scf();
    support::CPUMSGF("SCF ");

    using support::Energy;
    support::write_energies(std::cout,
                            "(/,' SCF CONVERGED IN ',I4,' ITERATIONS',/,/,' TOTAL ENERGY        ',F22.12,/,"
                            "' NUCLEAR REPULSION   ',F22.12,/,' ONE-ELECTRON ENERGY ',F22.12,/,"
                            "' TWO-ELECTRON ENERGY ',F22.12,/)",
                            {k.NITER, Energy{"the total SCF energy", k.ETOT}, k.E0,
                             Energy{"the one-electron SCF energy", k.E1}, Energy{"the two-electron SCF energy", k.E2}});
    // finite; the field of an orbital energy may be too narrow in a sound run (a tight
    // primitive gives 1.5D8 hartree)
    for (int i = 1; i <= k.NBAS; ++i)
        support::check_energy("the orbital energy of MO " + std::to_string(i), k.ORBEN[i - 1]);
    support::write_free(std::cout, {" ORBITAL ENERGIES (", k.NOCC, " DOUBLY OCCUPIED)"});
    std::vector<support::FmtItem> orb;
    // Index and energy alternate, so the format 4(I4,F16.8) prints four orbitals per line.
    for (int i = 1; i <= k.NBAS; ++i) {
        orb.emplace_back(i);
        orb.emplace_back(k.ORBEN[i - 1]);
    }
    support::write_format(std::cout, "(4(I4,F16.8))", orb);
    std::cout << '\n';

    // Reached only when every step above succeeded, so a failed run leaves no VECTOR or FOCK.
    write_vector("VECTOR");
    write_fock("FOCK");
    support::write_free(std::cout, {" WROTE ORBITALS TO <VECTOR> AND FOCK MATRIX TO <FOCK>"});
    support::CPUMSGF("WRIT");
}

}  // namespace

void run() {
    support::BANNER();
    support::TIMING(3);
    support::STAMP("KIV MOL ", 1);
    std::cout << '\n';
    support::write_free(std::cout, {"           K I V _ M O L "});
    support::write_free(std::cout, {"     closed-shell restricted Hartree-Fock "});
    support::write_free(std::cout, {"     core-Hamiltonian start, DIIS "});
    std::cout << "\n\n";

    try {
        // The inner handler turns a Stop into a Failure, using the stop's reason when it carries
        // no text; the outer one prints every Failure and passes it on.
        try {
            // every input is read anew: results of an earlier run would not belong to this one
            begin();
            work();
        } catch (const support::Stop& s) {
            fail(s.text().empty() ? s.reason() : "the run stopped:" + s.text());
        }
    } catch (const Failure& f) {
        std::cout << '\n';
        support::write_free(std::cout, {" KIV_MOL FAILED: ", f.what()});
        // Rethrown to the caller, so the closing TIMING and STAMP below run only for a successful
        // run.
        throw;
    }

    support::TIMING(4);
    support::STAMP("KIV MOL ", 2);
}

}  // namespace kiv_mol
