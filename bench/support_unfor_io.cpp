// Throughput of the integral-file layer: 10 million entries written with WADD and read back
// with WREAD, beside a plain sequential write and read of the same number of bytes.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <vector>

#include "support/unfor_io.h"

namespace fs = std::filesystem;
using clk = std::chrono::steady_clock;

static double seconds_since(clk::time_point t0) {
    return std::chrono::duration<double>(clk::now() - t0).count();
}

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 10000000L;
    const fs::path dir = fs::temp_directory_path() / "bench_unfor_io";
    fs::create_directories(dir);
    // The integral layer opens unit 4 as the file FILE04 in the current directory, which
    // file_size("FILE04") measures below, so the run works inside the scratch directory.
    fs::current_path(dir);
    std::ostringstream listing;
    // Whatever the layer prints while opening and closing goes into listing instead of the report;
    // cout is given back before the plain runs and the printed results.
    auto* saved = std::cout.rdbuf(listing.rdbuf());

    auto t0 = clk::now();
    support::WOPEN(4, 1);
    for (long k = 0; k < n; ++k)
        support::WADD(static_cast<int>(k % 180) + 1, 2, 3, 4, 1.0e-3 * static_cast<double>(k));
    support::WCLOS(1);
    const double t_write = seconds_since(t0);

    t0 = clk::now();
    support::WOPEN(4, 2);
    bool iend = false;
    double sum = 0.0;
    long count = 0;
    // A do-while because the buffer read with iend set still holds entries, and they must be
    // summed and counted before the loop ends.
    do {
        support::WREAD(iend);
        for (int k = 0; k < support::WBUF.NINBUF; ++k) sum += support::WBUF.BVAL[k];
        count += support::WBUF.NINBUF;
    } while (!iend);
    support::WCLOS(2);
    const double t_read = seconds_since(t0);
    std::cout.rdbuf(saved);

    // The physical limit: the same bytes in large plain writes and reads.
    const size_t bytes = fs::file_size("FILE04");
    // Blocks of 4 MiB; the last write takes only what remains, so PLAIN ends with exactly the byte
    // count of FILE04.
    std::vector<char> block(1 << 22, 1);
    t0 = clk::now();
    {
        std::FILE* f = std::fopen("PLAIN", "wb");
        for (size_t done = 0; done < bytes; done += block.size())
            std::fwrite(block.data(), 1, std::min(block.size(), bytes - done), f);
        std::fclose(f);
    }
    const double t_plain_write = seconds_since(t0);
    t0 = clk::now();
    {
        std::FILE* f = std::fopen("PLAIN", "rb");
        while (std::fread(block.data(), 1, block.size(), f) > 0) {
        }
        std::fclose(f);
    }
    const double t_plain_read = seconds_since(t0);
    // Leaves the scratch directory before removing it.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);

    const double mb = static_cast<double>(bytes) / 1.0e6;
    std::printf("entries: %ld (read back %ld, checksum %.6e), file %.1f MB\n", n, count, sum, mb);
    std::printf("integral file write: %8.3f s  %12.0f entries/s  %8.1f MB/s\n", t_write, n / t_write, mb / t_write);
    std::printf("integral file read:  %8.3f s  %12.0f entries/s  %8.1f MB/s\n", t_read, n / t_read, mb / t_read);
    std::printf("plain write:         %8.3f s  %12.0f entries/s  %8.1f MB/s\n", t_plain_write, n / t_plain_write, mb / t_plain_write);
    std::printf("plain read:          %8.3f s  %12.0f entries/s  %8.1f MB/s\n", t_plain_read, n / t_plain_read, mb / t_plain_read);
    // Plain time over layer time: 1.00 means the layer is as fast as plain I/O, 0.50 means it
    // takes twice as long.
    std::printf("layer / plain: write %.2f, read %.2f\n", t_plain_write / t_write, t_plain_read / t_read);
    // Status 1 when the entries read back differ in number from those written.
    return count == n ? 0 : 1;
}
