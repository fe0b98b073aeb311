// The integral program's frame: options, system file, limits, then the one- and
// two-electron steps.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "pirnel/pirnel.h"
#include "support/format.h"
#include "support/frame.h"
#include "support/options.h"
#include "support/reports.h"
#include "support/run_dir.h"
#include "support/stop.h"
#include "support/system_file.h"
#include "support/textio.h"

namespace pirnel {

namespace {

using support::write_format;
using support::write_free;

const char* const SHELL_LETTERS = "SPDFGH";

void print_line(const char* text) { std::cout << text << '\n'; }

// The first shell of the file beyond the largest L of the mode in force.
struct ShellTooHigh {
    bool found = false;
    int atom = 0, shell = 0, L = 0;
};

}  // namespace

void RDINP() {
    OPT = Options{};

    support::OptionsFile file;
    if (!file.open("INPUT.PIR")) {
        print_line(" NO FILE <INPUT.PIR>, USING THE DEFAULT VALUES");
        return;
    }
    using Next = support::OptionsFile::Next;
    std::string key;

    if (const Next n = file.find_block("*PIR"); n == Next::READ_ERROR) {
        file.unreadable();
    } else if (n == Next::END_OF_FILE) {
        print_line(" NO KEYWORD <*PIR>, USING THE DEFAULT VALUES");
        return;
    }

    for (;;) {
        const Next n = file.next(6, key);
        if (n != Next::LINE) {
            if (n == Next::READ_ERROR) file.unreadable();
            file.close();
            print_line(" YOU SHOULD TERMINATE THE BLOCK <*PIR> BY <*END> ");
            return;
        }
        if (key.compare(0, 4, "*END") == 0) {
            file.close();
            return;
        }
        if (key == "NOMONO") {
            OPT.MONO = false;
        } else if (key == "THRESH") {
            file.value(key, OPT.THRESH);
            // a value, not an exponent as zolk and vastor read it: 6 would drop every integral
            if (!(OPT.THRESH > 0.0 && OPT.THRESH < 1.0)) {
                const std::string value = support::free_line({OPT.THRESH});
                const std::string why = "THRESH " + value.substr(value.find_first_not_of(' ')) +
                                        " in INPUT.PIR: the threshold is a value above 0 and below 1, "
                                        "written as 1.0D-12";
                std::cout << ' ' << why << '\n';
                support::stop("", why);
            }
        } else if (key == "FORMAT") {
            OPT.FMTOUT = true;
        } else if (key == "NOBIEL") {
            OPT.BIEL = false;
        } else if (key == "CARTES") {
            OPT.CARTES = true;
        } else {
            support::option_list_stop(key, "INPUT.PIR", "*PIR", {"NOMONO", "THRESH", "FORMAT", "NOBIEL", "CARTES"});
        }
    }
}

namespace {

// The reason of a stop at a build limit of pirnel, counted in SYSTEM.TESSO.
std::string beyond(long long count, const char* what, int limit) {
    return support::beyond_limit(count, std::string(what) + " in SYSTEM.TESSO", "pirnel", limit);
}

// The echo of the system file as it is read: each atom and shell is printed before the
// next is read, and the atom count is held against the atom arrays at once.
class SystemEcho : public support::SystemFileEcho {
public:
    explicit SystemEcho(ShellTooHigh& too_high) : too_high_(too_high) {}

    void atom_count(int natom) override {
        std::cout << '\n';
        if (natom > NATMX) {
            write_free(std::cout, {" NATOM (", natom, " ) > NATMX (", NATMX, " )"});
            support::stop("INCREASE NATMX", beyond(natom, "atoms", NATMX));
        }
    }
    void atom(int a, const support::SystemAtom& at) override {
        write_format(std::cout,
                     "('  Atom No ',I3,' at ',3F20.12,/,'   Nuclear charge ',I3,'  No of shells ',I5)",
                     {a, at.XYZ[0], at.XYZ[1], at.XYZ[2], at.IZ, at.NSH});
    }
    void shell(int a, int s, int L, int nprim) override {
        write_format(std::cout, "('    Shell No ',I3,' of type ',A1,'  with  ',I4,' primitives ')",
                     {s, std::string_view(SHELL_LETTERS + L, 1), nprim});
        if (L > lmax) lmax = L;
        const int lmode = OPT.CARTES ? LCARLIM : LSPHLIM;
        if (L > lmode && !too_high_.found) too_high_ = {true, a, s, L};
    }

    int lmax = 0;  // over every shell of the file

private:
    ShellTooHigh& too_high_;
};

// Reads SYSTEM.TESSO into the basis model and echoes it. Shells and primitives beyond
// the arrays are counted but not stored, so that the limit checks can report them.
void read_system(ShellTooHigh& too_high) {
    support::TextReader in;
    in.open_or_fail("SYSTEM.TESSO");
    static support::SystemFile sys;
    SystemEcho echo(too_high);
    support::read_system_file(in, sys, &echo);
    in.close();

    BAS.NATOM = sys.NATOM;
    for (int a = 1; a <= sys.NATOM; ++a) {
        const support::SystemAtom& at = sys.atom[a - 1];
        BAS.IZ[a] = at.IZ;
        BAS.NSHAT[a] = at.NSH;
        for (int c = 0; c < 3; ++c) BAS.XYZ[a][c] = at.XYZ[c];
    }
    const int nstored = sys.NSHLT < NSHLMX ? sys.NSHLT : NSHLMX;
    for (int n = 1; n <= nstored; ++n) {
        const support::SystemShell& sh = sys.shell[n - 1];
        BAS.IATSH[n] = sh.atom + 1;
        BAS.IPRSH[n] = sh.first_prim + 1;
        BAS.LSH[n] = sh.L;
        BAS.NPRSH[n] = sh.NPRIM;
    }
    BAS.LMAXT = echo.lmax;
    const int nprim = sys.NPRIMT < NPRIMX ? sys.NPRIMT : NPRIMX;
    for (int p = 1; p <= nprim; ++p) {
        BAS.EXPN[p] = sys.EXPN[p - 1];
        BAS.COEF[p] = sys.COEF[p - 1];
    }
    BAS.NSHLT = sys.NSHLT;
    BAS.NBAS = sys.nbas(OPT.CARTES);
    BAS.NPRIMT = sys.NPRIMT;
}

// Refuses a shell beyond the largest L of the mode in force.
void check_shell_types(const ShellTooHigh& t) {
    if (!t.found) return;
    const std::string shell = "SHELL " + std::to_string(t.shell) + " OF ATOM " + std::to_string(t.atom) +
                              " IS OF TYPE " + SHELL_LETTERS[t.L];
    if (OPT.CARTES) {
        write_free(std::cout, {" CARTESIAN FUNCTIONS ARE COMPUTED UP TO L =", LCARLIM, " (G SHELLS)"});
        support::stop(shell + ": CARTESIAN SHELLS GO UP TO G (L = 4)");
    }
    write_free(std::cout, {" SPHERICAL FUNCTIONS ARE COMPUTED UP TO L =", LSPHLIM,
                           " (F SHELLS); CARTES TAKES G SHELLS"});
    support::stop(shell + ": SPHERICAL SHELLS GO UP TO F (L = 3)");
}

}  // namespace

namespace {

// The results of a step skipped on purpose, kept from an earlier run on this system file:
// the matrix files under NOMONO, the AO integral file (either form) under NOBIEL.
std::vector<std::string> kept_files() {
    std::vector<std::string> files;
    if (!OPT.MONO) files = {"OVERLAP", "HAMILTO", "KINETIC", "DIPOL_X", "DIPOL_Y", "DIPOL_Z"};
    if (!OPT.BIEL) files.insert(files.end(), {"FILE04", "AOTWOINT_FORMATTED"});
    return files;
}

void run_pirnel() {
    support::BANNER();
    support::TIMING(3);
    support::STAMP("PIRNEL  ", 1);

    std::cout << '\n';
    print_line("           P I R N E L ");
    print_line("       integral generator ");
    print_line("          molecular case ");
    std::cout << "\n\n";

    reset_model();
    BAS.PI = 3.141592653589793;
    BAS.TWOPI52 = 2.0 * std::pow(BAS.PI, 2.5);
    RDINP();

    std::cout << '\n';
    write_free(std::cout, {" INTEGRAL THRESHOLD IS ", OPT.THRESH});
    std::cout << '\n';
    // zolk and vastor warn where their thresholds move the SCF energy by more than 1.0E-6
    // hartree; the integrals dropped here are missing from every later energy alike, so no
    // later check sees them. Near the build limits (naphthalene cc-pVDZ) 1.0E-8 moves it by
    // 5.7E-7 hartree, 1.0E-7 by 3.2E-6.
    if (OPT.THRESH > 1.0e-8) {
        const std::string value = support::free_line({OPT.THRESH});
        std::cerr << " PIRNEL WARNING: the integral threshold " << value.substr(value.find_first_not_of(' '))
                  << " (THRESH in INPUT.PIR) is looser than 1.0E-08: the integrals it drops can move the SCF "
                     "energy by more than correlation energies bear\n";
    }
    write_free(std::cout, {OPT.FMTOUT ? " BIELECTRONIC INTEGRALS ARE WRITTEN FORMATTED "
                                      : " BIELECTRONIC INTEGRALS ARE WRITTEN UNFORMATTED "});
    std::cout << '\n';
    if (OPT.MONO) {
        write_free(std::cout, {" OVERLAP and KINETIC ENERGY INTEGRALS"});
        write_free(std::cout, {" ELECTRON-NUCLEUS INTERACTION INTEGRALS "});
    }
    if (OPT.BIEL) write_free(std::cout, {" ELECTRON-ELECTRON REPULSION INTEGRALS "});
    write_free(std::cout, {OPT.CARTES ? " INTEGRALS ARE OVER CARTESIAN FUNCTIONS (6D, 10F) "
                                      : " INTEGRALS ARE OVER SPHERICAL HARMONICS (5D, 7F) "});

    support::begin_work(support::Program::PIRNEL, {{"SYSTEM.TESSO", [] {
                            print_line(" NO FILE <SYSTEM.TESSO> FOUND, PLEASE PROVIDE ");
                            support::stop("", "no file SYSTEM.TESSO in the run directory: run morvidel with the "
                                              "keyword TESSO first");
                        }}},
                        kept_files());
    ShellTooHigh too_high;
    read_system(too_high);

    std::cout << "\n\n";
    print_line(" READ INFORMATION ON SYSTEM ");
    write_format(std::cout,
                 "('             ACTUAL      MAXIMUM ',/,'   NATOMS   ',2I8,/,'   NSHLT    ',2I8,/,"
                 "'   NBAS     ',2I8,/,'   LMAX     ',2I8)",
                 {BAS.NATOM, NATMX, BAS.NSHLT, NSHLMX, BAS.NBAS, NBASM, BAS.LMAXT, LCARMX});

    if (BAS.NBAS > NBASM) {
        write_free(std::cout, {" NBAS (", BAS.NBAS, " ) > NBASM (", NBASM, " )"});
        support::stop("INCREASE NBASM",
                      beyond(BAS.NBAS, OPT.CARTES ? "cartesian basis functions" : "basis functions", NBASM));
    }
    if (BAS.NSHLT > NSHLMX) {
        write_free(std::cout, {" NSHLT (", BAS.NSHLT, " ) > NSHLMX (", NSHLMX, " )"});
        support::stop("INCREASE NSHLMX", beyond(BAS.NSHLT, "shells", NSHLMX));
    }
    if (BAS.NPRIMT > NPRIMX) {
        write_free(std::cout, {" NPRIM (", BAS.NPRIMT, " ) > NPRIMX (", NPRIMX, " )"});
        support::stop("INCREASE NPRIMX", beyond(BAS.NPRIMT, "primitives", NPRIMX));
    }
    check_shell_types(too_high);

    std::cout << "\n\n";
    print_line(" PREPARING TABLES  ");
    PREPA();

    print_line(" NORMALIZING PRIMITIVES  ");
    std::cout << '\n';
    normalise_primitives();
    support::CPUMSGF("PREP");

    if (OPT.MONO) {
        MONINT();
        support::CPUMSGF("ONE ");
    }
    if (OPT.BIEL) {
        TWOINT();
        support::CPUMSGF("TWO ");
    }

    support::TIMING(4);
    support::STAMP("PIRNEL  ", 2);
}

}  // namespace

void PIRNEL() {
    run_pirnel();
    support::finish();
}

}  // namespace pirnel
