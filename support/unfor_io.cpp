#include "support/unfor_io.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "support/format.h"
#include "support/records.h"
#include "support/result_file.h"
#include "support/stop.h"

namespace support {

WBufBlock WBUF;
WBufBlock WBUF2;

namespace {

constexpr double END_MARK = -10000.0;

// One integral file with its buffer; the two routine sets each have one. A file is
// written under "<name>.part" and takes its name once complete.
struct Channel {
    WBufBlock& buf;
    RecordFile file;
    std::string name;
};

Channel channel1{WBUF, {}, {}};
Channel channel2{WBUF2, {}, {}};

std::string file_name(int unit) {
    std::string name = "FILE";
    name += static_cast<char>('0' + unit / 10);
    name += static_cast<char>('0' + unit % 10);
    return name;
}

// The diagnostic of a failed open, write or close: unit, file and the system's reason.
[[noreturn]] void file_failure(const WBufBlock& b, const std::string& name, const std::string& what,
                               bool with_errno = true) {
    std::string text = "unit " + std::to_string(b.IUNIT) + ", file " + name + ": " + what;
    if (with_errno && errno != 0) text += std::string(": ") + std::strerror(errno);
    io_error(text);
}

bool write_buffer(Channel& c) {
    WBufBlock& b = c.buf;
    return c.file.write({bytes_of(b.BIDX1, NWBUF), bytes_of(b.BIDX2, NWBUF), bytes_of(b.BIDX3, NWBUF),
                         bytes_of(b.BIDX4, NWBUF), bytes_of(b.BVAL, NWBUF)});
}

void flush_full(Channel& c) {
    errno = 0;
    if (!write_buffer(c)) file_failure(c.buf, c.name, "a record cannot be written");
}

void open(Channel& c, int unit, int mode) {
    WBufBlock& b = c.buf;
    if (unit == 0 || unit == 5 || unit == 6)
        stop("CANNOT OPEN UNIT " + std::to_string(unit) + " FOR UNFORMATTED WRITING");
    if (unit >= 99) stop(" WE WILL CERTAINLY NOT OPEN FILES > 99");
    if (unit < 0)
        stop(" CANNOT OPEN UNIT " + std::to_string(unit) +
             " FOR AN INTEGRAL FILE: UNIT NUMBERS RUN FROM 1 TO 98");
    b.NINBUF = 0;
    b.IUNIT = unit;
    const std::string name = file_name(unit);
    c.name = name;
    std::cout << '\n';
    if (mode == 1) {
        errno = 0;
        if (!c.file.open_write(name + ".part")) file_failure(b, name, "cannot be created");
        write_free(std::cout, {" OPENED UNIT ", unit, " FOR UNFORMATTED WRITING "});
        write_free(std::cout, {" THE BUFFER LENGTH IS ", NWBUF});
        const std::int32_t len = NWBUF;
        errno = 0;
        if (!c.file.write({bytes_of(&len, 1)})) file_failure(b, name, "the header cannot be written");
    } else if (mode == 2) {
        errno = 0;
        if (!c.file.open_read(name)) file_failure(b, name, "cannot be opened for reading");
        write_free(std::cout, {" OPENED UNIT ", unit, " FOR UNFORMATTED READING "});
        std::int32_t len = 0;
        if (!c.file.read({bytes_of(&len, 1)}))
            file_failure(b, name, "the header record cannot be read", false);
        b.LBUF = len;
        write_free(std::cout, {" WE FOUND A BUFFER LENGTH OF ", b.LBUF});
        if (b.LBUF != NWBUF) {
            write_free(std::cout, {" THIS CORRESPONDS NOT TO OUR ACTUAL BUFFER LENGTH OF ", NWBUF});
            if (b.LBUF > NWBUF) stop(" WE CANNOT HOLD THE BUFFERS IN MEMORY");
            if (b.LBUF < 1)
                file_failure(b, name, "the header holds no usable buffer length", false);
            write_free(std::cout, {" BUT WE TRY OUR BEST ...."});
        }
    } else {
        stop(" THIS CASE IS NOT SUPPORTED");
    }
    std::cout << '\n';
}

// x - x is 0 for a finite x and NaN otherwise; eight sums side by side keep the check
// far below the cost of reading the record.
bool all_finite(const double* v, int n) {
    double s[8] = {};
    int k = 0;
    for (; k + 8 <= n; k += 8)
        for (int j = 0; j < 8; ++j) s[j] += v[k + j] - v[k + j];
    for (; k < n; ++k) s[0] += v[k] - v[k];
    return s[0] + s[1] + s[2] + s[3] + s[4] + s[5] + s[6] + s[7] == 0.0;
}

void read(Channel& c, bool& iend) {
    WBufBlock& b = c.buf;
    const int n = b.LBUF;
    bool ok = c.file.is_open() &&
              c.file.read({bytes_of(b.BIDX1, n), bytes_of(b.BIDX2, n), bytes_of(b.BIDX3, n),
                           bytes_of(b.BIDX4, n), bytes_of(b.BVAL, n)});
    if (ok) {
        const int last = n - 1;
        iend = b.BVAL[last] == END_MARK && b.BIDX3[last] == -1 && b.BIDX1[last] == -1 &&
               b.BIDX2[last] == -1;
        b.NINBUF = iend ? b.BIDX4[last] : n;
        // A damaged end record must not send readers past the buffer.
        ok = b.NINBUF >= 0 && b.NINBUF <= (iend ? n - 1 : n);
    }
    if (!ok) {
        write_free(std::cout, {" READ ERROR UNIT ", b.IUNIT});
        stop("STOP IN WREAD", "unit " + std::to_string(b.IUNIT) + ", file " + c.file.path() +
                                  ": a record cannot be read (the file is cut short or damaged)");
    }
    // A value that is no finite number would be passed over by every threshold test, or
    // spread into every sum: the file is damaged.
    if (!all_finite(b.BVAL, b.NINBUF))
        for (int k = 0; k < b.NINBUF; ++k)
            if (!std::isfinite(b.BVAL[k]))
                io_error("unit " + std::to_string(b.IUNIT) + ", file " + c.file.path() + ": integral (" +
                         std::to_string(b.BIDX1[k]) + "," + std::to_string(b.BIDX2[k]) + "," +
                         std::to_string(b.BIDX3[k]) + "," + std::to_string(b.BIDX4[k]) +
                         ") is not a finite number; the file is damaged");
}

void close(Channel& c, int mode) {
    WBufBlock& b = c.buf;
    if (mode != 1 && mode != 2) stop("ILLIGAL IMODE in WCLOS");
    if (mode == 1) {
        if (b.NINBUF == NWBUF) {
            flush_full(c);
            b.NINBUF = 0;
        }
        const int last = NWBUF - 1;
        b.BIDX1[last] = -1;
        b.BIDX2[last] = -1;
        b.BIDX3[last] = -1;
        b.BIDX4[last] = b.NINBUF;
        b.BVAL[last] = END_MARK;
        flush_full(c);
        errno = 0;
        if (!c.file.close()) file_failure(b, c.name, "the file cannot be completed");
        if (std::rename((c.name + ".part").c_str(), c.name.c_str()) != 0)
            file_failure(b, c.name, "the complete file cannot take its name");
        note_result_file(c.name);
    }
    c.file.close();
    std::cout << '\n';
    write_free(std::cout, {" CLOSED UNIT ", b.IUNIT});
    std::cout << '\n';
}

}  // namespace

void WOPEN(int iunit, int imode) { open(channel1, iunit, imode); }
void WWRITE() { flush_full(channel1); }
void WREAD(bool& iend) { read(channel1, iend); }
void WCLOS(int imode) { close(channel1, imode); }
void WREWND() {
    WBufBlock& b = WBUF;
    const std::string name = channel1.file.path();
    std::int32_t len = 0;
    errno = 0;
    channel1.file.close();
    if (!channel1.file.open_read(name)) file_failure(b, name, "cannot be opened again for reading");
    if (!channel1.file.read({bytes_of(&len, 1)}) || len != b.LBUF)
        file_failure(b, name, "the header record cannot be read again", false);
    b.NINBUF = 0;
}

void WOPEN2(int iunit, int imode) { open(channel2, iunit, imode); }
void WWRIT2() { flush_full(channel2); }
void WREAD2(bool& iend) { read(channel2, iend); }
void WCLOS2(int imode) { close(channel2, imode); }

void WADD2(int i, int j, int k, int l, double value) { add_entry(WBUF2, WWRIT2, i, j, k, l, value); }

}  // namespace support
