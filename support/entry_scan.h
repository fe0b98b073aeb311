#pragma once
// The pass over the entries of one integral-file record that every reader of two-electron
// integrals makes: entries counted, their largest index kept, indices outside 1..NBAS
// refused, those below the threshold rejected, and the others handed on in canonical
// order. On the first reading of a file the entries also go to the check that each
// integral is given once and within the bound of the file's own diagonal integrals.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/unfor_io.h"

namespace support {

// Brings (I,J,K,L) into canonical order: I <= J, K <= L, (I,J) <= (K,L).
inline void OCAN(int& I, int& J, int& K, int& L) {
    if (I > J) std::swap(I, J);
    if (K > L) std::swap(K, L);
    if (I > K) {
        std::swap(I, K);
        std::swap(J, L);
    } else if (I == K && J > L) {
        std::swap(J, L);
    }
}

// As OCAN, and F = 8/g for the canonical quadruple (g its distinct arrangements): the
// factor that turns a value stored with its symmetry weight back into the integral.
inline void OCAN2(int& I, int& J, int& K, int& L, double& F) {
    OCAN(I, J, K, L);
    F = 1.0;
    if (I == J) F *= 2.0;
    if (K == L) F *= 2.0;
    if (K == L && I == K && I == J) F *= 2.0;
    if (I != J && I == K && J == L) F = 2.0;
}

// The integrals of one reading of an integral file over n functions (or orbitals): each
// given once, and, for real functions, none beyond the Cauchy-Schwarz bound
// |(ij|kl)| <= sqrt((ij|ij)(kl|kl)) of the diagonal integrals the file holds. One bit per
// pair of index pairs (25 MB for 200 functions) and, per index pair, its diagonal integral
// and its largest integral, checked once the file is read.
class IntegralCheck {
public:
    // file names the file in the diagnostics.
    void start(const std::string& file, int n);
    bool started() const { return n_ > 0; }

    // The integral (ij|kl), i <= j and k <= l in 1..n; false when it was given before.
    bool take(int i, int j, int k, int l, double v) {
        const long long a = pair(i, j), b = pair(k, l);
        const long long lo = a < b ? a : b, hi = a < b ? b : a;
        const unsigned long long bit = static_cast<unsigned long long>(((2 * np_ - lo + 1) * lo) / 2 + hi - lo);
        std::uint64_t& word = seen_[bit >> 6];
        const std::uint64_t mask = std::uint64_t{1} << (bit & 63);
        if (word & mask) return false;
        word |= mask;
        const double x = std::fabs(v);
        if (a == b) diag_[a] = v;
        if (x > top_[a]) top_[a] = x, partner_[a] = static_cast<int>(b), value_[a] = v;
        if (x > top_[b]) top_[b] = x, partner_[b] = static_cast<int>(a), value_[b] = v;
        return true;
    }
    // The one-electron element (i,j) of an MO integral file, i and j in 1..n in either order;
    // false when it was given before.
    bool take_one_electron(int i, int j);
    // The diagnostic of an integral given twice (an I/O failure); where names the line of a
    // text file, or is empty.
    [[noreturn]] void twice(int i, int j, int k, int l, const std::string& where = "") const;

    // After the whole file: an integral beyond its bound stops the run naming the file and
    // the integral. An integral of pairs a and b may be off from the exact one by error(a)
    // error(b), and a diagonal one by error(a)^2 (the thresholds of the programs that made
    // the file); error(a) takes the pair's indices (i, j). Then the storage goes.
    template <class Error>
    void finish(Error&& error) {
        for (int a = 0; a < np_; ++a) {
            if (top_[a] == 0.0 || std::isnan(diag_[a]) || std::isnan(diag_[partner_[a]])) continue;
            const int b = partner_[a];
            const auto [i, j] = indices(a);
            const auto [k, l] = indices(b);
            const double ea = error(i, j), eb = error(k, l);
            if (!(top_[a] <= bound(diag_[a], diag_[b], ea, eb))) beyond(a);
        }
        release();
    }
    void finish() {
        finish([](int, int) { return 0.0; });
    }
    void release();

private:
    long long pair(int i, int j) const { return (((2LL * n_ - i) * (i - 1)) >> 1) + j - 1; }
    std::pair<int, int> indices(int a) const;
    static double bound(double da, double db, double ea, double eb);
    [[noreturn]] void beyond(int a) const;

    std::string file_;
    int n_ = 0;
    long long np_ = 0;  // index pairs i <= j
    std::unique_ptr<std::uint64_t[]> seen_;
    std::vector<double> diag_, top_, value_;  // diag_ NaN where the file holds none
    std::vector<int> partner_;
    std::vector<bool> one_electron_;
};

// Counts of one reading of an integral file (64-bit: a reading may span several passes).
struct EntryCounts {
    long long read = 0, rejected = 0;
    int largest = 0;  // largest index of an entry read, kept or not
};

// The largest of the four indices over the entries of a record.
int largest_index(const WBufBlock& b);

// An entry of FILE04 with an index outside 1..nbas stops the run naming it.
[[noreturn]] void file04_index_outside(int i, int j, int k, int l, int nbas);

// Every entry of b counts as read and towards the largest index; one with an index outside
// 1..nbas stops the run; with check (the first reading of the file) every entry goes to
// the check with its full value (the stored value times the inverse weight); one whose
// value lies below thre counts as rejected, and every other goes to use(I, J, K, L, value)
// with its indices in canonical order and the value as stored.
template <class Use>
void scan_entries(const WBufBlock& b, int nbas, double thre, EntryCounts& c, IntegralCheck* check, Use&& use) {
    const int n = b.NINBUF;
    c.read += n;
    const int top = largest_index(b);
    if (top > c.largest) c.largest = top;
    for (int e = 0; e < n; ++e) {
        const double x = b.BVAL[e];
        int i = b.BIDX1[e], j = b.BIDX2[e], k = b.BIDX3[e], l = b.BIDX4[e];
        double f;
        OCAN2(i, j, k, l, f);
        if ((i < 1) | (j > nbas) | (l > nbas)) [[unlikely]]
            file04_index_outside(i, j, k, l, nbas);
        if (check != nullptr && !check->take(i, j, k, l, x * f)) [[unlikely]]
            check->twice(i, j, k, l);
        if (std::fabs(x) < thre) {
            ++c.rejected;
            continue;
        }
        use(i, j, k, l, x);
    }
}

}  // namespace support
