// The transformation program's frame: options, system file, orbitals, overlap, Fock
// matrix, one-electron step, two-electron step, statistics and the energy check.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "support/energy_check.h"
#include "support/format.h"
#include "support/frame.h"
#include "support/matrix_file.h"
#include "support/options.h"
#include "support/reports.h"
#include "support/result_file.h"
#include "support/run_dir.h"
#include "support/scf_checks.h"
#include "support/scf_files.h"
#include "support/stop.h"
#include "support/system_file.h"
#include "support/unfor_io.h"
#include "zolk/zolk.h"

namespace zolk {

// Runs the four-index transformation program. It reads the options from INPUT.ZOL, then
// SYSTEM.TESSO, VECTOR and OVERLAP, and may normalise the orbitals. It then reads and transforms
// FOCK, carries the one-electron matrices to the MO basis, and hands the two-electron step to
// TRANSDA or TRANSBI. RUN carries every count, matrix, option and energy from one step to the
// next, so the order in run_transformation matters: the orbitals must have their final scale
// before anything is transformed with them. The closing energy check compares recalculated
// energies with those of FOCK, and only when every step it needs has run.
RunData RUN;
Matrix W;

using support::write_format;
using support::write_free;

namespace {

// Thresholds 1.0E-10; one-electron step, two-electron step and normalisation on.
void default_options() {
    RUN.THRE1 = RUN.THRE2 = RUN.THRE3 = 1.0e-10;
    RUN.NORM = RUN.MONO = RUN.BIEL = true;
    RUN.INFORM = RUN.OUTFOR = RUN.DIAGFO = RUN.DIRECT = RUN.ALL = RUN.OVOV = false;
    RUN.DELETE = RUN.FREEZE = false;
}

}  // namespace

// Returns each count, matrix, energy and option of RUN, and W, to its starting value and sizes H0
// to zero. Unlike default_options alone, it also clears the data read from files.
void reset_run() {
    RUN.NBAS = RUN.NOCC = 0;
    default_options();
    RUN.CMO.clear();
    RUN.SMAT.clear();
    RUN.FMO.clear();
    RUN.HMO.clear();
    std::fill(RUN.ORBEN, RUN.ORBEN + NBASM, 0.0);
    RUN.E0 = RUN.E1 = RUN.E2 = RUN.E1MO = RUN.E2MO = RUN.NHALF = RUN.NKEPT = 0.0;
    size_h0(0);
    W.clear();
}

// Only B == 1 and A == 1 or 2 are tested, so any other value falls to the other case: (1,1) gives
// 1, (2,1) gives 3, (2,2) gives 2 and (1,2) gives 4.
int IMAP(int A, int B) {
    if (B == 1) return A == 1 ? 1 : 3;
    return A == 2 ? 2 : 4;
}

// The defaults are set first, so a missing INPUT.ZOL or a missing *ZOL block leaves them in force.
// Otherwise keyword lines are read until *END, each switching one option or setting thresholds.
void RDINP() {
    default_options();

    support::OptionsFile file;
    if (!file.open("INPUT.ZOL")) {
        write_free(std::cout, {" NO FILE <INPUT.ZOL>, USING THE DEFAULT VALUES"});
        return;
    }
    using Next = support::OptionsFile::Next;
    std::string key;
    // A read error is reported through unreadable. At end of file there is no *ZOL block and the
    // defaults stand.
    if (const Next n = file.find_block("*ZOL"); n == Next::READ_ERROR) {
        file.unreadable();
    } else if (n == Next::END_OF_FILE) {
        std::cout << " NO KEYWORD <*ZOL>, USING THE DEFAULT VALUES\n";
        return;
    }

    // 10 to the power -n, n read from the next line
    auto exponent = [&file, &key]() {
        int n = 0;
        file.value(key, n);
        // a threshold above one hartree would drop every integral
        if (n < 0)
            file.values().fail(key + " " + std::to_string(n) + ": the threshold 10**(-n) needs n >= 0");
        // With n = 10 this gives 1.0E-10, the default, and with n = 0 it gives 1.
        return std::pow(10.0, -static_cast<double>(n));
    };
    for (;;) {
        // Keys are taken six characters wide; the comparisons below expect them padded, as "ALL
        // " and "THRE1 " show.
        const Next n = file.next(6, key);
        // End of file before *END ends the block with only a warning, keeping the options read so
        // far.
        if (n != Next::LINE) {
            if (n == Next::READ_ERROR) file.unreadable();
            file.close();
            std::cout << " YOU SHOULD TERMINATE THE BLOCK ZOL BY <*END> \n";
            return;
        }
        // Only the first four characters are compared, so any key beginning with *END closes the
        // block.
        if (key.compare(0, 4, "*END") == 0) {
            file.close();
            return;
        }
        if (key == "NONORM") {
            RUN.NORM = false;
        } else if (key == "INFORM") {
            RUN.INFORM = true;
        } else if (key == "OUTFOR") {
            RUN.OUTFOR = true;
        } else if (key == "DIAGFO") {
            RUN.DIAGFO = true;
        } else if (key == "THRESH") {
            // THRESH sets all three thresholds, and a later THRE1, THRE2 or THRE3 line overrides
            // only its own. The order counts: THRE1 followed by THRESH leaves THRESH's value in
            // all three.
            RUN.THRE1 = RUN.THRE2 = RUN.THRE3 = exponent();
        } else if (key == "NOMONO") {
            RUN.MONO = false;
        } else if (key == "NOBIEL") {
            RUN.BIEL = false;
        } else if (key == "DIRECT") {
            RUN.DIRECT = true;
        } else if (key == "ALL   ") {
            RUN.ALL = true;
        } else if (key == "THRE1 ") {
            RUN.THRE1 = exponent();
        } else if (key == "THRE2 ") {
            RUN.THRE2 = exponent();
        } else if (key == "THRE3 ") {
            RUN.THRE3 = exponent();
        } else if (key == "OVOV  ") {
            RUN.OVOV = true;
        } else if (key == "DELETE") {
            RUN.DELETE = true;
        } else if (key == "FREEZE") {
            RUN.FREEZE = true;
        } else {
            // the keyword lines are free-format lines: a blank before the 14 of the indent
            support::option_list_stop(key, "INPUT.ZOL", "*ZOL", {" INFORM", " OUTFOR", " DIAGFO", " THRESH", " NOMONO", " NOBIEL",
                                               " DIRECT", " ALL   ", " THRE1 ", " THRE2 ", " THRE3 ", " OVOV  ",
                                               " DELETE", " FREEZE"});
        }
    }
}

namespace {

void line(const char* text) { std::cout << text << '\n'; }

// Never returns: it prints the missing name and stops, naming the program that writes the file.
[[noreturn]] void missing_file(const char* name, const char* writer) {
    std::cout << " NO FILE <" << name << "> FOUND ... \n";
    support::stop(" PLEASE SUPPLY FILE! ", std::string("no file ") + name + " in the run directory: run " + writer +
                                               " first");
}

// The blank line after the atom count, printed before the atoms are read.
struct BlankAfterCount : support::SystemFileEcho {
    void atom_count(int) override { std::cout << '\n'; }
};

// Counts the basis functions of SYSTEM.TESSO (2L+1 per shell) and stops beyond NBASM.
void read_system() {
    support::TextReader in;
    in.open_or_fail("SYSTEM.TESSO");
    static support::SystemFile sys;
    BlankAfterCount echo;
    support::read_system_file(in, sys, &echo);
    RUN.NBAS = sys.nbas();
    std::cout << '\n';
    write_free(std::cout, {" READING INFORMATION ON SYSTEM FROM UNIT", 26});
    write_format(std::cout, "('             ACTUAL      MAXIMUM ',/,'   NATOMS   ',2I8,/,'   NBAS     ',2I8)",
                 {sys.NATOM, NATMX, RUN.NBAS, NBASM});
    // The count is checked only after the table is printed, so the actual and maximum values
    // appear before the stop. The arrays sized by NBASM, such as ORBEN and the lists of
    // read_orbitals, rely on this check having passed.
    if (RUN.NBAS > NBASM) {
        write_free(std::cout, {" NBAS (", RUN.NBAS, " ) > NBASM (", NBASM, " )"});
        support::stop("INCREASE NBASM",
                      support::beyond_limit(RUN.NBAS, "basis functions in SYSTEM.TESSO", "zolk", NBASM));
    }
}

// How the coefficients of VECTOR were printed.
support::Rounding cmo_printed;

// Reads the coefficients into RUN.CMO and two lists that count_nocc turns into the number of
// occupied orbitals. The rounding of the printed coefficients is kept in cmo_printed for the
// orthonormality and coupling checks.
void read_orbitals() {
    support::TextReader in;
    in.open_or_fail("VECTOR");
    std::cout << '\n';
    write_free(std::cout, {" READING VECTOR FROM UNIT", 31, " FILE <VECTOR>"});
    static int list1[NBASM], list2[NBASM];
    support::read_vector(in, RUN.NBAS, RUN.CMO, list1, list2);
    in.close();
    cmo_printed = support::printed_rounding(RUN.CMO, RUN.NBAS);
    RUN.NOCC = support::count_nocc(RUN.NBAS, list1, list2);
    write_free(std::cout, {"        NOCC   ", RUN.NOCC});
    std::cout << '\n';
}

// Reads the AO overlap into RUN.SMAT, the form that check_orbitals and normalise_orbitals need.
void read_overlap() {
    line(" reading OVERLAP ");
    support::TextReader in;
    in.open_or_fail("OVERLAP");
    support::read_matrix_file(in, RUN.NBAS, RUN.SMAT);
    in.close();
}

void normalise_orbitals() {
    // TRANSF replaces RUN.SMAT by the overlap of the orbitals themselves, so SMAT(i,i) is the
    // squared norm of orbital i; the AO overlap is lost here. Each column of CMO is then scaled by
    // the inverse square root of that norm: a squared norm of 4.0 halves every coefficient of its
    // column.
    TRANSF(RUN.SMAT, RUN.CMO, RUN.NBAS);
    for (int i = 1; i <= RUN.NBAS; ++i) {
        // an orbital without a positive finite norm: the overlap and the orbitals do not
        // belong together
        if (!(RUN.SMAT(i, i) > 0.0) || !std::isfinite(RUN.SMAT(i, i)))
            support::io_error("VECTOR and OVERLAP: MO " + std::to_string(i) + " has the squared norm " +
                              support::free_line({RUN.SMAT(i, i)}) + "; it cannot be normalised");
        const double x = 1.0 / std::sqrt(RUN.SMAT(i, i));
        for (int k = 1; k <= RUN.NBAS; ++k) RUN.CMO(k, i) = x * RUN.CMO(k, i);
    }
}

// The orbitals orthogonal, with the lengths they are given: the normalisation makes them
// orthonormal, and under NONORM they keep those lengths.
void check_orbitals() {
    // Must run before normalise_orbitals, which overwrites RUN.SMAT with the MO overlap while this
    // check needs the AO overlap.
    support::check_orthonormal(RUN.CMO, cmo_printed, RUN.SMAT, RUN.NBAS,
                               RUN.NORM ? support::Lengths::normalised : support::Lengths::given);
}

// False when there is no FOCK (no SCF energies to check against).
bool fock_matrix() {
    const int n = RUN.NBAS;
    support::TextReader in;
    // A missing FOCK is not an error. The read energies are zeroed, so they print as zero, and the
    // caller skips every check against FOCK.
    if (!in.open("FOCK")) {
        std::cout << '\n';
        line(" NO FOCK MATRIX FOUND . . . . ");
        std::cout << '\n';
        RUN.E0 = RUN.E1 = RUN.E2 = 0.0;
        return false;
    }
    write_free(std::cout, {" READING FOCK MATRIX FROM UNIT", 23});
    double e[4] = {};
    // Of the four values read, e[1], e[2] and e[3] become E0, E1 and E2 below.
    support::read_fock(in, n, RUN.FMO, e);
    in.close();
    support::check_symmetric_fock(RUN.FMO, n);
    // the orbitals the solution of this Fock matrix, as the perturbation program checks
    // them, before anything is transformed
    support::check_coupling(support::occupied_virtual_coupling(RUN.CMO, cmo_printed, RUN.FMO,
                                                               support::printed_rounding(RUN.FMO, n), n, RUN.NOCC));
    RUN.E0 = e[1];
    RUN.E1 = e[2];
    RUN.E2 = e[3];
    support::write_result_file("ENUC", support::free_line({RUN.E0}) + "\n");

    // The Fock matrix is carried to the MO basis with the orbitals as they now stand, normalised
    // or not. Its diagonal then gives the orbital energies.
    TRANSF(RUN.FMO, RUN.CMO, n);
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
            if (!std::isfinite(RUN.FMO(i, j)))
                support::io_error("FOCK and VECTOR: the MO Fock matrix element (" + std::to_string(i) + "," +
                                  std::to_string(j) + ") is not a finite number; the files hold values beyond range");
    line(" transforming ");
    std::cout << '\n';
    line("  TRANSFORMED FOCK MATRIX ");
    line("  ======================= ");
    std::cout << '\n';
    {
        support::ResultFile fockmo("FOCK.MO");
        // Only the upper triangle goes out, and only elements above 1.0E-12 in magnitude. Under
        // OUTFOR, READ53 later rewrites FOCK.MO as the complete lower triangle.
        for (int i = 1; i <= n; ++i)
            for (int j = i; j <= n; ++j)
                if (std::fabs(RUN.FMO(i, j)) > 1.0e-12)
                    write_format(fockmo.out(), "(2I6,E20.12)", {i, j, RUN.FMO(i, j)});
        fockmo.commit();
    }
    std::cout << '\n';
    for (int i = 1; i <= n; ++i) RUN.ORBEN[i - 1] = RUN.FMO(i, i);
    line("            ORBEN: ");
    std::vector<support::FmtItem> pairs;
    for (int i = 1; i <= n; ++i) {
        // finite; its field may be too narrow in a sound run (a tight primitive gives 1.5D8 hartree)
        support::check_energy("the orbital energy of MO " + std::to_string(i), RUN.ORBEN[i - 1]);
        pairs.emplace_back(i);
        pairs.emplace_back(RUN.ORBEN[i - 1]);
    }
    write_format(std::cout, "(4(I4,F14.5))", pairs);
    std::cout << '\n';
    // The largest magnitude of F(i,a) between the occupied orbitals 1..NOCC and the virtual
    // orbitals NOCC+1..NBAS. It stays zero when NOCC is 0 or equals NBAS.
    double largest = 0.0;
    for (int i = 1; i <= RUN.NOCC; ++i)
        for (int a = RUN.NOCC + 1; a <= n; ++a) largest = std::max(largest, std::fabs(RUN.FMO(i, a)));
    write_format(std::cout, "('  LARGEST ELEMENT BETWEEN OCC/VIRT: ',E12.6,/)", {largest});
    std::cout << '\n';
    support::CPUMSGF("FOCK");
    return true;
}

// Each AOTOMO call reads a matrix file, transforms it with RUN.CMO and writes name.MO. The first
// call refills RUN.SMAT with the MO overlap. HAMILTO is transformed into RUN.HMO after KINETIC, so
// only HAMILTO remains in HMO.
void one_electron_step() {
    AOTOMO("OVERLAP", RUN.CMO, RUN.SMAT, RUN.NBAS);
    AOTOMO("KINETIC", RUN.CMO, RUN.HMO, RUN.NBAS);
    AOTOMO("HAMILTO", RUN.CMO, RUN.HMO, RUN.NBAS);
    std::cout << '\n';
    line("   ONE-ELECTRON INTEGRALS IN MOs");
    for (int i = 1; i <= RUN.NBAS; ++i) write_free(std::cout, {"   ", i, RUN.HMO(i, i)});
    RUN.E1MO = 0.0;
    // E1MO is twice the sum of the occupied diagonal of HMO: with NOCC = 3 and diagonals -5, -2
    // and -1 it is -16.
    for (int i = 1; i <= RUN.NOCC; ++i) RUN.E1MO += RUN.HMO(i, i);
    RUN.E1MO *= 2.0;
    support::check_energy("the recalculated one-electron energy", RUN.E1MO);
    write_free(std::cout, {" RECALCULATED ONE-ELECTRON ENERGY:", RUN.E1MO});
    std::cout << '\n';
    support::CPUMSGF("ONE ");
}

// FOCK's one-electron energy from the normalised orbitals and HAMILTO, as the perturbation
// program checks it on the integrals of FILE53, before the two-electron step.
void check_one_electron_energy() {
    // The diagonal of HMO, from which the tolerance of the comparison is derived.
    static double h[NBASM];
    for (int p = 1; p <= RUN.NBAS; ++p) h[p - 1] = RUN.HMO(p, p);
    support::check_same_run(" ONE-ELECTRON ENERGY FROM HAMILTO                ", RUN.E1MO,
                            " ONE-ELECTRON ENERGY OF FOCK                     ", RUN.E1,
                            support::one_electron_tolerance(h, RUN.NBAS, RUN.E1), "VECTOR, OVERLAP, FOCK AND HAMILTO");
}

// Maxima of the statistics rows.
struct Maxima {
    double ao = 0.0, aotmp = 0.0, half = 0.0, mo = 0.0;
};

Maxima two_electron_step() {
    // CORR.INPDAT records NBAS and NOCC for the programs that read the MO integrals.
    support::write_result_file("CORR.INPDAT", support::format("(4I8)", {RUN.NBAS, RUN.NOCC}));
    const int nbao = RUN.NBAS, nbmo = RUN.NBAS;
    std::cout << '\n';
    line(" SIZE PARAMETERS ");
    write_free(std::cout, {" NBAO    = ", nbao});
    write_free(std::cout, {" NBMO    = ", nbmo});
    // Every count derives from the couple count ntria = n(n+1)/2. With n = 2, ntria = 3 gives 6
    // unique AO, 9 intermediate, 9 half-transformed and 6 MO integrals. The factors 0.5 and 1.0
    // keep the arithmetic in double, so a large n cannot overflow int.
    const double ntria = 0.5 * nbao * (nbao + 1.0), m = 0.5 * nbmo * (nbmo + 1.0);
    Maxima x;
    x.ao = (ntria + 1.0) * ntria / 2.0;
    x.aotmp = ntria * ntria;
    x.half = m * ntria;
    x.mo = (m + 1.0) * m / 2.0;
    write_free(std::cout, {" WE MIGHT HAVE ", x.ao, " UNIQUE AO INTEGRALS"});
    write_free(std::cout, {" FROM THESE WE ARRIVE AT ", x.aotmp, " INTERMEDIATE AO INTEGRALS"});
    write_free(std::cout, {" WE MIGHT HAVE ", x.half, " HALFTRANSFORMED INTEGRALS"});
    write_free(std::cout, {" WE MIGHT HAVE ", x.mo, " MO INTEGRALS"});
    // DIRECT chooses the direct-access path. Afterwards, statistics prints RUN.NKEPT and RUN.NHALF
    // against these maxima.
    if (RUN.DIRECT)
        TRANSDA();
    else
        TRANSBI();
    support::CPUMSGF("TWOI");
    return x;
}

void statistics(const Maxima& x) {
    // Zero when the maximum is zero, as under NOBIEL, where the maxima stay at their zero
    // defaults.
    auto ratio = [](double real, double max) { return max > 0.0 ? 100.0 * real / max : 0.0; };
    write_format(std::cout, "(/,'  Integrals statistics',/,/,'  type    max.   real     ratio (in %)')",
                 std::initializer_list<support::FmtItem>{});
    const char* const layout = "(3X,A7,2F13.0,F9.2)";
    write_format(std::cout, layout, {"    AO ", x.ao, RUN.NKEPT, ratio(RUN.NKEPT, x.ao)});
    // Each kept AO integral is counted twice among the intermediate AO integrals.
    write_format(std::cout, layout, {" AOTMP ", x.aotmp, 2.0 * RUN.NKEPT, ratio(2.0 * RUN.NKEPT, x.aotmp)});
    write_format(std::cout, layout, {"HALFTRF", x.half, RUN.NHALF, ratio(RUN.NHALF, x.half)});
    std::cout << '\n';
    support::CPUMSGF("STAT");
}

// With both energies recalculated from normalised orbitals and FOCK read, a difference
// beyond the thresholds stops the run: the orbitals, FOCK and the integrals come from
// different runs (OVERLAP too: it normalised the orbitals). Under NONORM the orbitals are taken as they are, and their energy need
// not be the SCF energy.
void energy_check(bool guard) {
    std::cout << '\n';
    // The nuclear repulsion comes from FOCK, so without FOCK it is zero and etot holds only the
    // recalculated parts.
    const double etot = RUN.E1MO + RUN.E2MO + RUN.E0;
    using support::Energy;
    support::write_energies(
        std::cout,
        "(/,' RECALCULATED TOTAL ENERGY        ',F20.12,/,' RECALCULATED ONE-ELECTRON ENERGY ',F20.12,/,"
        "' RECALCULATED TWO-ELECTRON ENERGY ',F20.12,/,'                NUCLEAR REPULSION ',F20.12,/,/,"
        "' READ TOTAL ENERGY                ',F20.12,/,' READ ONE-ELECTRON ENERGY         ',F20.12,/,"
        "' READ TWO-ELECTRON ENERGY         ',F20.12)",
        {Energy{"the recalculated total energy", etot}, Energy{"the recalculated one-electron energy", RUN.E1MO},
         Energy{"the recalculated two-electron energy", RUN.E2MO}, Energy{"the nuclear repulsion energy", RUN.E0},
         Energy{"the read total energy", RUN.E1 + RUN.E2 + RUN.E0}, Energy{"the read one-electron energy", RUN.E1},
         Energy{"the read two-electron energy", RUN.E2}});
    line("   DIFFERENCES ");
    write_free(std::cout, {"  ONE EL. : ", RUN.E1MO - RUN.E1});
    write_free(std::cout, {"  TWO EL. : ", RUN.E2MO - RUN.E2});
    write_free(std::cout, {"  TOTAL   : ", etot - RUN.E1 - RUN.E2 - RUN.E0});
    // guard is true only when FOCK was read and the one-electron step, the two-electron step and
    // normalisation all ran. Otherwise the differences are printed and nothing is checked.
    if (guard) {
        const double read = RUN.E1 + RUN.E2 + RUN.E0;
        // The tolerance adds a part derived from the orbitals and the three thresholds to a part
        // derived from the read energies.
        support::check_scf_energy(
            etot, read,
            support::scf_energy_tolerance(RUN.CMO, RUN.NBAS, RUN.NOCC, RUN.THRE1, RUN.THRE2, RUN.THRE3) +
                support::total_energy_tolerance(RUN.E0, RUN.E1, RUN.E2),
            "VECTOR, OVERLAP, FOCK, HAMILTO AND FILE04");
        support::warn_loose_thresholds("ZOLK", etot - read, "", support::energies_rounding(RUN.E0, RUN.E1, RUN.E2));
    }
    std::cout << '\n';
    support::CPUMSGF("ENER");
    std::cout << '\n';
}

void echo_options() {
    write_free(std::cout, {" Scanning bielectronic integrals ", "on input against", RUN.THRE1});
    write_free(std::cout, {" Scanning half-transformed integrals ", " against    ", RUN.THRE2});
    if (RUN.ALL) {
        write_free(std::cout, {" GENERATING ALL TWO-ELECTRON INTEGRALS in MOs"});
        write_free(std::cout, {"  including all zeroes "});
        // THRE3 is set to zero here, after RDINP has finished, so no THRESH or THRE3 line can undo
        // it. The later steps then compare against zero.
        RUN.THRE3 = 0.0;
    } else {
        write_free(std::cout, {" Scanning bielectronic integrals ", "on output against", RUN.THRE3});
    }
    write_free(std::cout, {RUN.BIEL ? " BIELECTRONIC INTEGRALS WILL BE GENERATED"
                                    : " NO BIELECTRONIC INTEGRALS WILL BE GENERATED"});
    write_free(std::cout, {RUN.MONO ? " MONOELECTRONIC INTEGRALS WILL BE GENERATED"
                                    : " NO MONOELECTRONIC INTEGRALS WILL BE GENERATED"});
    if (RUN.INFORM) write_free(std::cout, {" EXPECTING FORMATTED INTEGRALS TO READ "});
    if (RUN.OUTFOR) {
        write_free(std::cout, {" at the end of the transformation : "});
        write_free(std::cout, {" READING FILE53 and writing formatted file MOTWO_FORMATTED"});
    } else {
        write_free(std::cout, {" WRITING UNFORMATTED INTEGRALS, BUFFER LENGTH ", support::NWBUF});
    }
    if (RUN.DIAGFO) write_free(std::cout, {" DIAGONALIZING THE FOCK OPERATOR IN THE REFERENCE CELL"});
    std::cout << '\n';
    write_free(std::cout, {RUN.NORM ? " Normalizing the molecular orbitals "
                                    : " No normalization of the molecular orbitals "});
    if (RUN.OVOV) write_free(std::cout, {" generating only (ov|ov) integrals "});

    // DELETE takes precedence over FREEZE when both are set, and either one stops the run right
    // after it is named.
    const char* what = RUN.DELETE ? " deleting virtual orbitals from the transformation "
                       : RUN.FREEZE ? " freezing occupied orbitals "
                                    : nullptr;
    if (what != nullptr) {
        std::cout << what << '\n';
        std::cout << " not yet operational, work harder \n";
        support::stop("", std::string(RUN.DELETE ? "DELETE" : "FREEZE") + " in INPUT.ZOL is not available");
    }
}

void run_transformation();

// The results of a step skipped on purpose, kept from an earlier run on these orbitals:
// the .MO matrix files under NOMONO, CORR.INPDAT and FILE53 under NOBIEL.
std::vector<std::string> kept_files() {
    std::vector<std::string> files;
    if (!RUN.MONO) files = {"OVERLAP.MO", "KINETIC.MO", "HAMILTO.MO"};
    if (!RUN.BIEL) files.insert(files.end(), {"CORR.INPDAT", "FILE53"});
    return files;
}

// The files the run reads under its options; without FOCK there is no energy check.
std::vector<support::Input> inputs() {
    // Each entry pairs a file with the action taken when it is absent. FOCK has no action, so its
    // absence is handled by fock_matrix.
    std::vector<support::Input> in = {
        {"SYSTEM.TESSO", [] { missing_file("SYSTEM.TESSO", "morvidel with the keyword TESSO"); }},
        {"VECTOR", [] { missing_file("VECTOR", "the SCF (kiv_mol)"); }},
        {"OVERLAP", [] { missing_file("OVERLAP", "pirnel"); }},
        {"FOCK"},
    };
    if (RUN.MONO) {
        in.push_back({"KINETIC", [] { one_electron_file_missing("KINETIC"); }});
        in.push_back({"HAMILTO", [] { one_electron_file_missing("HAMILTO"); }});
    }
    if (RUN.BIEL)
        in.push_back({"FILE04", [] {
                          line(" NO FILE <FILE04> FOUND ... ");
                          support::stop("", support::missing_file04());
                      }});
    else if (RUN.OUTFOR)  // the dump of the FILE53 kept from an earlier run
        in.push_back({"FILE53", [] { missing_file("FILE53", "zolk without NOBIEL"); }});
    return in;
}

}  // namespace

// The entry point that main passes to the shared run routine.
void MAIN() { run_transformation(); }

namespace {

void run_transformation() {
    support::energy_sources("VECTOR, OVERLAP, FOCK, HAMILTO and FILE04");
    support::BANNER();
    support::TIMING(3);
    support::STAMP("ZOLK    ", 1);
    std::cout << '\n';
    write_free(std::cout, {"       Z O L K  -  simple molecule"});
    write_free(std::cout, {"  4-index transformation, integral-driven "});
    std::cout << '\n';
    write_free(std::cout, {"    with integral prefactors 4/2001 "});
    write_free(std::cout, {"       direct algorithm 10/2003 "});
    std::cout << '\n';
    // Options are read and echoed before begin_work, because inputs and kept_files depend on MONO,
    // BIEL and OUTFOR.
    RDINP();
    echo_options();
    support::begin_work(support::Program::ZOLK, inputs(), kept_files());

    read_system();
    read_orbitals();
    read_overlap();
    check_orbitals();
    // Normalising here, before fock_matrix, means that FOCK, the one-electron matrices and the
    // integrals are all transformed with the same scaled orbitals.
    if (RUN.NORM) normalise_orbitals();
    const bool fock_read = fock_matrix();
    if (RUN.MONO) one_electron_step();
    // The one-electron energy can be compared with FOCK's only when FOCK exists, HMO was built and
    // the orbitals are normalised.
    if (fock_read && RUN.MONO && RUN.NORM) check_one_electron_energy();

    Maxima maxima;
    if (RUN.BIEL) maxima = two_electron_step();
    // statistics runs even under NOBIEL, where it prints zero maxima.
    statistics(maxima);
    energy_check(fock_read && RUN.MONO && RUN.BIEL && RUN.NORM);

    // Writes FILE53 out as text, whether it came from this run or was kept from an earlier one
    // under NOBIEL.
    if (RUN.OUTFOR) {
        line(" we transform the bielectronic integrals ");
        line(" from unformatted to a formatted file");
        READ53(53);
    }
    std::cout << '\n';
    support::TIMING(4);
    support::STAMP("ZOLK    ", 2);
}

}  // namespace

}  // namespace zolk
