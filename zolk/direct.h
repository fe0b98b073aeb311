#pragma once
// Pieces of the direct transformation that the tests reach: the record layout of
// DAFILE.TMP and the gathering of half-transformed triangles from it.
#include "zolk/dafile.h"

namespace zolk {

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
