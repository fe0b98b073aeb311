// Runs on damaged input or in a directory holding an earlier run: a clear reason, and no
// result file (of this run or of the earlier one) left for the perturbation program.
#include <fstream>
#include <functional>

#include "zolk_fixture.h"

namespace zolktest {
namespace {

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

const char* const RESULTS[] = {"ENUC",       "FOCK.MO",    "CORR.INPDAT", "FILE53",
                               "OVERLAP.MO", "KINETIC.MO", "HAMILTO.MO",  "MOTWO_FORMATTED"};

// The first n lines of a file (n < 0: all but the last -n).
void keep_lines(const char* file, int n) {
    std::vector<std::string> lines;
    std::istringstream in(read_file(file));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    const size_t keep = n >= 0 ? size_t(n) : lines.size() - size_t(-n);
    std::string s;
    for (size_t i = 0; i < keep && i < lines.size(); ++i) s += lines[i] + "\n";
    write_text(file, s);
}
void cut_bytes(const char* file, size_t n) {
    const std::string s = read_file(file);
    write_text(file, s.substr(0, s.size() - n));
}
// The value of the first record replaced.
void first_value(const char* file, const std::string& value) {
    std::string s = read_file(file);
    const size_t eol = s.find('\n');
    const size_t last = s.find_last_of(' ', eol - 1);
    write_text(file, s.substr(0, last + 1) + value + s.substr(eol));
}
// The value of the fourth entry of the first data record of an integral file set to NaN.
void nan_in_first_record(const char* file) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(12 + 4 + 4 * 4096 * 4 + 8 * 3);
    const double x = std::nan("");
    f.write(reinterpret_cast<const char*>(&x), 8);
}
void from_sto3g(const char* file) {
    fs::copy_file(testing_common::route_dir("water_sto3g/molecule.inp") / file, file,
                  fs::copy_options::overwrite_existing);
}

struct Case {
    const char* name;
    std::function<void()> damage;
    const char* options;
    int status;
    const char* err;                 // a piece of standard error
    std::vector<const char*> kept;   // results of the earlier run that this run does not write
};

const std::vector<const char*> EVERY_RESULT(std::begin(RESULTS), std::end(RESULTS));

// Every case starts from a complete run with every result file written; the rerun fails.
// Options it cannot accept, and an input that is missing, cost nothing; past them it
// leaves none of the files it was to write.
TEST(DamagedInput, FailedRerunLeavesNoResultFile) {
    const Case cases[] = {
        {"unknown keyword", [] {}, "BOGUS \n", 1, " CHOOSE CORRECT OPTION ", EVERY_RESULT},
        {"unknown keyword before NOBIEL", [] {}, "BOGUS \nNOBIEL\n", 1, " CHOOSE CORRECT OPTION ", EVERY_RESULT},
        {"malformed threshold", [] {}, "THRESH\nabc\n", 2, "INPUT.ZOL", EVERY_RESULT},
        {"DELETE", [] {}, "DELETE\n", 1, "", EVERY_RESULT},
        {"no VECTOR", [] { fs::remove("VECTOR"); }, "", 1, " PLEASE SUPPLY FILE! ", EVERY_RESULT},
        {"VECTOR cut short", [] { keep_lines("VECTOR", -3); }, "", 2, "VECTOR", {}},
        {"no KINETIC under NOBIEL", [] { fs::remove("KINETIC"); }, "NOBIEL\n", 1, " FILE missing ", EVERY_RESULT},
        {"negative threshold", [] {}, "THRE2 \n-3\n", 2, "THRE2  -3: the threshold 10**(-n) needs n >= 0",
         EVERY_RESULT},
        {"FOCK of a larger basis", [] { write_text("FOCK", read_file("FOCK") + "  0.5\n"); }, "", 2,
         "FOCK, line 147: values after the four energies", {}},
        {"Fock elements beyond range",
         [] { write_text("FOCK", std::regex_replace(read_file("FOCK"), std::regex("E-01"), "E+307")); }, "", 2,
         "is not a finite number", {}},
        {"integral not a number", [] { nan_in_first_record("FILE04"); }, "", 2, "FILE04: integral (", {}},
        {"FILE04 cut short", [] { cut_bytes("FILE04", 100); }, "", 1, "STOP IN WREAD", {}},
    };
    for (const Case& c : cases) {
        for (const char* path : {"DIRECT\n", ""}) {
            RunDir dir("zolk-damaged");
            copy_inputs(water_ccpvdz());
            ASSERT_EQ(run_zolk("DIRECT\nOUTFOR\n").status, 0);
            for (const char* f : RESULTS) ASSERT_TRUE(exists(f)) << f;
            c.damage();
            const ProgramRun run = run_zolk(std::string(path) + "OUTFOR\n" + c.options);
            EXPECT_EQ(run.status, c.status) << c.name << path << run.err;
            EXPECT_TRUE(has(run.err, c.err)) << c.name << path << run.err;
            for (const char* f : RESULTS) {
                const bool kept = std::find(c.kept.begin(), c.kept.end(), std::string_view(f)) != c.kept.end();
                EXPECT_EQ(exists(f), kept) << c.name << " " << path << f;
            }
        }
    }
}

// Damaged one-electron matrix files are refused naming the file, never read as zeros.
TEST(DamagedInput, MatrixFilesAndOrbitals) {
    struct MatrixCase {
        const char* file;
        std::function<void(const char*)> damage;
        const char* err;
    };
    const MatrixCase cases[] = {
        {"OVERLAP", [](const char* f) { write_text(f, ""); }, "OVERLAP: the file holds no matrix element"},
        {"KINETIC", [](const char* f) { keep_lines(f, 60); }, "KINETIC holds no diagonal element"},
        {"HAMILTO", [](const char* f) { keep_lines(f, -1); }, "HAMILTO holds no diagonal element for function 24"},
        {"HAMILTO", [](const char* f) { cut_bytes(f, 24); }, "HAMILTO, line"},
        {"OVERLAP", [](const char* f) { first_value(f, "NaN"); }, "OVERLAP, line 1: "},
        {"KINETIC", [](const char* f) { from_sto3g(f); }, "KINETIC holds no diagonal element for function 8"},
        {"OVERLAP", [](const char* f) { first_value(f, "-1.0"); }, "MO 1 has the squared norm"},
        {"HAMILTO", [](const char* f) { first_value(f, "1.0E+308"); }, "HAMILTO, line 1: the value does not fit"},
    };
    for (const MatrixCase& c : cases) {
        RunDir dir("zolk-damaged");
        copy_inputs(water_ccpvdz());
        c.damage(c.file);
        const ProgramRun run = run_zolk("DIRECT\n");
        EXPECT_EQ(run.status, 2) << c.file << c.err;
        EXPECT_TRUE(has(run.err, c.err)) << c.file << run.err;
        for (const char* f : RESULTS) EXPECT_FALSE(exists(f)) << c.file << c.err << f;
    }
}

}  // namespace
}  // namespace zolktest
