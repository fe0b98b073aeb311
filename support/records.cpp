#include "support/records.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <vector>

namespace support {

static_assert(std::endian::native == std::endian::little,
              "integral files are little-endian; this build assumes a little-endian machine");

namespace {

// Moves all of iov through readv or writev, resuming after partial transfers.
template <class Op>
bool transfer_all(int fd, iovec* iov, int n, Op op) {
    while (n > 0) {
        ssize_t done = op(fd, iov, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        while (n > 0 && static_cast<size_t>(done) >= iov->iov_len) {
            done -= static_cast<ssize_t>(iov->iov_len);
            ++iov;
            --n;
        }
        if (n > 0) {
            iov->iov_base = static_cast<char*>(iov->iov_base) + done;
            iov->iov_len -= static_cast<size_t>(done);
        }
    }
    return true;
}

constexpr int MAX_PARTS = 14;

}  // namespace

bool RecordFile::open_write(const std::string& path) {
    close();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) return false;
    path_ = path;
    return true;
}

bool RecordFile::open_read(const std::string& path) {
    close();
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    path_ = path;
    return true;
}

bool RecordFile::close() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0 || errno == EINTR;
    fd_ = -1;
    return ok;
}

// One record in one system call: the length, the parts, the length again.
bool RecordFile::write(std::initializer_list<std::span<const std::byte>> parts) {
    if (fd_ < 0 || parts.size() + 2 > MAX_PARTS) return false;
    std::uint64_t total = 0;
    for (auto p : parts) total += p.size();
    if (total > 0x7fffffffu) return false;
    std::uint32_t n = static_cast<std::uint32_t>(total);
    iovec iov[MAX_PARTS];
    int k = 0;
    iov[k++] = {&n, 4};
    for (auto p : parts) iov[k++] = {const_cast<std::byte*>(p.data()), p.size()};
    iov[k++] = {&n, 4};
    return transfer_all(fd_, iov, k, ::writev);
}

bool RecordFile::read(std::initializer_list<std::span<std::byte>> parts) {
    if (fd_ < 0 || parts.size() + 2 > MAX_PARTS) return false;
    std::uint64_t total = 0;
    for (auto p : parts) total += p.size();
    std::uint32_t n = 0, m = 0;
    iovec head{&n, 4};
    if (!transfer_all(fd_, &head, 1, ::readv) || n != total) return false;
    iovec iov[MAX_PARTS];
    int k = 0;
    for (auto p : parts) iov[k++] = {p.data(), p.size()};
    iov[k++] = {&m, 4};
    return transfer_all(fd_, iov, k, ::readv) && m == n;
}

}  // namespace support
