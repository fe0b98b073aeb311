#pragma once
// Integral files of the run directory (FILE04, FILE53) read and written through the
// suite's own integral-file channel, one-electron matrix files read back, and the full
// two-electron tensor of real orbitals.
#include <array>
#include <cmath>
#include <vector>

#include "common/reference.h"
#include "common/scratch.h"
#include "support/matrix_file.h"
#include "support/scf_files.h"
#include "support/textio.h"
#include "support/unfor_io.h"

namespace testing_common {

// One entry of an integral file: orbital labels from 1, k = l = 0 for a one-electron entry.
struct Integral {
    int i, j, k, l;
    double v;
};

// Every entry of FILE<unit> before its end record, in file order.
inline std::vector<Integral> read_integral_file(int unit) {
    CoutCapture quiet;
    std::vector<Integral> out;
    support::WOPEN(unit, 2);
    const support::WBufBlock& b = support::WBUF;
    for (bool end = false; !end;) {
        support::WREAD(end);
        for (int n = 0; n < b.NINBUF; ++n) out.push_back({b.BIDX1[n], b.BIDX2[n], b.BIDX3[n], b.BIDX4[n], b.BVAL[n]});
    }
    support::WCLOS(2);
    return out;
}

inline void write_integral_file(int unit, const std::vector<Integral>& entries) {
    CoutCapture quiet;
    support::WOPEN(unit, 1);
    for (const Integral& e : entries) support::WADD(e.i, e.j, e.k, e.l, e.v);
    support::WCLOS(1);
}

// A one-electron matrix file (records I J value, either triangle) as the full symmetric
// n x n matrix by columns; elements not on file are zero.
inline std::vector<double> read_matrix_file(const std::string& name, int n) {
    std::vector<double> m(size_t(n) * n, 0.0);
    support::TextReader in;
    in.open_or_fail(name);
    int i = 0, j = 0;
    double x = 0;
    while (support::read_matline(in, i, j, x)) m[(i - 1) + size_t(j - 1) * n] = m[(j - 1) + size_t(i - 1) * n] = x;
    return m;
}

// "VECTOR" and, when present, "FOCK" of the run directory, read the way the later programs
// read them: C(k, i) at c[k + i n] and F likewise (indices from 0), the two occupation
// lists, and ETOT, E0, E1, E2.
struct ScfFiles {
    int n = 0;
    std::vector<double> c, f;
    std::vector<int> list1, list2;
    double etot = 0, e0 = 0, e1 = 0, e2 = 0;
    int nocc() const {
        int k = 0;
        for (int i = 0; i < n; ++i) k += list1[i] == list2[i];
        return k;
    }
};

inline ScfFiles read_scf_files(int n) {
    ScfFiles r;
    r.n = n;
    r.list1.assign(n, 0);
    r.list2.assign(n, 0);
    static support::Matrix c, f;
    const auto by_columns = [n](const support::Matrix& m) {
        std::vector<double> v(size_t(n) * n);
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) v[(i - 1) + size_t(j - 1) * n] = m(i, j);
        return v;
    };
    support::TextReader in;
    in.open_or_fail("VECTOR");
    support::read_vector(in, n, c, r.list1.data(), r.list2.data());
    in.close();
    r.c = by_columns(c);
    if (fs::exists("FOCK")) {
        in.open_or_fail("FOCK");
        double e[4];
        support::read_fock(in, n, f, e);
        r.etot = e[0], r.e0 = e[1], r.e1 = e[2], r.e2 = e[3];
        r.f = by_columns(f);
    }
    return r;
}

// C^T A C of n x n matrices by columns.
inline std::vector<double> congruence(const std::vector<double>& c, const std::vector<double>& a, int n) {
    std::vector<double> ac(size_t(n) * n, 0.0), r(size_t(n) * n, 0.0);
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k)
            for (int i = 0; i < n; ++i) ac[i + size_t(j) * n] += a[i + size_t(k) * n] * c[k + size_t(j) * n];
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k) r[i + size_t(j) * n] += c[k + size_t(i) * n] * ac[k + size_t(j) * n];
    return r;
}

// (pq|rs) over n orbitals, indices from 0, p fastest.
struct Tensor {
    int n = 0;
    std::vector<double> v;
    Tensor() = default;
    explicit Tensor(int n_) : n(n_), v(size_t(n_) * n_ * n_ * n_, 0.0) {}
    double& operator()(int p, int q, int r, int s) { return v[p + size_t(n) * (q + size_t(n) * (r + size_t(n) * s))]; }
    double operator()(int p, int q, int r, int s) const {
        return v[p + size_t(n) * (q + size_t(n) * (r + size_t(n) * s))];
    }
    // x in all eight arrangements of the labelled quadruple (ij|kl), labels from 1.
    void set_all(int i, int j, int k, int l, double x) {
        const int p = i - 1, q = j - 1, r = k - 1, s = l - 1;
        for (auto [a, b, c, d] : {std::array{p, q, r, s}, std::array{q, p, r, s}, std::array{p, q, s, r},
                                  std::array{q, p, s, r}, std::array{r, s, p, q}, std::array{s, r, p, q},
                                  std::array{r, s, q, p}, std::array{s, r, q, p}})
            (*this)(a, b, c, d) = x;
    }
};

// The two-electron entries as a tensor; 'weighted' when the values carry the symmetry
// weight of the AO integral file, which is divided out.
inline Tensor tensor_of(const std::vector<Integral>& entries, int n, bool weighted) {
    Tensor t(n);
    for (const Integral& e : entries)
        if (e.k != 0) t.set_all(e.i, e.j, e.k, e.l, weighted ? e.v / symmetry_weight(e.i, e.j, e.k, e.l) : e.v);
    return t;
}

// The tensor in the orbitals phi'_p = sum_m phi_m U(m, p), U n x n by columns: the plain
// four-index transformation, one index at a time (the first index becomes the last).
inline Tensor transform(const Tensor& t, const std::vector<double>& U) {
    const int n = t.n;
    Tensor a = t, b(n);
    for (int step = 0; step < 4; ++step) {
        for (int s = 0; s < n; ++s)
            for (int r = 0; r < n; ++r)
                for (int q = 0; q < n; ++q)
                    for (int p = 0; p < n; ++p) {
                        double x = 0.0;
                        for (int m = 0; m < n; ++m) x += U[m + size_t(n) * p] * a(m, q, r, s);
                        b(q, r, s, p) = x;
                    }
        std::swap(a, b);
    }
    return a;
}

}  // namespace testing_common
