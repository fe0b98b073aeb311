// The integral program's frame: options, system file, limits, then the one- and
// two-electron steps.
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>

#include "pirnel/pirnel.h"
#include "support/format.h"
#include "support/frame.h"
#include "support/options.h"
#include "support/reports.h"
#include "support/stop.h"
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

    for (;;) {
        const Next n = file.next(4, key);
        if (n == Next::READ_ERROR) {
            file.close();
            support::stop(" ERROR IN INPUT");
        }
        if (n == Next::END_OF_FILE) {
            print_line(" NO KEYWORD <*PIR>, USING THE DEFAULT VALUES");
            return;
        }
        if (key == "*PIR") break;
    }

    for (;;) {
        const Next n = file.next(6, key);
        if (n != Next::LINE) {
            file.close();
            if (n == Next::READ_ERROR) support::stop(" ERROR IN INPUT");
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
            file.values().read(OPT.THRESH);
        } else if (key == "FORMAT") {
            OPT.FMTOUT = true;
        } else if (key == "NOBIEL") {
            OPT.BIEL = false;
        } else if (key == "CARTES") {
            OPT.CARTES = true;
        } else {
            support::option_list_stop("*PIR", {"NOMONO", "THRESH", "FORMAT", "NOBIEL", "CARTES"});
        }
    }
}

namespace {

// Reads SYSTEM.TESSO into the basis model and echoes it. Shells and primitives beyond
// the arrays are read and counted but not stored, so that the limit checks can report
// them; the atom count is checked before any atom is stored.
void read_system(ShellTooHigh& too_high) {
    support::TextReader in;
    if (!in.open("SYSTEM.TESSO")) {
        print_line(" NO FILE <SYSTEM.TESSO> FOUND, PLEASE PROVIDE ");
        support::stop();
    }
    const int lmode = OPT.CARTES ? LCARLIM : LSPHLIM;

    in.read(BAS.NATOM);
    std::cout << '\n';
    if (BAS.NATOM < 0) {
        support::stop("SYSTEM.TESSO: NEGATIVE NUMBER OF ATOMS (" + std::to_string(BAS.NATOM) + ")");
    }
    if (BAS.NATOM > NATMX) {
        write_free(std::cout, {" NATOM (", BAS.NATOM, " ) > NATMX (", NATMX, " )"});
        support::stop("INCREASE NATMX");
    }

    long long nshell = 0, nbas = 0, nprim = 0;
    BAS.NSHLT = 0;
    BAS.NBAS = 0;
    BAS.LMAXT = 0;
    for (int a = 1; a <= BAS.NATOM; ++a) {
        int nsh = 0;
        in.read(BAS.IZ[a], nsh, BAS.XYZ[a][0], BAS.XYZ[a][1], BAS.XYZ[a][2]);
        if (nsh < 0) {
            support::stop("SYSTEM.TESSO: ATOM " + std::to_string(a) + " HAS A NEGATIVE NUMBER OF SHELLS (" +
                          std::to_string(nsh) + ")");
        }
        BAS.NSHAT[a] = nsh;
        write_format(std::cout,
                     "('  Atom No ',I3,' at ',3F20.12,/,'   Nuclear charge ',I3,'  No of shells ',I5)",
                     {a, BAS.XYZ[a][0], BAS.XYZ[a][1], BAS.XYZ[a][2], BAS.IZ[a], nsh});

        for (int s = 1; s <= nsh; ++s) {
            int L = 0, np = 0;
            in.read(L, np);
            const std::string where =
                "SYSTEM.TESSO: SHELL " + std::to_string(s) + " OF ATOM " + std::to_string(a);
            if (L < 0 || L > LCARMX) {
                support::stop(where + " HAS L = " + std::to_string(L) + "; THIS PROGRAM TAKES L = 0 TO " +
                              std::to_string(LCARMX));
            }
            if (np <= 0) {
                support::stop(where + " HAS NO PRIMITIVES (" + std::to_string(np) + ")");
            }
            write_format(std::cout, "('    Shell No ',I3,' of type ',A1,'  with  ',I4,' primitives ')",
                         {s, std::string_view(SHELL_LETTERS + L, 1), np});

            ++nshell;
            if (nshell <= NSHLMX) {
                const int n = static_cast<int>(nshell);
                BAS.IATSH[n] = a;
                BAS.IPRSH[n] = static_cast<int>(nprim + 1);
                BAS.LSH[n] = L;
                BAS.NPRSH[n] = np;
            }
            if (L > BAS.LMAXT) BAS.LMAXT = L;
            if (L > lmode && !too_high.found) too_high = {true, a, s, L};
            nbas += nfunc(L);

            for (int i = 1; i <= np; ++i) {
                double e = 0.0, c = 0.0;
                in.read(e, c);
                if (!(e > 0.0)) {
                    support::stop(where + ": PRIMITIVE " + std::to_string(i) +
                                  " HAS A NON-POSITIVE EXPONENT");
                }
                ++nprim;
                if (nprim <= NPRIMX) {
                    BAS.EXPN[nprim] = e;
                    BAS.COEF[nprim] = c;
                }
            }
        }
    }
    in.close();

    // Counts past the arrays stay exact as long as they fit an int; beyond that the
    // file would be far over every limit anyway.
    auto clamp = [](long long v) { return static_cast<int>(v > 2000000000LL ? 2000000000LL : v); };
    BAS.NSHLT = clamp(nshell);
    BAS.NBAS = clamp(nbas);
    BAS.NPRIMT = clamp(nprim);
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

void PIRNEL() {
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
        support::stop("INCREASE NBASM");
    }
    if (BAS.NSHLT > NSHLMX) {
        write_free(std::cout, {" NSHLT (", BAS.NSHLT, " ) > NSHLMX (", NSHLMX, " )"});
        support::stop("INCREASE NSHLMX");
    }
    if (BAS.NPRIMT > NPRIMX) {
        write_free(std::cout, {" NPRIM (", BAS.NPRIMT, " ) > NPRIMX (", NPRIMX, " )"});
        support::stop("INCREASE NPRIMX");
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
    support::stop();
}

}  // namespace pirnel
