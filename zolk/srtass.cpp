// The multi-level couple sort: bucket files split level by level, as the walk over the
// couples reaches them, until a file holds one couple; and the AO sort into "AO_SRT.TMP".
#include <iostream>

#include "support/format.h"
#include "support/stop.h"
#include "zolk/sort.h"

namespace zolk {

using support::bytes_of;
using support::write_free;

// Filled with one record at a time: copy_couple fills it from a bucket record, and first_half
// reads records of the file back into it.
CoupleEntry COUPLE_REC[NBUFL];

// Each level splits its parent's couple count over NFANOUT files through INTDIV. The depth is the
// first level whose files hold a single couple, so a sort with NPERF[1] == 1 ends at depth 1.
int level_table(int ntri) {
    int* NPERF = SORT.NPERF;
    NPERF[0] = ntri;
    for (int L = 1; L <= NLEVEL; ++L) {
        NPERF[L] = INTDIV(NPERF[L - 1], NFANOUT);
        if (NPERF[L] == 1) return L;
    }
    return 0;
}

// The returned depth is always 1..4. Depth 0 (five levels do not reach one couple) and depth 5
// stop, and depth 5 stops only after the level table has been printed.
int sort_levels(int ntri) {
    static const char* const TEXT[] = {"", " ONE SINGLE DECOMPOSITION SUFFICIENT ",
                                       " TWO SUCCESSIVE DECOMPOSITIONS NECESSARY ",
                                       " THREE SUCCESSIVE DECOMPOSITIONS NECESSARY ",
                                       " FOUR SUCCESSIVE DECOMPOSITIONS NECESSARY ",
                                       " FIVE SUCCESSIVE DECOMPOSITIONS NECESSARY "};
    const int ndeep = level_table(ntri);
    const int* NPERF = SORT.NPERF;
    if (ndeep == 0) {
        std::cout << " FIVE SUCCESSIVE DECOMPOSITIONS NOT SUFFICIENT \n";
        std::cout << " ADD MORE LEVELS .... \n";
        support::stop(" ADD MORE LEVELS ");
    }
    std::cout << TEXT[ndeep] << '\n';
    write_free(std::cout, {});
    for (int L = 0; L <= ndeep; ++L)
        write_free(std::cout, {" level ", L, " we have ", NPERF[L], " indices on one file "});
    write_free(std::cout, {});
    std::cout.flush();
    if (ndeep == 5) {
        std::cout << " no implementation beyond NDEEP = 4 \n";
        support::stop(" " + std::to_string(ntri) + " INDEX COUPLES NEED FIVE SORT LEVELS; AT MOST " +
                      std::to_string(MAXCPL4) + " COUPLES (FOUR LEVELS) CAN BE SORTED ");
    }
    return ndeep;
}

// Couples must come in ascending KL order, because each decomposition checks that the file it
// splits begins at the current couple.
void couple_walk(std::string_view fnam, const CoupleSpace& couples, int ndeep, const FinalAction& action) {
    const int* NPERF = SORT.NPERF;
    const int ntri = NPERF[0];
    std::string prefix[NLEVEL + 1];
    for (int k = 1; k <= ndeep; ++k) prefix[k] = level_prefix(fnam, k);

    // Couple ranges of the current files of each level: first and last couple of file s.
    int klst[NLEVEL + 1][NSPLIT + 1] = {}, klfi[NLEVEL + 1][NSPLIT + 1] = {};
    // For example, ntri = 100 with NPERF[1] = 6 gives 99/6+1 = 17 files, and file 17 covers
    // couples 97..100.
    const int nfil1 = (ntri - 1) / NPERF[1] + 1;
    for (int i = 1; i <= nfil1 && i <= NFANOUT; ++i) {
        klst[1][i] = (i - 1) * NPERF[1] + 1;
        klfi[1][i] = std::min(i * NPERF[1], ntri);
    }
    int cur[NLEVEL + 1], made[NLEVEL + 1];
    for (int k = 0; k <= NLEVEL; ++k) {
        cur[k] = 1;
        made[k] = 0;
    }

    const int n = couples.n;
    couples.for_each([&](int p, int q) {
        const int KL = ITRANG(p, q, n);
        if (ndeep >= 2) {
            int m = ndeep;
            while (m >= 2 && made[m] < cur[m]) --m;
            // Split the current file of each level from m downward, so that at the deepest level a
            // file holding only this couple exists before the action runs.
            for (int k = m; k <= ndeep - 1; ++k) {
                const int f = cur[k];
                if (f > NFANOUT || klst[k][f] != KL) {
                    const int first = f <= NFANOUT ? klst[k][f] : 0;
                    if (k == 1) {
                        write_free(std::cout, {" KL, KLST1 ", KL, first});
                        support::stop(" KL .NE. KLST1 ");
                    }
                    support::stop(k == 2 ? " KL .NE. KLST2 " : " KL .NE. KLST3 ");
                }
                const int first = klst[k][f], last = klfi[k][f];
                // Ranges of NPERF[k+1] couples each; the last range is clipped at the parent's
                // last couple.
                const int nsub = (last - first) / NPERF[k + 1] + 1;
                for (int s = 1; s <= nsub; ++s) {
                    klst[k + 1][s] = first + (s - 1) * NPERF[k + 1];
                    klfi[k + 1][s] = std::min(first + s * NPERF[k + 1] - 1, last);
                }
                DECOMF(f, nsub, first, last, prefix[k], prefix[k + 1], k, k + 1, n);
                cur[k] = f + 1;
                cur[k + 1] = 1;
                made[k + 1] = nsub;
            }
        }
        const int f = cur[ndeep];
        // The counters of slot f at the final level describe that couple's file: its full records
        // and the entries of its last one.
        action(p, q, bucket_name(prefix[ndeep], f), SORT.NRECS[f][ndeep], SORT.NINSEG[f][ndeep]);
        cur[ndeep] = f + 1;
    });
}

namespace {

support::RecordFile AOSRT;  // "AO_SRT.TMP" while the AO sort writes it

// Final level of the AO sort: the couple header, then the couple's values as they lie
// in its bucket file, without the couple's own labels.
void copy_couple(int p, int q, const std::string& name, int nrec, int nlast) {
    // The header is written even for a couple with no values, because first_half reads one header
    // for every couple and checks p, q and NBUFL.
    const std::int32_t head[5] = {p, q, nrec, NBUFL, nlast};
    AOSRT.put({bytes_of(head, 5)}, "a couple header cannot be written");
    if (nrec + nlast == 0) return;
    BucketReader in(name, 92, nrec, nlast);
    const BucketEntry* e;
    int cnt;
    while (in.next(e, cnt)) {
        // Labels 2 and 3 are the couple itself and are dropped; only the other couple and the
        // value are kept.
        for (int m = 0; m < cnt; ++m) COUPLE_REC[m] = {e[m].lab[0], e[m].lab[1], e[m].val};
        AOSRT.put({bytes_of(COUPLE_REC, cnt)});
    }
    in.remove();
}

}  // namespace

void SRTASS(std::string_view FNAM, std::string_view FOUT, int N) {
    AOSRT.create(std::string(FOUT) + ".TMP", 93);
    // For example, N = 10 gives 55 couples. With no couples, the file is created and finished
    // empty.
    const int NTRI = N * (N + 1) / 2;
    write_free(std::cout, {});
    std::cout << " sorting of integrals: \n";
    write_free(std::cout, {" we have ", NTRI, " different indices "});
    // sort_levels runs before the walk starts and fills NPERF, which couple_walk reads.
    if (NTRI > 0) couple_walk(FNAM, CoupleSpace::all(N), sort_levels(NTRI), copy_couple);
    AOSRT.finish();
}

}  // namespace zolk
