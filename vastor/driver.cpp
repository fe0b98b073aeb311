// The perturbation program: system file, options, orbitals, MO Fock matrix and the
// sequence of the run.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "support/energy_check.h"
#include "support/format.h"
#include "support/frame.h"
#include "support/matrix_file.h"
#include "support/reports.h"
#include "support/run_dir.h"
#include "support/scf_checks.h"
#include "support/scf_files.h"
#include "support/stop.h"
#include "support/system_file.h"
#include "support/textio.h"
#include "vastor/vastor.h"

namespace vastor {

using support::write_format;
using support::write_free;

namespace {

// The system file stays open until the program ends.
support::TextReader system_file;
support::SystemFile SYS;

// The blank line written once the atom count has been read.
struct CountEcho : support::SystemFileEcho {
    void atom_count(int) override { std::cout << '\n'; }
};

// Prints orbitals first to last as index-energy pairs, four pairs to a line; an empty range, such
// as the occupied call with NOCC 0 (first 1, last 0), prints only a blank line.
void print_orbital_energies(int first, int last) {
    if (last < first) {
        std::cout << '\n';
        return;
    }
    std::vector<support::FmtItem> items;
    for (int i = first; i <= last; ++i) {
        // finite; its field may be too narrow in a sound run (a tight primitive gives 1.5D8 hartree)
        support::check_energy("the orbital energy of MO " + std::to_string(i), RUN.ORBEN[i]);
        items.emplace_back(i);
        items.emplace_back(RUN.ORBEN[i]);
    }
    write_format(std::cout, "(4(I4,F20.12))", items);
}

}  // namespace

// Replaces F by X^T F X in two passes: W = F X is built column by column, then each upper element
// F(l,h), h >= l, is the dot product of column l of X with column h of W. Only the upper triangle
// is formed and then mirrored, so the result is right only for a symmetric F; the caller checks
// that before the call.
void TRAFOK(Matrix& F, const Matrix& X) {
    // W is static and keeps its contents between calls, so it is cleared below before it is summed
    // into.
    static Matrix W;
    const int N = RUN.NBAS;
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j) W(j, i) = 0.0;
    for (int i = 1; i <= N; ++i) {
        double* w = W.column(i);
        for (int k = 1; k <= N; ++k) {
            const double x = X(k, i);
            const double* f = F.column(k);
            // Column i of W gains column k of F times X(k,i); the columns are walked as contiguous
            // arrays.
            for (int j = 0; j < N; ++j) w[j] += f[j] * x;
        }
    }
    // F can be cleared and overwritten in place because W already holds all that the second pass
    // needs from it.
    for (int l = 1; l <= N; ++l)
        for (int h = 1; h <= N; ++h) F(l, h) = 0.0;
    for (int l = 1; l <= N; ++l) {
        const double* x = X.column(l);
        for (int h = l; h <= N; ++h) {
            const double* w = W.column(h);
            double s = 0.0;
            for (int m = 0; m < N; ++m) s += x[m] * w[m];
            F(l, h) = s;
        }
    }
    // Copies the upper triangle to the lower; for N = 3 this sets F(2,1), F(3,1) and F(3,2).
    for (int l = 1; l <= N; ++l)
        for (int h = l + 1; h <= N; ++h) F(h, l) = F(l, h);
}

// Prints the first N columns, each after a line with its index, with all RUN.NBAS rows of the
// column at four values to a line.
void PRTMAT(const Matrix& A, int N) {
    std::vector<support::FmtItem> items;
    for (int k = 1; k <= N; ++k) {
        write_free(std::cout, {"   function index ", k});
        items.clear();
        for (int i = 1; i <= RUN.NBAS; ++i) items.emplace_back(A(i, k));
        write_format(std::cout, "(5X,4E15.8)", items);
    }
}

void VASTOR() {
    support::energy_sources("VECTOR, FOCK and FILE53");
    support::BANNER();
    std::cout << '\n';
    write_free(std::cout, {" V A S T O R -  single molecule"});
    write_free(std::cout, {" correlation by MP2 and Epstein-Nesbet perturbation"});
    write_free(std::cout, {" MP3 as well possible "});
    std::cout << '\n';
    support::TIMING(3);
    support::STAMP("VASTOR  ", 1);

    // vastor removes nothing: a missing input is named where it is read, in the order of
    // the listing; one that is there but cannot be read is refused before the run begins
    support::begin_work(support::Program::VASTOR,
                        {{"SYSTEM.TESSO"}, {"VECTOR"}, {"OVERLAP"}, {"FOCK"}, {"FILE53"}});
    if (!system_file.open("SYSTEM.TESSO")) {
        write_free(std::cout, {" NO FILE <SYSTEM.TESSO> FOUND ... "});
        support::stop("", "no file SYSTEM.TESSO in the run directory: run morvidel with the keyword TESSO first");
    }
    CountEcho echo;
    support::read_system_file(system_file, SYS, &echo);
    const int NATOMS = SYS.NATOM;
    const long long nbas = SYS.nbas();
    // An oversized basis is stored as NBASM + 1 so that the conversion to int cannot overflow; the
    // run stops at the check just below.
    RUN.NBAS = nbas > NBASM ? NBASM + 1 : static_cast<int>(nbas);
    std::cout << '\n';
    std::cout << " READ INFORMATION ON SYSTEM\n";
    write_free(std::cout, {"        NATOMS ", NATOMS});
    write_free(std::cout, {"        NBAS   ", nbas});
    std::cout << "\n\n";
    std::cout << " COMPILED MAXIMUM DIMENSIONS\n";
    write_free(std::cout, {"        NBAS   ", NBASM});
    std::cout << '\n';
    if (nbas > NBASM) {
        write_free(std::cout, {"NBAS, MAXIMUM: ", nbas, NBASM});
        support::stop("INCREASE NBASM IN param AND RECOMPILE",
                      support::beyond_limit(nbas, "basis functions in SYSTEM.TESSO", "vastor", NBASM));
    }
    const int NBAS = RUN.NBAS;

    // The options are read before the orbitals because FREEZE, FORMAT, THRESH and the print
    // switches are used below.
    RDOPT();

    std::cout << '\n';
    write_free(std::cout, {" READING VECTOR FROM UNIT", 31});
    support::Rounding cmo_printed;
    {
        support::TextReader vector;
        if (!vector.open("VECTOR")) {
            write_free(std::cout, {" NO FILE <VECTOR> FOUND ... "});
            support::stop("", "no file VECTOR in the run directory: run the SCF (kiv_mol) and zolk first");
        }
        // list1 and list2 are static arrays of NBASM + 1 entries; read_vector fills them and
        // count_nocc turns them into NOCC.
        static int list1[NBASM + 1], list2[NBASM + 1];
        support::read_vector(vector, NBAS, RUN.CMO, list1, list2);
        // The rounding of the printed coefficients goes to the orthonormality check and the
        // coupling check below.
        cmo_printed = support::printed_rounding(RUN.CMO, NBAS);
        RUN.NOCC = support::count_nocc(NBAS, list1, list2);
        RUN.NVIRT = NBAS - RUN.NOCC;
    }
    // The orbitals are used as read: orthonormal in the metric of the AO overlap, where the
    // run directory holds it (a route without the suite's integral program has none).
    {
        support::TextReader overlap;
        // Without an OVERLAP file the orthonormality check is skipped, and the run goes on.
        if (overlap.open("OVERLAP")) {
            static Matrix S;
            support::read_matrix_file(overlap, NBAS, S);
            support::check_orthonormal(RUN.CMO, cmo_printed, S, NBAS, support::Lengths::used);
        }
    }
    // A frozen core must leave at least one occupied orbital to correlate: NOCC 5 with NFROZ 5
    // stops here.
    if (OPT.FREEZE && RUN.NFROZ >= RUN.NOCC) support::stop(" TOO MANY ORBITALS FROZEN ");
    write_free(std::cout, {"        NOCC   ", RUN.NOCC});
    std::cout << '\n';

    if (OPT.FORMAT)
        write_free(std::cout, {" READING INTEGRALS FORMATTED"});
    else
        write_free(std::cout, {" READING UNFORMATTED INTEGRALS, BUFFER LENGTH ", support::NWBUF});
    write_free(std::cout, {" THRESHOLD FOR BIELECTRONIC INTEGRALS: ", OPT.THRESH});
    if (OPT.MP2PRI) write_free(std::cout, {" ALL MP2 INTEGRALS WILL BE PRINTED "});
    if (OPT.F3RD) write_free(std::cout, {" 3rd order localization diagrams "});
    if (OPT.F4TH) write_free(std::cout, {" 4th order paired F "});
    if (OPT.VAS34) write_free(std::cout, {" 3rd and 4th order F in Epstein-Nesbet "});
    if (OPT.FINF) write_free(std::cout, {" infinite summation over pairs (geometrical series) "});
    if (OPT.COUEXC) write_free(std::cout, {" OUTPUT: J, K "});
    if (OPT.FOCKPR) write_free(std::cout, {" Fock matrix will be printed "});
    std::cout << '\n';

    {
        support::TextReader fock;
        if (!fock.open("FOCK")) {
            write_free(std::cout, {" NO FILE <FOCK> FOUND ... "});
            support::stop("", "no file FOCK in the run directory: run the SCF (kiv_mol) and zolk first");
        }
        write_free(std::cout, {" READING FOCK MATRIX FROM UNIT", 23});
        std::cout << '\n';
        double e[4];
        // Only e[1] to e[3] are taken, as E0, E1 and E2; e[0] is not used here.
        support::read_fock(fock, NBAS, RUN.FMO, e);
        support::check_symmetric_fock(RUN.FMO, NBAS);
        // told here, while FMO is the AO matrix; said where the energies are checked
        RUN.COUPLING = support::occupied_virtual_coupling(RUN.CMO, cmo_printed, RUN.FMO,
                                                          support::printed_rounding(RUN.FMO, NBAS), NBAS, RUN.NOCC);
        RUN.E0 = e[1];
        RUN.E1 = e[2];
        RUN.E2 = e[3];
    }
    write_free(std::cout, {"        E0 E1 E2 ", RUN.E0, RUN.E1, RUN.E2});

    // From here on FMO is the MO Fock matrix, and its diagonal becomes the orbital energies.
    TRAFOK(RUN.FMO, RUN.CMO);
    // values beyond range in FOCK or VECTOR would make every denominator meaningless
    for (int j = 1; j <= NBAS; ++j)
        for (int i = 1; i <= NBAS; ++i)
            if (!std::isfinite(RUN.FMO(i, j)))
                support::io_error("FOCK and VECTOR: the MO Fock matrix element (" + std::to_string(i) + "," +
                                  std::to_string(j) + ") is not a finite number; the files hold values beyond range");
    std::cout << '\n';
    std::cout << " TRANSFORMED FOCK MATRIX:\n";
    std::cout << '\n';
    std::cout << " " << std::string(47, '-') << '\n';
    std::cout << '\n';
    if (OPT.FOCKPR) PRTMAT(RUN.FMO, NBAS);
    // ORBEN is 1-based, like the matrices.
    for (int i = 1; i <= NBAS; ++i) RUN.ORBEN[i] = RUN.FMO(i, i);

    write_free(std::cout, {" THE ORBITAL ENERGIES:"});
    write_free(std::cout, {"  occupied:"});
    print_orbital_energies(1, RUN.NOCC);
    write_free(std::cout, {"  virtual:"});
    print_orbital_energies(RUN.NOCC + 1, NBAS);
    std::cout << '\n';

    // RD2INT fills COUL, EXCH and the (ov|ov) list, plus the MP3 scratch files when MP3 is set.
    // Under FREEZE it drops the frozen orbitals from ORBEN, FMO, COUL and EXCH and lowers NBAS and
    // NOCC, so every later step sees only the correlated orbitals.
    RD2INT(53);
    // Runs after the reading, because it relies on the counts and the smallest value that RD2INT
    // gathered.
    check_file53_complete();
    // The arguments follow RECENE's own order of E1, E2, E0, and not the order in which they were
    // read.
    RECENE(RUN.E1, RUN.E2, RUN.E0);
    PERTEN();
    support::CPUMSGF("PERT");
    // MP3CAL reads the scratch files, and RD2INT writes them only under MP3.
    if (OPT.MP3) {
        MP3CAL();
        support::CPUMSGF("MP3 ");
    }
    std::cout << '\n';
    support::TIMING(4);
    support::STAMP("VASTOR  ", 2);
}

}  // namespace vastor
