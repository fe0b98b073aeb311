/*
 * Holds the out-of-line parts of the entry scan and of IntegralCheck. largest_index finds the
 * largest of four indices with a short vector loop. file04_index_outside turns a bad index into a
 * stop. For the duplicate and bound check, start sizes a bit set over pairs of index pairs plus
 * per-pair tables, the inline take fills them, and finish tests each pair through bound and beyond
 * before release frees everything. start must run before take; release zeroes n_, so started()
 * reports false again.
 */
#include "support/entry_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>

#include "support/format.h"
#include "support/memory.h"
#include "support/stop.h"

namespace support {

// Returns 0 for an empty record, and never less than 0, because both the vector of maxima and top
// start at zero.
int largest_index(const WBufBlock& b) {
    // four entries at a time in a vector of maxima; the rest one by one
    using V = std::int32_t __attribute__((vector_size(16)));
    const int n = b.NINBUF;
    V m = {};
    auto take = [&m](const std::int32_t* p) {
        V x;
        std::memcpy(&x, p, sizeof x);
        // The vector comparison yields a lane mask and the conditional selects per lane, so each
        // lane of m keeps the largest index seen in its position.
        m = x > m ? x : m;
    };
    int e = 0;
    for (; e + 4 <= n; e += 4) {
        take(b.BIDX1 + e);
        take(b.BIDX2 + e);
        take(b.BIDX3 + e);
        take(b.BIDX4 + e);
    }
    int top = 0;
    // Folds the four lanes into one value; the entries left over when NINBUF is not a multiple of
    // four are then taken one by one.
    for (int k = 0; k < 4; ++k) top = m[k] > top ? m[k] : top;
    for (; e < n; ++e)
        for (const int i : {b.BIDX1[e], b.BIDX2[e], b.BIDX3[e], b.BIDX4[e]}) top = i > top ? i : top;
    return top;
}

namespace {

std::string label(int i, int j, int k, int l) {
    return "(" + std::to_string(i) + "," + std::to_string(j) + "," + std::to_string(k) + "," + std::to_string(l) +
           ")";
}

std::string sci(double x) {
    char s[32];
    std::snprintf(s, sizeof s, "%.3E", x);
    return s;
}

}  // namespace

void file04_index_outside(int i, int j, int k, int l, int nbas) {
    // After canonical ordering i is the smallest of the four indices, so i < 1 means some index is
    // below 1; otherwise the message below assumes an index above nbas.
    if (i < 1) {
        write_free(std::cout, {" AO INTEGRAL WITH INDICES ", i, j, k, l, " BELOW 1"});
        stop(" FILE04 IS DAMAGED ", "FILE04 holds the integral " + label(i, j, k, l) +
                                        ", an index below 1, which no integral program writes: the file is damaged");
    }
    write_free(std::cout, {" AO INTEGRAL WITH INDICES ", i, j, k, l, " BEYOND NBAS =", nbas});
    stop(" FILE04 DOES NOT BELONG TO THIS SYSTEM FILE ",
         "FILE04 holds the integral " + label(i, j, k, l) + ", an index above the " + std::to_string(nbas) +
             " basis functions of SYSTEM.TESSO (2L+1 per shell): the AO integral file belongs to another basis");
}

void IntegralCheck::start(const std::string& file, int n) {
    release();
    file_ = file;
    // 64-bit arithmetic keeps the counts from overflowing. For n = 3: np_ = 6 index pairs, bits =
    // 21 unordered pairs of pairs (equal ones included), words = 21/64 + 1 = 1.
    np_ = static_cast<long long>(n) * (n + 1) / 2;
    const long long bits = np_ * (np_ + 1) / 2;
    const std::size_t words = static_cast<std::size_t>(bits / 64 + 1);
    seen_ = work_array<std::uint64_t>(words, "the check that each integral of the file is given once");
    // take tests a bit before setting it, so every bit must start at zero.
    std::fill(seen_.get(), seen_.get() + words, std::uint64_t{0});
    const std::size_t m = static_cast<std::size_t>(np_);
    // NaN marks a pair whose diagonal integral the file never gives; finish skips such pairs. A
    // top_ of 0.0 means the pair has no integral yet.
    assign_table(diag_, m, std::numeric_limits<double>::quiet_NaN(), "the diagonal integrals of the file");
    assign_table(top_, m, 0.0, "the largest integral of each index pair");
    assign_table(value_, m, 0.0, "the largest integral of each index pair");
    assign_table(partner_, m, 0, "the largest integral of each index pair");
    one_electron_.assign(m, false);
    n_ = n;
}

void IntegralCheck::release() {
    n_ = 0;
    np_ = 0;
    seen_.reset();
    // Swapping with an empty vector frees the capacity, which clear would keep.
    for (auto* v : {&diag_, &top_, &value_}) std::vector<double>().swap(*v);
    std::vector<int>().swap(partner_);
    std::vector<bool>().swap(one_electron_);
}

bool IntegralCheck::take_one_electron(int i, int j) {
    // Orders i and j so that (i,j) and (j,i) share one slot; a second element for the slot returns
    // false.
    const long long a = i <= j ? pair(i, j) : pair(j, i);
    if (one_electron_[a]) return false;
    one_electron_[a] = true;
    return true;
}

void IntegralCheck::twice(int i, int j, int k, int l, const std::string& where) const {
    io_error(file_ + (where.empty() ? "" : ", " + where) + ": the integral " + label(i, j, k, l) +
             " is given twice; every integral is written once: the file is damaged (records or lines doubled, or "
             "files joined)");
}

std::pair<int, int> IntegralCheck::indices(int a) const {
    // Inverts pair by subtracting row lengths n-i+1. For n = 3, a = 4: row 1 holds 3 pairs,
    // leaving a = 1 with i = 2; row 2 holds 2, so the result is (2,3), and pair(2,3) = 4.
    int i = 1;
    while (a >= n_ - i + 1) a -= n_ - i + 1, ++i;
    return {i, i + a};
}

// The bound with the errors of the diagonal integrals and of the integral itself, the
// relative rounding of values printed with 7 digits or more, and 1.0E-10 hartree far above
// the errors of the integral evaluation.
double IntegralCheck::bound(double da, double db, double ea, double eb) {
    // The max keeps a slightly negative diagonal from making the root undefined. With da = db = 1
    // and ea = eb = 0 the bound is 1.000001 plus 1.0E-10.
    const double pa = std::max(da, 0.0) + ea * ea, pb = std::max(db, 0.0) + eb * eb;
    return std::sqrt(pa * pb) * (1.0 + 1.0e-6) + ea * eb + 1.0e-10;
}

void IntegralCheck::beyond(int a) const {
    const int b = partner_[a];
    // Pair numbers grow with canonical order, so the smaller one gives (i,j) and the larger (k,l),
    // and the message shows the integral as (ij|kl) with (i,j) <= (k,l).
    auto [i, j] = indices(std::min(a, b));
    auto [k, l] = indices(std::max(a, b));
    // The bound shown leaves out the error and rounding terms that bound adds.
    const double allowed = std::sqrt(std::max(diag_[a], 0.0) * std::max(diag_[b], 0.0));
    write_free(std::cout, {" " + file_ + " HOLDS THE INTEGRAL ", i, j, k, l, value_[a], " BEYOND ITS BOUND ", allowed});
    stop(" " + file_ + " IS DAMAGED ",
         file_ + " holds the integral " + label(i, j, k, l) + " = " + sci(value_[a]) +
             ", beyond the bound sqrt((ij|ij)(kl|kl)) = " + sci(allowed) +
             " that its own diagonal integrals give (more than the thresholds and rounding explain): the file is "
             "damaged");
}

}  // namespace support
