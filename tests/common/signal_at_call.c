// Preloaded into a program of the suite (LD_PRELOAD) by the tests of interrupted runs. It
// counts the calls by which a program changes its files (a file opened for writing, a write,
// a close, a rename, an unlink, a truncation) and sends the program the signal SUITE_SIGNAL
// right after call number SUITE_SIGNAL_AT (0: before the program starts), so that a test
// can end a run at each of its steps in turn. With SUITE_SIGNAL_COUNT naming a file, the
// number of such calls of a run is written there when it ends.
#undef _FORTIFY_SOURCE
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

static long at = -1;
static long count = 0;
static int sig = SIGTERM;
static int sent = 0;
static const char* count_file = NULL;

__attribute__((constructor)) static void start(void) {
    const char* s;
    if ((s = getenv("SUITE_SIGNAL_AT")) != NULL) at = atol(s);
    if ((s = getenv("SUITE_SIGNAL")) != NULL) sig = atoi(s);
    count_file = getenv("SUITE_SIGNAL_COUNT");
    if (at == 0) {
        sent = 1;
        kill(getpid(), sig);
    }
}

__attribute__((destructor)) static void end(void) {
    if (count_file == NULL) return;
    // straight to the system: these calls count nothing
    const int fd = (int)syscall(SYS_openat, AT_FDCWD, count_file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char text[32];
    const int n = snprintf(text, sizeof text, "%ld\n", count);
    syscall(SYS_write, fd, text, n);
    syscall(SYS_close, fd);
}

// After each counted call.
static void step(void) {
    if (sent) return;
    if (++count == at) {
        sent = 1;
        kill(getpid(), sig);
    }
}

static int writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

#define REAL(name) \
    static __typeof__(name)* real = NULL; \
    if (real == NULL) real = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

#define COUNTED(name, ...)           \
    REAL(name);                      \
    __typeof__(real(__VA_ARGS__)) r = real(__VA_ARGS__); \
    step();                          \
    return r

#define OPEN(name, ...)                                                   \
    mode_t mode = 0;                                                      \
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {                           \
        va_list rest;                                                     \
        va_start(rest, flags);                                            \
        mode = (mode_t)va_arg(rest, int);                                 \
        va_end(rest);                                                     \
    }                                                                     \
    REAL(name);                                                           \
    const int r = real(__VA_ARGS__, mode);                                \
    if (writes(flags)) step();                                            \
    return r

int open(const char* path, int flags, ...) { OPEN(open, path, flags); }
int open64(const char* path, int flags, ...) { OPEN(open64, path, flags); }
int openat(int dir, const char* path, int flags, ...) { OPEN(openat, dir, path, flags); }
ssize_t write(int fd, const void* data, size_t n) { COUNTED(write, fd, data, n); }
ssize_t writev(int fd, const struct iovec* iov, int n) { COUNTED(writev, fd, iov, n); }
ssize_t pwrite(int fd, const void* data, size_t n, off_t offset) { COUNTED(pwrite, fd, data, n, offset); }
ssize_t pwrite64(int fd, const void* data, size_t n, off64_t offset) { COUNTED(pwrite64, fd, data, n, offset); }
int close(int fd) { COUNTED(close, fd); }
int rename(const char* from, const char* to) { COUNTED(rename, from, to); }
int unlink(const char* path) { COUNTED(unlink, path); }
int remove(const char* path) { COUNTED(remove, path); }
int ftruncate(int fd, off_t length) { COUNTED(ftruncate, fd, length); }
