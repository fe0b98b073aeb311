#pragma once
// Readable names of value-parameterised cases: a text made into a test-name suffix.
#include <cctype>
#include <string>
#include <string_view>

namespace vastor_names {

// Letters and digits kept, every run of anything else one '_', none at either end.
inline std::string suffix(std::string_view text) {
    std::string s;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            s += c;
        else if (!s.empty() && s.back() != '_')
            s += '_';
    }
    while (!s.empty() && s.back() == '_') s.pop_back();
    return s.empty() ? "none" : s;
}

}  // namespace vastor_names
