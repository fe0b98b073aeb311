// The printed pair energies: result blocks with their cut and padded labels and the
// summary table with its running totals, for each set of row options.
#include "pair_fixture.h"

namespace vastortest {
namespace {

using namespace vastor;

class Listing : public VastorTest {};

// Every block and row on a run with non-canonical orbitals, compared with the file
// (rewritten with SUITE_UPDATE_GOLDEN set).
TEST_F(Listing, EveryBlockAndRowAsLaidOut) {
    write_localized_model(9, 4);
    const std::string part = pair_part(run_vastor("3RD F \n4TH F \nVAS34 \nINF F \nBELKOR\n"));
    const fs::path golden = fs::path(SUITE_TEST_DATA) / "vastor_pairs" / "model_9_4_all_rows.listing";
    if (update_golden()) write_text(golden, part);
    EXPECT_EQ(part, read_file(golden));

    // the labels: padded to their stored length, then cut to 15 or right-aligned
    for (const char* line : {" CORRELATION ENERGY (MP2 LOC.)     :", " CORRELATION ENERGY (approx. geo. s:",
                             " CORRELATION ENERGY      (EN2 Loc.):", " CORRELATION ENERGY  (S-A EN2 loc.):",
                             " CORRELATION ENERGY (S-A EN2 + 4th :", " CORRELATION ENERGY (thrd order F o:"})
        EXPECT_NE(part.find(std::string("\n") + line), std::string::npos) << line;
    EXPECT_NE(part.find("\n METHOD         total         cumul. total\n" + std::string(74, '-') + "\n"),
              std::string::npos);

    // each block's four contributions add up to its total
    const std::vector<std::string> lines = lines_of(part);
    int blocks = 0;
    for (size_t k = 0; k + 8 < lines.size(); ++k) {
        if (lines[k].rfind(" CORRELATION ENERGY ", 0) != 0) continue;
        ++blocks;
        const double total = std::stod(lines[k].substr(lines[k].find(':') + 1));
        double sum = 0.0;
        for (size_t c = k + 2; c < k + 6; ++c) sum += std::stod(lines[c].substr(26));
        EXPECT_NEAR(sum, total, 3e-12) << lines[k];
        EXPECT_EQ(std::stod(lines[k + 7].substr(26)), total) << lines[k];
    }
    EXPECT_EQ(blocks, 13);
}

// The table rows each option set prints, in order ("" for an empty line).
struct RowCase {
    const char* options;
    std::vector<std::string> rows;
};

void PrintTo(const RowCase& c, std::ostream* os) {
    std::string keys = c.options;
    for (size_t p = keys.find('\n'); p != std::string::npos; p = keys.find('\n', p)) keys.replace(p, 1, "|");
    *os << "options |" << keys;
}

class Rows : public VastorTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(Rows, PrintedForTheOptionsGiven) {
    write_localized_model(6, 3);
    const std::string part = pair_part(run_vastor(GetParam().options));
    std::vector<std::string> rows;
    bool table = false;
    for (const std::string& l : lines_of(part)) {
        if (l.rfind(" METHOD", 0) == 0) {
            table = true;
            continue;
        }
        if (table && l.rfind("---", 0) != 0) rows.push_back(l.substr(0, 8));
    }
    EXPECT_EQ(rows, GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, Rows,
    ::testing::Values(
        RowCase{"", {" MP2    ", "", " EN2    ", "", " EN2S   ", ""}},
        RowCase{"4TH F \n", {" MP2    ", " MP2/P4 ", "", " EN2    ", "", " EN2S   ", ""}},
        RowCase{"BELKOR\n3RD F \n", {" MP2    ", " MP2/L3 ", " MP2/M3 ", " MP2/M4 ", "", " EN2    ", "", " EN2S   ", ""}},
        RowCase{"INF F \n", {" MP2    ", " MP2/G  ", "", " EN2    ", "", " EN2S   ", ""}},
        RowCase{"INF F \n3RD F \n", {" MP2    ", " MP2/L3 ", " MP2/G  ", " MP2/G3 ", "", " EN2    ", "", " EN2S   ", ""}},
        RowCase{"VAS34 \n",
                {" MP2    ", "", " EN2    ", " EN2/F3 ", " EN2/P4 ", "", " EN2S   ", " EN2S/F3", " EN2S/P4", ""}}),
    [](const auto& info) { return *info.param.options ? testing_common::name_of(info.param.options) : std::string("no_options"); });

// The numbers of a table row: its value and the running total.
std::pair<double, double> row_values(const std::string& part, const std::string& label) {
    for (const std::string& l : lines_of(part))
        if (l.rfind(label, 0) == 0) return {std::stod(l.substr(8, 16)), std::stod(l.substr(24, 16))};
    return {std::nan(""), std::nan("")};
}

// The running total takes the third-order rows also where they are not printed, and
// the BELKOR rows show their differences once while the total takes them in full.
TEST_F(Listing, RunningTotals) {
    write_localized_model(6, 3);
    std::string part = pair_part(run_vastor("4TH F \n"));
    const double* T = PAIRS.T;
    ASSERT_NE(T[MP2L3], 0.0);
    EXPECT_NEAR(row_values(part, " MP2/P4 ").second, T[MP2] + T[MP2L3] + T[MP2P4], 1e-10);

    vastor::reset_state();
    write_localized_model(6, 3);
    part = pair_part(run_vastor("3RD F \n4TH F \nBELKOR\nINF F \n"));
    const double m3 = T[MP2M3] + T[MP2L3], m4 = T[MP2M4] + T[MP2P4];  // the shifted forms in full
    EXPECT_NEAR(row_values(part, " MP2/M3 ").first, T[MP2M3], 1e-10);
    EXPECT_NEAR(row_values(part, " MP2/M3 ").second, T[MP2] + m3, 1e-10);
    EXPECT_NEAR(row_values(part, " MP2/M4 ").first, T[MP2M4], 1e-10);
    EXPECT_NEAR(row_values(part, " MP2/M4 ").second, T[MP2] + m3 + m4, 1e-10);
    EXPECT_NEAR(row_values(part, " MP2/G  ").second, T[MP2] + T[MP2L3] + T[MP2P4] + T[MP2G], 1e-10);
    // the series beyond fourth order is small next to the fourth-order rows
    EXPECT_LT(std::fabs(T[MP2G]), 0.1 * std::fabs(T[MP2P4]));
    EXPECT_NE(T[MP2G], 0.0);
}

// BELKOR alone does not start the correction step: its blocks print zeros.
TEST_F(Listing, BelkorAloneGivesZeros) {
    write_localized_model(6, 3);
    run_vastor("BELKOR\n");
    for (int cls = 0; cls < 4; ++cls) {
        EXPECT_EQ(PAIRS.E[MP2M3][cls], 0.0);
        EXPECT_EQ(PAIRS.E[MP2M4][cls], 0.0);
        EXPECT_EQ(PAIRS.E[MP2L3][cls], 0.0);
    }
}

}  // namespace
}  // namespace vastortest
