#include "support/records.h"

#include <bit>
#include <cstring>

namespace support {

static_assert(std::endian::native == std::endian::little,
              "integral files are little-endian; this build assumes a little-endian machine");

bool RecordFile::open_write(const std::string& path) {
    close();
    f_ = std::fopen(path.c_str(), "wb");
    if (f_ == nullptr) return false;
    std::setvbuf(f_, nullptr, _IOFBF, 1 << 20);
    path_ = path;
    return true;
}

bool RecordFile::open_read(const std::string& path) {
    close();
    f_ = std::fopen(path.c_str(), "rb");
    if (f_ == nullptr) return false;
    std::setvbuf(f_, nullptr, _IOFBF, 1 << 20);
    path_ = path;
    return true;
}

void RecordFile::close() {
    if (f_ != nullptr) std::fclose(f_);
    f_ = nullptr;
}

bool RecordFile::write(std::initializer_list<std::span<const std::byte>> parts) {
    if (f_ == nullptr) return false;
    std::uint64_t total = 0;
    for (auto p : parts) total += p.size();
    if (total > 0x7fffffffu) return false;
    std::uint32_t n = static_cast<std::uint32_t>(total);
    bool ok = std::fwrite(&n, 4, 1, f_) == 1;
    for (auto p : parts)
        if (!p.empty()) ok = ok && std::fwrite(p.data(), 1, p.size(), f_) == p.size();
    ok = ok && std::fwrite(&n, 4, 1, f_) == 1;
    return ok;
}

bool RecordFile::read(std::initializer_list<std::span<std::byte>> parts) {
    if (f_ == nullptr) return false;
    std::uint64_t total = 0;
    for (auto p : parts) total += p.size();
    std::uint32_t n = 0, m = 0;
    if (std::fread(&n, 4, 1, f_) != 1 || n != total) return false;
    for (auto p : parts)
        if (!p.empty() && std::fread(p.data(), 1, p.size(), f_) != p.size()) return false;
    return std::fread(&m, 4, 1, f_) == 1 && m == n;
}

}  // namespace support
