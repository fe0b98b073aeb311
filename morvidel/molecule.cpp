// Molecule and Gaussian basis from standard input; normalisation of contracted shells.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

#include "morvidel/morvidel.h"
#include "support/format.h"
#include "support/frame.h"
#include "support/stop.h"

namespace morvidel {

namespace {

using support::write_format;
using support::write_free;

// Atom of shell S (1-based, over the molecule) and the shell's number on that atom,
// from the shell counts of the atoms read so far.
void locate_shell(int s, int& atom, int& on_atom) {
    // first is the molecule-wide number of the current atom's first shell; with NSH = 2, 3 and S =
    // 4, atom 1 fails 4 < 1 + 2, first becomes 3, atom 2 passes 4 < 3 + 3, so ON_ATOM = 4 - 3 + 1
    // = 2.
    int first = 1;
    // Only atoms up to NATOM are searched, so while the reader is still working the count must
    // already include the atom whose shell is being located.
    for (atom = 1; atom <= MOL.NATOM; ++atom) {
        if (s < first + MOL.NSH[atom]) break;
        first += MOL.NSH[atom];
    }
    on_atom = s - first + 1;
}

// %.6G keeps six significant digits and switches to exponent form for very large or small values,
// so a tiny exponent prints as 1E-300 rather than a row of zeros.
std::string number(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6G", x);
    return buf;
}

}  // namespace

// The program name handed on is always "morvidel"; WHAT and AT are joined into one location text
// such as "shells at shell 3 of atom 2".
std::string beyond_limit(int count, const char* what, const std::string& at, int limit) {
    return support::beyond_limit(count, std::string(what) + " at " + at, "morvidel", limit);
}

// The largest accepted L is LMAX - 1; its shell letter is taken from SHLLET and lower-cased for
// the message.
std::string too_high(int l, const std::string& at) {
    return "L = " + std::to_string(l) + " at " + at + "; morvidel takes at most L = " + std::to_string(LMAX - 1) +
           " (" + static_cast<char>(std::tolower(SHLLET[LMAX - 1])) + " functions)";
}

namespace {

// Leading and trailing blanks let callers append the message text directly, giving e.g. " ATOM 2,
// SHELL 3: EXPONENT ...".
std::string where(int atom, int shell_on_atom) {
    return " ATOM " + std::to_string(atom) + ", SHELL " + std::to_string(shell_on_atom) + ": ";
}

}  // namespace

// Both tables are 1-based: FACT[k] = (k-1)! up to 9!, DFACT[k] = (k-1)!!; e.g. DFACT[5] = 4 *
// DFACT[3] = 4 * 2 = 8 = 4!!, and DFACT[8] = 7!! = 105. Index 0 is never set.
void FACTAB() {
    double* f = FAC.FACT;
    double* df = FAC.DFACT;
    f[1] = f[2] = df[1] = df[2] = 1.0;
    for (int k = 3; k <= 8; ++k) df[k] = (k - 1) * df[k - 2];
    for (int k = 3; k <= 10; ++k) f[k] = (k - 1) * f[k - 1];
}

void NORMSH(int& ISHELL, int& IFIRST) {
    const int l = MOL.LSH[ISHELL];
    const int n = MOL.NPRIM[ISHELL];
    // Offsetting by IFIRST - 1 lets a[1..n] and c[1..n] address this shell's entries
    // EXPN[IFIRST..IFIRST+n-1] and COEF likewise, so the coefficients are rewritten in place.
    double* a = MOL.EXPN + IFIRST - 1;  // a[1..n]
    double* c = MOL.COEF + IFIRST - 1;
    const double pi = 2.0 * std::acos(0.0);
    const double e = l + 1.5;
    // x^L exp(-a r^2) has the norm 1 / sqrt((2a)^(L+1.5) 2^L / (pi^1.5 (2L-1)!!)).
    const double dfact = l == 0 ? 1.0 : FAC.DFACT[2 * l];
    // norm_l is the L-dependent factor of the squared primitive norm, 2^L / (pi^1.5 (2L-1)!!);
    // dfact above reads (2L-1)!! from DFACT[2L], e.g. 3!! = 3 for a d shell, and takes (-1)!! = 1
    // for L = 0 because FACTAB never sets index 0.
    const double norm_l = std::pow(2.0, l) / (std::pow(pi, 1.5) * dfact);

    // An exponent or coefficient far outside any basis set can overflow the constants.
    auto refuse_unless_finite = [&](double x) {
        // Infinity and NaN both fail isfinite, so a NaN from adding infinities of opposite sign is
        // refused too; the shell is located only on failure, since that needs a walk over the
        // atoms.
        if (std::isfinite(x)) return;
        int atom = 0, on_atom = 0;
        locate_shell(ISHELL, atom, on_atom);
        support::stop(where(atom, on_atom) +
                      "NORMALISATION OVERFLOWS: EXPONENTS OR COEFFICIENTS OUT OF RANGE");
    };

    // A lone primitive's input coefficient is ignored: it becomes the primitive's own norm
    // sqrt((2a)^(L+1.5) norm_l); for L = 0 and a = 0.5 that is pi^-0.75, about 0.4238.
    if (n == 1) {
        c[1] = std::sqrt(std::pow(2.0 * a[1], e) * norm_l);
        refuse_unless_finite(c[1]);
        return;
    }
    // s is the self-overlap of the contraction over normalised primitives: two of them overlap by
    // (2a_i)^(e/2) (2a_j)^(e/2) / (a_i + a_j)^e, which is 1 when the exponents are equal, so two
    // coefficients of 1 on one exponent give s = 4.
    double s = 0.0;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            s += c[i] * c[j] * std::pow(2.0 * a[i], e / 2.0) * std::pow(2.0 * a[j], e / 2.0) /
                 std::pow(a[i] + a[j], e);
    // Checked before the sign test so that an infinite or NaN sum gets the overflow message rather
    // than the self-overlap one.
    refuse_unless_finite(s);
    // Written as !(s > 0) so that zero, reached when every coefficient is zero, stops before the
    // division by its root.
    if (!(s > 0.0)) {
        int atom = 0, on_atom = 0;
        locate_shell(ISHELL, atom, on_atom);
        support::stop(where(atom, on_atom) + "SELF-OVERLAP OF THE CONTRACTION IS " +
                      number(s) +
                      ", CANNOT NORMALISE (ARE ALL COEFFICIENTS ZERO?)");
    }
    const double root = std::sqrt(s);
    // After dividing by sqrt(s) the contraction's self-overlap is 1; the stored coefficients stay
    // those of normalised primitives.
    for (int i = 1; i <= n; ++i) c[i] = c[i] / root;
    // The second value scales each coefficient by (2a)^(e/2) / pi^0.75, which for L = 0 is the s
    // primitive's norm (2a/pi)^0.75.
    for (int i = 1; i <= n; ++i)
        write_free(std::cout, {" new coefficients : ", c[i],
                               c[i] * std::pow(2.0 * a[i], e / 2.0) / std::pow(pi, 0.75)});
}

void RDMOLG() {
    Molecule& m = MOL;
    support::TextReader& in = molecule_input();

    write_free(std::cout, {" READING INFORMATION ON MOLECULE"});
    int natom = 0;
    in.read(natom);
    if (natom < 0)
        support::stop(" NUMBER OF ATOMS " + std::to_string(natom) + " IS NEGATIVE");
    // The bound is checked before the atom loop, so no per-atom array of MOL is indexed past
    // NATMX.
    if (natom > NATMX)
        support::stop(" TOO MANY ATOMS: " + std::to_string(natom) + ", THE MAXIMUM IS " +
                      std::to_string(NATMX) + " (NATMX)");
    m.NATOM = 0;  // grows atom by atom, so that a stop can name the shell
    // The counters are cleared here because every shell and primitive below is appended at NSHL +
    // 1 and NPRTOT + 1.
    m.NSHL = m.NBAS = m.NPRTOT = m.LLMAX = 0;
    // P accumulates the nuclear-charge-weighted sum of the coordinates in bohr; it is not divided
    // by the total charge.
    m.P[1] = m.P[2] = m.P[3] = 0.0;
    for (int l = 1; l <= LMAX; ++l) m.NSHLL[l] = 0;

    for (int i = 1; i <= natom; ++i) {
        // Raising NATOM and setting NSH[i] before the shells are read lets locate_shell count this
        // atom when NORMSH stops.
        m.NATOM = i;
        m.LMAXAT[i] = 0;
        m.NSH[i] = 0;
        for (int l = 1; l <= LMAX; ++l) m.NSHAL[i][l] = m.NPRAL[i][l] = 0;
        int iz = 0, nsh = 0;
        double x[4] = {};
        // x[0] stays unused so the coordinates sit at 1..3 like XYZ[i][1..3].
        in.read(iz, nsh, x[1], x[2], x[3]);
        // The range keeps ELSYMB[iz] and ELMARK[iz] inside their tables.
        if (iz < 0 || iz > NELEM - 1)
            support::stop(" ATOM " + std::to_string(i) + ": NUCLEAR CHARGE " +
                          std::to_string(iz) + " IS OUTSIDE THE RANGE 0 TO " +
                          std::to_string(NELEM - 1));
        if (nsh < 0)
            support::stop(" ATOM " + std::to_string(i) + ": NUMBER OF SHELLS " +
                          std::to_string(nsh) + " IS NEGATIVE");
        m.IZ[i] = iz;
        m.NSH[i] = nsh;
        for (int k = 1; k <= 3; ++k) {
            // Dividing by BOHR turns input angstrom into bohr; the listing multiplies back for its
            // angstrom line.
            if (OPT.ANGSTR) x[k] /= m.BOHR;
            m.XYZ[i][k] = x[k];
            m.P[k] += iz * x[k];
        }
        // ELMARK[iz] is cleared for each element present, ready for the per-element atom counts of
        // the package writers.
        m.ELMARK[iz] = 0;

        std::cout << "\n";
        write_format(std::cout, "(' ATOM ',I3,' : ',A2,' AT ',3F12.6,' (A.U.)')",
                     {i, ELSYMB[iz], x[1], x[2], x[3]});
        write_format(std::cout, "(18X,3F12.6,' (ANGSTROM)')",
                     {x[1] * m.BOHR, x[2] * m.BOHR, x[3] * m.BOHR});
        std::cout << "\n";

        for (int k = 1; k <= nsh; ++k) {
            // NSHL is raised before the check, so the stop reports the first count past the limit,
            // NSHLMX + 1.
            ++m.NSHL;
            if (m.NSHL > NSHLMX) {
                write_free(std::cout, {" NSHL = ", m.NSHL, "; THIS IS BEYOND MAXIMUM OF ", NSHLMX});
                support::stop(" TOO MANY SHELLS, INCREASE NSHLMX ",
                              beyond_limit(m.NSHL, "shells", "shell " + std::to_string(k) + " of atom " +
                                                                 std::to_string(i), NSHLMX));
            }
            const int s = m.NSHL;
            int l = 0, nprim = 0;
            in.read(l, nprim);
            // L and the primitive count are stored before they are checked; a bad value ends the
            // run at the stops below.
            m.LSH[s] = l;
            m.NPRIM[s] = nprim;
            if (l >= LMAX) {  // L + 1 > LMAX, without overflow for the largest L
                write_free(std::cout, {" ILL = ", static_cast<long long>(l) + 1,
                                       "; THIS IS BEYOND MAXIMUM OF ", LMAX});
                support::stop(" LMAX TOO HIGH ", too_high(l, "shell " + std::to_string(k) + " of atom " +
                                                                std::to_string(i)));
            }
            if (l < 0)
                support::stop(where(i, k) + "ANGULAR MOMENTUM L = " + std::to_string(l) +
                              " IS NEGATIVE");
            if (nprim < 1)
                support::stop(where(i, k) + "NUMBER OF PRIMITIVES " + std::to_string(nprim) +
                              " IS BELOW 1");
            // LLMAX counts L values (highest L + 1), while LMAXAT[i] holds the highest L itself.
            m.LLMAX = std::max(m.LLMAX, l + 1);
            m.LMAXAT[i] = std::max(m.LMAXAT[i], l);
            // A shell adds NCARTL[L] Cartesian functions with SIXD, otherwise 2L + 1 spherical
            // ones, e.g. 5 for a d shell.
            m.NBAS += OPT.SIXD ? NCARTL[l] : 2 * l + 1;
            write_format(std::cout, "(1X,A1,'-SHELL WITH ',I3,' PRIMITIVES: ')",
                         {std::string(1, SHLLET[l]), nprim});

            // The per-L tables are indexed by L + 1; NPRML[L+1][n] records the primitive count of
            // the n-th shell of that L in reading order.
            ++m.NSHLL[l + 1];
            m.NPRML[l + 1][m.NSHLL[l + 1]] = nprim;
            ++m.NSHAL[i][l + 1];
            m.NPRAL[i][l + 1] += nprim;

            // first marks where this shell's primitives start in EXPN and COEF; NORMSH and the
            // print below use it once all of them are read.
            int first = m.NPRTOT + 1;
            for (int p = 1; p <= nprim; ++p) {
                ++m.NPRTOT;
                // Checked before the read, so EXPN and COEF are never written past NPRIMX.
                if (m.NPRTOT > NPRIMX)
                    support::stop(" TOO MANY PRIMITIVES, ADJUST NPRIMX",
                                  beyond_limit(m.NPRTOT, "primitives",
                                               "primitive " + std::to_string(p) + " of shell " +
                                                   std::to_string(k) + " of atom " + std::to_string(i),
                                               NPRIMX));
                in.read(m.EXPN[m.NPRTOT], m.COEF[m.NPRTOT]);
                // The negated test also refuses NaN; positive exponents keep 2a and a_i + a_j
                // positive in NORMSH's powers.
                if (!(m.EXPN[m.NPRTOT] > 0.0))
                    support::stop(where(i, k) + "EXPONENT " +
                                  number(m.EXPN[m.NPRTOT]) +
                                  " OF PRIMITIVE " + std::to_string(p) + " IS NOT POSITIVE");
            }
            // NORMSH rewrites COEF[first..NPRTOT] in place and may stop on overflow or a zero
            // self-overlap.
            NORMSH(m.NSHL, first);
            for (int p = first; p <= m.NPRTOT; ++p)
                write_format(std::cout, "('    EXPONENT ',F20.12,'  COEFFICIENT ',F20.12)",
                             {m.EXPN[p], m.COEF[p]});
        }
    }

    std::cout << "\n";
    write_free(std::cout, {" CHARGE OF THE MOLECULE: ", m.CHARGE});
    int zsum = 0;
    for (int i = 1; i <= m.NATOM; ++i) zsum += m.IZ[i];
    // Any charge the keyword block accepts, without overflow of the electron count.
    const long long nelec = static_cast<long long>(zsum) - m.CHARGE;
    std::cout << "\n";
    write_free(std::cout, {" TOTAL NUMBER OF ELECTRONS IN THE MOLECULE:", nelec});
    std::cout << "\n";
    // A charge above the sum of the nuclear charges, e.g. charge 3 with zsum 2, gives a negative
    // count and stops.
    if (nelec < 0)
        support::stop(" NUMBER OF ELECTRONS " + std::to_string(nelec) +
                      " IS NEGATIVE: THE CHARGE " + std::to_string(m.CHARGE) +
                      " EXCEEDS THE SUM OF THE NUCLEAR CHARGES " + std::to_string(zsum));
    // The bound keeps the int conversion below exact.
    if (nelec > INT32_MAX)
        support::stop(" NUMBER OF ELECTRONS " + std::to_string(nelec) + " IS BEYOND " +
                      std::to_string(INT32_MAX) + ": THE CHARGE " + std::to_string(m.CHARGE) +
                      " IS TOO NEGATIVE");
    m.NELEC = static_cast<int>(nelec);
    // Only even counts pass, so NOCC = NELEC / 2 doubly occupied orbitals account for every
    // electron.
    if (m.NELEC % 2 == 1)
        support::stop(" NO OPEN SHELLS ALLOWED FOR THE MOMENT ?",
                      "odd electron count " + std::to_string(nelec) + " (nuclear charges " +
                          std::to_string(zsum) + ", charge " + std::to_string(m.CHARGE) +
                          "): the suite treats closed shells only");
    m.NOCC = m.NELEC / 2;

    std::cout << "\n\n";
    write_format(std::cout, "('  TOTAL NUMBER OF BASIS FUNCTIONS : ',I5)", {m.NBAS});
    std::cout << "\n\n";
    // A molecule without shells has no highest L: its letter is left blank.
    const std::string letter(1, m.LLMAX > 0 ? SHLLET[m.LLMAX - 1] : ' ');
    // With no shells LLMAX - 1 prints as -1.
    write_free(std::cout, {" HIGHEST L FOUND :", m.LLMAX - 1, " (", letter, "-FUNCTIONS)"});
    std::cout << "\n";

    // Exceeding NBASM only warns; the run goes on.
    if (m.NBAS > NBASM) {
        std::cout << support::rule_line() << "\n\n";
        write_format(std::cout, "(' WARNING: NBAS > NBASM (defined in param) ',2I6)",
                     {m.NBAS, NBASM});
        std::cout << "\n" << support::rule_line() << "\n\n\n";
    }

    // The rotation runs only after every atom, shell and P are complete.
    if (OPT.EULER) ROTMOL();
}

}  // namespace morvidel
