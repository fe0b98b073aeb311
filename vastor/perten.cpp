// Second-order pair energies by pair class in the MP, EN2 and spin-adapted EN2
// partitionings, the corrections of non-canonical orbitals, the result blocks and the
// summary table.
#include <iostream>
#include <string>

#include "support/energy_check.h"
#include "support/format.h"
#include "vastor/pairs.h"

namespace vastor {

// Holds the results of the most recent PERTEN call only: PERTEN zeroes every element before the
// pair loop adds to it.
PairEnergies PAIRS;

namespace {

// Printed text of one method. TEXT is indexed by Method, so its rows must stay in enum order.
struct MethodText {
    const char* block;  // block label
    // print_block pads the block label with spaces, or cuts it, to this length. For example, "(3rd
    // Fock)" is 10 characters and is padded to 37, while the EN2 labels are stored at their own
    // length.
    int stored;         // its stored length
    const char* row;    // table label, seven characters
};

constexpr MethodText TEXT[NMETH] = {
    {"(MP2 LOC.)", 37, "MP2    "},
    {"(3rd Fock)", 37, "MP2/L3 "},
    {"(4th Fock)", 37, "MP2/P4 "},
    {"(3rd Fock, Belkor)", 37, "MP2/M3 "},
    {"(4th Fock, Belkor)", 37, "MP2/M4 "},
    {"(approx. geo. series in pairs on MP2)", 37, "MP2/G  "},
    {"(geom. series on 3rd Fock)", 37, "MP2/G3 "},
    {"(EN2 Loc.)", 10, "EN2    "},
    {"(thrd order F on EN2)", 21, "EN2/F3 "},
    {"(4th order F on EN2)", 20, "EN2/P4 "},
    {"(S-A EN2 loc.)", 14, "EN2S   "},
    {"(S-A EN2 + 3rd order F)", 23, "EN2S/F3"},
    {"(S-A EN2 + 4th order pairs)", 27, "EN2S/P4"},
};

// Sum over the classes in the order KL + KK + JK + JL.
double sum4(const double* c) { return c[KL] + c[KK] + c[JK] + c[JL]; }

// The method as the energies are named when one cannot be printed: "the EN2S/F3".
std::string method_name(int m) {
    std::string row = TEXT[m].row;
    // Drops the trailing padding of the seven-character row label: "MP2    " gives "the MP2", and
    // "EN2S/F3" stays whole.
    row.erase(row.find_last_not_of(' ') + 1);
    return "the " + row;
}

void print_block(int m, const double* c, double total) {
    using support::Energy;
    const std::string name = method_name(m) + " correlation energy";
    const std::string part = name + ", contributions ";
    std::string label = TEXT[m].block;
    label.resize(TEXT[m].stored, ' ');
    // Each value goes in with a name, which the energy writer uses when it cannot print that
    // value.
    support::write_energies(std::cout,
                            "(/,' CORRELATION ENERGY ',A15,':',F20.12,/,/,'   CONTRIBUTIONS II -> KK ',F20.12,/,"
                            "'   CONTRIBUTIONS II -> KL ',F20.12,/,'   CONTRIBUTIONS IJ -> KK ',F20.12,/,"
                            "'   CONTRIBUTIONS IJ -> KL ',F20.12,/,28X,'----------------------',/,13X,'SUM',10X,"
                            "F20.12,/)",
                            {label, Energy{name, total}, Energy{part + "II -> KK", c[KK]},
                             Energy{part + "II -> KL", c[KL]}, Energy{part + "IJ -> KK", c[JK]},
                             Energy{part + "IJ -> KL", c[JL]}, total});
}

void print_row(int m, double value, double cumulative) {
    support::write_energies(std::cout, "(A8,4F16.10)",
                            {TEXT[m].row, support::Energy{method_name(m) + " total of the summary table", value},
                             support::Energy{method_name(m) + " cumulative total of the summary table", cumulative}});
}

}  // namespace

void PERTEN() {
    PairEnergies& P = PAIRS;
    for (auto& row : P.E)
        for (double& x : row) x = 0.0;
    for (double& x : P.T) x = 0.0;

    // The correction step runs if any correction option is set. geo3 needs both FINF and F3RD.
    const bool corrections = OPT.VAS34 || OPT.F3RD || OPT.F4TH || OPT.FINF;
    CorrFlags cf;
    cf.belkor = OPT.BELKOR;
    cf.en = OPT.VAS34;
    cf.geo = OPT.FINF;
    cf.geo3 = OPT.FINF && OPT.F3RD;
    // The table is built fresh from OVL on each call. The temporary lives until pair_loop returns.
    pair_loop(RUN, fill_ov_table(), corrections, cf, P.E);

    // Class factors: a pair of distinct orbitals stands for both of its orders.
    auto scale = [&](int m, double kk, double kl, double jk, double jl) {
        P.E[m][KK] *= kk;
        P.E[m][KL] *= kl;
        P.E[m][JK] *= jk;
        P.E[m][JL] *= jl;
    };
    // EN2S takes EN2's II -> KK contribution in place of its own. This happens before scaling, and
    // both get the factor 1.
    P.E[EN2S][KK] = P.E[EN2][KK];
    // The factors are KK 1, KL and JK 2, and JL 4. For example, a JL sum of -0.001 becomes -0.004.
    for (int m : {MP2, EN2, EN2S, MP2P4, MP2M4, EN2P4, EN2SP4, MP2G}) scale(m, 1, 2, 2, 4);
    for (int m : {MP2L3, MP2M3, EN2F3, EN2SF3, MP2G3}) scale(m, 2, 2, 2, 2);

    double* T = P.T;
    for (int m : {MP2, MP2L3, MP2P4, EN2, EN2F3, EN2P4, EN2S, EN2SF3, EN2SP4}) T[m] = sum4(P.E[m]);
    // The shifted and series methods report only what they add. For example, if sumM3 = -0.205 and
    // T[MP2L3] = -0.200, then T[MP2M3] = -0.005. The full sums are kept because the summary's
    // running total uses them.
    const double sumM3 = sum4(P.E[MP2M3]), sumM4 = sum4(P.E[MP2M4]);
    T[MP2M3] = sumM3 - T[MP2L3];
    T[MP2M4] = sumM4 - T[MP2P4];
    // MP2G subtracts both MP2 and MP2/P4, so that it reports only what the series adds beyond
    // them.
    T[MP2G] = sum4(P.E[MP2G]) - T[MP2] - T[MP2P4];
    T[MP2G3] = sum4(P.E[MP2G3]) - T[MP2L3];

    // Result blocks.
    const bool shown[NMETH] = {true,      OPT.F3RD, OPT.F4TH,  OPT.BELKOR, OPT.BELKOR, OPT.FINF, OPT.FINF && OPT.F3RD,
                               true,      OPT.VAS34, OPT.VAS34, true,       OPT.VAS34, OPT.VAS34};
    // MP2, EN2 and EN2S are always printed. The other blocks depend on their options.
    for (int m = 0; m < NMETH; ++m) {
        if (!shown[m]) continue;
        double c[4];
        for (int k = 0; k < 4; ++k) {
            c[k] = P.E[m][k];
            // The per-class contributions are differenced the same way as the totals, so each
            // block's SUM line matches its total.
            if (m == MP2M3) c[k] = P.E[MP2M3][k] - P.E[MP2L3][k];
            if (m == MP2M4) c[k] = P.E[MP2M4][k] - P.E[MP2P4][k];
            if (m == MP2G) c[k] = P.E[MP2G][k] - P.E[MP2][k] - P.E[MP2P4][k];
            // like its total, what the series adds beyond the third-order term
            if (m == MP2G3) c[k] = P.E[MP2G3][k] - P.E[MP2L3][k];
        }
        print_block(m, c, T[m]);
    }

    // Summary table with running totals.
    support::write_format(std::cout, "(' METHOD',9X,'total',9X,'cumul. total',/,74('-'))", {});
    double U = T[MP2];
    print_row(MP2, T[MP2], U);
    // U advances whether or not a row is printed, so a printed cumulative value still contains the
    // terms of any hidden rows before it.
    U = T[MP2] + T[MP2L3];
    if (OPT.F3RD) print_row(MP2L3, T[MP2L3], U);
    U = U + T[MP2P4];
    if (OPT.F4TH) print_row(MP2P4, T[MP2P4], U);
    if (OPT.BELKOR) {
        // Each row shows its difference once; the running total takes the shifted forms
        // in full.
        U = T[MP2] + sumM3;
        print_row(MP2M3, T[MP2M3], U);
        U = U + sumM4;
        print_row(MP2M4, T[MP2M4], U);
        U = T[MP2] + T[MP2L3] + T[MP2P4];
    }
    U = U + T[MP2G];
    if (OPT.FINF) print_row(MP2G, T[MP2G], U);
    if (OPT.FINF && OPT.F3RD) {
        U = U + T[MP2G3];
        print_row(MP2G3, T[MP2G3], U);
    }
    support::write_free(std::cout, {});
    // The EN2 chain and the EN2S chain each start their running total afresh from their own
    // second-order total.
    print_row(EN2, T[EN2], T[EN2]);
    U = T[EN2] + T[EN2F3];
    if (OPT.VAS34) {
        print_row(EN2F3, T[EN2F3], U);
        U = U + T[EN2P4];
        print_row(EN2P4, T[EN2P4], U);
    }
    support::write_free(std::cout, {});
    U = T[EN2S];
    print_row(EN2S, T[EN2S], U);
    U = U + T[EN2SF3];
    if (OPT.VAS34) {
        print_row(EN2SF3, T[EN2SF3], U);
        U = U + T[EN2SP4];
        print_row(EN2SP4, T[EN2SP4], U);
    }
    support::write_free(std::cout, {});
}

}  // namespace vastor
