/*
 * Builds the text an OutOfMemory reports, "<what> needs <amount>": 2500000 bytes reads "2.5 MB",
 * and anything under one million bytes is given exactly in bytes.
 */
#include "support/memory.h"

#include <cstdio>

namespace support {

OutOfMemory::OutOfMemory(std::string what, std::size_t bytes) {
    char amount[48];
    if (bytes >= 1000000)
        std::snprintf(amount, sizeof amount, "%.1f MB", static_cast<double>(bytes) / 1e6);
    else
        std::snprintf(amount, sizeof amount, "%zu bytes", bytes);
    text_ = std::move(what) + " needs " + amount;
}

}  // namespace support
