// Time stamps over the platform clocks.
#include "core/timestamp.h"

#include "platform/clock.h"

namespace {

// 32-bit arithmetic that wraps instead of overflowing: a stamp's seconds are the low 32 bits of
// a clock, so sums and differences near the wrap must still come out right.
int32_t wrap_add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t wrap_sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t wrap_mul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Milliseconds of CPU time the process has used so far.
int64_t process_ticks() {
  platform::ClockReading cpu = platform::process_clock();
  return cpu.seconds * 1000 + cpu.milliseconds;
}

}  // namespace

PackedTimeStamp tstamp_from_calendar(int64_t unix_seconds, int milliseconds) {
  // The seconds wrap in 32 bits (in 2067); differences across the wrap still come out right.
  uint64_t since_epoch = static_cast<uint64_t>(unix_seconds - kWallClockEpoch);
  return {static_cast<int32_t>(static_cast<uint32_t>(since_epoch)), milliseconds};
}

PackedTimeStamp tstamp_from_ticks(int64_t ticks) {
  double x = static_cast<double>(ticks) / 1000.0;
  int seconds = static_cast<int>(x);
  int milliseconds = static_cast<int>((x - seconds) * 1000.0);
  return {seconds, milliseconds};
}

double tstamp_ticks_seconds(int64_t ticks) {
  return static_cast<double>(ticks) / 1000.0;
}

PackedTimeStamp tstamp_now() {
  // One reading supplies both fields: two readings could straddle a second boundary and give a
  // stamp almost a second off.
  platform::ClockReading now = platform::wall_clock();
  return tstamp_from_calendar(now.seconds, now.milliseconds);
}

PackedTimeStamp tstamp_wall() {
  return tstamp_now();
}

PackedTimeStamp tstamp_cpu() {
  return tstamp_from_ticks(process_ticks());
}

PackedTimeStamp tstamp_diff(const PackedTimeStamp *later, const PackedTimeStamp *earlier) {
  PackedTimeStamp d{wrap_sub(later->seconds, earlier->seconds),
                    later->milliseconds - earlier->milliseconds};
  if (later->milliseconds < earlier->milliseconds) {
    d.seconds = wrap_sub(d.seconds, 1);
    d.milliseconds += 1000;
  }
  return d;
}

PackedTimeStamp tstamp_sum(const PackedTimeStamp *a, const PackedTimeStamp *b) {
  PackedTimeStamp s{wrap_add(a->seconds, b->seconds), a->milliseconds + b->milliseconds};
  if (s.milliseconds >= 1000) {
    s.seconds = wrap_add(s.seconds, 1);
    s.milliseconds -= 1000;
  }
  return s;
}

PackedTimeStamp tstamp_max(PackedTimeStamp a, PackedTimeStamp b) {
  if (a.seconds != b.seconds) return a.seconds > b.seconds ? a : b;
  return a.milliseconds < b.milliseconds ? b : a;
}

int tstamp_whole_seconds(PackedTimeStamp t) {
  return t.seconds;
}

int tstamp_centiseconds(PackedTimeStamp t) {
  return wrap_add(wrap_mul(t.seconds, 100), t.milliseconds / 10);
}

double tstamp_seconds(PackedTimeStamp t) {
  return static_cast<double>(t.seconds) + static_cast<double>(t.milliseconds) / 1000.0;
}

double tstamp_cpu_seconds() {
  return tstamp_ticks_seconds(process_ticks());
}

void tstamp_copy(PackedTimeStamp *destination, const PackedTimeStamp *source) {
  destination->seconds = source->seconds;
  destination->milliseconds = source->milliseconds;
}
