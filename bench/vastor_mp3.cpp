// The MP3 step on synthetic molecules of the reference molecules' sizes: seconds of the
// dense route per diagram group, against the plain look-up loops timed on a sample of
// entries and scaled to all entries. Every integral of each class is present, so the
// counts are those of a molecule without symmetry (an upper bound for the real ones).
//
//   bench_vastor_mp3 [o v ...]     (default: 5 19  21 93  34 146)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "vastor/mp3.h"
#include "vastor/mp3_molecule.h"

namespace {

using namespace vastor;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

void run(int o, int v) {
    const mp3test::Synthetic m{o, v, 12345u};
    const int nb = o + v;
    mp3test::load_state(m, 0);
    // energies spread as in a molecule, every denominator negative
    for (int p = 1; p <= nb; ++p) RUN.ORBEN[p] = p <= o ? -1.5 + 0.02 * p : 0.2 + 0.03 * (p - o);
    const int n = OVL.NOVLST;
    std::printf("== %d occupied, %d virtual orbitals: %d (ov|ov) integrals\n", o, v, n);

    Mp3Dense d;
    auto t = Clock::now();
    d.build();
    const double s912 = d.sum_912();
    const double t912 = seconds_since(t);
    t = Clock::now();
    d.vvvv_begin();
    const long long nvvvv = mp3test::for_class(m, VVVV, [&](const Mp3Entry& e) { d.vvvv_add(e); });
    const double s12 = d.vvvv_end();
    const double t12 = seconds_since(t);
    t = Clock::now();
    d.oooo_begin();
    double s34 = 0.0;
    const long long noooo = mp3test::for_class(m, OOOO, [&](const Mp3Entry& e) { s34 += d.oooo_term(e); });
    const double t34 = seconds_since(t);
    t = Clock::now();
    d.oovv_begin();
    double s56 = 0.0, s78 = 0.0;
    const long long noovv = mp3test::for_class(m, OOVV, [&](const Mp3Entry& e) { d.oovv_term(e, s56, s78); });
    d.release();
    const double t58 = seconds_since(t);

    // The plain loops on a sample of entries, scaled to the class.
    auto sample = [&](long long count, auto&& one) {
        const int k = 8;
        auto t0 = Clock::now();
        for (int i = 0; i < k; ++i) one(i);
        return seconds_since(t0) / k * double(count);
    };
    const int a = o + 1, b = nb;
    double sink = 0.0;
    const double p912 = sample(n, [&](int i) { sink += plain_912(1 + (i * 7919) % n); });
    const double p12 = o ? sample(nvvvv, [&](int i) { sink += plain_12(a, b - i % v, a + i % v, b); }) : 0.0;
    const double p34 = sample(noooo, [&](int i) { sink += plain_34(1, 1 + i % o, 1, o); });
    const double p58 = sample(noovv, [&](int i) {
        double x, y;
        plain_58(1, 1 + i % o, a, b - i % v, x, y);
        sink += x + y;
    });
    std::printf("   %-14s %14s %12s %16s\n", "group", "entries", "dense s", "plain loops s");
    std::printf("   %-14s %14d %12.2f %16.0f\n", "9-12 (list)", n, t912, p912);
    std::printf("   %-14s %14lld %12.2f %16.0f\n", "1+2 (VVVV)", nvvvv, t12, p12);
    std::printf("   %-14s %14lld %12.2f %16.0f\n", "3+4 (OOOO)", noooo, t34, p34);
    std::printf("   %-14s %14lld %12.2f %16.0f\n", "5..8 (OOVV)", noovv, t58, p58);
    std::printf("   %-14s %14s %12.2f %16.0f   (%.1f hours)\n", "all", "", t912 + t12 + t34 + t58,
                p912 + p12 + p34 + p58, (p912 + p12 + p34 + p58) / 3600.0);
    std::printf("   sums %.6e %.6e %.6e %.6e %.6e (%g)\n", s912, s12, s34, s56, s78, sink * 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<int, int>> sizes;
    for (int i = 1; i + 1 < argc; i += 2) sizes.push_back({std::atoi(argv[i]), std::atoi(argv[i + 1])});
    if (sizes.empty()) sizes = {{5, 19}, {21, 93}, {34, 146}};
    for (auto [o, v] : sizes) run(o, v);
}
