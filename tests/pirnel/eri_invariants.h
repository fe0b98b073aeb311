#pragma once
// Invariants of the full two-electron tensor from an AO integral file: the Frobenius norm
// over all N^4 index combinations, sum_ij (ii|jj) and sum_ij (ij|ij). Each stored entry is
// the weighted value of a canonical quadruple, so the tensor is never built: an entry of
// weight w stands for 8w index combinations of the value x/w.
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "common/reference.h"
#include "support/unfor_io.h"

namespace eritest {

struct EriInvariants {
    double frobenius = 0.0;
    double sum_iijj = 0.0;
    double sum_ijij = 0.0;
    long long entries = 0;
    bool canonical = true;  // every entry a canonical quadruple
    int maxindex = 0;
};

// Reads FILE04 of the current directory (its opening and closing lines go to 'log').
inline EriInvariants file04_invariants(std::ostream& log) {
    EriInvariants r;
    std::streambuf* old = std::cout.rdbuf(log.rdbuf());
    support::WOPEN(4, 2);
    double fro2 = 0.0;
    for (bool end = false; !end;) {
        support::WREAD(end);
        const auto& b = support::WBUF;
        for (int n = 0; n < b.NINBUF; ++n) {
            const int i = b.BIDX1[n], j = b.BIDX2[n], k = b.BIDX3[n], l = b.BIDX4[n];
            const double v = b.BVAL[n];
            ++r.entries;
            if (!(i >= 1 && i <= j && k <= l && (i < k || (i == k && j <= l)))) r.canonical = false;
            for (int x : {i, j, k, l})
                if (x > r.maxindex) r.maxindex = x;
            const double w = testing_common::symmetry_weight(i, j, k, l);
            const double x = v / w;
            fro2 += 8.0 * w * x * x;
            if (i == j && k == l) r.sum_iijj += (i == k ? 1.0 : 2.0) * x;
            if (i == k && j == l) r.sum_ijij += (i == j ? 1.0 : 2.0) * x;
        }
    }
    support::WCLOS(2);
    std::cout.rdbuf(old);
    r.frobenius = std::sqrt(fro2);
    return r;
}

// A number of the reference.json at path by its key.
inline double json_number(const std::string& path, const std::string& key) {
    return testing_common::json_number(testing_common::read_file(path), key);
}

}  // namespace eritest
