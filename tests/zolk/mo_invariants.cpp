// The MO integrals of water cc-pVDZ against the invariants of an established package:
// norms of the integral blocks, Coulomb and exchange sums, one-electron traces.
#include "zolk_fixture.h"

namespace zolktest {
namespace {

TEST(MoInvariants, WaterCcpvdzMatchesTheReference) {
    const std::string json = testing_common::reference_json("water_ccpvdz");
    // The basis size and the occupied count come from the reference JSON, so every loop below uses
    // the reference's split: an index below nocc is occupied and any other index is virtual.
    const int n = int(testing_common::json_number(json, "nbf")), nocc = int(testing_common::json_number(json, "nocc"));
    RunDir dir("zolk-inv");
    copy_inputs(water_ccpvdz());
    // ALL makes the run write every MO two-electron integral, zeroes included, so every element of
    // the tensor below is taken from the file.
    const ProgramRun run = run_zolk("DIRECT\nALL   \n");
    ASSERT_EQ(run.status, 0) << run.err;

    const Tensor t = testing_common::tensor_of(read_integral_file(53), n, false);
    // sum of squares over a block, each index occupied (o) or virtual (v)
    auto block = [&](const char* kinds) {
        double s = 0.0;
        // 'a' accepts any index. For 'o' the test is idx < nocc. For any other kind it is idx >=
        // nocc, because false must equal (idx < nocc). With nocc = 5: 'v' and idx 3 gives false ==
        // true, so the index is rejected.
        auto in = [&](int idx, char kind) { return kind == 'a' || (kind == 'o') == (idx < nocc); };
        for (int p = 0; p < n; ++p)
            for (int q = 0; q < n; ++q)
                for (int r = 0; r < n; ++r)
                    for (int u = 0; u < n; ++u)
                        if (in(p, kinds[0]) && in(q, kinds[1]) && in(r, kinds[2]) && in(u, kinds[3])) s += t(p, q, r, u) * t(p, q, r, u);
        // The square root of the sum of squares is the Frobenius norm of the chosen block.
        return std::sqrt(s);
    };
    double ppqq = 0, pqpq = 0, iijj = 0, ijij = 0;
    for (int p = 0; p < n; ++p)
        for (int q = 0; q < n; ++q) {
            ppqq += t(p, p, q, q);
            pqpq += t(p, q, p, q);
            // The Coulomb-type (pp|qq) and exchange-type (pq|pq) sums are also taken over occupied
            // pairs only.
            if (p < nocc && q < nocc) iijj += t(p, p, q, q), ijij += t(p, q, p, q);
        }
    const std::vector<double> h = read_matrix_file("HAMILTO.MO", n), k = read_matrix_file("KINETIC.MO", n);
    double hf = 0, kf = 0, vf = 0, ht = 0, kt = 0, vt = 0, hto = 0, kto = 0, vto = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // The matrices are read column-major, so element (i, j) sits at i + j*n.
            const size_t ij = i + size_t(j) * n;
            // V is taken as H minus T; its norm and traces are compared like those of H and T.
            hf += h[ij] * h[ij], kf += k[ij] * k[ij], vf += (h[ij] - k[ij]) * (h[ij] - k[ij]);
            if (i == j) {
                ht += h[ij], kt += k[ij], vt += h[ij] - k[ij];
                if (i < nocc) hto += h[ij], kto += k[ij], vto += h[ij] - k[ij];
            }
        }
    const std::pair<const char*, double> found[] = {
        {"eri_frobenius_all_mo", block("aaaa")}, {"eri_frobenius_oooo", block("oooo")},
        {"eri_frobenius_ovov", block("ovov")},   {"eri_frobenius_oovv", block("oovv")},
        {"eri_frobenius_vvvv", block("vvvv")},   {"sum_pq_ppqq_all_mo", ppqq},
        {"sum_pq_pqpq_all_mo", pqpq},            {"sum_ij_iijj_occ", iijj},
        {"sum_ij_ijij_occ", ijij},               {"h_mo_frobenius", std::sqrt(hf)},
        {"h_mo_trace_all", ht},                  {"h_mo_trace_occ", hto},
        {"T_mo_frobenius", std::sqrt(kf)},       {"T_mo_trace_all", kt},
        {"T_mo_trace_occ", kto},                 {"V_mo_frobenius", std::sqrt(vf)},
        {"V_mo_trace_all", vt},                  {"V_mo_trace_occ", vto}};
    // Each value must agree with its reference within an absolute 1e-8. The key is streamed so
    // that a failure names the invariant.
    for (const auto& [key, value] : found) EXPECT_NEAR(value, testing_common::json_number(json, key), 1e-8) << key;
}

}  // namespace
}  // namespace zolktest
