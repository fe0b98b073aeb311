/*
 * Reads, checks and writes the system file. The add_ methods lay the data out flat: each atom
 * records the shell count at the time it is added as its first shell, and each shell records the
 * primitive count as its first primitive, so atoms, shells and primitives must be added in file
 * order. The reader and check_system_file test each value against the same column widths the
 * writer uses. They do this through fits, which formats the value and looks for asterisks. The
 * stream writer expects check_system_file to have passed; the path writer runs the check first.
 */
#include "support/system_file.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "support/format.h"
#include "support/result_file.h"
#include "support/stop.h"

namespace support {

namespace {

// The widest counts a six-column field holds with a blank before them, so that the
// free-format readers do not join them to the item before.
constexpr int MAXCOUNT = 99999;
// -9999 takes five columns with its sign, so an I6 field still leaves a blank before it; only NQN
// may be negative.
constexpr int MINCOUNT = -9999;

// Written with d decimals in w columns, the value reads back: finite, no asterisks.
bool fits(double x, int w, int d) {
    if (!std::isfinite(x)) return false;
    char layout[32];
    std::snprintf(layout, sizeof layout, "(F%d.%d)", w, d);
    // The test relies on an overflowing field coming out as asterisks; e.g. 1.0D+7 under F20.12
    // needs 8+1+12 = 21 columns.
    return format(layout, {x}).find('*') == std::string::npos;
}

// An exponent also has to come out as a positive number, not as zero.
bool exponent_fits(double e) {
    // !(e > 0.0) also refuses NaN, which a plain e <= 0.0 test would let through.
    if (!(e > 0.0) || !fits(e, 24, 12)) return false;
    // A tiny positive exponent rounds to all zeros at 12 decimals; e.g. 1.0D-13 prints as
    // 0.000000000000, which has no digit 1 to 9 and is refused.
    return format("(F24.12)", {e}).find_first_of("123456789") != std::string::npos;
}

std::string num(long long v) { return std::to_string(v); }

// A real in full, for a message.
std::string real(double x) {
    const std::string s = free_line({x});
    return s.substr(s.find_first_not_of(' '));
}

// The layout of a real in a 20-column field after another item: 12 decimals, or 11 where
// 12 would fill all 20 columns (|x| from 1.0D+6, or 1.0D+5 when negative) and leave no
// blank before it. With 11 decimals such a value still carries 17 significant digits, so
// it reads back as the same number.
const char* field20(double x) { return format("(F20.12)", {x})[0] == ' ' ? "F20.12" : "F20.11"; }

}  // namespace

// Only the counts are reset; the arrays keep their old values, which the zero counts hide.
void SystemFile::clear() {
    NATOM = NSHLT = NPRIMT = 0;
    SLATER = false;
    nbas_sph = nbas_cart = 0;
}

void SystemFile::add_atom(int iz, double x, double y, double z) {
    if (NATOM >= MXATOM) io_error("system file: more than " + num(MXATOM) + " atoms");
    SystemAtom& a = atom[NATOM++];
    a.IZ = iz;
    a.NSH = 0;
    a.XYZ[0] = x;
    a.XYZ[1] = y;
    a.XYZ[2] = z;
    // The shells added next belong to this atom, so they start at the current shell count.
    a.first_shell = NSHLT;
}

void SystemFile::add_shell(int L, int nprim, int nqn) {
    if (NATOM == 0) io_error("system file: a shell before the first atom");
    ++atom[NATOM - 1].NSH;
    // Past NSHLMX a shell is counted but not stored, which makes stored() false. The count stops
    // at 2000000000 so the int cannot overflow.
    if (NSHLT < NSHLMX) shell[NSHLT] = {L, nprim, nqn, NATOM - 1, NPRIMT};
    if (NSHLT < 2000000000) ++NSHLT;
    // An L outside 0..MAXL adds no basis functions; e.g. L = 2 adds 5 spherical and 6 cartesian
    // ones.
    if (L >= 0 && L <= MAXL) {
        nbas_sph += 2 * L + 1;
        nbas_cart += (L + 1) * (L + 2) / 2;
    }
}

void SystemFile::add_primitive(double exponent, double coefficient) {
    // As with shells, primitives beyond NPRIMX are only counted, and their count saturates.
    if (NPRIMT < NPRIMX) {
        EXPN[NPRIMT] = exponent;
        COEF[NPRIMT] = coefficient;
    }
    if (NPRIMT < 2000000000) ++NPRIMT;
}

int SystemFile::nbas(bool cartesian) const {
    const long long n = cartesian ? nbas_cart : nbas_sph;
    // Clamped to the same ceiling as the counters, so the cast to int cannot wrap.
    return n > 2000000000LL ? 2000000000 : static_cast<int>(n);
}

void read_system_file(TextReader& in, SystemFile& sys, SystemFileEcho* echo) {
    sys.clear();
    in.bound(SYSTEM_BOUND);
    int natom = 0;
    in.read(natom);
    // The count is echoed before it is checked, so a program can stop on its own limit with its
    // own message.
    if (echo) echo->atom_count(natom);
    if (natom < 1 || natom > MXATOM)
        in.fail(num(natom) + " atoms; the system file holds 1 to " + num(MXATOM));
    for (int a = 1; a <= natom; ++a) {
        int iz = 0, nsh = 0;
        double x[3] = {};
        in.read(iz, nsh, x[0], x[1], x[2]);
        const std::string at = "atom " + num(a);
        if (iz < 0 || iz > MAXZ)
            in.fail(at + " has the nuclear charge " + num(iz) + "; charges go from 0 (ghost) to " +
                    num(MAXZ));
        if (nsh < 0 || nsh > MAXCOUNT)
            in.fail(at + " has " + num(nsh) + " shells; a count goes from 0 to " + num(MAXCOUNT));
        for (int c = 0; c < 3; ++c)
            if (!fits(x[c], 20, 12))
                in.fail(at + ": the coordinate " + "xyz"[c] +
                        " is not a finite number within F20.12 (|x| below 1.0D+7 bohr)");
        sys.add_atom(iz, x[0], x[1], x[2]);
        if (echo) {
            // add_atom leaves NSH at 0, so the echoed copy takes the count just read; the stored
            // NSH grows only as add_shell runs.
            SystemAtom as_read = sys.atom[a - 1];
            as_read.NSH = nsh;
            echo->atom(a, as_read);
        }
        for (int s = 1; s <= nsh; ++s) {
            int L = 0, nprim = 0, nqn = 0;
            in.read(L, nprim);
            // The third integer is taken only from the rest of the same line; without it NQN is 0.
            // SLATER is not set by reading.
            if (!in.more(nqn)) nqn = 0;
            const std::string sh = "shell " + num(s) + " of atom " + num(a);
            if (L < 0 || L > MAXL)
                in.fail(sh + " has L = " + num(L) + "; the suite takes L = 0 to " + num(MAXL));
            if (nprim < 1 || nprim > MAXCOUNT)
                in.fail(sh + " has " + num(nprim) + " primitives; a count goes from 1 to " +
                        num(MAXCOUNT));
            sys.add_shell(L, nprim, nqn);
            if (echo) echo->shell(a, s, L, nprim);
            for (int p = 1; p <= nprim; ++p) {
                double e = 0.0, c = 0.0;
                in.read(e, c);
                const std::string pr = "primitive " + num(p) + " of " + sh;
                if (!exponent_fits(e))
                    in.fail(pr + ": the exponent is not a positive number within F24.12 "
                                 "(from 1.0D-12 to below 1.0D+11)");
                if (!fits(c, 20, 12))
                    in.fail(pr + ": the coefficient is not a finite number within F20.12 "
                                 "(|c| below 1.0D+7)");
                sys.add_primitive(e, c);
            }
        }
    }
}

void check_system_file(const SystemFile& sys) {
    const auto refuse = [](const std::string& what) {
        stop(" SYSTEM.TESSO: " + what + " DOES NOT FIT ITS COLUMNS");
    };
    // stored() comes first, since unstored shells or primitives would let first_shell and
    // first_prim index past the arrays.
    if (!sys.stored()) stop(" SYSTEM.TESSO: MORE SHELLS OR PRIMITIVES THAN THE BUILD LIMITS");
    for (int a = 0; a < sys.NATOM; ++a) {
        const SystemAtom& at = sys.atom[a];
        const std::string atom = "ATOM " + num(a + 1);
        if (at.IZ < 0 || at.IZ > MAXZ)
            stop(" SYSTEM.TESSO: " + atom + " HAS THE NUCLEAR CHARGE " + num(at.IZ) +
                 ", BEYOND 0 TO " + num(MAXZ));
        if (at.NSH > MAXCOUNT) refuse("THE SHELL COUNT OF " + atom);
        for (double x : at.XYZ)
            if (!fits(x, 20, 12)) refuse("THE POSITION OF " + atom);
        for (int k = 1; k <= at.NSH; ++k) {
            const SystemShell& s = sys.shell[at.first_shell + k - 1];
            const std::string shell = "SHELL " + num(k) + " ON " + atom;
            if (s.L < 0 || s.L > MAXL)
                stop(" SYSTEM.TESSO: " + shell + " HAS L = " + num(s.L) + ", BEYOND 0 TO " + num(MAXL));
            // NQN alone may be negative, down to MINCOUNT, because (3I6) still leaves it a blank.
            if (s.NPRIM < 1 || s.NPRIM > MAXCOUNT || s.NQN < MINCOUNT || s.NQN > MAXCOUNT)
                refuse("A COUNT OF " + shell);
            for (int p = s.first_prim; p < s.first_prim + s.NPRIM; ++p) {
                // This test refuses non-positive, non-finite or oversized values. A positive
                // exponent that passes it but prints as zero reaches the next test, which gives
                // its own message.
                if (!(sys.EXPN[p] > 0.0) || !fits(sys.EXPN[p], 24, 12) || !fits(sys.COEF[p], 20, 12))
                    stop(" SYSTEM.TESSO: AN EXPONENT OR COEFFICIENT OF " + shell + " DOES NOT FIT ITS COLUMNS",
                         "the primitive of exponent " + real(sys.EXPN[p]) + " on atom " + num(a + 1) +
                             " has the normalised coefficient " + real(sys.COEF[p]) +
                             "; the system file holds exponents below 1.0D+11 and coefficients above "
                             "-1.0D+6 and below 1.0D+7");
                if (!exponent_fits(sys.EXPN[p]))
                    stop(" SYSTEM.TESSO: AN EXPONENT OF " + shell +
                         " IS TOO SMALL FOR ITS COLUMNS (BELOW 1.0D-12)");
            }
        }
    }
}

void write_system_file(std::ostream& out, const SystemFile& sys) {
    if (!sys.stored()) stop(" SYSTEM.TESSO: MORE SHELLS OR PRIMITIVES THAN THE BUILD LIMITS");
    write_free(out, {sys.NATOM});
    for (int a = 0; a < sys.NATOM; ++a) {
        const SystemAtom& at = sys.atom[a];
        // Each coordinate gets its layout on its own; e.g. 1234567.5 fills all 20 columns at 12
        // decimals and so is written as F20.11.
        const std::string atom_layout = std::string("(I3,I6,") + field20(at.XYZ[0]) + ',' +
                                        field20(at.XYZ[1]) + ',' + field20(at.XYZ[2]) + ')';
        write_format(out, atom_layout, {at.IZ, at.NSH, at.XYZ[0], at.XYZ[1], at.XYZ[2]});
        for (int k = 0; k < at.NSH; ++k) {
            const SystemShell& s = sys.shell[at.first_shell + k];
            // Only the Slater route writes NQN; otherwise the shell line carries just L and NPRIM.
            if (sys.SLATER)
                write_format(out, "(3I6)", {s.L, s.NPRIM, s.NQN});
            else
                write_format(out, "(2I6)", {s.L, s.NPRIM});
            // the exponent starts the line: it may fill its 24 columns
            for (int p = s.first_prim; p < s.first_prim + s.NPRIM; ++p)
                write_format(out, std::string("(F24.12,") + field20(sys.COEF[p]) + ')',
                             {sys.EXPN[p], sys.COEF[p]});
        }
    }
}

void write_system_file(const std::string& path, const SystemFile& sys) {
    // The check runs before the ResultFile is made, so a refusal stops before anything is written.
    // commit follows only once the whole text has gone out.
    check_system_file(sys);
    ResultFile f(path);
    write_system_file(f.out(), sys);
    f.commit();
}

}  // namespace support
