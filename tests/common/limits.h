#pragma once
// Batch limits and odd standard outputs in tests: a file-size limit on this process while a
// guard lives, and a built program run as a child under such a limit, with its standard
// output where run_program cannot send it (a full device, a closed descriptor, a pipe
// nobody reads).
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>

#include "common/scratch.h"

namespace testing_common {

// While it lives, a file of this process grows to at most bytes: a write beyond fails
// with "File too large" (SIGXFSZ ignored, as the programs do).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &old_action_);
        rlimit now = old_;
        now.rlim_cur = bytes < old_.rlim_max ? bytes : old_.rlim_max;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &now), 0);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::sigaction(SIGXFSZ, &old_action_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    struct sigaction old_action_ {};
};

// How a program runs as a child in the working directory.
struct ChildSetup {
    std::string input;                         // standard input
    rlim_t file_limit = RLIM_INFINITY;         // the size a file may grow to, in bytes
    std::string out = "/dev/null";             // standard output: a file, "" closed, "|" a pipe nobody reads
    int ignored = 0;                           // a signal the child inherits as ignored
};

struct ChildEnd {
    int status = -1;  // exit status; -1 when ended by a signal
    int signal = 0;   // the signal that ended it
    std::string err;  // standard error
};

// Runs the program to its end, started as start_child starts every child; its standard input
// and error are files aside, outside the run directory (the limit holds for standard error too).
inline ChildEnd run_child(const std::string& program, const ChildSetup& how) {
    const TempDir aside("child");
    const fs::path in = aside.path() / "in", err = aside.path() / "err";
    write_text(in, how.input);
    Launch l({(fs::path(SUITE_BIN_DIR) / program).string()}, in.string(), how.out, err.string());
    l.file_size = how.file_limit;
    if (how.out.empty()) l.output = Launch::Output::closed;
    if (how.out == "|") l.output = Launch::Output::unread_pipe;
    if (how.ignored != 0) l.ignored = {how.ignored};
    const pid_t pid = start_child(l);
    const int ws = pid < 0 ? -1 : wait_child(pid);
    ChildEnd end;
    if (ws != -1 && WIFEXITED(ws)) end.status = WEXITSTATUS(ws);
    if (ws != -1 && WIFSIGNALED(ws)) end.signal = WTERMSIG(ws);
    end.err = read_file(err);
    return end;
}

}  // namespace testing_common
