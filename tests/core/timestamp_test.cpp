// Time stamps: arithmetic, conversions and the two clocks.
#include "core/timestamp.h"

#include <gtest/gtest.h>

namespace {

struct StampCase {
  PackedTimeStamp a, b, expected;
};

// Milliseconds stay within 0 to 999 and only the seconds carry the sign. 3.700 - 5.200 gives -2
// seconds and -500 milliseconds, and the borrow turns this into {-2, 500}... read as -2 + 0.5 =
// -1.5.
TEST(TimeStamp, DifferenceBorrowsOnce) {
  const StampCase cases[] = {
      {{5, 200}, {3, 700}, {1, 500}},
      {{3, 700}, {5, 200}, {-2, 500}},
      {{4, 0}, {4, 0}, {0, 0}},
      {{0, 999}, {0, 0}, {0, 999}},
  };
  for (const StampCase &c : cases) {
    PackedTimeStamp d = tstamp_diff(&c.a, &c.b);
    EXPECT_EQ(d.seconds, c.expected.seconds) << c.a.seconds << "," << c.a.milliseconds;
    EXPECT_EQ(d.milliseconds, c.expected.milliseconds) << c.a.seconds << "," << c.a.milliseconds;
  }
  PackedTimeStamp later{3, 700}, earlier{5, 200};
  EXPECT_DOUBLE_EQ(tstamp_seconds(tstamp_diff(&later, &earlier)), -1.5);
}

// 600 + 500 = 1100 milliseconds carry one second and leave 100. The last case adds a negative
// stamp to its opposite: -1.5 + 1.5 = 0.
TEST(TimeStamp, SumCarriesOnce) {
  const StampCase cases[] = {
      {{1, 600}, {2, 500}, {4, 100}},
      {{1, 999}, {0, 1}, {2, 0}},
      {{-2, 500}, {1, 500}, {0, 0}},
  };
  for (const StampCase &c : cases) {
    PackedTimeStamp s = tstamp_sum(&c.a, &c.b);
    EXPECT_EQ(s.seconds, c.expected.seconds) << c.a.seconds << "," << c.a.milliseconds;
    EXPECT_EQ(s.milliseconds, c.expected.milliseconds) << c.a.seconds << "," << c.a.milliseconds;
  }
}

// The later stamp lies one second past the largest 32-bit count, so its seconds wrap. The
// difference must wrap back to 1 second, and 100 - 900 milliseconds borrows it: 0 seconds and 200
// milliseconds.
TEST(TimeStamp, DifferenceAcrossTheThirtyTwoBitWrap) {
  PackedTimeStamp before = tstamp_from_calendar(kWallClockEpoch + 0x7fffffffLL, 900);
  PackedTimeStamp after = tstamp_from_calendar(kWallClockEpoch + 0x80000000LL, 100);
  PackedTimeStamp d = tstamp_diff(&after, &before);
  EXPECT_EQ(d.seconds, 0);
  EXPECT_EQ(d.milliseconds, 200);
}

// Seconds decide first, so {7, 10} beats {6, 999}; the milliseconds count only when the seconds
// are equal.
TEST(TimeStamp, MaxPrefersTheFirstOnATie) {
  PackedTimeStamp a{7, 10}, b{6, 999};
  EXPECT_EQ(tstamp_max(a, b).seconds, 7);
  EXPECT_EQ(tstamp_max(b, a).seconds, 7);
  PackedTimeStamp c{6, 5};
  EXPECT_EQ(tstamp_max(b, c).milliseconds, 999);
  EXPECT_EQ(tstamp_max(c, b).milliseconds, 999);
  PackedTimeStamp m = tstamp_max({-1, 500}, {-1, 500});
  EXPECT_EQ(m.seconds, -1);
  EXPECT_EQ(m.milliseconds, 500);
  EXPECT_EQ(tstamp_max({-1, 0}, {0, 0}).seconds, 0);
}

TEST(TimeStamp, Conversions) {
  // Centiseconds are cut, not rounded: 12 x 100 + 345 / 10 = 1234, and 9 milliseconds give 0.
  EXPECT_EQ(tstamp_centiseconds({12, 345}), 1234);
  EXPECT_EQ(tstamp_centiseconds({0, 9}), 0);
  EXPECT_EQ(tstamp_whole_seconds({12, 345}), 12);
  EXPECT_DOUBLE_EQ(tstamp_seconds({12, 345}), 12.345);
  PackedTimeStamp copy{0, 0}, source{8, 42};
  tstamp_copy(&copy, &source);
  EXPECT_EQ(copy.seconds, 8);
  EXPECT_EQ(copy.milliseconds, 42);
}

// 1001 ticks give 0 milliseconds, not 1: as a double, 1.001 - 1 lies just below 0.001 and is cut
// after scaling. Integer arithmetic would give 1 and change the result.
TEST(TimeStamp, ProcessClockTicksTruncateInFloatingPoint) {
  struct {
    int64_t ticks;
    int seconds, milliseconds;
  } cases[] = {{1001, 1, 0}, {1234, 1, 234}, {0, 0, 0}, {999, 0, 999}};
  for (const auto &c : cases) {
    PackedTimeStamp t = tstamp_from_ticks(c.ticks);
    EXPECT_EQ(t.seconds, c.seconds) << c.ticks;
    EXPECT_EQ(t.milliseconds, c.milliseconds) << c.ticks;
  }
  EXPECT_DOUBLE_EQ(tstamp_ticks_seconds(1001), 1.001);
}

TEST(TimeStamp, WallClockCountsFromChristmas1998) {
  PackedTimeStamp zero = tstamp_from_calendar(914544000, 0);
  EXPECT_EQ(zero.seconds, 0);
  // 86400 is one day in seconds, and the milliseconds pass through unchanged.
  EXPECT_EQ(tstamp_from_calendar(914544000 + 86400, 250).seconds, 86400);
  EXPECT_EQ(tstamp_from_calendar(914544000 + 86400, 250).milliseconds, 250);
}

TEST(TimeStamp, BothClocksProduceStamps) {
  PackedTimeStamp wall = tstamp_now();
  // Any day after this code was written lies more than 25 years past the clock's zero.
  EXPECT_GT(wall.seconds, 25 * 365 * 86400);
  EXPECT_GE(wall.milliseconds, 0);
  EXPECT_LT(wall.milliseconds, 1000);
  // Taken after the first stamp, so the difference must not be negative; the 60-second limit
  // leaves room for a slow machine.
  PackedTimeStamp again = tstamp_wall();
  PackedTimeStamp elapsed = tstamp_diff(&again, &wall);
  EXPECT_GE(tstamp_seconds(elapsed), 0.0);
  EXPECT_LT(tstamp_seconds(elapsed), 60.0);

  PackedTimeStamp cpu = tstamp_cpu();
  EXPECT_GE(cpu.seconds, 0);
  EXPECT_GE(cpu.milliseconds, 0);
  EXPECT_LT(cpu.milliseconds, 1000);
  // The seconds are read after the stamp, and the stamp is cut to milliseconds, so the later
  // reading cannot be smaller.
  EXPECT_GE(tstamp_cpu_seconds(), tstamp_seconds(cpu));
}

}  // namespace
