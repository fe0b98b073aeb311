// The disk-sorted four-index transformation, first half: the AO integrals filed by AO
// couple, sorted couple by couple, and half-transformed into buckets by MO couple.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>

#include "support/entry_scan.h"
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
void couple_map(const CoupleSpace& couples, int npf, long long& walked, long long& summed) {
    int file = 0, fp = 0, fq = 0, lp = 0, lq = 0, count = 0;
    walked = summed = 0;
    auto line = [&] {
        write_format(std::cout,
                     "('     File No ',I3,' has indices starting at ',2I4,' and ending at ',2I4,"
                     "'; total of ',I8,' index couples')",
                     {file, fp, fq, lp, lq, count});
        summed += count;
    };
    couples.for_each([&](int p, int q) {
        const int f = (ITRANG(p, q, couples.n) - 1) / npf + 1;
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
    });
    if (file != 0) line();
}

}  // namespace

void TRABIJ(support::RecordFile& unit93, int NREC, int NLAST, int IGAMM, int IDELT, const CoupleFiles& files) {
    if (NREC + NLAST == 0) return;
    const int nbas = RUN.NBAS;
    const int NI = mo_couples().nfirst;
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

    half_product(WT, CMOT, NI, nbas, nbas, YT);
    const double thre2 = RUN.THRE2;
    for (int i = 1; i <= NI; ++i) {
        const double* y = YT + (i - 1) * NBASM;
        const int base = (2 * nbas - i) * (i - 1) / 2;  // couple (i, j) is base + j
        for (int j = i; j <= nbas; ++j) {
            const double Y = y[j - 1];
            if (std::abs(Y) > thre2) ADDTMP(files[base + j], 1, Y, IGAMM, IDELT, i, j);
        }
    }
}

// First half-transformation, AO couple by AO couple, of "AO_SRT.TMP" as the AO sort wrote
// it: one header per couple in couple order, then the couple's records.
void first_half(support::RecordFile& unit93, int NPF2) {
    const int NBAS = RUN.NBAS;
    const CoupleFiles files(CoupleSpace::all(NBAS).count, NPF2);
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
            TRABIJ(unit93, NREC, NLAST, IGAMM, IDELT, files);
        }
    }
}

namespace {

// The size lines, the sort buffer's segments; stops when a segment cannot hold the
// square of the AO count.
void buffer_layout(int NBAS) {
    const int NBAO = NBAS, NBMO = NBAS;
    write_free(std::cout, {});
    write_free(std::cout, {" SIZE PARAMETERS "});
    write_free(std::cout, {" NBAO    = ", NBAO});
    write_free(std::cout, {" NBMO    = ", NBMO});
    write_free(std::cout, {" NBAS    = ", NBAS});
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
}

// One decomposition of the couples over the first-level files, with its couple map;
// returns the couples of one file and sets the file count.
int decomposition(const CoupleSpace& couples, const char* which, const char* couple, const char* ntri,
                  int& nfil) {
    const int npf = std::max(1, INTDIV(couples.count, NFANOUT));
    nfil = INTDIV(couples.count, npf);
    write_free(std::cout, {});
    write_free(std::cout, {which, npf, couple});
    write_free(std::cout, {" we need to open ", nfil, " intermediate files "});
    write_free(std::cout, {});
    long long walked, summed;
    couple_map(couples, npf, walked, summed);
    write_free(std::cout, {ntri, couples.count, " INDX2 = ", walked, " INDX3 = ", summed});
    write_free(std::cout, {});
    return npf;
}

// The depth of the AO sort, one line per level; stops where four levels do not suffice.
void ao_sort_depth(int NTRIA) {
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
    const int depth = level_table(NTRIA);
    if (depth == 0) {
        write_free(std::cout, {" a buffers stacking of depth", NLEVEL, " is not sufficent for "});
        write_free(std::cout, {" this problem - you have to add more possible levels "});
        write_free(std::cout, {" to the algorithm (PARAMETER NLEVEL)"});
        support::stop("", std::to_string(NTRIA) + " AO couples need more sort levels than the " +
                              std::to_string(NLEVEL) + " built in");
    }
    write_free(std::cout, {FIRST[depth], " THE BIELECTRONIC INTEGRALS FILE "});
    for (int L = 1; L <= depth; ++L) write_free(std::cout, {LEVEL[depth][L], SORT.NPERF[L], " index couples"});
    if (depth == 5) {
        // Four levels are built: stop before a single bucket file is written.
        support::stop(" " + std::to_string(NTRIA) + " AO COUPLES NEED FIVE SORT LEVELS; AT MOST " +
                      std::to_string(MAXCPL4) + " COUPLES (FOUR LEVELS) CAN BE SORTED ");
    }
}

// First reading of FILE04: every kept integral filed under both of its AO couples into
// the first-level files of NPF1 couples each.
void first_reading(int NBAS, int NPF1, int NFIL1, const CoupleSpace& mo) {
    OPENTMP("SRTCD_", 1, NFIL1);
    write_free(std::cout, {});
    write_free(std::cout, {" WE MIGHT HAVE ", static_cast<double>(mo.count) * (mo.count + 1) / 2,
                           " MOLECULAR INTEGRALS"});
    write_free(std::cout, {});

    const CoupleFiles files(CoupleSpace::all(NBAS).count, NPF1);
    support::WOPEN(4, 2);
    const double thre1 = RUN.THRE1;
    support::EntryCounts c;
    support::IntegralCheck check;
    check.start("FILE04", NBAS);
    bool iend = false;
    do {
        support::WREAD(iend);
        support::scan_entries(support::WBUF, NBAS, thre1, c, &check, [&](int I, int J, int K, int L, double X) {
            ADDTMP(files[ITRANG(K, L, NBAS)], 1, X, I, J, K, L);
            ADDTMP(files[ITRANG(I, J, NBAS)], 1, X, K, L, I, J);
        });
    } while (!iend);
    support::WCLOS(2);
    const double nread = static_cast<double>(c.read), nkept = static_cast<double>(c.read - c.rejected);
    RUN.NKEPT = nkept;

    write_free(std::cout, {" READ ", nread, " BIELECTRONIC INTEGRALS "});
    write_free(std::cout, {});
    write_free(std::cout, {" and stored them in ", NFANOUT, " intermediate files"});
    write_free(std::cout, {});
    write_format(std::cout, "(2X,I9,' Integrals were smaller than ',E12.5)", {c.rejected, thre1});
    write_format(std::cout, "('  we will continue with ',F20.0,' AO integrals ')", {2.0 * nkept});
    write_format(std::cout, "('    from',F20.0,' unique integrals')", {nkept});
    write_free(std::cout, {});

    CLOSETMP(4, 1, NFIL1);
    check_file04_basis(c.read, c.largest);
    check.finish();
    write_free(std::cout, {});
    write_free(std::cout, {" FIRST LECTURE OF BIELECTRONIC INTEGRALS COMPLETE "});
    write_free(std::cout, {});
}

// The first half-transformation from "AO_SRT.TMP" into the MO-couple files of NPF2
// couples each.
void first_half_transformation(int NPF2, int NFIL2) {
    OPENTMP("SRTIJ_", 1, NFIL2);
    support::RecordFile unit93;
    unit93.open("AO_SRT.TMP", 93);

    transpose_cmo();
    first_half(unit93, NPF2);
    unit93.remove();
    CLOSETMP(4, 1, NFIL2);
    write_free(std::cout, {});
    write_free(std::cout, {" FIRST HALF-TRANSFORMATION COMPLETE "});
    write_free(std::cout, {});
}

}  // namespace

// The disk-sorted transformation: AO sort depth, first reading into AO-couple files, the
// AO sort, the first half into MO-couple files, their sort with the second half, and the
// one-electron tail of FILE53.
void TRANSBI() {
    RUN.E2MO = 0.0;
    const int NBAS = RUN.NBAS;
    const CoupleSpace ao = CoupleSpace::all(NBAS), mo = mo_couples();
    buffer_layout(NBAS);

    int NFIL1;
    const int NPF1 = decomposition(ao, " First decomposition: we store ", " couples (gamma,delta) on one file",
                                   " NTRIA = ", NFIL1);
    ao_sort_depth(ao.count);
    first_reading(NBAS, NPF1, NFIL1, mo);
    support::CPUMSGF("TWOR");

    SRTASS("SRTCD_", "AO_SRT", NBAS);
    support::CPUMSGF("SRT1");

    // No MO couple at all (OVOV without occupied MOs): nothing is filed, no file is opened.
    int NFIL2;
    const int NPF2 =
        decomposition(mo, " Second decomposition: we store ", " couples (i,j) on one file", " NTRIB = ", NFIL2);
    first_half_transformation(NPF2, NFIL2);
    support::CPUMSGF("TRF1");

    SRTAS2("SRTIJ_");
    support::CPUMSGF("SRT2");
    write_free(std::cout, {});
    write_free(std::cout, {" SECOND HALF-TRANSFORMATION COMPLETE "});
    write_free(std::cout, {});
    support::CPUMSGF("TRF2");

    write_one_electron_tail();
    write_free(std::cout, {});
    write_free(std::cout, {" TRANSFORMED ALL BIELECTRONIC INTEGRALS "});
    write_free(std::cout, {});
}

}  // namespace zolk
