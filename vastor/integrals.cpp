// MO-integral input: FILE53 (integral file or its text form) classified into the
// Coulomb and exchange matrices, the (ov|ov) list and the MP3 scratch files.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include "support/energy_check.h"
#include "support/entry_scan.h"
#include "support/format.h"
#include "support/intline.h"
#include "support/options.h"
#include "support/reports.h"
#include "support/stop.h"
#include "support/textio.h"
#include "support/unfor_io.h"
#include "vastor/vastor.h"

namespace vastor {

using support::write_free;

namespace {

[[noreturn]] void index_out_of_range(int I, int J, int K, int L) {
    write_free(std::cout, {" FILE53 HOLDS THE INTEGRAL ", I, J, K, L, " OUTSIDE THE ", RUN.NBAS,
                           " ORBITALS OF THIS RUN"});
    support::stop(" FILE53 DOES NOT BELONG TO THESE ORBITALS ",
                  "FILE53 holds the integral (" + std::to_string(I) + "," + std::to_string(J) + "," +
                      std::to_string(K) + "," + std::to_string(L) + "), an index outside the orbitals 1 to " +
                      std::to_string(RUN.NBAS) + ": the file is of other orbitals, or damaged");
}

// Whether an index of FILE53 lies in 1..n, without overflow for any index.
inline bool outside(int I, unsigned n) { return static_cast<unsigned>(I) - 1u >= n; }

// A two-electron entry holds its pairs in order, i <= j and k <= l, as the transformation
// writes them (the order of the two pairs is free): an entry in another order would be
// filed under indices that no lookup asks for.
[[noreturn]] void not_in_order(int I, int J, int K, int L) {
    write_free(std::cout, {" FILE53 HOLDS THE INTEGRAL ", I, J, K, L, " WITH AN INDEX PAIR OUT OF ORDER"});
    support::stop(" FILE53 IS DAMAGED OR NOT OF ZOLK ",
                  "FILE53 holds the integral (" + std::to_string(I) + "," + std::to_string(J) + "," +
                      std::to_string(K) + "," + std::to_string(L) +
                      "), whose indices are not in the order of the file (i <= j, k <= l): the file is damaged, or "
                      "written by a program with another index convention");
}

// Each integral of FILE53 once, and none beyond the bound of its diagonal integrals; the
// line of the text form being read, 0 for the integral file.
support::IntegralCheck CHECK;
long long text_line = 0;

[[noreturn]] void twice(int I, int J, int K, int L) {
    CHECK.twice(I, J, K, L, text_line > 0 ? "line " + std::to_string(text_line) : "");
}

// After the reading: the bound of every index pair's largest integral. The transformation
// drops AO integrals below its input threshold t (stored with their symmetry weight: full
// values below 8 t) and half-transformed ones below t; an MO integral (pq|rs) is then off by
// less than 8 t (1 + a_p a_q)(1 + a_r a_s), a_p the sum of |C(k,p)| over the functions k.
// Its thresholds are not in the file; t = 1, the loosest it takes, bounds them all.
void check_bounds() {
    double a[NBASM + 1] = {};
    for (int p = 1; p <= RUN.NBAS; ++p)
        for (int k = 1; k <= RUN.NBAS; ++k) a[p] += std::fabs(RUN.CMO(k, p));
    constexpr double t = 1.0;
    CHECK.finish([&](int p, int q) { return std::sqrt(8.0 * t) * (1.0 + a[p] * a[q]); });
}

// Largest orbital index of the entries read: every orbital n of a file written for these
// orbitals has its own integrals, so a smaller largest index is a file of fewer orbitals.
int largest_index = 0;

// Smallest nonzero magnitude of the two-electron entries read: no smaller than the output
// threshold of the transformation that wrote the file.
double smallest_value = 0.0;

// One-electron entries read, and the orbitals whose self-repulsion (ii|ii) was among the
// two-electron ones.
long long one_electron_read = 0;
bool self_repulsion[NBASM + 1];
int orbitals_read = 0, occupied_read = 0;  // NBAS and NOCC as the file was read, before a frozen core leaves

// The SCF energy over all occupied orbitals, taken before a frozen core leaves the matrices.
double recalculated_all = 0.0;

// The diagonal one-electron MO integrals h(i,i) of FILE53 as read (0 where absent), and,
// over all occupied orbitals, the sums that tie the files together.
double hdiag[NBASM + 1];
struct OccupiedSums {
    double orben = 0.0;       // sum of the orbital energies, from VECTOR and FOCK
    double h = 0.0;           // sum of h(i,i), from FILE53
    bool h_complete = false;  // every occupied h(i,i) in FILE53 and not zero
    double s2 = 0.0;          // sum over i, j of 2 (ii|jj) - (ij|ij), from FILE53
} occupied;

// 2 sum of the occupied orbital energies + E0 - S2, S2 = sum over i, j of 2 (ii|jj) - (ij|ij).
double recalculated_total(int nocc, double E0, double& S2) {
    S2 = 0.0;
    for (int i = 1; i <= nocc; ++i)
        for (int j = 1; j <= nocc; ++j) S2 += 2.0 * RUN.COUL(i, j) - RUN.EXCH(i, j);
    double S1 = 0.0;
    for (int i = 1; i <= nocc; ++i) S1 += RUN.ORBEN[i];
    S1 = 2.0 * S1;
    return S1 + E0 - S2;
}

void check_largest_index() {
    if (SCR.NREAD == 0 || largest_index >= RUN.NBAS) return;
    write_free(std::cout, {" FILE53 HOLDS NO INTEGRAL OVER ORBITALS ", largest_index + 1, " TO ", RUN.NBAS,
                           ": IT WAS WRITTEN FOR FEWER ORBITALS THAN THIS RUN HAS"});
    support::stop(" FILE53 DOES NOT BELONG TO THESE ORBITALS ");
}

void flush_mp3(int f) { SCR.FILE[f].put({support::bytes_of(SCR.BUF[f], NWBUF)}); }

void add_mp3(int f, int P, int Q, int R, int S, double V) {
    if (SCR.NFILL[f] == NWBUF) {
        flush_mp3(f);
        SCR.NFILL[f] = 0;
    }
    Mp3Entry& e = SCR.BUF[f][SCR.NFILL[f]++];
    e.IDX[0] = P;
    e.IDX[1] = Q;
    e.IDX[2] = R;
    e.IDX[3] = S;
    e.VAL = V;
}

void close_mp3(int f) {
    if (SCR.NFILL[f] == NWBUF) {
        flush_mp3(f);
        SCR.NFILL[f] = 0;
    }
    Mp3Entry& mark = SCR.BUF[f][NWBUF - 1];
    mark.IDX[0] = SCR.NFILL[f];
    mark.VAL = support::END_MARK;
    flush_mp3(f);
    SCR.FILE[f].finish();
}

// The list is sized for every (ia|jb) once; a file holding some under other index orders
// makes it grow, up to NBULL.
void grow_list() {
    if (SCR.NMP2 > NBULL) {
        write_free(std::cout, {" REACHED BUFFER SIZE OF NBULL=", NBULL});
        support::stop(" INCREASE NBULL ");
    }
    OVL.reserve(std::max(SCR.NMP2, static_cast<int>(std::min<long long>(2LL * OVL.CAP, NBULL))));
}

// Entries of the list when each (ia|jb) of the correlated orbitals is there once.
int list_size() {
    const long long nov =
        (long long)std::max(RUN.NOCC - (OPT.FREEZE ? RUN.NFROZ : 0), 0) * std::max(RUN.NBAS - RUN.NOCC, 0);
    return static_cast<int>(std::min<long long>(nov * (nov + 1) / 2, NBULL));
}

// One entry (the work of CLSINT), inlined into the reading loop.
[[gnu::always_inline]] inline void classify(int& I, int& J, int& K, int& L, double& V) {
    const double as_read = V;
    const double size = std::fabs(V);
    if (size <= OPT.THRESH) V = 0.0;
    // Indices address the 200 x 200 matrices: a file of other orbitals, or a damaged one,
    // is refused. A one-electron entry is (i,j,0,0).
    const unsigned n = static_cast<unsigned>(RUN.NBAS);
    if ((K | L) == 0) [[unlikely]] {
        if (outside(I, n) | outside(J, n)) index_out_of_range(I, J, K, L);
        if (CHECK.started() && !CHECK.take_one_electron(I, J)) twice(I, J, K, L);
        if (I == J) hdiag[I] = as_read;
        ++one_electron_read;
        return;
    }
    if (size > 0.0) smallest_value = std::min(smallest_value, size);
    if (outside(I, n) | outside(J, n) | outside(K, n) | outside(L, n)) [[unlikely]]
        index_out_of_range(I, J, K, L);
    if ((I > J) | (K > L)) [[unlikely]]
        not_in_order(I, J, K, L);
    if (CHECK.started() && !CHECK.take(I, J, K, L, as_read)) [[unlikely]]
        twice(I, J, K, L);
    const int NFROZ = OPT.FREEZE ? RUN.NFROZ : 0;
    const bool frozen = I <= NFROZ || J <= NFROZ || K <= NFROZ || L <= NFROZ;
    if (I == J && K == L) [[unlikely]] {
        ++SCR.NCOUL;
        if (I == K) self_repulsion[I] = true;
        RUN.COUL(I, K) = V;
        RUN.COUL(K, I) = V;
        if ((I <= RUN.NOCC) != (K <= RUN.NOCC)) ++SCR.NCOUOV;
        if (OPT.COUEXC) write_free(std::cout, {" COULOMB ", SCR.NCOUL, I, J, K, L, V});
    }
    if (I == K && J == L) [[unlikely]] {
        ++SCR.NEXCH;
        RUN.EXCH(I, J) = V;
        RUN.EXCH(J, I) = V;
        if (OPT.COUEXC) write_free(std::cout, {" EXCHANGE ", SCR.NEXCH, I, J, K, L, V});
    }
    if (frozen) [[unlikely]]
        return;
    I -= NFROZ;
    J -= NFROZ;
    K -= NFROZ;
    L -= NFROZ;
    const int nocc = RUN.NOCC - NFROZ;
    const bool oi = I <= nocc, oj = J <= nocc, ok = K <= nocc, ol = L <= nocc;
    if (OPT.MP3 && oi == oj && ok == ol) [[unlikely]] {
        ++SCR.NMP3;
        int P, Q, R, S;
        ORDPR(I, J, K, L, P, Q, R, S);
        double w = 1.0;
        if (Q == P) w *= 0.5;
        if (S == R) w *= 0.5;
        if (R == P && S == Q) w *= 0.5;
        V = w * V;
        int f;
        if (oi != ok) {
            f = OOVV;
            ++SCR.NOOVV;
        } else if (oi) {
            f = OOOO;
            ++SCR.NOOOO;
        } else {
            f = VVVV;
            ++SCR.NVVVV;
        }
        add_mp3(f, P, Q, R, S, V);
    }
    if (oi != oj && ok != ol) {
        if (++SCR.NMP2 > OVL.CAP) [[unlikely]]
            grow_list();
        std::int32_t* e = OVL.OVIDX[SCR.NMP2 - 1];
        ORDPR(I, J, K, L, e[0], e[1], e[2], e[3]);
        OVL.OVVAL[SCR.NMP2 - 1] = V;
    } else {
        ++SCR.NREJ;
    }
}

// The text form: one entry I, J, K, L, V per line; blank lines are passed over. A line
// that is not four integers and a value ends the run with its line number, so that no
// integral after it is lost unnoticed.
void read_text_file() {
    support::TextReader file;
    file.open_or_fail("FILE53");
    std::istringstream one_line;
    support::TextReader line_reader;
    std::string line;
    int I, J, K, L;
    double V;
    while (file.getline(line)) {
        if (line.find_first_not_of(" \t,") == std::string::npos) continue;
        one_line.clear();
        one_line.str(line);
        line_reader.attach(one_line, "FILE53");
        if (!support::read_intline(line_reader, I, J, K, L, V)) {
            const auto binary = [](char c) { return std::iscntrl(static_cast<unsigned char>(c)) && c != '\t'; };
            if (std::any_of(line.begin(), line.end(), binary))
                support::stop("", "FILE53 is not formatted (line " + std::to_string(file.line_number()) +
                                      " holds bytes that are not text): it is the binary file of zolk, which vastor "
                                      "reads without FORMAT in INPUT.VAS");
            support::io_error("FILE53, line " + std::to_string(file.line_number()) +
                              ": not four indices and a value: " + support::quoted(line));
        }
        ++SCR.NREAD;
        largest_index = std::max({largest_index, I, J, K, L});
        text_line = file.line_number();
        classify(I, J, K, L, V);
    }
    text_line = 0;
}

}  // namespace

void ORDPR(int I, int J, int K, int L, int& P, int& Q, int& R, int& S) {
    P = I;
    Q = J;
    R = K;
    S = L;
    if (P > R) {
        std::swap(P, R);
        std::swap(Q, S);
    } else if (P == R && Q > S) {
        std::swap(Q, S);
    }
}

// A file cut short at the end of a line of its text form, or missing records, reads without
// an error. The self-repulsion (ii|ii) of a normalised orbital is the Coulomb energy of a unit
// charge spread over the molecule: far above 1.0E-3 hartree for any molecule and basis within
// the build limits, so a file with integrals below 1.0E-3 (its threshold no larger) holds all
// of them; a file of the couples of occupied orbitals only (zolk with OVOV: it holds no
// (ii|aa)) those of the occupied orbitals.
void check_file53_complete() {
    if (SCR.NREAD == one_electron_read) {
        write_free(std::cout, {" FILE53 HOLDS NO TWO-ELECTRON INTEGRAL"});
        support::stop(" FILE53 HOLDS NO TWO-ELECTRON INTEGRAL ",
                      "FILE53 holds no two-electron integral: the file is empty or damaged, or its transformation "
                      "dropped them all (thresholds of 1 hartree)");
    }
    // No (oo|vv) and (vv|vv) integral, and none below 1.0E-3 either: not a file of OVOV, whose
    // name the stop of the MP3 step would give, but one whose thresholds dropped them
    if (OPT.MP3 && pair_energies_only() && smallest_value >= 1.0e-3) {
        char least[32];
        std::snprintf(least, sizeof least, "%.1E", smallest_value);
        write_free(std::cout, {" FILE53 HOLDS NO (oo|vv) AND NO (vv|vv) INTEGRAL, AND NONE BELOW ", smallest_value});
        support::stop(" MP3 NEEDS THE (oo|vv) AND (vv|vv) INTEGRALS ",
                      std::string("FILE53 holds no (oo|vv) and no (vv|vv) integral, and no integral below ") + least +
                          ": the thresholds of the transformation dropped them (THRESH or THRE3 in INPUT.ZOL)");
    }
    const int n = SCR.NCOUOV > 0 ? orbitals_read : occupied_read;
    const int missing = static_cast<int>(std::find(self_repulsion + 1, self_repulsion + n + 1, false) - self_repulsion);
    if (missing > n || !(smallest_value < 1.0e-3)) return;
    write_free(std::cout, {" FILE53 HOLDS NO INTEGRAL ", missing, missing, missing, missing,
                           " BUT INTEGRALS DOWN TO ", smallest_value});
    char down_to[32];
    std::snprintf(down_to, sizeof down_to, "%.1E", smallest_value);
    const std::string m = std::to_string(missing);
    support::stop(" FILE53 IS INCOMPLETE ", "FILE53 holds no self-repulsion (" + m + "," + m + "," + m + "," + m +
                                                ") of orbital " + m + " but integrals down to " + down_to +
                                                ", far below any self-repulsion: the file is cut short or damaged");
}

void CLSINT(int& I, int& J, int& K, int& L, double& V) { classify(I, J, K, L, V); }

void RD2INT(int IUNIT) {
    if (!support::input_present("FILE53")) {
        write_free(std::cout, {" NO FILE <FILE53> FOUND ... "});
        const std::string why = "no file FILE53 in the run directory: ";
        std::error_code ec;
        if (OPT.FORMAT)
            support::stop("", why + "under FORMAT it is the text that zolk writes to MOTWO_FORMATTED under OUTFOR, "
                                    "copied to FILE53");
        // zolk's one-electron results without FILE53 and CORR.INPDAT: zolk skipped its
        // two-electron step on orbitals that had no FILE53 yet
        if ((std::filesystem::exists("ENUC", ec) || std::filesystem::exists("FOCK.MO", ec)) &&
            !std::filesystem::exists("CORR.INPDAT", ec) && support::options_file_holds("INPUT.ZOL", "NOBIEL"))
            support::stop("", why + "zolk ran without the two-electron integrals (NOBIEL in INPUT.ZOL): run zolk "
                                    "without NOBIEL");
        support::stop("", why + "run zolk first");
    }
    SCR.NREAD = SCR.NCOUL = SCR.NEXCH = SCR.NMP2 = SCR.NMP3 = SCR.NREJ = 0;
    SCR.NOOOO = SCR.NOOVV = SCR.NVVVV = 0;
    for (int f = 0; f < 3; ++f) SCR.NFILL[f] = 0;
    SCR.NCOUOV = 0;
    largest_index = 0;
    smallest_value = std::numeric_limits<double>::infinity();
    one_electron_read = 0;
    std::fill(std::begin(self_repulsion), std::end(self_repulsion), false);
    orbitals_read = RUN.NBAS;
    occupied_read = RUN.NOCC;
    std::fill(std::begin(hdiag), std::end(hdiag), 0.0);
    OVL.reserve(list_size());

    if (OPT.MP3) {
        for (int f = 0; f < 3; ++f) SCR.FILE[f].create(MP3NAME[f], MP3UNIT[f]);
        write_free(std::cout, {" OPENED UNIT 55 as OOOO"});
        write_free(std::cout, {" OPENED UNIT 56 as OOVV"});
        write_free(std::cout, {" OPENED UNIT 57 as VVVV"});
    }

    CHECK.start("FILE53", RUN.NBAS);
    text_line = 0;
    const struct Release {
        ~Release() { CHECK.release(); }
    } release;
    if (!OPT.FORMAT) {
        support::WOPEN(IUNIT, 2);
        bool IEND = false;
        const support::WBufBlock& b = support::WBUF;
        do {
            support::WREAD(IEND);
            SCR.NREAD += b.NINBUF;
            largest_index = std::max(largest_index, support::largest_index(b));
            for (int n = 0; n < b.NINBUF; ++n) {
                int I = b.BIDX1[n], J = b.BIDX2[n], K = b.BIDX3[n], L = b.BIDX4[n];
                double V = b.BVAL[n];
                classify(I, J, K, L, V);
            }
        } while (!IEND);
        support::WCLOS(2);
    } else {
        read_text_file();
    }

    if (OPT.MP3)
        for (int f = 0; f < 3; ++f) close_mp3(f);
    check_largest_index();
    check_bounds();

    double s2;
    recalculated_all = recalculated_total(RUN.NOCC, RUN.E0, s2);
    occupied = OccupiedSums{};
    occupied.s2 = s2;
    occupied.h_complete = true;
    for (int i = 1; i <= RUN.NOCC; ++i) {
        occupied.orben += RUN.ORBEN[i];
        occupied.h += hdiag[i];
        occupied.h_complete = occupied.h_complete && hdiag[i] != 0.0;
    }
    const int NFROZ = RUN.NFROZ;
    if (OPT.FREEZE && NFROZ != 0) {
        for (int i = NFROZ + 1; i <= RUN.NBAS; ++i) {
            RUN.ORBEN[i - NFROZ] = RUN.ORBEN[i];
            for (int j = NFROZ + 1; j <= RUN.NBAS; ++j) {
                RUN.FMO(i - NFROZ, j - NFROZ) = RUN.FMO(i, j);
                RUN.COUL(i - NFROZ, j - NFROZ) = RUN.COUL(i, j);
                RUN.EXCH(i - NFROZ, j - NFROZ) = RUN.EXCH(i, j);
            }
        }
        RUN.NOCC -= NFROZ;
        RUN.NBAS -= NFROZ;
        write_free(std::cout, {" NEW NBAS, NOCC: ", RUN.NBAS, RUN.NOCC});
    }

    if (OPT.MP2PRI)
        for (int n = 0; n < SCR.NMP2; ++n)
            write_free(std::cout, {" SEL: ", OVL.OVIDX[n][0], OVL.OVIDX[n][1], OVL.OVIDX[n][2],
                                   OVL.OVIDX[n][3], OVL.OVVAL[n]});

    std::cout << '\n';
    write_free(std::cout, {" READ  ", SCR.NREAD, " BI- + MONOELECTRONIC INTEGRALS"});
    if (OPT.MP3) {
        support::write_format(std::cout,
                              "('  KEPT  ',I10,' MP2      INTEGRALS',/,'  KEPT  ',I10,' MP3      INTEGRALS',/,/,"
                              "'  KEPT  ',I10,' OOOO     INTEGRALS',/,'  KEPT  ',I10,' OVOV     INTEGRALS',/,"
                              "'  KEPT  ',I10,' OOVV     INTEGRALS',/,'  KEPT  ',I10,' VVVV     INTEGRALS',/)",
                              {SCR.NMP2, SCR.NMP3, SCR.NOOOO, SCR.NMP2, SCR.NOOVV, SCR.NVVVV});
    } else {
        write_free(std::cout, {" FOUND ", SCR.NREJ + SCR.NMP2, " MP2      INTEGRALS"});
        write_free(std::cout, {" KEPT  ", SCR.NMP2, " OVOV     INTEGRALS"});
        write_free(std::cout, {" REJECTED ", SCR.NREJ, " MP2      INTEGRALS"});
    }
    write_free(std::cout, {" FOUND ", SCR.NCOUL, " COULOMB  INTEGRALS"});
    write_free(std::cout, {" FOUND ", SCR.NEXCH, " EXCHANGE INTEGRALS"});
    std::cout << '\n';

    // A file restricted to (ov|..) couples lacks every (ii|aa): the Epstein-Nesbet
    // denominators and MP3 would be formed from missing integrals. A file of no two-electron
    // integral at all is no such file: it is refused once read.
    if (SCR.NCOUOV == 0 && RUN.NOCC > 0 && RUN.NOCC < RUN.NBAS && SCR.NREAD > one_electron_read) {
        write_free(std::cout, {" WARNING: FILE53 HOLDS NO COULOMB INTEGRAL (II|AA) BETWEEN AN OCCUPIED"});
        write_free(std::cout, {" AND A VIRTUAL ORBITAL (A FILE WRITTEN UNDER OVOV?): EN2, EN2S, THEIR FOCK"});
        write_free(std::cout, {" CORRECTIONS AND MP3 NEED THE FULL FILE; THE MP2 ROWS ARE NOT AFFECTED."});
        std::cout << '\n';
        // under MP3 the run stops for the same cause, and its stop says so
        if (!OPT.MP3 || !pair_energies_only())
            std::cerr << " VASTOR WARNING: FILE53 HOLDS NO (II|AA) INTEGRALS (WRITTEN UNDER OVOV?): EN2 AND EN2S ARE NOT RIGHT\n";
    }

    support::CPUMSGF("RD2I");
    OVL.NOVLST = SCR.NMP2;
    CHKSRT(OVL.OVIDX, OVL.OVVAL, OVL.NOVLST);
    support::CPUMSGF("SRT ");
    int nonzero = 0;
    for (int n = 0; n < OVL.NOVLST; ++n)
        if (OVL.OVVAL[n] != 0.0) ++nonzero;
    write_free(std::cout, {" NON-ZERO INTEGRALS: ", nonzero});
}

void RECENE(double E1, double E2, double E0) {
    double S2;
    const double ET = recalculated_total(RUN.NOCC, E0, S2);
    const double E1R = ET - E0 - S2;
    support::check_energy("the recalculated total energy", ET);
    support::check_energy("the recalculated one-electron energy", E1R);
    support::check_energy("the recalculated two-electron energy", S2);
    support::check_energy("the read total energy", E1 + E2 + E0);
    std::cout << '\n';
    write_free(std::cout, {" RECALCULATED TOTAL ENERGY        ", ET});
    write_free(std::cout, {" RECALCULATED ONE-ELECTRON ENERGY ", E1R});
    write_free(std::cout, {" RECALCULATED TWO-ELECTRON ENERGY ", S2});
    write_free(std::cout, {"                NUCLEAR REPULSION ", E0});
    std::cout << '\n';
    write_free(std::cout, {" READ TOTAL ENERGY                ", E1 + E2 + E0});
    write_free(std::cout, {" READ ONE-ELECTRON ENERGY         ", E1});
    write_free(std::cout, {" READ TWO-ELECTRON ENERGY         ", E2});
    std::cout << '\n';
    // Files of one run: the orbitals of VECTOR are the solution of FOCK, and FILE53's
    // one-electron integrals, over these orbitals, give FOCK's one-electron energy to
    // within the last density change of the SCF. Neither depends on the thresholds of the
    // transformation, nor on the choice of the orbitals within the occupied or the virtual
    // space.
    support::check_coupling(RUN.COUPLING);
    const double printed = support::energies_rounding(E0, E1, E2);
    if (occupied.h_complete) {
        support::check_same_run(" ONE-ELECTRON ENERGY FROM FILE53                 ", 2.0 * occupied.h,
                                " ONE-ELECTRON ENERGY OF FOCK                     ", E1,
                                support::one_electron_tolerance(hdiag + 1, orbitals_read, E1),
                                "FILE53, VECTOR AND FOCK");
        // the check of the transformation on the file it wrote, which may be older than
        // FOCK's run (kept under NOBIEL) and made with other thresholds
        support::warn_loose_thresholds("VASTOR", 2.0 * occupied.h + occupied.s2 + E0 - (E1 + E2 + E0), "FILE53",
                                       printed);
    } else {
        // A file without one-electron integrals (NOMONO): only the energy above is left,
        // and the thresholds of the transformation are not in FILE53; its smallest
        // integral bounds the output threshold from above and stands for all three.
        const int nfroz = OPT.FREEZE ? RUN.NFROZ : 0;
        const double t = std::max(OPT.THRESH, std::isfinite(smallest_value) ? smallest_value : 0.0);
        const double bound =
            support::scf_energy_tolerance(RUN.CMO, RUN.NBAS + nfroz, RUN.NOCC + nfroz, t, t, t) + printed;
        const double d = recalculated_all - (E1 + E2 + E0);
        if (std::fabs(d) > bound) {
            write_free(std::cout, {" WARNING: FILE53 HOLDS NO ONE-ELECTRON INTEGRALS, AND THE SCF ENERGY FROM IT"});
            write_free(std::cout, {" DIFFERS FROM FOCK'S BY ", d, " (MORE THAN ", bound,
                                   "):"});
            write_free(std::cout, {" IT MAY BELONG TO OTHER ORBITALS, OR WAS MADE WITH LOOSE THRESHOLDS"});
            std::cerr << " VASTOR WARNING: the SCF energy from FILE53 (no one-electron integrals) differs from FOCK's by "
                      << support::free_line({d})
                      << " hartree: FILE53 may not belong to VECTOR and FOCK, or was made with loose thresholds\n";
        } else {
            support::warn_loose_thresholds("VASTOR", d, "", printed);
        }
    }
    support::CPUMSGF("ETOT");
}

}  // namespace vastor
