#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include "support/energy_check.h"
#include "support/stop.h"

using namespace support;

namespace {

struct Outcome {
    std::string listing;
    std::string reason;  // empty when the energies pass
    bool orderly = true;
};

template <class Print>
Outcome run(Print&& print) {
    Outcome o;
    std::ostringstream listing;
    auto* saved = std::cout.rdbuf(listing.rdbuf());
    try {
        print();
    } catch (const Stop& s) {
        EXPECT_EQ(s.text(), "");
        o.reason = s.reason();
        o.orderly = s.orderly();
    }
    std::cout.rdbuf(saved);
    o.listing = listing.str();
    return o;
}

// An energy is printed when it is finite and the field the layout gives it shows it without
// asterisks; otherwise the listing names it and the run stops (status 1: a stop that is not
// orderly), naming the energy and its value.
TEST(EnergyCheck, FiniteAndWithinItsField) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* layout;  // none: a free-format line
        double value;
        const char* listing;
        const char* reason;  // empty when the energy passes
    } cases[] = {
        {"(A,F20.12)", -76.026, "MP2    -76.026000000000\n", ""},
        {"(A,F20.12)", -99999.999999999999, "MP2-100000.000000000000\n", ""},  // all 20 columns
        {"(A,F20.12)", 999999.5, "MP2 999999.500000000000\n", ""},
        {nullptr, 1.0e300, "", ""},  // a free-format line holds any finite number
        {"(A,F20.12)", -1.0e6, "  THE MP2 CORRELATION ENERGY, -1.0E+06, DOES NOT FIT ITS FIELD F20.12\n",
         "the MP2 correlation energy is -1.0E+06, too large for its field F20.12 in the listing: the files it is "
         "computed from hold values beyond range"},
        {"(A,4F16.10)", -12345.0, "  THE MP2 CORRELATION ENERGY, -1.2345E+04, DOES NOT FIT ITS FIELD F16.10\n",
         "the MP2 correlation energy is -1.2345E+04, too large for its field F16.10 in the listing: the files it is "
         "computed from hold values beyond range"},
        {"(A,F20.12)", -inf, "  THE MP2 CORRELATION ENERGY IS NOT A FINITE NUMBER (-Infinity)\n",
         "the MP2 correlation energy is not a finite number (-Infinity): the files it is computed from hold values "
         "beyond range"},
        {nullptr, std::nan(""), "  THE MP2 CORRELATION ENERGY IS NOT A FINITE NUMBER (NaN)\n",
         "the MP2 correlation energy is not a finite number (NaN): the files it is computed from hold values beyond "
         "range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " " + (c.layout ? c.layout : "free"));
        const Outcome o = run([&] {
            if (c.layout)
                write_energies(std::cout, c.layout, {"MP2", Energy{"the MP2 correlation energy", c.value}});
            else
                check_energy("the MP2 correlation energy", c.value);
        });
        EXPECT_EQ(o.listing, c.listing);
        EXPECT_EQ(o.reason, c.reason);
        EXPECT_EQ(o.orderly, !*c.reason);
    }
}

// Every energy of a line is checked before any of it is written: a block whose second energy
// does not fit shows only the refusal, not its first line.
TEST(EnergyCheck, WholeLineCheckedBeforeAnyOfItIsWritten) {
    const char* const layout = "(' TOTAL ',F20.12,/,' PART  ',F16.10)";
    for (double part : {-1.5, -1.0e6}) {
        SCOPED_TRACE(part);
        const Outcome o = run([&] {
            write_energies(std::cout, layout, {Energy{"the total", -2.0}, Energy{"the part", part}});
        });
        EXPECT_EQ(o.listing, part == -1.5 ? std::string(" TOTAL      -2.000000000000\n PART     -1.5000000000\n")
                                          : std::string("  THE PART, -1.0E+06, DOES NOT FIT ITS FIELD F16.10\n"));
    }
}

}  // namespace
