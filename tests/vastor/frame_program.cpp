// The perturbation program run as a whole: its listing up to the energy check, and the
// ways a run ends before the integrals.
#include "vastor_fixture.h"

namespace vastortest {
namespace {

// "SYSTEM.TESSO" with one atom per entry of Ls, each carrying shells of the given L.
void write_shells(const std::vector<std::vector<int>>& atoms, bool slater = false) {
    std::vector<Atom> sys;
    for (const auto& ls : atoms) {
        sys.push_back({6, 0.0, 0.0, 1.0 * sys.size(), {}});
        for (int L : ls) sys.back().shells.push_back({L, {{2.0, 0.5}, {0.5, 0.5}}, slater ? L + 1 : 0});
    }
    write_text("SYSTEM.TESSO", system_text(sys, slater));
}

// The listing after the banner, title and start stamp (masked).
std::string after_stamp(const std::string& out) {
    const std::string m = mask_listing(out);
    const size_t p = m.find(" Started ");
    return m.substr(m.find('\n', p) + 1);
}

class Program : public VastorTest {};

TEST_F(Program, MissingSystemFile) {
    const ProgramRun r = run_program("vastor");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              " VASTOR STOPPED: no file SYSTEM.TESSO in the run directory: run morvidel with the keyword TESSO first\n");
    const std::string head = mask_listing(r.out);
    EXPECT_NE(head.find("\n  V A S T O R -  single molecule\n  correlation by MP2 and Epstein-Nesbet perturbation\n"
                        "  MP3 as well possible \n\n"),
              std::string::npos);
    EXPECT_EQ(after_stamp(r.out), "\n\n  NO FILE <SYSTEM.TESSO> FOUND ... \n");
}

TEST_F(Program, FunctionLimitAndSlaterShells) {
    const std::string info =
        "\n\n READ INFORMATION ON SYSTEM\n         NATOMS            2\n         NBAS            %\n\n\n"
        " COMPILED MAXIMUM DIMENSIONS\n         NBAS            200\n\n";
    auto with = [&](const char* n) {
        std::string s = info;
        return s.replace(s.find('%'), 1, n);
    };
    std::vector<int> d40(40, 2);
    write_shells({d40, {0}});
    ProgramRun r = run_program("vastor");
    EXPECT_EQ(after_stamp(r.out), "\n\n" + with("201") + " NBAS, MAXIMUM:          201         200\n");
    EXPECT_EQ(r.err,
              "INCREASE NBASM IN param AND RECOMPILE -- VASTOR STOPPED: 201 basis functions in SYSTEM.TESSO; vastor "
              "takes at most 200\n");
    EXPECT_EQ(r.status, 1);

    // 200 functions go on (to the missing orbitals); so do Slater shell lines.
    for (bool slater : {false, true}) {
        write_shells({std::vector<int>(39, 2), {0, 0, 0, 0, 0}}, slater);
        r = run_program("vastor");
        EXPECT_EQ(after_stamp(r.out), "\n\n" + with("200") +
                                          "  NO FILE <INPUT.VAS>, USING THE DEFAULT VALUES\n\n"
                                          "  READING VECTOR FROM UNIT          31\n"
                                          "  NO FILE <VECTOR> FOUND ... \n");
        EXPECT_EQ(r.err, " VASTOR STOPPED: no file VECTOR in the run directory: run the SCF (kiv_mol) and zolk first\n");
    }
}

TEST_F(Program, ListingUpToTheEnergyCheck) {
    // Seven orbitals, five occupied: the orbital energies take two lines for the
    // occupied ones; the Fock matrix and the Coulomb and exchange integrals are printed.
    write_model_run(7, 5);
    write_text("INPUT.VAS", "*VAS\nFOCKPR\nCOUEXC\n*END\n");
    const ProgramRun r = run_program("vastor");
    std::string got = after_stamp(r.out);
    const std::string etot = " ETOT CPU <cpu>\n";
    ASSERT_NE(got.find(etot), std::string::npos) << r.out << r.err;
    got = got.substr(0, got.find(etot) + etot.size());
    const fs::path golden = fs::path(SUITE_TEST_DATA) / "vastor" / "model_7_5.listing";
    if (update_golden()) write_text(golden, got);
    EXPECT_EQ(got, read_file(golden));
}

TEST_F(Program, OrbitalAndFockFilesOfTheWrongRun) {
    write_model_run(6, 3);
    const std::string vector6 = read_file("VECTOR"), fock6 = read_file("FOCK");
    write_model_run(7, 5);
    const std::string vector7 = read_file("VECTOR"), fock7 = read_file("FOCK");
    const std::string good = run_program("vastor").out;
    const std::string body7 = fock7.substr(fock7.find('\n'));
    struct Case {
        const char* name;
        std::string vector, fock;
        int status;
        const char* err;
    };
    const Case cases[] = {
        // the first integer of FOCK is not used: an outside SCF program may write anything there
        {"first integer 0", vector7, " 0" + body7, 0, ""},
        {"first integer 6", vector7, " 6" + body7, 0, ""},
        {"FOCK of a smaller basis", vector7, fock6, 2, "FOCK"},
        {"VECTOR of a smaller basis", vector6, fock7, 2, "VECTOR"},
    };
    for (const Case& c : cases) {
        write_text("VECTOR", c.vector);
        write_text("FOCK", c.fock);
        const ProgramRun r = run_program("vastor");
        EXPECT_EQ(r.status, c.status) << c.name << r.err;
        if (c.status == 0) {
            EXPECT_EQ(mask_listing(r.out), mask_listing(good)) << c.name;
            EXPECT_EQ(r.err, "") << c.name;
        } else {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << r.err;
        }
    }
}

TEST_F(Program, FrozenOrbitals) {
    write_model_run(7, 5);
    write_text("INPUT.VAS", "*VAS\nFREEZE\n*END\n");
    ProgramRun r = run_program("vastor", "5\n");
    EXPECT_EQ(r.err, " TOO MANY ORBITALS FROZEN \n");
    EXPECT_EQ(r.out.find("NOCC"), std::string::npos);
    r = run_program("vastor", "-2\n");
    EXPECT_EQ(r.err, " THE NUMBER OF FROZEN ORBITALS MUST NOT BE NEGATIVE \n");
    r = run_program("vastor", "2\n");
    EXPECT_NE(r.out.find("  NEW NBAS, NOCC:            5           3\n"), std::string::npos);
    // the energy check covers the active occupied orbitals only
    EXPECT_NE(r.out.find("  RECALCULATED TWO-ELECTRON ENERGY "), std::string::npos);
}

TEST_F(Program, MissingIntegrals) {
    // Both forms name the file and the program that writes it, before any scratch file.
    write_model_run(7, 5);
    fs::remove("FILE53");
    for (const char* options : {"", "*VAS\nFORMAT\nMP3   \n*END\n"}) {
        write_text("INPUT.VAS", options);
        const ProgramRun r = run_program("vastor");
        EXPECT_EQ(r.status, 1) << options;
        EXPECT_EQ(r.err.rfind(" VASTOR STOPPED: no file FILE53 in the run directory: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("zolk"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("  NO FILE <FILE53> FOUND ... \n"), std::string::npos);
        EXPECT_FALSE(fs::exists("OOOO"));
    }
}

TEST_F(Program, MissingFockFile) {
    write_model_run(7, 5);
    fs::remove("FOCK");
    const ProgramRun r = run_program("vastor");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, " VASTOR STOPPED: no file FOCK in the run directory: run the SCF (kiv_mol) and zolk first\n");
    const std::string m = mask_listing(r.out);
    const std::string tail = "  NO FILE <FOCK> FOUND ... \n";
    ASSERT_GT(m.size(), tail.size());
    EXPECT_EQ(m.substr(m.size() - tail.size()), tail) << m;
}

}  // namespace
}  // namespace vastortest
