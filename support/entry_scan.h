#pragma once
// The pass over the entries of one integral-file record that every reader of two-electron
// integrals makes: entries counted, their largest index kept, those below the threshold
// rejected, and the others handed on in canonical order.
#include <cmath>
#include <utility>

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

// Counts of one reading of an integral file (64-bit: a reading may span several passes).
struct EntryCounts {
    long long read = 0, rejected = 0;
    int largest = 0;  // largest index of an entry read, kept or not
};

// The largest of the four indices over the entries of a record.
int largest_index(const WBufBlock& b);

// Every entry of b counts as read and towards the largest index; one whose value lies
// below thre counts as rejected, and every other goes to use(I, J, K, L, value) with its
// indices in canonical order.
template <class Use>
void scan_entries(const WBufBlock& b, double thre, EntryCounts& c, Use&& use) {
    const int n = b.NINBUF;
    c.read += n;
    const int top = largest_index(b);
    if (top > c.largest) c.largest = top;
    for (int e = 0; e < n; ++e) {
        const double x = b.BVAL[e];
        if (std::fabs(x) < thre) {
            ++c.rejected;
            continue;
        }
        int i = b.BIDX1[e], j = b.BIDX2[e], k = b.BIDX3[e], l = b.BIDX4[e];
        OCAN(i, j, k, l);
        use(i, j, k, l, x);
    }
}

}  // namespace support
