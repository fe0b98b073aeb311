/*
 * Writes output files through OutBuf, a streambuf over a descriptor that records its first failure
 * rather than throwing. ResultFile builds on it, writing under "<path>.part" and renaming only on
 * commit. Committed paths collect in a process-wide list, so remove_written_result_files can
 * delete them later. create_new makes every new file here: it removes an existing entry first,
 * then opens with O_EXCL and O_NOFOLLOW. copy_file and remove_files end the run through io_error,
 * after removing what they made.
 */
#include "support/result_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "support/stop.h"
#include "support/textio.h"

namespace support {

int create_new(const std::string& path, int flags, mode_t mode) {
    // unlink removes a link itself, never what it points to
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
    // After the unlink, O_EXCL makes the open fail if another entry takes the name meanwhile,
    // rather than reuse it.
    return ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

// ---------------------------------------------------------------------------------------
// OutBuf

namespace {

constexpr size_t COPY_CHUNK = size_t{1} << 16;

// A code of 0, from a write that moved no bytes, reads "write error".
std::string reason(int err) { return err != 0 ? std::strerror(err) : "write error"; }

}  // namespace

OutBuf::OutBuf(int fd, std::string what, bool owned, size_t size, bool line_buffered)
    : fd_(fd), what_(std::move(what)), size_(size), owned_(owned), line_(line_buffered), buf_(new char[size]) {
    setp(buf_.get(), buf_.get() + size_);
}

OutBuf::~OutBuf() { drop(); }

void OutBuf::fail(int err) {
    // Only the first error is kept, so failure() names the cause and not what followed it.
    if (!failed_) err_ = err;
    failed_ = true;
    setp(nullptr, nullptr);  // every later write reaches overflow, which refuses it
}

bool OutBuf::write_all(const char* p, size_t n) {
    if (failed_) return false;
    while (n > 0) {
        const ssize_t k = ::write(fd_, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            fail(k < 0 ? errno : 0);
            return false;
        }
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// The put area is reset before the write; after a failure, fail leaves it null instead.
bool OutBuf::drain() {
    if (failed_) return false;
    const size_t n = static_cast<size_t>(pptr() - pbase());
    setp(buf_.get(), buf_.get() + size_);
    return write_all(buf_.get(), n);
}

// Reached when the put area is full or, after a failure, on every write; an eof argument only
// drains, as a flush.
OutBuf::int_type OutBuf::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    if (line_ && traits_type::to_char_type(c) == '\n' && !drain()) return traits_type::eof();
    return c;
}

std::streamsize OutBuf::xsputn(const char* s, std::streamsize n) {
    if (failed_ || n <= 0) return 0;
    const size_t k = static_cast<size_t>(n);
    if (k <= static_cast<size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), s, k);
        pbump(static_cast<int>(k));
    } else {
        if (!drain()) return 0;
        // A block at least as large as the whole buffer goes straight to write after the drain; a
        // smaller one that did not fit is copied into the emptied buffer.
        if (k >= size_) {
            if (!write_all(s, k)) return 0;
        } else {
            std::memcpy(pptr(), s, k);
            pbump(static_cast<int>(k));
        }
    }
    // In line mode a newline anywhere in the new data drains the buffer.
    if (line_ && std::memchr(s, '\n', k) != nullptr && !drain()) return 0;
    return n;
}

int OutBuf::sync() { return drain() ? 0 : -1; }

bool OutBuf::close() {
    bool ok = drain();
    if (owned_ && fd_ >= 0) {
        // a file system that keeps data back (NFS, a quota) reports its failure here
        if (::close(fd_) != 0 && errno != EINTR && ok) {
            fail(errno);
            ok = false;
        }
        fd_ = -1;
    }
    return ok;
}

void OutBuf::drop() {
    // Buffered bytes are discarded unwritten; a failed buffer keeps its null area so later writes
    // stay refused. The close result is ignored.
    if (!failed_) setp(buf_.get(), buf_.get() + size_);
    if (owned_ && fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::string OutBuf::failure() const { return what_ + " (" + reason(err_) + ")"; }

std::string write_failure(const std::ostream& out) {
    // The reason an OutBuf recorded is preferred to the generic texts.
    if (const auto* b = dynamic_cast<const OutBuf*>(out.rdbuf()); b != nullptr && b->failed()) return b->failure();
    if (&out == &std::cout) return "the listing on standard output could not be written in full";
    return "writing a text line failed";
}

// ---------------------------------------------------------------------------------------
// Result files

namespace {

std::vector<std::string>& written() {
    // Built on first use, shared by every function below.
    static std::vector<std::string> files;
    return files;
}

}  // namespace

const std::vector<std::string>& written_result_files() { return written(); }

void note_result_file(const std::string& path) {
    // A path already listed is not added again.
    for (const auto& p : written())
        if (p == path) return;
    written().push_back(path);
}

void remove_written_result_files() {
    // Unlink results are ignored and the list is emptied.
    for (const auto& p : written()) ::unlink(p.c_str());
    written().clear();
}

// The stream starts with no buffer and gets one only once the temporary file exists.
ResultFile::ResultFile(std::string path) : path_(std::move(path)), part_(path_ + ".part"), out_(nullptr) {
    const int fd = create_new(part_, O_WRONLY, 0666);
    if (fd < 0)
        io_error("cannot create the file " + path_ + " under its temporary name " + part_ + " (" +
                 std::strerror(errno) + ")");
    buf_ = std::make_unique<OutBuf>(fd, "cannot write the file " + path_, true);
    out_.rdbuf(buf_.get());
    open_ = true;
}

ResultFile::~ResultFile() { discard(); }

void ResultFile::discard() {
    // open_ is cleared first, so a second call does nothing; the destructor calls this, so a file
    // never committed leaves no ".part" entry and its final path untouched.
    if (!open_) return;
    open_ = false;
    buf_->drop();
    ::unlink(part_.c_str());
}

void ResultFile::commit() {
    if (!open_) io_error("the file " + path_ + " was not written");
    out_.flush();
    // !out_ catches a stream error set during writing even when the close itself succeeds.
    if (!buf_->close() || !out_) {
        // Taken before discard, which drops the buffer.
        const std::string why = buf_->failure();
        discard();
        io_error(why);
    }
    // Cleared before the rename, so a failed rename removes the ".part" file itself and the
    // destructor does not try again.
    open_ = false;
    if (std::rename(part_.c_str(), path_.c_str()) != 0) {
        const int err = errno;
        ::unlink(part_.c_str());
        io_error("cannot create the file " + path_ + " (" + std::strerror(err) + ")");
    }
    // Only files that reached their final name are noted.
    note_result_file(path_);
}

void write_result_file(const std::string& path, const std::string& text) {
    ResultFile f(path);
    f.out() << text;
    f.commit();
}

void copy_file(const std::string& from, const std::string& to) {
    std::string why;
    const int in = open_input(from, why);
    if (in < 0) io_error("cannot read the file " + from + " (" + (why.empty() ? std::strerror(ENOENT) : why) + ")");
    // The copy is written directly under its final name; every failure below unlinks it.
    const int fd = create_new(to, O_WRONLY, 0666);
    if (fd < 0) {
        const int err = errno;
        ::close(in);
        io_error("cannot create the file " + to + " (" + std::strerror(err) + ")");
    }
    OutBuf out(fd, "cannot write the file " + to, true);
    std::unique_ptr<char[]> chunk(new char[COPY_CHUNK]);
    for (;;) {
        const ssize_t k = ::read(in, chunk.get(), COPY_CHUNK);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) {
            const int err = errno;
            ::close(in);
            out.drop();
            ::unlink(to.c_str());
            io_error("cannot read the file " + from + " (" + std::strerror(err) + ")");
        }
        if (k == 0) break;
        // The sputn result is not checked here: a failed write marks the OutBuf, and close then
        // returns false.
        out.sputn(chunk.get(), k);
    }
    ::close(in);
    if (!out.close()) {
        ::unlink(to.c_str());
        io_error(out.failure());
    }
}

namespace {

// A file that does not exist is not an error.
void remove_one(const char* path) {
    // unlink, not remove: a directory in the way is not an earlier result
    if (::unlink(path) != 0 && errno != ENOENT)
        io_error(std::string("cannot remove the file ") + path + " of an earlier run (" +
                 std::strerror(errno) + ")");
}

}  // namespace

void remove_files(std::initializer_list<const char*> paths) {
    for (const char* p : paths) remove_one(p);
}

void remove_files(const std::vector<std::string>& paths) {
    for (const auto& p : paths) remove_one(p.c_str());
}

}  // namespace support
