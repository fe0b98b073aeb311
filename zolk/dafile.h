#pragma once
// The direct-access scratch file of the direct transformation: fixed-length records of
// doubles addressed by record number (1-based), no framing. Removed when the object goes,
// so that a run that stops leaves no scratch behind.
#include <string>

#include "support/records.h"

namespace zolk {

class DaFile {
public:
    DaFile() = default;
    ~DaFile() { remove(); }
    DaFile(const DaFile&) = delete;
    DaFile& operator=(const DaFile&) = delete;

    // A new file of records of n doubles; an old file of that name is removed first.
    void create(const std::string& name, int n);
    // Closed (kept) and opened again as an existing file.
    void reopen();
    // Records rec .. rec + count - 1 from v (count x n doubles); IoError on failure.
    void write(long long rec, const double* v, long long count);
    // Records rec .. rec + count - 1 into v; false when any of them is missing or short.
    bool read(long long rec, double* v, long long count);
    // Closed and deleted.
    void remove();

private:
    long long offset(long long rec) const { return (rec - 1) * n_ * static_cast<long long>(sizeof(double)); }

    support::RecordFile file_;  // unit 29
    long long n_ = 0;           // doubles of one record
};

}  // namespace zolk
