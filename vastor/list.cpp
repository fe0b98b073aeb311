// The in-core (ov|ov) list: order check, sort, ordering test and lookups.
#include <algorithm>
#include <bit>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "support/format.h"
#include "support/memory.h"
#include "support/reports.h"
#include "support/stop.h"
#include "vastor/vastor.h"

namespace vastor {

using Quad = std::int32_t[4];

namespace {

// -1, 0, 1 as quadruple a comes before, equals or comes after b (signed, P first).
inline int compare(const std::int32_t* a, const std::int32_t* b) {
    for (int k = 0; k < 4; ++k) {
        if (a[k] < b[k]) return -1;
        if (a[k] > b[k]) return 1;
    }
    return 0;
}

// Why the list holds a quadruple twice: FILE53 gave that (ov|ov) integral twice (the list
// numbers the orbitals after the frozen ones).
std::string twice_in_file53(const std::int32_t* q) {
    const int shift = OPT.FREEZE ? RUN.NFROZ : 0;
    std::string entry;
    for (int k = 0; k < 4; ++k) entry += (k ? "," : "") + std::to_string(q[k] + shift);
    return "FILE53 holds the integral (" + entry +
           ") twice: the file is damaged (records or lines doubled, or files joined)";
}

inline void copy_entry(Quad& to, double& vto, const Quad& from, double vfrom) {
    std::memcpy(to, from, sizeof(Quad));
    vto = vfrom;
}

// Bisection of a sorted list for the key; the 0-based position, or -1 when absent.
int search(const std::int32_t* key) {
    const int N = OVL.NOVLST;
    if (N == 0) return -1;
    int POS = (N + 1) / 2;
    int STEP = (POS + 1) / 2 + 1;
    do {
        const int c = compare(OVL.OVIDX[POS - 1], key);
        if (c == 0) return POS - 1;
        POS = c < 0 ? std::min(POS + STEP, N) : std::max(POS - STEP, 1);
        STEP = (STEP + 1) / 2;
    } while (STEP != 1);
    if (compare(OVL.OVIDX[POS - 1], key) == 0) return POS - 1;
    if (POS > 1 && compare(OVL.OVIDX[POS - 2], key) == 0) return POS - 2;
    if (POS < N && compare(OVL.OVIDX[POS], key) == 0) return POS;
    return -1;
}

// Packs a quadruple of indices 0..255 into 32 bits that order as the quadruple does.
inline bool packable(const Quad& q) {
    return (static_cast<std::uint32_t>(q[0]) | static_cast<std::uint32_t>(q[1]) |
            static_cast<std::uint32_t>(q[2]) | static_cast<std::uint32_t>(q[3])) < 256u;
}

// One stable counting pass on a 16-bit digit of the key; count holds 65,537 counters.
void radix_pass(const std::uint64_t* from, std::uint64_t* to, int n, int shift, std::uint32_t* count) {
    std::fill(count, count + 65536 + 1, 0u);
    for (int k = 0; k < n; ++k) ++count[((from[k] >> shift) & 0xffffu) + 1];
    for (int d = 0; d < 65536; ++d) count[d + 1] += count[d];
    for (int k = 0; k < n; ++k) to[count[(from[k] >> shift) & 0xffffu]++] = from[k];
}

}  // namespace

bool LTIND4(const std::int32_t* A, const std::int32_t* B) {
    const int c = compare(A, B);
    if (c == 0) {
        support::write_free(std::cout, {"IARR: ", A[0], A[1], A[2], A[3], " JARR: ", B[0], B[1], B[2], B[3]});
        support::stop(" EQUAL INDICES ENCOUNTERED! ", twice_in_file53(A));
    }
    return c < 0;
}

void HPSRT4(Quad* IND, double* VAL, int N) {
    if (N < 2) return;
    // 1-based views of the arrays
    Quad* E = IND - 1;
    double* V = VAL - 1;
    int L = N / 2 + 1;
    int IR = N;
    Quad K;
    double KV;
    for (;;) {
        if (L > 1) {
            --L;
            copy_entry(K, KV, E[L], V[L]);
        } else {
            copy_entry(K, KV, E[IR], V[IR]);
            copy_entry(E[IR], V[IR], E[1], V[1]);
            --IR;
            if (IR == 1) {
                copy_entry(E[1], V[1], K, KV);
                return;
            }
        }
        int I = L;
        int J = 2 * L;
        while (J <= IR) {
            if (J < IR && LTIND4(E[J], E[J + 1])) ++J;
            if (LTIND4(K, E[J])) {
                copy_entry(E[I], V[I], E[J], V[J]);
                I = J;
                J = 2 * J;
            } else {
                J = IR + 1;
            }
        }
        copy_entry(E[I], V[I], K, KV);
    }
}

// The list in ascending order, the same as HPSRT4 leaves it: a radix sort on packed
// keys when every index lies in 0..255 and no quadruple occurs twice; otherwise (and
// for the stop on a repeated quadruple) HPSRT4 itself on the untouched list.
void sort_list(Quad* IND, double* VAL, int N) {
    if (N < 2) return;
    for (int k = 0; k < N; ++k)
        if (!packable(IND[k])) return HPSRT4(IND, VAL, N);
    // (key << 32 | position) items, their radix copy and the digit counters
    const auto SORTA = support::work_array<std::uint64_t>(N, "the sort of the (ov|ov) list");
    const auto SORTB = support::work_array<std::uint64_t>(N, "the sort of the (ov|ov) list");
    const auto count = std::make_unique_for_overwrite<std::uint32_t[]>(65536 + 1);
    for (int k = 0; k < N; ++k) {
        const std::uint32_t key = static_cast<std::uint32_t>(IND[k][0]) << 24 |
                                  static_cast<std::uint32_t>(IND[k][1]) << 16 |
                                  static_cast<std::uint32_t>(IND[k][2]) << 8 |
                                  static_cast<std::uint32_t>(IND[k][3]);
        SORTA[k] = static_cast<std::uint64_t>(key) << 32 | static_cast<std::uint32_t>(k);
    }
    radix_pass(SORTA.get(), SORTB.get(), N, 32, count.get());
    radix_pass(SORTB.get(), SORTA.get(), N, 48, count.get());
    for (int k = 1; k < N; ++k)
        if ((SORTA[k] >> 32) == (SORTA[k - 1] >> 32)) return HPSRT4(IND, VAL, N);
    for (int k = 0; k < N; ++k) SORTB[k] = std::bit_cast<std::uint64_t>(VAL[SORTA[k] & 0xffffffffu]);
    for (int k = 0; k < N; ++k) {
        const std::uint32_t key = static_cast<std::uint32_t>(SORTA[k] >> 32);
        IND[k][0] = static_cast<std::int32_t>(key >> 24);
        IND[k][1] = static_cast<std::int32_t>((key >> 16) & 0xffu);
        IND[k][2] = static_cast<std::int32_t>((key >> 8) & 0xffu);
        IND[k][3] = static_cast<std::int32_t>(key & 0xffu);
        VAL[k] = std::bit_cast<double>(SORTB[k]);
    }
}

void CHKSRT(Quad* IND, double* VAL, int N) {
    bool ordered = true;
    for (int n = 0; n + 1 < N; ++n) {
        const int c = compare(IND[n], IND[n + 1]);
        if (c > 0) {
            ordered = false;
            break;
        }
        if (c == 0) {
            support::write_format(std::cout, "(I7,3I4,I8,3I4)",
                                  {IND[n][0], IND[n][1], IND[n][2], IND[n][3], IND[n + 1][0],
                                   IND[n + 1][1], IND[n + 1][2], IND[n + 1][3]});
            support::stop("IDENTICAL INDICES FOR DIFFERENT INTEGRALS ENCOUNTERED", twice_in_file53(IND[n]));
        }
    }
    support::CPUMSGF("CHCK");
    if (ordered) {
        support::write_free(std::cout, {" MP2 INTEGRALS ARE WELL-ORDERED"});
        return;
    }
    support::write_free(std::cout, {" INTEGRALS HAVE TO BE SORTED "});
    support::write_free(std::cout, {" WE HAVE ", N, " INTEGRALS in core"});
    sort_list(IND, VAL, N);
    support::CPUMSGF("SORT");
}

double GETINT(int P, int Q, int R, int S) {
    std::int32_t key[4] = {std::min(P, Q), std::max(P, Q), std::min(R, S), std::max(R, S)};
    if (key[0] > key[2] || (key[0] == key[2] && key[1] > key[3])) {
        std::swap(key[0], key[2]);
        std::swap(key[1], key[3]);
    }
    const int pos = search(key);
    return pos < 0 ? 0.0 : OVL.OVVAL[pos];
}

int POSINT(int P, int Q, int R, int S) {
    std::int32_t key[4] = {P, Q, R, S};
    if (key[0] > key[2] || (key[0] == key[2] && key[1] > key[3])) {
        std::swap(key[0], key[2]);
        std::swap(key[1], key[3]);
    }
    const int pos = search(key);
    return pos < 0 ? OVL.NOVLST + 1 : pos + 1;
}

}  // namespace vastor
