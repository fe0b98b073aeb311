#pragma once
// The system file "SYSTEM.TESSO": the molecule and its basis as the input generator
// hands them to every later program. One reader and one writer for the whole suite.
//
//   NATOM                                    free-format
//   per atom:      IZ, NSH, x, y, z          (I3,I6,3F20.12), bohr
//   per shell:     L, NPRIM [, n]            (2I6) or, Slater route, (3I6)
//   per primitive: exponent, coefficient     (F24.12,F20.12)
//
// A real that would fill its 20 columns is written with 11 decimals instead, so that a
// blank still parts it from the item before it (the readers read the file free-format).
// The shells stand in file order (the writer's caller groups them by L per atom).
#include <ostream>
#include <string>

#include "support/param.h"
#include "support/textio.h"

namespace support {

inline constexpr int MXATOM = NSHLMX;  // atoms the struct holds (ghost centres included)
inline constexpr int MAXZ = 92;        // largest nuclear charge
inline constexpr int MAXL = 5;         // largest L of a shell (h)

struct SystemAtom {
    int IZ = 0;            // nuclear charge; 0 for a ghost centre
    int NSH = 0;           // shells on the atom
    double XYZ[3] = {};    // position in bohr
    int first_shell = 0;   // 0-based index of its first shell in SystemFile::shell
};

struct SystemShell {
    int L = 0;             // angular momentum, 0 = s
    int NPRIM = 0;         // primitives
    int NQN = 0;           // principal quantum number of a Slater shell (0 when absent)
    int atom = 0;          // 0-based atom index
    int first_prim = 0;    // 0-based index of its first primitive in EXPN/COEF
};

// Atoms, shells and primitives in file order, 0-based. Build it with add_atom,
// add_shell and add_primitive (in file order), which keep the counts. Shells and
// primitives beyond the build limits are counted but not stored (stored() is false),
// so that a program can report the limit with its own message.
struct SystemFile {
    int NATOM = 0;
    int NSHLT = 0;         // shells in the file
    int NPRIMT = 0;        // primitives in the file
    bool SLATER = false;   // shell lines carry the principal quantum number
    SystemAtom atom[MXATOM];
    SystemShell shell[NSHLMX];
    double EXPN[NPRIMX] = {};
    double COEF[NPRIMX] = {};

    void clear();
    void add_atom(int iz, double x, double y, double z);  // with no shells yet
    void add_shell(int L, int nprim, int nqn = 0);         // on the last atom
    void add_primitive(double exponent, double coefficient);  // of the last shell

    // Basis functions: 2L+1 per shell, or (L+1)(L+2)/2 when cartesian. Counted as the
    // shells are added, never overflowing (every count is bounded by the file's size).
    int nbas(bool cartesian = false) const;
    bool stored() const { return NSHLT <= NSHLMX && NPRIMT <= NPRIMX; }

    long long nbas_sph = 0, nbas_cart = 0;
};

// Called while the file is read, so that a program can echo each item as it comes
// (and stop on its own limits) before the next one is read.
class SystemFileEcho {
public:
    virtual ~SystemFileEcho() = default;
    virtual void atom_count(int natom) { (void)natom; }
    // a and s are 1-based; s counts the shells of atom a.
    virtual void atom(int a, const SystemAtom& at) { (void)a, (void)at; }
    virtual void shell(int a, int s, int L, int nprim) { (void)a, (void)s, (void)L, (void)nprim; }
};

// Reads the whole file (free-format, surplus items ignored, a third integer on a shell
// line kept as NQN). A short or malformed file, and every value the writer would
// refuse, end in IoError naming the file, the line, the atom/shell/primitive and the
// limit: atom count 1..MXATOM, charge 0..MAXZ, shell count 0..99999, L 0..MAXL,
// NPRIM 1..99999, coordinates and coefficients that fit F20.12, exponents positive
// and within F24.12 (not printed as zero).
void read_system_file(TextReader& in, SystemFile& sys, SystemFileEcho* echo = nullptr);

// Checks every value against its column (Stop " SYSTEM.TESSO: ... DOES NOT FIT ITS
// COLUMNS" or naming the charge/count), so that the caller can refuse before it
// writes anything.
void check_system_file(const SystemFile& sys);
// The file's text exactly (a stop when shells or primitives were not stored); call
// check_system_file first.
void write_system_file(std::ostream& out, const SystemFile& sys);
// check_system_file, then the file written whole or not at all (IoError).
void write_system_file(const std::string& path, const SystemFile& sys);

}  // namespace support
