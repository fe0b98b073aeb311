// The temporary folders of a test program are removed once it has ended, whether it ended
// normally or was interrupted or killed (an interrupted test run leaves nothing behind).
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>

#include "common/scratch.h"

namespace {

namespace fs = std::filesystem;
using testing_common::RunDir;
using testing_common::write_text;

TEST(TempDirs, RemovedOnceTheProgramHasEndedHoweverItEnded) {
    RunDir root("watched");
    write_text("kept", "a file the program's folder links to");
    for (const int sig : {0, SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGKILL}) {
        SCOPED_TRACE(sig == 0 ? "a normal end" : strsignal(sig));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // a test program as ctest starts it, in the middle of a case with its files
            for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(s, SIG_DFL);
            const fs::path dir = testing_common::temp_dir_detail::watched_folder(root.path(), "program");
            fs::create_directories(dir / "case" / "sub");
            write_text(dir / "case" / "FILE53", std::string(100000, 'x'));
            fs::create_symlink(root.path() / "kept", dir / "case" / "link");  // removed, not followed
            fs::create_directory_symlink(root.path(), dir / "case" / "root");
            (void)!::write(ready[1], "x", 1);
            if (sig != 0) ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char c;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        if (sig != 0) ::kill(pid, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (sig == 0)
            EXPECT_TRUE(WIFEXITED(status));
        else
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
        // the watcher removes the folder soon after
        const auto left = [&] { return std::distance(fs::directory_iterator("."), fs::directory_iterator()); };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (left() > 1 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(left(), 1);
        EXPECT_EQ(testing_common::read_file("kept"), "a file the program's folder links to");
    }
}

// The watcher keeps none of the test's descriptors open (ctest waits for its output pipes to
// close): here the way without close_range, which older C libraries lack.
TEST(TempDirs, DescriptorsClosedWithoutCloseRange) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        for (int fd = 0; fd < 3; ++fd)
            if (::fcntl(fd, F_GETFD) == -1) ::open("/dev/null", O_RDONLY);
        const int a = ::open("/dev/null", O_RDONLY);
        const int high = ::dup2(a, 900);
        int ends[2];
        if (a < 3 || high != 900 || ::pipe(ends) != 0) ::_exit(2);
        testing_common::temp_dir_detail::close_listed_from_3();
        for (int fd : {a, high, ends[0], ends[1]})
            if (::fcntl(fd, F_GETFD) != -1) ::_exit(3);
        for (int fd = 0; fd < 3; ++fd)
            if (::fcntl(fd, F_GETFD) == -1) ::_exit(4);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
