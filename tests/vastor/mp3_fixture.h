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
            ASSERT_TRUE(file.write({support::bytes_of(buf.data(), buf.size())}));
            fill = 0;
        }
        buf[fill++] = e;
    }
    if (fill == buf.size()) {
        ASSERT_TRUE(file.write({support::bytes_of(buf.data(), buf.size())}));
        fill = 0;
    }
    buf.back() = Mp3Entry{{int(fill), 0, 0, 0}, support::END_MARK};
    ASSERT_TRUE(file.write({support::bytes_of(buf.data(), buf.size())}));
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

// The entries of a scratch file, read record by record up to its end record.
inline std::vector<Mp3Entry> read_scratch_file(const std::string& name) {
    std::vector<Mp3Entry> out;
    support::RecordFile file;
    std::vector<Mp3Entry> buf(vastor::NWBUF);
    if (!file.open_read(name)) return out;
    while (file.read({support::bytes_of(buf.data(), buf.size())})) {
        const bool end = buf.back().VAL == support::END_MARK;
        out.insert(out.end(), buf.begin(), buf.begin() + (end ? buf.back().IDX[0] : vastor::NWBUF));
        if (end) break;
    }
    return out;
}

inline double I(int p, int q, int r, int s) { return vastor::GETINT(p, q, r, s); }
inline double e(int p) { return vastor::RUN.ORBEN[p]; }

// The plain loops, group by group, over the list and the given scratch entries.
inline vastor::Mp3Energies plain(const std::vector<Mp3Entry>& vvvv, const std::vector<Mp3Entry>& oooo,
                          const std::vector<Mp3Entry>& oovv) {
    const int no = vastor::RUN.NOCC, nb = vastor::RUN.NBAS;
    vastor::Mp3Energies r;
    for (int n = 0; n < vastor::OVL.NOVLST; ++n) {
        const int p = vastor::OVL.OVIDX[n][0], q = vastor::OVL.OVIDX[n][1], rr = vastor::OVL.OVIDX[n][2], s = vastor::OVL.OVIDX[n][3];
        double v = vastor::OVL.OVVAL[n];
        if (rr == p && s == q) v *= 0.5;
        for (int k = 1; k <= no; ++k)
            for (int c = no + 1; c <= nb; ++c) {
                const double P = (e(k) + e(rr) - e(s) - e(c)) * (e(k) + e(p) - e(q) - e(c));
                const double x1 = 2 * I(p, q, k, c) - I(p, c, k, q);
                const double x2 = 2 * I(rr, s, k, c) - I(rr, c, k, s);
                r.E912 += (x1 * v) * x2 / P;
            }
    }
    r.E912 *= 4;
    for (const Mp3Entry& x : vvvv) {
        const int a = x.IDX[0], b = x.IDX[1], c = x.IDX[2], d = x.IDX[3];
        for (int i = 1; i <= no; ++i)
            for (int j = 1; j <= no; ++j) {
                auto D = [&](int y, int z) { return e(i) + e(j) - e(y) - e(z); };
                const double X1 = ((2 * I(i, b, j, d) - I(i, d, j, b)) * I(i, a, j, c) +
                                   (2 * I(i, d, j, b) - I(i, b, j, d)) * I(i, c, j, a)) / (D(b, d) * D(a, c));
                const double X2 = ((2 * I(i, a, j, d) - I(i, d, j, a)) * I(i, b, j, c) +
                                   (2 * I(i, d, j, a) - I(i, a, j, d)) * I(i, c, j, b)) / (D(a, d) * D(b, c));
                r.E12 += (X2 + X1) * x.VAL;
            }
    }
    r.E12 *= 2;
    for (const Mp3Entry& x : oooo) {
        const int i = x.IDX[0], j = x.IDX[1], k = x.IDX[2], l = x.IDX[3];
        for (int a = no + 1; a <= nb; ++a)
            for (int b = no + 1; b <= nb; ++b) {
                auto D = [&](int y, int z) { return e(y) + e(z) - e(a) - e(b); };
                const double X1 = ((2 * I(j, a, l, b) - I(j, b, l, a)) * I(i, a, k, b) +
                                   (2 * I(j, b, l, a) - I(j, a, l, b)) * I(i, b, k, a)) / (D(j, l) * D(i, k));
                const double X2 = ((2 * I(j, a, k, b) - I(j, b, k, a)) * I(i, a, l, b) +
                                   (2 * I(j, b, k, a) - I(j, a, k, b)) * I(i, b, l, a)) / (D(i, l) * D(j, k));
                r.E34 += (X2 + X1) * x.VAL;
            }
    }
    r.E34 *= 2;
    for (const Mp3Entry& x : oovv) {
        const int i = x.IDX[0], j = x.IDX[1], a = x.IDX[2], b = x.IDX[3];
        for (int k = 1; k <= no; ++k)
            for (int c = no + 1; c <= nb; ++c) {
                auto D = [&](int y, int z) { return e(y) + e(k) - e(z) - e(c); };
                const double P1 = D(j, a) * D(i, b), P2 = D(j, b) * D(i, a);
                r.E56 += (((4 * I(i, c, k, a) - I(i, a, k, c)) * I(j, c, k, b) - I(i, c, k, a) * I(j, b, k, c)) / P2 +
                          ((4 * I(i, c, k, b) - I(i, b, k, c)) * I(j, c, k, a) - I(i, c, k, b) * I(j, a, k, c)) / P1) * x.VAL;
                r.E78 += (((4 * I(i, a, k, c) - I(i, c, k, a)) * I(j, b, k, c) - I(i, a, k, c) * I(j, c, k, b)) / P2 +
                          ((4 * I(i, b, k, c) - I(i, c, k, b)) * I(j, a, k, c) - I(i, b, k, c) * I(j, c, k, a)) / P1) * x.VAL;
            }
    }
    r.E56 *= -2;
    r.E78 *= -2;
    r.E3 = r.E912 + r.E12 + r.E34 + r.E56 + r.E78;
    return r;
}

inline void expect_groups(const vastor::Mp3Energies& got, const vastor::Mp3Energies& want, double rel) {
    EXPECT_PRED3(near_rel, got.E912, want.E912, rel);
    EXPECT_PRED3(near_rel, got.E12, want.E12, rel);
    EXPECT_PRED3(near_rel, got.E34, want.E34, rel);
    EXPECT_PRED3(near_rel, got.E56, want.E56, rel);
    EXPECT_PRED3(near_rel, got.E78, want.E78, rel);
    EXPECT_PRED3(near_rel, got.E3, want.E3, 1e-11);
}


}  // namespace mp3test
