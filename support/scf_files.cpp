#include "support/scf_files.h"

#include <cmath>
#include <span>
#include <sstream>
#include <vector>

#include "support/format.h"
#include "support/result_file.h"

namespace support {

namespace {

// The first n values of a column, four to a line.
void write_column(std::ostream& out, const double* v, int n) {
    std::vector<FmtItem> line;
    for (int i = 0; i < n; i += 4) {
        line.clear();
        for (int m = i; m < n && m < i + 4; ++m) line.emplace_back(v[m]);
        write_free(out, line);
    }
}

// nbas x nbas reals in one read (any line breaking), column by column into m.
void read_square(TextReader& in, int nbas, Matrix& m, const char* what) {
    if (nbas < 1 || nbas > NBASM)
        io_error(in.name() + ": " + std::to_string(nbas) + " basis functions; the suite takes 1 to " +
                 std::to_string(NBASM));
    static double buf[NBASM * NBASM];
    in.read(std::span<double>(buf, static_cast<size_t>(nbas) * nbas));
    for (int j = 1; j <= nbas; ++j)
        for (int i = 1; i <= nbas; ++i) {
            const double x = buf[static_cast<size_t>(j - 1) * nbas + (i - 1)];
            if (!std::isfinite(x))
                in.fail(std::string(what) + " (" + std::to_string(i) + "," + std::to_string(j) +
                        ") is not a finite number");
            m(i, j) = x;
        }
}

// Free-format items of a line: runs of characters other than blanks and commas.
long long items_in(const std::string& line) {
    long long n = 0;
    bool inside = false;
    for (const char c : line) {
        const bool separator = c == ' ' || c == ',' || c == '\t' || c == '\r';
        if (!separator && !inside) ++n;
        inside = !separator;
    }
    return n;
}

}  // namespace

// The text is taken whole first (at most the items of the largest VECTOR of the suite, and
// one more line), so that a file of another basis is told as such: M functions give M*M
// coefficients and two lists of M occupations, (M+1)^2 - 1 items.
void read_vector(TextReader& in, int nbas, Matrix& cmo, int* list1, int* list2) {
    in.bound(VECTOR_BOUND);
    constexpr long long MOST = (NBASM + 1LL) * (NBASM + 1LL) - 1;
    std::string text, line;
    long long items = 0;
    while (items <= MOST && in.getline(line)) {
        items += items_in(line);
        text += line;
        text += '\n';
    }
    std::istringstream whole(std::move(text));
    TextReader body(whole, in.name());
    body.bound(VECTOR_BOUND);
    try {
        read_square(body, nbas, cmo, "MO coefficient");
        body.read(std::span<int>(list1, nbas));
        body.read(std::span<int>(list2, nbas));
    } catch (const IoError&) {
        const long long m = std::llround(std::sqrt(static_cast<double>(items + 1))) - 1;
        if (items <= MOST && m >= 1 && (m + 1) * (m + 1) == items + 1 && m != nbas)
            io_error(in.name() + " holds the orbitals of " + std::to_string(m) + " basis functions, SYSTEM.TESSO " +
                     std::to_string(nbas) + " (2L+1 per shell): the files are of different basis sets");
        throw;
    }
}

int count_nocc(int nbas, const int* list1, const int* list2) {
    int n = 0;
    for (int k = 0; k < nbas; ++k)
        if (list1[k] == list2[k]) ++n;
    return n;
}

void write_occupations(std::ostream& out, std::string_view layout, int nbas, int nocc) {
    std::vector<FmtItem> occ, all;
    for (int i = 1; i <= nbas; ++i) {
        occ.emplace_back(i <= nocc ? 2 : 0);
        all.emplace_back(2);
    }
    write_format(out, layout, occ);
    write_format(out, layout, all);
}

void write_guess(std::ostream& out, int nbas, int nocc) {
    out << "E\n";
    write_occupations(out, "(20I2)", nbas, nocc);
}

void write_guess(const std::string& path, int nbas, int nocc) {
    ResultFile f(path);
    write_guess(f.out(), nbas, nocc);
    f.commit();
}

int read_guess(TextReader& in, int nbas) {
    if (nbas < 1 || nbas > NBASM)
        io_error(in.name() + ": " + std::to_string(nbas) + " basis functions; the suite takes 1 to " +
                 std::to_string(NBASM));
    in.bound(GUESS_BOUND);
    std::string line;
    if (!in.getline(line)) io_error(in.name() + ": empty file");
    int list[2][NBASM];
    const std::string functions = "NBAS = " + std::to_string(nbas);
    for (int t = 0; t < 2; ++t) {
        in.read(std::span<int>(list[t], nbas));
        // each list ends with its line: more numbers there belong to a larger basis
        int extra;
        if (in.more(extra))
            in.fail(std::string(t == 0 ? "first" : "second") + " occupation list is longer than " + functions +
                    ": more occupied orbitals than basis functions, or GUESS was written for another basis "
                    "(SYSTEM.TESSO counts 2L+1 functions per shell)");
    }
    while (in.getline(line))
        if (line.find_first_not_of(" \t,\r") != std::string::npos)
            in.fail("more occupation numbers than two lists of " + functions + ": GUESS was written for another basis");
    // The layout of the writer: 2 for the occupied orbitals and 0 after them, and 2
    // throughout; anything else would give the energy of some other molecule.
    for (int i = 0; i < nbas; ++i) {
        const int o = list[0][i];
        if ((o != 0 && o != 2) || (o == 2 && i > 0 && list[0][i - 1] == 0))
            io_error(in.name() + ": position " + std::to_string(i + 1) + " of the first list holds " +
                     std::to_string(o) + "; it holds 2 for the occupied orbitals and 0 after them");
        if (list[1][i] != 2)
            io_error(in.name() + ": position " + std::to_string(i + 1) + " of the second list holds " +
                     std::to_string(list[1][i]) + "; it holds 2 throughout");
    }
    return count_nocc(nbas, list[0], list[1]);
}

void write_vector(std::ostream& out, int nbas, const Matrix& cmo, int nocc) {
    for (int i = 1; i <= nbas; ++i) write_column(out, cmo.column(i), nbas);
    write_occupations(out, "(20I3)", nbas, nocc);
}

void write_vector(const std::string& path, int nbas, const Matrix& cmo, int nocc) {
    ResultFile f(path);
    write_vector(f.out(), nbas, cmo, nocc);
    f.commit();
}

void read_fock(TextReader& in, int nbas, Matrix& f, double e[4]) {
    in.bound(FOCK_BOUND);
    int first = 0;
    in.read(first);
    read_square(in, nbas, f, "Fock matrix element");
    in.read(e[0], e[1], e[2], e[3]);
    for (int k = 0; k < 4; ++k)
        if (!std::isfinite(e[k])) in.fail("the energies are not finite numbers");
    // the energies end the file: values after them are a matrix of more functions
    for (std::string rest; in.getline(rest);)
        if (rest.find_first_not_of(" \t,\r") != std::string::npos)
            in.fail("values after the four energies: a Fock matrix of more than NBAS = " + std::to_string(nbas) +
                    " functions, or a damaged file");
}

void write_fock(std::ostream& out, int nbas, const Matrix& f, const double e[4]) {
    write_free(out, {nbas});
    for (int j = 1; j <= nbas; ++j) write_column(out, f.column(j), nbas);
    write_free(out, {e[0], e[1], e[2], e[3]});
}

void write_fock(const std::string& path, int nbas, const Matrix& f, const double e[4]) {
    ResultFile file(path);
    write_fock(file.out(), nbas, f, e);
    file.commit();
}

}  // namespace support
