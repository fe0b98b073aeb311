// Damaged and stale files from a valid water cc-pVDZ run: every program that reads them
// ends with a reason naming the file, and leaves none of its result files, so no
// energy that looks right can come out of them.
#include <map>

#include "kiv_fixture.h"

namespace kivtest {
namespace {

// The files of one valid run of the route (generator, integral program, SCF).
const std::map<std::string, std::string>& water_run() {
    static const std::map<std::string, std::string> files = [] {
        std::map<std::string, std::string> f;
        const fs::path& run = testing_common::route_dir("water_ccpvdz/molecule.inp");
        for (const char* name : {"SYSTEM.TESSO", "GUESS", "OVERLAP", "HAMILTO", "KINETIC", "DIPOL_X",
                                 "DIPOL_Y", "DIPOL_Z", "FILE04", "VECTOR", "FOCK"})
            f[name] = read_text((run / name).string());
        return f;
    }();
    return files;
}

std::string replace_first(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The first n lines of a text.
std::string head(const std::string& text, size_t n) {
    size_t pos = 0;
    for (size_t k = 0; k < n; ++k) {
        const size_t at = text.find('\n', pos);
        if (at == std::string::npos) return text;
        pos = at + 1;
    }
    return text.substr(0, pos);
}

// The lines "I J value" of a matrix file with both indices at most n.
std::string for_functions(const std::string& text, int n) {
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (std::stoi(line.substr(0, 5)) <= n && std::stoi(line.substr(5, 5)) <= n) out += line + "\n";
    return out;
}

// The system file with the first occurrence of a text replaced.
std::string system_with(const std::string& from, const std::string& to) {
    return replace_first(water_run().at("SYSTEM.TESSO"), from, to);
}

// The system file with its line n (1-based) replaced.
std::string system_line(int n, const std::string& line) {
    const std::string& text = water_run().at("SYSTEM.TESSO");
    const std::string before = head(text, n - 1), upto = head(text, n);
    return before + line + "\n" + text.substr(upto.size());
}

std::string occupations(const char* first, const char* second) {
    std::string s = "E\n";
    for (const char* list : {first, second})
        for (int i = 0; i < 24; ++i) s += std::string(" ") + list + (i % 20 == 19 || i == 23 ? "\n" : "");
    return s;
}

const std::vector<std::string> PIRNEL_FILES = {"OVERLAP", "HAMILTO", "KINETIC", "DIPOL_X",
                                               "DIPOL_Y", "DIPOL_Z", "FILE04"};
const std::vector<std::string> KIV_FILES = {"VECTOR", "FOCK"};

// The text of a file of the valid run.
const std::string& valid(const char* name) { return water_run().at(name); }

// The oxygen line of the system file: charge 8, 3 s shells, 2 p, 1 d => NSH 6.
std::string oxygen() { return valid("SYSTEM.TESSO").substr(valid("SYSTEM.TESSO").find('\n') + 1, 69); }

const std::string FIRST_EXPONENT = "11720.000000000000";

// The damaged text is made when the case runs: listing the cases (test discovery, at build
// time) runs no program.
struct Damage {
    const char* name;
    const char* program;     // run on the damaged files
    std::string file;        // replaced by the text below
    std::string (*text)();
    const char* reason;      // a part of standard error
    std::string input_pir = "";
};

std::vector<Damage> damages() {
    return {
        {"empty HAMILTO", "kiv_mol", "HAMILTO", [] { return std::string(); },
         "HAMILTO: the file holds no matrix element"},
        {"first half of HAMILTO", "kiv_mol", "HAMILTO", [] { return head(valid("HAMILTO"), 150); },
         "HAMILTO holds no diagonal element for function"},
        {"HAMILTO of 19 functions", "kiv_mol", "HAMILTO", [] { return for_functions(valid("HAMILTO"), 19); },
         "HAMILTO holds no diagonal element for function 20 of NBAS = 24"},
        {"empty OVERLAP", "kiv_mol", "OVERLAP", [] { return std::string(); },
         "OVERLAP: the file holds no matrix element"},
        {"OVERLAP with KINETIC after it", "kiv_mol", "OVERLAP", [] { return valid("OVERLAP") + valid("KINETIC"); },
         ": element (1,1) is given again, with another value than on line 1: the file is damaged (files joined, or "
         "lines of another matrix)"},
        {"HAMILTO with the HAMILTO of water in STO-3G after it", "kiv_mol", "HAMILTO",
         [] {
             return valid("HAMILTO") +
                    read_text((testing_common::route_dir("water_sto3g/molecule.inp") / "HAMILTO").string());
         },
         ": element (1,1) is given again, with another value than on line 1"},
        {"HAMILTO element beyond the basis", "kiv_mol", "HAMILTO",
         [] { return valid("HAMILTO") + "   25    1        0.100000000000\n"; },
         "element (25,1) lies outside the NBAS = 24"},
        {"GUESS of -2", "kiv_mol", "GUESS", [] { return occupations("-2", "2"); }, "the first list holds -2"},
        {"GUESS of zeros", "kiv_mol", "GUESS", [] { return occupations("0", "0"); }, "the second list holds 0"},
        {"GUESS of twos", "kiv_mol", "GUESS", [] { return occupations("2", "2"); },
         "all 24 orbitals doubly occupied"},
        {"L of 2^30", "kiv_mol", "SYSTEM.TESSO", [] { return system_with("\n     2     1\n", "\n1073741824 1\n"); },
         "has L = 1073741824"},
        {"coordinate 1.0D+308", "pirnel_mol", "SYSTEM.TESSO",
         [] { return system_with(oxygen(), "  8     6 0.0 0.0 1.0D+308"); },
         "SYSTEM.TESSO, line 2: atom 1: the coordinate z"},
        {"coordinate -1.0D+200", "pirnel_mol", "SYSTEM.TESSO",
         [] { return system_with(oxygen(), "  8     6 -1.0D+200 0.0 0.0"); },
         "SYSTEM.TESSO, line 2: atom 1: the coordinate x"},
        {"exponent 1D200", "pirnel_mol", "SYSTEM.TESSO", [] { return system_with(FIRST_EXPONENT, "1D200"); },
         "primitive 1 of shell 1 of atom 1: the exponent"},
        {"coefficient 1D200", "pirnel_mol", "SYSTEM.TESSO",
         [] { return system_line(4, FIRST_EXPONENT + " 1D200"); },
         "primitive 1 of shell 1 of atom 1: the coefficient"},
        {"nuclear charge 93", "pirnel_mol", "SYSTEM.TESSO",
         [] { return system_with(oxygen(), " 93     6 0.0 0.0 0.0"); }, "atom 1 has the nuclear charge 93"},
        {"system file cut short", "pirnel_mol", "SYSTEM.TESSO", [] { return head(valid("SYSTEM.TESSO"), 40); },
         "SYSTEM.TESSO, line 41: end of file"},
    };
}

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class Damaged : public ::testing::TestWithParam<Damage> {};

TEST_P(Damaged, RefusedWithAReasonAndNoResultFile) {
    const Damage& d = GetParam();
    ASSERT_FALSE(water_run().empty()) << "the valid water run failed";
    RunDir dir("kiv-damaged");
    for (const auto& [name, text] : water_run()) write_text(name, text);
    write_text(d.file, d.text());
    if (!d.input_pir.empty()) write_text("INPUT.PIR", d.input_pir);
    const int status = run_child({{d.program}, "", "listing", "errors"});
    EXPECT_NE(read_text("errors").find(d.reason), std::string::npos) << read_text("errors");
    EXPECT_NE(status, 0);
    const bool pirnel = std::string(d.program) == "pirnel_mol";
    for (const auto& f : pirnel ? PIRNEL_FILES : KIV_FILES) EXPECT_FALSE(fs::exists(f)) << f;
    if (pirnel) {  // and the SCF has nothing left to take
        EXPECT_NE(run_child({{"kiv_mol"}}), 0);
        for (const auto& f : KIV_FILES) EXPECT_FALSE(fs::exists(f)) << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Water, Damaged, ::testing::ValuesIn(damages()),
                         [](const auto& info) { return testing_common::name_of(info.param.name); });

}  // namespace
}  // namespace kivtest
