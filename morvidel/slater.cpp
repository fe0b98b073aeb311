// Slater-orbital route: the molecule in Slater-type shells from standard input, and the
// input file and run script of the Slater-orbital code SMILES.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

#include "morvidel/morvidel.h"
#include "morvidel/packages.h"
#include "support/format.h"
#include "support/stop.h"

namespace morvidel {
namespace {

// Where the outside tools of the Slater route are installed.
constexpr const char* TOOLDIR = "$HOME/smiles";

constexpr int ZMAX = NELEM - 1;  // uranium
constexpr int LTOP = LMAX - 1;   // g shells
// LLETTERS - 1 is the highest index the reader may use into SHLLET for a letter; the model's own
// limit is LTOP.
constexpr int LLETTERS = sizeof(SHLLET) - 1;  // shell letters S ... L

// Taking long long lets one helper print both int values and the electron count.
std::string num(long long v) { return std::to_string(v); }

[[noreturn]] void l_out_of_range(int atom, int shell, int l) {
    support::stop(" ATOM " + num(atom) + ", SHELL " + num(shell) + ": L = " + num(l) +
                  " IS OUTSIDE THE RANGE 0 TO " + num(LTOP) + " (S TO G SHELLS)");
}

void write_smiles_input(std::ostream& out) {
    out << " &DATOS\n"
        << " TITLE='TESSO' \n"
        << " PROJECTNAME='TESSO'\n"
        << " LGEOMFIX=T \n"
        << " LTESSO=T\n"
        << " &END\n";
    // The atom count, then one line per atom with its coordinates in bohr, its nuclear charge and
    // its number.
    support::write_format(out, "(I5)", {MOL.NATOM});
    for (int i = 1; i <= MOL.NATOM; ++i)
        support::write_format(out, "(3F20.12,2I6)",
                              {MOL.XYZ[i][1], MOL.XYZ[i][2], MOL.XYZ[i][3], MOL.IZ[i], i});
    // Per atom the shells grouped by L, in input order within one L; shell k owns
    // primitive k.
    int first = 1;
    // first and last bound atom i's shells in the molecule-wide numbering; an atom without shells
    // gives last = first - 1 and an empty range.
    for (int i = 1; i <= MOL.NATOM; ++i) {
        const int last = first + MOL.NSH[i] - 1;
        // Scanning the atom's shells once per L from 0 to LMAXAT[i] groups them by L, e.g. shells
        // p, s, p come out as s, p, p; every line ends with OPT.NGAUSS.
        for (int l = 0; l <= MOL.LMAXAT[i]; ++l)
            for (int k = first; k <= last; ++k)
                if (MOL.LSH[k] == l)
                    support::write_format(out, "(3I6,F20.12,I6)",
                                          {i, MOL.NQN[k], l, MOL.EXPN[k], OPT.NGAUSS});
        first = last + 1;
    }
}

void write_smiles_script(std::ostream& out) {
    // TOOLDIR is written unexpanded, so the shell running the script resolves $HOME.
    const std::string dir = TOOLDIR;
    out << ":\n"
        << " " << dir << "/sorvu_mol < SMILES.input | tee smiles.output\n"
        << " " << dir << "/kiv_mol | tee kiv_smiles.output | grep ITER \n";
}

}  // namespace

void RDMOLS() {
    using support::write_format;
    using support::write_free;
    auto& in = molecule_input();
    std::ostream& lst = std::cout;

    write_free(lst, {" READING INFORMATION ON MOLECULE"});
    write_free(lst, {"  --- SLATER orbitals --- "});
    int natom = 0;
    in.read(natom);
    // The same words as the Gaussian reader for the same faults.
    if (natom < 0) support::stop(" NUMBER OF ATOMS " + num(natom) + " IS NEGATIVE");
    if (natom > NATMX)
        support::stop(" TOO MANY ATOMS: " + num(natom) + ", THE MAXIMUM IS " + num(NATMX) +
                      " (NATMX)");
    // Unlike the Gaussian reader, NATOM takes the full count before any atom is read.
    MOL.NATOM = natom;
    MOL.NSHL = 0;
    MOL.NBAS = 0;
    // P collects the nuclear-charge-weighted coordinate sum in bohr, as in the Gaussian reader.
    MOL.P[1] = MOL.P[2] = MOL.P[3] = 0.0;

    for (int i = 1; i <= MOL.NATOM; ++i) {
        MOL.LMAXAT[i] = 0;
        int iz = 0, nsh = 0;
        double x = 0.0, y = 0.0, z = 0.0;
        in.read(iz, nsh, x, y, z);
        // ZMAX keeps ELSYMB[iz] inside the element table.
        if (iz < 0 || iz > ZMAX)
            support::stop(" ATOM " + num(i) + ": NUCLEAR CHARGE " + num(iz) +
                          " IS OUTSIDE THE RANGE 0 TO " + num(ZMAX));
        if (nsh < 0)
            support::stop(" ATOM " + num(i) + ": NUMBER OF SHELLS " + num(nsh) +
                          " IS NEGATIVE");
        // Dividing by BOHR turns input angstrom into bohr; the listing multiplies back for its
        // angstrom line.
        if (OPT.ANGSTR) {
            x /= MOL.BOHR;
            y /= MOL.BOHR;
            z /= MOL.BOHR;
        }
        MOL.IZ[i] = iz;
        MOL.NSH[i] = nsh;
        MOL.XYZ[i][1] = x;
        MOL.XYZ[i][2] = y;
        MOL.XYZ[i][3] = z;
        MOL.P[1] += iz * x;
        MOL.P[2] += iz * y;
        MOL.P[3] += iz * z;

        lst << '\n';
        write_format(lst, "(' ATOM ',I3,' : ',A2,' AT ',3F12.6,' (A.U.)')",
                     {i, ELSYMB[iz], x, y, z});
        write_format(lst, "(18X,3F12.6,' (ANGSTROM)')",
                     {x * MOL.BOHR, y * MOL.BOHR, z * MOL.BOHR});
        lst << '\n';

        for (int s = 1; s <= nsh; ++s) {
            ++MOL.NSHL;
            // NSHL is raised first, so the stop names the count NSHLMX + 1.
            if (MOL.NSHL > NSHLMX)
                support::stop(" TOO MANY SHELLS, INCREASE NSHLMX ",
                              beyond_limit(MOL.NSHL, "shells", "shell " + num(s) + " of atom " + num(i), NSHLMX));
            int l = 0, n = 0;
            double zeta = 0.0;
            in.read(l, n, zeta);
            // L >= n is reported for every L that has a letter; the model itself holds
            // s to g shells only.
            if (l < 0 || l > LLETTERS - 1) l_out_of_range(i, s, l);
            const std::string letter(1, SHLLET[l]);
            // The principal quantum number must exceed L: 2p (n = 2, L = 1) passes, 1p (n = 1, L =
            // 1) stops.
            if (l >= n) {
                write_format(lst, "(' you asked for a ',I1,A1,' - SHELL WITH EXPONENT ',F20.12)",
                             {n, letter, zeta});
                write_free(lst, {" that means L >= N, which is impossible "});
                write_free(lst, {" check your basis set "});
                support::stop("ERROR in input ");
            }
            if (l > LTOP) l_out_of_range(i, s, l);
            // Each Slater shell holds one primitive stored at the shell's own index k, so EXPN,
            // NQN, LSH and NPRIM share one numbering.
            const int k = MOL.NSHL;  // shell k owns primitive k
            MOL.NPRIM[k] = 1;
            MOL.LSH[k] = l;
            MOL.NQN[k] = n;
            MOL.EXPN[k] = zeta;
            // COEF is set to zero; NORMSH is not called on this route.
            MOL.COEF[k] = 0.0;
            // NPRTOT follows NSHL since every shell holds exactly one primitive.
            MOL.NPRTOT = k;
            if (l > MOL.LMAXAT[i]) MOL.LMAXAT[i] = l;
            MOL.NBAS += 2 * l + 1;  // Slater shells are always spherical
            write_format(lst, "(' ',I1,A1,' - SHELL WITH EXPONENT ',F20.12)", {n, letter, zeta});
        }
    }

    lst << '\n';
    write_free(lst, {" CHARGE OF THE MOLECULE: ", MOL.CHARGE});
    int zsum = 0;
    for (int i = 1; i <= MOL.NATOM; ++i) zsum += MOL.IZ[i];
    // Any charge the keyword block accepts, without overflow of the electron count.
    const long long nelec = static_cast<long long>(zsum) - MOL.CHARGE;
    lst << '\n';
    write_free(lst, {" TOTAL NUMBER OF ELECTRONS IN THE MOLECULE:", nelec});
    lst << '\n';
    // A charge above the nuclear sum, e.g. charge 3 with nuclear charges summing to 2, gives -1
    // electrons and stops.
    if (nelec < 0)
        support::stop(" NUMBER OF ELECTRONS " + num(nelec) + " IS NEGATIVE: THE CHARGE " +
                      num(MOL.CHARGE) + " EXCEEDS THE SUM OF THE NUCLEAR CHARGES " + num(zsum));
    if (nelec > INT32_MAX)
        support::stop(" NUMBER OF ELECTRONS " + num(nelec) + " IS BEYOND " + num(INT32_MAX) +
                      ": THE CHARGE " + num(MOL.CHARGE) + " IS TOO NEGATIVE");
    MOL.NELEC = static_cast<int>(nelec);
    // Only even counts pass, so NOCC = NELEC / 2 covers every electron.
    if (MOL.NELEC % 2 == 1)
        support::stop(" NO OPEN SHELLS ALLOWED FOR THE MOMENT ?",
                      "odd electron count " + num(nelec) + " (nuclear charges " + num(zsum) + ", charge " +
                          num(MOL.CHARGE) + "): the suite treats closed shells only");
    MOL.NOCC = MOL.NELEC / 2;

    lst << "\n\n";
    write_format(lst, "('  TOTAL NUMBER OF BASIS FUNCTIONS : ',I5)", {MOL.NBAS});
    lst << "\n\n";
    write_free(lst, {});
    // Too many basis functions only warn; the run continues.
    if (MOL.NBAS > NBASM) {
        const std::string rule = " " + std::string(79, '=');
        lst << rule << "\n\n";
        write_format(lst, "(' WARNING: NBAS > NBASM (defined in param) ',2I6)",
                     {MOL.NBAS, NBASM});
        lst << '\n' << rule << "\n\n\n";
    }

    // The rotation, when asked for, comes after P and all coordinates are complete.
    if (OPT.EULER) ROTMOL();
}

void write_smiles_files() {
    using support::write_free;
    std::ostream& lst = std::cout;
    write_free(lst, {" writing input for the SMILES code "});
    // Each file is created and committed separately: a stop while writing the script leaves
    // SMILES.input already in place.
    write_package_file("SMILES.input", write_smiles_input);
    write_free(lst, {" writing script for the SMILES code "});
    write_package_file("script_smiles", write_smiles_script);
}

}  // namespace morvidel
