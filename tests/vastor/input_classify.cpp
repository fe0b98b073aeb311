// MO-integral input: classification of single entries, the statistics of a whole file,
// the frozen-core shift, and the text form against the integral file.
#include "vastor_fixture.h"

namespace vastortest {
namespace {

using vastor::CLSINT;
using vastor::OPT;
using vastor::OVL;
using vastor::RUN;
using vastor::SCR;

// Six orbitals with three occupied, so the tests treat 1..3 as occupied and 4..6 as virtual.
class Classify : public VastorTest {
protected:
    void SetUp() override {
        VastorTest::SetUp();
        RUN.NBAS = 6;
        RUN.NOCC = 3;
    }
    void cls(int i, int j, int k, int l, double v) {
        // Captures what CLSINT prints so the test log carries only failures.
        CoutCapture quiet;
        CLSINT(i, j, k, l, v);
    }
};

TEST_F(Classify, CoulombExchangeAndList) {
    cls(3, 3, 5, 5, 0.4);  // (oo|vv): Coulomb only
    EXPECT_EQ(RUN.COUL(3, 5), 0.4);
    EXPECT_EQ(RUN.COUL(5, 3), 0.4);
    cls(3, 5, 3, 5, 0.3);  // (ov|ov): exchange and list
    EXPECT_EQ(RUN.EXCH(3, 5), 0.3);
    EXPECT_EQ(RUN.EXCH(5, 3), 0.3);
    cls(2, 2, 2, 2, 0.7);  // both forms, counted once in each
    EXPECT_EQ(RUN.COUL(2, 2), 0.7);
    EXPECT_EQ(RUN.EXCH(2, 2), 0.7);
    cls(3, 6, 1, 4, 0.2);  // pairs in the wrong order: stored exchanged
    cls(1, 4, 2, 5, 1e-10);  // at the threshold: filed as 0
    cls(4, 2, 0, 0, 9.0);  // one-electron: nothing
    // Five two-electron entries arrive and three reach the list, so two are counted as rejected.
    // (22|22) is counted both as Coulomb and as exchange. The one-electron entry changes no
    // counter.
    EXPECT_EQ(SCR.NCOUL, 2);
    EXPECT_EQ(SCR.NEXCH, 2);
    EXPECT_EQ(SCR.NMP2, 3);
    EXPECT_EQ(SCR.NREJ, 2);
    // Of the two Coulomb entries, only (33|55) couples an occupied orbital with a virtual one;
    // (22|22) couples two occupied orbitals.
    EXPECT_EQ(SCR.NCOUOV, 1);
    // list_entries reads the list up to NOVLST, so NOVLST is taken from the count CLSINT left in
    // SCR.NMP2.
    OVL.NOVLST = SCR.NMP2;
    // The list keeps arrival order: (36|14) appears as (14|36), and the entry at the threshold is
    // kept with the value zero.
    EXPECT_TRUE(same_entries(list_entries(), {{3, 5, 3, 5, 0.3}, {1, 4, 3, 6, 0.2}, {1, 4, 2, 5, 0.0}}));
}

TEST_F(Classify, FrozenOrbitals) {
    OPT.FREEZE = true;
    RUN.NFROZ = 1;
    cls(1, 4, 1, 4, 0.5);  // touches the frozen orbital: exchange filled, then dropped
    EXPECT_EQ(RUN.EXCH(1, 4), 0.5);
    cls(2, 4, 3, 5, 0.25);  // renumbered
    // (14|14) counts as exchange but is neither listed nor rejected. Only (24|35) reaches the
    // list, shifted down by one orbital to (13|24).
    EXPECT_EQ(SCR.NEXCH, 1);
    EXPECT_EQ(SCR.NMP2, 1);
    EXPECT_EQ(SCR.NREJ, 0);
    OVL.NOVLST = SCR.NMP2;
    EXPECT_TRUE(same_entries(list_entries(), {{1, 3, 2, 4, 0.25}}));
}

TEST_F(Classify, IndexOutsideTheOrbitalsStops) {
    // An index above NBAS, a zero first index and a negative third index each stop with the same
    // message, and the listing names the orbital count.
    for (Entry e : {Entry{1, 7, 2, 4, 0.1}, Entry{0, 4, 2, 4, 0.1}, Entry{1, 4, -2, 4, 0.1}}) {
        std::string out;
        EXPECT_EQ(stop_text([&] { CLSINT(e.i, e.j, e.k, e.l, e.v); }, &out),
                  " FILE53 DOES NOT BELONG TO THESE ORBITALS ");
        EXPECT_NE(out.find("OUTSIDE THE            6  ORBITALS"), std::string::npos) << out;
    }
    // A stopped entry must leave every counter untouched.
    EXPECT_EQ(SCR.NCOUL + SCR.NEXCH + SCR.NMP2 + SCR.NREJ, 0);
}

TEST_F(Classify, ListCapacity) {
    // One place is left, so the next entry lands in OVVAL[NBULL-1] (zero-based), and the one after
    // it stops the run.
    SCR.NMP2 = vastor::NBULL - 1;
    cls(1, 4, 2, 5, 0.5);  // the last place
    EXPECT_EQ(OVL.OVVAL[vastor::NBULL - 1], 0.5);
    std::string out;
    int i = 1, j = 4, k = 3, l = 5;
    double v = 0.25;
    EXPECT_EQ(stop_text([&] { CLSINT(i, j, k, l, v); }, &out), " INCREASE NBULL ");
    EXPECT_EQ(out, "  REACHED BUFFER SIZE OF NBULL=    50005000\n");
}

// Three orbitals, one occupied: 21 canonical quadruples (3 of (ov|ov) class, 10 of
// the MP3 classes, 8 mixed), 6 of Coulomb and 6 of exchange form, and 6 one-electron
// entries.
std::vector<Entry> small_file() {
    // With three orbitals there are 21 canonical quadruples; the six one-electron pairs i≤j bring
    // the file to the 27 entries that the statistics report.
    std::vector<Entry> v = canonical_quadruples(3);
    for (Entry& e : v) e.v = model_value(e.i, e.j, e.k, e.l);
    for (int i = 1; i <= 3; ++i)
        for (int j = i; j <= 3; ++j) v.push_back({i, j, 0, 0, -1.0 - i - 0.1 * j});
    return v;
}

class ReadFile : public VastorTest {
protected:
    // RD2INT on FILE53 with the orbitals 1..nbas, nocc occupied; the listing.
    std::string read(int nbas, int nocc) {
        RUN.NBAS = nbas;
        RUN.NOCC = nocc;
        // stop_text returning "<no stop>" asserts that RD2INT ran to its end without stopping.
        RUN.NVIRT = nbas - nocc;
        std::string out;
        EXPECT_EQ(stop_text([] { vastor::RD2INT(53); }, &out), "<no stop>");
        return mask_listing(out);
    }
};

// The timing line after mask_listing: 53 T characters, the label and the masked time.
const std::string cpu(const char* label) { return " " + std::string(53, 'T') + " " + label + " CPU <cpu>\n"; }

TEST_F(ReadFile, StatisticsAndTheListSorted) {
    write_file53(small_file());
    const std::string out = read(3, 1);
    const std::string expect =
        "\n"
        "  READ            27  BI- + MONOELECTRONIC INTEGRALS\n"
        "  FOUND           21  MP2      INTEGRALS\n"
        "  KEPT             3  OVOV     INTEGRALS\n"
        "  REJECTED           18  MP2      INTEGRALS\n"
        "  FOUND            6  COULOMB  INTEGRALS\n"
        "  FOUND            6  EXCHANGE INTEGRALS\n"
        "\n" +
        cpu("RD2I") + cpu("CHCK") + "  MP2 INTEGRALS ARE WELL-ORDERED\n" + cpu("SRT ") +
        "  NON-ZERO INTEGRALS:            3\n";
    EXPECT_NE(out.find("  CLOSED UNIT           53\n\n" + expect), std::string::npos) << out;
    EXPECT_EQ(OVL.NOVLST, 3);
    // The stored entry is (12|13), so the lookup must find it with the pairs asked in the other
    // order.
    EXPECT_EQ(vastor::GETINT(1, 3, 1, 2), model_value(1, 2, 1, 3));
    EXPECT_EQ(RUN.COUL(2, 3), model_value(2, 2, 3, 3));
    EXPECT_EQ(RUN.EXCH(1, 3), model_value(1, 3, 1, 3));
}

TEST_F(ReadFile, TextFormGivesTheSameClassification) {
    // Four orbitals, two occupied, in the disk-sorted transformation's order (grouped by
    // the second pair), so that the list arrives out of order.
    std::vector<Entry> file = canonical_quadruples(4);
    for (Entry& e : file) e.v = model_value(e.i, e.j, e.k, e.l);
    // Grouping by the second pair moves, for example, (13|13) ahead of (22|33), so the list needs
    // sorting; the check at the end confirms the binary run reported this.
    std::stable_sort(file.begin(), file.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.k, a.l) < std::tie(b.k, b.l);
    });
    file.push_back({1, 1, 0, 0, -2.5});
    write_file53(file);
    const std::string binary = read(4, 2);
    const auto list = list_entries();
    const int counts[] = {SCR.NREAD, SCR.NCOUL, SCR.NEXCH, SCR.NMP2, SCR.NREJ};
    // Copies the Coulomb and exchange tables before reset_state clears them for the text run.
    std::vector<double> coul(RUN.COUL.a, RUN.COUL.a + 40000), exch(RUN.EXCH.a, RUN.EXCH.a + 40000);

    vastor::reset_state();
    OPT.FORMAT = true;
    write_file53_text(file);
    std::string text = read(4, 2);
    const int tcounts[] = {SCR.NREAD, SCR.NCOUL, SCR.NEXCH, SCR.NMP2, SCR.NREJ};
    EXPECT_TRUE(std::equal(counts, counts + 5, tcounts));
    // The text lines carry 16 significant digits.
    auto close = [](double a, double b) { return std::fabs(a - b) <= 1e-15 * std::fabs(a); };
    const auto tlist = list_entries();
    ASSERT_EQ(tlist.size(), list.size());
    for (size_t n = 0; n < list.size(); ++n) {
        EXPECT_TRUE(list[n].i == tlist[n].i && list[n].j == tlist[n].j && list[n].k == tlist[n].k &&
                    list[n].l == tlist[n].l && close(list[n].v, tlist[n].v));
    }
    EXPECT_TRUE(std::equal(coul.begin(), coul.end(), RUN.COUL.a, close));
    EXPECT_TRUE(std::equal(exch.begin(), exch.end(), RUN.EXCH.a, close));
    // the same listing but for the integral file's open and close lines
    const std::string tail = "\n  READ  ";
    // Compares from the first READ line on, because the lines before it differ between the binary
    // and the text form.
    EXPECT_EQ(text.substr(text.find(tail)), binary.substr(binary.find(tail)));
    EXPECT_NE(binary.find("INTEGRALS HAVE TO BE SORTED"), std::string::npos);
}

TEST_F(ReadFile, TextFormBlankLinesAndBrokenLines) {
    OPT.FORMAT = true;
    // Blank lines are skipped, so two entries are read, and both (12|12) and (13|12) are (ov|ov)
    // with one occupied orbital.
    write_text("FILE53", "\n    1    2    1    2  0.5000000000000000E+00\n\n 1 3 1 2 -0.25\n");
    read(3, 1);
    EXPECT_EQ(SCR.NREAD, 2);
    EXPECT_EQ(OVL.NOVLST, 2);

    for (const char* broken : {"    1    2    1    2  0.5E+00\n 1 3 x 2 0.25\n 1 3 1 3 0.1\n",
                               "    1    2    1    2  0.5E+00\n 1 3 1 2\n", " 1 2 1 2 0.5 \n 1 3 1 2 NaN\n"}) {
        vastor::reset_state();
        OPT.FORMAT = true;
        write_text("FILE53", broken);
        RUN.NBAS = 3;
        RUN.NOCC = 1;
        CoutCapture quiet;
        try {
            vastor::RD2INT(53);
            ADD_FAILURE() << "no diagnostic for " << broken;
        } catch (const support::IoError& e) {
            EXPECT_NE(std::string(e.what()).find("FILE53, line 2"), std::string::npos) << e.what();
        }
    }
}

TEST_F(ReadFile, FrozenCoreShiftAndPrintedList) {
    OPT.FREEZE = true;
    OPT.MP2PRI = true;
    RUN.NFROZ = 1;
    for (int i = 1; i <= 4; ++i) {
        RUN.ORBEN[i] = -1.0 + 0.5 * i;
        for (int j = 1; j <= 4; ++j) RUN.FMO(i, j) = 10 * i + j;
    }
    std::vector<Entry> file = canonical_quadruples(4);
    for (Entry& e : file) e.v = model_value(e.i, e.j, e.k, e.l);
    write_file53(file);
    const std::string out = read(4, 2);
    // With one frozen orbital, 4 orbitals and 2 occupied become 3 and 1. ORBEN[1] takes the old
    // ORBEN[2]=−1+0.5·2=0, ORBEN[3] takes the old ORBEN[4]=1, and FMO(1,3) takes the old
    // FMO(2,4)=24.
    EXPECT_EQ(RUN.NBAS, 3);
    EXPECT_EQ(RUN.NOCC, 1);
    EXPECT_EQ(RUN.ORBEN[1], 0.0);
    EXPECT_EQ(RUN.ORBEN[3], 1.0);
    EXPECT_EQ(RUN.FMO(1, 3), 24.0);
    EXPECT_EQ(RUN.COUL(1, 3), model_value(2, 2, 4, 4));
    EXPECT_EQ(RUN.EXCH(2, 3), model_value(3, 4, 3, 4));
    // (ov|ov) of the active orbitals: (23|23), (23|24), (24|24), renumbered
    const std::string sel = "  SEL:            1           2           1           2";
    EXPECT_NE(out.find("  NEW NBAS, NOCC:            3           1\n" + sel), std::string::npos) << out;
    int lines = 0;
    for (const std::string& l : lines_of(out)) lines += l.rfind("  SEL: ", 0) == 0;
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(OVL.NOVLST, 3);
}

TEST_F(ReadFile, FileWithoutOccupiedVirtualCoulombIsReported) {
    const std::string warning = "  WARNING: FILE53 HOLDS NO COULOMB INTEGRAL (II|AA) BETWEEN AN OCCUPIED\n";
    std::vector<Entry> file = small_file();
    write_file53(file);
    EXPECT_EQ(read(3, 1).find(warning), std::string::npos);

    // The transformation's OVOV form: only couples whose first orbital is occupied.
    std::vector<Entry> ovov;
    // Keeps only entries whose first pair starts at the occupied orbital, plus the one-electron
    // entries (k==0), so no (11|aa) Coulomb entry survives.
    for (const Entry& e : file)
        if (e.i == 1 && (e.k == 1 || e.k == 0)) ovov.push_back(e);
    vastor::reset_state();
    write_file53(ovov);
    const std::string out = read(3, 1);
    EXPECT_NE(out.find("EXCHANGE INTEGRALS\n\n" + warning), std::string::npos) << out;
}

}  // namespace
}  // namespace vastortest
