#include "support/frame.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <iostream>

#include "compiler_stamp.h"
#include "support/format.h"
#include "support/memory.h"
#include "support/result_file.h"
#include "support/stop.h"
#include "support/textio.h"

namespace support {

const std::string& rule_line() {
    static const std::string rule = " " + std::string(79, '=');
    return rule;
}

void BANNER() {
    std::cout << rule_line() << '\n';
    for (const char* line : COMPILER_STAMP) std::cout << line << '\n';
    std::cout << rule_line() << '\n';
    std::cout << " This program is part of a suite for ab-initio correlation calculations.\n"
                 " It is distributed for research use, as is, without any warranty.\n";
    std::cout << rule_line() << '\n' << rule_line() << '\n';
}

namespace {

// One line for a stop: its text as the listing gives it, the program and the reason where
// the text does not say it (" CHOOSE CORRECT OPTION -- ZOLK STOPPED: UNKNOWN KEYWORD ...").
std::string stop_line(const Stop& s, const std::string& name) {
    std::string text = s.text();
    if (s.reason().empty() && !text.empty()) return text;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    const std::string stopped = ' ' + (name.empty() ? std::string("RUN") : name) + " STOPPED: " +
                                (s.reason().empty() ? "the reason is given in the listing" : s.reason());
    return text.empty() ? stopped : text + " --" + stopped;
}

std::string out_of_memory(const std::string& name) {
    return " OUT OF MEMORY -- " + (name.empty() ? std::string("RUN") : name) + " STOPPED";
}

// A line for the user on standard error. Where that cannot take it (on a full disk, the
// listing has taken the last free block) it ends the listing instead, whose last block
// mostly has room for it.
void tell(const std::string& line) {
    std::cerr << line + '\n' << std::flush;
    if (std::cerr || !std::cout) return;
    std::cerr.clear();
    struct stat out, err;
    if (::fstat(1, &out) != 0 || ::fstat(2, &err) != 0 || (out.st_dev == err.st_dev && out.st_ino == err.st_ino))
        return;
    std::cout << line << '\n';
    std::cout.flush();
}

}  // namespace

void listing_to_standard_output() {
    bool closed[3] = {};
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        closed[fd] = true;
        // the lowest free descriptor: this one, the ones before it being open
        ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    }
    // never destroyed: standard output is written out until the process ends; in pieces
    // of a page, as the C library writes a file or a pipe, so that a listing followed
    // through a pipe (tee, grep) comes as the run goes
    static OutBuf* const listing =
        new OutBuf(1, "the listing on standard output could not be written in full", false, 4096, ::isatty(1) == 1);
    if (closed[1]) listing->fail(EBADF);
    std::cout.rdbuf(listing);
    // standard input through a buffer that keeps the reason of a failed read (a directory)
    static InBuf* const input = new InBuf(0, false);
    std::cin.rdbuf(input);
}

int run_program(void (*body)(), const std::string& name, void (*settle)(bool failed)) {
    int status = 0;
    std::string line;     // for standard error, where there is one
    bool checked = true;  // a listing not written in full fails the run as well
    try {
        body();
    } catch (const Stop& s) {
        if (s.orderly()) {
            line = s.text();
        } else {
            status = 1;
            line = stop_line(s, name);
        }
    } catch (const IoError& e) {
        status = 2;
        checked = false;
        line = std::string(" I/O ERROR: ") + e.what();
    } catch (const OutOfMemory& e) {
        status = 3;
        checked = false;
        line = out_of_memory(name) + ": " + e.what();
    } catch (const std::bad_alloc&) {
        status = 3;
        checked = false;
        line = out_of_memory(name);
    } catch (const std::exception& e) {
        status = 3;
        checked = false;
        line = std::string(" INTERNAL ERROR: ") + e.what();
    }
    // whether the listing of a run that went well was written in full decides its status
    if (status == 0) std::cout.flush();
    // what the run made goes before the line is written: on a full disk the line, and the
    // rest of the listing, then find room
    if (settle != nullptr) settle(status != 0 || !std::cout);
    std::cout.flush();
    if (!line.empty()) tell(line);
    if (checked && !std::cout) {
        tell(" I/O ERROR: " + write_failure(std::cout));
        status = 2;
    }
    return status;
}

void option_list_stop(std::string_view word, std::string_view file, std::string_view start_keyword,
                      const std::vector<std::string_view>& keywords, bool blank_after, bool free_format) {
    const std::string unknown = "UNKNOWN KEYWORD <" + printable(word) + "> IN " + std::string(file);
    std::cout << ' ' << unknown << '\n';
    const std::string head =
        " POSSIBLE OPTIONS IN THE BLOCK " + std::string(start_keyword) + " ... *END ARE:";
    const std::string indent(14, ' ');
    if (free_format) {
        write_free(std::cout, {head});
        std::cout << '\n';
        for (std::string_view k : keywords) write_free(std::cout, {indent, k});
    } else {
        std::cout << head << "\n\n";
        for (std::string_view k : keywords) std::cout << indent << k << '\n';
    }
    if (blank_after) std::cout << '\n';
    stop(" CHOOSE CORRECT OPTION ", unknown);
}

std::string columns(const std::string& line, size_t width) {
    std::string c = line.substr(0, width);
    c.resize(width, ' ');
    return c;
}

}  // namespace support
