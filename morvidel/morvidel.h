#pragma once
// Routines of the input generator morvidel.
#include <string>

#include "morvidel/model.h"
#include "support/textio.h"

namespace morvidel {

// Driver and keyword block.
void MORVID();   // the program
void RDKEYW();   // keyword block of INPUT.MRV into OPT (and MOL.CHARGE)

// Molecule input. Both readers take their input from molecule_input(), which MORVID
// attaches to standard input (tests attach a string stream).
support::TextReader& molecule_input();
void FACTAB();                        // fills FAC
void RDMOLG();                        // Gaussian basis from molecule_input() into MOL
void NORMSH(int& ISHELL, int& IFIRST);  // normalises one contracted shell in place
void RDMOLS();                        // Slater basis
void write_smiles_files();            // SMILES.input, script_smiles of the Slater molecule
// The reason of a stop at a build limit: "601 primitives at primitive 1 of shell 3 of
// atom 2; morvidel takes at most 600".
std::string beyond_limit(int count, const char* what, const std::string& at, int limit);
// The reason of the stop at an L beyond the largest: "L = 5 at shell 1 of atom 2; morvidel
// takes at most L = 4 (g functions)".
std::string too_high(int l, const std::string& at);

// System file, expansion, starting occupations, suite run script.
void WRSYS();          // SYSTEM.TESSO from MOL (shells grouped by L per atom)
void expand_basis();   // one centre per shell (option EXPAND); the unexpanded SYSTEM.TESSO.TMP
void restore_unexpanded();  // SYSTEM.TESSO.TMP moved back over SYSTEM.TESSO
void write_guess();    // GUESS from MOL.NBAS and MOL.NOCC
void MKSCRT();         // script_tesso
void NOTYET();

// Geometry.
void EULMAT(double& alpha, double& beta, double& gamma, Mat3& rot);
void ROTMOL();
void DISTAB();

// Outside packages; unit is the unit number the driver hands over (34).
void MKDALT(int& unit);  // DALTON.INP, MOLECULE.INP, script_dalton / script_tesso
void MKGAMS(int& unit);  // GAMESS.inp, gamess_script
void MKMOLP(int& unit);  // MOLPRO.inp or MOLDFT.inp (OPT.EXTDFT), molpro_script
void MKGAUS(int& unit);  // Gaussian.inp, gaussian_script

}  // namespace morvidel
