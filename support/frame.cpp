#include "support/frame.h"

#include <fcntl.h>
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

// After the run: a listing that could not be written in full (disk full, closed output)
// is an I/O failure, whatever the status of the run.
int listing_checked(int status) {
    std::cout.flush();
    if (std::cout) return status;
    std::cerr << " I/O ERROR: " << write_failure(std::cout) << '\n';
    return 2;
}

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
}

int run_program(void (*body)(), const std::string& name) {
    try {
        body();
        return listing_checked(0);
    } catch (const Stop& s) {
        std::cout.flush();
        if (s.orderly()) {
            if (!s.text().empty()) std::cerr << s.text() << '\n';
            return listing_checked(0);
        }
        std::cerr << stop_line(s, name) << '\n';
        return listing_checked(1);
    } catch (const IoError& e) {
        std::cout.flush();
        std::cerr << " I/O ERROR: " << e.what() << '\n';
        return 2;
    } catch (const OutOfMemory& e) {
        std::cout.flush();
        std::cerr << out_of_memory(name) << ": " << e.what() << '\n';
        return 3;
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        std::cerr << out_of_memory(name) << '\n';
        return 3;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << " INTERNAL ERROR: " << e.what() << '\n';
        return 3;
    }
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
