// MP3 energy: the four diagram groups from the (ov|ov) list and the scratch files
// "VVVV", "OOOO" and "OOVV", each read once, record by record, and deleted.
#include "vastor/mp3.h"

#include <cstdio>
#include <initializer_list>
#include <iostream>
#include <string>

#include "support/energy_check.h"
#include "support/format.h"
#include "support/memory.h"
#include "support/reports.h"
#include "support/stop.h"

namespace vastor {

Mp3Energies MP3E;

namespace {

using support::write_free;

// The record loop over one scratch file: every valid entry goes to each(entry); the file is
// closed and deleted after its end record. Returns the number of entries read.
template <class Each>
int read_scratch(Mp3File f, Each&& each) {
    const std::string name = MP3NAME[f];
    support::RecordFile& file = SCR.FILE[f];
    if (!file.open_read(name, MP3UNIT[f])) {
        write_free(std::cout, {" what happened to file " + name + "?"});
        support::stop("", "the MP3 scratch file " + name + " written by this run cannot be opened");
    }
    Mp3Entry* buf = SCR.BUF[f];
    int count = 0;
    for (;;) {
        file.get({support::bytes_of(buf, NWBUF)},
                 "a record is cut short or of another length, or the file ends without its end record");
        int valid = NWBUF;
        const bool end = buf[NWBUF - 1].VAL == support::END_MARK;
        if (end) {
            valid = buf[NWBUF - 1].IDX[0];
            if (valid < 0 || valid > NWBUF - 1)
                file.fail("the end record counts " + std::to_string(valid) + " entries; it holds 0 to " +
                          std::to_string(NWBUF - 1));
        }
        count += valid;
        for (int m = 0; m < valid; ++m) each(buf[m]);
        if (end) break;
    }
    file.remove();
    return count;
}

// One group of diagrams done: the integrals read from its file (none for 9 - 12), each of
// its energies (all checked before one is printed), and the time.
struct GroupLine {
    const char* diagrams;  // "5 + 6"
    double value;
};
constexpr int NO_FILE = -1;

void group_done(int read, std::initializer_list<GroupLine> lines, const char* step) {
    if (read != NO_FILE) write_free(std::cout, {" read ", read, " integrals "});
    for (const GroupLine& l : lines)
        support::check_energy(std::string("the MP3 energy of diagrams ") + l.diagrams, l.value);
    for (const GroupLine& l : lines) {
        std::string diagrams = l.diagrams;
        diagrams.resize(8, ' ');  // the values in one column
        write_free(std::cout, {" diagrams ", diagrams, l.value});
    }
    support::CPUMSGF(step);
}

void refuse_partial_transformation() {
    if (!pair_energies_only()) return;
    write_free(std::cout, {});
    write_free(std::cout, {" THE MO INTEGRAL FILE HOLDS NO (oo|vv) AND NO (vv|vv) INTEGRALS:"});
    write_free(std::cout, {" IT WAS TRANSFORMED FOR THE PAIR ENERGIES ONLY (KEYWORD OVOV)."});
    support::stop(" MP3 NEEDS THE FULL TRANSFORMATION: RUN ZOLK WITHOUT OVOV ");
}

// The step: the four groups of diagrams and their sum.
void mp3_step() {
    mp3_blas_ready();
    write_free(std::cout, {});
    write_free(std::cout, {" THE MP3 CALCULATION "});
    write_free(std::cout, {"  (ov|ov) in memory, (oo|oo), (oo|vv), and (vv|vv) on disk"});
    write_free(std::cout, {});

    Mp3Energies& r = MP3E;
    r = Mp3Energies{};
    Mp3Dense dense;
    dense.build();

    r.E912 = 4.0 * dense.sum_912();
    r.E3 = r.E912;
    group_done(NO_FILE, {{"9 - 12", r.E912}}, "9-12");

    dense.vvvv_begin();
    int count = read_scratch(VVVV, [&](const Mp3Entry& e) { dense.vvvv_add(e); });
    r.E12 = 2.0 * dense.vvvv_end();
    r.E3 = r.E12 + r.E3;
    group_done(count, {{"1 and 2", r.E12}}, "1+2 ");

    dense.oooo_begin();
    double s34 = 0.0;
    count = read_scratch(OOOO, [&](const Mp3Entry& e) { s34 += dense.oooo_term(e); });
    r.E34 = 2.0 * s34;
    r.E3 = r.E34 + r.E3;
    group_done(count, {{"3 and 4", r.E34}}, "3+4 ");

    dense.oovv_begin();
    double s56 = 0.0, s78 = 0.0;
    count = read_scratch(OOVV, [&](const Mp3Entry& e) { dense.oovv_term(e, s56, s78); });
    dense.release();
    r.E56 = -2.0 * s56;
    r.E78 = -2.0 * s78;
    r.E3 = r.E56 + r.E3 + r.E78;
    group_done(count, {{"5 + 6", r.E56}, {"7 + 8", r.E78}}, "5..8");

    support::write_energies(std::cout, "(/,' CORRELATION ENERGY ',A10,':',F20.12,/,/)",
                            {"(MP3 LOC.) ", support::Energy{"the MP3 correlation energy", r.E3}});
}

}  // namespace

// A MO integral file transformed for the pair energies alone holds no (oo|vv) and no (vv|vv)
// integral, though every virtual orbital has its own (aa|aa) (without occupied orbitals
// there is nothing to correlate, and MP3 is zero either way).
bool pair_energies_only() { return RUN.NOCC > 0 && RUN.NBAS > RUN.NOCC && SCR.NOOVV + SCR.NVVVV == 0; }

void MP3CAL() {
    refuse_partial_transformation();
    // a shortage anywhere in the step is reported with what the whole step needs
    try {
        mp3_step();
    } catch (const std::bad_alloc&) {
        throw support::OutOfMemory("the MP3 step",
                                   BLAS_BUFFER + Mp3Dense::bytes_needed(RUN.NOCC, RUN.NBAS - RUN.NOCC));
    }
}

}  // namespace vastor
