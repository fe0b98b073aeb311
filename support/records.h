#pragma once
// Unformatted files of the suite: the integral files and every scratch file (bucket files,
// the couple-sorted AO file, the direct-access file of the direct path, the MP3 files).
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace support {

// How every diagnostic names a file of a unit: "unit N, file X".
std::string unit_file(int unit, std::string_view name);

// Value in the last slot of the end record of a file of 4096-entry records (the integral
// files, the MP3 scratch files); the slot also carries the count of valid entries.
inline constexpr double END_MARK = -10000.0;

// A file of a unit, read and written either as sequential framed records (each payload
// preceded and followed by its length as a 4-byte little-endian integer) or, for direct
// access, at byte offsets without framing.
//
// The plain operations report failure as false (errno holds the system's reason). The
// checked ones end the run through the I/O layer with the one diagnostic of the suite,
// "unit N, file X: what", followed by the system's reason where it gave one (a short
// record has none).
class RecordFile {
public:
    RecordFile() = default;
    ~RecordFile() { (void)close(); }
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // The unit only names the file in diagnostics.
    bool open_write(const std::string& path, int unit = 0);  // a new file (create_new)
    // An existing file, opened as open_input does (never waiting on a pipe); why, when
    // given, gets the reason of a failure.
    bool open_read(const std::string& path, int unit = 0, std::string* why = nullptr);
    // False when the system reports that data written could not be kept.
    bool close();
    bool is_open() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    int unit() const { return unit_; }

    // One record whose payload is the parts one after the other.
    bool write(std::initializer_list<std::span<const std::byte>> parts);
    // Reads one record into the parts; false at end of file, on a short record, or when
    // the frame does not hold exactly the parts' total length.
    bool read(std::initializer_list<std::span<std::byte>> parts);

    // What follows the position reached: nothing (a read finds the end of the file), more
    // bytes, or a read that fails (errno holds the reason).
    enum class After { END, BYTES, FAILURE };
    After what_follows();

    // Direct access at a byte offset.
    bool write_at(long long offset, std::span<const std::byte> data);
    bool read_at(long long offset, std::span<std::byte> data);

    // Checked: a new file for writing (an entry of that name removed first, no link
    // followed); an existing file for reading; a new file for direct access; the
    // direct-access file closed and opened again as an existing file.
    void create(const std::string& path, int unit);
    // Created for writing under "<path>.part", which finish() renames to path once the file
    // is complete; diagnostics name the file by path.
    void create_part(const std::string& path, int unit);
    void open(const std::string& path, int unit);
    void create_direct(const std::string& path, int unit);
    void reopen_direct();
    // Checked record transfers; what says what failed ("a record cannot be written"), or is
    // a callable that makes that text, so that it costs nothing while all goes well.
    void put(std::initializer_list<std::span<const std::byte>> parts,
             std::string_view what = "a record cannot be written");
    template <class What>
    void get(std::initializer_list<std::span<std::byte>> parts, const What& what) {
        if (!read(parts)) {
            if constexpr (std::is_invocable_v<What>)
                fail(what());
            else
                fail(std::string(what));
        }
    }
    // Checked close of a written file (and its rename from the temporary name).
    void finish();
    // Closed and deleted (under its temporary name while it has one).
    void remove();
    // The diagnostic; with_reason adds the system's reason where errno holds one.
    [[noreturn]] void fail(const std::string& what, bool with_reason = false) const;

private:
    std::string written() const { return part_ ? path_ + ".part" : path_; }

    int fd_ = -1;
    int unit_ = 0;
    std::string path_;
    bool part_ = false;  // written under "<path>.part"

};

template <class T>
std::span<const std::byte> bytes_of(const T* p, size_t n) {
    return {reinterpret_cast<const std::byte*>(p), n * sizeof(T)};
}
template <class T>
std::span<std::byte> bytes_of(T* p, size_t n) {
    return {reinterpret_cast<std::byte*>(p), n * sizeof(T)};
}

}  // namespace support
