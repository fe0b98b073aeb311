#pragma once
// The run directory holds one route: morvidel, pirnel, kiv_mol, zolk, vastor, each
// reading what the programs before it wrote. Each program declares here, once, the
// result files it writes and the scratch files it may leave, and in its call of
// begin_work the inputs it reads; the frame keeps the directory consistent from these lists:
// - one program at a time (an exclusive lock on ROUTE.LOCK, taken before anything else);
// - what a killed earlier run of the same program left (scratch, "*.part") is removed at
//   start, and so is a link under such a name;
// - a program refuses to start while a run of an earlier program of the route did not
//   complete (its marker "<NAME>.RUNNING" is present): its results may be a mix;
// - begin_work, once the options are accepted: an input that is missing or cannot be read
//   (a link to nothing, a directory, a named pipe, no permission) stops the run before
//   anything of the route is touched; then every earlier result of the program (but the
//   files of a step that an option skips on purpose) and every result of the later
//   programs (out of date from now on) are removed, under the program's marker;
// - a failure after begin_work, SIGINT, SIGTERM, SIGHUP or SIGPIPE removes this run's
//   results, its partial files and its scratch, and the marker (a signal then ends the
//   program as its default action would); an orderly end removes the marker;
// - SIGXFSZ is ignored: a write beyond a file-size limit fails like any other write.
#include <string>
#include <vector>

namespace support {

enum class Program { MORVIDEL, PIRNEL, KIV_MOL, ZOLK, VASTOR };

struct ProgramFiles {
    Program program;
    const char* name;    // the command
    const char* marker;  // present while a run that replaces results is under way
    std::vector<std::string> results;
    std::vector<std::string> scratch;  // "##" stands for each two digits 00 to 99
};

// A file that a run reads: a result of an earlier program, or one of its own that an option
// kept. missing, where given, writes the program's own line for a run without the file and
// stops; without it the run goes on without the file, or names it where it reads it
// (vastor, which removes nothing).
struct Input {
    std::string name;
    void (*missing)() = nullptr;
};

// The programs in the order of the route.
const std::vector<ProgramFiles>& route();
const ProgramFiles& files_of(Program p);
// The scratch names of a program with every "##" spelled out.
std::vector<std::string> scratch_names(const ProgramFiles& f);

inline constexpr const char* LOCK_FILE = "ROUTE.LOCK";

// Runs body as program p in the working directory: the lock, the markers and the clean-up
// around run_program. Returns the exit status.
int run_route_program(Program p, void (*body)());

// Program p has accepted its options and is about to write its results; inputs are every
// file it will read under these options (its options file, read already, aside). Each
// input is checked first: one that is there but cannot be read stops the run naming it
// and the system's reason, a missing one calls its missing, before anything is touched.
// Then its earlier results go, but those named in kept: what a step skipped on purpose
// wrote for the same inputs (pirnel and zolk under NOMONO or NOBIEL). Under
// run_route_program every result of the later programs goes as well, and the run's marker
// is written; outside it (a test calling a program's routine) only the program's own
// results are removed. Where standard input reads one of the files the run would remove
// or write, the run stops naming it before anything is touched.
void begin_work(Program p, const std::vector<Input>& inputs, const std::vector<std::string>& kept = {});

}  // namespace support
