#include "support/entry_scan.h"

#include <cstdint>
#include <cstring>

namespace support {

int largest_index(const WBufBlock& b) {
    // four entries at a time in a vector of maxima; the rest one by one
    using V = std::int32_t __attribute__((vector_size(16)));
    const int n = b.NINBUF;
    V m = {};
    auto take = [&m](const std::int32_t* p) {
        V x;
        std::memcpy(&x, p, sizeof x);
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
    for (int k = 0; k < 4; ++k) top = m[k] > top ? m[k] : top;
    for (; e < n; ++e)
        for (const int i : {b.BIDX1[e], b.BIDX2[e], b.BIDX3[e], b.BIDX4[e]}) top = i > top ? i : top;
    return top;
}

}  // namespace support
