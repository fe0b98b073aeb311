// The layout interpreter and the free-format writer.
//
// A layout string is compiled once into a flat list of fields: repeat counts and groups
// are unrolled, quoted texts are unescaped into one pool, and the position where the
// layout starts again (its last parenthesised group) is noted. Compiled layouts are kept
// per thread, looked up first by the address of the string the caller passes (string
// literals), then by its text, so a call on a known layout neither parses nor allocates.
// Output is assembled in a local buffer and handed to the stream in one write.

#include "support/format.h"

#include "support/result_file.h"
#include "support/stop.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace support {
namespace {

// ---------------------------------------------------------------------------------------
// Compiled layout

enum class Op : std::uint8_t { Int, Fix, Exp, TextW, Text, Literal, Blanks, Slash };

// One compiled edit descriptor or piece of text. op selects which members count: w and d for I, F,
// E and A fields; w as the blank count for X; off and len into the Layout pool for quoted text.
struct Field {
    Op op;
    bool has_m = false;      // Iw.m
    std::uint16_t w = 0;     // width; blanks for nX
    std::uint16_t d = 0;     // decimals (F, E) or minimum digits (Iw.m)
    std::uint32_t off = 0;   // literal: offset into the text pool
    std::uint32_t len = 0;   // literal: length
};

// run_layout walks the unrolled fields in order. When items remain at the end, it starts again
// from restart.
struct Layout {
    std::string key;             // the layout as given
    std::vector<Field> fields;   // unrolled
    std::string pool;            // unescaped quoted texts
    std::size_t restart = 0;     // first field of the last top-level group (0: none)
    // True when a field from restart onward takes an item; without one, restarting would emit
    // empty records forever.
    bool data_after_restart = false;
};

// Keeps widths and decimals within uint16 and bounds the buffer of put_fix: 309 integer digits
// plus 255 decimals fit in 640.
constexpr int max_width = 255;           // widest field accepted
// Caps unrolling, so nested repeat counts such as 1000(1000(I1)) fail instead of exhausting
// memory.
constexpr std::size_t max_fields = 1u << 16;

// A malformed layout is an error of the calling code, so it throws logic_error rather than
// stopping the run.
[[noreturn]] void bad_layout(std::string_view layout, const char* why) {
    throw std::logic_error("layout " + std::string(layout) + ": " + why);
}

class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    // Parses the whole string into a new Layout, then scans the fields from restart to set
    // data_after_restart.
    std::unique_ptr<Layout> run() {
        auto lay = std::make_unique<Layout>();
        lay_ = lay.get();
        lay_->key = std::string(s_);
        skip_blanks();
        if (!eat('(')) fail("must begin with '('");
        list(1);
        skip_blanks();
        if (pos_ != s_.size()) fail("text after the closing ')'");
        // Each op that takes an item counts; literals, blanks and slashes do not.
        for (std::size_t k = lay_->restart; k < lay_->fields.size(); ++k) {
            Op op = lay_->fields[k].op;
            if (op == Op::Int || op == Op::Fix || op == Op::Exp || op == Op::TextW || op == Op::Text)
                lay_->data_after_restart = true;
        }
        return lay;
    }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
    Layout* lay_ = nullptr;

    [[noreturn]] void fail(const char* why) { bad_layout(s_, why); }

    void skip_blanks() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    // Skips blanks and upper-cases letters, so descriptors are case-insensitive; returns '\0' at
    // the end. Because number reads through peek, blanks between digits are skipped: "1 2X" reads
    // as 12 blanks.
    char peek() {
        skip_blanks();
        if (pos_ >= s_.size()) return '\0';
        char c = s_[pos_];
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    bool eat(char c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }
    bool digit_next() {
        char c = peek();
        return c >= '0' && c <= '9';
    }
    // Fails as soon as the value passes 100000, so the accumulator cannot overflow.
    int number() {
        if (!digit_next()) fail("a number is missing");
        long v = 0;
        while (digit_next()) {
            v = v * 10 + (s_[pos_++] - '0');
            if (v > 100000) fail("number too large");
        }
        return static_cast<int>(v);
    }
    void push(const Field& f) {
        if (lay_->fields.size() >= max_fields) fail("too many fields once unrolled");
        lay_->fields.push_back(f);
    }

    // Items up to the matching ')', which is consumed.
    void list(int depth) {
        // Items are separated by commas; a slash needs none on either side.
        enum { Start, AfterItem, AfterComma, AfterSlash } prev = Start;
        // The state allows "()" and slashes without commas, but rejects "(I3,)", "(,I3)" and "(I3
        // I4)".
        for (;;) {
            char c = peek();
            if (c == '\0') fail("missing ')'");
            if (c == ')') {
                if (prev == AfterComma) fail("',' before ')'");
                ++pos_;
                return;
            }
            if (c == ',') {
                if (prev != AfterItem && prev != AfterSlash) fail("misplaced ','");
                ++pos_;
                prev = AfterComma;
                continue;
            }
            if (c == '/') {
                ++pos_;
                push(Field{Op::Slash});
                prev = AfterSlash;
                continue;
            }
            if (prev == AfterItem) fail("',' expected between items");
            item(depth);
            prev = AfterItem;
        }
    }

    // A leading count repeats a group or descriptor, and is the blank count for X: 3X writes three
    // blanks. A quoted text takes no count.
    void item(int depth) {
        int rep = 1;
        bool has_rep = false;
        if (digit_next()) {
            rep = number();
            has_rep = true;
            if (rep < 1) fail("repeat count must be positive");
        }
        char c = peek();
        if (c == '(') {
            ++pos_;
            // The group's first copy is pushed by list; the loop appends rep-1 more copies.
            // 2(I3,F5.2) becomes I3 F5.2 I3 F5.2.
            std::size_t start = lay_->fields.size();
            list(depth + 1);
            std::size_t end = lay_->fields.size();
            for (int r = 1; r < rep; ++r)
                for (std::size_t k = start; k < end; ++k) push(lay_->fields[k]);
            // Each top-level group overwrites restart, so the last one wins, and it points at the
            // group's first copy, so a restart repeats all copies.
            if (depth == 1) lay_->restart = start;
            return;
        }
        // X without a count is one blank.
        if (c == 'X') {
            ++pos_;
            if (rep > max_width) fail("blank count too large");
            push(Field{Op::Blanks, false, static_cast<std::uint16_t>(rep)});
            return;
        }
        if (c == '\'') {
            if (has_rep) fail("repeat count before a quoted text");
            quoted();
            return;
        }
        // The ++pos_ consumes the letter peek returned after skipping blanks.
        Field f{Op::Int};
        ++pos_;
        switch (c) {
        case 'I':
            f.op = Op::Int;
            f.w = width();
            if (eat('.')) {
                f.has_m = true;
                f.d = static_cast<std::uint16_t>(number());
                if (f.d > f.w) fail("Iw.m with m > w");
            }
            break;
        case 'F':
        case 'E':
            f.op = c == 'F' ? Op::Fix : Op::Exp;
            f.w = width();
            if (!eat('.')) fail("Fw.d and Ew.d need the decimals");
            f.d = static_cast<std::uint16_t>(number());
            if (f.d > max_width) fail("too many decimals");
            if (c == 'E' && f.d == 0) fail("Ew.d needs at least one digit");
            break;
        case 'A':
            // A with a width pads or truncates to w; bare A writes the text at its own length.
            if (digit_next()) {
                f.op = Op::TextW;
                f.w = width();
            } else {
                f.op = Op::Text;
            }
            break;
        default:
            fail("unknown edit descriptor");
        }
        // A descriptor with a count is pushed rep times: 3F8.2 gives three F8.2 fields.
        for (int r = 0; r < rep; ++r) push(f);
    }

    std::uint16_t width() {
        int w = number();
        if (w < 1 || w > max_width) fail("field width out of range");
        return static_cast<std::uint16_t>(w);
    }

    // Reads s_ directly, not through peek, so blanks and case inside quotes are kept. A doubled
    // quote is one quote: 'it''s' gives it's.
    void quoted() {
        ++pos_;  // opening quote (blanks inside are kept)
        Field f{Op::Literal};
        f.off = static_cast<std::uint32_t>(lay_->pool.size());
        for (;;) {
            if (pos_ >= s_.size()) fail("unterminated quoted text");
            char c = s_[pos_++];
            if (c == '\'') {
                if (pos_ < s_.size() && s_[pos_] == '\'') {
                    lay_->pool.push_back('\'');
                    ++pos_;
                    continue;
                }
                break;
            }
            lay_->pool.push_back(c);
        }
        f.len = static_cast<std::uint32_t>(lay_->pool.size()) - f.off;
        push(f);
    }
};

// Compiled layouts of this thread.
struct SvHash {
    using is_transparent = void;
    // Together with equal_to<> this lets by_text.find take a string_view without building a
    // std::string.
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// A direct-mapped front over by_text. Slots point into Layouts owned through unique_ptr and never
// erased, so the pointers stay valid when the map rehashes.
struct LayoutCache {
    struct Slot {
        const char* p = nullptr;
        std::size_t n = 0;
        const Layout* lay = nullptr;
    };
    // Two layouts whose addresses map to one slot just overwrite each other; a miss falls back to
    // by_text.
    std::array<Slot, 128> recent;
    std::unordered_map<std::string, std::unique_ptr<Layout>, SvHash, std::equal_to<>> by_text;

    const Layout& get(std::string_view s) {
        auto h = reinterpret_cast<std::uintptr_t>(s.data());
        // Mixes address bits and the length to choose a slot.
        Slot& slot = recent[((h >> 3) ^ (h >> 11) ^ s.size()) % recent.size()];
        // The address alone is not proof: an assembled layout may reuse a buffer.
        if (slot.p == s.data() && slot.n == s.size() && slot.lay->key == s) return *slot.lay;
        auto it = by_text.find(s);
        if (it == by_text.end()) {
            auto lay = Parser(s).run();
            // The map key is a copy of the owned key text, so lookups never depend on the caller's
            // buffer.
            it = by_text.emplace(lay->key, std::move(lay)).first;
        }
        slot = Slot{s.data(), s.size(), it->second.get()};
        return *it->second;
    }
};

// thread_local gives each thread its own cache, so there is no locking; each thread parses a
// layout once.
const Layout& compiled(std::string_view s) {
    thread_local LayoutCache cache;
    return cache.get(s);
}

// ---------------------------------------------------------------------------------------
// Output buffer: fields are assembled here and reach the stream (or string) in one go.

class Sink {
public:
    explicit Sink(std::ostream* os) : os_(os) {}
    explicit Sink(std::string* str) : str_(str) {}
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    // Room for k characters at the end of the buffer (k <= capacity).
    char* room(std::size_t k) {
        // Precondition k <= 4096. Callers pass at most a field width of 255, a fill part of 256 or
        // half the buffer from put.
        if (n_ + k > sizeof buf_) flush();
        char* p = buf_ + n_;
        n_ += k;
        return p;
    }
    void put(char c) { *room(1) = c; }
    void put(const char* p, std::size_t k) {
        // Texts longer than half the buffer flush what is queued, then go out directly, so the
        // order of the output is kept.
        if (k > sizeof buf_ / 2) {
            flush();
            emit(p, k);
            return;
        }
        std::memcpy(room(k), p, k);
    }
    void fill(char c, std::size_t k) {
        while (k > 0) {
            // Chunks of 256 keep every room call within its precondition for any blank count.
            std::size_t part = k < 256 ? k : 256;
            std::memset(room(part), c, part);
            k -= part;
        }
    }
    void flush() {
        if (n_ > 0) emit(buf_, n_);
        n_ = 0;
    }

private:
    // A string target is appended to. A failed stream write throws IoError with write_failure's
    // text.
    void emit(const char* p, std::size_t k) {
        if (str_ != nullptr) {
            str_->append(p, k);
            return;
        }
        os_->write(p, static_cast<std::streamsize>(k));
        if (!*os_) throw IoError(write_failure(*os_));
    }

    std::ostream* os_ = nullptr;
    std::string* str_ = nullptr;
    std::size_t n_ = 0;
    char buf_[4096];
};

// ---------------------------------------------------------------------------------------
// Fields. Each writes exactly w characters at dst.

void stars(char* dst, int w) { std::memset(dst, '*', static_cast<std::size_t>(w)); }

// Precondition len <= w; the field is right-justified with leading blanks.
void right(char* dst, int w, const char* s, int len) {
    std::memset(dst, ' ', static_cast<std::size_t>(w - len));
    std::memcpy(dst + (w - len), s, static_cast<std::size_t>(len));
}

// Decimal digits of v, written backwards ending at end; returns the count.
int digits(unsigned long long v, char* end) {
    int k = 0;
    // The do-while writes "0" for zero. For 305 it writes '5', '0', '3' backwards ending at end
    // and returns 3.
    do {
        *--end = static_cast<char>('0' + v % 10);
        v /= 10;
        ++k;
    } while (v != 0);
    return k;
}

void put_int(char* dst, int w, const Field& f, long long v) {
    if (f.has_m && f.d == 0 && v == 0) {  // Iw.0 leaves a zero blank
        std::memset(dst, ' ', static_cast<std::size_t>(w));
        return;
    }
    // Negating as unsigned gives the magnitude of the most negative long long without overflow.
    unsigned long long mag = v < 0 ? 0ull - static_cast<unsigned long long>(v)
                                   : static_cast<unsigned long long>(v);
    char tmp[24];
    int nd = digits(mag, tmp + sizeof tmp);
    // Iw.m pads with zeros to m digits, and len counts the sign: -7 in I5.3 shows as " -007".
    int shown = f.has_m && f.d > nd ? f.d : nd;
    int len = shown + (v < 0 ? 1 : 0);
    // A number wider than the field fills it with asterisks, which fits_field looks for.
    if (len > w) {
        stars(dst, w);
        return;
    }
    char* p = dst;
    std::memset(p, ' ', static_cast<std::size_t>(w - len));
    p += w - len;
    if (v < 0) *p++ = '-';
    std::memset(p, '0', static_cast<std::size_t>(shown - nd));
    p += shown - nd;
    std::memcpy(p, tmp + sizeof tmp - nd, static_cast<std::size_t>(nd));
}

// Infinity and NaN, in the words a Fortran listing uses.
void put_special(char* dst, int w, double x) {
    // Uses the long words only when they fit: Infinity needs a width of 8, -Infinity one of 9;
    // otherwise Inf or -Inf, or asterisks if even those do not fit.
    const char* s;
    if (std::isnan(x)) s = "NaN";
    else if (x > 0) s = w >= 8 ? "Infinity" : "Inf";
    else s = w >= 9 ? "-Infinity" : "-Inf";
    int len = static_cast<int>(std::strlen(s));
    if (len > w) stars(dst, w);
    else right(dst, w, s, len);
}

// Shortens "0.ddd" / "-0.ddd" to ".ddd" / "-.ddd" when the field is too narrow for the
// leading zero; returns the new length.
int drop_leading_zero(char* s, int len) {
    // F4.3 of 0.5 gives "0.500", five characters; dropping the zero gives ".500", which fits.
    int z = s[0] == '-' ? 1 : 0;
    if (len > z + 1 && s[z] == '0' && s[z + 1] == '.') {
        std::memmove(s + z, s + z + 1, static_cast<std::size_t>(len - z - 1));
        return len - 1;
    }
    return len;
}

void put_fix(char* dst, int w, int d, double x) {
    if (!std::isfinite(x)) {
        put_special(dst, w, x);
        return;
    }
    char tmp[640];  // the largest double has 309 digits; d <= 255
    // Precision d gives d decimals. The last byte is held back for the point added when d is 0:
    // F3.0 of 12.0 gives "12.".
    int len = static_cast<int>(
        std::to_chars(tmp, tmp + sizeof tmp - 1, x, std::chars_format::fixed, d).ptr - tmp);
    if (d == 0) tmp[len++] = '.';
    // The zero goes only when the number would not fit otherwise.
    if (len > w) len = drop_leading_zero(tmp, len);
    if (len > w) stars(dst, w);
    else right(dst, w, tmp, len);
}

// [-]0.ddddE+xx; an exponent of three digits takes the place of the E (0.1234+100).
void put_exp(char* dst, int w, int d, double x) {
    if (!std::isfinite(x)) {
        put_special(dst, w, x);
        return;
    }
    char out[300];
    int len = 0;
    // signbit lets -0.0 show as "-0.000E+00".
    if (std::signbit(x)) out[len++] = '-';
    out[len++] = '0';
    out[len++] = '.';
    int e = 0;
    // Zero keeps exponent 0, so E10.3 gives " 0.000E+00".
    if (x == 0.0) {
        std::memset(out + len, '0', static_cast<std::size_t>(d));
        len += d;
    } else {
        char tmp[300];  // "-d.ddd...e+ddd" with d <= 255 digits
        // With d-1 decimals, to_chars gives d significant digits as d.ddd. Its digits follow "0."
        // and the exponent rises by one: E10.3 of 1234.5 gives "1.23e+03", then " 0.123E+04".
        char* end = std::to_chars(tmp, tmp + sizeof tmp, x, std::chars_format::scientific, d - 1).ptr;
        const char* p = tmp + (tmp[0] == '-' ? 1 : 0);
        for (; *p != 'e'; ++p)
            if (*p != '.') out[len++] = *p;
        ++p;
        bool neg = *p++ == '-';
        std::from_chars(p, end, e);
        e = (neg ? -e : e) + 1;
    }
    int ae = e < 0 ? -e : e;
    if (ae > 999) {
        stars(dst, w);
        return;
    }
    // An exponent of 100 to 999 takes three digits and drops the E.
    if (ae <= 99) out[len++] = 'E';
    out[len++] = e < 0 ? '-' : '+';
    if (ae > 99) out[len++] = static_cast<char>('0' + ae / 100);
    out[len++] = static_cast<char>('0' + ae / 10 % 10);
    out[len++] = static_cast<char>('0' + ae % 10);
    if (len > w) len = drop_leading_zero(out, len);
    if (len > w) stars(dst, w);
    else right(dst, w, out, len);
}

[[noreturn]] void kind_mismatch(std::string_view layout, const char* want) {
    throw std::logic_error("layout " + std::string(layout) + ": " + want);
}

// Fields run in order. Literals, blanks and slashes are written without items; each data field
// takes the next item. The end of the layout ends the record, then output returns to restart while
// items remain.
void run_layout(Sink& sink, std::string_view text, std::span<const FmtItem> items) {
    const Layout& lay = compiled(text);
    const Field* fields = lay.fields.data();
    const std::size_t nf = lay.fields.size();
    std::size_t next = 0;  // next item
    std::size_t k = 0;     // next field
    for (;;) {
        if (k == nf) {  // end of the layout: the record ends
            sink.put('\n');
            if (next == items.size()) return;
            // Without a data field after restart, the leftover items could never be written.
            if (!lay.data_after_restart)
                bad_layout(text, "items left over but no field to take them");
            k = lay.restart;
            continue;
        }
        const Field& f = fields[k++];
        switch (f.op) {
        case Op::Literal:
            sink.put(lay.pool.data() + f.off, f.len);
            continue;
        case Op::Blanks:
            sink.fill(' ', f.w);
            continue;
        case Op::Slash:
            sink.put('\n');
            continue;
        default:
            break;
        }
        // Text after the last data field that took an item is still written. With no items, "(' E
        // =',F10.4)" writes only " E =" and a newline.
        if (next == items.size()) {  // items exhausted at a data field
            sink.put('\n');
            return;
        }
        const FmtItem& it = items[next++];
        switch (f.op) {
        case Op::Int:
            if (it.kind != FmtItem::Int) kind_mismatch(text, "I field needs an integer");
            put_int(sink.room(f.w), f.w, f, it.i);
            break;
        case Op::Fix:
        case Op::Exp: {
            double x;
            if (it.kind == FmtItem::Real) x = it.x;
            else if (it.kind == FmtItem::Int) x = static_cast<double>(it.i);
            else kind_mismatch(text, "F or E field needs a number");
            if (f.op == Op::Fix) put_fix(sink.room(f.w), f.w, f.d, x);
            else put_exp(sink.room(f.w), f.w, f.d, x);
            break;
        }
        case Op::TextW:
            if (it.kind != FmtItem::Text) kind_mismatch(text, "A field needs a text");
            // A longer text keeps its first w characters; a shorter one is right-justified with
            // leading blanks.
            if (it.s.size() >= f.w) {
                sink.put(it.s.data(), f.w);
            } else {
                sink.fill(' ', f.w - it.s.size());
                sink.put(it.s.data(), it.s.size());
            }
            break;
        case Op::Text:
            if (it.kind != FmtItem::Text) kind_mismatch(text, "A field needs a text");
            sink.put(it.s.data(), it.s.size());
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Free format

void run_free(Sink& sink, std::span<const FmtItem> items) {
    bool after_number = true;  // the line starts as if after a number: one blank first
    // A text is written as is, with one blank before it at the start of the line or after a
    // number. Integers are right-justified in 12 columns, reals in 25.
    for (const FmtItem& it : items) {
        if (it.kind == FmtItem::Text) {
            if (after_number) sink.put(' ');
            sink.put(it.s.data(), it.s.size());
            after_number = false;
            continue;
        }
        char tmp[48];
        int len;
        int w;
        if (it.kind == FmtItem::Int) {
            unsigned long long mag = it.i < 0 ? 0ull - static_cast<unsigned long long>(it.i)
                                              : static_cast<unsigned long long>(it.i);
            len = digits(mag, tmp + sizeof tmp);
            // The sign goes just before the digits at the end of tmp; the memmove brings the whole
            // number to the start.
            if (it.i < 0) tmp[sizeof tmp - ++len] = '-';
            std::memmove(tmp, tmp + sizeof tmp - len, static_cast<std::size_t>(len));
            w = 12;
        } else {
            // The shortest digits that read back as the same double, with a point.
            len = static_cast<int>(
                std::to_chars(tmp, tmp + sizeof tmp - 2, it.x, std::chars_format::scientific).ptr - tmp);
            int e = 0;
            while (e < len && tmp[e] != 'e') ++e;
            if (e < len) {
                tmp[e] = 'E';
                // Shortest scientific output drops the point when there is one digit, so ".0" goes
                // in before the exponent: 1.0 gives "1e+00", then "1.0E+00". The buffer keeps two
                // bytes free for it.
                if (std::memchr(tmp, '.', static_cast<std::size_t>(e)) == nullptr) {
                    std::memmove(tmp + e + 2, tmp + e, static_cast<std::size_t>(len - e));
                    tmp[e] = '.';
                    tmp[e + 1] = '0';
                    len += 2;
                }
            }
            w = 25;
        }
        if (w < len + 1) w = len + 1;  // always at least one blank before a number
        right(sink.room(static_cast<std::size_t>(w)), w, tmp, len);
        after_number = true;
    }
}

}  // namespace

// Everything goes through one Sink, so the stream gets the whole output in as few writes as the
// buffer allows.
void write_format(std::ostream& out, std::string_view layout, std::span<const FmtItem> items) {
    Sink sink(&out);
    run_layout(sink, layout, items);
    sink.flush();
}

void write_format(std::ostream& out, std::string_view layout, std::initializer_list<FmtItem> items) {
    write_format(out, layout, std::span<const FmtItem>(items.begin(), items.size()));
}

std::string format(std::string_view layout, std::span<const FmtItem> items) {
    std::string s;
    Sink sink(&s);
    run_layout(sink, layout, items);
    sink.flush();
    return s;
}

std::string format(std::string_view layout, std::initializer_list<FmtItem> items) {
    return format(layout, std::span<const FmtItem>(items.begin(), items.size()));
}

// Names the descriptor that the item at this zero-based position meets, counted as run_layout
// counts: all data fields once, then cyclically from restart.
std::string field_of(std::string_view layout, std::size_t item) {
    const Layout& lay = compiled(layout);
    // the fields that take items: those of the whole layout, then of each pass from the restart
    std::vector<const Field*> first, again;
    for (std::size_t k = 0; k < lay.fields.size(); ++k) {
        const Op op = lay.fields[k].op;
        if (op == Op::Literal || op == Op::Blanks || op == Op::Slash) continue;
        first.push_back(&lay.fields[k]);
        if (k >= lay.restart) again.push_back(&lay.fields[k]);
    }
    if (item >= first.size() && again.empty()) bad_layout(layout, "items left over but no field to take them");
    // For "(A,2(I3,F6.2))" the first pass has 5 data fields and the restart list 4, so item 7
    // takes again[(7-5) % 4] = I3.
    const Field& f = item < first.size() ? *first[item] : *again[(item - first.size()) % again.size()];
    std::string s;
    switch (f.op) {
    case Op::Int: s = "I" + std::to_string(f.w) + (f.has_m ? "." + std::to_string(f.d) : ""); break;
    case Op::Fix: s = "F" + std::to_string(f.w) + "." + std::to_string(f.d); break;
    case Op::Exp: s = "E" + std::to_string(f.w) + "." + std::to_string(f.d); break;
    case Op::TextW: s = "A" + std::to_string(f.w); break;
    default: s = "A"; break;
    }
    return s;
}

bool fits_field(double x, std::string_view field) {
    // Infinity and NaN would print as words, not asterisks, so they are refused here.
    if (!std::isfinite(x)) return false;
    std::string layout = "(";
    layout += field;
    layout += ')';
    // Each field text builds a new string, so the cache is looked up by text; every distinct field
    // is parsed only once.
    return format(layout, {x}).find('*') == std::string::npos;
}

// Writes one free-format line and its newline.
void write_free(std::ostream& out, std::span<const FmtItem> items) {
    Sink sink(&out);
    run_free(sink, items);
    sink.put('\n');
    sink.flush();
}

void write_free(std::ostream& out, std::initializer_list<FmtItem> items) {
    write_free(out, std::span<const FmtItem>(items.begin(), items.size()));
}

// Returns the same line without the newline; shown in energy_check strips its leading blanks.
std::string free_line(std::initializer_list<FmtItem> items) {
    std::string s;
    Sink sink(&s);
    run_free(sink, std::span<const FmtItem>(items.begin(), items.size()));
    sink.flush();
    return s;
}

}  // namespace support
