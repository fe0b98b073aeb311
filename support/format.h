#pragma once
#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace support {

// One item of a formatted or free-format write: an integer, a real or a text.
struct FmtItem {
    enum Kind { Int, Real, Text } kind;
    long long i = 0;
    double x = 0.0;
    std::string_view s;

    FmtItem(int v) : kind(Int), i(v) {}
    FmtItem(long v) : kind(Int), i(v) {}
    FmtItem(long long v) : kind(Int), i(v) {}
    FmtItem(unsigned v) : kind(Int), i(v) {}
    FmtItem(unsigned long v) : kind(Int), i(static_cast<long long>(v)) {}
    FmtItem(double v) : kind(Real), x(v) {}
    FmtItem(float v) : kind(Real), x(v) {}
    FmtItem(const char* v) : kind(Text), s(v) {}
    FmtItem(std::string_view v) : kind(Text), s(v) {}
    FmtItem(const std::string& v) : kind(Text), s(v) {}
};

// Writes the items through a fixed layout such as "(2I5,F22.12)" or
// "(' ATOM ',I3,' : ',A2)": Iw, Iw.m, Fw.d, Ew.d, Aw, A, nX, quoted text, '/',
// repeat counts and groups. Every record ends with a newline; when the items outlast
// the layout, a new record starts from the last parenthesised group.
void write_format(std::ostream& out, std::string_view layout, std::span<const FmtItem> items);
void write_format(std::ostream& out, std::string_view layout, std::initializer_list<FmtItem> items);
// The same, returned as text (newlines included).
std::string format(std::string_view layout, std::initializer_list<FmtItem> items);
std::string format(std::string_view layout, std::span<const FmtItem> items);
// The descriptor ("F20.12", "E12.4", "I4", "A8", "A") of the field that takes item number
// item (from 0) of a write through the layout, as write_format deals the items out.
std::string field_of(std::string_view layout, std::size_t item);
// Whether x, written in the field of an F or E descriptor ("F20.12"), shows as a number:
// finite, and not the asterisks of a value too wide for the field.
bool fits_field(double x, std::string_view field);

// Free-format line: a leading blank, texts as they stand (a text directly after a text),
// integers right-aligned in 12 columns, reals right-aligned in 25 columns in the shortest
// exponential form that reads back as the same value (1.0E+00, -7.6026744831E+01),
// every number set off by at least one blank. No items: an empty line.
void write_free(std::ostream& out, std::span<const FmtItem> items);
void write_free(std::ostream& out, std::initializer_list<FmtItem> items);
std::string free_line(std::initializer_list<FmtItem> items);  // without the newline

}  // namespace support
