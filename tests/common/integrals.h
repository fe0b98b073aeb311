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
