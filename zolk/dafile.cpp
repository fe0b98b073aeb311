#include "zolk/dafile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/stop.h"

namespace zolk {

namespace {

[[noreturn]] void failure(const std::string& name, const std::string& what) {
    std::string text = "unit 29, file " + name + ": " + what;
    if (errno != 0) text += std::string(": ") + std::strerror(errno);
    support::io_error(text);
}

}  // namespace

void DaFile::create(const std::string& name, int n) {
    remove();
    name_ = name;
    bytes_ = static_cast<long long>(n) * static_cast<long long>(sizeof(double));
    errno = 0;
    if (::unlink(name_.c_str()) != 0 && errno != ENOENT) failure(name_, "an old file cannot be removed");
    errno = 0;
    fd_ = ::open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) failure(name_, "cannot be created");
}

void DaFile::reopen() {
    if (fd_ >= 0) ::close(fd_);
    errno = 0;
    fd_ = ::open(name_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) failure(name_, "cannot be opened again");
}

void DaFile::write(long long rec, const double* v, long long count) {
    const char* p = reinterpret_cast<const char*>(v);
    long long left = count * bytes_;
    off_t at = static_cast<off_t>((rec - 1) * bytes_);
    while (left > 0) {
        errno = 0;
        const ssize_t w = ::pwrite(fd_, p, static_cast<size_t>(left), at);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) failure(name_, "record " + std::to_string(rec + (count * bytes_ - left) / bytes_) +
                                       " cannot be written");
        p += w;
        left -= w;
        at += w;
    }
}

bool DaFile::read(long long rec, double* v, long long count) {
    if (fd_ < 0 || rec < 1) return false;
    char* p = reinterpret_cast<char*>(v);
    long long left = count * bytes_;
    off_t at = static_cast<off_t>((rec - 1) * bytes_);
    while (left > 0) {
        const ssize_t r = ::pread(fd_, p, static_cast<size_t>(left), at);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        left -= r;
        at += r;
    }
    return true;
}

void DaFile::remove() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(name_.c_str());
}

}  // namespace zolk
