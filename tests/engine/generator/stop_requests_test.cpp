// The stop-reason word: the first reason latches, the time limit is measured on the monotonic
// clock (injected here), and the solver library's codes map to reasons.
#include "engine/generator/stop_requests.h"

#include <gtest/gtest.h>

#include "engine/core/engine_clock.h"
#include "engine/core/engine_init.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_host.h"

namespace {

// Whole milliseconds let a test land exactly on a limit: 5000 plus 30000 gives 35.0 seconds
// without rounding.
int64_t g_ms = 0;
double injectedMonotonic() {
  return static_cast<double>(g_ms) / 1000.0;
}
LocalDateTime g_local{2020, 5, 1, 23, 59, 50, 0};
LocalDateTime injectedLocal() {
  return g_local;
}

class StopRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    setMonotonicClockSource(injectedMonotonic);
    setEngineClockSource(injectedLocal);
    g_ms = 5000;
    // Must follow the injection of the clocks, so that the run starts at 5 seconds on the fake
    // clock and not at a real time.
    MARKRUNSTART(e.tpo);
  }
  void TearDown() override {
    setMonotonicClockSource(nullptr);
    setEngineClockSource(nullptr);
  }
  TestEngine e{20000};
  RecordingHost host;
};

TEST_F(StopRequests, InterruptLatchesWithoutAskingTheHostAgain) {
  EXPECT_EQ(CHKINT(e.tpo), kStopNone);
  host.interrupt = 1;
  EXPECT_EQ(CHKINT(e.tpo), kStopInterrupt);
  host.interrupt = 0;
  const int32_t polls = host.interrupt_polls;
  EXPECT_EQ(CHKINT(e.tpo), kStopInterrupt);
  EXPECT_EQ(host.interrupt_polls, polls) << "the host is not asked again";
  // A new model clears the reason.
  int32_t status = 0;
  // The host's flag is already back at 0, so only the latch has kept the reason until here.
  NEWMOD(e.work, e.tpo, &status);
  EXPECT_EQ(CHKINT(e.tpo), kStopNone);
}

TEST_F(StopRequests, TimeLimitOnTheMonotonicClock) {
  e.tpo->TIMLIM = 0;
  g_ms += 1000LL * 86400;
  EXPECT_EQ(CHKINT(e.tpo), kStopNone) << "a time limit of 0 never stops";
  // Restarts the measurement; otherwise the 1000 days added above would count against the new
  // limit of 30 seconds.
  MARKRUNSTART(e.tpo);
  e.tpo->TIMLIM = 30;
  // The wall clock crosses midnight and is set back an hour: neither counts.
  g_local = {2020, 5, 2, 0, 0, 5, 0};
  g_ms += 29000;
  EXPECT_EQ(CHKINT(e.tpo), kStopNone);
  g_local = {2020, 5, 1, 23, 0, 5, 0};
  g_ms += 1000;
  EXPECT_EQ(CHKINT(e.tpo), kStopNone) << "exactly the limit is not past it";
  // Now 30.001 seconds have passed since the start, so the strict comparison with 30 holds.
  g_ms += 1;
  EXPECT_EQ(CHKINT(e.tpo), kStopTimeLimit);
}

TEST_F(StopRequests, SolverCodesLatchTheFirstReason) {
  struct Case {
    int32_t first, second, reason;
  };
  // Two codes are passed in turn. 2023 then 2017 stays an interrupt because the first reason is
  // kept, while 0 and 9 latch nothing and leave the word open for the second code.
  const Case cases[] = {
      {2023, 0, kStopInterrupt},    {2017, 0, kStopTimeLimit},      {2016, 0, kStopIterationLimit},
      {2023, 2017, kStopInterrupt}, {0, 2016, kStopIterationLimit}, {9, 2017, kStopTimeLimit},
  };
  for (const Case &c : cases) {
    // Without this reset the first case's interrupt would hold through the later cases.
    e.tpo->STOPLATCH = kStopNone;
    LATCHSTOP(e.tpo, &c.first);
    EXPECT_EQ(LATCHSTOP(e.tpo, &c.second), c.reason) << c.first << " then " << c.second;
  }
  EXPECT_EQ(stopMessage(kStopInterrupt), 73);
  EXPECT_EQ(stopMessage(kStopTimeLimit), 90);
  EXPECT_EQ(stopMessage(kStopIterationLimit), 109);
}

}  // namespace
