#pragma once
// Pieces of the direct transformation that the tests reach: the scan of a whole FILE04
// record, the record layout of DAFILE.TMP and the gathering of half-transformed
// triangles from it.
#include "support/cpu_variants.h"
#include "support/entry_scan.h"
#include "zolk/dafile.h"

namespace zolk {

// One record seen by a pass of the direct-access path: couple numbers, full values, and
// whether the entry is kept and touches the couples of the pass.
struct RecordScan {
    int ij[support::NWBUF], kl[support::NWBUF], factor[support::NWBUF], top[support::NWBUF];
    int keep[support::NWBUF], hit[support::NWBUF];
    double v[support::NWBUF];
};

// The whole record b at once into out and the counts c, as the integral program writes
// it: canonical quadruples with indices in 1..nbas; an entry hits when one of its couples
// lies in first .. first + ncoupl - 1 and it is kept. False, with c unchanged, when some
// entry is not so; the record then goes entry by entry, which
// orders what needs ordering and reports what does not belong.
using ScanRecordFn = bool (*)(const support::WBufBlock& b, int nbas, double thre1, int first, int ncoupl,
                              RecordScan& out, support::EntryCounts& c);
extern const support::Variants<ScanRecordFn> SCAN_RECORD;

struct DaLayout {
    int ntria = 0;   // AO couples: values of one triangle
    int ntrib = 0;   // MO couples: records of one pass
    int ncoupl = 0;  // doubles of one record
    int npiece = 0;  // full records of one triangle
    int nrest = 0;   // values of its last record
};

// The triangles of the MO couples m0 + 1 .. m0 + cnt into H0, one after another, NTRIA
// places each: piece k of couple m is record m + k NTRIB. A record that cannot be read
// is reported with the positions involved; the run's FILE53 is removed and the run stops.
void read_triangles(DaFile& da, const DaLayout& d, int m0, int cnt);

}  // namespace zolk
