// The orbitals and the Fock matrix that the SCF program hands over, damaged as an editor or
// an outside program may damage them: the program that reads them stops with one line
// naming the file, the deviation and where it lies, and leaves none of its results.
// Orbitals printed with eight significant digits, as an outside program may print them,
// still run.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/route.h"

namespace {

namespace fs = std::filesystem;
using testing_common::ProgramRun;
using testing_common::read_file;
using testing_common::RunDir;
using testing_common::write_text;

const char* const WATER = "water_ccpvdz/molecule.inp";  // 24 functions, 5 occupied MOs
constexpr int NBAS = 24;

// The file with the count numbers from position first (from 0) of those after its first
// skip lines each replaced by edit(number); the other lines as they were.
void edit_numbers(const char* file, int skip, int first, int count,
                  const std::function<std::string(const std::string&)>& edit) {
    std::istringstream in(read_file(file));
    std::string out, line;
    for (int l = 0, seen = 0; std::getline(in, line); ++l) {
        if (l >= skip) {
            std::istringstream words(line);
            std::vector<std::string> w;
            for (std::string x; words >> x;) w.push_back(x);
            bool changed = false;
            for (size_t n = 0; n < w.size(); ++n, ++seen)
                if (seen >= first && seen < first + count) {
                    w[n] = edit(w[n]);
                    changed = true;
                }
            if (changed) {
                line.clear();
                for (const std::string& x : w) line += "  " + x;
            }
        }
        out += line + "\n";
    }
    write_text(file, out);
}
// Coefficient k of MO i in VECTOR; element (r, c) of the matrix in FOCK.
int coefficient(int k, int i) { return (i - 1) * NBAS + (k - 1); }
int element(int r, int c) { return (c - 1) * NBAS + (r - 1); }

std::string round8(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%15.7E", x);
    return buf;
}

const char* const ORBITAL_RESULTS[] = {"ENUC", "FOCK.MO", "CORR.INPDAT", "FILE53", "OVERLAP.MO", "HAMILTO.MO"};
const char* const VASTOR_SCRATCH[] = {"OOOO", "OOVV", "VVVV"};

struct Damage {
    const char* name;
    const char* program;  // run on the damaged files of a complete route
    const char* zol;      // lines of INPUT.ZOL, if any
    std::function<void()> damage;
    std::string err;      // the whole of standard error, a pattern
};

const std::string NOT_ORTHONORMAL = "VECTOR: the orbitals are not orthonormal in the metric of OVERLAP: ";
const std::string BASIS = "\\): VECTOR is damaged, or not of the molecule, geometry and basis of OVERLAP\n";
const std::string ROUNDING = "the rounding of the printed numbers explains at most \\S+";

void changed_coefficient() {
    edit_numbers("VECTOR", 0, coefficient(3, 20), 1, [](const std::string&) { return "0.5"; });
}
// the reader is free-format: every later coefficient moves one place on
void surplus_number() {
    edit_numbers("VECTOR", 0, coefficient(4, 20), 1, [](const std::string& x) { return x + "  0.25"; });
}
void fock_changed() {
    edit_numbers("FOCK", 1, element(23, 10), 1, [](const std::string& x) { return round8(std::stod(x) + 0.01); });
}

// Every case runs the program in a complete route of water (through zolk) on the damaged files.
TEST(ScfHandover, DamagedFilesStopTheProgramThatReadsThem) {
    const std::string pair_with_20 = "the overlap of MOs (\\d+ and 20|20 and \\d+) is \\S+ where it is 0 \\(off by \\S+; ";
    const std::string fock = "FOCK: the Fock matrix is not symmetric: F\\(23,10\\) = 0\\.01 and F\\(10,23\\) = \\S+ differ by "
                             "0\\.01 \\(" + ROUNDING + "\\): FOCK is damaged\n";
    const Damage cases[] = {
        {"coefficient 3 of the virtual MO 20 set to 0.5", "zolk", nullptr, changed_coefficient,
         " ZOLK STOPPED: " + NOT_ORTHONORMAL + pair_with_20 + ROUNDING + BASIS},
        {"the same, orbitals taken as they are", "zolk", "NONORM\n", changed_coefficient,
         " ZOLK STOPPED: VECTOR: the orbitals are not orthogonal in the metric of OVERLAP: the overlap of MOs "
         "(\\d+ and 20|20 and \\d+) over their lengths is \\S+ where it is 0 \\(off by \\S+; " + ROUNDING + BASIS},
        {"the same, after the transformation", "vastor", nullptr, changed_coefficient,
         " VASTOR STOPPED: " + NOT_ORTHONORMAL + pair_with_20 + ROUNDING + BASIS},
        {"a surplus number on a line of the virtual MO 20", "zolk", nullptr, surplus_number,
         " ZOLK STOPPED: " + NOT_ORTHONORMAL + "the overlap of MOs? \\d+ (and \\d+|with itself) is \\S+ where it is [01] "
         "\\(off by \\S+; " + ROUNDING + BASIS},
        {"the same, after the transformation", "vastor", nullptr, surplus_number,
         " VASTOR STOPPED: " + NOT_ORTHONORMAL + "the overlap of MOs? \\d+ (and \\d+|with itself) is \\S+ where it is [01] "
         "\\(off by \\S+; " + ROUNDING + BASIS},
        {"FOCK F(23,10) changed by 0.01", "zolk", nullptr, fock_changed, " ZOLK STOPPED: " + fock},
        {"the same, between the transformation and the perturbation program", "vastor", nullptr, fock_changed,
         " VASTOR STOPPED: " + fock},
    };
    for (const Damage& c : cases) {
        RunDir dir("scf-handover");
        testing_common::copy_route(WATER, "");
        if (c.zol) write_text("INPUT.ZOL", std::string("*ZOL\n") + c.zol + "*END\n");
        c.damage();
        const ProgramRun r = testing_common::run_program(c.program);
        EXPECT_EQ(r.status, 1) << c.name << r.err;
        EXPECT_TRUE(std::regex_match(r.err, std::regex(c.err))) << c.name << "\n" << r.err;
        // the listing holds the same line
        const std::string line = r.err.substr(r.err.find("STOPPED: ") + 8);
        EXPECT_NE(r.out.find("\n" + line), std::string::npos) << c.name;
        if (std::string(c.program) == "zolk") {
            for (const char* f : ORBITAL_RESULTS) EXPECT_FALSE(fs::exists(f)) << c.name << " " << f;
        }
        for (const char* f : VASTOR_SCRATCH) EXPECT_FALSE(fs::exists(f)) << c.name << " " << f;
        testing_common::expect_frame_clean(".");
    }
}

// An outside SCF program that prints its orbitals and its Fock matrix with eight
// significant digits (the energies as they are): the route runs to the same correlation
// energies.
TEST(ScfHandover, EightSignificantDigitsRun) {
    RunDir dir("scf-handover");
    testing_common::copy_route(WATER, "");
    write_text("INPUT.VAS", "*VAS\nMP3   \n*END\n");
    const ProgramRun full = testing_common::run_program("vastor");
    ASSERT_EQ(full.status, 0) << full.err;

    const auto digits8 = [](const std::string& x) { return round8(std::stod(x)); };
    edit_numbers("VECTOR", 0, 0, NBAS * NBAS, digits8);
    edit_numbers("FOCK", 1, 0, NBAS * NBAS, digits8);
    const ProgramRun zolk = testing_common::run_program("zolk");
    ASSERT_EQ(zolk.status, 0) << zolk.err;
    const ProgramRun rounded = testing_common::run_program("vastor");
    ASSERT_EQ(rounded.status, 0) << rounded.err;
    for (const char* what : {" CORRELATION ENERGY (MP2 LOC.)", " CORRELATION ENERGY      (EN2 Loc.)",
                             " CORRELATION ENERGY (MP3 LOC.)"}) {
        const double a = testing_common::number_after(full.out, what), b = testing_common::number_after(rounded.out, what);
        EXPECT_NE(a, 0.0) << what;
        EXPECT_NEAR(a, b, 1e-8) << what;
    }
}

// vastor checks the orbitals where the run directory holds OVERLAP: without it the run
// goes on; one that cannot be used is named.
TEST(ScfHandover, VastorOverlap) {
    RunDir dir("scf-handover");
    testing_common::copy_route(WATER, "");
    fs::remove("OVERLAP");
    const ProgramRun without = testing_common::run_program("vastor");
    EXPECT_EQ(without.status, 0) << without.err;

    fs::copy_file(testing_common::route_dir("water_sto3g/molecule.inp") / "OVERLAP", "OVERLAP");
    const ProgramRun other = testing_common::run_program("vastor");
    EXPECT_EQ(other.status, 2);
    EXPECT_EQ(other.err, " I/O ERROR: OVERLAP holds no diagonal element for function 8 of NBAS = 24: written for a "
                         "smaller basis than the system file gives, or cut short\n");
    testing_common::expect_frame_clean(".");
}

}  // namespace
