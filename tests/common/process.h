#pragma once
// Programs started as child processes without a shell: the arguments reach the program as
// they are and the redirections are made in the child, so that a checkout folder whose name
// holds blanks, quotes or '$' changes nothing. Every child finds the suite's programs first
// on PATH, and starts as from a shell: a broken pipe and a file grown past its limit kill it
// unless the caller ignores that signal.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace testing_common {

// A child to start: argv[0] is a path, or a command looked up on the children's PATH.
// Standard input comes from the file in, standard output and error go to the files out and
// err, made anew (the same file when both name it); an empty name is /dev/null. Names are
// taken in dir, the child's working directory (empty: the parent's).
struct Launch {
    Launch(std::vector<std::string> argv_, std::string in_ = "", std::string out_ = "", std::string err_ = "",
           std::string dir_ = "", rlim_t address_space_ = RLIM_INFINITY)
        : argv(std::move(argv_)), in(std::move(in_)), out(std::move(out_)), err(std::move(err_)),
          dir(std::move(dir_)), address_space(address_space_) {}
    std::vector<std::string> argv;
    std::string in, out, err;
    std::string dir;
    rlim_t address_space;                  // a limit as `ulimit -v` sets it
    rlim_t file_size = RLIM_INFINITY;      // the size a file may grow to, in bytes, as `ulimit -f` sets it
    // Standard output in place of the file out: closed, or a pipe whose reader is gone
    // before the child starts (its first write breaks the pipe).
    enum class Output { file, closed, unread_pipe };
    Output output = Output::file;
    std::vector<int> ignored;              // signals the child inherits as ignored
    // Seconds after which the child is ended by SIGALRM (0: never): a program that waits
    // for ever fails its test instead of hanging it.
    unsigned deadline = 0;
};

namespace process_detail {

// This process's environment with SUITE_BIN_DIR put first on PATH.
inline const std::vector<std::string>& child_environment() {
    static const std::vector<std::string> env = [] {
        std::vector<std::string> e;
        const char* path = std::getenv("PATH");
        e.push_back(std::string("PATH=") + SUITE_BIN_DIR + (path ? std::string(":") + path : std::string()));
        for (char** v = environ; *v; ++v)
            if (std::strncmp(*v, "PATH=", 5) != 0) e.push_back(*v);
        return e;
    }();
    return env;
}

// The file a command names: itself when it holds a '/', otherwise the first executable of
// that name on the children's PATH (the name itself when there is none: exec then fails).
inline std::string command_path(const std::string& command) {
    if (command.find('/') != std::string::npos) return command;
    const std::string path = child_environment().front().substr(5);
    size_t from = 0;
    for (;;) {
        const size_t to = path.find(':', from);
        const std::string dir = path.substr(from, to == std::string::npos ? std::string::npos : to - from);
        const std::string file = (dir.empty() ? std::string(".") : dir) + "/" + command;
        if (::access(file.c_str(), X_OK) == 0) return file;
        if (to == std::string::npos) return command;
        from = to + 1;
    }
}

inline std::vector<char*> pointers(const std::vector<std::string>& v) {
    std::vector<char*> p;
    for (const std::string& s : v) p.push_back(const_cast<char*>(s.c_str()));
    p.push_back(nullptr);
    return p;
}

// In the child, before exec: only calls that are safe after fork.
[[noreturn]] inline void fail_in_child(const char* what) {
    const char* reason = std::strerror(errno);
    for (const char* s : {"the test could not ", what, ": ", reason, "\n"}) (void)!::write(2, s, std::strlen(s));
    ::_exit(126);
}

inline void redirect(const std::string& name, int fd, int flags, const char* what) {
    const int f = ::open(name.empty() ? "/dev/null" : name.c_str(), flags, 0644);
    if (f < 0) fail_in_child(what);
    if (f != fd) {
        ::dup2(f, fd);
        ::close(f);
    }
}

// A limit, both soft and hard, on the child; RLIM_INFINITY leaves the parent's.
inline void set_limit(int resource, rlim_t limit) {
    const rlimit rl{limit, limit};
    if (limit != RLIM_INFINITY && ::setrlimit(resource, &rl) != 0) fail_in_child("set the limit");
}

}  // namespace process_detail

// Starts the child; its pid (-1 when fork failed).
inline pid_t start_child(const Launch& l) {
    using namespace process_detail;
    const std::string file = command_path(l.argv.at(0));
    std::vector<char*> argv = pointers(l.argv);
    std::vector<char*> envp = pointers(child_environment());
    // the ignored signals are blocked across the fork, so that the child ignores them from
    // its first instant
    sigset_t block, was;
    sigemptyset(&block);
    for (int s : l.ignored) sigaddset(&block, s);
    ::sigprocmask(SIG_BLOCK, &block, &was);
    const pid_t pid = ::fork();
    if (pid != 0) {
        ::sigprocmask(SIG_SETMASK, &was, nullptr);
        return pid;
    }
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    for (int s : l.ignored) ::signal(s, SIG_IGN);
    ::sigprocmask(SIG_SETMASK, &was, nullptr);
    if (!l.dir.empty() && ::chdir(l.dir.c_str()) != 0) fail_in_child("enter the run directory");
    redirect(l.in, 0, O_RDONLY, "open standard input");
    if (l.output == Launch::Output::file) {
        redirect(l.out, 1, O_WRONLY | O_CREAT | O_TRUNC, "create standard output");
    } else if (l.output == Launch::Output::unread_pipe) {
        int ends[2];
        if (::pipe(ends) != 0) fail_in_child("make a pipe");
        ::close(ends[0]);
        if (ends[1] != 1) {
            ::dup2(ends[1], 1);
            ::close(ends[1]);
        }
    }
    if (l.output == Launch::Output::file && !l.err.empty() && l.err == l.out)
        ::dup2(1, 2);
    else
        redirect(l.err, 2, O_WRONLY | O_CREAT | O_TRUNC, "create standard error");
    if (l.output == Launch::Output::closed) ::close(1);
    set_limit(RLIMIT_AS, l.address_space);
    set_limit(RLIMIT_FSIZE, l.file_size);
    if (l.deadline != 0) ::alarm(l.deadline);  // kept across exec
    ::execve(file.c_str(), argv.data(), envp.data());
    fail_in_child("start the program");
}

// The wait status of the child once it has ended; -1 when there is none to wait for.
inline int wait_child(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

// The exit status in a wait status; -1 when the child ended otherwise (by a signal).
inline int exit_status(int wait_status) { return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1; }

// Runs the child to its end: its exit status, -1 when it did not exit normally.
inline int run_child(const Launch& l) {
    const pid_t pid = start_child(l);
    if (pid < 0) return -1;
    const int status = wait_child(pid);
    return status < 0 ? -1 : exit_status(status);
}

}  // namespace testing_common
