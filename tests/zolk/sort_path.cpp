// The default (disk-sorted) path against the direct path on whole runs: the same MO
// integrals in FILE53 and the same two-electron energy, at sort depths 1, 2 and 3.
#include <cmath>
#include <map>
#include <tuple>

#include "common/route.h"
#include "sort_fixture.h"

namespace sorttest {
namespace {

using Key = std::tuple<int, int, int, int>;

// The entries of FILE53, two-electron and one-electron, by their four indices.
std::map<Key, double> read_file53(int& duplicates) {
    // Builds the map from FILE53 and counts each key that is already present; emplace keeps the
    // first value and reports false for a repeat, so a later duplicate is counted but never
    // overwrites.
    std::map<Key, double> m;
    duplicates = 0;
    for (const auto& e : testing_common::read_integral_file(53))
        duplicates += !m.emplace(Key{e.i, e.j, e.k, e.l}, e.v).second;
    return m;
}

struct ZolkRun {
    std::map<Key, double> entries;
    double e2mo = 0, e2read = 0;
    std::string listing;
};

// Each keyword line must end in a newline, because it is placed between the *ZOL and *END lines of
// INPUT.ZOL; the child's stdout and stderr go to zolk.out and zolk.err, and stderr is shown if the
// exit code is not 0.
ZolkRun run_zolk(const std::string& keywords) {
    testing_common::write_text("INPUT.ZOL", "*ZOL\n" + keywords + "*END\n");
    ZolkRun r;
    EXPECT_EQ(testing_common::run_child({{"zolk"}, "", "zolk.out", "zolk.err"}), 0)
        << testing_common::read_file("zolk.err");
    r.listing = testing_common::read_file("zolk.out");
    int duplicates = 0;
    r.entries = read_file53(duplicates);
    EXPECT_EQ(duplicates, 0);
    // The two energies are parsed from the listing after these labels; the test compares the
    // recalculated one across paths and against the read one.
    r.e2mo = testing_common::number_after(r.listing, "RECALCULATED TWO-ELECTRON ENERGY ");
    r.e2read = testing_common::number_after(r.listing, "READ TWO-ELECTRON ENERGY ");
    return r;
}

struct Molecule {
    const char* input;  // below tests/data
    const char* depth;  // the AO sort's message
    // Only set for a molecule whose sort listing is pinned; nullptr skips the golden comparison.
    const char* golden = nullptr;  // the listing of the sort, below tests/data
};
// Lets gtest print a parameter by its input path instead of as raw bytes.
void PrintTo(const Molecule& m, std::ostream* os) { *os << m.input; }

// The listing of the disk-sorted path from the segment table to its closing line, with
// the CPU figures masked.
std::string sort_listing(const std::string& listing) {
    const size_t a = listing.find(" buffer No  1 ");
    const size_t b = listing.find(" TRANSFORMED ALL BIELECTRONIC INTEGRALS ");
    // If either marker is missing, the placeholder text cannot match a golden listing, so the
    // comparison fails instead of throwing on npos.
    if (a == std::string::npos || b == std::string::npos) return "<no sort listing>";
    return testing_common::mask_listing(listing.substr(a, listing.find('\n', b) + 1 - a));
}

class DefaultPath : public ::testing::TestWithParam<Molecule> {};

TEST_P(DefaultPath, SameIntegralsAsTheDirectPath) {
    const Molecule mol = GetParam();
    RunDir dir("zolk-sortpath");
    testing_common::copy_route(mol.input);

    // The keyword sets are default, OVOV and ALL; each is run first on the sorted path and then
    // with DIRECT added, in the same directory.
    for (const std::string opt : {"", "OVOV  \n", "ALL   \n"}) {
        SCOPED_TRACE("keywords: " + opt);
        const ZolkRun sorted = run_zolk(opt);
        EXPECT_NE(sorted.listing.find(mol.depth), std::string::npos);
        EXPECT_NE(sorted.listing.find(" TRANSFORMED ALL BIELECTRONIC INTEGRALS "), std::string::npos);
        // With update_golden the file is rewritten before it is read, so that comparison passes
        // and stores the new listing.
        if (mol.golden && opt.empty()) {
            const fs::path golden = fs::path(SUITE_TEST_DATA) / mol.golden;
            if (testing_common::update_golden()) testing_common::write_text(golden, sort_listing(sorted.listing));
            EXPECT_EQ(sort_listing(sorted.listing), testing_common::read_file(golden));
        }
        // After a sorted run AO_SRT.TMP must be gone, and any twelve-character SRT file must be 19
        // bytes, the size the sort tests expect of an emptied final-level file.
        for (const auto& f : files_in(fs::current_path())) {
            EXPECT_NE(f, "AO_SRT.TMP");
            if (f.size() == 12 && f.substr(0, 3) == "SRT") {
                EXPECT_EQ(fs::file_size(f), 19u) << f;
            }
        }
        const ZolkRun direct = run_zolk(opt + "DIRECT\n");

        // 1e-10 for default and OVOV (opt[0] is 'O'), 0.0 for ALL; an integral found on only one
        // path must lie at that threshold to within 1e-20, for example a zero that only one path
        // writes under ALL.
        const double thre3 = opt.empty() || opt[0] == 'O' ? 1e-10 : 0.0;
        EXPECT_GT(sorted.entries.size(), 10u);
        // Relative to the size of the integral, and for integrals far below the largest
        // one relative to that: both paths sum thousands of products of order one.
        double scale = 0.0;
        for (const auto& [key, v] : direct.entries) scale = std::max(scale, std::fabs(v));
        int compared = 0;
        double worst = 0.0;
        for (const auto& [key, v] : sorted.entries) {
            const auto it = direct.entries.find(key);
            if (it == direct.entries.end()) {
                EXPECT_NEAR(std::fabs(v), thre3, 1e-20) << "only on the default path";
                continue;
            }
            const double d = std::fabs(v - it->second);
            worst = std::max(worst, d / scale);
            // The tolerance is 1e-12 times the larger of |v| and the largest direct integral: with
            // scale 3, an integral of 1e-5 may differ by 3e-12.
            EXPECT_LE(d, 1e-12 * std::max(std::fabs(v), scale))
                << std::get<0>(key) << " " << std::get<1>(key) << " " << std::get<2>(key) << " " << std::get<3>(key);
            ++compared;
        }
        std::cout << "   " << GetParam().input << " [" << opt.substr(0, 4) << "] " << compared
                  << " integrals, largest difference " << worst << " of the largest integral\n";
        // Same check the other way round, for keys that only the direct path wrote.
        for (const auto& [key, v] : direct.entries)
            if (!sorted.entries.count(key)) {
                EXPECT_NEAR(std::fabs(v), thre3, 1e-20) << "only on the direct path";
            }
        EXPECT_GT(compared, 0);
        // Energies agree to 1e-11 between paths, and the recalculated and read energies of the
        // sorted run to 1e-9.
        EXPECT_NEAR(sorted.e2mo, direct.e2mo, 1e-11);
        EXPECT_NEAR(sorted.e2mo, sorted.e2read, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Molecules, DefaultPath,
    ::testing::Values(Molecule{"zolk_sort/h2_631g.inp", " ONE SINGLE DECOMPOSITION SUFFICIENT "},
                      Molecule{"water_sto3g/molecule.inp", " TWO SUCCESSIVE DECOMPOSITIONS NECESSARY ",
                               "zolk_sort/water_sto3g.sort.listing"},
                      Molecule{"water_ccpvdz/molecule.inp", " TWO SUCCESSIVE DECOMPOSITIONS NECESSARY "},
                      Molecule{"zolk_sort/water_augo_ccpvdz.inp", " THREE SUCCESSIVE DECOMPOSITIONS NECESSARY "}),
    [](const auto& info) {
        std::string s = info.param.input;
        // For inputs under zolk_sort/ the name drops those ten characters and the four of ".inp":
        // "zolk_sort/h2_631g.inp" gives "h2_631g"; other inputs use their directory name, as
        // "water_sto3g".
        s = s.substr(0, s.find('/')) == "zolk_sort" ? s.substr(10, s.size() - 14) : s.substr(0, s.find('/'));
        return s;
    });

}  // namespace
}  // namespace sorttest
