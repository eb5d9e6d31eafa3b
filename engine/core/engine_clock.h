// The engine clock: time of day in hundredths and in seconds, calendar day numbers, the seconds
// elapsed in the current run, and the calendar routine DATESERIAL. Local date and time come from
// a source that tests can replace.
#ifndef ENGINE_CORE_ENGINE_CLOCK_H
#define ENGINE_CORE_ENGINE_CLOCK_H

#include <cstdint>

#include "engine/core/tpotype.h"

struct LocalDateTime {
  int32_t year;
  int32_t month;  // 1 to 12
  int32_t day;    // 1 to 31
  int32_t hour;
  int32_t minute;
  int32_t second;
  int32_t millisecond;
};

using LocalClockSource = LocalDateTime (*)();
// Replaces the source of the local date and time (null restores the system clock). For tests.
void setEngineClockSource(LocalClockSource source);

using MonotonicClockSource = int64_t (*)();
// Replaces the source of the monotonic clock in milliseconds (null restores the system's). For
// tests.
void setMonotonicClockSource(MonotonicClockSource source);
// Milliseconds since the start of the current run on the monotonic clock, which neither wraps at
// midnight nor jumps when the wall clock is set.
int64_t runMilliseconds(const TPOTYPE *tpo);

// Time of day in hundredths of a second since local midnight (rounded toward zero).
void TIMEHS(int32_t *hundredths);
// Time of day in seconds: TIMEHS times 0.01 in single precision, widened.
void TIMESEC(double *seconds);
// Today's day number (DATESERIAL).
void DAYNUM(int32_t *day);
// Seconds elapsed in the current run (since MARKRUNSTART, or since INIT before any run).
double ELAPSD(TPOTYPE *tpo);
// Marks the start of a run: RUNSTART, the run's day and its monotonic stamp, with the day-wrap
// offset cleared.
void MARKRUNSTART(TPOTYPE *tpo);
// Calendar day number of a date, day 1 being 1 March 1800 (Gregorian), and its weekday (1
// Monday to 7 Sunday). An invalid date gives day number 0 and leaves the weekday unchanged.
void DATESERIAL(const int32_t *day, const int32_t *month, const int32_t *year, int32_t *number,
                int32_t *weekday);

#endif
