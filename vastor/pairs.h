#pragma once
// Pair energies of the perturbation program: the Epstein-Nesbet denominators, the
// per-class accumulators of the thirteen methods, the dense (ia|jb) table the pair loop
// reads, and the off-diagonal Fock corrections of non-canonical orbitals.
#include <vector>

#include "vastor/vastor.h"

namespace vastor {

// Epstein-Nesbet denominators of the excitations i,i -> k,l (DENIKL), i,j -> k,k
// (DENIJK) and i,j -> k,l (DENIJL, with v1 = (ik|jl), v2 = (il|jk)) at the MP
// denominator d0: d1 for EN2, d2 for the spin-adapted EN2.
void DENIKL(int I, int K, int L, double D0, double& D1, double& D2);
void DENIJK(int I, int J, int K, double D0, double& D1, double& D2);
void DENIJL(int I, int J, int K, int L, double V1, double V2, double D0, double& D1, double& D2);
// The same as pair energies (X is not read).
void EN2IKL(int I, int X, int K, int L, double V, double D0, double& E1, double& E2);
void EN2IJK(int I, int J, int K, int X, double V, double D0, double& E1, double& E2);
void EN2IJL(int I, int J, int K, int L, double V1, double V2, double D0, double& E1, double& E2);

// The thirteen methods and the four pair classes, in the order of the printed blocks.
enum Method { MP2, MP2L3, MP2P4, MP2M3, MP2M4, MP2G, MP2G3, EN2, EN2F3, EN2P4, EN2S, EN2SF3, EN2SP4, NMETH };
enum PairClass { KK, KL, JK, JL };

// Class contributions E(method, class) and totals T(method) of the last PERTEN.
struct PairEnergies {
    double E[NMETH][4];
    double T[NMETH];
};
extern PairEnergies PAIRS;

// Which sums the correction step forms.
struct CorrFlags {
    bool belkor = false;  // shifted (BELKOR) denominators
    bool en = false;      // EN2 and EN2S rows
    bool geo = false;     // geometric series
    bool geo3 = false;    // geometric series on the third-order terms
};

// The (ov|ov) integrals as a dense symmetric table over occupied-virtual pairs, filled
// once from the sorted list: every element is the value GETINT returns for it.
struct OvTable {
    static constexpr long long CAP = 100000000LL;  // (o x v)^2 for o x v = 10,000
    int nocc = 0, nvirt = 0;
    long long nov = 0;
    std::vector<double> t;
    // Position of the pair (p occupied, q virtual) in a row.
    long long ov(int p, int q) const { return (long long)(p - 1) * nvirt + (q - nocc - 1); }
    // Row of (p, q): element ov(r, s) is (pq|rs).
    const double* row(int p, int q) const { return t.data() + ov(p, q) * nov; }
    double operator()(int p, int q, int r, int s) const { return t[ov(p, q) * nov + ov(r, s)]; }
};
// The table of OVL for the current NOCC and NBAS.
OvTable fill_ov_table();

// The pair loop with its corrections over the orbitals of run and the integrals of T;
// adds each pair to E(method, class) (before the class factors).
void pair_loop(const RunData& run, const OvTable& T, bool corrections, const CorrFlags& cf,
               double (&E)[NMETH][4]);

// A pair whose denominator is exactly zero: the listing names the pair, the neighbour
// (replaced orbital and its replacement, 0 when none) and the denominator, then stops.
[[noreturn]] void zero_denominator(int i, int j, int a, int b, int from, int to, const char* which);

}  // namespace vastor
