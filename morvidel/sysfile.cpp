// System file, expansion onto ghost centres, starting occupations, suite run script.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "morvidel/morvidel.h"
#include "support/format.h"
#include "support/stop.h"

namespace morvidel {

using support::write_format;
using support::write_free;

void write_file(const std::string& name, const std::string& text) {
    // Written under a scratch name and renamed when complete, so that a failed write
    // never leaves a file that looks whole.
    const std::string part = name + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (out) out << text;
        if (out) out.flush();
        if (!out) {
            std::remove(part.c_str());
            support::io_error("cannot write file " + name);
        }
    }
    if (std::rename(part.c_str(), name.c_str()) != 0) {
        std::remove(part.c_str());
        support::io_error("cannot create file " + name);
    }
}

namespace {

// A number too wide for its field comes out as asterisks, which no reader of the file
// can take back: such a value is refused before the file is written.
void refuse_unless_it_fits(const std::string& line, const std::string& what) {
    if (line.find_first_not_of(" 0123456789.-\n") != std::string::npos)
        support::stop(" SYSTEM.TESSO: " + what + " DOES NOT FIT ITS COLUMNS");
}

}  // namespace

void WRSYS() {
    const Molecule& m = MOL;
    std::ostringstream out;
    write_free(out, {m.NATOM});
    int shell0 = 0;  // shells of the atoms before
    int prim0 = 0;   // primitives of the atoms before
    for (int i = 1; i <= m.NATOM; ++i) {
        const std::string atom_line = support::format(
            "(I3,I6,3F20.12)", {m.IZ[i], m.NSH[i], m.XYZ[i][1], m.XYZ[i][2], m.XYZ[i][3]});
        refuse_unless_it_fits(atom_line, "THE POSITION OF ATOM " + std::to_string(i));
        out << atom_line;
        for (int l = 0; l <= m.LMAXAT[i]; ++l) {
            int p = prim0;  // running primitive index, restarted for each L
            for (int k = 1; k <= m.NSH[i]; ++k) {
                const int s = shell0 + k;
                if (m.LSH[s] == l) {
                    if (OPT.SLATER)
                        write_format(out, "(3I6)", {m.LSH[s], m.NPRIM[s], m.NQN[s]});
                    else
                        write_format(out, "(2I6)", {m.LSH[s], m.NPRIM[s]});
                    for (int q = p + 1; q <= p + m.NPRIM[s]; ++q) {
                        const std::string prim_line =
                            support::format("(F24.12,F20.12)", {m.EXPN[q], m.COEF[q]});
                        refuse_unless_it_fits(prim_line,
                                              "AN EXPONENT OR COEFFICIENT OF SHELL " +
                                                  std::to_string(k) + " ON ATOM " +
                                                  std::to_string(i));
                        out << prim_line;
                    }
                }
                p += m.NPRIM[s];
            }
        }
        for (int k = 1; k <= m.NSH[i]; ++k) prim0 += m.NPRIM[shell0 + k];
        shell0 += m.NSH[i];
    }
    write_file("SYSTEM.TESSO", out.str());
}

void expand_basis() {
    WRSYS();
    run_command("cp SYSTEM.TESSO SYSTEM.TESSO.TMP");

    Molecule& m = MOL;
    support::TextReader in;
    in.open_or_fail("SYSTEM.TESSO");
    int natom = 0;
    in.read(natom);
    int centre = 0;
    int prim = 0;
    for (int l = 1; l <= LMAX; ++l) m.NSHLL[l] = 0;
    // The model is rebuilt from the file: centre k carries shell k of the file.
    for (int i = 1; i <= natom; ++i) {
        int iz = 0, nsh = 0;
        double x[4] = {};
        in.read(iz, nsh, x[1], x[2], x[3]);
        if (nsh <= 0) support::stop(" no atoms without basis functions ");
        for (int k = 1; k <= nsh; ++k) {
            ++centre;
            if (centre > MXCENT)
                support::stop(" EXPAND: MORE THAN " + std::to_string(MXCENT) + " CENTRES");
            int l = 0, nprim = 0, nqn = 0;
            if (OPT.SLATER)
                in.read(l, nprim, nqn);
            else
                in.read(l, nprim);
            m.IZ[centre] = k == 1 ? iz : 0;
            m.NSH[centre] = 1;
            for (int c = 1; c <= 3; ++c) m.XYZ[centre][c] = x[c];
            m.LMAXAT[centre] = l;
            for (int ll = 1; ll <= LMAX; ++ll) m.NSHAL[centre][ll] = m.NPRAL[centre][ll] = 0;
            m.NSHAL[centre][l + 1] = 1;
            m.NPRAL[centre][l + 1] = nprim;
            m.LSH[centre] = l;
            m.NPRIM[centre] = nprim;
            m.NQN[centre] = nqn;
            ++m.NSHLL[l + 1];
            m.NPRML[l + 1][m.NSHLL[l + 1]] = nprim;
            for (int p = 1; p <= nprim; ++p) {
                ++prim;
                if (prim > NPRIMX) support::stop(" TOO MANY PRIMITIVES, ADJUST NPRIMX");
                in.read(m.EXPN[prim], m.COEF[prim]);
            }
        }
    }
    in.close();
    std::remove("SYSTEM.TESSO");
    m.NATOM = centre;
}

void write_guess() {
    const Molecule& m = MOL;
    // More doubly occupied orbitals than basis functions cannot be occupied, and the
    // lists would no longer have NBAS entries each.
    if (m.NOCC > m.NBAS)
        support::stop(" GUESS: " + std::to_string(m.NOCC) +
                      " DOUBLY OCCUPIED ORBITALS BUT ONLY " + std::to_string(m.NBAS) +
                      " BASIS FUNCTIONS");
    std::ostringstream out;
    out << "E\n";
    {
        std::vector<support::FmtItem> occ;
        for (int k = 1; k <= m.NBAS; ++k) occ.emplace_back(k <= m.NOCC ? 2 : 0);
        write_format(out, "(20I2)", occ);
    }
    {
        std::vector<support::FmtItem> two(m.NBAS, support::FmtItem(2));
        write_format(out, "(20I2)", two);
    }
    write_file("GUESS", out.str());
    std::cout << "\n dumped simple starting vector on file <GUESS> \n\n";
}

void MKSCRT() {
    std::cout << " WE ARE DUMPING THE TESSO SCRIPT TO <script_tesso>\n";
    write_file("script_tesso",
               ":\n"
               " pirnel_mol | tee pirnel.output\n"
               " kiv_mol | tee kiv_mol.output | grep 'ITER '\n"
               " exit\n");
}

void NOTYET() { std::cout << " not yet finished, work harder \n"; }

}  // namespace morvidel
