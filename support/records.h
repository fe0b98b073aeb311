#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

namespace support {

// Sequential unformatted file of framed records: each record is its payload preceded
// and followed by the payload length as a 4-byte little-endian integer.
class RecordFile {
public:
    RecordFile() = default;
    ~RecordFile() { (void)close(); }
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    bool open_write(const std::string& path);  // created or replaced
    bool open_read(const std::string& path);   // existing file
    // False when the system reports that data written could not be kept.
    bool close();
    bool is_open() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // One record whose payload is the parts one after the other.
    bool write(std::initializer_list<std::span<const std::byte>> parts);
    // Reads one record into the parts; false at end of file, on a short record, or when
    // the frame does not hold exactly the parts' total length.
    bool read(std::initializer_list<std::span<std::byte>> parts);

private:
    int fd_ = -1;
    std::string path_;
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
