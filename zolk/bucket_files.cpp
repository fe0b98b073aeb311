// Bucket files: labelled values filed by index couple into at most 19 files of one sort
// level, written in whole segments of the sort buffer, split level by level.
#include <iostream>
#include <sys/mman.h>

#include <cstdint>

#include <memory>

#include "support/format.h"
#include "support/memory.h"
#include "support/stop.h"
#include "zolk/sort.h"

namespace zolk {

using support::bytes_of;
using support::write_free;

SortData SORT;

namespace {

const char TRAILER[11] = {' ', 'i', 'n', 't', 'e', 'g', 'r', 'a', 'l', 's', ' '};

BucketEntry* segment(int ifil) { return SORT.H0LAB + SORT.ISEGST[ifil] - 1; }

}  // namespace

void set_slots() {
    // The sort buffer, once per run, in large pages where the system grants them: the
    // records written from it and read into it then pass with far fewer page-table walks.
    static const std::unique_ptr<BucketEntry[]> buffer = [] {
        auto b = support::work_array<BucketEntry>(NBUL2, "the sort buffer of the transformation");
        constexpr std::uintptr_t big = 2u << 20;
        const auto first = reinterpret_cast<std::uintptr_t>(b.get());
        const std::uintptr_t from = (first + big - 1) & ~(big - 1);
        const std::uintptr_t to = (first + NBUL2 * sizeof(BucketEntry)) & ~(big - 1);
        if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
        return b;
    }();
    SORT.H0LAB = buffer.get();
    SORT.ISEGST[1] = NBUFL + 1;
    SORT.IUNTMP[1] = 54;
    for (int i = 2; i <= NFANOUT; ++i) {
        SORT.ISEGST[i] = SORT.ISEGST[i - 1] + NBUFL;
        SORT.IUNTMP[i] = SORT.IUNTMP[i - 1] + 1;
    }
}

std::string bucket_name(std::string_view prefix, int slot) {
    std::string name(prefix);
    name += static_cast<char>('0' + slot / 10 % 10);
    name += static_cast<char>('0' + slot % 10);
    name += ".TMP";
    return name;
}

std::string level_prefix(std::string_view first, int level) {
    if (level == 1) return std::string(first);
    std::string p(first.substr(0, 5));
    p += static_cast<char>('0' + level);
    return p;
}

void OPENTMP(std::string_view NAME, int LEVEL, int N) {
    for (int i = 1; i <= N; ++i) {
        SORT.TMP[i].create(bucket_name(NAME, i), SORT.IUNTMP[i]);
        SORT.NRECS[i][LEVEL] = 0;
        SORT.NINSEG[i][LEVEL] = 0;
    }
}

void flush_segment(int IFIL) {
    if (IFIL < 1 || IFIL > NFANOUT || !SORT.TMP[IFIL].is_open())
        support::io_error(support::unit_file(IFIL >= 1 && IFIL <= NFANOUT ? SORT.IUNTMP[IFIL] : 0,
                                             bucket_name("SRT???", IFIL)) +
                          ": a full record is due for a bucket slot that is not open");
    SORT.TMP[IFIL].put({bytes_of(segment(IFIL), NBUFL)}, "a bucket record cannot be written");
}

void CLOSETMP(int NLAB, int LEVEL, int NFIL) {
    (void)NLAB;  // every entry carries its four labels
    for (int i = 1; i <= NFIL; ++i) {
        SORT.TMP[i].put({bytes_of(segment(i), SORT.NINSEG[i][LEVEL]), bytes_of(TRAILER, sizeof TRAILER)},
                        "the last bucket record cannot be written");
        SORT.TMP[i].finish();
    }
}

BucketReader::BucketReader(const std::string& name, int unit, int nrec, int nlast) : nrec_(nrec), nlast_(nlast) {
    file_.open(name, unit);
}

bool BucketReader::next(const BucketEntry*& entries, int& count) {
    if (done_ > nrec_) return false;
    BucketEntry* seg = SORT.H0LAB;  // the read segment
    char text[sizeof TRAILER];
    auto damaged = [&] {
        return "bucket record " + std::to_string(done_ + 1) + " of " + std::to_string(nrec_ + 1) +
               " is short or damaged";
    };
    if (done_ < nrec_) {
        count = NBUFL;
        file_.get({bytes_of(seg, NBUFL)}, damaged);
    } else {
        count = nlast_;
        if (count < 0 || count > NBUFL) file_.fail(damaged());
        file_.get({bytes_of(seg, count), bytes_of(text, sizeof text)}, damaged);
    }
    ++done_;
    entries = seg;
    return true;
}

void BucketReader::remove() { file_.remove(); }

void DECOMF(int IFIL, int NSPL, int KLST, int KLFI, std::string_view FNAM1, std::string_view FNAM2,
            int LEVEL1, int LEVEL2, int NRANGE) {
    const int NREC1 = SORT.NRECS[IFIL][LEVEL1];
    const int NCNT1 = SORT.NINSEG[IFIL][LEVEL1];
    BucketReader in(bucket_name(FNAM1, IFIL), 99, NREC1, NCNT1);
    const int NCPF = std::min(KLFI - KLST + 1, SORT.NPERF[LEVEL2]);
    OPENTMP(FNAM2, LEVEL2, NSPL);

    // Output file of each couple of the range, (KL - KLST) / NCPF + 1, looked up rather
    // than divided per entry.
    static int TARGET[MAXCPL4];
    const int range = KLFI - KLST + 1;
    const bool tabled = range > 0 && range <= MAXCPL4 && NCPF > 0;
    if (tabled)
        for (int k = 0; k < range; ++k) TARGET[k] = k / NCPF + 1;
    auto file_of = [&](int KL) {
        const unsigned k = static_cast<unsigned>(KL - KLST);
        return tabled && k < static_cast<unsigned>(range) ? TARGET[k] : (KL - KLST) / NCPF + 1;
    };
    auto indexing_error = [](int KL, int target, const BucketEntry& x) {
        write_free(std::cout, {" indexing error "});
        write_free(std::cout, {"   we would like to save index couple ", KL, " onto file ", target});
        write_free(std::cout, {" indices  I J K L ", x.lab[0], x.lab[1], x.lab[2], x.lab[3]});
        support::stop(" index error ");
    };

    // ADDTMP with the counters of the output level held here while the file is split.
    int count[NSPLIT + 1], nrecs[NSPLIT + 1];
    BucketEntry* seg[NSPLIT + 1];
    for (int t = 1; t <= NFANOUT; ++t) {
        count[t] = SORT.NINSEG[t][LEVEL2];
        nrecs[t] = SORT.NRECS[t][LEVEL2];
        seg[t] = segment(t);
    }
    auto add = [&](int t, const BucketEntry& x) {
        if (count[t] >= NBUFL) [[unlikely]] {
            flush_segment(t);
            ++nrecs[t];
            count[t] = 0;
        }
        seg[t][count[t]++] = x;
    };

    // A couple outside KLST..KLFI is refused also where its file number would pass: such
    // an entry would otherwise end up under a neighbouring couple.
    const BucketEntry* e;
    int n;
    for (int rec = 0; rec < NREC1; ++rec) {
        in.next(e, n);
        for (int m = 0; m < n; ++m) {
            const BucketEntry& x = e[m];
            const int KL = ITRANG(x.lab[2], x.lab[3], NRANGE);
            const int target = file_of(KL);
            if (target < 1 || target > NSPL || KL < KLST || KL > KLFI) [[unlikely]]
                indexing_error(KL, target, x);
            add(target, x);
        }
    }
    in.next(e, n);
    for (int m = 0; m < n; ++m) {
        const BucketEntry& x = e[m];
        const int KL = ITRANG(x.lab[2], x.lab[3], NRANGE);
        if (KL < KLST || KL > KLFI) [[unlikely]] {
            write_free(std::cout, {" KL, KLST, KLFI, K, L: ", KL, KLST, KLFI, x.lab[2], x.lab[3]});
            write_free(std::cout, {" I J K L NRANGE ", x.lab[0], x.lab[1], x.lab[2], x.lab[3], NRANGE});
            support::stop(" KL out of range ");
        }
        const int target = file_of(KL);
        // a range wider than the files of the next level can take: no slot exists for it
        if (target > NFANOUT) [[unlikely]] indexing_error(KL, target, x);
        add(target, x);
    }
    for (int t = 1; t <= NFANOUT; ++t) {
        SORT.NINSEG[t][LEVEL2] = count[t];
        SORT.NRECS[t][LEVEL2] = nrecs[t];
    }
    CLOSETMP(4, LEVEL2, NSPL);

    const long long input = static_cast<long long>(NREC1) * NBUFL + NCNT1;
    long long output = 0;
    for (int i = 1; i <= NSPL; ++i)
        output += static_cast<long long>(SORT.NRECS[i][LEVEL2]) * NBUFL + SORT.NINSEG[i][LEVEL2];
    if (input != output) {
        write_free(std::cout, {" ERROR IN DECOMF: "});
        write_free(std::cout, {" LEVEL1, LEVEL2: ", LEVEL1, LEVEL2});
        write_free(std::cout, {" IFIL,NSPL,KLST,KLFI,FNAM1,FNAM2,NRANGE"});
        write_free(std::cout, {IFIL, NSPL, KLST, KLFI, FNAM1, FNAM2, NRANGE});
        write_free(std::cout, {" DECOMF input: ", input, " output: ", output, " integrals "});
        support::stop(" ERROR !!! ");
    }
    in.remove();
}

}  // namespace zolk
