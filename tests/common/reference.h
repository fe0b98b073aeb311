#pragma once
// The reference molecules of tests/data: their reference.json values, and the symmetry
// weight with which the AO integral file stores a canonical quadruple.
#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/scratch.h"

namespace testing_common {

// The text of tests/data/<molecule>/reference.json.
inline std::string reference_json(const std::string& molecule) {
    return read_file(fs::path(SUITE_TEST_DATA) / molecule / "reference.json");
}

// The first number stored under "key" (searching from 'from'); NaN when there is none,
// which fails every comparison.
inline double json_number(const std::string& json, const std::string& key, size_t from = 0) {
    std::smatch m;
    const std::regex re("\"" + key + "\"\\s*:\\s*([-+0-9.eE]+)");
    const std::string tail = json.substr(std::min(from, json.size()));
    return std::regex_search(tail, m, re) ? std::stod(m[1]) : std::nan("");
}

// The array of numbers stored under "key" (empty when there is none).
inline std::vector<double> json_array(const std::string& json, const std::string& key) {
    std::smatch m;
    const std::regex re("\"" + key + "\"\\s*:\\s*\\[([^\\]]*)\\]");
    std::vector<double> v;
    if (!std::regex_search(json, m, re)) return v;
    std::stringstream s(m[1].str());
    for (std::string item; std::getline(s, item, ',');) v.push_back(std::stod(item));
    return v;
}

// Distinct index permutations of a canonical quadruple divided by 8.
inline double symmetry_weight(int i, int j, int k, int l) {
    double w = 1.0;
    if (i == j) w *= 0.5;
    if (k == l) w *= 0.5;
    if (i == k && j == l) w *= 0.5;
    return w;
}

}  // namespace testing_common
