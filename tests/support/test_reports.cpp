#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "support/reports.h"

using namespace support;

TEST(RunReports, DateAndTimeFromPlatformText) {
    struct Case {
        const char* ctime;
        const char* date;
        const char* time;
    } cases[] = {
        {"Wed Dec  9 01:30:07 2026", " 9.12.26", "01:30:07"},
        {"Sat Jan 31 23:59:59 2000", "31.01.00", "23:59:59"},
        {"Sat Xyz 31 23:59:59 2000", "31.**.00", "23:59:59"},
    };
    for (const Case& c : cases) {
        std::string d, t;
        date_time_from(c.ctime, d, t);
        EXPECT_EQ(d, c.date);
        EXPECT_EQ(t, c.time);
    }
}

TEST(RunReports, StampLabelTrimming) {
    struct Case {
        const char* label;
        int mode;
        const char* line;
    } cases[] = {
        {"ZOLK    ", 1, " Started ZOLK;  date:  9.12.26 time: 01:30:07"},
        {"MRV MOL ", 2, " Finished MRV MOL;  date:  9.12.26 time: 01:30:07"},
        {"  PIR   ", 1, " Started PIR;  date:  9.12.26 time: 01:30:07"},
        {"        ", 1, " Started  ;  date:  9.12.26 time: 01:30:07"},
        {"VASTOR  ", 7, "   VASTOR;  date:  9.12.26 time: 01:30:07"},
    };
    for (const Case& c : cases) EXPECT_EQ(stamp_line(c.label, c.mode, " 9.12.26", "01:30:07"), c.line);
}

TEST(RunReports, CheckpointAndTotalLines) {
    std::string line = checkpoint_line("WSTEXTRA", 12.3456);
    EXPECT_EQ(line.size(), 74u);
    EXPECT_EQ(line, " " + std::string(53, 'T') + " WSTE CPU     12.346");
    EXPECT_EQ(checkpoint_line(" ALL ", 0.0).substr(54), "  ALL CPU      0.000");
    EXPECT_EQ(total_cputime_line(3725.5), " TOTAL CPUTIME:     1 hrs   2 mins and  5.5000 secs");
    EXPECT_EQ(total_cputime_line(0.0), " TOTAL CPUTIME:     0 hrs   0 mins and  0.0000 secs");
}

TEST(RunReports, TimingModeFourPrintsClosingLines) {
    set_cpu_timer([](float ta[2]) {
        ta[0] = 3700.0f;
        ta[1] = 25.5f;
    });
    std::ostringstream out;
    auto* saved = std::cout.rdbuf(out.rdbuf());
    EXPECT_EQ(TIMING(3), 3725.5);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(TIMING(4), 3725.5);
    std::cout.rdbuf(saved);
    set_cpu_timer(nullptr);
    EXPECT_EQ(out.str(), checkpoint_line(" ALL", 3725.5) + "\n\n" + total_cputime_line(3725.5) + "\n");
    double a = TIMING(1), b = TIMING(1);
    EXPECT_LE(a, b);
}
