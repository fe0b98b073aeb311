#pragma once
// Shared pieces of the generator's tests: captured standard output, a scratch run
// directory, the model reset and reading a molecule from text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "morvidel/morvidel.h"
#include "support/stop.h"

namespace mrvtest {

namespace fs = std::filesystem;

// Standard output collected while it lives.
class CoutCapture {
public:
    CoutCapture() : old_(std::cout.rdbuf(buf_.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(old_); }
    std::string text() const { return buf_.str(); }

private:
    std::ostringstream buf_;
    std::streambuf* old_;
};

// A fresh directory that is also the working directory while it lives.
class RunDir {
public:
    RunDir() {
        std::string templ = (fs::temp_directory_path() / "mrv1-XXXXXX").string();
        path_ = mkdtemp(templ.data());
        old_ = fs::current_path();
        fs::current_path(path_);
    }
    ~RunDir() {
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_, old_;
};

inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_text(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// Program-start state with the given options applied by the caller afterwards.
inline void fresh_state() {
    morvidel::reset_options();
    morvidel::reset_model();
    morvidel::FACTAB();
}

// Reads a Gaussian molecule from text with RDMOLG; the listing is returned.
inline std::string read_gaussian(const std::string& input) {
    static std::istringstream in;
    in.clear();
    in.str(input);
    morvidel::molecule_input().attach(in, "standard input");
    CoutCapture out;
    morvidel::RDMOLG();
    return out.text();
}

// The stop text of a body that must stop (test failure when it does not).
template <class F>
std::string stop_text(F&& body) {
    try {
        body();
    } catch (const support::Stop& s) {
        return s.text();
    }
    ADD_FAILURE() << "expected a stop";
    return "<no stop>";
}

}  // namespace mrvtest
