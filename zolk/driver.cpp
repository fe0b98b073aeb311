// The transformation program's frame: options, system file, orbitals, overlap, Fock
// matrix, one-electron step, two-electron step, statistics and the energy check.
#include <cmath>
#include <iostream>
#include <string>

#include "support/format.h"
#include "support/frame.h"
#include "support/options.h"
#include "support/reports.h"
#include "support/stop.h"
#include "zolk/zolk.h"

namespace zolk {

RunData RUN;
Matrix W;

using support::write_format;
using support::write_free;

void reset_run() {
    RUN.NBAS = RUN.NOCC = 0;
    RUN.THRE1 = RUN.THRE2 = RUN.THRE3 = 1.0e-10;
    RUN.NORM = RUN.MONO = RUN.BIEL = true;
    RUN.INFORM = RUN.OUTFOR = RUN.DIAGFO = RUN.DIRECT = RUN.ALL = RUN.OVOV = false;
    RUN.DELETE = RUN.FREEZE = false;
    RUN.CMO.clear();
    RUN.SMAT.clear();
    RUN.FMO.clear();
    RUN.HMO.clear();
    std::fill(RUN.ORBEN, RUN.ORBEN + NBASM, 0.0);
    RUN.E0 = RUN.E1 = RUN.E2 = RUN.E1MO = RUN.E2MO = RUN.NHALF = RUN.NKEPT = 0.0;
    std::fill(RUN.H0, RUN.H0 + NBUL2, 0.0);
    W.clear();
}

int IMAP(int A, int B) {
    if (B == 1) return A == 1 ? 1 : 3;
    return A == 2 ? 2 : 4;
}

void RDINP() {
    RUN.THRE1 = RUN.THRE2 = RUN.THRE3 = 1.0e-10;
    RUN.NORM = RUN.MONO = RUN.BIEL = true;
    RUN.INFORM = RUN.OUTFOR = RUN.DIAGFO = RUN.DIRECT = RUN.ALL = RUN.OVOV = false;
    RUN.DELETE = RUN.FREEZE = false;

    support::OptionsFile file;
    if (!file.open("INPUT.ZOL")) {
        write_free(std::cout, {" NO FILE <INPUT.ZOL>, USING THE DEFAULT VALUES"});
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
            std::cout << " NO KEYWORD <*ZOL>, USING THE DEFAULT VALUES\n";
            return;
        }
        if (key == "*ZOL") break;
    }

    // 10 to the power -n, n read from the next line
    auto exponent = [&file]() {
        int n = 0;
        file.values().read(n);
        return std::pow(10.0, -static_cast<double>(n));
    };
    for (;;) {
        const Next n = file.next(6, key);
        if (n != Next::LINE) {
            file.close();
            if (n == Next::READ_ERROR) support::stop(" ERROR IN INPUT");
            std::cout << " YOU SHOULD TERMINATE THE BLOCK ZOL BY <*END> \n";
            return;
        }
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
            support::option_list_stop("*ZOL", {" INFORM", " OUTFOR", " DIAGFO", " THRESH", " NOMONO", " NOBIEL",
                                               " DIRECT", " ALL   ", " THRE1 ", " THRE2 ", " THRE3 ", " OVOV  ",
                                               " DELETE", " FREEZE"});
        }
    }
}

void MAIN() {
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
    RDINP();
    std::cout << '\n';
    support::TIMING(4);
    support::STAMP("ZOLK    ", 2);
}

}  // namespace zolk
