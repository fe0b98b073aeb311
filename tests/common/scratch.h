#pragma once
// Pieces every test folder shares: a scratch run directory, standard output captured,
// the text of a stop, whole files read and written, a built program run as a child process, and the masking
// of what changes from run to run in a listing (build stamp, dates, CPU seconds).
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/process.h"
#include "common/temp_dir.h"
#include "support/stop.h"

namespace testing_common {

namespace fs = std::filesystem;

// A fresh temporary directory that is also the working directory while it lives.
class RunDir {
public:
    explicit RunDir(const std::string& tag = "suite") : dir_(tag), old_(fs::current_path()) {
        fs::current_path(dir_.path());
    }
    ~RunDir() {
        std::error_code ec;
        fs::current_path(old_, ec);
    }
    RunDir(const RunDir&) = delete;
    RunDir& operator=(const RunDir&) = delete;
    const fs::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
    fs::path old_;
};

// A directory made once per key for the whole test program, by make run with the
// directory as the working directory, and removed when the program ends: a route run
// once and copied into each case.
inline const fs::path& cached_dir(const std::string& key, const std::function<void()>& make) {
    static std::map<std::string, std::unique_ptr<TempDir>> made;
    std::unique_ptr<TempDir>& m = made[key];
    if (!m) {
        m = std::make_unique<TempDir>("cached");
        const fs::path back = fs::current_path();
        fs::current_path(m->path());
        make();
        fs::current_path(back);
    }
    return m->path();
}

// Standard output collected while it lives.
class CoutCapture {
public:
    CoutCapture() : old_(std::cout.rdbuf(buf_.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(old_); }
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;
    std::string text() const { return buf_.str(); }

private:
    std::ostringstream buf_;
    std::streambuf* old_;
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

// A text as a name (of a test case or a file): letters and digits kept, every run of
// anything else one '_', none at either end.
inline std::string name_of(const std::string& text) {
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

// A built program of the suite (SUITE_BIN_DIR) run in the working directory.
struct ProgramRun {
    int status = -1;  // exit status; -1 when it did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// deadline: seconds after which the program is ended by SIGALRM (status -1), 0 never.
inline ProgramRun run_program(const std::string& program, const std::string& input = "", unsigned deadline = 0) {
    write_text(".stdin", input);
    ProgramRun r;
    Launch l({(fs::path(SUITE_BIN_DIR) / program).string()}, ".stdin", ".stdout", ".stderr");
    l.deadline = deadline;
    r.status = run_child(l);
    r.out = read_file(".stdout");
    r.err = read_file(".stderr");
    std::error_code ec;
    for (const char* f : {".stdin", ".stdout", ".stderr"}) fs::remove(f, ec);
    return r;
}

// The text of the stop a body ends in ("<no stop>" when it returns); standard output is
// captured meanwhile, into *listing when given.
template <class F>
std::string stop_text(F&& body, std::string* listing = nullptr) {
    CoutCapture cap;
    std::string text = "<no stop>";
    try {
        body();
    } catch (const support::Stop& s) {
        text = s.text();
    }
    if (listing) *listing = cap.text();
    return text;
}

// The number that follows the first occurrence of label in a listing (blanks and ':'
// between them skipped); a test failure and NaN when the label is not there.
inline double number_after(const std::string& listing, const std::string& label) {
    const size_t at = listing.find(label);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no " << label << " in the listing";
        return std::nan("");
    }
    const size_t from = listing.find_first_not_of(" :", at + label.size());
    char* end = nullptr;
    const double x = from == std::string::npos ? 0.0 : std::strtod(listing.c_str() + from, &end);
    return end && end != listing.c_str() + from ? x : std::nan("");
}

// The listing with the build stamp, run stamps, CPU figures and total CPU time masked.
inline std::string mask_listing(const std::string& listing) {
    static const std::regex stamp(R"(^ (Compiler:|Build type:|Built on:).*$)");
    static const std::regex started(R"(^( Started | Finished |   )(.*;  date: ).*$)");
    static const std::regex cpu(R"(^( T{53} .{4} CPU).*$)");
    static const std::regex total(R"(^ TOTAL CPUTIME: .*$)");
    std::string out;
    for (std::string l : lines_of(listing)) {
        l = std::regex_replace(l, stamp, " <build stamp>");
        l = std::regex_replace(l, started, "$1$2<date and time>");
        l = std::regex_replace(l, cpu, "$1 <cpu>");
        l = std::regex_replace(l, total, " TOTAL CPUTIME: <cpu>");
        out += l + '\n';
    }
    return out;
}

// Golden files are rewritten from the programs when SUITE_UPDATE_GOLDEN is set (review
// the difference before committing it).
inline bool update_golden() { return std::getenv("SUITE_UPDATE_GOLDEN") != nullptr; }

}  // namespace testing_common
