#pragma once
#include <string>
#include <string_view>

namespace support {

// Run stamps, CPU checkpoint lines and the total CPU time, printed on standard output.
void DATFMT(std::string& date, std::string& time);        // dd.mm.yy, hh:mm:ss (local)
void STAMP(std::string_view label, int mode);              // mode 1 Started, 2 Finished
float TIMSTB(float ta[2]);                                 // user and system CPU seconds
void CPUSEC(double& t);
double TIMING(int mode);                                   // 3 first reading, 4 closing lines
void CPUNOW(double& t);
void CPUMSG(std::string_view label);                       // checkpoint line
void CPUMSGF(std::string_view label);                      // checkpoint line, then flush

// The pieces of those reports as text, without the newline, for a given date text
// (the platform's 24-character "Www Mmm dd hh:mm:ss yyyy") or CPU reading.
void date_time_from(std::string_view ctime24, std::string& date, std::string& time);
std::string stamp_line(std::string_view label, int mode, std::string_view date,
                       std::string_view time);
std::string checkpoint_line(std::string_view label, double cpu);
std::string total_cputime_line(double cpu);

// Tests may replace the CPU timer (user, system seconds); nullptr restores the process timer.
using CpuTimer = void (*)(float ta[2]);
void set_cpu_timer(CpuTimer timer);

}  // namespace support
