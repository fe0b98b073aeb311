// Integral program on the larger reference molecules: seconds of the one- and
// two-electron steps, integrals stored per second, and the invariants of the
// two-electron tensor against the reference values.
//
//   bench_pirnel_eri [molecule ...]      (default: benzene_ccpvdz naphthalene_ccpvdz)
//
// Each molecule runs in a scratch directory: morvidel writes SYSTEM.TESSO from the
// molecule's input, then pirnel runs with its defaults. The step times are differences
// of pirnel's own CPU checkpoint lines.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <regex>

#include "common/process.h"
#include "support/unfor_io.h"

namespace fs = std::filesystem;

namespace {

// Invariants of the full two-electron tensor from FILE04: the Frobenius norm over all
// N^4 index combinations, sum_ij (ii|jj) and sum_ij (ij|ij). An entry holds a canonical
// quadruple's value times its weight w (distinct permutations / 8), so it stands for 8w
// index combinations of the value x/w.
struct EriInvariants {
    double frobenius = 0.0;
    double sum_iijj = 0.0;
    double sum_ijij = 0.0;
    bool canonical = true;
    int maxindex = 0;
};

double weight(int i, int j, int k, int l) {
    double w = 1.0;
    if (i == j) w *= 0.5;
    if (k == l) w *= 0.5;
    if (i == k && j == l) w *= 0.5;
    return w;
}

EriInvariants file04_invariants(std::ostream& log) {
    EriInvariants r;
    std::streambuf* old = std::cout.rdbuf(log.rdbuf());
    support::WOPEN(4, 2);
    double fro2 = 0.0;
    for (bool end = false; !end;) {
        support::WREAD(end);
        const auto& b = support::WBUF;
        for (int n = 0; n < b.NINBUF; ++n) {
            const int i = b.BIDX1[n], j = b.BIDX2[n], k = b.BIDX3[n], l = b.BIDX4[n];
            if (!(i >= 1 && i <= j && k <= l && (i < k || (i == k && j <= l)))) r.canonical = false;
            for (int x : {i, j, k, l})
                if (x > r.maxindex) r.maxindex = x;
            const double w = weight(i, j, k, l);
            const double x = b.BVAL[n] / w;
            fro2 += 8.0 * w * x * x;
            if (i == j && k == l) r.sum_iijj += (i == k ? 1.0 : 2.0) * x;
            if (i == k && j == l) r.sum_ijij += (i == j ? 1.0 : 2.0) * x;
        }
    }
    support::WCLOS(2);
    std::cout.rdbuf(old);
    r.frobenius = std::sqrt(fro2);
    return r;
}

// The first number stored under the key in a reference.json; NaN when there is none.
double json_number(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    std::smatch m;
    const std::regex re("\"" + key + "\"\\s*:\\s*([-+0-9.eE]+)");
    return std::regex_search(s, m, re) ? std::stod(m[1]) : std::nan("");
}

// CPU seconds of the checkpoint line with the given four-character label, or -1.
double checkpoint(const std::string& listing, const std::string& label) {
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(" " + label + " CPU");
        if (line.rfind(" TTTT", 0) == 0 && at != std::string::npos) return std::stod(line.substr(at + 9));
    }
    return -1.0;
}

double stored_count(const std::string& listing) {
    const size_t at = listing.find("of these we stored");
    return at == std::string::npos ? -1.0 : std::stod(listing.substr(at + 18));
}

bool run_one(const std::string& name) {
    const std::string data = std::string(SUITE_TEST_DATA) + "/" + name;
    const std::string bin = SUITE_BIN_DIR;
    if (!fs::exists(data + "/molecule.inp")) {
        std::printf("%-22s no molecule.inp in %s\n", name.c_str(), data.c_str());
        return false;
    }
    std::string templ = (fs::temp_directory_path() / "pirnel-bench-XXXXXX").string();
    const fs::path dir = mkdtemp(templ.data());
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    {
        std::ofstream("INPUT.MRV") << "*INP\nTESSO \n*END\n";
    }
    bool ok =
        testing_common::run_child({{bin + "/morvidel"}, data + "/molecule.inp", "morvidel.out", "morvidel.out"}) == 0 &&
        fs::exists("SYSTEM.TESSO");
    if (!ok) std::printf("%-22s morvidel did not write SYSTEM.TESSO (see %s)\n", name.c_str(), dir.c_str());
    double one = -1, two = -1, stored = -1, wall = 0;
    EriInvariants inv;
    if (ok) {
        const auto t0 = std::chrono::steady_clock::now();
        ok = testing_common::run_child({{bin + "/pirnel"}, "", "pirnel.out", "pirnel.out"}) == 0;
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::ifstream in("pirnel.out");
        std::stringstream s;
        s << in.rdbuf();
        const std::string listing = s.str();
        const double prep = checkpoint(listing, "PREP"), c1 = checkpoint(listing, "ONE "),
                     c2 = checkpoint(listing, "TWO ");
        one = c1 - prep;
        two = c2 - c1;
        stored = stored_count(listing);
        ok = ok && prep >= 0 && c1 >= 0 && c2 >= 0 && fs::exists("FILE04");
        if (!ok) std::printf("%-22s pirnel failed (see %s)\n", name.c_str(), dir.c_str());
        if (ok) {
            std::ostringstream log;
            inv = file04_invariants(log);
        }
    }
    if (ok) {
        std::printf("%-22s one-electron %8.2f s   two-electron %8.2f s   (wall %7.2f s)\n", name.c_str(), one,
                    two, wall);
        std::printf("%-22s stored %.0f integrals, %.3e per second of the two-electron step\n", "", stored,
                    two > 0 ? stored / two : 0.0);
        const std::string ref = data + "/reference.json";
        const double nbf = json_number(ref, "nbf");
        if (inv.maxindex != static_cast<int>(nbf) || !inv.canonical) {
            std::printf("%-22s FILE04: largest index %d (want %.0f), canonical %s\n", "", inv.maxindex, nbf,
                        inv.canonical ? "yes" : "NO");
            ok = false;
        }
        for (const auto& [key, value] : {std::pair{"eri_frobenius", inv.frobenius},
                                         std::pair{"eri_sum_iijj", inv.sum_iijj},
                                         std::pair{"eri_sum_ijij", inv.sum_ijij}}) {
            const double want = json_number(ref, key);
            const double rel = (value - want) / want;
            const bool good = std::fabs(rel) <= 1e-10;
            ok = ok && good;
            std::printf("%-22s %-14s %22.14f  reference %22.14f  rel %+.2e %s\n", "", key, value, want, rel,
                        good ? "ok" : "FAIL");
        }
    }
    fs::current_path(old);
    if (ok) fs::remove_all(dir);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) names.push_back(argv[i]);
    if (names.empty()) names = {"benzene_ccpvdz", "naphthalene_ccpvdz"};
    bool ok = true;
    for (const auto& n : names) ok = run_one(n) && ok;
    return ok ? 0 : 1;
}
