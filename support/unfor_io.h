#pragma once
#include <cstdint>
#include <string>

#include "support/param.h"

namespace support {

// The shared integral buffer: one record of an integral file.
struct WBufBlock {
    double BVAL[NWBUF];
    std::int32_t BIDX1[NWBUF];
    std::int32_t BIDX2[NWBUF];
    std::int32_t BIDX3[NWBUF];
    std::int32_t BIDX4[NWBUF];
    std::int32_t NINBUF;
    std::int32_t IUNIT;
    std::int32_t LBUF;
};

extern WBufBlock WBUF;   // the buffer of WOPEN ... WCLOS
extern WBufBlock WBUF2;  // the buffer of the second set WOPEN2 ... WCLOS2

// Integral file "FILEnn" of unit nn: mode 1 write, 2 read. A file written is
// "FILEnn.part" until WCLOS completes it and gives it its name.
void WOPEN(int iunit, int imode);
// Appends one entry; a full buffer is written when the next entry arrives.
inline void WADD(int i, int j, int k, int l, double value);
void WWRITE();
// Reads the next record; entries 1..NINBUF of WBUF are valid; iend true on the end record.
void WREAD(bool& iend);
void WCLOS(int imode);
// Back to the first data record of the file open for reading: the header record is read
// again into LBUF; nothing is printed.
void WREWND();

void WOPEN2(int iunit, int imode);
void WADD2(int i, int j, int k, int l, double value);
void WWRIT2();
void WREAD2(bool& iend);
void WCLOS2(int imode);

// Appends one entry to a buffer; a full buffer is written by flush when the next entry
// arrives, so the buffer always holds 1 to 4096 entries after an append.
inline void add_entry(WBufBlock& b, void (*flush)(), int i, int j, int k, int l, double value) {
    int n = b.NINBUF + 1;
    if (n > NWBUF) {
        flush();
        n = 1;
    }
    b.NINBUF = n;
    b.BIDX1[n - 1] = i;
    b.BIDX2[n - 1] = j;
    b.BIDX3[n - 1] = k;
    b.BIDX4[n - 1] = l;
    b.BVAL[n - 1] = value;
}

inline void WADD(int i, int j, int k, int l, double value) { add_entry(WBUF, WWRITE, i, j, k, l, value); }

// Why a program that reads the AO integral file stops when FILE04 is not in the run
// directory: pirnel has not run, or wrote the integrals as text (FORMAT) instead.
std::string missing_file04();

}  // namespace support
