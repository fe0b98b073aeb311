#pragma once
// Batch limits and odd standard outputs in tests: a file-size limit on this process while a
// guard lives, and a built program run as a child under such a limit, with its standard
// output where run_program cannot send it (a full device, a closed descriptor, a pipe
// nobody reads).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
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

inline ChildEnd run_child(const std::string& program, const ChildSetup& how) {
    // standard input from a file outside the run directory, standard error through a pipe
    std::string in_name = (fs::temp_directory_path() / "child-in-XXXXXX").string();
    const int in = ::mkstemp(in_name.data());
    write_text(in_name, how.input);
    ::unlink(in_name.c_str());
    int err[2], out[2] = {-1, -1};
    if (::pipe(err) != 0 || (how.out == "|" && ::pipe(out) != 0)) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const std::string path = std::string(SUITE_BIN_DIR) + "/" + program;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in, 0);
        ::dup2(err[1], 2);
        if (how.out == "|") {
            ::dup2(out[1], 1);
        } else if (how.out.empty()) {
            ::close(1);
        } else {
            const int o = ::open(how.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(o, 1);
        }
        for (int fd = 3; fd < 64; ++fd) ::close(fd);
        // as a shell starts it: a broken pipe and a file-size limit kill unless the program says otherwise
        ::signal(SIGPIPE, SIG_DFL);
        ::signal(SIGXFSZ, SIG_DFL);
        if (how.ignored != 0) ::signal(how.ignored, SIG_IGN);
        rlimit limit{how.file_limit, how.file_limit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::execl(path.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in);
    ::close(err[1]);
    if (how.out == "|") {
        ::close(out[1]);
        ::close(out[0]);  // nobody reads: the first write breaks the pipe
    }
    ChildEnd end;
    char chunk[4096];
    for (ssize_t k; (k = ::read(err[0], chunk, sizeof chunk)) != 0;)
        if (k > 0) end.err.append(chunk, static_cast<size_t>(k));
        else if (errno != EINTR) break;
    ::close(err[0]);
    int ws = 0;
    while (::waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(ws)) end.status = WEXITSTATUS(ws);
    if (WIFSIGNALED(ws)) end.signal = WTERMSIG(ws);
    return end;
}

}  // namespace testing_common
