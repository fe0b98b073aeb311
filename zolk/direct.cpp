// The direct four-index transformation: in core when the square of the AO couples fits
// the main buffer, otherwise in passes over FILE04 through the direct-access scratch file
// DAFILE.TMP. Both write FILE53 and the closed-shell two-electron energy.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

#include "support/format.h"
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
    int nbao = 0, nbmo = 0;
    int ntria = 0;  // AO couples
    int pmax = 0;   // largest first MO index of a couple
    int ntrib = 0;  // MO couples (p, q), p <= pmax
};

Sizes sizes() {
    Sizes s;
    s.nbao = s.nbmo = RUN.NBAS;
    s.ntria = s.nbao * (s.nbao + 1) / 2;
    s.pmax = RUN.OVOV ? RUN.NOCC : s.nbmo;
    s.ntrib = RUN.OVOV ? (RUN.NBAS - RUN.NOCC) * RUN.NOCC + RUN.NOCC * (RUN.NOCC + 1) / 2
                       : s.nbmo * (s.nbmo + 1) / 2;
    return s;
}

// Counts of one reading of FILE04 (64-bit: on the direct-access path they add up over
// all passes).
struct Counts {
    long long read = 0, rejected = 0;
    int largest = 0;  // largest index of an entry read, kept or not
};

[[noreturn]] void index_above_nbas(int i, int j, int k, int l) {
    support::stop("FILE04: THE INTEGRAL (" + std::to_string(i) + " " + std::to_string(j) + "|" + std::to_string(k) +
                  " " + std::to_string(l) + ") HAS AN INDEX ABOVE THE " + std::to_string(RUN.NBAS) +
                  " BASIS FUNCTIONS OF SYSTEM.TESSO; THE AO INTEGRAL FILE BELONGS TO ANOTHER BASIS");
}

void check_basis_size(const Counts& c) { check_file04_basis(c.read, c.largest); }

// The entries of the record just read: every entry counts as read, one below THRE1 as
// rejected, and every other goes to use(I, J, K, L, V) with canonical indices and the
// full integral V (the stored value times the inverse weight).
template <class Use>
void use_record(Counts& c, Use&& use) {
    const support::WBufBlock& b = support::WBUF;
    const double thre1 = RUN.THRE1;
    const int nbas = RUN.NBAS;
    const int n = b.NINBUF;
    c.read += n;
    for (int e = 0; e < n; ++e) {
        const double x = b.BVAL[e];
        int i = b.BIDX1[e], j = b.BIDX2[e], k = b.BIDX3[e], l = b.BIDX4[e];
        c.largest = std::max({c.largest, i, j, k, l});
        if (std::fabs(x) < thre1) {
            ++c.rejected;
            continue;
        }
        double f;
        OCAN2(i, j, k, l, f);
        if (std::max(j, l) > nbas) [[unlikely]]
            index_above_nbas(i, j, k, l);
        use(i, j, k, l, x * f);
    }
}

// FILE04 from its current record to its end record, entry by entry.
template <class Use>
void read_file04(Counts& c, Use&& use) {
    bool iend = false;
    do {
        support::WREAD(iend);
        use_record(c, use);
    } while (!iend);
}

// One record seen by a pass of the direct-access path: couple numbers, full values, and
// whether the entry is kept and touches the couples of the pass.
struct RecordScan {
    int ij[support::NWBUF], kl[support::NWBUF], factor[support::NWBUF], top[support::NWBUF];
    int keep[support::NWBUF], hit[support::NWBUF];
    double v[support::NWBUF];
};
RecordScan SCAN;

// The whole record at once, as the integral program writes it: canonical quadruples with
// indices in 1..nbas. False when some entry is not so; the record then goes entry by
// entry, which orders what needs ordering and reports what does not belong. Loops of one
// kind of number each, so that they run as vector instructions.
__attribute__((target_clones("avx512f", "avx2", "default")))
bool scan_record(int nbas, double thre1, int first, int ncoupl, Counts& c) {
    const support::WBufBlock& b = support::WBUF;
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
        SCAN.ij[e] = ij;
        SCAN.kl[e] = kl;
        SCAN.hit[e] = (static_cast<unsigned>(kl - first) < static_cast<unsigned>(ncoupl)) |
                      (static_cast<unsigned>(ij - first) < static_cast<unsigned>(ncoupl));
        // 8 / g of the canonical quadruple
        const int ii = i == j, kk = k == l, same = (i == k) & (j == l);
        const int f = 1 << (ii + kk + (ii & kk & (i == k)));
        SCAN.factor[e] = ((1 - ii) & same) ? 2 : f;
        SCAN.top[e] = j > l ? j : l;
    }
    for (int e = 0; e < n; ++e) {
        const double x = b.BVAL[e];
        SCAN.keep[e] = !(std::fabs(x) < thre1);
        SCAN.v[e] = x * static_cast<double>(SCAN.factor[e]);
    }
    int kept = 0, top = 0;
    for (int e = 0; e < n; ++e) {
        const int keep = SCAN.keep[e];
        kept += keep;
        SCAN.hit[e] &= keep;
        const int t = SCAN.top[e];
        top = t > top ? t : top;
    }
    c.read += n;
    c.rejected += n - kept;
    c.largest = std::max(c.largest, top);
    return true;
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

// The MO couples of W in couple order (p <= pmax, q = p..nbmo) into t.
inline void store_mo_couples(double* t, const Sizes& s) {
    for (int p = 1; p <= s.pmax; ++p) {
        const double* col = W.column(p);
        for (int q = p; q <= s.nbmo; ++q) *t++ = col[q - 1];
    }
}

// The one-electron entries after the two-electron ones, then the end record.
void one_electron_entries() {
    for (int i = 1; i <= RUN.NBAS; ++i)
        for (int j = 1; j <= i; ++j)
            if (std::fabs(RUN.HMO(i, j)) >= RUN.THRE3) support::WADD(i, j, 0, 0, RUN.HMO(i, j));
    support::WCLOS(1);
}

// Staging area for whole runs of DAFILE.TMP records.
constexpr long long NSTAGE = 1 << 20;
double STAGE[NSTAGE];

// Transforms the triangles of the couples [m0, m0 + cnt) lying one after another in H0
// and writes (a,b|r,s) for (r,s) >= (a,b); adds the occupied couples to E2MO.
void transform_load(const Sizes& s, int m0, int cnt, const int* first_of, const int* second_of) {
    const double thre3 = RUN.THRE3;
    const bool all = RUN.ALL;
    const int nocc = RUN.NOCC;
    for (int t = 0; t < cnt; ++t) {
        const int a = first_of[m0 + t], b = second_of[m0 + t];
        fill_triangle(RUN.H0 + static_cast<long>(t) * s.ntria, s.nbao);
        TRANS(W, RUN.CMO, s.nbmo, s.nbao);
        for (int r = a; r <= s.pmax; ++r) {
            const double* col = W.column(r);  // W(r, x) = W(x, r)
            for (int x = (r == a ? b : r); x <= s.nbmo; ++x) {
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
    const long long per = std::max(1LL, NSTAGE / ncoupl);
    for (int m0 = 0; m0 < s.ntrib; m0 += static_cast<int>(per)) {
        const int n = static_cast<int>(std::min<long long>(per, s.ntrib - m0));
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

void direct_access_path(const Sizes& s) {
    const int ntria = s.ntria;
    const int ncoupl = NBUL2 / ntria;
    const int npass = ntria / ncoupl + 1;
    const int ntri = NBUL2 / ntria;
    const int npiece = ntria / ncoupl;
    const int nrest = ntria - npiece * ncoupl;
    double* H0 = RUN.H0;
    const DaLayout layout{ntria, s.ntrib, ncoupl, npiece, nrest};

    write_free(std::cout, {" NBUL2 = ", NBUL2});
    std::cout << '\n';
    write_free(std::cout, {" we need ", npass, " passages of the bielectronic integrals"});
    write_free(std::cout, {" each passage we pick max. ", ncoupl, " couples gamma/delta"});
    std::cout << '\n';
    write_free(std::cout, {" we fill ", 100.0 * ncoupl * ntria / 3600000.0, "% of the main buffer "});
    write_free(std::cout, {" that is ", ncoupl * ntria, " of the ", NBUL2, " places, leaving ", NBUL2 - ncoupl * ntria,
                           " places empty "});
    std::cout << '\n';

    Counts c;
    support::WOPEN(4, 2);
    write_free(std::cout, {" DA-File has a record length of", ncoupl});
    DaFile da;
    da.create("DAFILE.TMP", ncoupl);
    long long written = 0;
    for (int pass = 1; pass <= npass; ++pass) {
        const int first = (pass - 1) * ncoupl + 1, last = pass * ncoupl;
        const int nc = std::min(ncoupl, ntria - (pass - 1) * ncoupl);
        support::WREWND();
        write_free(std::cout, {" read No ", pass, " of integrals:", nc, " couples gamma/delta "});
        std::fill(H0, H0 + static_cast<long>(nc) * ntria, 0.0);
        auto file = [&](int ij, int kl, double v) {
            if (kl >= first && kl <= last) H0[static_cast<long>(kl - first) * ntria + ij - 1] = v;
            if (ij >= first && ij <= last) H0[static_cast<long>(ij - first) * ntria + kl - 1] = v;
        };
        bool iend = false;
        do {
            support::WREAD(iend);
            if (scan_record(s.nbao, RUN.THRE1, first, ncoupl, c)) {
                const int n = support::WBUF.NINBUF;
                for (int e = 0; e < n; ++e)
                    if (SCAN.hit[e]) file(SCAN.ij[e], SCAN.kl[e], SCAN.v[e]);
            } else {
                use_record(c, [&](int i, int j, int k, int l, double v) {
                    file(ITRANG(i, j, s.nbao), ITRANG(k, l, s.nbao), v);
                });
            }
        } while (!iend);
        if (pass == 1) {
            check_basis_size(c);
            RUN.NKEPT = static_cast<double>(c.read - c.rejected);
        }
        for (int col = 0; col < nc; ++col) {
            double* t = H0 + static_cast<long>(col) * ntria;
            fill_triangle(t, s.nbao);
            TRANS(W, RUN.CMO, s.nbmo, s.nbao);
            store_mo_couples(t, s);
        }
        write_pass(da, s, written + 1, ncoupl);
        written += s.ntrib;
    }
    support::WCLOS(2);
    std::cout << '\n';
    print_counts(c);
    write_free(std::cout, {" >>>> WROTE ", written, " RECORDS OF LENGTH", ncoupl});
    std::cout << '\n';
    support::CPUMSGF("TRF1");
    std::cout << " second transformation \n";

    da.reopen();
    support::WOPEN(53, 1);
    write_free(std::cout, {" we have ", ntri, " triangles of size ", ntria, " in the main buffer "});
    write_free(std::cout, {" we have ", s.ntrib / ntri, " buffer loads "});
    write_free(std::cout, {" each triangle gamma/delta is cut in ", npiece, " pieces "});
    write_free(std::cout, {" there remain ", nrest, " index couples "});
    write_free(std::cout, {" this makes ", ncoupl * npiece + nrest, " different index couples "});

    // the MO couples in couple order
    static int first_of[NBASM * (NBASM + 1) / 2], second_of[NBASM * (NBASM + 1) / 2];
    {
        int m = 0;
        for (int a = 1; a <= s.pmax; ++a)
            for (int b = a; b <= s.nbmo; ++b, ++m) first_of[m] = a, second_of[m] = b;
    }
    RUN.E2MO = 0.0;
    // buffer loads of NTRI couples; the last one (empty when there is no MO couple, under
    // OVOV without occupied MOs) closes the stage
    for (int m0 = 0;; m0 += ntri) {
        const int cnt = std::min(ntri, s.ntrib - m0);
        read_triangles(da, layout, m0, cnt);
        const long long p = static_cast<long long>(cnt) * ntria;
        const int sa = cnt > 0 ? first_of[m0] : 1, sb = cnt > 0 ? second_of[m0] : 1;
        if (m0 + cnt < s.ntrib) {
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
            write_free(std::cout, {" indices end at a= ", s.pmax, " and b= ", s.nbmo});
            write_free(std::cout, {" H0 is full up to position ", p});
            transform_load(s, m0, cnt, first_of, second_of);
            write_free(std::cout, {" H0 has been transformed until position ", p});
            std::cout << " ... finished \n";
            std::cout << '\n';
            support::CPUMSGF("TRF2");
            break;
        }
    }
}

}  // namespace

// Piece by piece: the pieces k of consecutive couples are consecutive records.
void read_triangles(DaFile& da, const DaLayout& s, int m0, int cnt) {
    const int ncoupl = s.ncoupl, npiece = s.npiece, nrest = s.nrest;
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
    const int ntria = s.ntria, ntrib = s.ntrib;
    double* H0 = RUN.H0;
    std::cout << "\n\n";
    std::cout << " DOING THE WHOLE TRANSFORMATION IN-CORE\n";
    std::cout << '\n';
    std::fill(H0, H0 + static_cast<long>(ntria) * ntria, 0.0);

    Counts c;
    support::WOPEN(4, 2);
    read_file04(c, [&](int i, int j, int k, int l, double v) {
        H0[IDBTRI(i, j, k, l, s.nbao) - 1] = v;
        H0[IDBTRI(k, l, i, j, s.nbao) - 1] = v;
    });
    support::WCLOS(2);
    print_counts(c);
    check_basis_size(c);
    RUN.NKEPT = static_cast<double>(c.read - c.rejected);

    // First half: column c (an AO couple) from AO pairs to MO couples, in place.
    for (int col = 0; col < ntria; ++col) {
        double* t = H0 + static_cast<long>(col) * ntria;
        fill_triangle(t, s.nbao);
        TRANS(W, RUN.CMO, s.nbmo, s.nbao);
        store_mo_couples(t, s);
    }
    support::CPUMSGF("TRF1");

    // Second half: row m (an MO couple) across the AO couples, back into the same row.
    static double row[NBASM * (NBASM + 1) / 2];
    for (int m = 0; m < ntrib; ++m) {
        for (int col = 0; col < ntria; ++col) row[col] = H0[m + static_cast<long>(col) * ntria];
        fill_triangle(row, s.nbao);
        TRANS(W, RUN.CMO, s.nbmo, s.nbao);
        store_mo_couples(row, s);
        for (int n = 0; n < ntrib; ++n) H0[m + static_cast<long>(n) * ntria] = row[n];
    }

    support::WOPEN(53, 1);
    const double thre3 = RUN.THRE3;
    int m = 0;
    for (int p = 1; p <= s.pmax; ++p)
        for (int q = p; q <= s.nbmo; ++q, ++m) {
            int n = m;
            for (int r = p; r <= s.pmax; ++r)
                for (int t = (r == p ? q : r); t <= s.nbmo; ++t, ++n) {
                    const double v = H0[m + static_cast<long>(n) * ntria];
                    if (std::fabs(v) >= thre3) support::WADD(p, q, r, t, v);
                }
        }

    // (pq|rs) for occupied couples m = (p, q), n = (r, s)
    auto value = [&](int p, int q, int r, int t) {
        return H0[ITRANG(p, q, s.nbmo) - 1 + static_cast<long>(ITRANG(r, t, s.nbmo) - 1) * ntria];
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

void TRANSDA() {
    const Sizes s = sizes();
    const long long ntria = s.ntria, ntrib = s.ntrib;
    std::cout << '\n';
    const long long fit = std::max({ntria * (ntria + 1) / 2, ntria * ntria, ntria * ntrib, ntrib * (ntrib + 1) / 2});
    if (fit <= NBUL2) {
        TRFCOR();
        support::CPUMSGF("TCOR");
        one_electron_entries();
        return;
    }
    direct_access_path(s);
    one_electron_entries();
}

}  // namespace zolk
