/*
 * Reads and writes the suite's binary integral files through two independent channels, each
 * pairing a global buffer of NWBUF entries with a record file. A writer calls WOPEN with mode 1,
 * appends entries (WADD flushes a full buffer through WWRITE), then WCLOS, which writes the end
 * record. A reader calls WOPEN with mode 2, then WREAD until iend, WREWND to start over if needed,
 * then WCLOS. A file holds a header record with the buffer length, data records of all NWBUF
 * entries, and one end record whose last slot carries the count of valid entries before it.
 */
#include "support/unfor_io.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>

#include "support/format.h"
#include "support/options.h"
#include "support/records.h"
#include "support/result_file.h"
#include "support/stop.h"

namespace support {

// Callers read entries straight out of these buffers after WREAD or WREAD2; channel1 works on
// WBUF, channel2 on WBUF2.
WBufBlock WBUF;
WBufBlock WBUF2;

namespace {

// One integral file with its buffer; the two routine sets each have one. A file is
// written under "<name>.part" and takes its name once complete.
struct Channel {
    WBufBlock& buf;
    RecordFile file;
};

Channel channel1{WBUF, {}};
Channel channel2{WBUF2, {}};

// Always two digits, so unit 4 gives FILE04; the checks in open keep unit within 1..98, which
// these two characters rely on.
std::string file_name(int unit) {
    std::string name = "FILE";
    name += static_cast<char>('0' + unit / 10);
    name += static_cast<char>('0' + unit % 10);
    return name;
}

// Writes the whole buffer as one record of five arrays, whatever NINBUF holds; a reader learns how
// many entries are valid only from the end record.
void flush_full(Channel& c) {
    WBufBlock& b = c.buf;
    c.file.put({bytes_of(b.BIDX1, NWBUF), bytes_of(b.BIDX2, NWBUF), bytes_of(b.BIDX3, NWBUF),
                bytes_of(b.BIDX4, NWBUF), bytes_of(b.BVAL, NWBUF)});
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
    std::cout << '\n';
    if (mode == 1) {
        c.file.create_part(name, unit);
        write_free(std::cout, {" OPENED UNIT ", unit, " FOR UNFORMATTED WRITING "});
        write_free(std::cout, {" THE BUFFER LENGTH IS ", NWBUF});
        // The header is a single 32-bit length, which a reader compares with its own NWBUF.
        const std::int32_t len = NWBUF;
        c.file.put({bytes_of(&len, 1)}, "the header cannot be written");
    } else if (mode == 2) {
        c.file.open(name, unit);
        write_free(std::cout, {" OPENED UNIT ", unit, " FOR UNFORMATTED READING "});
        std::int32_t len = 0;
        c.file.get({bytes_of(&len, 1)}, "the header record cannot be read");
        b.LBUF = len;
        write_free(std::cout, {" WE FOUND A BUFFER LENGTH OF ", b.LBUF});
        // A shorter length is accepted: read then fills the first LBUF slots of each array per
        // record. A longer one would overflow the arrays and stops the run.
        if (b.LBUF != NWBUF) {
            write_free(std::cout, {" THIS CORRESPONDS NOT TO OUR ACTUAL BUFFER LENGTH OF ", NWBUF});
            if (b.LBUF > NWBUF)
                stop(" WE CANNOT HOLD THE BUFFERS IN MEMORY",
                     unit_file(unit, name) + ": its header gives records of " + std::to_string(b.LBUF) +
                         " entries, more than the " + std::to_string(NWBUF) +
                         " of the suite: the file is damaged or not an integral file of the suite");
            if (b.LBUF < 1) c.file.fail("the header holds no usable buffer length");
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
    // An infinity or NaN makes its sum NaN, and NaN compares unequal to 0.0, so one bad value
    // among n gives false; inf - inf, for example, is NaN.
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
        // An end record carries the marker value with -1 in the first three indices of its last
        // slot; the fourth index is the count of entries before it, so an end record holding 100
        // entries gives NINBUF 100.
        iend = b.BVAL[last] == END_MARK && b.BIDX3[last] == -1 && b.BIDX1[last] == -1 &&
               b.BIDX2[last] == -1;
        b.NINBUF = iend ? b.BIDX4[last] : n;
        // A damaged end record must not send readers past the buffer.
        ok = b.NINBUF >= 0 && b.NINBUF <= (iend ? n - 1 : n);
    }
    // The end record is the last: records after it (an end record moved, files joined) would
    // leave their integrals unread.
    bool trailing = false;
    if (ok && iend) {
        const RecordFile::After next = c.file.what_follows();
        trailing = next == RecordFile::After::BYTES;
        ok = next == RecordFile::After::END;
    }
    if (!ok) {
        write_free(std::cout, {" READ ERROR UNIT ", b.IUNIT});
        stop("STOP IN WREAD", unit_file(b.IUNIT, c.file.path()) +
                                  (trailing ? ": bytes follow the end record (the file is damaged)"
                                            : ": a record cannot be read (the file is cut short or damaged)"));
    }
    // A value that is no finite number would be passed over by every threshold test, or
    // spread into every sum: the file is damaged.
    if (!all_finite(b.BVAL, b.NINBUF))
        for (int k = 0; k < b.NINBUF; ++k)
            if (!std::isfinite(b.BVAL[k]))
                c.file.fail("integral (" + std::to_string(b.BIDX1[k]) + "," + std::to_string(b.BIDX2[k]) +
                            "," + std::to_string(b.BIDX3[k]) + "," + std::to_string(b.BIDX4[k]) +
                            ") is not a finite number; the file is damaged");
}

void close(Channel& c, int mode) {
    WBufBlock& b = c.buf;
    if (mode != 1 && mode != 2) stop("ILLIGAL IMODE in WCLOS");
    if (mode == 1) {
        // The last slot of the end record holds the marker, so a full buffer is written out first
        // and the end record then carries a count of 0; with 10 entries pending, they stay in the
        // end record and BIDX4[last] is 10.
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
        // The file is completed and given its name only after the end record is written.
        c.file.finish();
        note_result_file(c.file.path());
    }
    // In reading mode the file is only closed; nothing is written.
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
    RecordFile& f = channel1.file;
    std::int32_t len = 0;
    // errno is cleared before the reopen, so whatever it holds after a failure comes from these
    // calls.
    errno = 0;
    f.close();
    if (!f.open_read(f.path(), f.unit())) f.fail("cannot be opened again for reading", true);
    // The header is checked against LBUF from the first open, so a file whose header now differs
    // stops the run instead of being read with another record length.
    if (!f.read({bytes_of(&len, 1)}) || len != b.LBUF) f.fail("the header record cannot be read again");
    b.NINBUF = 0;
}

void WOPEN2(int iunit, int imode) { open(channel2, iunit, imode); }
void WWRIT2() { flush_full(channel2); }
void WREAD2(bool& iend) { read(channel2, iend); }
void WCLOS2(int imode) { close(channel2, imode); }

// Second channel: a full WBUF2 is flushed through WWRIT2 into the file of WOPEN2.
void WADD2(int i, int j, int k, int l, double value) { add_entry(WBUF2, WWRIT2, i, j, k, l, value); }

std::string missing_file04() {
    const std::string why = "no file FILE04 in the run directory: ";
    // The error_code overload of exists returns false on failure instead of throwing, so an entry
    // that cannot be examined leads to the generic advice.
    std::error_code ec;
    if (std::filesystem::exists("AOTWOINT_FORMATTED", ec))
        return why + "pirnel wrote the two-electron integrals as text to AOTWOINT_FORMATTED instead (FORMAT in "
                     "INPUT.PIR), which the later programs do not read: run pirnel without FORMAT";
    // pirnel's one-electron files, and nothing of the later programs, without FILE04: pirnel
    // skipped its second step on a molecule that had no FILE04 yet
    if (std::filesystem::exists("OVERLAP", ec) && !std::filesystem::exists("VECTOR", ec) &&
        options_file_holds("INPUT.PIR", "NOBIEL"))
        return why + "pirnel ran without the two-electron integrals (NOBIEL in INPUT.PIR): run pirnel without NOBIEL";
    return why + "run pirnel first";
}

}  // namespace support
