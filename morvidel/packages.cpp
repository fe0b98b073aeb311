// Inputs and run scripts for GAMESS, MOLPRO and GAUSSIAN, and the file helpers of all
// outside-package writers. Shells are written atom by atom in input order.
#include "morvidel/packages.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "morvidel/morvidel.h"
#include "support/format.h"
#include "support/stop.h"

namespace morvidel {

void package_heading(const char* title, int blank_lines) {
    support::write_free(std::cout, {});
    support::write_free(std::cout, {title});
    support::write_free(std::cout, {" =========================== "});
    for (int k = 0; k < blank_lines; ++k) support::write_free(std::cout, {});
}

std::string element_label(int iz, int count) {
    // A blank second character marks a one-letter symbol, so a symbol stored as "C " yields "C"
    // and a two-letter one keeps both letters; the count follows with no padding, e.g. "C3".
    const std::string sym(ELSYMB[iz], static_cast<size_t>(ELSYMB[iz][1] == ' ' ? 1 : 2));
    // The stop keeps two-letter labels to at most four characters; one-letter symbols may take any
    // count.
    if (sym.size() == 2 && count > 99) support::stop(" 2 LETTERS AND 3 DIGITS FOR THE NUMBER");
    return sym + std::to_string(count);
}

namespace {

using support::FmtItem;
using support::write_format;
using support::write_free;

std::string letter(int l) { return std::string(1, SHLLET[l]); }

// Layout of a MOLPRO shell of k primitives, k = 2..99: the exponent line and the
// coefficient line ("C,1." and k, then k values).
std::string molpro_exponent_layout(int k) {
    return "(A1,',',I2.2," + std::to_string(k) + "(',',E19.12),';')";
}
std::string molpro_coefficient_layout(int k) {
    // I1 below ten and I2 from ten on print k with no leading blank, so k = 3 gives a line
    // starting "C,1.3," and k = 12 one starting "C,1.12,".
    return std::string("('C,1.',") + (k < 10 ? "I1," : "I2,") + std::to_string(k) +
           "(',',E19.12),';')";
}

// Atom numbers, primitive counts and the occupied orbitals of the DFT step have two
// digits in the MOLPRO input.
constexpr int MOLPRO_MAXFIELD = 99;

}  // namespace

void MKGAMS(int& unit) {
    (void)unit;  // every file gets a stream of its own
    package_heading("   GAMESS INPUT GENERATOR ", 3);
    // ELMARK is cleared for every element present so the labels restart at 1, e.g. C1, C2 for two
    // carbons, whatever counts an earlier writer left.
    for (int i = 1; i <= MOL.NATOM; ++i) MOL.ELMARK[MOL.IZ[i]] = 0;

    // The file is kept only if the whole lambda returns; a stop from element_label leaves no
    // GAMESS.inp.
    write_package_file("GAMESS.inp", [](std::ostream& out) {
        out << " $CONTRL SCFTYP=RHF RUNTYP=ENERGY COORD=UNIQUE\n";
        // SIXD keeps GAMESS's Cartesian functions; otherwise ISPHER=1 selects spherical ones, the
        // same choice RDMOLG used when counting NBAS.
        if (OPT.SIXD) out << " UNITS=BOHR NOSYM=1 INTTYP=HONDO\n";
        else out << " UNITS=BOHR NOSYM=1 ISPHER=1 INTTYP=HONDO\n";
        out << " ITOL=30 ICUT=30 $END\n"
            << " $GUESS  GUESS=HCORE $END\n"
            << " $SCF NCONV=9 $END\n"
            << " $DATA\n"
            << "morvidel_mol generated input for molecule \n"
            << "C1\n";
        // s and p walk shells and primitives in storage order, which is atom order because RDMOLG
        // appends them atom by atom.
        int s = 0;
        int p = 0;
        for (int i = 1; i <= MOL.NATOM; ++i) {
            const int iz = MOL.IZ[i];
            ++MOL.ELMARK[iz];
            std::string label = element_label(iz, MOL.ELMARK[iz]);
            // The label is padded to ten columns before the nuclear charge.
            label.resize(10, ' ');
            write_format(out, "(A,F10.4,3F17.10)",
                         {label, static_cast<double>(iz), MOL.XYZ[i][1], MOL.XYZ[i][2],
                          MOL.XYZ[i][3]});
            for (int k = 1; k <= MOL.NSH[i]; ++k) {
                ++s;
                write_format(out, "(8X,A1,I10)", {letter(MOL.LSH[s]), MOL.NPRIM[s]});
                for (int j = 1; j <= MOL.NPRIM[s]; ++j) {
                    ++p;
                    // j restarts at 1 in each shell while p indexes EXPN and COEF across the
                    // molecule.
                    write_format(out, "(10X,I4,2F22.12)", {j, MOL.EXPN[p], MOL.COEF[p]});
                }
            }
            write_free(out, {});
        }
        out << " $END\n";
    });

    // The script is a second file, committed on its own after GAMESS.inp.
    write_package_file("gamess_script", [](std::ostream& out) {
        out << ":\n"
            << "GAMSCR=\"$TMPDIR\"\n"
            << " rm $GAMSCR/GAMESS.* \n"
            << " rungms GAMESS | tee gamess.output | grep FINAL\n"
            << " cp $GAMSCR/GAMESS.PUNCH GAMESS.PUNCH\n"
            << " cp $GAMSCR/GAMESS.DICTNRY GAMESS.DICTNRY\n"
            << " cp $GAMSCR/GAMESS.dat GAMESS.dat\n"
            << " rm $GAMSCR/GAMESS.*\n";
    });
}

void MKMOLP(int& unit) {
    (void)unit;
    std::ostream& lst = std::cout;
    package_heading("   MOLPRO INPUT GENERATOR ", 2);
    if (OPT.EXTDFT) {
        write_free(lst, {" preparing input for the external DFT TESSO/MOLPRO "});
        write_free(lst, {" default functional: LDA "});
        write_free(lst, {" for others please update the file MOLDFT.inp "});
        write_free(lst, {});
    }

    // Refuse what the two-digit fields of the input cannot carry before the file is
    // opened: atom numbers, primitives of a shell, occupied orbitals of the DFT step.
    const std::string why = " MOLPRO INPUT: ";
    if (MOL.NATOM > MOLPRO_MAXFIELD)
        support::stop(why + std::to_string(MOL.NATOM) + " CENTRES; ATOM NUMBERS ABOVE " +
                      std::to_string(MOLPRO_MAXFIELD) + " DO NOT FIT ITS FIELDS");
    {
        // s counts shells across atoms in storage order, so NPRIM[s] belongs to shell k of atom i.
        int s = 0;
        for (int i = 1; i <= MOL.NATOM; ++i)
            for (int k = 1; k <= MOL.NSH[i]; ++k) {
                ++s;
                if (MOL.NPRIM[s] > MOLPRO_MAXFIELD)
                    support::stop(why + "SHELL " + std::to_string(k) + " OF ATOM " +
                                  std::to_string(i) + " HAS " + std::to_string(MOL.NPRIM[s]) +
                                  " PRIMITIVES; A MOLPRO SHELL TAKES AT MOST " +
                                  std::to_string(MOLPRO_MAXFIELD));
            }
    }
    // NOCC is limited only with EXTDFT, since only the DFT section writes it in a two-digit field;
    // the wf line uses I4 for 2*NOCC.
    if (OPT.EXTDFT && MOL.NOCC > MOLPRO_MAXFIELD)
        support::stop(why + std::to_string(MOL.NOCC) +
                      " DOUBLY OCCUPIED ORBITALS; THE DFT INPUT TAKES AT MOST " +
                      std::to_string(MOLPRO_MAXFIELD));

    const std::string name = OPT.EXTDFT ? "MOLDFT.inp" : "MOLPRO.inp";
    write_package_file(name, [](std::ostream& out) {
        out << "***, MOLPRO input generated by TESSO\n\n";
        if (OPT.SIXD) write_free(out, {" CARTESIAN"});
        out << "BASIS\n";
        std::vector<FmtItem> items;
        // One line holds at most a letter, an atom number and 99 exponents, the limits checked
        // above.
        items.reserve(2 + MOLPRO_MAXFIELD);
        int s = 0;
        int p = 0;
        for (int i = 1; i <= MOL.NATOM; ++i) {
            for (int kk = 1; kk <= MOL.NSH[i]; ++kk) {
                ++s;
                const int k = MOL.NPRIM[s];
                const std::string l = letter(MOL.LSH[s]);
                // A single-primitive shell gets only its exponent line, with no coefficient line.
                if (k == 1) {
                    ++p;
                    write_format(out, "(A1,',',I2,',',E15.8,';')", {l, i, MOL.EXPN[p]});
                    continue;
                }
                // p is advanced only after both lines, so EXPN[p+j] and COEF[p+j] address the same
                // k primitives.
                items.assign({FmtItem(l), FmtItem(i)});
                for (int j = 1; j <= k; ++j) items.emplace_back(MOL.EXPN[p + j]);
                write_format(out, molpro_exponent_layout(k), items);
                items.assign({FmtItem(k)});
                for (int j = 1; j <= k; ++j) items.emplace_back(MOL.COEF[p + j]);
                write_format(out, molpro_coefficient_layout(k), items);
                p += k;
            }
        }
        out << "END\n\ngprint,basis\n\n\n";

        out << "\nGEOMTYP=XYZ\n\n";
        // EXTDFT adds nosym to the geometry block.
        out << (OPT.EXTDFT ? "geometry={nosym;\n" : "geometry={\n");
        write_format(out, "(I4)", {MOL.NATOM});
        out << "generated by TESSO\n";
        // Coordinates are held in bohr; multiplying by BOHR writes them in angstrom.
        const double b = MOL.BOHR;
        for (int i = 1; i <= MOL.NATOM; ++i) {
            const int iz = MOL.IZ[i];
            const std::string sym(ELSYMB[iz], static_cast<size_t>(ELSLEN[iz]));
            // I1 or I2 by the atom number keeps the label free of blanks, e.g. "C7" and "C12";
            // atom numbers were limited to 99 above.
            write_format(out, i < 10 ? "(A,I1,3(',',E19.12))" : "(A,I2,3(',',E19.12))",
                         {sym, i, MOL.XYZ[i][1] * b, MOL.XYZ[i][2] * b, MOL.XYZ[i][3] * b});
        }

        if (!OPT.EXTDFT) {
            out << "}\n\nrhf;\n";
            // wf takes the electron count, twice the doubly occupied orbitals.
            write_format(out, "('wf,',I4,';')", {2 * MOL.NOCC});
            out << "\n---\n";
            return;
        }
        out << "}\n\nmatrop\nread,orb,orb\ninclude,VEC.TMP\nsave,orb,2200.1,orbitals\n";
        // The density is built from the first NOCC orbitals, in the two-digit field checked above.
        write_format(out, "('dens,densu,orb,',I2)", {MOL.NOCC});
        out << "save,densu,2200.2,density\n"
            << "\n"
            << "dft,lda;\n"
            << "density,2200.2;\n"
            << "potential,2900.1\n"
            << "\n"
            << "matrop\n"
            << "load,densu,den,2200.2\n"
            << "coul,cc,densu\n"
            << "exch,ex,densu\n"
            << "trace,ccoul,cc,densu\n"
            << "trace,eexch,ex,densu\n"
            << "load,dftp,triang,2900.1\n"
            << "load,h01,h01\n"
            << "add,gorch,h01,2.,cc,dftp\n"
            << "write,gorch,gorch.mat,erase\n"
            << "\n"
            << "table,ccoul,eexch,dftfun\n"
            << "save,dftfun.tmp,new\n"
            << "\n"
            << "ks,lda;\n"
            << "orbitals,2200.1\n";
        write_format(out, "('wf,',I4,';')", {2 * MOL.NOCC});
        out << "maxit,4;\n---\n";
    });

    write_package_file("molpro_script", [](std::ostream& out) {
        out << ":\n molpro < MOLPRO.inp | tee MOLPRO.output \n";
    });
}

void MKGAUS(int& unit) {
    (void)unit;
    package_heading("   GAUSSIAN INPUT GENERATOR  ", 2);

    write_package_file("Gaussian.inp", [](std::ostream& out) {
        out << "$ RunGauss\n";
        // 6d 10f or 5d 7f follows SIXD, as in the other writers.
        if (OPT.SIXD) out << "#P RHF/gen 6d 10f scf=tight pop=full nosymm \n";
        else out << "#P RHF/gen 5d 7f scf=tight pop=full nosymm \n";
        out << "\nGAUSSIAN input generated by TESSO\n\n";
        // The charge is followed by multiplicity 1, a closed shell as the molecule reader already
        // required.
        write_format(out, "(I4,'  1')", {MOL.CHARGE});
        const double b = MOL.BOHR;
        for (int i = 1; i <= MOL.NATOM; ++i)
            write_format(out, "(A2,3E17.8)",
                         {ELSYMB[MOL.IZ[i]], MOL.XYZ[i][1] * b, MOL.XYZ[i][2] * b,
                          MOL.XYZ[i][3] * b});
        write_free(out, {});
        int s = 0;
        int p = 0;
        for (int i = 1; i <= MOL.NATOM; ++i) {
            // Each centre's basis block opens with its atom number and 0 and closes with the
            // "****" line below.
            write_free(out, {i, "  0"});
            for (int k = 1; k <= MOL.NSH[i]; ++k) {
                ++s;
                // Shell letter, primitive count and a scale factor of 1.
                write_free(out, {letter(MOL.LSH[s]), MOL.NPRIM[s], "  1."});
                for (int j = 1; j <= MOL.NPRIM[s]; ++j) {
                    ++p;
                    write_format(out, "(2E20.12)", {MOL.EXPN[p], MOL.COEF[p]});
                }
            }
            write_free(out, {"****"});
        }
        write_free(out, {});
    });

    write_package_file("gaussian_script", [](std::ostream& out) {
        out << ":\n rung98 Gaussian.inp Gaussian.out \n";
    });
}

}  // namespace morvidel
