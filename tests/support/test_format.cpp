/*
 * Table-driven tests pin down the exact text produced for parenthesised layouts of field
 * descriptors: integer, fixed, exponential, text, blank and quoted fields, repeat counts, groups
 * and record breaks. Each case hands a layout and a list of mixed items to support::format and
 * compares the whole result, trailing newline included. Further tests cover field_of, which names
 * the field each item lands in, and write_format and write_free, which send the same text to a
 * stream. Programming errors must raise std::logic_error, while a failed stream must raise
 * support::IoError.
 */
#include "support/format.h"
#include "support/stop.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using support::FmtItem;

// One formatting case: the layout, the items dealt out to its fields in order, and the complete
// expected text, every record ending in a newline.
struct Case {
    const char* layout;
    std::vector<FmtItem> items;
    const char* expected;
};

// Each case goes through the span overload of format; the layout is streamed with any failure so
// that a mismatch in a long table can be traced.
void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(support::format(c.layout, std::span<const FmtItem>(c.items)), c.expected)
            << "layout " << c.layout;
    }
}

// Special values for F fields: -inf in F9.2 gives "-Infinity", but in F4.2 it is cut to "-Inf";
// NaN in F2.2 fills the field with asterisks.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// I5.3 pads to three digits after the sign, so -7 becomes " -007"; I4.0 writes zero as blanks
// only. A value too wide fills its field with asterisks (1234 in I3). LLONG_MIN just fits I20.
// When the items run out, the remaining fields of (4I8) are not written.
TEST(WriteFormat, IntegerFields) {
    check({
        {"(2I5,F22.12)", {3, 1, 0.5}, "    3    1        0.500000000000\n"},
        {"(I5.3,I5.3,I4.0,I4.0)", {7, -7, 0, 12}, "  007 -007      12\n"},
        {"(I3,I3,I3)", {999, 1234, -100}, "999******\n"},
        {"(I20,I3)", {LLONG_MIN, LLONG_MIN}, "-9223372036854775808***\n"},
        {"(4I8)", {24, 5}, "      24       5\n"},
        {"(I7,3I4,I8,3I4)", {1, 2, 3, 4, 1, 2, 3, 4},
         "      1   2   3   4       1   2   3   4\n"},
    });
}

TEST(WriteFormat, FixedPointFields) {
    check({
        {"(F10.3,F10.3,F10.3)", {0.5, -0.0001, -0.0}, "     0.500    -0.000    -0.000\n"},
        // a whole number ends with the point; integers are taken as reals
        {"(F20.0,F4.0,F4.0)", {1234.0, 8, 0.3}, "               1234.  8.  0.\n"},
        {"(3X,A7,2F13.0,F9.2)", {"HALFTRF", 12345, 678, 5.49},
         "   HALFTRF       12345.         678.     5.49\n"},
        // too narrow for the leading zero: it goes; too narrow for the value: asterisks
        {"(F4.3,F4.3,F6.2,F8.2,F7.2)", {0.5, -0.5, 1234.5, -999.999, -999.999},
         ".500**********-1000.00*******\n"},
        {"(F11.3,F7.4)", {0.0, 0.0}, "      0.000 0.0000\n"},
        {"(F20.12)", {-76.0266327341067}, "    -76.026632734107\n"},
        {"(F9.2,F9.2,F9.2,F4.2,F2.2)", {nan, inf, -inf, -inf, nan}, "      NaN Infinity-Infinity-Inf**\n"},
    });
}

// The mantissa lies in [0.1, 1). For 1.234e100 the exponent is 101, so "+101" replaces "E+nn".
// E12.6 of -1e-10 drops the leading zero to fit, and E8.3 of -1.0 has no room at all.
TEST(WriteFormat, ExponentialFields) {
    check({
        {"(E19.12)", {1234.5}, " 0.123450000000E+04\n"},
        {"(E12.5,E12.6,E12.6)", {1.0e-10, 1.0e-10, -1.0e-10}, " 0.10000E-090.100000E-09-.100000E-09\n"},
        {"(E24.16)", {-2.5}, " -0.2500000000000000E+01\n"},
        {"(E12.5,E12.5)", {0.0, 7}, " 0.00000E+00 0.70000E+01\n"},
        // rounding carries into the exponent
        {"(E10.3,E10.3)", {0.99996, 9.9996e-6}, " 0.100E+01 0.100E-04\n"},
        // three exponent digits take the place of the E
        {"(E12.4,E12.4,E12.4)", {1.234e100, -1.5e-120, 1.0e-99}, "  0.1234+101 -0.1500-119  0.1000E-98\n"},
        {"(E8.3,E15.8)", {-1.0, 1.0e300}, "******** 0.10000000+301\n"},
    });
}

TEST(WriteFormat, TextsAndBlanks) {
    check({
        // Aw: a short text is right-aligned, a long one keeps its first w characters
        {"(A8,4F16.10)", {"MP2    ", -0.2, -0.0125}, " MP2       -0.2000000000   -0.0125000000\n"},
        {"(/,' CORRELATION ENERGY ',A10,':',F20.12,/,/)", {"(MP3 LOC.) ", -0.01},
         "\n CORRELATION ENERGY (MP3 LOC.):     -0.010000000000\n\n\n"},
        {"(' ATOM ',I3,' : ',A,' AT ',A2)", {1, "O ", "H"}, " ATOM   1 : O  AT  H\n"},
        {"(5X,'it''s',2X,'')", {}, "     it's  \n"},
        {"('    Shell No ',I3,' of type ',A1,'  with  ',I4,' primitives ')", {2, "SPD", 6},
         "    Shell No   2 of type S  with     6 primitives \n"},
        {"(/,'  Integrals statistics',/,/,'  type    max.   real     ratio (in %)')", {},
         "\n  Integrals statistics\n\n  type    max.   real     ratio (in %)\n"},
        {"(' METHOD',9X,'total',9X,'cumul. total',/,74('-'))", {},
         " METHOD         total         cumul. total\n"
         "--------------------------------------------------------------------------\n"},
        // blanks outside quotes are ignored, descriptors in either case
        {"( 2i3 , f6.2 )", {1, 2, 0.25}, "  1  2  0.25\n"},
    });
}

// After the last field, writing goes on in a new record from the last top-level group; its own
// repeat count applies again. In (I1,2(I2,2(I1))) that means nine then one, two, three, so items
// 7, 8 and 9 restart at the group with a blank.
TEST(WriteFormat, RecordsAndRestart) {
    check({
        // items outlast the layout: a new record from the last top-level group
        {"(4(I4.2,E14.5))", {1, -0.5, 2, 0.25, 3, 1.0, 4, 2.0, 5, 3.0},
         "  01  -0.50000E+00  02   0.25000E+00  03   0.10000E+01  04   0.20000E+01\n"
         "  05   0.30000E+01\n"},
        {"(I1,2(I2,2(I1)))", {9, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "9 123 456\n 789\n"},
        {"('X',2(I2),'Y')", {1, 2, 3}, "X 1 2Y\n 3\n"},
        // no group: from the beginning, blanks included
        {"(5X,4E15.8)", {1.0, 2.0, 3.0, 4.0, 5.0},
         "      0.10000000E+01 0.20000000E+01 0.30000000E+01 0.40000000E+01\n"
         "      0.50000000E+01\n"},
        // items run out: text before the next field is still written, nothing after it
        {"(I5,' A',I5,' B')", {1}, "    1 A\n"},
        {"(I5)", {}, "\n"},
        {"('  LARGEST ELEMENT BETWEEN OCC/VIRT: ',E12.6,/)", {0.123},
         "  LARGEST ELEMENT BETWEEN OCC/VIRT: 0.123000E+00\n\n"},
        {"('             ACTUAL      MAXIMUM ',/,'   NATOMS   ',2I8,/,'   NBAS     ',2I8)",
         {3, 66, 7, 200},
         "             ACTUAL      MAXIMUM \n   NATOMS          3      66\n   NBAS            7     200\n"},
        {"('  KEPT  ',I10,' MP2      INTEGRALS',/,'  KEPT  ',I10,' MP3      INTEGRALS',/,/,"
         "'  KEPT  ',I10,' OOOO     INTEGRALS',/,'  KEPT  ',I10,' OVOV     INTEGRALS',/,"
         "'  KEPT  ',I10,' OOVV     INTEGRALS',/,'  KEPT  ',I10,' VVVV     INTEGRALS',/)",
         {1, 22, 333, 4444, 55555, 666666},
         "  KEPT           1 MP2      INTEGRALS\n  KEPT          22 MP3      INTEGRALS\n\n"
         "  KEPT         333 OOOO     INTEGRALS\n  KEPT        4444 OVOV     INTEGRALS\n"
         "  KEPT       55555 OOVV     INTEGRALS\n  KEPT      666666 VVVV     INTEGRALS\n\n"},
    });
}

// The field that takes each item, as the writer deals them out: repeat counts unrolled,
// and past the end of the layout from its restart.
TEST(WriteFormat, FieldOfAnItem) {
    // This local Case shadows the namespace-level one and pairs a layout with the descriptor
    // expected for each item index.
    struct Case {
        const char* layout;
        std::vector<const char*> fields;
    } cases[] = {
        {"(A8,4F16.10)", {"A8", "F16.10", "F16.10", "F16.10", "F16.10", "A8", "F16.10"}},
        {"(' ITER ',I4,'   ENERGY ',F22.12,'   CHANGE ',E12.4,2X,I2.1,/,A)",
         {"I4", "F22.12", "E12.4", "I2.1", "A", "I4"}},
        {"(I1,2(I2,2(F5.1)))", {"I1", "I2", "F5.1", "F5.1", "I2", "F5.1", "F5.1", "I2", "F5.1", "F5.1", "I2"}},
    };
    // field_of(layout, k) must agree with the dealing shown above. For example, item 6 of
    // (A8,4F16.10) wraps back to the whole layout, since it has no group, and gets F16.10.
    for (const Case& c : cases)
        for (std::size_t k = 0; k < c.fields.size(); ++k)
            EXPECT_EQ(support::field_of(c.layout, k), c.fields[k]) << c.layout << ", item " << k;
    // The only group here holds no field, so item 1 has nowhere to restart.
    EXPECT_THROW(support::field_of("(I2,2('x'))", 1), std::logic_error);  // none to restart on
}

// Each write_format call is a separate record, so three calls give three lines; 0.1 * i must round
// to exactly 16 significant digits.
TEST(WriteFormat, StreamGetsTheSameText) {
    std::ostringstream os;
    for (int i = 1; i <= 3; ++i) support::write_format(os, "(4I5,E24.16)", {i, 1, 1, 1, 0.1 * i});
    EXPECT_EQ(os.str(),
              "    1    1    1    1  0.1000000000000000E+00\n"
              "    2    1    1    1  0.2000000000000000E+00\n"
              "    3    1    1    1  0.3000000000000000E+00\n");
}

// 2000 I5 fields make 10000 characters in one record. snprintf's "%5d" matches I5 for 0..1999, so
// it builds the expected text.
TEST(WriteFormat, LongRecordsGoThroughWhole) {
    // More output than the internal buffer holds, and a text longer than it.
    std::vector<FmtItem> items;
    for (int i = 0; i < 2000; ++i) items.emplace_back(i);
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        // Eight bytes hold five digits and the terminator.
        char buf[8];
        std::snprintf(buf, sizeof buf, "%5d", i);
        expected += buf;
    }
    expected += '\n';
    EXPECT_EQ(support::format("(2000I5)", std::span<const FmtItem>(items)), expected);

    // A with no width writes the whole text, here 10000 characters, between the quoted parts.
    std::string big(10000, 'q');
    EXPECT_EQ(support::format("('<',A,'>')", {big}), "<" + big + ">\n");
}

// The layout is changed in place from (I3) to (I4) without moving its storage. The assertion on
// data() makes sure the second call really sees the same address.
TEST(WriteFormat, LayoutAssembledInOneBufferIsReadAfresh) {
    // The same storage holding another layout must not hit the first one's cache entry.
    std::string layout = "(I3)";
    EXPECT_EQ(support::format(layout, {1}), "  1\n");
    const char* where = layout.data();
    layout[2] = '4';
    ASSERT_EQ(layout.data(), where);
    EXPECT_EQ(support::format(layout, {1}), "   1\n");
}

// Each layout breaks a rule: no outer parentheses, unbalanced or trailing text, an unknown
// descriptor, F without decimals, zero width, E with no digits, an open quote, an empty or missing
// separator, a repeated quote, or minimum digits above the width.
TEST(WriteFormat, BadLayoutsAndMismatchedItemsAreProgrammingErrors) {
    for (const char* bad : {"2I5", "(I5", "(I5)x", "(Q5)", "(F10)", "(I0)", "(E10.0)", "('abc)",
                            "(I5,,I5)", "(I5 I5)", "(2'ab')", "(I5.6)"}) {
        EXPECT_THROW(support::format(bad, {1}), std::logic_error) << bad;
    }
    // Items must match their field's kind: a real in I, an integer in A and text in F are all
    // refused.
    EXPECT_THROW(support::format("(I5)", {1.0}), std::logic_error);
    EXPECT_THROW(support::format("(A5)", {1}), std::logic_error);
    EXPECT_THROW(support::format("(F5.1)", {"x"}), std::logic_error);
    // A layout with no field at all cannot take any item.
    EXPECT_THROW(support::format("('x')", {1}), std::logic_error);          // no field at all
    EXPECT_THROW(support::format("(I2,2('x'))", {1, 2}), std::logic_error);  // none to restart on
}

// With badbit already set, both stream writers report an I/O error rather than writing nothing
// silently.
TEST(WriteFormat, FailedStreamIsAnIoError) {
    std::ostringstream os;
    os.setstate(std::ios::badbit);
    EXPECT_THROW(support::write_format(os, "(I5)", {1}), support::IoError);
    EXPECT_THROW(support::write_free(os, {1}), support::IoError);
}

// Free format, as the cases show: an integer takes a right-aligned 12-character field, and a real
// takes 25 in E notation with as many digits as it needs. A blank comes before a text at the start
// of a line or after a number, while a text that follows another text is joined directly.
TEST(WriteFree, Lines) {
    struct FreeCase {
        std::vector<FmtItem> items;
        const char* expected;
    };
    const std::vector<FreeCase> cases = {
        {{}, ""},
        {{1, "  0"}, "           1   0"},
        {{" CARTESIAN"}, "  CARTESIAN"},
        {{" HIGHEST L FOUND :", 2, " (", "D", "-FUNCTIONS)"},
         "  HIGHEST L FOUND :           2  (D-FUNCTIONS)"},
        {{" NBAS (", 201, " ) > NBASM (", 200, " )"},
         "  NBAS (         201  ) > NBASM (         200  )"},
        {{1.0, -0.1, 2}, "                  1.0E+00                 -1.0E-01           2"},
        {{-1.5e-300, "x"}, "                -1.5E-300 x"},
        {{1.0e-12, -76.026744831234567}, "                  1.0E-12   -7.602674483123457E+01"},
        // a number wider than its field still keeps a blank before it
        {{"N=", -123456789012345LL, 7}, " N= -123456789012345           7"},
    };
    // write_free ends the line with a newline, so the expected text gains one here; free_line
    // returns the same text without it.
    for (const FreeCase& c : cases) {
        std::ostringstream os;
        support::write_free(os, std::span<const FmtItem>(c.items));
        EXPECT_EQ(os.str(), std::string(c.expected) + "\n");
    }
    EXPECT_EQ(support::free_line({" OPENED UNIT ", 4, " FOR UNFORMATTED WRITING "}),
              "  OPENED UNIT            4  FOR UNFORMATTED WRITING ");
    // No items give an empty line from free_line, and a lone newline from write_free.
    EXPECT_EQ(support::free_line({}), "");
}

}  // namespace
