// The engine clock and calendar, with the local time injected.
#include "engine/core/engine_clock.h"

#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

namespace {

// Runs the engine's clock, calendar and elapsed-time routines against the time held here. The
// fixture installs a function that returns this variable as the clock source before each test and
// takes it out afterwards. The variable keeps its value between tests, so a test must set it
// before anything that reads the clock, the building of an engine included.
LocalDateTime g_now{2000, 1, 1, 0, 0, 0, 0};
LocalDateTime injectedNow() {
  return g_now;
}

class EngineClock : public ::testing::Test {
 protected:
  void SetUp() override { setEngineClockSource(injectedNow); }
  void TearDown() override { setEngineClockSource(nullptr); }
};

TEST_F(EngineClock, TimeOfDayInHundredths) {
  g_now = {2011, 4, 26, 23, 59, 59, 999};
  int32_t hs = -1;
  TIMEHS(&hs);
  // 23:59:59 is 86399 seconds, and 999 milliseconds are cut to 99 hundredths. Rounding up would
  // give 8640000, which belongs to the next day.
  EXPECT_EQ(hs, 8639999);
  g_now = {2011, 4, 26, 0, 0, 0, 0};
  TIMEHS(&hs);
  EXPECT_EQ(hs, 0);
  g_now = {2011, 4, 26, 12, 30, 15, 259};
  double seconds = 0.0;
  TIMESEC(&seconds);
  // 12:30:15.25 is 4501525 hundredths. The expected value repeats the single-precision product,
  // because the comparison is exact and 45015.25 may differ in the last digits.
  EXPECT_EQ(seconds, static_cast<double>(4501525.0f * 0.01f));
}

TEST_F(EngineClock, CalendarDayNumbersAndWeekdays) {
  struct Case {
    int32_t day, month, year, number, weekday;
  };
  // Day 1 is 1 March 1800, so 1 January 1800, 59 days earlier, is -58. Weekdays run from 1 for
  // Monday to 7 for Sunday. Dates that don't exist, such as 29 February 1900, and years before
  // 1800 give 0 and -1.
  const Case cases[] = {
      {1, 3, 1800, 1, 6},      {1, 3, 1801, 366, 7}, {1, 1, 2000, 72990, 6},
      {29, 2, 2000, 73049, 2}, {29, 2, 1900, 0, -1}, {31, 4, 2001, 0, -1},
      {1, 1, 1799, 0, -1},     {1, 13, 2000, 0, -1}, {1, 1, 1800, -58, 3},
      {26, 4, 2011, 77123, 2},
  };
  for (const Case &c : cases) {
    int32_t number = -99;
    int32_t weekday = -1;
    DATESERIAL(&c.day, &c.month, &c.year, &number, &weekday);
    EXPECT_EQ(number, c.number) << c.day << "." << c.month << "." << c.year;
    EXPECT_EQ(weekday, c.weekday) << c.day << "." << c.month << "." << c.year;
  }
  g_now = {2000, 1, 1, 8, 0, 0, 0};
  int32_t today = 0;
  DAYNUM(&today);
  EXPECT_EQ(today, 72990);
}

TEST_F(EngineClock, ElapsedSecondsOfARun) {
  TestEngine e(64);
  g_now = {2011, 4, 26, 10, 0, 0, 0};
  MARKRUNSTART(e.tpo);
  g_now = {2011, 4, 26, 10, 1, 30, 0};
  EXPECT_NEAR(ELAPSD(e.tpo), 90.0, 0.01);
  // A run that starts days after INIT counts from its own day.
  g_now = {2011, 5, 3, 23, 59, 0, 0};
  MARKRUNSTART(e.tpo);
  g_now = {2011, 5, 4, 0, 1, 0, 0};
  // One minute before midnight to one minute after it makes 120 seconds, so the change of day must
  // be counted.
  EXPECT_NEAR(ELAPSD(e.tpo), 120.0, 0.01);
}

TEST_F(EngineClock, InitStampsTheStartOfTheEngine) {
  // The time is set first, because building the engine already reads the clock.
  g_now = {2011, 4, 26, 1, 0, 0, 0};
  TestEngine e(64);
  EXPECT_EQ(e.tpo->STARTDAY, 77123);
  EXPECT_NEAR(e.tpo->STARTSEC, 3600.0, 0.01);
}

}  // namespace
