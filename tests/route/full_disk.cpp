// A run directory on a full file system. A program that fails there removes what it made
// before it writes the line of its failure: the reason, "No space left on device", reaches
// its standard error redirected to a file on the same disk, and the listing keeps all that
// was written before the failure, nothing in between lost.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/route.h"

namespace {

namespace fs = std::filesystem;
using testing_common::lines_of;
using testing_common::mask_listing;
using testing_common::read_file;
using testing_common::RunDir;
using testing_common::write_text;

// A small file system of its own (tmpfs) on dir while it lives, mounted in a mount namespace
// of this test process, so that it goes with the process however that ends. mounted() is
// false where this machine allows no mount (no root, a container without the capability).
class SmallDisk {
public:
    SmallDisk(const fs::path& dir, const std::string& size) : dir_(dir) {
        fs::create_directory(dir);
        mounted_ = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, ("size=" + size).c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    fs::path dir_;
    bool mounted_ = false;
};

// Bytes free for this user on the file system of the working directory.
unsigned long long bytes_free() {
    struct statvfs s {};
    return ::statvfs(".", &s) == 0 ? static_cast<unsigned long long>(s.f_bavail) * s.f_frsize : 0;
}

// A file that takes all the free space but about keep bytes.
void fill_but(unsigned long long keep) {
    const unsigned long long free = bytes_free();
    ASSERT_GT(free, keep);
    std::ofstream out("filler", std::ios::binary);
    const std::string block(1 << 16, 'x');
    for (unsigned long long left = free - keep; left > 0;) {
        const size_t n = static_cast<size_t>(std::min<unsigned long long>(left, block.size()));
        out.write(block.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
    out.close();
    ASSERT_TRUE(out) << "the filler did not fit";
}

std::set<std::string> entries() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
    return names;
}

struct Case {
    const char* name;
    support::Program program;
    const char* molecule;           // the route in the run directory: through zolk when zolk_options is set
    const char* zolk_options;       // nullptr: the route stops before zolk
    const char* options_file;       // nullptr: none
    const char* options;
    unsigned long long free_bytes;  // left on the disk for the run
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The route up to the program and the options file in the working directory.
void prepare(const Case& c) {
    if (c.zolk_options)
        testing_common::copy_route(c.molecule, std::string(c.zolk_options));
    else
        testing_common::copy_route(c.molecule);
    for (const support::ProgramFiles& p : support::route())
        if (p.program >= c.program)
            for (const std::string& f : p.results) fs::remove(f);
    if (c.options_file) write_text(c.options_file, c.options);
}

// The program in the working directory, its listing and standard error in files there.
int run(const Case& c) {
    testing_common::Launch l({support::files_of(c.program).name}, "", "listing", "errors");
    l.deadline = 300;
    return testing_common::run_child(l);
}

class FullDisk : public ::testing::TestWithParam<Case> {};

TEST_P(FullDisk, TheReasonReachesStandardErrorAndTheRunLeavesNothing) {
    const Case& c = GetParam();
    RunDir dir("full-disk");
    // the listing of the same run on an ordinary disk
    fs::create_directory("ordinary");
    fs::current_path("ordinary");
    prepare(c);
    ASSERT_EQ(run(c), 0) << read_file("errors");
    const std::vector<std::string> whole = lines_of(mask_listing(read_file("listing")));
    fs::current_path(dir.path());

    SmallDisk disk(dir.path() / "disk", "8m");
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here (it takes root)";
    fs::current_path("disk");
    prepare(c);
    ASSERT_NO_FATAL_FAILURE(fill_but(c.free_bytes));
    std::set<std::string> before = entries();

    EXPECT_EQ(run(c), 2);
    const std::string errors = read_file("errors");
    EXPECT_EQ(lines_of(errors).size(), 1u) << errors;
    EXPECT_EQ(errors.rfind(" I/O ERROR: ", 0), 0u) << errors;
    EXPECT_NE(errors.find("No space left on device"), std::string::npos) << errors;

    // what was written of the listing is the listing of the ordinary run up to a point
    const std::vector<std::string> kept = lines_of(mask_listing(read_file("listing")));
    EXPECT_FALSE(kept.empty());
    ASSERT_LE(kept.size(), whole.size());
    for (size_t i = 0; i + 1 < kept.size(); ++i) ASSERT_EQ(kept[i], whole[i]) << "line " << i + 1;
    if (!kept.empty()) {
        EXPECT_EQ(whole[kept.size() - 1].rfind(kept.back(), 0), 0u) << kept.back();
    }

    // nothing of the run is left: the inputs, the filler, the listing and standard error
    before.insert({"listing", "errors"});
    EXPECT_EQ(entries(), before);
    fs::current_path(dir.path());
}

// A disk so full that the listing takes its last free block: standard error, a file of its
// own there, has no room for the line of the failure, which then ends the listing.
TEST(FullDiskListing, TheLineEndsTheListingWhereStandardErrorHasNoRoom) {
    const Case cases[] = {
        {"pirnel", support::Program::PIRNEL, "water_ccpvdz/molecule.inp", nullptr, nullptr, nullptr, 0},
        {"zolk", support::Program::ZOLK, "water_ccpvdz/molecule.inp", nullptr, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunDir dir("full-disk-listing");
        SmallDisk disk(dir.path() / "disk", "8m");
        if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here (it takes root)";
        fs::current_path("disk");
        prepare(c);
        struct statvfs s {};
        ASSERT_EQ(::statvfs(".", &s), 0);
        ASSERT_NO_FATAL_FAILURE(fill_but(s.f_bsize));  // one block
        std::set<std::string> before = entries();

        EXPECT_EQ(run(c), 2);
        EXPECT_EQ(read_file("errors"), "");
        const std::vector<std::string> listing = lines_of(read_file("listing"));
        ASSERT_FALSE(listing.empty());
        EXPECT_EQ(listing.back().rfind(" I/O ERROR: ", 0), 0u) << listing.back();
        EXPECT_NE(listing.back().find("No space left on device"), std::string::npos) << listing.back();
        before.insert({"listing", "errors"});
        EXPECT_EQ(entries(), before);
        fs::current_path(dir.path());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Route, FullDisk,
    ::testing::Values(
        Case{"pirnel", support::Program::PIRNEL, "water_ccpvdz/molecule.inp", nullptr, nullptr, nullptr, 64 << 10},
        Case{"zolk", support::Program::ZOLK, "water_ccpvdz/molecule.inp", nullptr, nullptr, nullptr, 64 << 10},
        Case{"zolk direct", support::Program::ZOLK, "water_ccpvdz/molecule.inp", nullptr, "INPUT.ZOL",
             "*ZOL\nDIRECT\n*END\n", 64 << 10},
        Case{"vastor MP3", support::Program::VASTOR, "water_ccpvdz/molecule.inp", "", "INPUT.VAS",
             "*VAS\nMP3   \n*END\n", 64 << 10}),
    [](const auto& info) { return testing_common::name_of(info.param.name); });

}  // namespace
