// FILE53 of a water run damaged in its values, its indices or its record sequence: the run
// stops (status 1) naming the energy, the integral or the file, and never ends as a success
// with energies that are not numbers or that fill their fields with asterisks.
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>

#include "common/route.h"
#include "vastor_fixture.h"

namespace vastortest {
namespace {

constexpr int NBAS = 24, NOCC = 5;  // water in cc-pVDZ

class DamagedFile53 : public ::testing::Test {
protected:
    void SetUp() override {
        copy_route("water_ccpvdz/molecule.inp", "OUTFOR\n");
        entries = read_integral_file(53);
        ASSERT_GT(entries.size(), 4096u);  // a data record and the end record
    }
    // The first entry of v that pred accepts.
    static Entry& first(std::vector<Entry>& v, bool (*pred)(const Entry&)) {
        for (Entry& e : v)
            if (pred(e)) return e;
        ADD_FAILURE() << "no such entry";
        return v.front();
    }
    static bool occ(int p) { return p >= 1 && p <= NOCC; }
    static bool vir(int p) { return p > NOCC && p <= NBAS; }
    static bool one_electron(const Entry& e) { return e.k == 0; }
    static bool two_electron(const Entry& e) { return e.k != 0; }
    // A sizeable (ia|jb) and an (ij|ab) of distinct orbitals (used by MP3 only).
    static bool ovov(const Entry& e) { return occ(e.i) && vir(e.j) && occ(e.k) && vir(e.l) && std::fabs(e.v) > 1e-3; }
    static bool oovv(const Entry& e) {
        return occ(e.i) && occ(e.j) && e.i < e.j && vir(e.k) && vir(e.l) && e.k < e.l && std::fabs(e.v) > 1e-3;
    }
    // Nothing the listing shows is a non-number or a field of asterisks, but for the line that
    // names the energy; no scratch file is left.
    static void expect_no_bad_number(const ProgramRun& run, const std::string& name) {
        for (const std::string& line : lines_of(run.out)) {
            if (line.find(" IS NOT A FINITE NUMBER (") != std::string::npos) continue;
            for (const char* bad : {"NaN", "Infinity", "****"})
                EXPECT_EQ(line.find(bad), std::string::npos) << name << ": " << line;
        }
        for (const char* f : {"OOOO", "OOVV", "VVVV"}) EXPECT_FALSE(fs::exists(f)) << name << f;
    }

    std::vector<Entry> entries;
    RunDir dir{"vastor-file53"};
};

// One value beyond range: its energies overflow, or no longer fit the columns that print them.
TEST_F(DamagedFile53, ValueBeyondRangeStopsNamingTheEnergy) {
    struct Case {
        const char* name;
        bool (*pick)(const Entry&);
        double value;
        const char* options;
        std::vector<std::string> err;  // pieces of the line on standard error
        const char* listing;           // the start of its last line
    } cases[] = {
        {"(ov|ov) of 1.0E+308", ovov, 1.0e308, "",
         {" VASTOR STOPPED: the MP2 correlation energy is not a finite number (-Infinity)"},
         "  THE MP2 CORRELATION ENERGY IS NOT A FINITE NUMBER (-Infinity)"},
        {"(ov|ov) of 1.0E+10", ovov, 1.0e10, "3RD F \n4TH F \nVAS34 \n",
         {" VASTOR STOPPED: the MP2 correlation energy is -", ", too large for its field F20.12 in the listing"},
         "  THE MP2 CORRELATION ENERGY, -"},
    };
    for (const Case& c : cases) {
        std::vector<Entry> damaged = entries;
        first(damaged, c.pick).v = c.value;
        write_file53(damaged);
        write_text("INPUT.VAS", std::string("*VAS\n") + c.options + "*END\n");
        const ProgramRun run = run_program("vastor");
        EXPECT_EQ(run.status, 1) << c.name << run.err;
        for (const std::string& piece : c.err) EXPECT_NE(run.err.find(piece), std::string::npos) << c.name << run.err;
        EXPECT_NE(run.err.find(": the files it is computed from (VECTOR, FOCK and FILE53) hold values beyond range\n"),
                  std::string::npos)
            << c.name << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.name << run.err;
        EXPECT_EQ(lines_of(run.out).back().rfind(c.listing, 0), 0u) << c.name << lines_of(run.out).back();
        expect_no_bad_number(run, c.name);
    }
}

// Every index outside 1..NBAS, in each position of a one- and of a two-electron entry, stops
// the run naming the entry, in the binary file and in its text form.
TEST_F(DamagedFile53, IndexOutsideTheOrbitalsStopsTheRun) {
    const std::string text = read_file("MOTWO_FORMATTED");
    for (const bool one : {true, false})
        for (int position = 0; position < 4; ++position)
            for (const int index : {INT_MIN, INT_MAX, 0, -1, NBAS + 1}) {
                if (one && position >= 2 && index == 0) continue;  // that is the entry as it stands
                std::vector<Entry> damaged = entries;
                Entry& e = first(damaged, one ? one_electron : two_electron);
                int* slot[4] = {&e.i, &e.j, &e.k, &e.l};
                *slot[position] = index;
                const Entry bad = e;
                write_file53(damaged);
                const std::string name = std::string(one ? "one" : "two") + "-electron entry, index " +
                                         std::to_string(position + 1) + " = " + std::to_string(index);
                const ProgramRun run = run_program("vastor");
                EXPECT_EQ(run.status, 1) << name << run.err;
                const std::string entry = "(" + std::to_string(bad.i) + "," + std::to_string(bad.j) + "," +
                                          std::to_string(bad.k) + "," + std::to_string(bad.l) + ")";
                EXPECT_EQ(run.err, " FILE53 DOES NOT BELONG TO THESE ORBITALS -- VASTOR STOPPED: FILE53 holds the "
                                   "integral " + entry + ", an index outside the orbitals 1 to 24: the file is of "
                                   "other orbitals, or damaged\n")
                    << name;
                expect_no_bad_number(run, name);
            }
    write_text("FILE53", text + "-2147483648 1 0 0 0.5\n");
    write_text("INPUT.VAS", "*VAS\nFORMAT\n*END\n");
    const ProgramRun run = run_program("vastor");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("FILE53 holds the integral (-2147483648,1,0,0)"), std::string::npos) << run.err;
}

// The end record moved in front of the data records: nothing would be read past it.
TEST_F(DamagedFile53, RecordsAfterTheEndRecordStopTheRun) {
    const std::string file = read_file("FILE53");
    const size_t record = 98312;
    write_text("FILE53", file.substr(0, 12) + file.substr(file.size() - record) +
                             file.substr(12, file.size() - 12 - record));
    const ProgramRun run = run_program("vastor");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "STOP IN WREAD -- VASTOR STOPPED: unit 53, file FILE53: bytes follow the end record (the file is "
              "damaged)\n");
    EXPECT_NE(run.out.find("  READ ERROR UNIT           53\n"), std::string::npos);
    EXPECT_EQ(run.out.find("CORRELATION ENERGY"), std::string::npos);
}

// A file cut short, emptied, or written in another index
// convention reads without an error of its records or lines; the run stops naming what is
// wrong instead of giving energies of the integrals left. The listing shows no energy.
TEST_F(DamagedFile53, IncompleteRepeatedOrReorderedIntegralsStopTheRun) {
    const std::string text = read_file("MOTWO_FORMATTED");
    const std::vector<std::string> lines = lines_of(text);
    const auto text_of = [](const std::vector<std::string>& l) {
        std::string t;
        for (const std::string& x : l) t += x + "\n";
        return t;
    };
    const auto swapped = [](std::vector<Entry> v) {
        for (Entry& e : v)
            if (e.k != 0) e = {e.j, e.i, e.l, e.k, e.v};
        return v;
    };
    const std::string incomplete = " FILE53 IS INCOMPLETE -- VASTOR STOPPED: FILE53 holds no self-repulsion (";
    const std::string cut = ", far below any self-repulsion: the file is cut short or damaged\n";
    const std::string reordered = "), whose indices are not in the order of the file (i <= j, k <= l): the file is "
                                  "damaged, or written by a program with another index convention\n";
    struct Case {
        const char* name;
        const char* options;  // INPUT.VAS: FORMAT where FILE53 is read as text
        std::function<void()> make;
        std::vector<std::string> err;  // the start of its line, then pieces of it
    } cases[] = {
        {"text cut at the end of a line", "FORMAT\nMP3   \n",
         [&] { write_text("FILE53", text_of({lines.begin(), lines.begin() + lines.size() / 3})); },
         {incomplete, cut}},
        {"(11|11) lost", "",
         [&] {
             std::vector<Entry> damaged;
             for (const Entry& e : entries)
                 if (!(e.i == 1 && e.j == 1 && e.k == 1 && e.l == 1)) damaged.push_back(e);
             write_file53(damaged);
         },
         {incomplete + "1,1,1,1) of orbital 1 but integrals down to ", cut}},
        {"empty text", "FORMAT\nMP3   \n", [] { write_text("FILE53", ""); },
         {" FILE53 HOLDS NO TWO-ELECTRON INTEGRAL -- VASTOR STOPPED: FILE53 holds no two-electron integral: the "
          "file is empty or damaged"}},
        {"one-electron entries alone", "",
         [&] {
             std::vector<Entry> one;
             for (const Entry& e : entries)
                 if (e.k == 0) one.push_back(e);
             write_file53(one);
         },
         {" FILE53 HOLDS NO TWO-ELECTRON INTEGRAL -- VASTOR STOPPED: "}},
        {"text of pairs in the other order", "FORMAT\n",
         [&] {
             std::ostringstream t;
             for (const Entry& e : swapped(entries)) support::write_intline(t, e.i, e.j, e.k, e.l, e.v);
             write_text("FILE53", t.str());
         },
         {" FILE53 IS DAMAGED OR NOT OF ZOLK -- VASTOR STOPPED: FILE53 holds the integral (", reordered}},
        {"file of pairs in the other order", "MP3   \n", [&] { write_file53(swapped(entries)); },
         {" FILE53 IS DAMAGED OR NOT OF ZOLK -- VASTOR STOPPED: FILE53 holds the integral (", reordered}},
    };
    for (const Case& c : cases) {
        c.make();
        write_text("INPUT.VAS", std::string("*VAS\n") + c.options + "*END\n");
        const ProgramRun run = run_program("vastor");
        EXPECT_EQ(run.status, 1) << c.name << run.err;
        EXPECT_EQ(run.err.rfind(c.err[0], 0), 0u) << c.name << run.err;
        for (const std::string& piece : c.err) EXPECT_NE(run.err.find(piece), std::string::npos) << c.name << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.name << run.err;
        EXPECT_EQ(run.out.find("CORRELATION ENERGY"), std::string::npos) << c.name;
        expect_no_bad_number(run, c.name);
    }
}

// A record or a line given twice (a cut-and-joined copy), in every class of integral, is an
// I/O failure (status 2) naming the file and the integral; an integral far beyond the bound
// sqrt((ij|ij)(kl|kl)) of its own diagonal integrals stops the run (status 1) naming it.
TEST_F(DamagedFile53, DoubledOrBeyondItsBoundIsRefused) {
    const std::vector<std::string> lines = lines_of(read_file("MOTWO_FORMATTED"));
    const auto with_line = [&](const std::string& line) {
        std::string t;
        for (size_t n = 0; n < lines.size(); ++n) t += (n == lines.size() / 2 ? line + "\n" : "") + lines[n] + "\n";
        write_text("FILE53", t);
    };
    const auto with_value = [&](int i, int j, int k, int l, double v) {
        std::vector<Entry> damaged = entries;
        int found = 0;
        for (Entry& e : damaged)
            if (e.i == i && e.j == j && e.k == k && e.l == l) e.v = v, ++found;
        EXPECT_EQ(found, 1);
        write_file53(damaged);
    };
    const std::string twice = ") is given twice; every integral is written once: the file is damaged (records or lines "
                              "doubled, or files joined)\n";
    const std::string beyond = " FILE53 IS DAMAGED -- VASTOR STOPPED: FILE53 holds the integral (";
    struct Case {
        const char* name;
        const char* options;  // INPUT.VAS
        std::function<void()> make;
        int status;
        std::vector<std::string> err;  // the start of its line, then pieces of it
    } cases[] = {
        {"the second record twice", "MP3   \n",
         [&] {
             std::vector<Entry> damaged(entries.begin(), entries.begin() + 8192);
             damaged.insert(damaged.end(), entries.begin() + 4096, entries.end());
             write_file53(damaged);
         },
         2, {" I/O ERROR: FILE53: the integral (", twice}},
        {"a two-electron line twice", "FORMAT\n", [&] { with_line(lines[lines.size() / 3]); }, 2,
         {" I/O ERROR: FILE53, line ", twice}},
        {"a one-electron line twice", "FORMAT\n", [&] { with_line(lines.back()); }, 2,
         {" I/O ERROR: FILE53, line ", ",0,0" + twice}},
        {"(1,1|11,11) of 1.0E+10", "MP3   \n", [&] { with_value(1, 1, 11, 11, 1.0e10); }, 1,
         {beyond + "1,1,11,11) = 1.000E+10, beyond the bound sqrt((ij|ij)(kl|kl)) = "}},
        {"(4,4|6,10) of 1.0E+5", "MP3   \n", [&] { with_value(4, 4, 6, 10, 1.0e5); }, 1,
         {beyond + "4,4,6,10) = 1.000E+05, beyond the bound"}},
        {"(oo|vv) of 1.0E+308", "MP3   \n",
         [&] {
             std::vector<Entry> damaged = entries;
             first(damaged, oovv).v = 1.0e308;
             write_file53(damaged);
         },
         1, {beyond, ") = 1.000E+308, beyond the bound"}},
    };
    for (const Case& c : cases) {
        c.make();
        write_text("INPUT.VAS", std::string("*VAS\n") + c.options + "*END\n");
        const ProgramRun run = run_program("vastor");
        EXPECT_EQ(run.status, c.status) << c.name << run.err;
        EXPECT_EQ(run.err.rfind(c.err[0], 0), 0u) << c.name << run.err;
        for (const std::string& piece : c.err) EXPECT_NE(run.err.find(piece), std::string::npos) << c.name << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.name << run.err;
        EXPECT_EQ(run.out.find("CORRELATION ENERGY"), std::string::npos) << c.name;
        expect_no_bad_number(run, c.name);
    }
}

// A header that gives records longer than the suite's: the line names the file and why.
TEST_F(DamagedFile53, HeaderOfLongerRecordsNamesTheFile) {
    std::string file = read_file("FILE53");
    const std::int32_t len = 8192;
    std::memcpy(&file[4], &len, 4);
    write_text("FILE53", file);
    const ProgramRun run = run_program("vastor");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, " WE CANNOT HOLD THE BUFFERS IN MEMORY -- VASTOR STOPPED: unit 53, file FILE53: its header "
                       "gives records of 8192 entries, more than the 4096 of the suite: the file is damaged or not an "
                       "integral file of the suite\n");
    EXPECT_EQ(run.out.find("CORRELATION ENERGY"), std::string::npos);
}

// An SCF energy from FILE53 hartrees away from FOCK's: the warning names a file of another
// SCF, or a damaged one, beside loose thresholds; a smaller difference keeps its text.
TEST_F(DamagedFile53, ScfEnergyHartreesAwayNamesTheFileToo) {
    const std::string loose =
        " VASTOR WARNING: the SCF energy recalculated from the MO integrals differs from FOCK's by";
    const std::string thresholds = " hartree: the thresholds are too loose for correlation energies";
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string ending;
    } cases[] = {
        {"(11|11) halved",
         [&] {
             std::vector<Entry> damaged = entries;
             first(damaged, [](const Entry& e) { return e.i == 1 && e.j == 1 && e.k == 1 && e.l == 1; }).v *= 0.5;
             write_file53(damaged);
         },
         thresholds + ", or FILE53 is not of this SCF or is damaged\n"},
        {"zolk with THRESH 3",
         [] {
             write_text("INPUT.ZOL", "*ZOL\nTHRESH\n3\n*END\n");
             ASSERT_EQ(run_program("zolk").status, 0);
         },
         thresholds + "\n"},
    };
    for (const Case& c : cases) {
        c.make();
        const ProgramRun run = run_program("vastor");
        EXPECT_EQ(run.status, 0) << c.name << run.err;
        EXPECT_EQ(run.err.rfind(loose, 0), 0u) << c.name << run.err;
        EXPECT_TRUE(run.err.size() > c.ending.size() &&
                    run.err.compare(run.err.size() - c.ending.size(), c.ending.size(), c.ending) == 0)
            << c.name << run.err;
    }
}

}  // namespace
}  // namespace vastortest
