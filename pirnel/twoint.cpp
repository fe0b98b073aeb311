// Two-electron driver: every shell quartet, the canonical filter, the symmetry weight,
// the threshold and the AO integral file.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "pirnel/pirnel.h"
#include "support/format.h"
#include "support/intline.h"
#include "support/result_file.h"
#include "support/stop.h"
#include "support/unfor_io.h"

namespace pirnel {

// Canonical quadruple: I ≤ J, K ≤ L, and (I,J) ≤ (K,L) in lexicographic order. For example, (1 2|1
// 1) fails because I = K and J = 2 > L = 1.
bool LOCANC(int I, int J, int K, int L) { return I <= J && K <= L && (I < K || (I == K && J <= L)); }

// Examples: (1 1|1 1) gives 0.5·0.5·0.5 = 0.125, (1 1|2 2) gives 0.25, (1 2|1 2) gives 0.5 and (1
// 2|1 3) gives 1. The last test resets f only when I ≠ J, and then K ≠ L, so it never discards an
// earlier factor.
double FACTOR(int I, int J, int K, int L) {
    double f = 1.0;
    if (I == J) f = 0.5;
    if (K == L) f *= 0.5;
    if (K == L && I == K && I == J) f *= 0.5;
    if (I != J && I == K && J == L) f = 0.5;
    return f;
}

namespace {

// These values index Output::calculated, one counter per class.
enum { CLS_SSSS, CLS_SSCD, CLS_ABSS, CLS_ABCD };

// A non-finite integral would be dropped by the threshold (NaN) or stored as infinity:
// the run ends instead.
[[noreturn]] void not_finite(int I, int J, int K, int L) {
    support::io_error("the two-electron integral (" + std::to_string(I) + " " + std::to_string(J) +
                      "|" + std::to_string(K) + " " + std::to_string(L) +
                      ") is not a finite number: the basis or the geometry is out of range");
}

struct Output {
    bool formatted = false;
    std::ostream* text = nullptr;
    double calculated[4] = {0, 0, 0, 0};
    double stored = 0;
    double thresh = 0;
    // the quartet block filled by the class routines, first-shell component outermost
    double block[NCARMX * NCARMX * NCARMX * NCARMX];

    // One combination of basis functions with its integral.
    inline void take(int cls, int I, int J, int K, int L, double value) {
        // Non-canonical combinations are rejected before counting, so calculated holds only
        // canonical integrals.
        if (!LOCANC(I, J, K, L)) return;
        const double x = FACTOR(I, J, K, L) * value;
        calculated[cls] += 1.0;
        // Checked after counting but before the threshold, because a NaN would fail the comparison
        // and vanish silently.
        if (!std::isfinite(x)) not_finite(I, J, K, L);
        // A threshold of 0 stores every finite integral.
        if (std::fabs(x) >= thresh) {
            stored += 1.0;
            if (formatted)
                support::write_intline(*text, I, J, K, L, x);
            else
                support::WADD(I, J, K, L, x);
        }
    }
};

// The centre is the shell's atom position; l, np and ip come from the shell tables. The class
// routines read them through QRT.
void set_position(int shell, double* cen, int& l, int& np, int& ip) {
    const int a = BAS.IATSH[shell];
    cen[0] = BAS.XYZ[a][0];
    cen[1] = BAS.XYZ[a][1];
    cen[2] = BAS.XYZ[a][2];
    l = BAS.LSH[shell];
    np = BAS.NPRSH[shell];
    ip = BAS.IPRSH[shell];
}

void quartet(Output& out, int offi, int offj, int offk, int offl) {
    Quartet& q = QRT;
    const int nfa = nfunc(q.LA), nfb = nfunc(q.LB), nfc = nfunc(q.LC), nfd = nfunc(q.LD);
    const int lab = q.LA + q.LB, lcd = q.LC + q.LD;

    // Only an all-s quartet takes the scalar route. Its single value goes to the first function of
    // each shell.
    if (lab + lcd == 0) {
        double x = 0.0;
        SSSS(x);
        out.take(CLS_SSSS, offi + 1, offj + 1, offk + 1, offl + 1, x);
    } else if (lab == 0) {
        // With an s-s bra, the block is walked with kc outer and ld inner. Non-canonical (K,L)
        // pairs are dropped by take.
        SSCD(out.block);
        const double* v = out.block;
        for (int kc = 1; kc <= nfc; ++kc)
            for (int ld = 1; ld <= nfd; ++ld) out.take(CLS_SSCD, offi + 1, offj + 1, offk + kc, offl + ld, *v++);
    } else if (lcd == 0) {
        ABSS(out.block);
        const double* v = out.block;
        for (int ia = 1; ia <= nfa; ++ia)
            for (int jb = 1; jb <= nfb; ++jb) out.take(CLS_ABSS, offi + ia, offj + jb, offk + 1, offl + 1, *v++);
    } else {
        CALBI(out.block);
        const double* v = out.block;
        for (int ia = 1; ia <= nfa; ++ia) {
            const int I = offi + ia;
            for (int jb = 1; jb <= nfb; ++jb) {
                const int J = offj + jb;
                // The row's nfc·nfd values must still be skipped so that v stays aligned with the
                // next (I,J).
                if (I > J) {  // no canonical quadruple in this row
                    v += nfc * nfd;
                    continue;
                }
                for (int kc = 1; kc <= nfc; ++kc)
                    for (int ld = 1; ld <= nfd; ++ld) out.take(CLS_ABCD, I, J, offk + kc, offl + ld, *v++);
            }
        }
    }
}

// The shell quartets with s1 <= s2 and s1 <= s3 <= s4, with the offsets of their
// first functions.
void all_quartets(Output& out) {
    // Offsets count functions before a shell, and function numbers are offset + component,
    // starting at 1. offj and offk start at offi because s2 and s3 start at s1, and offl starts at
    // offk likewise.
    Quartet& q = QRT;
    const int nsh = BAS.NSHLT;
    int offi = 0;
    for (int s1 = 1; s1 <= nsh; ++s1) {
        int offj = offi;
        for (int s2 = s1; s2 <= nsh; ++s2) {
            int offk = offi;
            for (int s3 = s1; s3 <= nsh; ++s3) {
                int offl = offk;
                for (int s4 = s3; s4 <= nsh; ++s4) {
                    // All four positions must be set before quartet, since the class routines read
                    // only QRT.
                    set_position(s1, q.CENA, q.LA, q.NPA, q.IPA);
                    set_position(s2, q.CENB, q.LB, q.NPB, q.IPB);
                    set_position(s3, q.CENC, q.LC, q.NPC, q.IPC);
                    set_position(s4, q.CEND, q.LD, q.NPD, q.IPD);
                    quartet(out, offi, offj, offk, offl);
                    offl += nfunc(BAS.LSH[s4]);
                }
                offk += nfunc(BAS.LSH[s3]);
            }
            offj += nfunc(BAS.LSH[s2]);
        }
        offi += nfunc(BAS.LSH[s1]);
    }
}

}  // namespace

void TWOINT() {
    // out persists between calls, so its counters and threshold are reset here on each call.
    static Output out;
    out.formatted = OPT.FMTOUT;
    out.thresh = OPT.THRESH;
    for (double& c : out.calculated) c = 0.0;
    out.stored = 0.0;

    // The text file takes its name only when complete.
    std::unique_ptr<support::ResultFile> text;
    if (out.formatted) {
        text = std::make_unique<support::ResultFile>("AOTWOINT_FORMATTED");
        out.text = &text->out();
    } else {
        support::WOPEN(4, 1);
    }

    all_quartets(out);

    support::write_free(std::cout, {" Bielectronic integrals : "});
    // The four class counters sum to every canonical integral computed.
    const double total = out.calculated[0] + out.calculated[1] + out.calculated[2] + out.calculated[3];
    support::write_format(std::cout,
                          "('  we calculated  ',F23.0,' (ss|ss) integrals ',/,"
                          "'  we calculated  ',F23.0,' (ss|cd) integrals ',/,"
                          "'  we calculated  ',F23.0,' (ab|ss) integrals ',/,"
                          "'  we calculated  ',F23.0,' (ab|cd) integrals ',/,"
                          "'  we calculated in total ',F15.0,' integrals ',/,"
                          "'  of these we stored ',F19.0,' integrals ')",
                          {out.calculated[0], out.calculated[1], out.calculated[2], out.calculated[3], total,
                           out.stored});

    if (out.formatted) {
        // out.text is cleared because text is destroyed on return while out stays.
        text->commit();
        out.text = nullptr;
    } else {
        support::WCLOS(1);
    }
}

}  // namespace pirnel
