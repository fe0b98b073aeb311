// The disk-sorted four-index transformation, first half: the AO integrals filed by AO
// couple, sorted couple by couple, and half-transformed into buckets by MO couple.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>

#include "support/format.h"
#include "support/reports.h"
#include "support/stop.h"
#include "support/unfor_io.h"
#include "zolk/sort.h"

namespace zolk {

using support::bytes_of;
using support::write_format;
using support::write_free;

namespace {

// Rows of the half-transformation: WT[b*200 + i] = W(i, b+1); the product with the
// MO coefficients in YT[i*200 + j].
alignas(64) double WT[NBASM * NBASM];
alignas(64) double YT[NBASM * NBASM];

// One line per file of a couple map: its first and last couple and its couple count.
void couple_map(int nfirst, int n, int npf, long long& walked, long long& summed) {
    int file = 0, fp = 0, fq = 0, lp = 0, lq = 0, count = 0;
    walked = summed = 0;
    auto line = [&] {
        write_format(std::cout,
                     "('     File No ',I3,' has indices starting at ',2I4,' and ending at ',2I4,"
                     "'; total of ',I8,' index couples')",
                     {file, fp, fq, lp, lq, count});
        summed += count;
    };
    for (int p = 1; p <= nfirst; ++p) {
        for (int q = p; q <= n; ++q) {
            const int f = (ITRANG(p, q, n) - 1) / npf + 1;
            if (f != file) {
                if (file != 0) line();
                file = f;
                fp = p;
                fq = q;
                count = 0;
            }
            lp = p;
            lq = q;
            ++count;
            ++walked;
        }
    }
    if (file != 0) line();
}

}  // namespace

void TRABIJ(support::RecordFile& unit93, int NREC, int NLAST, int IGAMM, int IDELT, int NPF2) {
    if (NREC + NLAST == 0) return;
    const int nbas = RUN.NBAS;
    const int NI = RUN.OVOV ? RUN.NOCC : nbas;
    const int rows = (NI + 3) & ~3;
    for (int b = 0; b < nbas; ++b) std::memset(WT + b * NBASM, 0, rows * sizeof(double));

    for (int rec = 0; rec <= NREC; ++rec) {
        const int cnt = rec < NREC ? NBUFL : NLAST;
        auto couple = [&] { return std::to_string(IGAMM) + "," + std::to_string(IDELT); };
        auto damaged = [&] { return "a record of couple " + couple() + " is short or damaged"; };
        if (cnt < 0 || cnt > NBUFL) unit93.fail(damaged());
        unit93.get({bytes_of(COUPLE_REC, cnt)}, damaged);
        if (!accumulate(WT, CMOT, COUPLE_REC, cnt, NI, nbas)) [[unlikely]]
            unit93.fail("an entry of couple " + couple() + " has indices outside 1.." + std::to_string(nbas));
    }

    // Bucket file of each MO couple, looked up rather than divided per value.
    static int FILE_OF[NBASM * (NBASM + 1) / 2 + 1];
    static int table_n = -1, table_npf = -1;
    if (table_n != nbas || table_npf != NPF2) {
        for (int kl = 1; kl <= nbas * (nbas + 1) / 2; ++kl) FILE_OF[kl] = (kl - 1) / NPF2 + 1;
        table_n = nbas;
        table_npf = NPF2;
    }

    half_product(WT, CMOT, NI, nbas, nbas, YT);
    const double thre2 = RUN.THRE2;
    for (int i = 1; i <= NI; ++i) {
        const double* y = YT + (i - 1) * NBASM;
        const int base = (2 * nbas - i) * (i - 1) / 2;  // couple (i, j) is base + j
        for (int j = i; j <= nbas; ++j) {
            const double Y = y[j - 1];
            if (std::abs(Y) > thre2) ADDTMP(FILE_OF[base + j], 1, Y, IGAMM, IDELT, i, j);
        }
    }
}

// First half-transformation, AO couple by AO couple, of "AO_SRT.TMP" as the AO sort wrote
// it: one header per couple in couple order, then the couple's records.
void first_half(support::RecordFile& unit93, int NPF2) {
    const int NBAS = RUN.NBAS;
    for (int IGAMM = 1; IGAMM <= NBAS; ++IGAMM) {
        for (int IDELT = IGAMM; IDELT <= NBAS; ++IDELT) {
            std::int32_t head[5];
            unit93.get({bytes_of(head, 5)}, [&] {
                return "the header of couple " + std::to_string(IGAMM) + "," + std::to_string(IDELT) +
                       " cannot be read";
            });
            const int IGG = head[0], IDD = head[1], NREC = head[2], NBDUM = head[3], NLAST = head[4];
            if (IGG != IGAMM) {
                write_free(std::cout, {" IGG, IGAMM: ", IGG, IGAMM});
                support::stop(" INCONSISTENCY ");
            }
            if (IDD != IDELT) {
                write_free(std::cout, {" IDD, IDELT: ", IDD, IDELT});
                support::stop(" INCONSISTENCY ");
            }
            if (NBDUM != NBUFL) {
                write_free(std::cout, {" NBUFL, NBDUM: ", NBUFL, NBDUM});
                support::stop(" INCONSISTENCY ");
            }
            TRABIJ(unit93, NREC, NLAST, IGAMM, IDELT, NPF2);
        }
    }
}

void TRANSBI() {
    RUN.E2MO = 0.0;
    const int NBAS = RUN.NBAS, NOCC = RUN.NOCC;
    const int NBAO = NBAS, NBMO = NBAS;
    write_free(std::cout, {});
    write_free(std::cout, {" SIZE PARAMETERS "});
    write_free(std::cout, {" NBAO    = ", NBAO});
    write_free(std::cout, {" NBMO    = ", NBMO});
    write_free(std::cout, {" NBAS    = ", NBAS});
    const int NTRIA = NBAO * (NBAO + 1) / 2;
    const int NTRIB = RUN.OVOV ? NOCC * (NBAS - NOCC) + NOCC * (NOCC + 1) / 2 : NBMO * (NBMO + 1) / 2;
    const int NFIRST = RUN.OVOV ? NOCC : NBMO;

    if (NBUFL < NBAO * NBAO) {
        write_free(std::cout, {" TRANSBI: the buffer NBUL2 is too short: for this problem "});
        write_free(std::cout, {" we need ", NBAO * NBAO, " entries in each segment,"});
        write_free(std::cout, {" but we have only ", NBUFL, " entries available"});
        write_free(std::cout, {" either you augment NBUL2 or you diminish NSPLIT "});
        support::stop(" buffer too small ");
    }

    set_slots();
    for (int i = 1; i <= NFANOUT; ++i)
        write_format(std::cout, "(' buffer No ',I2,' starts at ',I8,' and ends at address ',I8)",
                     {i, SORT.ISEGST[i], SORT.ISEGST[i] + NBUFL - 1});

    const int NPF1 = std::max(1, INTDIV(NTRIA, NFANOUT));
    const int NFIL1 = INTDIV(NTRIA, NPF1);
    write_free(std::cout, {});
    write_free(std::cout, {" First decomposition: we store ", NPF1, " couples (gamma,delta) on one file"});
    write_free(std::cout, {" we need to open ", NFIL1, " intermediate files "});
    write_free(std::cout, {});
    long long walked, summed;
    couple_map(NBAO, NBAO, NPF1, walked, summed);
    write_free(std::cout, {" NTRIA = ", NTRIA, " INDX2 = ", walked, " INDX3 = ", summed});
    write_free(std::cout, {});

    // Depth of the AO sort, with one line per level.
    {
        static const char* const FIRST[] = {"", " WE NEED ONE SINGLE DECOMPOSITION OF",
                                            " WE NEED TWO SUCCESSIVE DECOMPOSITIONS OF",
                                            " WE NEED THREE SUCCESSIVE DECOMPOSITIONS OF",
                                            " WE NEED FOUR SUCCESSIVE DECOMPOSITIONS OF",
                                            " WE NEED FIVE SUCCESSIVE DECOMPOSITIONS OF"};
        static const char* const LEVEL[6][6] = {
            {},
            {"", " each primary file contains up to "},
            {"", " each primary file contains up to   ", " each secondary file contains up to "},
            {"", " each primary file contains up to     ", " each secondary file contains up to   ",
             " each third-level file contains up to "},
            {"", " each primary file contains up to      ", " each secondary file contains up to    ",
             " each third-level file contains up to  ", " each fourth-level file contains up to "},
            {"", " each primary file contains up to      ", " each secondary file contains up to    ",
             " each third-level file contains up to  ", " each fourth-level file contains up to ",
             " each fifth-level file contains up to  "}};
        int* NPERF = SORT.NPERF;
        NPERF[0] = NTRIA;
        int depth = 0;
        for (int L = 1; L <= NLEVEL && depth == 0; ++L) {
            NPERF[L] = INTDIV(NPERF[L - 1], NFANOUT);
            if (NPERF[L] == 1) depth = L;
        }
        if (depth == 0) {
            write_free(std::cout, {" a buffers stacking of depth", NLEVEL, " is not sufficent for "});
            write_free(std::cout, {" this problem - you have to add more possible levels "});
            write_free(std::cout, {" to the algorithm (PARAMETER NLEVEL)"});
            support::stop();
        }
        write_free(std::cout, {FIRST[depth], " THE BIELECTRONIC INTEGRALS FILE "});
        for (int L = 1; L <= depth; ++L) write_free(std::cout, {LEVEL[depth][L], NPERF[L], " index couples"});
        if (depth == 5) {
            // Four levels are built: stop before a single bucket file is written.
            support::stop(" " + std::to_string(NTRIA) + " AO COUPLES NEED FIVE SORT LEVELS; AT MOST " +
                          std::to_string(MAXCPL4) + " COUPLES (FOUR LEVELS) CAN BE SORTED ");
        }
    }

    OPENTMP("SRTCD_", 1, NFIL1);
    double nread = 0.0, nrejected = 0.0, nstored = 0.0;
    write_free(std::cout, {});
    write_free(std::cout, {" WE MIGHT HAVE ", static_cast<double>(NTRIB) * (NTRIB + 1) / 2, " MOLECULAR INTEGRALS"});
    write_free(std::cout, {});

    // First reading: every kept integral filed under both of its couples.
    // First-level file of each AO couple, looked up rather than divided per entry.
    static int FILE_OF[NBASM * (NBASM + 1) / 2 + 1];
    for (int kl = 1; kl <= NTRIA; ++kl) FILE_OF[kl] = (kl - 1) / NPF1 + 1;
    support::WOPEN(4, 2);
    const support::WBufBlock& B = support::WBUF;
    const double thre1 = RUN.THRE1;
    bool iend = false;
    int largest = 0;  // largest index read, for the basis-size check
    do {
        support::WREAD(iend);
        const int n = B.NINBUF;
        long long rejected = 0;
        for (int m = 0; m < n; ++m) {
            const double X = B.BVAL[m];
            int I = B.BIDX1[m], J = B.BIDX2[m], K = B.BIDX3[m], L = B.BIDX4[m];
            largest = std::max({largest, I, J, K, L});
            if (std::abs(X) < thre1) {
                ++rejected;
                continue;
            }
            if (I > NBAS || J > NBAS || K > NBAS || L > NBAS) [[unlikely]] {
                write_free(std::cout, {" AO INTEGRAL WITH INDICES ", I, J, K, L, " BEYOND NBAS =", NBAS});
                support::stop(" FILE04 DOES NOT BELONG TO THIS SYSTEM FILE ");
            }
            OCAN(I, J, K, L);
            const int fKL = FILE_OF[ITRANG(K, L, NBAS)];
            const int fIJ = FILE_OF[ITRANG(I, J, NBAS)];
            ADDTMP(fKL, 1, X, I, J, K, L);
            ADDTMP(fIJ, 1, X, K, L, I, J);
        }
        nread += n;
        nrejected += static_cast<double>(rejected);
        nstored += 2.0 * static_cast<double>(n - rejected);
    } while (!iend);
    support::WCLOS(2);
    RUN.NKEPT = nread - nrejected;

    write_free(std::cout, {" READ ", nread, " BIELECTRONIC INTEGRALS "});
    write_free(std::cout, {});
    write_free(std::cout, {" and stored them in ", NFANOUT, " intermediate files"});
    write_free(std::cout, {});
    write_format(std::cout, "(2X,I9,' Integrals were smaller than ',E12.5)",
                 {static_cast<long long>(nrejected), thre1});
    write_format(std::cout, "('  we will continue with ',F20.0,' AO integrals ')", {nstored});
    write_format(std::cout, "('    from',F20.0,' unique integrals')", {nread - nrejected});
    write_free(std::cout, {});

    CLOSETMP(4, 1, NFIL1);
    check_file04_basis(static_cast<long long>(nread), largest);
    write_free(std::cout, {});
    write_free(std::cout, {" FIRST LECTURE OF BIELECTRONIC INTEGRALS COMPLETE "});
    write_free(std::cout, {});
    support::CPUMSGF("TWOR");

    SRTASS("SRTCD_", "AO_SRT", NBAS);
    support::CPUMSGF("SRT1");

    // No MO couple at all (OVOV without occupied MOs): nothing is filed, no file is opened.
    const int NPF2 = std::max(1, INTDIV(NTRIB, NFANOUT));
    const int NFIL2 = INTDIV(NTRIB, NPF2);
    SORT.NPERF[0] = NTRIB;
    for (int L = 1; L <= NLEVEL; ++L) SORT.NPERF[L] = INTDIV(SORT.NPERF[L - 1], NFANOUT);
    write_free(std::cout, {});
    write_free(std::cout, {" Second decomposition: we store ", NPF2, " couples (i,j) on one file"});
    write_free(std::cout, {" we need to open ", NFIL2, " intermediate files "});
    write_free(std::cout, {});
    couple_map(NFIRST, NBMO, NPF2, walked, summed);
    write_free(std::cout, {" NTRIB = ", NTRIB, " INDX2 = ", walked, " INDX3 = ", summed});
    write_free(std::cout, {});

    OPENTMP("SRTIJ_", 1, NFIL2);
    support::RecordFile unit93;
    unit93.open("AO_SRT.TMP", 93);

    transpose_cmo();
    first_half(unit93, NPF2);
    unit93.close();
    ::unlink("AO_SRT.TMP");
    CLOSETMP(4, 1, NFIL2);
    write_free(std::cout, {});
    write_free(std::cout, {" FIRST HALF-TRANSFORMATION COMPLETE "});
    write_free(std::cout, {});
    support::CPUMSGF("TRF1");

    SRTAS2("SRTIJ_");
    support::CPUMSGF("SRT2");
    write_free(std::cout, {});
    write_free(std::cout, {" SECOND HALF-TRANSFORMATION COMPLETE "});
    write_free(std::cout, {});
    support::CPUMSGF("TRF2");

    const double thre3 = RUN.THRE3;
    for (int i = 1; i <= NBAS; ++i)
        for (int j = 1; j <= i; ++j)
            if (std::abs(RUN.HMO(i, j)) >= thre3) support::WADD(i, j, 0, 0, RUN.HMO(i, j));
    support::WCLOS(1);
    write_free(std::cout, {});
    write_free(std::cout, {" TRANSFORMED ALL BIELECTRONIC INTEGRALS "});
    write_free(std::cout, {});
}

}  // namespace zolk
