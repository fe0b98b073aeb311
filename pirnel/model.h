#pragma once
// Shared state of the integral program: the options, the basis read from the system
// file, the current shell quartet, and the tables built once before any integral.
// One static instance of each; every routine of the program reads and writes these.
//
// Indexing: atoms, shells, primitives and basis functions are 1-based (element 0 unused);
// the three components of a position are 0, 1, 2 for x, y, z.
#include "support/param.h"

namespace pirnel {

using support::NATMX;
using support::NBASM;
using support::NPRIMX;
using support::NSHLMX;

// Largest L anywhere in the program's per-L arrays (cartesian h shells), and the number
// of cartesian components of such a shell; 11 spherical components for the same L.
inline constexpr int LCARMX = 5;
inline constexpr int NCARMX = 21;
inline constexpr int NSPHMX = 11;
// Largest L the program computes: spherical functions up to f, cartesian up to g.
inline constexpr int LSPHLIM = 3;
inline constexpr int LCARLIM = 4;
// Length of the Hermite list R(t,u,v) shared by the one- and two-electron steps.
inline constexpr int NHERM = 2000;
// Length of the Boys list of the current quartet.
inline constexpr int NBOYS = 21;

struct Options {
    double THRESH = 1.0e-12;
    bool MONO = true;
    bool BIEL = true;
    bool FMTOUT = false;
    bool CARTES = false;
};

struct BasisModel {
    int NATOM = 0;  // atoms read
    int NSHLT = 0;  // shells, sum of NSHAT
    int NBAS = 0;   // basis functions
    int LMAXT = 0;  // largest L of all shells
    int NPRIMT = 0; // primitives read

    // per atom
    int IZ[NATMX + 1] = {};
    int NSHAT[NATMX + 1] = {};
    double XYZ[NATMX + 1][3] = {};

    // per shell, in reading order
    int IATSH[NSHLMX + 1] = {};
    int LSH[NSHLMX + 1] = {};
    int NPRSH[NSHLMX + 1] = {};
    int IPRSH[NSHLMX + 1] = {};

    // per primitive, in reading order; COEF carries the primitive normalisation once
    // the normalisation pass has run
    double EXPN[NPRIMX + 1] = {};
    double COEF[NPRIMX + 1] = {};

    double PI = 3.141592653589793;
    double TWOPI52 = 0.0;  // 2 pi^(5/2)
};

// The shells being worked on: the one-electron step uses positions A and B, the
// two-electron step all four.
struct Quartet {
    double CENA[3] = {}, CENB[3] = {}, CENC[3] = {}, CEND[3] = {};
    double RAB[3] = {}, RCD[3] = {};
    int LA = 0, LB = 0, LC = 0, LD = 0;
    int NPA = 0, NPB = 0, NPC = 0, NPD = 0;
    int IPA = 0, IPB = 0, IPC = 0, IPD = 0;
    double EXA = 0, EXB = 0, EXC = 0, EXD = 0;
    double PEX = 0, PCEN[3] = {};
    double QEX = 0, QCEN[3] = {}, RHO = 0;
    double FBOYS[NBOYS] = {};
};

// Tables filled once by PREPA.
struct Tables {
    int NCART[LCARMX + 1] = {};  // cartesian components per L
    double DFACT[LCARMX + 2] = {};  // DFACT(L+1) = (2L-1)!!, k = 1..6
    // CSPH[L][ic][m]: coefficient of cartesian component ic (1..21) in spherical
    // component m (1..11) of a shell of angular momentum L.
    double CSPH[LCARMX + 1][NCARMX + 1][NSPHMX + 1] = {};
};

inline Options OPT;
inline BasisModel BAS;
inline Quartet QRT;
inline Tables TAB;

// The Hermite list R(t,u,v) written by RMCMUR, t outermost, v innermost.
inline double HERM[NHERM];

// Functions of a shell of angular momentum L in the mode in force.
inline int nfunc(int L) { return OPT.CARTES ? (L + 1) * (L + 2) / 2 : 2 * L + 1; }

// Puts options, basis, quartet and tables back to their state at program start.
inline void reset_model() {
    OPT = Options{};
    BAS = BasisModel{};
    QRT = Quartet{};
    TAB = Tables{};
}

}  // namespace pirnel
