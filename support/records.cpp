/*
 * Implements RecordFile over POSIX descriptors. A framed record moves in a single readv or writev
 * call carrying the length, the payload and the length again; direct access uses pread or pwrite
 * at byte offsets. Both transfer helpers retry on EINTR and resume after partial transfers. The
 * checked operations turn a false result into one io_error diagnostic through fail. A file made
 * with create_part carries only the temporary ".part" name until finish renames it.
 */
#include "support/records.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "support/result_file.h"
#include "support/stop.h"
#include "support/textio.h"

namespace support {

// The length words are written in the machine's own byte order, which the file format fixes as
// little-endian.
static_assert(std::endian::native == std::endian::little,
              "integral files are little-endian; this build assumes a little-endian machine");

namespace {

// Moves all of iov through readv or writev, resuming after partial transfers.
template <class Op>
bool transfer_all(int fd, iovec* iov, int n, Op op) {
    while (n > 0) {
        ssize_t done = op(fd, iov, n);
        if (done < 0 && errno == EINTR) continue;
        // A zero transfer, the end of the file for readv, also ends in false.
        if (done <= 0) return false;
        // Skips every iovec fully moved and advances the one moved in part. Example: lengths 4,
        // 100, 4 and done = 50 leave n = 2, the second iovec moved forward 46 bytes and its length
        // 54. The caller's array is changed in place.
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

// Moves all of data through pread or pwrite from the offset on, resuming after partial
// transfers.
template <class Byte, class Op>
bool transfer_at(int fd, std::span<Byte> data, long long offset, Op op) {
    Byte* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t done = op(fd, p, left, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR) continue;
        // pread returning 0 means the file ended before data was filled.
        if (done <= 0) return false;
        p += done;
        left -= static_cast<size_t>(done);
        offset += done;
    }
    return true;
}

// Two slots hold the length words, so write and read accept at most twelve parts.
constexpr int MAX_PARTS = 14;

}  // namespace

std::string unit_file(int unit, std::string_view name) {
    std::string text = "unit " + std::to_string(unit) + ", file ";
    text += name;
    return text;
}

bool RecordFile::open_write(const std::string& path, int unit) {
    close();
    unit_ = unit;
    path_ = path;
    part_ = false;
    fd_ = create_new(path, O_WRONLY);
    return fd_ >= 0;
}

bool RecordFile::open_read(const std::string& path, int unit, std::string* why) {
    close();
    unit_ = unit;
    path_ = path;
    part_ = false;
    std::string reason;
    fd_ = open_input(path, reason);
    // An empty reason from open_input is reported with ENOENT's text.
    if (fd_ < 0 && why != nullptr) *why = reason.empty() ? std::strerror(ENOENT) : reason;
    return fd_ >= 0;
}

bool RecordFile::close() {
    if (fd_ < 0) return true;
    // EINTR from close counts as success; fd_ is reset either way, so the descriptor is never
    // closed twice.
    const bool ok = ::close(fd_) == 0 || errno == EINTR;
    fd_ = -1;
    return ok;
}

// One record in one system call: the length, the parts, the length again.
bool RecordFile::write(std::initializer_list<std::span<const std::byte>> parts) {
    // The total must be below 2^31 to fit the 4-byte length.
    if (fd_ < 0 || parts.size() + 2 > MAX_PARTS) return false;
    std::uint64_t total = 0;
    for (auto p : parts) total += p.size();
    if (total > 0x7fffffffu) return false;
    std::uint32_t n = static_cast<std::uint32_t>(total);
    iovec iov[MAX_PARTS];
    int k = 0;
    // The same n is the first and the last iovec, so one value frames the payload on both sides.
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
    // The leading length must equal the parts' total exactly; otherwise no payload is read and the
    // position stays just after the length word.
    if (!transfer_all(fd_, &head, 1, ::readv) || n != total) return false;
    iovec iov[MAX_PARTS];
    int k = 0;
    for (auto p : parts) iov[k++] = {p.data(), p.size()};
    iov[k++] = {&m, 4};
    return transfer_all(fd_, iov, k, ::readv) && m == n;
}

RecordFile::After RecordFile::what_follows() {
    char c;
    ssize_t n;
    do n = ::read(fd_, &c, 1);
    while (n < 0 && errno == EINTR);
    // When bytes follow, the byte read to look is consumed, so the position moves forward by one.
    return n == 0 ? After::END : n > 0 ? After::BYTES : After::FAILURE;
}

bool RecordFile::write_at(long long offset, std::span<const std::byte> data) {
    // A negative offset is refused before any system call.
    return offset >= 0 && transfer_at(fd_, data, offset, ::pwrite);
}

bool RecordFile::read_at(long long offset, std::span<std::byte> data) {
    return offset >= 0 && transfer_at(fd_, data, offset, ::pread);
}

void RecordFile::fail(const std::string& what, bool with_reason) const {
    std::string text = unit_file(unit_, path_) + ": " + what;
    // The checked callers zero errno before the operation, so a failure with no system reason,
    // such as a short record, adds none.
    if (with_reason && errno != 0) text += std::string(": ") + std::strerror(errno);
    io_error(text);
}

void RecordFile::create(const std::string& path, int unit) {
    errno = 0;
    if (!open_write(path, unit)) fail("cannot be created", true);
}

void RecordFile::create_part(const std::string& path, int unit) {
    errno = 0;
    const bool ok = open_write(path + ".part", unit);
    // path_ is set back to the final name after open_write stored the ".part" name, so diagnostics
    // and finish use the final name while written() gives the temporary one.
    path_ = path;
    part_ = true;
    if (!ok) fail("cannot be created under its temporary name " + written(), true);
}

void RecordFile::open(const std::string& path, int unit) {
    std::string why;
    if (!open_read(path, unit, &why)) fail("cannot be opened for reading: " + why);
}

void RecordFile::create_direct(const std::string& path, int unit) {
    close();
    unit_ = unit;
    path_ = path;
    errno = 0;
    // A removal that fails for any reason but absence is reported on its own, before the file is
    // created.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail("an old file cannot be removed", true);
    errno = 0;
    fd_ = create_new(path, O_RDWR);
    if (fd_ < 0) fail("cannot be created", true);
}

void RecordFile::reopen_direct() {
    close();
    errno = 0;
    // Without O_CREAT this fails if the file has been removed since it was created.
    fd_ = ::open(path_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) fail("cannot be opened again", true);
}

void RecordFile::put(std::initializer_list<std::span<const std::byte>> parts, std::string_view what) {
    errno = 0;
    if (!write(parts)) fail(std::string(what), true);
}

void RecordFile::finish() {
    errno = 0;
    // The close comes first, so a failure to keep data stops the run before the file takes its
    // final name.
    if (!close()) fail("the file cannot be completed", true);
    if (part_) {
        if (std::rename(written().c_str(), path_.c_str()) != 0) fail("the complete file cannot take its name", true);
        part_ = false;
    }
}

void RecordFile::remove() {
    close();
    // The unlink result is not checked; while part_ is set, written() names the ".part" file.
    if (!path_.empty()) ::unlink(written().c_str());
}

}  // namespace support
