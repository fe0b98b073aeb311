// Runs of the program on water: what each option writes and prints, the small result
// files, the text dumps, and the stops on missing or foreign input.
#include "support/format.h"
#include "support/intline.h"
#include "zolk_fixture.h"

namespace zolktest {
namespace {

using support::format;
using support::free_line;

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// options is the text the run reads. without_fock removes FOCK before the run. present and absent
// list the files expected after it. e1_zero says whether the recalculated one-electron energy is
// printed as zero.
struct FileCase {
    const char* options;
    bool without_fock;
    std::vector<const char*> present, absent;
    bool e1_zero;
};

TEST(ProgramRuns, WhatEachOptionWrites) {
    // NOMONO is the only case with a zero one-electron energy and no one-electron MO files. NOBIEL
    // writes neither CORR.INPDAT nor FILE53. Without FOCK, neither ENUC nor FOCK.MO appears.
    const FileCase cases[] = {
        {"DIRECT\n", false,
         {"ENUC", "FOCK.MO", "CORR.INPDAT", "OVERLAP.MO", "KINETIC.MO", "HAMILTO.MO", "FILE53"},
         {"MOTWO_FORMATTED", "DAFILE.TMP"}, false},
        {"DIRECT\nNOMONO\n", false, {"ENUC", "FOCK.MO", "CORR.INPDAT", "FILE53"},
         {"OVERLAP.MO", "KINETIC.MO", "HAMILTO.MO"}, true},
        {"NOBIEL\n", false, {"ENUC", "FOCK.MO", "OVERLAP.MO", "KINETIC.MO", "HAMILTO.MO"},
         {"CORR.INPDAT", "FILE53"}, false},
        {"DIRECT\n", true, {"CORR.INPDAT", "HAMILTO.MO", "FILE53"}, {"ENUC", "FOCK.MO"}, false},
    };
    for (const FileCase& c : cases) {
        RunDir dir("zolk-runs");
        copy_inputs(water_ccpvdz());
        if (c.without_fock) fs::remove("FOCK");
        const ProgramRun run = run_zolk(c.options);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        for (const char* f : c.present) EXPECT_TRUE(exists(f)) << c.options << f;
        for (const char* f : c.absent) EXPECT_FALSE(exists(f)) << c.options << f;
        EXPECT_EQ(number_after(run.out, "RECALCULATED ONE-ELECTRON ENERGY ") == 0.0, c.e1_zero) << c.options;
        // The size parameters are printed in every case except those with NOBIEL.
        EXPECT_EQ(has(run.out, " SIZE PARAMETERS"), has(c.options, "NOBIEL") ? false : true);
        EXPECT_EQ(has(run.out, " NO FOCK MATRIX FOUND . . . . "), c.without_fock);
        if (c.without_fock) {
            // Without FOCK, the total energy read is printed as zero.
            EXPECT_EQ(number_after(run.out, "READ TOTAL ENERGY "), 0.0);
        }
        if (exists("FILE53")) {
            bool one_electron = false;
            // The test counts an entry whose third index is zero as a one-electron entry; such
            // entries must be present unless NOMONO is given.
            for (const Entry& e : read_integral_file(53)) one_electron |= e.k == 0;
            EXPECT_EQ(one_electron, !has(c.options, "NOMONO"));
        }
    }
}

TEST(ProgramRuns, SmallResultFilesAndOneElectronMoFiles) {
    RunDir dir("zolk-runs");
    copy_inputs(water_ccpvdz());
    ASSERT_EQ(run_zolk("DIRECT\nOUTFOR\n").status, 0);
    // Water cc-pVDZ has 24 basis functions, as the stop messages below also state.
    const int n = 24;
    const Orbitals c = orbitals(n);
    const testing_common::ScfFiles scf = testing_common::read_scf_files(n);
    // fmo is the expected MO Fock matrix, column-major with n rows, used to check FOCK.MO.
    const std::vector<double> fmo = congruence(scf.f, c);

    EXPECT_EQ(read_file("ENUC"), free_line({scf.e0}) + "\n");
    // CORR.INPDAT holds only the basis size and the occupied count, written in format (4I8).
    EXPECT_EQ(read_file("CORR.INPDAT"), format("(4I8)", {n, c.nocc}));

    // FOCK.MO in its second form: the whole lower triangle
    std::string expected_fock;
    // Rows i and columns j <= i, both 1-based, walk the lower triangle row by row. For n = 24 that
    // gives 24*25/2 = 300 lines.
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= i; ++j) {
            const double v = fmo[(i - 1) + size_t(j - 1) * n];
            expected_fock += format("(2I5,E24.16)", {i, j, v});
        }
    const auto got = testing_common::lines_of(read_file("FOCK.MO"));
    const auto want = testing_common::lines_of(expected_fock);
    ASSERT_EQ(got.size(), size_t(n * (n + 1) / 2));
    for (size_t k = 0; k < got.size(); ++k) {
        // The first 10 characters are the two I5 indices and are compared exactly. 34 = 5 + 5 + 24
        // is the full line width. The E24.16 value is compared within 1e-12 rather than digit by
        // digit.
        EXPECT_EQ(got[k].substr(0, 10), want[k].substr(0, 10));
        EXPECT_EQ(got[k].size(), 34u);
        EXPECT_NEAR(std::strtod(got[k].c_str() + 10, nullptr), std::strtod(want[k].c_str() + 10, nullptr), 1e-12);
    }

    // the one-electron MO files: upper triangle, strictly above THRE3
    for (const char* name : {"OVERLAP", "KINETIC", "HAMILTO"}) {
        const std::vector<double> mo = congruence(read_matrix_file(name, n), c);
        support::TextReader in;
        in.open_or_fail(std::string(name) + ".MO");
        std::string line;
        int i0 = 0, j0 = 0, count = 0, expected = 0;
        for (int i = 1; i <= n; ++i)
            for (int j = i; j <= n; ++j) expected += std::fabs(mo[(i - 1) + size_t(j - 1) * n]) > 1e-10;
        while (in.getline(line)) {
            // 32 = 6 + 6 + 20 is the width of one (2I6,F20.12) line.
            ASSERT_EQ(line.size(), 32u) << line;
            const int i = std::stoi(line.substr(0, 6)), j = std::stoi(line.substr(6, 6));
            // Lines must lie in the upper triangle and increase strictly in (i, j) order, which
            // also rules out duplicate lines.
            EXPECT_TRUE(i <= j && (i > i0 || (i == i0 && j > j0))) << name << " " << i << " " << j;
            EXPECT_NEAR(std::stod(line.substr(12)), mo[(i - 1) + size_t(j - 1) * n], 2e-12) << name;
            i0 = i, j0 = j, ++count;
        }
        EXPECT_EQ(count, expected) << name;
    }

    // MOTWO_FORMATTED: every entry of FILE53 as an integral line, in file order
    std::ostringstream dump;
    // Rebuilding the dump from FILE53 with write_intline must reproduce MOTWO_FORMATTED byte for
    // byte, in the same order.
    for (const Entry& x : read_integral_file(53)) support::write_intline(dump, x.i, x.j, x.k, x.l, x.v);
    EXPECT_EQ(read_file("MOTWO_FORMATTED"), dump.str());
}

// Orbitals scaled in VECTOR are normalised back unless NONORM is given.
TEST(ProgramRuns, NormalisationOfScaledOrbitals) {
    const int n = 24;
    std::vector<Entry> reference;
    double h11 = 0.0;
    {
        RunDir dir("zolk-runs");
        copy_inputs(water_ccpvdz());
        ASSERT_EQ(run_zolk("DIRECT\nALL   \n").status, 0);
        reference = read_integral_file(53);
        // h11 is the (1,1) element of the MO core Hamiltonian built from the unscaled orbitals.
        h11 = congruence(read_matrix_file("HAMILTO", n), orbitals(n))[0];
    }
    for (bool norm : {true, false}) {
        RunDir dir("zolk-runs");
        copy_inputs(water_ccpvdz());
        {
            static support::Matrix c;
            std::vector<int> l1(n), l2(n);
            support::TextReader in;
            in.open_or_fail("VECTOR");
            support::read_vector(in, n, c, l1.data(), l2.data());
            in.close();
            // Every coefficient of orbital 1 is doubled, and VECTOR is then written back.
            for (int k = 1; k <= n; ++k) c(k, 1) *= 2.0;
            support::write_vector("VECTOR", n, c, 5);
        }
        ASSERT_EQ(run_zolk(norm ? "DIRECT\nALL   \n" : "DIRECT\nALL   \nNONORM\n").status, 0);
        const std::vector<Entry> got = read_integral_file(53);
        ASSERT_EQ(got.size(), reference.size());
        double worst = 0.0;
        for (size_t k = 0; k < got.size(); ++k) {
            const Entry& g = got[k];
            const Entry& r = reference[k];
            ASSERT_TRUE(g.i == r.i && g.j == r.j && g.k == r.k && g.l == r.l);
            const int ones = (g.i == 1) + (g.j == 1) + (g.k == 1) + (g.l == 1);
            // Without normalisation, each integral grows by a factor of 2 for every index equal to
            // 1. For example, (1,1,1,2) grows by 2^3 = 8. With normalisation, the integrals must
            // match the reference.
            worst = std::max(worst, std::fabs(g.v - r.v * (norm ? 1.0 : std::pow(2.0, ones))));
        }
        EXPECT_LT(worst, 1e-11) << norm;
        support::TextReader mo;
        mo.open_or_fail("HAMILTO.MO");
        int i = 0, j = 0;
        double x = 0.0;
        mo.read(i, j, x);
        ASSERT_EQ(i, 1);
        // H(1,1) carries orbital 1 twice, so without normalisation it is 2*2 = 4 times h11.
        EXPECT_NEAR(x, norm ? h11 : 4.0 * h11, 1e-9);
    }
}

// prepare alters the directory before the run. out_piece must appear in the listing. err is the
// expected error text, either whole or as a piece. status is the expected exit status.
struct StopCase {
    const char* name;
    void (*prepare)();
    const char* options;
    std::string out_piece, err;
    int status;
};

void drop(const char* f) { fs::remove(f); }

// The system has 201 basis functions, one more than the limit of 200 given in the expected
// message.
std::string system_of_201_functions() {
    std::string s = "1\n  1   201   0.0 0.0 0.0\n";
    for (int i = 0; i < 201; ++i) s += "     0     1\n   1.0   1.0\n";
    return s;
}

// The copy overwrites one input with the same file from another molecule's route.
void copy_from(const std::string& molecule, const char* file) {
    fs::copy_file(testing_common::route_dir(molecule) / file, file, fs::copy_options::overwrite_existing);
}

TEST(ProgramRuns, StopsAndForeignInput) {
    const StopCase cases[] = {
        {"delete", [] {}, "DELETE\n",
         " deleting virtual orbitals from the transformation \n not yet operational, work harder \n",
         " ZOLK STOPPED: DELETE in INPUT.ZOL is not available\n", 1},
        {"freeze", [] {}, "FREEZE\n",
         " freezing occupied orbitals \n not yet operational, work harder \n",
         " ZOLK STOPPED: FREEZE in INPUT.ZOL is not available\n", 1},
        {"system", [] { drop("SYSTEM.TESSO"); }, "", " NO FILE <SYSTEM.TESSO> FOUND ... \n",
         " PLEASE SUPPLY FILE! -- ZOLK STOPPED: no file SYSTEM.TESSO in the run directory: run morvidel with the "
         "keyword TESSO first\n",
         1},
        {"vector", [] { drop("VECTOR"); }, "", " NO FILE <VECTOR> FOUND ... \n",
         " PLEASE SUPPLY FILE! -- ZOLK STOPPED: no file VECTOR in the run directory: run the SCF (kiv_mol) first\n", 1},
        {"overlap", [] { drop("OVERLAP"); }, "", " NO FILE <OVERLAP> FOUND ... \n",
         " PLEASE SUPPLY FILE! -- ZOLK STOPPED: no file OVERLAP in the run directory: run pirnel first\n", 1},
        {"kinetic", [] { drop("KINETIC"); }, "", free_line({" FILE <", "KINETIC", "> not found "}),
         " FILE missing -- ZOLK STOPPED: no file KINETIC in the run directory: run pirnel first\n", 1},
        {"nbasm", [] { write_text("SYSTEM.TESSO", system_of_201_functions()); }, "",
         "   NBAS          201     200\n" + free_line({" NBAS (", 201, " ) > NBASM (", 200, " )"}) + "\n",
         "INCREASE NBASM -- ZOLK STOPPED: 201 basis functions in SYSTEM.TESSO; zolk takes at most 200\n", 1},
        {"vector of another basis", [] { copy_from(water62(), "VECTOR"); }, "DIRECT\n", "", "VECTOR", 2},
        {"overlap of another basis", [] { copy_from(water62(), "OVERLAP"); }, "DIRECT\n", "", "OVERLAP", 2},
        {"larger integral file", [] { copy_from(water62(), "FILE04"); }, "DIRECT\n", "",
         "FILE04 holds the integral (1,1,1,35), an index above the 24 basis functions", 1},
    };
    for (const StopCase& c : cases) {
        RunDir dir("zolk-stops");
        copy_inputs(water_ccpvdz());
        // A stale FILE53 is planted before each run, so the check below can tell whether the
        // stopped run removes it.
        write_text("FILE53", "an earlier run's file");
        c.prepare();
        // DIRECT is always prepended, so each case's options are added to it.
        const ProgramRun run = run_zolk(std::string("DIRECT\n") + c.options);
        EXPECT_EQ(run.status, c.status) << c.name << run.err;
        EXPECT_TRUE(has(run.out, c.out_piece)) << c.name << "\n" << run.out;
        // Status-1 cases compare the error text exactly, except the FILE04 case. That case and the
        // status-2 cases only require their piece, such as the name of the foreign file.
        if (c.status == 1 && !has(c.err, "FILE04"))
            EXPECT_EQ(run.err, c.err) << c.name;
        else
            EXPECT_TRUE(has(run.err, c.err)) << c.name << run.err;
        // nothing of the failed run is left, and no MO integral file that looks complete
        for (const char* f : {"ENUC", "FOCK.MO", "CORR.INPDAT", "OVERLAP.MO", "KINETIC.MO", "HAMILTO.MO",
                              "DAFILE.TMP", "MOTWO_FORMATTED"})
            EXPECT_FALSE(exists(f)) << c.name << " " << f;
        // Only the integral-file case is required to remove the stale FILE53; the other cases do
        // not check it.
        if (has(c.name, "integral file")) {
            EXPECT_FALSE(exists("FILE53")) << c.name;
        }
    }
}

// The echo of the options, each flag with its line (NOBIEL keeps the runs short).
TEST(ProgramRuns, OptionEcho) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"", {free_line({" Scanning bielectronic integrals ", "on output against", 1.0e-10}),
              free_line({" WRITING UNFORMATTED INTEGRALS, BUFFER LENGTH ", 4096}),
              free_line({" Normalizing the molecular orbitals "})}},
        {"THRESH\n8\nTHRE2 \n6\n", {free_line({" Scanning bielectronic integrals ", "on input against", 1.0e-8}),
                                       free_line({" Scanning half-transformed integrals ", " against    ", 1.0e-6}),
                                       free_line({" Scanning bielectronic integrals ", "on output against", 1.0e-8})}},
        {"ALL   \n", {free_line({" GENERATING ALL TWO-ELECTRON INTEGRALS in MOs"}), free_line({"  including all zeroes "})}},
        {"INFORM\nDIAGFO\n", {free_line({" EXPECTING FORMATTED INTEGRALS TO READ "}),
                               free_line({" DIAGONALIZING THE FOCK OPERATOR IN THE REFERENCE CELL"})}},
        {"OUTFOR\n", {free_line({" at the end of the transformation : "}),
                      free_line({" READING FILE53 and writing formatted file MOTWO_FORMATTED"})}},
        {"NONORM\nOVOV  \n", {free_line({" No normalization of the molecular orbitals "}),
                               free_line({" generating only (ov|ov) integrals "})}},
    };
    for (const auto& [options, lines] : cases) {
        RunDir dir("zolk-echo");
        copy_inputs(water_ccpvdz());
        const ProgramRun run = run_zolk(std::string("NOBIEL\n") + options);
        // Each expected line must appear as a whole line, bounded by newlines on both sides.
        for (const std::string& l : lines) EXPECT_TRUE(has(run.out, "\n" + l + "\n")) << options << l;
        EXPECT_TRUE(has(run.out, free_line({" NO BIELECTRONIC INTEGRALS WILL BE GENERATED"})));
    }
}

// An integral file of a smaller basis is refused by the run of the larger one, on the
// direct and on the disk-sorted path.
TEST(ProgramRuns, SmallerIntegralFileIsRefused) {
    // DIRECT takes the direct path, and empty options take the disk-sorted path; both must refuse
    // the file.
    for (const char* options : {"DIRECT\n", ""}) {
        RunDir dir("zolk-stops");
        copy_inputs(water62());
        // FILE04 of the 24-function water cc-pVDZ is put among the inputs of the 62-function run.
        copy_from(water_ccpvdz(), "FILE04");
        const ProgramRun run = run_zolk(options);
        EXPECT_EQ(run.status, 1) << options;
        EXPECT_TRUE(has(run.err, "FILE04: NO INTEGRAL OVER FUNCTIONS BEYOND 24 OF THE 62 BASIS FUNCTIONS"))
            << options << run.err;
        // After the refusal, neither the MO integral file nor the direct-access scratch file may
        // remain.
        EXPECT_FALSE(exists("FILE53")) << options;
        EXPECT_FALSE(exists("DAFILE.TMP")) << options;
    }
}

}  // namespace
}  // namespace zolktest

namespace zolktest {
namespace {

// The exit status of a run that stops.
constexpr int STOPPED = 1;

// Files of two runs in one directory: water, then water with one O-H bond stretched. The
// orbitals of the other geometry are not orthonormal in this overlap; FOCK of the other run
// is not diagonal in these orbitals, before anything is transformed; the two-electron
// integrals of the other run are told apart by the SCF energy recalculated from the
// orbitals and the integrals. The run stops naming the files and leaves none of its
// results. A coarse threshold alone does not.
TEST(ProgramRuns, FilesOfTwoRuns) {
    const fs::path& old_run = testing_common::route_dir(water_ccpvdz());
    const fs::path& new_run = testing_common::route_dir("water_stretched/molecule.inp");
    // Stop names the check that ends the run; NONE is for the run that must finish.
    enum Stop { NONE, ENERGY, ORBITALS, COUPLING };
    struct Case {
        const char* name;
        std::vector<const char*> old_files;
        const char* options;
        Stop stops;
    };
    const Case cases[] = {
        {"SCF program skipped after new integrals", {"VECTOR", "FOCK"}, "", ORBITALS},
        {"SCF program ended between its two files", {"FOCK"}, "DIRECT\n", COUPLING},
        {"integral program ended between its files", {"FILE04"}, "DIRECT\n", ENERGY},
        {"orbitals of the old run only", {"VECTOR"}, "", ORBITALS},
        {"one run at threshold 1.0E-6", {}, "THRESH\n6\n", NONE},
    };
    const std::string orbitals = "VECTOR: the orbitals are not orthonormal in the metric of OVERLAP: ";
    for (const Case& c : cases) {
        RunDir dir("zolk-mixed");
        // All route files come from the stretched run first; then the listed files of the other
        // run overwrite them.
        for (const char* f : ROUTE_FILES) fs::copy_file(new_run / f, f);
        for (const char* f : c.old_files) fs::copy_file(old_run / f, f, fs::copy_options::overwrite_existing);
        const ProgramRun run = run_zolk(c.options);
        EXPECT_EQ(run.status, c.stops ? STOPPED : 0) << c.name << run.err;
        if (c.stops == ORBITALS) {
            // rfind with position 0 returns 0 only when the error text starts with the prefix.
            EXPECT_EQ(run.err.rfind(" ZOLK STOPPED: " + orbitals, 0), 0u) << c.name << run.err;
            EXPECT_TRUE(has(run.err, "): VECTOR is damaged, or not of the molecule, geometry and basis of OVERLAP")) << c.name << run.err;
            EXPECT_TRUE(has(run.out, "\n " + orbitals)) << c.name;
        } else if (c.stops == COUPLING) {
            EXPECT_EQ(run.err, " VECTOR AND FOCK DO NOT BELONG TOGETHER \n") << c.name;
            EXPECT_TRUE(has(run.out, "\n  A ROTATION OF THE ORBITALS WOULD STILL GAIN ")) << c.name;
        } else {
            EXPECT_EQ(run.err, c.stops ? " VECTOR, OVERLAP, FOCK, HAMILTO AND FILE04 DO NOT BELONG TOGETHER \n" : "") << c.name;
        }
        // The energy message is printed only in the case stopped by the recalculated energy.
        EXPECT_EQ(has(run.out, "MORE THAN THE THRESHOLDS IN FORCE CAN EXPLAIN"), c.stops == ENERGY) << c.name;
        // After a stop none of the result files exist, and after a finished run all of them do.
        for (const char* f : {"FILE53", "ENUC", "FOCK.MO", "CORR.INPDAT", "OVERLAP.MO", "HAMILTO.MO"})
            EXPECT_EQ(exists(f), !c.stops) << c.name << " " << f;
    }
}

}  // namespace
}  // namespace zolktest
