#include "support/run_dir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "support/frame.h"
#include "support/result_file.h"
#include "support/stop.h"
#include "support/textio.h"

namespace support {

const std::vector<ProgramFiles>& route() {
    static const std::vector<ProgramFiles> programs = {
        {Program::MORVIDEL, "morvidel", "MORVIDEL.RUNNING",
         {"SYSTEM.TESSO", "GUESS", "script_tesso", "DALTON.INP", "MOLECULE.INP", "script_dalton", "SMILES.input",
          "script_smiles", "GAMESS.inp", "gamess_script", "MOLPRO.inp", "MOLDFT.inp", "molpro_script",
          "Gaussian.inp", "gaussian_script"},
         {"SYSTEM.TESSO.TMP"}},
        {Program::PIRNEL, "pirnel", "PIRNEL.RUNNING",
         {"OVERLAP", "HAMILTO", "KINETIC", "DIPOL_X", "DIPOL_Y", "DIPOL_Z", "FILE04", "AOTWOINT_FORMATTED"},
         {}},
        {Program::KIV_MOL, "kiv_mol", "KIV_MOL.RUNNING", {"VECTOR", "FOCK"}, {}},
        {Program::ZOLK, "zolk", "ZOLK.RUNNING",
         {"ENUC", "FOCK.MO", "OVERLAP.MO", "KINETIC.MO", "HAMILTO.MO", "CORR.INPDAT", "FILE53",
          "MOTWO_FORMATTED"},
         // the bucket files of each sort level, the AO sort and the direct path's file
         {"SRTCD_##.TMP", "SRTCD2##.TMP", "SRTCD3##.TMP", "SRTCD4##.TMP", "SRTCD5##.TMP", "SRTIJ_##.TMP",
          "SRTIJ2##.TMP", "SRTIJ3##.TMP", "SRTIJ4##.TMP", "SRTIJ5##.TMP", "AO_SRT.TMP", "DAFILE.TMP"}},
        {Program::VASTOR, "vastor", "VASTOR.RUNNING", {}, {"OOOO", "OOVV", "VVVV"}},
    };
    return programs;
}

const ProgramFiles& files_of(Program p) { return route()[static_cast<size_t>(p)]; }

std::vector<std::string> scratch_names(const ProgramFiles& f) {
    std::vector<std::string> names;
    for (const std::string& s : f.scratch) {
        const size_t at = s.find("##");
        if (at == std::string::npos) {
            names.push_back(s);
            continue;
        }
        for (int n = 0; n < 100; ++n) {
            std::string name = s;
            name[at] = static_cast<char>('0' + n / 10);
            name[at + 1] = static_cast<char>('0' + n % 10);
            names.push_back(name);
        }
    }
    return names;
}

namespace {

// The run in progress. The signal handler reads it: every list is complete before the
// flag that lets the handler use it is set, and is not changed afterwards.
struct RunState {
    const ProgramFiles* program = nullptr;
    std::vector<std::string> leftovers;  // scratch names and the "*.part" of every result
    std::vector<std::string> writes;     // the results this run may write, once begun
    volatile std::sig_atomic_t begun = 0;
    volatile std::sig_atomic_t marked = 0;  // the marker is this run's
    bool left = false;                      // the run has ended, its files settled
};

RunState CURRENT;

// Ctrl-C, a kill, a terminal closed or a connection lost, the reader of the listing gone
// (a pipe into head).
constexpr int HANDLED[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

std::string upper(const char* name) {
    std::string s(name);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Any entry of that name, a link to nothing included.
bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

void unlink_all(const std::vector<std::string>& names) {
    for (const std::string& n : names) ::unlink(n.c_str());
}

// Removes files this run made, their space freed at once even where the program still
// holds one open (an integral file on a channel of static storage): a regular file with
// no other name is emptied first. On a full disk the line of the failure then finds room.
void discard_all(const std::vector<std::string>& names) {
    for (const std::string& n : names) {
        const int fd = ::open(n.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st;
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) (void)!::ftruncate(fd, 0);
            ::close(fd);
        }
        ::unlink(n.c_str());
    }
}

extern "C" void on_signal(int sig) {
    for (const std::string& n : CURRENT.leftovers) ::unlink(n.c_str());
    if (CURRENT.begun)
        for (const std::string& n : CURRENT.writes) ::unlink(n.c_str());
    if (CURRENT.marked) ::unlink(CURRENT.program->marker);
    ::unlink(LOCK_FILE);
    // End by the signal itself, not by an exit status: a shell running the program in a
    // loop or a script then stops as well.
    ::signal(sig, SIG_DFL);
    sigset_t now;
    sigemptyset(&now);
    sigaddset(&now, sig);
    ::sigprocmask(SIG_UNBLOCK, &now, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

// The handled signals held back while the files of the run and what the handler knows of
// them change together (the lock taken and the handler set, the marker made and noted, the
// run settled): one that comes meanwhile is taken once they agree again.
class HeldSignals {
public:
    HeldSignals() {
        sigset_t held;
        sigemptyset(&held);
        for (const int sig : HANDLED) sigaddset(&held, sig);
        ::sigprocmask(SIG_BLOCK, &held, &was_);
    }
    ~HeldSignals() { ::sigprocmask(SIG_SETMASK, &was_, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t was_;
};

// The lock file, held until the run ends and removed then. A lock taken on a file that
// its holder removed meanwhile is taken again on the file of that name. The lock file is
// never opened through a link: no program of the suite makes one, so a link (or another
// entry that is neither a file nor a directory) under its name is removed.
int take_lock(const ProgramFiles& f) {
    for (;;) {
        struct stat st;
        if (::lstat(LOCK_FILE, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) &&
            ::unlink(LOCK_FILE) != 0 && errno != ENOENT) {
            std::cerr << " I/O ERROR: " << LOCK_FILE << " in the run directory is not a file and cannot be removed ("
                      << std::strerror(errno) << ")\n";
            return 2;
        }
        int fd = ::open(LOCK_FILE, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EACCES) {
            // the lock file of another user of the directory, left by a run killed outright:
            // locked through a descriptor for reading
            fd = ::open(LOCK_FILE, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT) errno = EACCES;  // none, and none can be made
        }
        if (fd < 0 && errno == ELOOP) continue;  // a link put there meanwhile
        if (fd < 0) {
            std::cerr << " I/O ERROR: the lock file " << LOCK_FILE << " cannot be created in the run directory ("
                      << std::strerror(errno) << ")\n";
            return 2;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            if (err != EWOULDBLOCK) {
                std::cerr << " I/O ERROR: the lock file " << LOCK_FILE << " in the run directory cannot be locked ("
                          << std::strerror(err) << ")\n";
                return 2;
            }
            std::cerr << " " << upper(f.name) << " NOT STARTED: another program of the suite is running in this "
                      << "directory (it holds " << LOCK_FILE << "); run one program at a time\n";
            return 1;
        }
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && ::stat(LOCK_FILE, &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev)
            return 0;
        ::close(fd);
    }
}

// Standard input may read a file of the route (the molecule kept as MOLECULE.INP, or under
// another case of that name on a file system that ignores case, or a leftover "*.part"): the
// name among the lists that standard input reads, empty when none. A run never removes or
// replaces that file.
std::string standard_input_among(const std::vector<const std::vector<std::string>*>& lists) {
    struct stat in;
    if (::fstat(STDIN_FILENO, &in) != 0 || !S_ISREG(in.st_mode)) return "";
    for (const std::vector<std::string>* names : lists)
        for (const std::string& n : *names) {
            struct stat st;
            if (::lstat(n.c_str(), &st) == 0 && st.st_dev == in.st_dev && st.st_ino == in.st_ino) return n;
        }
    return "";
}

std::string keep_input_reason(const ProgramFiles& f, const std::string& name) {
    return "standard input reads " + name + ", a file that this run of " + f.name +
           " would remove or replace: give that input under another name";
}

// 0 when the run may start; otherwise the exit status, its reason on standard error.
int enter(const ProgramFiles& f) {
    // the names are spelled out before the lock: a shortage here leaves nothing behind
    std::vector<std::string> leftovers = scratch_names(f);
    for (const std::string& r : f.results) leftovers.push_back(r + ".part");
    // from the lock on, a signal finds the handler that removes it
    const HeldSignals held;
    if (const int refused = take_lock(f); refused != 0) return refused;
    for (const ProgramFiles& e : route()) {
        if (e.program == f.program) break;
        if (exists(e.marker)) {
            std::cerr << " " << upper(f.name) << " NOT STARTED: the last run of " << e.name
                      << " in this directory did not complete (" << e.marker
                      << " is present), its files may not belong together: run " << e.name << " again\n";
            ::unlink(LOCK_FILE);  // still held
            return 1;
        }
    }
    if (const std::string in = standard_input_among({&leftovers}); !in.empty()) {
        std::cerr << " " << upper(f.name) << " NOT STARTED: " << keep_input_reason(f, in) << '\n';
        ::unlink(LOCK_FILE);  // still held
        return 1;
    }
    CURRENT = RunState{};
    CURRENT.program = &f;
    CURRENT.leftovers = std::move(leftovers);
    // what a killed run left, and links under these names; a directory stays (unlink
    // leaves it), and the run then names it when it cannot create its file
    unlink_all(CURRENT.leftovers);
    // beyond a file-size limit (batch systems) a write fails and takes the I/O error path
    ::signal(SIGXFSZ, SIG_IGN);

    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    for (const int sig : HANDLED) {
        // a signal the caller ignores (a background job of a script, nohup) stays ignored
        struct sigaction was;
        if (::sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &sa, nullptr);
    }
    return 0;
}

// Once, when the run has ended.
void leave(bool failed) {
    if (CURRENT.left) return;
    CURRENT.left = true;
    // a signal now would find half the files of a failed run removed and the marker gone
    const HeldSignals held;
    // from here a signal must not take the results of a complete run
    const bool begun = CURRENT.begun;
    CURRENT.begun = 0;
    if (failed) {
        discard_all(CURRENT.leftovers);
        discard_all(written_result_files());
        remove_written_result_files();
        if (begun) discard_all(CURRENT.writes);
    }
    if (CURRENT.marked) ::unlink(CURRENT.program->marker);
    CURRENT.marked = 0;
    for (const int sig : HANDLED) {
        struct sigaction was;
        if (::sigaction(sig, nullptr, &was) == 0 && was.sa_handler == on_signal) ::signal(sig, SIG_DFL);
    }
    ::unlink(LOCK_FILE);  // still held: the lock ends when the process does
}

// Room for the frame's lists. Where even this much is refused, the runtime's reserve for
// throwing an exception (taken at start-up) is missing as well: a throw would abort.
constexpr size_t FRAME_ROOM = size_t(256) << 10;

// The stack the deepest routines take (the integral kernels, some 150 kB), mapped at start:
// under an address-space limit a stack that cannot grow later ends the program by
// SIGSEGV, where a shortage at start is the clean stop.
constexpr size_t STACK_ROOM = size_t(256) << 10;

[[gnu::noinline]] void grow_stack() {
    volatile char room[STACK_ROOM];
    for (size_t k = STACK_ROOM; k > 0; k -= 4096) room[k - 1] = 0;
    (void)room[0];
}

// The line of a shortage, written without allocating: there may be no room at all.
int out_of_memory(Program p) {
    static constexpr const char* NAMES[] = {"MORVIDEL", "PIRNEL", "KIV_MOL", "ZOLK", "VASTOR"};
    for (const char* s : {" OUT OF MEMORY -- ", NAMES[static_cast<size_t>(p)], " STOPPED\n"})
        (void)!::write(2, s, std::strlen(s));
    return 3;
}

}  // namespace

int run_route_program(Program p, void (*body)()) {
    // just above the program's own size: no room to start, and none to throw from
    void* room = std::malloc(FRAME_ROOM + STACK_ROOM);
    if (room == nullptr) return out_of_memory(p);
    std::free(room);  // the stack takes its part
    grow_stack();
    const ProgramFiles* f = nullptr;
    try {
        listing_to_standard_output();
        f = &files_of(p);
        if (const int refused = enter(*f); refused != 0) return refused;
    } catch (const std::bad_alloc&) {  // nothing touched yet
        return out_of_memory(p);
    }
    try {
        return run_program(body, upper(f->name), leave);
    } catch (const std::bad_alloc&) {  // no room left for the stop's own line
        leave(true);
        return out_of_memory(p);
    }
}

void begin_work(Program p, const std::vector<Input>& inputs, const std::vector<std::string>& kept) {
    // a typo in a file name costs no earlier result
    for (const Input& in : inputs)
        if (!input_present(in.name) && in.missing != nullptr) in.missing();
    std::vector<std::string> writes;
    for (const std::string& r : files_of(p).results)
        if (std::find(kept.begin(), kept.end(), r) == kept.end()) writes.push_back(r);
    const std::vector<std::string> marker = {files_of(p).marker};
    std::vector<const std::vector<std::string>*> touched = {&writes, &marker, &CURRENT.leftovers};
    for (const ProgramFiles& e : route())
        if (e.program > p) touched.push_back(&e.results);
    if (const std::string in = standard_input_among(touched); !in.empty())
        stop("", keep_input_reason(files_of(p), in));
    if (CURRENT.program == nullptr) {
        remove_files(writes);
        return;
    }
    CURRENT.writes = std::move(writes);
    {
        // a marker made is a marker the handler removes
        const HeldSignals held;
        const int fd = create_new(CURRENT.program->marker);
        if (fd < 0)
            io_error(std::string("cannot create the file ") + CURRENT.program->marker + " (" + std::strerror(errno) +
                     ")");
        ::close(fd);
        CURRENT.marked = 1;
        CURRENT.begun = 1;
    }
    remove_files(CURRENT.writes);
    bool later = false;
    for (const ProgramFiles& e : route()) {
        if (later) remove_files(e.results);
        later = later || e.program == CURRENT.program->program;
    }
}

}  // namespace support
