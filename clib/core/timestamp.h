// Elapsed-time measurement: every time limit, elapsed time in a report and callback-frequency
// test of the solver library reads one of two clocks into a PackedTimeStamp (zunka.h) and
// combines stamps only through these operations, so that seconds and milliseconds are never
// mixed by hand. The usual pattern: keep a start stamp, later form
// tstamp_seconds(tstamp_diff(&now, &start)) and compare it with a limit in seconds.
//
// The wall clock counts from 1998-12-25 00:00:00 UTC (kept in 32 bits); the process clock
// counts the CPU time of the process in milliseconds. None of the operations keeps state; all
// may be called from any thread.
#ifndef CORE_TIMESTAMP_H
#define CORE_TIMESTAMP_H

#include <cstdint>

#include "zunka.h"

// Calendar seconds (since 1970-01-01 00:00:00 UTC) of the wall clock's zero.
constexpr int64_t kWallClockEpoch = 914544000;

// The wall clock now.
PackedTimeStamp tstamp_now();
// The same reading as tstamp_now, a second entry point.
PackedTimeStamp tstamp_wall();
// The process clock now.
PackedTimeStamp tstamp_cpu();
// later - earlier; the milliseconds stay in 0..999 and the sign goes into the seconds.
PackedTimeStamp tstamp_diff(const PackedTimeStamp *later, const PackedTimeStamp *earlier);
// a + b, with one carry of the milliseconds into the seconds.
PackedTimeStamp tstamp_sum(const PackedTimeStamp *a, const PackedTimeStamp *b);
// The later of two stamps; a tie gives `a`.
PackedTimeStamp tstamp_max(PackedTimeStamp a, PackedTimeStamp b);
// The seconds field.
int tstamp_whole_seconds(PackedTimeStamp t);
// seconds * 100 + milliseconds / 10.
int tstamp_centiseconds(PackedTimeStamp t);
// seconds + milliseconds / 1000.
double tstamp_seconds(PackedTimeStamp t);
// The process clock in seconds.
double tstamp_cpu_seconds();
// Copies both fields of `source` into `destination`.
void tstamp_copy(PackedTimeStamp *destination, const PackedTimeStamp *source);

// The conversions behind the two clocks, for a given reading.
// A calendar time (seconds since 1970 and its millisecond part) as a wall-clock stamp.
PackedTimeStamp tstamp_from_calendar(int64_t unix_seconds, int milliseconds);
// A process-clock reading in milliseconds as a stamp: the seconds and milliseconds are cut from
// ticks / 1000.0 in floating point, so 1001 ticks give {1 s, 0 ms}.
PackedTimeStamp tstamp_from_ticks(int64_t ticks);
// A process-clock reading in milliseconds as seconds.
double tstamp_ticks_seconds(int64_t ticks);

#endif
