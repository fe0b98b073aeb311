#pragma once
// Routines and shared run data of the perturbation program. Matrices are 200 x 200
// doubles stored by columns, 1-based; only the leading NBAS x NBAS block is used.
// Orbital vectors (ORBEN) are 1-based, element 0 unused. After RD2INT the occupied MOs
// are 1..NOCC and the virtual ones NOCC+1..NBAS (frozen orbitals dropped, rest renumbered).
#include <cstdint>
#include <memory>

#include "support/matrix.h"
#include "support/param.h"
#include "support/records.h"
#include "support/scf_checks.h"

namespace vastor {

using support::Matrix;
using support::NBASM;
using support::NWBUF;

// Largest (ov|ov) list: o x v is at most 10,000 for 200 functions, so every closed-shell
// molecule within the build limit fits (10,000 x 10,001 / 2 pairs).
inline constexpr int NBULL = 50005000;

// The *VAS options, one field per keyword (defaults as set by RDOPT).
struct Options {
    bool MP2PRI = false;   // print every (ov|ov) entry after reading
    bool FOCKPR = false;   // print the MO Fock matrix
    bool COUEXC = false;   // print each Coulomb and exchange integral found
    bool F3RD = false;     // "3RD F ": third-order off-diagonal Fock rows
    bool F4TH = false;     // "4TH F ": fourth-order paired Fock rows
    bool FINF = false;     // "INF F ": geometric-series rows
    bool FORMAT = false;   // MO integrals from the text file "FILE53"
    double THRESH = 1.0e-10;
    bool FREEZE = false;   // frozen core (count NFROZ read from standard input)
    bool BELKOR = false;   // BELKOR forms of the third- and fourth-order rows
    bool MP3 = false;      // "MP3   ": MP3 scratch files and energy
    bool VAS34 = false;    // third- and fourth-order Fock rows on EN2 and EN2S
};

// The run data: sizes, orbitals, Fock, Coulomb and exchange matrices, SCF energies.
struct RunData {
    int NBAS = 0;   // MOs (= basis functions); lowered by NFROZ after the integrals are read
    int NOCC = 0;   // doubly occupied MOs; lowered by NFROZ likewise
    int NVIRT = 0;  // NBAS - NOCC, fixed once VECTOR is read
    int NFROZ = 0;  // lowest occupied MOs left out of the correlation treatment

    Matrix CMO;   // CMO(k,i): coefficient of basis function k in MO i, as read
    Matrix FMO;   // AO Fock matrix as read, then the MO Fock matrix
    Matrix COUL;  // (ii|kk); 0 where FILE53 holds none
    Matrix EXCH;  // (ik|ik); 0 where FILE53 holds none
    double ORBEN[NBASM + 1] = {};  // ORBEN[i] = FMO(i,i)

    double E0 = 0.0, E1 = 0.0, E2 = 0.0;  // nuclear repulsion, one- and two-electron SCF energy
    support::Coupling COUPLING;  // the occupied-virtual block of FOCK in the orbitals of VECTOR
};

// The in-core (ov|ov) list. Entry n (1-based) is OVIDX[n-1][0..3] = (P, Q, R, S) with
// value OVVAL[n-1]; entries 1..NOVLST are valid. Sorted ascending by CHKSRT. The arrays
// hold CAP entries, allocated for the molecule before its integrals are read.
struct OvList {
    int NOVLST = 0;
    int CAP = 0;
    std::int32_t (*OVIDX)[4] = nullptr;
    double* OVVAL = nullptr;
    // Room for at least n entries; the entries held are kept.
    void reserve(int n);

private:
    std::unique_ptr<std::int32_t[][4]> idx_;
    std::unique_ptr<double[]> val_;
};

// One entry of an MP3 scratch record: indices P, Q, R, S then the weighted value
// (24 bytes, the record stores 4096 of them one after the other).
struct Mp3Entry {
    std::int32_t IDX[4];
    double VAL;
};
static_assert(sizeof(Mp3Entry) == 24, "an MP3 scratch entry is 24 bytes");

// Scratch files of the MP3 step: "OOOO" (unit 55), "OOVV" (56), "VVVV" (57), records of
// NWBUF entries; the end record's last slot holds support::END_MARK and, as P, the count.
enum Mp3File { OOOO = 0, OOVV = 1, VVVV = 2 };
inline constexpr const char* MP3NAME[3] = {"OOOO", "OOVV", "VVVV"};
inline constexpr int MP3UNIT[3] = {55, 56, 57};

// Counters of the integral input and the MP3 scratch buffers, one per file.
struct Mp3Scratch {
    int NREAD = 0, NCOUL = 0, NEXCH = 0, NMP2 = 0, NMP3 = 0, NREJ = 0;
    int NOOOO = 0, NOOVV = 0, NVVVV = 0;
    // Coulomb entries (ii|aa) of an occupied and a virtual orbital: none in a file
    // restricted to (ov|..) couples, which then lacks what EN2, EN2S and MP3 need.
    int NCOUOV = 0;
    Mp3Entry BUF[3][NWBUF];
    int NFILL[3] = {};
    support::RecordFile FILE[3];
};

extern Options OPT;
extern RunData RUN;
extern OvList OVL;
extern Mp3Scratch SCR;

// Puts the options, the run data, the counters and the list count back to their start
// values (the list keeps its arrays).
void reset_state();


// driver
void VASTOR();
void TRAFOK(Matrix& F, const Matrix& X);
void PRTMAT(const Matrix& A, int N);

// options
void RDOPT();

// MO-integral input and classification
void RD2INT(int IUNIT);
// After RD2INT: stops on a FILE53 that holds no two-electron integral, or that lacks the
// self-repulsion (ii|ii) of an orbital while it holds integrals far smaller (cut short).
void check_file53_complete();
void CLSINT(int& I, int& J, int& K, int& L, double& V);
void ORDPR(int I, int J, int K, int L, int& P, int& Q, int& R, int& S);
void RECENE(double E1, double E2, double E0);

// in-core (ov|ov) list; IND points to the first entry's four indices
void CHKSRT(std::int32_t (*IND)[4], double* VAL, int N);
void HPSRT4(std::int32_t (*IND)[4], double* VAL, int N);
// The list sorted as HPSRT4 sorts it, by a faster exact route where it can.
void sort_list(std::int32_t (*IND)[4], double* VAL, int N);
bool LTIND4(const std::int32_t* A, const std::int32_t* B);
double GETINT(int P, int Q, int R, int S);
int POSINT(int P, int Q, int R, int S);

// pair energies and off-diagonal Fock corrections
void PERTEN();

// MP3
void MP3CAL();
// Whether FILE53, as read under MP3, was transformed for the pair energies only: MP3 refuses it.
bool pair_energies_only();
void MP3LOC();

}  // namespace vastor
