#pragma once
// Result files are written whole or not at all: under a temporary name in the same
// directory ("<name>.part"), renamed to their name once complete. A run that fails
// leaves neither the temporary nor a file that looks complete.
//
// Every file a program creates is a new file: an entry of that name (a file of an earlier
// run, a link someone put there) is removed first, and the file is opened so that it can
// neither follow a link nor open an entry that appeared meanwhile. A program never writes
// through a link into a file elsewhere.
#include <fcntl.h>
#include <sys/types.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace support {

// Creates path as a new file (flags O_WRONLY or O_RDWR); the descriptor, or -1 with errno
// (the reason an entry of that name could not be removed, or that the file could not be
// created).
int create_new(const std::string& path, int flags = O_WRONLY, mode_t mode = 0644);

// Buffered text output to a file descriptor that keeps the reason of the first failed
// write. Once a write has failed nothing more is written and the stream using it goes
// bad; failure() says what failed and why.
class OutBuf : public std::streambuf {
public:
    // what: the failure as a diagnostic gives it ("cannot write the file FOCK.MO"); the
    // descriptor is closed by close() when owned. Written out when size bytes are held
    // and, when line_buffered, at each line end.
    OutBuf(int fd, std::string what, bool owned, size_t size = size_t{1} << 16, bool line_buffered = false);
    ~OutBuf() override;
    OutBuf(const OutBuf&) = delete;
    OutBuf& operator=(const OutBuf&) = delete;

    // Writes out what is buffered and, when owned, closes the descriptor; false when any
    // write or the close failed.
    bool close();
    // The descriptor closed (when owned) with what is buffered dropped.
    void drop();
    // The writes fail from now on with the reason err (a descriptor found closed).
    void fail(int err);
    bool failed() const { return failed_; }
    // what, and the system's reason in parentheses where it gave one.
    std::string failure() const;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    bool drain();
    bool write_all(const char* p, size_t n);

    int fd_;
    std::string what_;
    size_t size_;
    bool owned_, line_;
    bool failed_ = false;
    int err_ = 0;
    std::unique_ptr<char[]> buf_;
};

// Why writing to out failed: what its OutBuf says; for another stream, standard output
// named as such, or a plain text.
std::string write_failure(const std::ostream& out);

class ResultFile {
public:
    // Creates the temporary; IoError naming the file when it cannot be created.
    explicit ResultFile(std::string path);
    // Removes the temporary unless commit() has succeeded.
    ~ResultFile();
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    std::ostream& out() { return out_; }
    const std::string& path() const { return path_; }
    // Writes out, closes and renames; on any failure the temporary is removed and IoError
    // names the file and the reason (disk full, a file-size limit, no permission).
    void commit();
    // Drops what was written (the temporary is removed, the file left as it was).
    void discard();

private:
    std::string path_, part_;
    std::unique_ptr<OutBuf> buf_;
    std::ostream out_;
    bool open_ = false;
};

// Every file committed by this process, in order: a program whose run fails can take
// back what it wrote (remove_written_result_files) so that no part of a failed run is
// left. note_result_file adds a file made another way (a copy).
const std::vector<std::string>& written_result_files();
void note_result_file(const std::string& path);
void remove_written_result_files();  // removes them, ignoring those already gone

// A whole text as a result file.
void write_result_file(const std::string& path, const std::string& text);

// The file from copied to a new file to (created as create_new does); IoError naming the
// file that could not be read or written.
void copy_file(const std::string& from, const std::string& to);

// Removes the named files where they exist (results of an earlier run, which would not
// belong to this one); IoError naming a file that exists but cannot be removed.
void remove_files(std::initializer_list<const char*> paths);
void remove_files(const std::vector<std::string>& paths);

}  // namespace support
