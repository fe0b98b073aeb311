/*
 * Produces run stamps and CPU reports on standard output. DATFMT formats the local time in the
 * 24-character layout, date_time_from cuts dd.mm.yy and hh:mm:ss from it, and STAMP prints the
 * stamp line. The CPU functions read user plus system seconds through a replaceable timer. TIMING
 * keeps the last reading and its hours, minutes and seconds in the file-wide R, which every
 * checkpoint through CPUNOW overwrites.
 */
#include "support/reports.h"

#include <sys/resource.h>

#include <ctime>
#include <iostream>

#include "support/format.h"

namespace support {

namespace {

// The state shared by every report function of the run.
struct RunReports {
    std::string date = "        ";
    std::string time = "        ";
    float ta[2] = {0.0f, 0.0f};
    double cpu = 0.0;
    int hours = 0;
    int minutes = 0;
    double seconds = 0.0;
};
RunReports R;

// The user and system times of this process, converted to seconds as floats.
void process_timer(float ta[2]) {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    ta[0] = static_cast<float>(ru.ru_utime.tv_sec + ru.ru_utime.tv_usec * 1e-6);
    ta[1] = static_cast<float>(ru.ru_stime.tv_sec + ru.ru_stime.tv_usec * 1e-6);
}

CpuTimer timer = process_timer;

}  // namespace

void set_cpu_timer(CpuTimer t) { timer = t ? t : process_timer; }

void date_time_from(std::string_view c, std::string& date, std::string& time) {
    static constexpr std::string_view MONTHS = "JanFebMarAprMayJunJulAugSepOctNovDec";
    static constexpr const char* NUMBERS[13] = {"01", "02", "03", "04", "05", "06", "07",
                                                "08", "09", "10", "11", "12", "**"};
    // Columns 5-7 hold the month name; a name not in the table gives "**". c must hold at least 23
    // characters, or substr throws std::out_of_range.
    std::string_view mon = c.substr(4, 3);
    int month = 13;
    for (int m = 1; m <= 12; ++m) {
        if (MONTHS.substr(3 * (m - 1), 3) == mon) {
            month = m;
            break;
        }
    }
    // The day comes from columns 9-10, blank-padded for days below ten, and the year from its last
    // two digits in columns 23-24.
    date.assign(c.substr(8, 2));
    date += '.';
    date += NUMBERS[month - 1];
    date += '.';
    date += c.substr(22, 2);
    time.assign(c.substr(11, 8));
}

void DATFMT(std::string& date, std::string& time) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    static constexpr const char* DAYS[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* MONS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buf[32];
    // The remainders keep each table index in range and the year within four digits; "%2d" pads
    // the day with a blank, matching the layout date_time_from expects.
    std::snprintf(buf, sizeof buf, "%s %s %2d %02d:%02d:%02d %04d", DAYS[local.tm_wday % 7],
                  MONS[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec, (local.tm_year + 1900) % 10000);
    date_time_from(buf, date, time);
}

std::string stamp_line(std::string_view label, int mode, std::string_view date,
                       std::string_view time) {
    // Cut or padded to eight columns, then trimmed: i1 is the first non-blank among columns 1-7,
    // i2 the last non-blank from column 8 down to 2. Example: "  SCF   " gives i1 = 3, i2 = 5, so
    // "SCF".
    std::string lab(label.substr(0, 8));
    lab.resize(8, ' ');
    int i1 = 8;
    for (int k = 1; k <= 7; ++k) {
        if (lab[k - 1] != ' ') {
            i1 = k;
            break;
        }
    }
    int i2 = 8;
    if (i1 < 8) {
        i2 = 1;
        for (int k = 8; k >= 2; --k) {
            if (lab[k - 1] != ' ') {
                i2 = k;
                break;
            }
        }
    }
    // Mode 1 starts the line with "Started", 2 with "Finished", any other mode with three blanks.
    std::string line = mode == 1 ? " Started " : mode == 2 ? " Finished " : "   ";
    if (i2 >= i1) line += lab.substr(i1 - 1, i2 - i1 + 1);
    line += ";  date: ";
    line += date;
    line += " time: ";
    line += time;
    return line;
}

void STAMP(std::string_view label, int mode) {
    DATFMT(R.date, R.time);
    std::cout << "\n\n" << stamp_line(label, mode, R.date, R.time) << "\n\n\n";
}

float TIMSTB(float ta[2]) {
    timer(ta);
    return ta[0] + ta[1];
}

void CPUSEC(double& t) {
    TIMSTB(R.ta);
    t = static_cast<double>(R.ta[0]) + static_cast<double>(R.ta[1]);
}

double TIMING(int mode) {
    if (mode == 1) {
        CPUSEC(R.cpu);
    } else if (mode == 3 || mode == 4) {
        CPUSEC(R.cpu);
        R.hours = static_cast<int>(R.cpu / 3600.0);
        R.minutes = static_cast<int>((R.cpu - 3600.0 * R.hours) / 60.0);
        R.seconds = R.cpu - (3600.0 * R.hours + 60.0 * R.minutes);
        if (mode == 4) {
            // Kept here because CPUMSGF reads the timer again through CPUNOW and overwrites R.cpu;
            // the total line and the return use this reading.
            const double cpu = R.cpu;
            CPUMSGF(" ALL ");
            std::cout << '\n' << total_cputime_line(cpu) << '\n';
            return cpu;
        }
    }
    return R.cpu;
}

void CPUNOW(double& t) { t = TIMING(1); }

std::string checkpoint_line(std::string_view label, double cpu) {
    std::string lab(label.substr(0, 4));
    lab.resize(4, ' ');
    std::string line = " " + std::string(53, 'T') + " " + lab + " CPU";
    std::string fig = format("(F11.3)", {cpu});
    // format ends its text with a newline, which is removed.
    fig.pop_back();  // the newline
    return line + fig;
}

std::string total_cputime_line(double cpu) {
    int h = static_cast<int>(cpu / 3600.0);
    int m = static_cast<int>((cpu - 3600.0 * h) / 60.0);
    double s = cpu - (3600.0 * h + 60.0 * m);
    std::string line =
        format("(' TOTAL CPUTIME: ',I5,' hrs ',I3,' mins and ',F7.4,' secs')", {h, m, s});
    line.pop_back();
    return line;
}

void CPUMSG(std::string_view label) {
    double t = 0.0;
    CPUNOW(t);
    std::cout << checkpoint_line(label, t) << '\n';
}

void CPUMSGF(std::string_view label) {
    CPUMSG(label);
    std::cout.flush();
}

}  // namespace support
