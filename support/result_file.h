#pragma once
// Result files are written whole or not at all: under a temporary name in the same
// directory ("<name>.part"), renamed to their name once complete. A run that fails
// leaves neither the temporary nor a file that looks complete.
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace support {

class ResultFile {
public:
    // Creates the temporary; IoError naming the file when it cannot be created.
    explicit ResultFile(std::string path);
    // Removes the temporary unless commit() has succeeded.
    ~ResultFile();
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    std::ofstream& out() { return out_; }
    const std::string& path() const { return path_; }
    // Flushes, closes and renames; on any failure the temporary is removed and IoError
    // names the file (disk full, no permission).
    void commit();
    // Drops what was written (the temporary is removed, the file left as it was).
    void discard();

private:
    std::string path_, part_;
    std::ofstream out_;
    bool open_ = false;
};

// Every file committed by this process, in order: a program whose run fails can take
// back what it wrote (remove_written_result_files) so that no part of a failed run is
// left. note_result_file adds a file made another way (a copy by a command).
const std::vector<std::string>& written_result_files();
void note_result_file(const std::string& path);
void remove_written_result_files();  // removes them, ignoring those already gone

// A whole text as a result file.
void write_result_file(const std::string& path, const std::string& text);

// Removes the named files where they exist (results of an earlier run, which would not
// belong to this one); IoError naming a file that exists but cannot be removed.
void remove_files(std::initializer_list<const char*> paths);
void remove_files(const std::vector<std::string>& paths);

}  // namespace support
