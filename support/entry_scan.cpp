#include "support/entry_scan.h"

#include <algorithm>

namespace support {

int largest_index(const WBufBlock& b) {
    // eight independent maxima, so that the loop runs in vector registers
    int m[8] = {};
    const int n = b.NINBUF;
    int e = 0;
    for (; e + 8 <= n; e += 8)
        for (int j = 0; j < 8; ++j)
            m[j] = std::max({m[j], b.BIDX1[e + j], b.BIDX2[e + j], b.BIDX3[e + j], b.BIDX4[e + j]});
    for (; e < n; ++e) m[0] = std::max({m[0], b.BIDX1[e], b.BIDX2[e], b.BIDX3[e], b.BIDX4[e]});
    return *std::max_element(m, m + 8);
}

}  // namespace support
