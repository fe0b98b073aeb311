// The two-index transformation X^T A X on 200 x 200 (and on the sizes of benzene and
// naphthalene cc-pVDZ): milliseconds per call and the rate of multiply-adds.
#include <chrono>
#include <cstdio>
#include <random>

#include "zolk/zolk.h"

int main() {
    using namespace zolk;
    static Matrix A, X, B;
    std::mt19937_64 gen(1);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int j = 1; j <= NBASM; ++j)
        for (int i = 1; i <= NBASM; ++i) X(i, j) = u(gen);
    for (int n : {114, 180, 200}) {
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= j; ++i) B(i, j) = B(j, i) = u(gen);
        const int calls = 2000;
        double sum = 0.0;
        const auto t0 = std::chrono::steady_clock::now();
        for (int c = 0; c < calls; ++c) {
            A = B;
            TRANS(A, X, n, n);
            sum += A(1, n);
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // n^3 for A X, n^2 (n + 1) / 2 for the upper triangle of X^T (A X)
        const double macs = double(n) * n * n + 0.5 * n * n * (n + 1.0);
        std::printf("TRANS n=%3d: %8.4f ms per call, %6.2f G multiply-adds/s (check %g)\n", n, 1e3 * s / calls,
                    macs * calls / s / 1e9, sum);
    }
}
