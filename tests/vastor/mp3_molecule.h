#pragma once
// A synthetic molecule for the MP3 step, shared by its tests and its bench: o occupied and
// v virtual orbitals, one two-electron tensor with the eight-fold symmetry of real
// orbitals, the (ov|ov) list sorted as GETINT reads it, and the entries of the scratch
// files (canonical quadruples times their symmetry weight).
#include <cstdint>
#include <utility>
#include <vector>

#include "common/reference.h"
#include "vastor/vastor.h"

namespace mp3test {

using vastor::Mp3Entry;

struct Synthetic {
    int o, v;
    unsigned seed;
    int nbas() const { return o + v; }
    // (pq|rs): a pseudo-random value of the canonical quadruple; (pp|pp)-like entries larger.
    double eri(int p, int q, int r, int s) const {
        if (p > q) std::swap(p, q);
        if (r > s) std::swap(r, s);
        if (p > r || (p == r && q > s)) {
            std::swap(p, r);
            std::swap(q, s);
        }
        unsigned h = seed;
        for (int x : {p, q, r, s}) h = (h ^ unsigned(x)) * 2654435761u + 0x9e3779b9u;
        h ^= h >> 15;
        const double x = double(h % 100000) / 100000.0 - 0.5;  // -0.5 .. 0.5
        return (p == q && r == s) ? 0.6 + 0.3 * x : 0.2 * x;
    }
    double orben(int p) const { return p <= o ? -2.0 + 0.37 * p : 0.3 + 0.41 * (p - o) + 0.05 * (p % 3); }
    bool occ(int p) const { return p <= o; }
};

// Puts the molecule into the shared state: orbital energies and the (ov|ov) list (every
// 'skip'-th entry left out, as the output threshold of the transformation would).
inline void load_state(const Synthetic& m, int skip = 7) {
    vastor::reset_state();
    vastor::RUN.NBAS = m.nbas();
    vastor::RUN.NOCC = m.o;
    vastor::RUN.NVIRT = m.v;
    for (int p = 1; p <= m.nbas(); ++p) vastor::RUN.ORBEN[p] = m.orben(p);
    int n = 0, count = 0;
    vastor::OVL.reserve(m.o * m.v * (m.o * m.v + 1) / 2);
    for (int p = 1; p <= m.o; ++p)
        for (int q = m.o + 1; q <= m.nbas(); ++q)
            for (int r = p; r <= m.o; ++r)
                for (int s = (r == p ? q : m.o + 1); s <= m.nbas(); ++s) {
                    if (skip > 0 && ++count % skip == 0) continue;
                    std::int32_t* x = vastor::OVL.OVIDX[n];
                    x[0] = p, x[1] = q, x[2] = r, x[3] = s;
                    vastor::OVL.OVVAL[n++] = m.eri(p, q, r, s);
                }
    vastor::OVL.NOVLST = n;
}

// Calls each(entry) for every scratch entry of one class: (oo|oo), (oo|vv) or (vv|vv),
// canonical and weighted, in the order of the quadruples; returns their count.
template <class Each>
long long for_class(const Synthetic& m, vastor::Mp3File f, Each&& each) {
    const bool occ1 = f != vastor::VVVV, occ2 = f == vastor::OOOO;
    const int lo1 = occ1 ? 1 : m.o + 1, hi1 = occ1 ? m.o : m.nbas();
    const int lo2 = occ2 ? 1 : m.o + 1, hi2 = occ2 ? m.o : m.nbas();
    long long n = 0;
    for (int p = lo1; p <= hi1; ++p)
        for (int q = p; q <= hi1; ++q)
            for (int r = (lo1 == lo2 ? p : lo2); r <= hi2; ++r)
                for (int s = (lo1 == lo2 && r == p ? q : r); s <= hi2; ++s) {
                    each(Mp3Entry{{p, q, r, s}, testing_common::symmetry_weight(p, q, r, s) * m.eri(p, q, r, s)});
                    ++n;
                }
    return n;
}

// The scratch entries of one class as a list.
inline std::vector<Mp3Entry> class_entries(const Synthetic& m, vastor::Mp3File f) {
    std::vector<Mp3Entry> out;
    for_class(m, f, [&](const Mp3Entry& e) { out.push_back(e); });
    return out;
}

}  // namespace mp3test
