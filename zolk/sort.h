#pragma once
// The disk-sorted two-electron path: bucket files that bring labelled values together by
// index couple, the multi-level couple sort, and the two half-transformations.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/cpu_variants.h"
#include "support/records.h"
#include "zolk/zolk.h"

namespace zolk {

inline constexpr int NSPLIT = 20;                     // segments of the sort buffer
inline constexpr int NBUFL = (NBUL2 + NSPLIT - 1) / NSPLIT;  // entries of one segment = one full record
inline constexpr int NLEVEL = 5;                      // sort levels with counters
inline constexpr int NFANOUT = NSPLIT - 1;            // files made by one decomposition
inline constexpr int MAXCPL4 = 130321;                // couples four levels can sort (19^4)
static_assert(NBUFL == 180000 && NBUFL * NSPLIT == NBUL2);

// One position of the sort buffer: its four labels and its value, side by side, so that a
// segment is a bucket record as it stands (24 bytes an entry, no padding).
struct BucketEntry {
    std::int32_t lab[4];
    double val;
};
static_assert(sizeof(BucketEntry) == 24);

// One entry of the couple-sorted file "AO_SRT.TMP": the other couple of the integral and
// its value (16 bytes).
struct CoupleEntry {
    std::int32_t alpha, beta;
    double val;
};
static_assert(sizeof(CoupleEntry) == 16);
// One record of "AO_SRT.TMP": the AO sort writes the file through it, the first
// half-transformation reads it back into it.
extern CoupleEntry COUPLE_REC[NBUFL];

// The bucket-file machinery: the sort buffer, the file slots and their counters.
// Slots run 1..19 (20 declared), levels 1..5; index 0 is unused.
struct SortData {
    // Segment 0 (positions 0..NBUFL-1) is the read segment; segment i is slot i's.
    // NBUL2 positions, taken by set_slots when the first sort of the run begins.
    BucketEntry* H0LAB = nullptr;
    int ISEGST[NSPLIT + 1];        // first position (1-based) of slot i's segment
    int IUNTMP[NSPLIT + 1];        // unit of slot i: 54..72
    int NRECS[NSPLIT + 1][NLEVEL + 1];   // full records written to slot i at level L
    int NINSEG[NSPLIT + 1][NLEVEL + 1];  // entries waiting in slot i's segment
    int NPERF[NLEVEL + 1];         // couples per file of each level; NPERF[0] = all couples
    support::RecordFile TMP[NSPLIT + 1];  // the open bucket file of each slot
};

extern SortData SORT;

// Fills the slot tables (segment starts and units) as the driver does before any file,
// and takes the sort buffer.
void set_slots();

// Bucket file name: the prefix, two digits of the slot, ".TMP".
std::string bucket_name(std::string_view prefix, int slot);
// Prefix of a sort level: level 1 the first-level prefix, deeper levels its first five
// characters followed by the level digit.
std::string level_prefix(std::string_view first, int level);

void OPENTMP(std::string_view NAME, int LEVEL, int N);
void CLOSETMP(int NLAB, int LEVEL, int NFIL);
void DECOMF(int IFIL, int NSPL, int KLST, int KLFI, std::string_view FNAM1, std::string_view FNAM2,
            int LEVEL1, int LEVEL2, int NRANGE);

// Writes slot IFIL's full segment as one record (the cold path of ADDTMP).
void flush_segment(int IFIL);

// Appends (I,J,K,L,X) to the file of slot IFIL at level LEVEL; a full segment is written
// when the next entry for it arrives.
inline void ADDTMP(int IFIL, int LEVEL, double X, int I, int J, int K, int L) {
    int n = SORT.NINSEG[IFIL][LEVEL] + 1;
    if (n > NBUFL) [[unlikely]] {
        flush_segment(IFIL);
        SORT.NRECS[IFIL][LEVEL] += 1;
        n = 1;
    }
    SORT.NINSEG[IFIL][LEVEL] = n;
    BucketEntry& e = SORT.H0LAB[SORT.ISEGST[IFIL] + n - 2];
    e.lab[0] = I;
    e.lab[1] = J;
    e.lab[2] = K;
    e.lab[3] = L;
    e.val = X;
}

// Reads bucket records of a file written by CLOSETMP, one at a time, into the read segment.
class BucketReader {
public:
    // Opens an existing bucket file (the unit is only named in diagnostics).
    BucketReader(const std::string& name, int unit, int nrec, int nlast);
    // The next record: its entries in the read segment and their count; false after the last.
    bool next(const BucketEntry*& entries, int& count);
    // Closes and removes the file.
    void remove();
    // Ends the run through the I/O layer naming the unit and the file.
    [[noreturn]] void fail(const std::string& what) const { file_.fail(what); }

private:
    support::RecordFile file_;
    int nrec_, nlast_, done_ = 0;
};

// The level table of a sort of ntri couples: NPERF[L] couples a file at level L, down
// to one; returns that depth, or 0 when NLEVEL levels do not reach it.
int level_table(int ntri);
// The sort depth for ntri couples, with its messages; sets NPERF[0..depth]. Depth 5
// (more couples than four levels sort) stops.
int sort_levels(int ntri);

// The walk of the multi-level couple sort over the couples in couple order. At the final
// level the action receives the couple, the name of the file holding exactly its values,
// the file's counts and its unit 92.
using FinalAction = std::function<void(int p, int q, const std::string& name, int nrec, int nlast)>;
void couple_walk(std::string_view fnam, const CoupleSpace& couples, int ndeep, const FinalAction& action);

void SRTASS(std::string_view FNAM, std::string_view FOUT, int N);
void SRTAS2(std::string_view FNAM);
// The first-level file of each couple 1..count when npf consecutive couples share a file,
// looked up rather than divided per value.
class CoupleFiles {
public:
    CoupleFiles(int count, int npf) : file_(count + 1) {
        for (int kl = 1; kl <= count; ++kl) file_[kl] = (kl - 1) / npf + 1;
    }
    int operator[](int kl) const { return file_[kl]; }

private:
    std::vector<int> file_;
};

void first_half(support::RecordFile& unit93, int NPF2);
void TRABIJ(support::RecordFile& unit93, int NREC, int NLAST, int IGAMM, int IDELT, const CoupleFiles& files);

// The MO coefficients transposed: CMOT[a*200 + i] = CMO(a+1, i+1), zero outside NBAS.
extern double CMOT[NBASM * NBASM];
void transpose_cmo();

// Dense kernels of the half-transformations (sort_kernels.cpp).
// For each entry (a, b, x) in order, for i < rows: W[b*200 + i] += x * CT[a*200 + i], then
// W[a*200 + i] += x * CT[b*200 + i]; the AO indices a, b are 1-based. Each element gets its
// terms in entry order; rows up to the next multiple of 4 are summed too (rows of 200 hold
// them). False, with W untouched, when an index lies outside 1..nbas.
bool accumulate(double* W, const double* CT, const CoupleEntry* e, int n, int rows, int nbas);
bool accumulate(double* W, const double* CT, const BucketEntry* e, int n, int rows, int nbas);
// Y[i*200 + j] = sum over b < nb of W[b*200 + i] * CT[b*200 + j], for i < rows and
// j from i (rounded down to a multiple of 8) to cols (rounded up), in ascending b; rows
// up to the next multiple of 4 are formed too.
void half_product(const double* W, const double* CT, int rows, int cols, int nb, double* Y);
// Both kernels as built for each vector level (the calls above take the machine's).
template <class Entry>
using AccumulateFn = bool (*)(double*, const double*, const Entry*, int, int, int);
extern const support::Variants<AccumulateFn<CoupleEntry>> ACCUMULATE_COUPLE;
extern const support::Variants<AccumulateFn<BucketEntry>> ACCUMULATE_BUCKET;
using ProductFn = void (*)(const double* W, const double* CT, int rows, int cols, int nb, double* Y);
extern const support::Variants<ProductFn> HALF_PRODUCT;

}  // namespace zolk
