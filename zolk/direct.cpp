// The direct four-index transformation: in core when the square of the AO couples fits
// the main buffer, otherwise in passes over FILE04 through the direct-access scratch file
// DAFILE.TMP. Both write FILE53 and the closed-shell two-electron energy.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "support/entry_scan.h"
#include "support/format.h"
#include "support/memory.h"
#include "support/reports.h"
#include "support/stop.h"
#include "support/unfor_io.h"
#include "zolk/direct.h"
#include "zolk/zolk.h"

namespace zolk {

namespace {

using support::write_free;

// Sizes shared by both direct paths.
struct Sizes {
    int nbao = 0;
    int ntria = 0;    // AO couples
    CoupleSpace mo;   // MO couples
};

Sizes sizes() { return {RUN.NBAS, CoupleSpace::all(RUN.NBAS).count, mo_couples()}; }

using Counts = support::EntryCounts;

// After the first reading of FILE04: the basis-size check, the bound check of the
// integrals and the integrals kept.
void close_reading(const Counts& c, support::IntegralCheck& check) {
    check_file04_basis(c.read, c.largest);
    check.finish();
    RUN.NKEPT = static_cast<double>(c.read - c.rejected);
}

// The entries of the record just read, as the integral-file scan hands them on (checked
// with check on the first reading), to use(I, J, K, L, V) with the full integral V (the
// stored value times the inverse weight).
template <class Use>
void use_record(Counts& c, support::IntegralCheck* check, Use&& use) {
    support::scan_entries(support::WBUF, RUN.NBAS, RUN.THRE1, c, check, [&](int i, int j, int k, int l, double x) {
        double f;
        OCAN2(i, j, k, l, f);
        use(i, j, k, l, x * f);
    });
}

// FILE04 from its current record to its end record, entry by entry.
template <class Use>
void read_file04(Counts& c, support::IntegralCheck& check, Use&& use) {
    bool iend = false;
    do {
        support::WREAD(iend);
        use_record(c, &check, use);
    } while (!iend);
}

// Loops of one kind of number each, so that they run as vector instructions.
inline bool scan_record_body(const support::WBufBlock& b, int nbas, double thre1, int first, int ncoupl,
                             RecordScan& out, Counts& c) {
    const int n = b.NINBUF;
    const int* I = b.BIDX1;
    const int* J = b.BIDX2;
    const int* K = b.BIDX3;
    const int* L = b.BIDX4;
    int bad = 0;
    for (int e = 0; e < n; ++e) {
        const int i = I[e], j = J[e], k = K[e], l = L[e];
        bad |= (i < 1) | (i > j) | (k > l) | (i > k) | ((i == k) & (j > l)) | (j > nbas) | (l > nbas);
    }
    if (bad) return false;
    for (int e = 0; e < n; ++e) {
        const int i = I[e], j = J[e], k = K[e], l = L[e];
        const int ij = (((2 * nbas - i) * (i - 1)) >> 1) + j, kl = (((2 * nbas - k) * (k - 1)) >> 1) + l;
        out.ij[e] = ij;
        out.kl[e] = kl;
        out.hit[e] = (static_cast<unsigned>(kl - first) < static_cast<unsigned>(ncoupl)) |
                     (static_cast<unsigned>(ij - first) < static_cast<unsigned>(ncoupl));
        // 8 / g of the canonical quadruple
        const int ii = i == j, kk = k == l, same = (i == k) & (j == l);
        const int f = 1 << (ii + kk + (ii & kk & (i == k)));
        out.factor[e] = ((1 - ii) & same) ? 2 : f;
        out.top[e] = j > l ? j : l;
    }
    for (int e = 0; e < n; ++e) {
        const double x = b.BVAL[e];
        out.keep[e] = !(std::fabs(x) < thre1);
        out.v[e] = x * static_cast<double>(out.factor[e]);
    }
    int kept = 0, top = 0;
    for (int e = 0; e < n; ++e) {
        const int keep = out.keep[e];
        kept += keep;
        out.hit[e] &= keep;
        const int t = out.top[e];
        top = t > top ? t : top;
    }
    c.read += n;
    c.rejected += n - kept;
    c.largest = std::max(c.largest, top);
    return true;
}

SUPPORT_TARGET_V4 bool scan_record_v4(const support::WBufBlock& b, int nbas, double thre1, int first, int ncoupl,
                                      RecordScan& out, Counts& c) {
    return scan_record_body(b, nbas, thre1, first, ncoupl, out, c);
}
SUPPORT_TARGET_V3 bool scan_record_v3(const support::WBufBlock& b, int nbas, double thre1, int first, int ncoupl,
                                      RecordScan& out, Counts& c) {
    return scan_record_body(b, nbas, thre1, first, ncoupl, out, c);
}
bool scan_record_base(const support::WBufBlock& b, int nbas, double thre1, int first, int ncoupl, RecordScan& out,
                      Counts& c) {
    return scan_record_body(b, nbas, thre1, first, ncoupl, out, c);
}

void print_counts(const Counts& c) {
    write_free(std::cout, {" READ ", c.read, " BIELECTRONIC INTEGRALS "});
    write_free(std::cout, {" REJECTED ", c.rejected, " INTEGRALS "});
    std::cout << '\n';
}

// W(alpha, beta) = W(beta, alpha) from the n values of one couple-ordered triangle: the
// triangle goes down the columns as it stands, and is mirrored in blocks of 8 x 8.
inline void fill_triangle(const double* t, int n) {
    for (int a = 1; a <= n; ++a) {
        double* col = W.column(a);
        std::copy(t, t + (n - a + 1), col + a - 1);
        t += n - a + 1;
    }
    constexpr int B = 8;
    for (int c0 = 0; c0 < n; c0 += B)
        for (int r0 = 0; r0 <= c0; r0 += B) {
            const int ce = std::min(n, c0 + B), re = std::min(n, r0 + B);
            for (int c = c0; c < ce; ++c) {
                double* dst = W.column(c + 1);
                for (int r = r0; r < std::min(re, c); ++r) dst[r] = W.a[r * Matrix::LD + c];
            }
        }
}

// The MO couples of W in couple order into t.
inline void store_mo_couples(double* t, const Sizes& s) {
    s.mo.for_each([&](int p, int q) { *t++ = W(q, p); });
}

// First half: columns 0..ncols-1 of H0 (an AO couple each, NTRIA values apart) from AO
// pairs to MO couples, in place.
void first_half_columns(const Sizes& s, int ncols) {
    for (int col = 0; col < ncols; ++col) {
        double* t = RUN.H0 + static_cast<long>(col) * s.ntria;
        fill_triangle(t, s.nbao);
        TRANS(W, RUN.CMO, s.mo.n, s.nbao);
        store_mo_couples(t, s);
    }
}

// Staging area for whole runs of DAFILE.TMP records, taken by the first pass that needs it.
constexpr long long NSTAGE = 1 << 20;
double* stage() {
    static const std::unique_ptr<double[]> area =
        support::work_array<double>(NSTAGE, "the record staging area of the direct transformation");
    return area.get();
}

// Transforms the triangles of the couples [m0, m0 + cnt) lying one after another in H0
// and writes (a,b|r,s) for (r,s) >= (a,b); adds the occupied couples to E2MO.
void transform_load(const Sizes& s, int m0, int cnt, const int* first_of, const int* second_of) {
    const double thre3 = RUN.THRE3;
    const bool all = RUN.ALL;
    const int nocc = RUN.NOCC;
    for (int t = 0; t < cnt; ++t) {
        const int a = first_of[m0 + t], b = second_of[m0 + t];
        fill_triangle(RUN.H0 + static_cast<long>(t) * s.ntria, s.nbao);
        TRANS(W, RUN.CMO, s.mo.n, s.nbao);
        for (int r = a; r <= s.mo.nfirst; ++r) {
            const double* col = W.column(r);  // W(r, x) = W(x, r)
            for (int x = (r == a ? b : r); x <= s.mo.n; ++x) {
                const double v = col[x - 1];
                if (all || std::fabs(v) > thre3) support::WADD(a, b, r, x, v);
            }
        }
        if (a == b && a <= nocc) {
            for (int r = a; r <= nocc; ++r) {
                RUN.E2MO += W(r, r);
                if (r != a) RUN.E2MO += 3.0 * W(r, r);
            }
        } else if (a < b && b <= nocc) {
            RUN.E2MO -= 2.0 * W(a, b);
        }
    }
}

// Records first .. first + NTRIB - 1 of one pass: record m holds H0((c-1) NTRIA + m),
// c = 1..NCOUPL.
void write_pass(DaFile& da, const Sizes& s, long long first, int ncoupl) {
    const double* H0 = RUN.H0;
    double* const STAGE = stage();
    const long long per = std::max(1LL, NSTAGE / ncoupl);
    for (int m0 = 0; m0 < s.mo.count; m0 += static_cast<int>(per)) {
        const int n = static_cast<int>(std::min<long long>(per, s.mo.count - m0));
        for (int mt = 0; mt < n; mt += 8) {
            const int me = std::min(n, mt + 8);
            for (int c = 0; c < ncoupl; ++c) {
                const double* src = H0 + static_cast<long long>(c) * s.ntria + m0;
                for (int m = mt; m < me; ++m) STAGE[static_cast<long long>(m) * ncoupl + c] = src[m];
            }
        }
        da.write(first + m0, STAGE, n);
    }
}

// One pass over FILE04: the values of the AO couples first .. first + nc - 1 into their
// triangles in H0, NTRIA values apart; the other couples of an entry as well. The first
// pass, with check, goes entry by entry through the integral-file scan.
void read_pass(const Sizes& s, int first, int nc, int ncoupl, RecordScan& scan, Counts& c,
               support::IntegralCheck* check) {
    const ScanRecordFn scan_record = SCAN_RECORD.pick();
    double* H0 = RUN.H0;
    const int ntria = s.ntria, last = first + ncoupl - 1;
    std::fill(H0, H0 + static_cast<long>(nc) * ntria, 0.0);
    auto file = [&](int ij, int kl, double v) {
        if (kl >= first && kl <= last) H0[static_cast<long>(kl - first) * ntria + ij - 1] = v;
        if (ij >= first && ij <= last) H0[static_cast<long>(ij - first) * ntria + kl - 1] = v;
    };
    bool iend = false;
    do {
        support::WREAD(iend);
        if (check == nullptr && scan_record(support::WBUF, s.nbao, RUN.THRE1, first, ncoupl, scan, c)) {
            const int n = support::WBUF.NINBUF;
            for (int e = 0; e < n; ++e)
                if (scan.hit[e]) file(scan.ij[e], scan.kl[e], scan.v[e]);
        } else {
            use_record(c, check, [&](int i, int j, int k, int l, double v) {
                file(ITRANG(i, j, s.nbao), ITRANG(k, l, s.nbao), v);
            });
        }
    } while (!iend);
}

// First stage: npass readings of FILE04, each half-transformed and written to DAFILE.TMP.
void write_half_transformed(const Sizes& s, DaFile& da, int ncoupl, int npass) {
    const int ntria = s.ntria;
    Counts c;
    support::IntegralCheck check;
    const auto scan = std::make_unique<RecordScan>();
    support::WOPEN(4, 2);
    check.start("FILE04", s.nbao);
    write_free(std::cout, {" DA-File has a record length of", ncoupl});
    da.create("DAFILE.TMP", ncoupl);
    long long written = 0;
    for (int pass = 1; pass <= npass; ++pass) {
        const int first = (pass - 1) * ncoupl + 1;
        const int nc = std::min(ncoupl, ntria - (pass - 1) * ncoupl);
        support::WREWND();
        write_free(std::cout, {" read No ", pass, " of integrals:", nc, " couples gamma/delta "});
        read_pass(s, first, nc, ncoupl, *scan, c, pass == 1 ? &check : nullptr);
        if (pass == 1) close_reading(c, check);
        first_half_columns(s, nc);
        write_pass(da, s, written + 1, ncoupl);
        written += s.mo.count;
    }
    support::WCLOS(2);
    std::cout << '\n';
    print_counts(c);
    write_free(std::cout, {" >>>> WROTE ", written, " RECORDS OF LENGTH", ncoupl});
    std::cout << '\n';
}

// Second stage: the triangles of NTRI MO couples at a time back from DAFILE.TMP, their
// second half into FILE53 and the energy.
void transform_loads(const Sizes& s, DaFile& da, const DaLayout& layout, int ntri) {
    const int ntria = s.ntria;
    // the MO couples in couple order
    static int first_of[NBASM * (NBASM + 1) / 2], second_of[NBASM * (NBASM + 1) / 2];
    {
        int m = 0;
        s.mo.for_each([&](int a, int b) { first_of[m] = a, second_of[m++] = b; });
    }
    RUN.E2MO = 0.0;
    // buffer loads of NTRI couples; the last one (empty when there is no MO couple, under
    // OVOV without occupied MOs) closes the stage
    for (int m0 = 0;; m0 += ntri) {
        const int cnt = std::min(ntri, s.mo.count - m0);
        read_triangles(da, layout, m0, cnt);
        const long long p = static_cast<long long>(cnt) * ntria;
        const int sa = cnt > 0 ? first_of[m0] : 1, sb = cnt > 0 ? second_of[m0] : 1;
        if (m0 + cnt < s.mo.count) {
            const int ea = first_of[m0 + cnt - 1], eb = second_of[m0 + cnt - 1];
            std::cout << '\n';
            std::cout << " transforming and dumping the buffer: \n";
            write_free(std::cout, {" indices start at a=", sa, " and b=", sb});
            write_free(std::cout, {" indices end at a=", ea, " and b=", eb});
            write_free(std::cout, {" H0 is full up to position ", p});
            transform_load(s, m0, cnt, first_of, second_of);
            write_free(std::cout, {" H0 has been transformed until position ", p});
            std::cout << " ... finished \n";
        } else {
            da.remove();
            std::cout << '\n';
            std::cout << " deleting DA-File \n";
            std::cout << '\n';
            write_free(std::cout, {" last transformation: ", cnt, " triangles "});
            write_free(std::cout, {" indices start at a= ", sa, " and b= ", sb});
            write_free(std::cout, {" indices end at a= ", s.mo.nfirst, " and b= ", s.mo.n});
            write_free(std::cout, {" H0 is full up to position ", p});
            transform_load(s, m0, cnt, first_of, second_of);
            write_free(std::cout, {" H0 has been transformed until position ", p});
            std::cout << " ... finished \n";
            std::cout << '\n';
            return;
        }
    }
}

void direct_access_path(const Sizes& s) {
    const int ntria = s.ntria;
    const int ncoupl = NBUL2 / ntria;
    const int npass = ntria / ncoupl + 1;
    const int ntri = NBUL2 / ntria;
    const int npiece = ntria / ncoupl;
    const int nrest = ntria - npiece * ncoupl;

    write_free(std::cout, {" NBUL2 = ", NBUL2});
    std::cout << '\n';
    write_free(std::cout, {" we need ", npass, " passages of the bielectronic integrals"});
    write_free(std::cout, {" each passage we pick max. ", ncoupl, " couples gamma/delta"});
    std::cout << '\n';
    write_free(std::cout, {" we fill ", 100.0 * ncoupl * ntria / 3600000.0, "% of the main buffer "});
    write_free(std::cout, {" that is ", ncoupl * ntria, " of the ", NBUL2, " places, leaving ", NBUL2 - ncoupl * ntria,
                           " places empty "});
    std::cout << '\n';

    DaFile da;
    write_half_transformed(s, da, ncoupl, npass);
    support::CPUMSGF("TRF1");
    std::cout << " second transformation \n";

    da.reopen();
    support::WOPEN(53, 1);
    write_free(std::cout, {" we have ", ntri, " triangles of size ", ntria, " in the main buffer "});
    write_free(std::cout, {" we have ", s.mo.count / ntri, " buffer loads "});
    write_free(std::cout, {" each triangle gamma/delta is cut in ", npiece, " pieces "});
    write_free(std::cout, {" there remain ", nrest, " index couples "});
    write_free(std::cout, {" this makes ", ncoupl * npiece + nrest, " different index couples "});
    transform_loads(s, da, {ntria, s.mo.count, ncoupl, npiece, nrest}, ntri);
    support::CPUMSGF("TRF2");
}

}  // namespace

const support::Variants<ScanRecordFn> SCAN_RECORD = {scan_record_base, scan_record_v3, scan_record_v4};

// Piece by piece: the pieces k of consecutive couples are consecutive records.
void read_triangles(DaFile& da, const DaLayout& s, int m0, int cnt) {
    const int ncoupl = s.ncoupl, npiece = s.npiece, nrest = s.nrest;
    double* const STAGE = stage();
    const long long per = std::max(1LL, NSTAGE / ncoupl);
    for (int k = 0; k <= npiece; ++k) {
        const int take = k < npiece ? ncoupl : nrest;
        if (take == 0) continue;
        for (int t0 = 0; t0 < cnt; t0 += static_cast<int>(per)) {
            const int n = static_cast<int>(std::min<long long>(per, cnt - t0));
            const long long rec = m0 + t0 + 1 + static_cast<long long>(k) * s.ntrib;
            if (!da.read(rec, STAGE, n)) {
                // the first record of the run that cannot be read
                int bad = 0;
                while (bad < n - 1 && da.read(rec + bad, STAGE, 1)) ++bad;
                const long long p = static_cast<long long>(t0 + bad) * s.ntria + static_cast<long long>(k) * ncoupl;
                write_free(std::cout, {" trying to read record No ", rec + bad});
                write_free(std::cout, {" IREC0, IREC1, INDX0", m0 + t0 + bad + 1, rec + bad, p});
                support::stop("", "a record of DAFILE.TMP cannot be read back");
            }
            for (int t = 0; t < n; ++t)
                std::copy(STAGE + static_cast<long long>(t) * ncoupl, STAGE + static_cast<long long>(t) * ncoupl + take,
                          RUN.H0 + static_cast<long long>(t0 + t) * s.ntria + static_cast<long long>(k) * ncoupl);
        }
    }
}

// A genuine file holds (nn|nn) for every function n, so the largest index is NBAS. Entries
// below THRE1 count too: a high threshold may drop every integral over the last function.
void check_file04_basis(long long read, int largest) {
    if (read > 0 && largest < RUN.NBAS)
        support::stop("FILE04: NO INTEGRAL OVER FUNCTIONS BEYOND " + std::to_string(largest) + " OF THE " +
                      std::to_string(RUN.NBAS) +
                      " BASIS FUNCTIONS OF SYSTEM.TESSO; THE AO INTEGRAL FILE BELONGS TO ANOTHER BASIS");
}

void TRFCOR() {
    const Sizes s = sizes();
    const int ntria = s.ntria, ntrib = s.mo.count;
    double* H0 = RUN.H0;
    std::cout << "\n\n";
    std::cout << " DOING THE WHOLE TRANSFORMATION IN-CORE\n";
    std::cout << '\n';
    std::fill(H0, H0 + static_cast<long>(ntria) * ntria, 0.0);

    Counts c;
    support::IntegralCheck check;
    support::WOPEN(4, 2);
    check.start("FILE04", s.nbao);
    read_file04(c, check, [&](int i, int j, int k, int l, double v) {
        H0[IDBTRI(i, j, k, l, s.nbao) - 1] = v;
        H0[IDBTRI(k, l, i, j, s.nbao) - 1] = v;
    });
    support::WCLOS(2);
    print_counts(c);
    close_reading(c, check);
    first_half_columns(s, ntria);
    support::CPUMSGF("TRF1");

    // Second half: row m (an MO couple) across the AO couples, back into the same row.
    static double row[NBASM * (NBASM + 1) / 2];
    for (int m = 0; m < ntrib; ++m) {
        for (int col = 0; col < ntria; ++col) row[col] = H0[m + static_cast<long>(col) * ntria];
        fill_triangle(row, s.nbao);
        TRANS(W, RUN.CMO, s.mo.n, s.nbao);
        store_mo_couples(row, s);
        for (int n = 0; n < ntrib; ++n) H0[m + static_cast<long>(n) * ntria] = row[n];
    }

    support::WOPEN(53, 1);
    const double thre3 = RUN.THRE3;
    int m = 0;
    for (int p = 1; p <= s.mo.nfirst; ++p)
        for (int q = p; q <= s.mo.n; ++q, ++m) {
            int n = m;
            for (int r = p; r <= s.mo.nfirst; ++r)
                for (int t = (r == p ? q : r); t <= s.mo.n; ++t, ++n) {
                    const double v = H0[m + static_cast<long>(n) * ntria];
                    if (std::fabs(v) >= thre3) support::WADD(p, q, r, t, v);
                }
        }

    // (pq|rs) for occupied couples m = (p, q), n = (r, s)
    auto value = [&](int p, int q, int r, int t) {
        return H0[ITRANG(p, q, s.mo.n) - 1 + static_cast<long>(ITRANG(r, t, s.mo.n) - 1) * ntria];
    };
    double e2 = 0.0;
    const int nocc = RUN.NOCC;
    for (int p = 1; p <= nocc; ++p)
        for (int q = p; q <= nocc; ++q)
            for (int r = 1; r <= nocc; ++r)
                for (int t = r; t <= nocc; ++t) {
                    if (p == q && r == t) {
                        e2 += value(p, p, r, r);
                        if (r != p) e2 += value(p, p, r, r);
                    } else if (p < q && r == p && t == q) {
                        e2 -= 2.0 * value(p, q, p, q);
                    }
                }
    RUN.E2MO = e2;
}

void size_h0(long long n) {
    static std::unique_ptr<double[]> h0;
    static long long room = 0;
    if (n == 0 || n > room) {  // the old buffer goes before a larger one is taken
        h0.reset();
        room = 0;
    }
    if (n > room) {
        h0 = support::work_array<double>(n, "the main buffer H0 of the direct transformation");
        room = n;
    }
    RUN.H0 = h0.get();
}

void TRANSDA() {
    const Sizes s = sizes();
    const long long ntria = s.ntria, ntrib = s.mo.count;
    std::cout << '\n';
    const long long fit = std::max({ntria * (ntria + 1) / 2, ntria * ntria, ntria * ntrib, ntrib * (ntrib + 1) / 2});
    // in core: every triangle; pass by pass: the NBUL2 / NTRIA triangles of one pass or load
    size_h0(fit <= NBUL2 ? fit : NBUL2 / ntria * ntria);
    if (fit <= NBUL2) {
        TRFCOR();
        support::CPUMSGF("TCOR");
        write_one_electron_tail();
        return;
    }
    direct_access_path(s);
    write_one_electron_tail();
}

}  // namespace zolk
