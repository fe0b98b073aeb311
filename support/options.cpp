#include "support/options.h"

#include "support/frame.h"

namespace support {

bool OptionsFile::open(const std::string& path) { return in_.open(path); }

OptionsFile::Next OptionsFile::next(size_t width, std::string& cols) {
    if (!in_.getline(line_)) return in_.read_error() ? Next::READ_ERROR : Next::END_OF_FILE;
    cols = support::columns(line_, width);
    return Next::LINE;
}

OptionsFile::Next OptionsFile::find_block(const std::string& start) {
    std::string key;
    Next n;
    while ((n = next(4, key)) == Next::LINE && key != start) {
    }
    return n;
}

}  // namespace support
