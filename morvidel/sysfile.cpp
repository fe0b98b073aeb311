// System file, expansion onto ghost centres, starting occupations, suite run script.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "morvidel/morvidel.h"
#include "support/format.h"
#include "support/result_file.h"
#include "support/scf_files.h"
#include "support/system_file.h"
#include "support/stop.h"

namespace morvidel {

using support::write_free;

namespace {

// The system file of the model: per atom its shells grouped by L, each L pass walking
// the atom's shells in input order with a primitive index restarted at the atom's first.
support::SystemFile& system_of_model() {
    static support::SystemFile sys;
    const Molecule& m = MOL;
    sys.clear();
    sys.SLATER = OPT.SLATER;
    int shell0 = 0;  // shells of the atoms before
    int prim0 = 0;   // primitives of the atoms before
    for (int i = 1; i <= m.NATOM; ++i) {
        sys.add_atom(m.IZ[i], m.XYZ[i][1], m.XYZ[i][2], m.XYZ[i][3]);
        for (int l = 0; l <= m.LMAXAT[i]; ++l) {
            int p = prim0;
            for (int k = 1; k <= m.NSH[i]; ++k) {
                const int s = shell0 + k;
                if (m.LSH[s] == l) {
                    sys.add_shell(m.LSH[s], m.NPRIM[s], m.NQN[s]);
                    for (int q = p + 1; q <= p + m.NPRIM[s]; ++q)
                        sys.add_primitive(m.EXPN[q], m.COEF[q]);
                }
                p += m.NPRIM[s];
            }
        }
        for (int k = 1; k <= m.NSH[i]; ++k) prim0 += m.NPRIM[shell0 + k];
        shell0 += m.NSH[i];
    }
    return sys;
}

}  // namespace

void WRSYS() { support::write_system_file("SYSTEM.TESSO", system_of_model()); }

void expand_basis() {
    WRSYS();
    // the copy is a new file: never written through a link of that name
    support::note_result_file("SYSTEM.TESSO.TMP");
    support::copy_file("SYSTEM.TESSO", "SYSTEM.TESSO.TMP");

    Molecule& m = MOL;
    static support::SystemFile sys;
    {
        support::TextReader in;
        in.open_or_fail("SYSTEM.TESSO");
        support::read_system_file(in, sys);
    }
    int centre = 0;
    for (int l = 1; l <= LMAX; ++l) m.NSHLL[l] = 0;
    if (sys.NPRIMT > NPRIMX) support::stop(" TOO MANY PRIMITIVES, ADJUST NPRIMX");
    // The model is rebuilt from the file: centre k carries shell k of the file.
    for (int i = 0; i < sys.NATOM; ++i) {
        const support::SystemAtom& at = sys.atom[i];
        if (at.NSH <= 0) support::stop(" no atoms without basis functions ");
        for (int k = 0; k < at.NSH; ++k) {
            ++centre;
            if (centre > MXCENT)
                support::stop(" EXPAND: MORE THAN " + std::to_string(MXCENT) + " CENTRES");
            const support::SystemShell& sh = sys.shell[at.first_shell + k];
            const int l = sh.L, nprim = sh.NPRIM;
            if (l >= LMAX)
                support::stop(" LMAX TOO HIGH ", too_high(l, "shell " + std::to_string(k + 1) + " of atom " +
                                                             std::to_string(i + 1) + " in SYSTEM.TESSO"));
            m.IZ[centre] = k == 0 ? at.IZ : 0;
            m.NSH[centre] = 1;
            for (int c = 1; c <= 3; ++c) m.XYZ[centre][c] = at.XYZ[c - 1];
            m.LMAXAT[centre] = l;
            for (int ll = 1; ll <= LMAX; ++ll) m.NSHAL[centre][ll] = m.NPRAL[centre][ll] = 0;
            m.NSHAL[centre][l + 1] = 1;
            m.NPRAL[centre][l + 1] = nprim;
            m.LSH[centre] = l;
            m.NPRIM[centre] = nprim;
            m.NQN[centre] = OPT.SLATER ? sh.NQN : 0;
            ++m.NSHLL[l + 1];
            m.NPRML[l + 1][m.NSHLL[l + 1]] = nprim;
            for (int p = 0; p < nprim; ++p) {
                m.EXPN[sh.first_prim + p + 1] = sys.EXPN[sh.first_prim + p];
                m.COEF[sh.first_prim + p + 1] = sys.COEF[sh.first_prim + p];
            }
        }
    }
    std::remove("SYSTEM.TESSO");
    m.NATOM = centre;
}

void restore_unexpanded() {
    if (std::rename("SYSTEM.TESSO.TMP", "SYSTEM.TESSO") != 0)
        support::io_error(std::string("cannot move SYSTEM.TESSO.TMP back to SYSTEM.TESSO (") + std::strerror(errno) +
                          ")");
}

void write_guess() {
    const Molecule& m = MOL;
    // More doubly occupied orbitals than basis functions cannot be occupied, and the
    // lists would no longer have NBAS entries each.
    if (m.NOCC > m.NBAS)
        support::stop(" GUESS: " + std::to_string(m.NOCC) +
                      " DOUBLY OCCUPIED ORBITALS BUT ONLY " + std::to_string(m.NBAS) +
                      " BASIS FUNCTIONS");
    support::write_guess("GUESS", m.NBAS, m.NOCC);
    std::cout << "\n dumped simple starting vector on file <GUESS> \n\n";
}

void MKSCRT() {
    std::cout << " WE ARE DUMPING THE TESSO SCRIPT TO <script_tesso>\n";
    support::write_result_file("script_tesso",
               ":\n"
               " pirnel_mol | tee pirnel.output\n"
               " kiv_mol | tee kiv_mol.output | grep 'ITER '\n"
               " exit\n");
}

void NOTYET() { std::cout << " not yet finished, work harder \n"; }

}  // namespace morvidel
