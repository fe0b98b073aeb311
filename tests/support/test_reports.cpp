/*
 * Checks the run-report helpers: turning platform date text into the stamp's date and time, the
 * Started/Finished line, the CPU checkpoint and total lines, TIMING with an injected CPU timer,
 * and DATFMT and STAMP against the real clock. Tests that print redirect std::cout into a string
 * stream and restore the saved buffer before comparing. The timer set by set_cpu_timer is shared
 * by every later call, so the TIMING test clears it with nullptr before its last calls.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <iostream>
#include <sstream>

#include "support/reports.h"

using namespace support;

TEST(RunReports, DateAndTimeFromPlatformText) {
    // The input has the ctime layout "Www Mmm dd hh:mm:ss yyyy". The date comes out as dd.mm.yy
    // with the day blank-padded, and a month name the helper does not know gives "**" for the
    // month.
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
    // Mode 1 writes "Started", mode 2 "Finished" and mode 7 neither word. The label is trimmed on
    // both sides, and an all-blank label leaves one blank before the semicolon.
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
    // 74 characters: a blank, 53 'T' characters, then 20 more holding the label cut to its first
    // four characters, "CPU" and the seconds with three decimals.
    EXPECT_EQ(line.size(), 74u);
    EXPECT_EQ(line, " " + std::string(53, 'T') + " WSTE CPU     12.346");
    EXPECT_EQ(checkpoint_line(" ALL ", 0.0).substr(54), "  ALL CPU      0.000");
    // 3725.5 s splits into 1 h (3600 s), then 2 min (120 s) of the remaining 125.5 s, leaving 5.5
    // s.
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
    // With the stub, TIMING returns 3700 + 25.5. Mode 3 prints nothing, and mode 4 prints the ALL
    // checkpoint, a blank line and the total line.
    EXPECT_EQ(TIMING(3), 3725.5);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(TIMING(4), 3725.5);
    std::cout.rdbuf(saved);
    set_cpu_timer(nullptr);
    EXPECT_EQ(out.str(), checkpoint_line(" ALL", 3725.5) + "\n\n" + total_cputime_line(3725.5) + "\n");
    double a = TIMING(1), b = TIMING(1);
    EXPECT_LE(a, b);
}

// The clock's date and time as the run stamp prints them: the day blank-padded, the
// month as a number from 01, the year in two digits; the stamp is five lines.
TEST(RunReports, DateFromTheClockAndStampLines) {
    std::string date, time, expected_date, expected_time;
    for (int attempt = 0; attempt < 3; ++attempt) {  // the clock may tick in between
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char d[16], t[16];
        std::strftime(d, sizeof d, "%e.%m.%y", &local);
        std::strftime(t, sizeof t, "%H:%M:%S", &local);
        expected_date = d;
        expected_time = t;
        DATFMT(date, time);
        if (time == expected_time) break;
    }
    EXPECT_EQ(date, expected_date);
    EXPECT_EQ(time, expected_time);

    std::ostringstream out;
    auto* saved = std::cout.rdbuf(out.rdbuf());
    STAMP("  PIRNEL", 2);
    std::cout.rdbuf(saved);
    const std::string s = out.str();
    const std::string head = "\n\n Finished PIRNEL;  date: ";
    // Two newlines, the trimmed label line with an 8-character date, " time: " and an 8-character
    // time, then three newlines.
    ASSERT_EQ(s.size(), head.size() + 8 + 7 + 8 + 3);
    EXPECT_EQ(s.substr(0, head.size()), head);
    EXPECT_EQ(s.substr(head.size() + 8, 7), " time: ");
    EXPECT_EQ(s.substr(s.size() - 3), "\n\n\n");
}
