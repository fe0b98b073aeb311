// The generator's main program and its keyword block.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "morvidel/morvidel.h"
#include "support/format.h"
#include "support/frame.h"
#include "support/options.h"
#include "support/reports.h"
#include "support/run_dir.h"
#include "support/stop.h"

namespace morvidel {

namespace {

using support::write_free;

// Keywords in table order ("*INP", "*END", then the six-character slots); a plain array,
// so that nothing is allocated before the program's frame can report a shortage.
constexpr std::string_view KEYWORDS[] = {
    "DALTON", "TESSO ", "ATOMIC", "ANGSTR", "CHARGE", "GAMESS", "6 D   ", "5 D   ", "MOLPRO",
    "EXPAND", "GAUSSI", "EXTDFT", "EULER ", "SLATER", "VELDIS", "TESINT", "DALTIN"};

// Group that maintains the SMILES code (printed in the Slater summary).
constexpr const char* SMILES_GROUP = "SMILES";

// Applies one recognised keyword; reads its value, when it takes one, from the
// following line of the options file. False when the keyword is not in the table.
bool apply_keyword(const std::string& key, support::OptionsFile& in) {
    // Only these thirteen keywords print " READ OPTION "; SLATER, VELDIS, TESINT and DALTIN are
    // applied without an echo. Comparison is exact, trailing blanks included, so "6 D" without its
    // three blanks does not match "6 D   ".
    static const std::vector<std::string_view> echoed = {
        "DALTON", "TESSO ", "ATOMIC", "ANGSTR", "CHARGE", "GAMESS", "6 D   ",
        "5 D   ", "MOLPRO", "EXPAND", "GAUSSI", "EXTDFT", "EULER "};
    bool known = false;
    // A key outside KEYWORDS returns false before any option changes, and RDKEYW then stops on it.
    for (std::string_view k : KEYWORDS) known = known || key == k;
    if (!known) return false;
    for (std::string_view k : echoed)
        if (key == k) write_free(std::cout, {" READ OPTION ", key});

    Options& o = OPT;
    // DALTON and TESSO clear each other, as TESINT and DALTIN do further down, so the later of two
    // such keywords in the block wins.
    if (key == "DALTON") {
        o.DALTON = true;
        o.TESSO = false;
    } else if (key == "TESSO ") {
        o.TESSO = true;
        o.DALTON = false;
    } else if (key == "ATOMIC") {
        o.ANGSTR = false;
    } else if (key == "ANGSTR") {
        o.ANGSTR = true;
    } else if (key == "CHARGE") {
        // CHARGE takes its integer from the next line of INPUT.MRV and stores it in the molecule
        // model, not in the options.
        in.value(key, MOL.CHARGE);
    } else if (key == "GAMESS") {
        o.GAMESS = true;
    } else if (key == "6 D   ") {
        o.SIXD = true;
    } else if (key == "5 D   ") {
        o.SIXD = false;
    } else if (key == "MOLPRO") {
        o.MOLPRO = true;
    } else if (key == "EXPAND") {
        o.EXPAND = true;
    } else if (key == "GAUSSI") {
        o.GAUSSI = true;
    } else if (key == "EXTDFT") {
        o.EXTDFT = true;
    } else if (key == "EULER ") {
        o.EULER = true;
        // The three angles are read in degrees; MORVID later passes them to EULMAT, which reduces
        // them and leaves them in radians.
        in.value(key, o.EALPHA, o.EBETA, o.EGAMMA);
    } else if (key == "SLATER") {
        o.SLATER = true;
        in.value(key, o.NGAUSS);
    } else if (key == "VELDIS") {
        // VELDIS only sets its flag; nothing else reads it.
        o.VELDIS = true;
    } else if (key == "TESINT") {
        o.TESINT = true;
        o.DALTIN = false;
    } else if (key == "DALTIN") {
        o.DALTIN = true;
        o.TESINT = false;
    }
    return true;
}

// Besides printing, under SLATER this clears TESSO, GAMESS, MOLPRO, GAUSSI and DALTON, so it must
// run before MORVID chooses which files to write. EXPAND and EXTDFT are left as they are.
void route_summary() {
    Options& o = OPT;
    if (o.ANGSTR)
        write_free(std::cout, {" UNITS are ANGSTROMS"});
    else
        write_free(std::cout, {" INPUT POSITIONS should be in ATOMIC UNITS"});
    if (o.SLATER) {
        write_free(std::cout, {" GENERATING INPUT FOR THE SMILES CODE "});
        write_free(std::cout, {" of the ", SMILES_GROUP, " group, using Slater orbitals"});
        write_free(std::cout, {" GENERATING INPUT FOR THE TESSO-SCF-PROGRAMS"});
        write_free(std::cout, {});
        write_free(std::cout,
                   {" USING ", o.NGAUSS, " Gaussians for the multi-center ", "integrals "});
        write_free(std::cout, {});
        // The Slater route writes only the system file, GUESS and the SMILES files.
        o.TESSO = o.GAMESS = o.MOLPRO = o.GAUSSI = o.DALTON = false;
    }
    if (o.TESSO) {
        write_free(std::cout, {" GENERATING INPUT FOR THE TESSO-SCF-PROGRAMS"});
        if (o.TESINT)
            write_free(std::cout, {" using own integral program PIRNEL"});
        else
            write_free(std::cout, {" using DALTON for calculating integrals "});
        if (o.EXTDFT)
            write_free(std::cout, {" we will do an external DFT calculation TESSO/MOLPRO "});
    }
    if (o.GAMESS) write_free(std::cout, {" GENERATED INPUT IS FOR THE GAMESS SCF"});
    if (o.MOLPRO) write_free(std::cout, {" GENERATED INPUT IS FOR THE MOLPRO SCF"});
    if (o.GAUSSI) write_free(std::cout, {" GENERATED INPUT IS FOR THE GAUSSIAN SCF"});
    if (o.DALTON) write_free(std::cout, {" GENERATED INPUT IS FOR THE DALTON SCF"});
    if (o.EXPAND) write_free(std::cout, {" expanding the atomic basis set among ghost atoms "});
    write_free(std::cout, {});
    write_free(std::cout, {" CHARGE OF THE MOLECULE:", MOL.CHARGE});
    std::cout << "\n\n\n";
}

}  // namespace

// The single reader for the molecule, held in a function-local static; MORVID attaches it to
// standard input before RDMOLG or RDMOLS use it.
support::TextReader& molecule_input() {
    static support::TextReader reader;
    return reader;
}

// The options and the charge are reset first, so a missing file, a missing block or an empty block
// all leave the defaults.
void RDKEYW() {
    reset_options();
    MOL.CHARGE = 0;

    using Next = support::OptionsFile::Next;
    support::OptionsFile file;
    if (!file.open("INPUT.MRV")) {
        std::cout << " NO FILE <INPUT.MRV>, USING THE DEFAULT VALUES\n";
        return;
    }
    const char* const no_block = " NO BLOCK *INP ... *END FOUND ON FILE, taking default values \n";
    // Search for the start of the block; a file holding only "*END" asks for the defaults.
    if (const Next n = file.find_block("*INP", true); n != Next::LINE) {
        if (n == Next::READ_ERROR) file.unreadable();
        if (file.text_lines() == 0) std::cout << no_block;
        return;
    }
    // The block, one keyword per line.
    std::string key;
    for (;;) {
        // Each keyword is taken as at most six characters of its line.
        const Next n = file.next(6, key);
        if (n == Next::READ_ERROR) file.unreadable();
        // End of file before "*END" prints the no-block message, yet keeps every keyword already
        // applied, because nothing is reset here.
        if (n == Next::END_OF_FILE) {
            std::cout << no_block;
            return;
        }
        // Only the first four characters are compared, so anything after "*END" on that line is
        // ignored.
        if (key.compare(0, 4, "*END") == 0) return;
        if (!apply_keyword(key, file))
            support::option_list_stop(key, "INPUT.MRV", "*INP", {std::begin(KEYWORDS), std::end(KEYWORDS)}, true);
    }
}

// The order matters: FACTAB before the molecule is read, RDKEYW before route_summary, and
// route_summary before the branches that use the flags it may clear.
void MORVID() {
    support::BANNER();
    support::TIMING(3);
    support::STAMP("MRV MOL ", 1);

    std::cout << "\n M O R V I D  -  1 MOLECULE  \n\n"
              << " + NORMALIZATION OF BASIS FUNCTIONS\n"
              << " + INPUT GENERATOR FOR DALTON INTEGRAL GENERATOR\n"
              << " + INPUT GENERATOR FOR GAMESS SCF CALCULATIONS\n"
              << " + INPUT GENERATOR FOR MOLPRO SCF CALCULATIONS\n"
              << " + INPUT GENERATOR FOR GAUSSIAN SCF CALCULATIONS\n"
              << " + GENERATION OF GENERALIZED CONTRACTIONS IN DALTON\n\n";

    // DISTAB multiplies by this factor, angstrom per bohr, for its second table.
    MOL.BOHR = 0.529177249;
    FACTAB();
    RDKEYW();
    route_summary();

    Options& o = OPT;
    // EULMAT takes the stored angles by reference, so after this call OPT holds them in radians.
    if (o.EULER) EULMAT(o.EALPHA, o.EBETA, o.EGAMMA, MOL.ROT);

    molecule_input().attach(std::cin, "standard input");
    molecule_input().bound(support::MOLECULE_BOUND);
    if (o.SLATER)
        RDMOLS();
    else
        RDMOLG();

    // A new molecule starts the route anew, whichever files this run writes: nothing of an
    // earlier molecule stays beside them. Until it has been read the route stays as it is.
    support::begin_work(support::Program::MORVIDEL, {});
    if (o.SLATER) write_smiles_files();

    if (o.EXPAND) expand_basis();

    int unit = 34;
    if (o.TESSO || o.SLATER) {
        WRSYS();
        // With EXPAND set, WRSYS sees the expanded model and everything written after this line
        // sees the restored one. Without TESSO or SLATER there is no restore, and GAMESS, MOLPRO,
        // GAUSSI and DALTON get the expanded model.
        if (o.EXPAND) restore_unexpanded();
        write_guess();
        // The Slater route stops here, with only the system file and GUESS.
        if (!o.SLATER) {
            if (o.DALTIN) {
                MKDALT(unit);
                support::CPUMSGF("DALT");
            } else {
                MKSCRT();
                support::CPUMSGF("WSTE");
            }
            if (o.EXTDFT) {
                MKMOLP(unit);
                support::CPUMSGF("MOLP");
            }
        }
    }
    if (o.GAMESS) {
        MKGAMS(unit);
        support::CPUMSGF("GAMS");
    }
    if (o.MOLPRO) {
        // EXTDFT is cleared so that this call writes the plain MOLPRO RHF input; the DFT variant
        // was already written on the TESSO branch.
        o.EXTDFT = false;
        MKMOLP(unit);
        support::CPUMSGF("MOLP");
    }
    if (o.GAUSSI) {
        MKGAUS(unit);
        support::CPUMSGF("GSSN");
    }
    // Because the keywords make DALTON and TESSO exclusive, and SLATER clears both, MKDALT runs at
    // most once per run.
    if (o.DALTON) {
        MKDALT(unit);
        support::CPUMSGF("DALT");
    }

    std::cout << "\n\n\n\n\n";
    // The distance tables come after every generator, on the model as the generators left it.
    DISTAB();
    std::cout << "\n\n\n\n";

    support::TIMING(4);
    support::STAMP("MRV MOL ", 2);
}

}  // namespace morvidel
