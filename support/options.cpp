#include "support/options.h"

#include "support/frame.h"

namespace support {

bool OptionsFile::open(const std::string& path) { return in_.open(path); }

OptionsFile::Next OptionsFile::next(size_t width, std::string& cols) {
    if (!in_.getline(line_)) return in_.read_error() ? Next::READ_ERROR : Next::END_OF_FILE;
    cols = support::columns(line_, width);
    return Next::LINE;
}

}  // namespace support
