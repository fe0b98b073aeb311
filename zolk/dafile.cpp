/*
 * Implements DaFile over a direct RecordFile on unit 29, placing record rec of n doubles at byte
 * (rec - 1) * n * 8.
 */
#include "zolk/dafile.h"

#include <cerrno>

namespace zolk {

void DaFile::create(const std::string& name, int n) {
    // Any file this object still holds is deleted before the new one is made.
    remove();
    n_ = n;
    file_.create_direct(name, 29);
}

void DaFile::reopen() { file_.reopen_direct(); }

void DaFile::write(long long rec, const double* v, long long count) {
    errno = 0;
    if (!file_.write_at(offset(rec), support::bytes_of(v, count * n_)))
        file_.fail("records " + std::to_string(rec) + " to " + std::to_string(rec + count - 1) +
                       " cannot be written",
                   true);
}

bool DaFile::read(long long rec, double* v, long long count) {
    // A record number below 1 returns false without touching the file, since it would give a
    // negative offset.
    return rec >= 1 && file_.read_at(offset(rec), support::bytes_of(v, count * n_));
}

void DaFile::remove() {
    if (file_.is_open()) file_.remove();
}

}  // namespace zolk
