// The *VAS keyword block of "INPUT.VAS".
#include <cmath>
#include <iostream>
#include <string>

#include "support/format.h"
#include "support/frame.h"
#include "support/options.h"
#include "support/stop.h"
#include "support/textio.h"
#include "vastor/vastor.h"

namespace vastor {

namespace {

// The options file stays open after "*END" until the program ends.
support::OptionsFile options_file;
// Standard input, where the count of frozen orbitals is read.
support::TextReader standard_input;

}  // namespace

// Resets OPT and NFROZ first, so a missing file or a missing *VAS block leaves every option at its
// default. Reading stops at the first *END line.
void RDOPT() {
    using support::write_free;
    using Next = support::OptionsFile::Next;
    OPT = Options{};
    RUN.NFROZ = 0;

    support::OptionsFile& file = options_file;
    // The reader lives at namespace scope and stays open. Closing it first makes a second call
    // read INPUT.VAS from the start.
    file.close();
    if (!file.open("INPUT.VAS")) {
        write_free(std::cout, {" NO FILE <INPUT.VAS>, USING THE DEFAULT VALUES"});
        return;
    }
    std::string key;
    if (const Next n = file.find_block("*VAS"); n == Next::END_OF_FILE) {
        file.close();
        write_free(std::cout, {" NO KEYWORD *VAS FOUND, USING DEFAULTS "});
        return;
    } else if (n == Next::READ_ERROR) {
        file.unreadable();
    }
    for (;;) {
        // Keys are read as six-character fields. That is why shorter keywords are matched with
        // trailing blanks, such as "MP3   " and "3RD F ".
        const Next n = file.next(6, key);
        if (n == Next::END_OF_FILE) {
            file.close();
            support::stop(" YOU SHOULD TERMINATE THE BLOCK VAS BY <*END> ",
                          "INPUT.VAS ends inside its block *VAS, before a line *END");
        }
        if (n == Next::READ_ERROR) file.unreadable();
        // Only the first four characters are compared, so any line starting with *END ends the
        // block.
        if (key.compare(0, 4, "*END") == 0) return;
        if (key == "MP2PRI") {
            OPT.MP2PRI = true;
        } else if (key == "FOCKPR") {
            OPT.FOCKPR = true;
        } else if (key == "COUEXC") {
            OPT.COUEXC = true;
        } else if (key == "3RD F ") {
            OPT.F3RD = true;
        } else if (key == "4TH F ") {
            OPT.F4TH = true;
        } else if (key == "INF F ") {
            OPT.FINF = true;
        } else if (key == "FORMAT") {
            OPT.FORMAT = true;
        } else if (key == "THRESH") {
            int n = 0;
            file.value(key, n);
            // a threshold above one hartree would drop every integral
            if (n < 0) file.values().fail("THRESH " + std::to_string(n) + ": the threshold 10**(-n) needs n >= 0");
            // The threshold is 10 to the power -n. For example, n = 8 gives 1e-8, and n = 0 gives
            // 1.0.
            OPT.THRESH = std::pow(10.0, -static_cast<double>(n));
        } else if (key == "FREEZE") {
            OPT.FREEZE = true;
            RUN.NFROZ = 0;
            // Standard input is attached only at the first FREEZE. A repeated FREEZE reads the
            // next integer and replaces the earlier count.
            if (!standard_input.is_open()) {
                standard_input.attach(std::cin, "standard input");
                standard_input.bound(support::VALUE_BOUND);
            }
            int n = 0;
            try {
                // A failed read is reported with the expected input form, one integer on standard
                // input.
                standard_input.read(n);
            } catch (const support::IoError& e) {
                support::io_error("FREEZE in INPUT.VAS reads the number of frozen occupied orbitals, one integer, "
                                  "from standard input (echo 1 | vastor): " + std::string(e.what()));
            }
            // The renumbering of the frozen core needs 0 <= NFROZ < NOCC.
            if (n < 0) {
                write_free(std::cout, {" FREEZE: THE NUMBER OF FROZEN ORBITALS READ IS ", n});
                support::stop(" THE NUMBER OF FROZEN ORBITALS MUST NOT BE NEGATIVE ");
            }
            RUN.NFROZ = n;
        } else if (key == "BELKOR") {
            OPT.BELKOR = true;
        } else if (key == "MP3   ") {
            OPT.MP3 = true;
        } else if (key == "VAS34 ") {
            OPT.VAS34 = true;
        } else {
            // An unknown key stops the run, listing every accepted keyword of the block.
            support::option_list_stop(key, "INPUT.VAS", "*VAS",
                                      {"MP2PRI", "FOCKPR", "COUEXC", "3RD F ", "4TH F ", "INF F ", "FORMAT",
                                       "THRESH", "FREEZE", "BELKOR", "MP3   ", "VAS34 "},
                                      false, true);
        }
    }
}

}  // namespace vastor
