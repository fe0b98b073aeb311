#pragma once
#include <algorithm>
#include "support/param.h"

namespace support {

// A 200 x 200 matrix of doubles stored by columns with a 1-based (i, j) accessor,
// the shape of every matrix over basis functions or MOs. Large: give it static storage.
struct Matrix {
    static constexpr int LD = NBASM;
    double a[LD * LD];

    double& operator()(int i, int j) { return a[(j - 1) * LD + (i - 1)]; }
    double operator()(int i, int j) const { return a[(j - 1) * LD + (i - 1)]; }
    double* column(int j) { return a + (j - 1) * LD; }
    const double* column(int j) const { return a + (j - 1) * LD; }
    void clear() { std::fill(a, a + LD * LD, 0.0); }
};

}  // namespace support
