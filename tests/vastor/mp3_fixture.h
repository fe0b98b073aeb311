#pragma once
// A small synthetic molecule for the MP3 step: o occupied and v virtual orbitals, one
// two-electron tensor with the eight-fold symmetry of real orbitals, the (ov|ov) list
// sorted as GETINT reads it, and the scratch files "OOOO", "OOVV", "VVVV" written as the
// integral input writes them (canonical quadruples times their symmetry weight).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/reference.h"
#include "common/scratch.h"
#include "vastor/mp3.h"
#include "vastor/vastor.h"

namespace mp3test {

using namespace testing_common;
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

// The scratch entries of one class: (oo|oo), (oo|vv) or (vv|vv), canonical and weighted.
inline std::vector<Mp3Entry> class_entries(const Synthetic& m, vastor::Mp3File f) {
    std::vector<Mp3Entry> out;
    const int nb = m.nbas();
    for (int p = 1; p <= nb; ++p)
        for (int q = p; q <= nb; ++q)
            for (int r = p; r <= nb; ++r)
                for (int s = (r == p ? q : r); s <= nb; ++s) {
                    if (m.occ(p) != m.occ(q) || m.occ(r) != m.occ(s)) continue;
                    const vastor::Mp3File to = m.occ(p) != m.occ(r) ? vastor::OOVV
                                               : m.occ(p)           ? vastor::OOOO
                                                                    : vastor::VVVV;
                    if (to != f) continue;
                    out.push_back({{p, q, r, s}, symmetry_weight(p, q, r, s) * m.eri(p, q, r, s)});
                }
    return out;
}

// A scratch file as the integral input writes it: full records of 4096 entries, then the
// end record with the remaining entries and the marker in slot 4096 (count, -10000.0).
inline void write_scratch(const std::string& name, const std::vector<Mp3Entry>& entries) {
    support::RecordFile file;
    ASSERT_TRUE(file.open_write(name));
    std::vector<Mp3Entry> buf(vastor::NWBUF, Mp3Entry{{0, 0, 0, 0}, 0.0});
    size_t fill = 0;
    for (const Mp3Entry& e : entries) {
        if (fill == buf.size()) {
            ASSERT_TRUE(vastor::write_mp3_record(file, buf.data()));
            fill = 0;
        }
        buf[fill++] = e;
    }
    if (fill == buf.size()) {
        ASSERT_TRUE(vastor::write_mp3_record(file, buf.data()));
        fill = 0;
    }
    buf.back() = Mp3Entry{{int(fill), 0, 0, 0}, vastor::MP3END};
    ASSERT_TRUE(vastor::write_mp3_record(file, buf.data()));
    ASSERT_TRUE(file.close());
}

inline void write_all_scratch(const Synthetic& m) {
    for (vastor::Mp3File f : {vastor::OOOO, vastor::OOVV, vastor::VVVV})
        write_scratch(vastor::MP3NAME[f], class_entries(m, f));
    vastor::SCR.NOOOO = int(class_entries(m, vastor::OOOO).size());
    vastor::SCR.NOOVV = int(class_entries(m, vastor::OOVV).size());
    vastor::SCR.NVVVV = int(class_entries(m, vastor::VVVV).size());
}

inline bool near_rel(double a, double b, double rel) {
    return std::fabs(a - b) <= rel * std::max(std::fabs(b), 1e-300);
}

}  // namespace mp3test
