// The engine clock and calendar (see engine_clock.h).
#include "engine/core/engine_clock.h"

#include <ctime>

#include "platform/clock.h"

namespace {

LocalDateTime systemLocalTime() {
  platform::ClockReading now = platform::wall_clock();
  std::time_t seconds = static_cast<std::time_t>(now.seconds);
  std::tm local{};
  localtime_r(&seconds, &local);
  return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,   local.tm_hour,
                       local.tm_min,         local.tm_sec,     now.milliseconds};
}

LocalClockSource g_source = systemLocalTime;
MonotonicClockSource g_monotonic = platform::monotonic_milliseconds;

int64_t floorDiv(int64_t a, int64_t b) {
  return (a >= 0) ? a / b : -((-a + b - 1) / b);
}

bool isLeapYear(int32_t year) {
  return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0);
}

// Days before month m of a year counted from March (m = 1 March ... 12 February), and the
// months' lengths in the same order.
constexpr int32_t kDaysBefore[1 + 12] = {0, 0, 31, 61, 92, 122, 153, 184, 214, 245, 275, 306, 337};
constexpr int32_t kMonthLength[1 + 12] = {0, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 31, 28};

}  // namespace

void setEngineClockSource(LocalClockSource source) {
  g_source = (source != nullptr) ? source : systemLocalTime;
}

void setMonotonicClockSource(MonotonicClockSource source) {
  g_monotonic = (source != nullptr) ? source : platform::monotonic_milliseconds;
}

int64_t runMilliseconds(const TPOTYPE *tpo) {
  return g_monotonic() - tpo->RUNMONOMS;
}

void TIMEHS(int32_t *hundredths) {
  LocalDateTime t = g_source();
  int64_t ms = int64_t{t.hour} * 3600000 + t.minute * 60000 + t.second * 1000 + t.millisecond;
  *hundredths = static_cast<int32_t>(ms / 10);
}

void TIMESEC(double *seconds) {
  int32_t hs = 0;
  TIMEHS(&hs);
  *seconds = static_cast<double>(static_cast<float>(hs) * 0.01f);
}

void DAYNUM(int32_t *day) {
  LocalDateTime t = g_source();
  int32_t weekday = 0;
  DATESERIAL(&t.day, &t.month, &t.year, day, &weekday);
}

double ELAPSD(TPOTYPE *tpo) {
  int32_t today = 0;
  double now = 0.0;
  DAYNUM(&today);
  TIMESEC(&now);
  // Whole days count from the day the run started, so a long-lived engine measures each run
  // from its own start.
  return double(today - tpo->RUNDAY) * 86400.0 + now - tpo->RUNSTART / 100.0;
}

void MARKRUNSTART(TPOTYPE *tpo) {
  TIMEHS(&tpo->RUNSTART);
  DAYNUM(&tpo->RUNDAY);
  tpo->RUNMONOMS = g_monotonic();
  tpo->RUNWRAP = 0;
}

void DATESERIAL(const int32_t *day, const int32_t *month, const int32_t *year, int32_t *number,
                int32_t *weekday) {
  if (*year < 1800 || *month < 1 || *month > 12) {
    *number = 0;
    return;
  }
  int64_t y = (*month <= 2) ? *year - 1801 : *year - 1800;
  int32_t m = *month - 2;
  if (m <= 0) m += 12;
  int32_t length = kMonthLength[m] + ((m == 12 && isLeapYear(*year)) ? 1 : 0);
  if (*day > length) {
    *number = 0;
    return;
  }
  int64_t n =
      kDaysBefore[m] + *day + 365 * y + floorDiv(y, 4) - floorDiv(y, 100) + floorDiv(y + 200, 400);
  *number = static_cast<int32_t>(n);
  *weekday = static_cast<int32_t>(((n + 4) % 7 + 7) % 7) + 1;
}
