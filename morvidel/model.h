#pragma once
// The input generator's shared state: the options of the keyword block and the
// molecule model. One static instance of each; every routine of the generator reads
// and writes them, and tests reset them with reset_options() / reset_model().
//
// Index conventions (the same everywhere in this program):
//   - atoms (centres) 1..NATOM, shells 1..NSHL, primitives 1..: 1-based, slot 0 unused;
//   - position components 1..3 (x, y, z): XYZ[i][1..3], slot 0 unused;
//   - a per-L slot is L+1 (1..5) for L = 0..4; LSH and LMAXAT hold L itself (0-based);
//   - element arrays (ELSYMB, ELSLEN, ELMARK) are indexed by the nuclear charge 0..92.
#include <cstdint>

#include "support/param.h"

namespace morvidel {

using support::LMAX;    // 5 angular-momentum slots, L = 0..4
using support::NATMX;   // 66 atoms on input
using support::NBASM;   // 200 basis functions (warning only in the generator)
using support::NPRIMX;  // 600 primitives
using support::NSHLMX;  // 400 shells

// Centres the model can hold. The expansion onto ghost centres makes one centre per
// shell, so the centre arrays are sized by the shell limit; the readers still refuse
// more than NATMX atoms on input.
inline constexpr int MXCENT = NSHLMX;
// Elements known to the tables: nuclear charge 0 (ghost centre "XX") to 92 (U).
inline constexpr int NELEM = 93;

// 3 x 3 matrix stored by columns with a 1-based (i, j) accessor (the rotation matrix).
struct Mat3 {
    double a[9] = {};
    double& operator()(int i, int j) { return a[(j - 1) * 3 + (i - 1)]; }
    double operator()(int i, int j) const { return a[(j - 1) * 3 + (i - 1)]; }
};

// Options of the keyword block "*INP ... *END" in INPUT.MRV (defaults as set by
// reset_options(), which RDKEYW calls first). The molecular charge lives in the
// molecule model (MOL.CHARGE).
struct Options {
    bool TESSO = false;   // "TESSO ": the suite's own route
    bool DALTON = false;  // DALTON SCF input
    bool GAMESS = false;
    bool MOLPRO = false;  // MOLPRO RHF input
    bool GAUSSI = false;
    bool EXTDFT = false;  // DFT variant of the MOLPRO input (MOLDFT.inp) while set
    bool ANGSTR = false;  // ANGSTR / ATOMIC: input positions in angstrom
    bool SIXD = false;    // "6 D   " / "5 D   ": cartesian d and f (6d, 10f)
    bool EXPAND = false;  // one shell per centre
    bool EULER = false;   // "EULER ": turn the molecule
    double EALPHA = 0.0;  // Euler angles (degrees as read; radians after EULMAT)
    double EBETA = 0.0;
    double EGAMMA = 0.0;
    bool SLATER = false;  // Slater-orbital route
    int NGAUSS = 0;       // Gaussians per Slater function (SLATER value)
    bool TESINT = true;   // integrals by the suite's own program ...
    bool DALTIN = false;  // ... or by DALTON; exactly one of the two is on
    bool VELDIS = false;  // accepted, no effect
};

// The molecule model, filled by RDMOLG (Gaussian basis) or RDMOLS (Slater basis),
// turned by ROTMOL, rebuilt by the expansion onto ghost centres.
struct Molecule {
    // Scalars.
    int NATOM = 0;   // atoms (centres)
    int NSHL = 0;    // shells of the molecule; running shell index while reading
    int NBAS = 0;    // basis functions: 2L+1 per shell, (L+1)(L+2)/2 under "6 D"
    int NELEC = 0;   // electrons: sum of IZ minus CHARGE
    int NOCC = 0;    // doubly occupied orbitals, NELEC/2
    int LLMAX = 0;   // highest L + 1 in the molecule
    int CHARGE = 0;  // molecular charge (keyword CHARGE)
    int NPRTOT = 0;  // primitives of the molecule (running count while reading)
    double P[4] = {};     // rotation centre: sum of IZ * position, components 1..3
    double BOHR = 0.529177249;  // angstrom per bohr
    Mat3 ROT;             // rotation matrix built by EULMAT, used by ROTMOL

    // Per atom (centre) I = 1..NATOM.
    int IZ[MXCENT + 1] = {};            // nuclear charge; 0 = ghost centre
    int NSH[MXCENT + 1] = {};           // shells on the atom
    double XYZ[MXCENT + 1][4] = {};     // position in bohr, XYZ[I][1..3]
    int LMAXAT[MXCENT + 1] = {};        // highest L (0-based) of its shells; 0 if none
    int NSHAL[MXCENT + 1][LMAX + 1] = {};  // shells of the atom per slot L+1
    int NPRAL[MXCENT + 1][LMAX + 1] = {};  // primitives in those shells per slot L+1

    // Per shell S = 1..NSHL, in input order (atom by atom, within an atom as read).
    // The shells of atom I are the NSH[I] shells following those of atoms 1..I-1;
    // the primitives of shell S follow those of shells 1..S-1 (running index).
    int LSH[NSHLMX + 1] = {};    // L, 0-based (0 = s ... 4 = g)
    int NPRIM[NSHLMX + 1] = {};  // primitives of the shell
    int NQN[NSHLMX + 1] = {};    // principal quantum number (Slater shells only)

    // Per primitive P = 1..NPRTOT, in input order.
    double EXPN[NPRIMX + 1] = {};  // exponent (bohr^-2); Slater exponent zeta
    double COEF[NPRIMX + 1] = {};  // coefficient as normalised by NORMSH (Slater: 0.0)

    // Per slot L+1 = 1..5, for the whole molecule.
    int NSHLL[LMAX + 1] = {};                // shells of this L
    int NPRML[LMAX + 1][NPRIMX + 1] = {};    // NPRIM of the k-th shell of this L, k = 1..

    // Per element Z = 0..92: marker cleared by the reader for every element present;
    // the package generators set and test it (count of atoms of the element so far).
    int ELMARK[NELEM] = {};
};

inline Options OPT;
inline Molecule MOL;

// Read-only tables.
// Element symbols by nuclear charge, two characters, blank-padded ("XX" for 0).
extern const char* const ELSYMB[NELEM];
// Letters in each symbol (2 for "XX").
extern const std::int16_t ELSLEN[NELEM];
// Shell letter of angular momentum L (0-based): SHLLET[L], from "SPDFGHIJKL".
inline constexpr char SHLLET[] = "SPDFGHIJKL";
// Cartesian components of a shell: NCARTL[L] = 1, 3, 6, 10, 15 for L = 0..4.
inline constexpr int NCARTL[LMAX] = {1, 3, 6, 10, 15};

// Factorial tables filled by FACTAB: FACT[k] = (k-1)!, k = 1..10; DFACT[k] = (k-1)!!,
// k = 1..8 (1, 1, 2, 3, 8, 15, 48, 105), so that (2L-1)!! = DFACT[2L] up to g.
struct Factorials {
    double FACT[11] = {};
    double DFACT[9] = {};
};
inline Factorials FAC;

// Back to the state at program start (defaults of the keyword block; empty model).
void reset_options();
void reset_model();

}  // namespace morvidel
