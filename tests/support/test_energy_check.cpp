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

// An energy passes when it is finite and its field shows it without asterisks; otherwise
// the listing names it and the run stops (status 1: a stop that is not orderly), naming the
// energy and its value.
TEST(EnergyCheck, FiniteAndWithinItsField) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        const char* field;
        const char* listing;  // empty when the energy passes
        const char* reason;
    } cases[] = {
        {-76.026, "F20.12", "", ""},
        {-99999.999999999999, "F20.12", "", ""},  // all 20 columns
        {999999.5, "F20.12", "", ""},
        {1.0e300, "", "", ""},  // a free-format line holds any finite number
        {-1.0e6, "F20.12", "  THE MP2 CORRELATION ENERGY, -1.0E+06, DOES NOT FIT ITS FIELD F20.12\n",
         "the MP2 correlation energy is -1.0E+06, too large for its field F20.12 in the listing: the files it is "
         "computed from hold values beyond range"},
        {-12345.0, "F16.10", "  THE MP2 CORRELATION ENERGY, -1.2345E+04, DOES NOT FIT ITS FIELD F16.10\n",
         "the MP2 correlation energy is -1.2345E+04, too large for its field F16.10 in the listing: the files it is "
         "computed from hold values beyond range"},
        {-inf, "F20.12", "  THE MP2 CORRELATION ENERGY IS NOT A FINITE NUMBER (-Infinity)\n",
         "the MP2 correlation energy is not a finite number (-Infinity): the files it is computed from hold values "
         "beyond range"},
        {std::nan(""), "", "  THE MP2 CORRELATION ENERGY IS NOT A FINITE NUMBER (NaN)\n",
         "the MP2 correlation energy is not a finite number (NaN): the files it is computed from hold values beyond "
         "range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " " + c.field);
        std::ostringstream listing;
        auto* saved = std::cout.rdbuf(listing.rdbuf());
        std::string reason;
        bool orderly = true;
        try {
            check_energy("the MP2 correlation energy", c.value, c.field);
        } catch (const Stop& s) {
            EXPECT_EQ(s.text(), "");
            reason = s.reason();
            orderly = s.orderly();
        }
        std::cout.rdbuf(saved);
        EXPECT_EQ(listing.str(), c.listing);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(orderly, !*c.reason);
    }
}

}  // namespace
