// Clocks and sleeping on POSIX: the monotonic clock for time limits, the wall clock for dates,
// the process clock where CPU time is asked for.
#ifndef PLATFORM_CLOCK_H
#define PLATFORM_CLOCK_H

#include <cstdint>

namespace platform {

// A time as whole seconds and milliseconds.
struct ClockReading {
  int64_t seconds;
  int milliseconds;
};

// Seconds since the Unix epoch, from the real-time clock.
ClockReading wall_clock();
// Time on a clock that never goes backwards (for limits and elapsed times).
ClockReading monotonic_clock();
// CPU time used by the whole process. Reading it costs a system call (about a microsecond).
ClockReading process_clock();
// The monotonic clock in whole milliseconds; cheap enough to read in inner loops.
int64_t monotonic_milliseconds();
// Sleeps for the given number of milliseconds (negative counts as zero).
void sleep_ms(int64_t milliseconds);

}  // namespace platform

#endif
