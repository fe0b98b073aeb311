#pragma once
// The MP3 step. MP3CAL streams the scratch files "VVVV", "OOOO" and "OOVV" once each and
// forms the four diagram groups from the (ov|ov) list. The sums are those of the plain
// loops (one integral look-up per factor), computed by an exact reorganisation:
//
//   t(ij,ab) = (ia|jb) / (e_i + e_j - e_a - e_b),   u(ij,ab) = 2 t(ij,ab) - t(ij,ba),
//
// gathered once as dense arrays, and every diagram sum written as products of them:
//   9-12  ring of two (ov|ov):  S = U U^T over the pair (ia), U(ia,kc) = u(ik,ac);
//   1+2   particle ladder:      G_ab(c,d) = sum_ij t(ij,ac) u(ij,bd), for each pair a <= b;
//   3+4   hole ladder:          Gamma(ik,jl) = sum_ab t(ik,ab) u(jl,ab);
//   5..8  rings over (oo|vv):   X X^T, Y Y^T and X Y^T, X(ia,kc) = t(ik,ca), Y(ia,kc) = t(ik,ac).
// Each scratch entry then costs a few table look-ups instead of a loop over orbital pairs.
// An entry whose indices do not lie in the classes its file is meant for (possible only in a
// hand-made text integral file) is summed by the plain loop, so the result is always that of
// the plain loops.
#include <cstddef>
#include <vector>

#include "vastor/vastor.h"

namespace vastor {

// Diagram groups of the last MP3CAL (after their final factors) and the third-order energy.
struct Mp3Energies {
    double E912 = 0.0, E12 = 0.0, E34 = 0.0, E56 = 0.0, E78 = 0.0, E3 = 0.0;
};
extern Mp3Energies MP3E;

// The sums of the plain loops for one entry, before the entry's value and the group's
// final factor: list entry n (1-based) of diagrams 9-12 (its value and halving included),
// a (vv|vv) entry, an (oo|oo) entry, an (oo|vv) entry (both groups). Look-ups by GETINT.
double plain_912(int n);
double plain_12(int a, int b, int c, int d);
double plain_34(int i, int j, int k, int l);
void plain_58(int i, int j, int a, int b, double& s56, double& s78);

// The dense tables of one MP3 step over the orbitals 1..NBAS of the shared state.
class Mp3Dense {
public:
    // Amplitude tables from the list and the orbital energies.
    void build();
    // Sum of step 2 before its factor 4.
    double sum_912();
    // (vv|vv): entries are gathered while the file is read; the sum before the factor 2.
    void vvvv_begin();
    void vvvv_add(const Mp3Entry& e);
    double vvvv_end();
    // (oo|oo): the sum of one entry (value included) before the factor 2.
    void oooo_begin();
    double oooo_term(const Mp3Entry& e) const;
    // (oo|vv): adds one entry to the two sums (before the factor -2).
    void oovv_begin();
    void oovv_term(const Mp3Entry& e, double& s56, double& s78) const;
    void release();
    // The most the tables take at one time, in bytes.
    static std::size_t bytes_needed(int nocc, int nvir);

private:
    int o_ = 0, v_ = 0, n_ = 0;  // occupied, virtual, o*v
    std::vector<double> X_, Y_;  // X(ia,kc) = t(ik,ca), Y(ia,kc) = t(ik,ac); ia = i + o a
    std::vector<double> T_, U_;  // t(ij,ac), u(ij,ac) at ((a v + c) o^2 + i + o j)
    std::vector<double> P_;      // (vv|vv) entries summed per class, packed by pairs
    std::vector<double> W_;      // Gamma, or the (oo|vv) ring tables
    std::vector<double> W2_;
    double extra_ = 0.0;         // entries summed by the plain loop
    bool occ(int p) const { return p >= 1 && p <= o_; }
    bool vir(int p) const { return p > o_ && p <= o_ + v_; }
};

// Takes the BLAS work buffer before the step builds its tables: a refusal is a bad_alloc
// (MP3CAL names the step's need) instead of a first product that stalls.
void mp3_blas_ready();
inline constexpr std::size_t BLAS_BUFFER = std::size_t(128) << 20;  // OpenBLAS's work buffer
// The matrix products (column-major, leading dimensions as BLAS takes them), on one thread.
void mp3_gemm(bool ta, bool tb, int m, int n, int k, const double* a, int lda, const double* b,
              int ldb, double* c, int ldc);
void mp3_syrk(int n, int k, const double* a, int lda, double* c, int ldc);  // lower of A A^T

}  // namespace vastor
