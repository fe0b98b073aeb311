// MP3 energy pair by pair from list look-ups alone: for every (ij,ab) the particle ladder,
// the hole ladder and three rings over (kc), weighted by u(ij,ab). Only the (ov|ov)
// integrals are in the list; the others count as zero.
#include <iostream>

#include "support/format.h"
#include "vastor/mp3.h"

namespace vastor {

// Sums the third-order energy over every ordered (i,j,a,b), occupied indices 1..NOCC and virtual
// NOCC+1..NBAS, all 1-based. Each term weights one particle ladder, one hole ladder and three
// rings by the amplitude u, then stores the class sums in MP3E and prints them. The ladders cost
// order nv^2 and no^2 per quadruple, and the rings cost order no*nv.
void MP3LOC() {
    const double* e = RUN.ORBEN;
    const int no = RUN.NOCC, nb = RUN.NBAS;
    auto I = [](int p, int q, int r, int s) { return GETINT(p, q, r, s); };
    double e12 = 0.0, e34 = 0.0, e912 = 0.0, e58 = 0.0, total = 0.0;
    for (int i = 1; i <= no; ++i)
        for (int j = 1; j <= no; ++j)
            for (int a = no + 1; a <= nb; ++a)
                for (int b = no + 1; b <= nb; ++b) {
                    // u is the spin-summed amplitude: 2(ia|jb) - (ib|ja) over the MP denominator
                    // of i,j -> a,b.
                    const double u =
                        (2.0 * I(i, a, j, b) - I(i, b, j, a)) / (e[i] + e[j] - e[a] - e[b]);
                    // Particle ladder: a sum over every virtual pair (c,d), each term divided by
                    // the denominator of i,j -> c,d.
                    double pl = 0.0;
                    for (int c = no + 1; c <= nb; ++c)
                        for (int d = no + 1; d <= nb; ++d)
                            pl += I(a, c, b, d) * I(i, c, j, d) / (e[i] + e[j] - e[c] - e[d]);
                    // Hole ladder: a sum over every occupied pair (k,l), each term divided by the
                    // denominator of k,l -> a,b.
                    double hl = 0.0;
                    for (int k = 1; k <= no; ++k)
                        for (int l = 1; l <= no; ++l)
                            hl += I(i, k, j, l) * I(k, a, l, b) / (e[k] + e[l] - e[a] - e[b]);
                    // The three rings share one (k,c) loop. Only r912 carries its own exchange
                    // combination; r56 and r78 are plain products.
                    double r912 = 0.0, r56 = 0.0, r78 = 0.0;
                    for (int k = 1; k <= no; ++k)
                        for (int c = no + 1; c <= nb; ++c) {
                            r912 += I(i, a, k, c) * (2.0 * I(k, c, j, b) - I(k, b, j, c)) /
                                    (e[k] + e[j] - e[c] - e[b]);
                            r56 += I(i, k, b, c) * I(k, a, j, c) / (e[k] + e[j] - e[a] - e[c]);
                            r78 += I(i, k, a, c) * I(k, c, j, b) / (e[k] + e[j] - e[c] - e[b]);
                        }
                    r912 *= 2.0;
                    // Diagrams 5 to 8 enter with a combined factor of -2. For example, r56 = 0.1
                    // and r78 = 0.05 give r58 = -0.3.
                    const double r58 = -2.0 * (r56 + r78);
                    e12 += u * pl;
                    e34 += u * hl;
                    e912 += u * r912;
                    e58 += u * r58;
                    // The total sums the same four parts per quadruple, so it differs from
                    // e12+e34+e912+e58 only by rounding order.
                    total += u * (pl + hl + r912 + r58);
                }
    // Value-initialised first, so any field not assigned below keeps its default.
    MP3E = Mp3Energies{};
    MP3E.E912 = e912;
    MP3E.E12 = e12;
    MP3E.E34 = e34;
    MP3E.E56 = e58;  // diagrams 5 to 8 together
    MP3E.E3 = total;
    support::write_free(std::cout, {});
    support::write_free(std::cout, {" DIAGRAMS 1+2       : ", e12});
    support::write_free(std::cout, {" DIAGRAMS 3+4       : ", e34});
    support::write_free(std::cout, {" DIAGRAMS 9+10+11+12: ", e912});
    support::write_free(std::cout, {" DIAGRAMS 5+6+7+8   : ", e58});
    support::write_free(std::cout, {});
    support::write_format(std::cout, "(/,' CORRELATION ENERGY ',A10,':',F20.12,/,/)",
                          {"(MP3 LOC.) ", total});
}

}  // namespace vastor
