#include "support/result_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "support/stop.h"

namespace support {

namespace {

std::vector<std::string>& written() {
    static std::vector<std::string> files;
    return files;
}

}  // namespace

const std::vector<std::string>& written_result_files() { return written(); }

void note_result_file(const std::string& path) {
    for (const auto& p : written())
        if (p == path) return;
    written().push_back(path);
}

void remove_written_result_files() {
    for (const auto& p : written()) std::remove(p.c_str());
    written().clear();
}

ResultFile::ResultFile(std::string path) : path_(std::move(path)), part_(path_ + ".part") {
    out_.open(part_, std::ios::binary | std::ios::trunc);
    if (!out_.is_open())
        io_error("cannot create the file " + path_ + " (" + std::strerror(errno) + ")");
    open_ = true;
}

ResultFile::~ResultFile() { discard(); }

void ResultFile::discard() {
    if (!open_) return;
    open_ = false;
    out_.close();
    std::remove(part_.c_str());
}

void ResultFile::commit() {
    if (!open_) io_error("the file " + path_ + " was not written");
    out_.flush();
    const bool written = static_cast<bool>(out_);
    out_.close();
    if (!written || !out_) {
        const int err = errno;
        discard();
        io_error("cannot write the file " + path_ + " (" +
                 (err != 0 ? std::strerror(err) : "write error") + ")");
    }
    open_ = false;
    if (std::rename(part_.c_str(), path_.c_str()) != 0) {
        const int err = errno;
        std::remove(part_.c_str());
        io_error("cannot create the file " + path_ + " (" + std::strerror(err) + ")");
    }
    note_result_file(path_);
}

void write_result_file(const std::string& path, const std::string& text) {
    ResultFile f(path);
    f.out() << text;
    f.commit();
}

namespace {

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
