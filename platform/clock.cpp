// POSIX clocks behind the platform clock interface.
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace platform {
namespace {

// Reads POSIX clocks as seconds and milliseconds, dropping any finer part, and sleeps on through
// signal interruptions.
ClockReading read_clock(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return {static_cast<int64_t>(ts.tv_sec), static_cast<int>(ts.tv_nsec / 1000000)};
}

}  // namespace

ClockReading wall_clock() {
  return read_clock(CLOCK_REALTIME);
}
ClockReading monotonic_clock() {
  return read_clock(CLOCK_MONOTONIC);
}
ClockReading process_clock() {
  return read_clock(CLOCK_PROCESS_CPUTIME_ID);
}

int64_t monotonic_milliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void sleep_ms(int64_t milliseconds) {
  if (milliseconds <= 0) return;
  // 1500 ms becomes 1 s and 500000000 ns; nanosleep refuses a tv_nsec of 1000000000 or more.
  timespec want{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>((milliseconds % 1000) * 1000000)};
  // When a signal handler cuts the sleep short, the rest stored here is slept next.
  timespec left{};
  while (nanosleep(&want, &left) != 0 && errno == EINTR) want = left;
}

}  // namespace platform
