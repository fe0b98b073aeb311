#pragma once
// Temporary folders of a test program. They are made in one folder of this process in the
// temporary folder of the environment (TMPDIR, else /tmp, as scripts/test.sh checks it), with
// the reason when that fails. A watcher process removes the process's folder once the process
// has ended, however it ended: an interrupted test run (Ctrl-C, SIGTERM, SIGHUP, a broken
// pipe once ctest is gone, a kill after a time-out) leaves nothing behind. No signal handler
// is needed, so the programs' own handlers, which the tests run in this process, stay theirs.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace testing_common {

namespace temp_dir_detail {

namespace fs = std::filesystem;

constexpr int INTERRUPTIONS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// Removes what the open folder holds (a pass again while it finds entries: removing
// while reading may skip some). Links are removed, never followed. System calls only: it
// runs in a child forked from a process that may have threads.
inline void remove_entries(int dir, int depth) {
    alignas(8) char buf[4096];
    for (int pass = 0; pass < 8; ++pass) {
        bool found = false;
        ::lseek(dir, 0, SEEK_SET);
        for (ssize_t n; (n = ::getdents64(dir, buf, sizeof buf)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const dirent64*>(buf + at);
                at += e->d_reclen;
                const char* name = e->d_name;
                if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
                found = true;
                if (::unlinkat(dir, name, 0) == 0 || errno != EISDIR || depth >= 32) continue;
                const int sub = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub < 0) continue;
                remove_entries(sub, depth + 1);
                ::close(sub);
                ::unlinkat(dir, name, AT_REMOVEDIR);
            }
        }
        if (!found) return;
    }
}

// close_from_3 without close_range.
inline void close_listed_from_3() {
    const int dir = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        rlimit open_max{};
        const rlim_t end = ::getrlimit(RLIMIT_NOFILE, &open_max) == 0 && open_max.rlim_cur < (1u << 20)
                               ? open_max.rlim_cur : 1u << 20;
        for (rlim_t fd = 3; fd < end; ++fd) ::close(static_cast<int>(fd));
        return;
    }
    // a pass again while it finds entries to close: closing while reading may skip some
    alignas(8) char buf[4096];
    for (bool closed = true; closed;) {
        closed = false;
        ::lseek(dir, 0, SEEK_SET);
        for (ssize_t n; (n = ::getdents64(dir, buf, sizeof buf)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const dirent64*>(buf + at);
                at += e->d_reclen;
                int fd = 0;
                for (const char* c = e->d_name; *c >= '0' && *c <= '9'; ++c) fd = 10 * fd + (*c - '0');
                if (fd >= 3 && fd != dir && ::close(fd) == 0) closed = true;
            }
        }
    }
    ::close(dir);
}

// Removes the folder and all it holds. A program that the test started may still be
// ending and write a last file, hence the retries.
inline void remove_tree(const char* path) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int dir = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir < 0) return;
        remove_entries(dir, 0);
        ::close(dir);
        if (::rmdir(path) == 0 || errno != ENOTEMPTY) return;
        const timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

// Closes every descriptor from 3 on. System calls only (it runs after fork): close_range
// where the C library has it (glibc 2.34) and the kernel too (Linux 5.9), else the
// descriptors /proc lists, else all below the process's limit.
inline void close_from_3() {
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
    if (::close_range(3, ~0U, 0) == 0) return;
#endif
    close_listed_from_3();
}

// Starts the watcher of the folder: a process of its own session, adopted by init, that
// waits for the end of a pipe only this process writes to (the programs that the tests
// start do not inherit it) and then removes the folder. Without it (no fork), the folder
// is left only when the process is killed. The caller blocks the signals of an interruption.
inline void start_watcher(const char* dir) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    const pid_t middle = ::fork();
    if (middle == 0) {
        if (::fork() == 0) {
            ::setsid();
            (void)!::chdir("/");  // keeps no folder busy (a file system to unmount, say)
            for (int s : INTERRUPTIONS) ::signal(s, SIG_IGN);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            // nothing of the test's kept open: ctest waits for its output pipes to close
            ::dup2(ends[0], 0);
            for (int fd = 1; fd < 3; ++fd) ::close(fd);
            for (int fd = 1; fd < 3; ++fd) ::open("/dev/null", O_RDWR);
            close_from_3();
            for (char c;;) {
                const ssize_t n = ::read(0, &c, 1);
                if (n == 0 || (n < 0 && errno != EINTR)) break;
            }
            remove_tree(dir);
        }
        ::_exit(0);
    }
    ::close(ends[0]);
    if (middle > 0)
        while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
        }
    // ends[1] stays open until the process ends
}

// The temporary folder of the environment, TMPDIR else /tmp, made absolute (the tests change
// their working directory).
inline fs::path environment_folder() {
    const char* s = std::getenv("TMPDIR");
    return s && *s ? fs::absolute(s) : fs::path("/tmp");
}

[[noreturn]] inline void cannot_make_in(const fs::path& dir) {
    const int e = errno;
    throw std::runtime_error("the test cannot make a folder in " + dir.string() + ": " + std::strerror(e) +
                             " (set TMPDIR to a folder it can write)");
}

// A folder <name>-XXXXXX made in the folder in, which a watcher removes once this process
// has ended. The signals of an interruption wait meanwhile: the folder is never without its
// watcher, and the watcher is not ended by a signal to the process group before it ignores
// them.
inline fs::path watched_folder(const fs::path& in, const std::string& name) {
    std::string templ = (in / (name + "-XXXXXX")).string();
    sigset_t block, was;
    sigemptyset(&block);
    for (int s : INTERRUPTIONS) sigaddset(&block, s);
    ::sigprocmask(SIG_BLOCK, &block, &was);
    const bool made = ::mkdtemp(templ.data()) != nullptr;
    if (made) start_watcher(templ.c_str());
    const int e = errno;
    ::sigprocmask(SIG_SETMASK, &was, nullptr);
    errno = e;
    if (!made) cannot_make_in(in);
    return templ;
}

// The folder of this process, made at its first use.
inline const fs::path& process_folder() {
    static const fs::path dir = watched_folder(environment_folder(), program_invocation_short_name);
    return dir;
}

}  // namespace temp_dir_detail

// A fresh folder <tag>-XXXXXX among the temporary folders of this process, removed with all
// it holds when it dies. When it cannot be made, the test fails with the reason.
class TempDir {
public:
    explicit TempDir(const std::string& tag) {
        const std::filesystem::path& in = temp_dir_detail::process_folder();
        std::string templ = (in / (tag + "-XXXXXX")).string();
        if (::mkdtemp(templ.data()) == nullptr) temp_dir_detail::cannot_make_in(in);
        path_ = templ;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace testing_common
