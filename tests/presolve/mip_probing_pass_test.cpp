// The probing stage's schedule: how many probing calls a visit makes (read off the level slot,
// which ends one above the last level probed), a disabled probing, a stop, and random small MIPs
// visited several times at both efforts, whose reduced optimum and postsolved point the
// enumeration oracle checks.
#include "mippresolve/mip_probing_pass.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/presolve/mip_probe_fixture.h"
#include "tests/presolve/mip_round_trip.h"
#include "tests/presolve/random_small_mip.h"

namespace {

struct ProbingPass : Probing {
  MipProbingSlots slots;
  int visit(const MipProbingPassArgs &args = {}) {
    return mipprobe_probing_pass(&ctx(), &state, nullptr, &counters(), args, &slots);
  }
};

// A row no probe can tighten: every column reaches its bounds within it.
DenseLp quiet_model(const std::string &types, double general_upper, double general_lower = 0) {
  return {{{1, 1, 1}},
          "L",
          {general_upper + 2},
          {-1, -1, -1},
          {0, 0, general_lower},
          {1, 1, general_upper},
          1,
          types};
}

TEST_F(ProbingPass, AVisitMakesTheCallsItsScheduleAsks) {
  struct Case {
    std::string name;
    std::string types;
    double general_lower, general_upper;  // bounds of the third column
    int effort, mode, start_level, end_level;
  };
  const std::vector<Case> cases = {
      {"binaries, no effort: one call", "BBB", 0, 1, 0, 0, 0, 1},
      {"binaries with effort: a second call one level up", "BBB", 0, 1, 1, 0, 0, 2},
      {"a general integer: the follow-ups reach level 2", "BBI", 0, 3, 0, 0, 0, 3},
      {"a general integer of one unit: no third call", "BBI", 1, 2, 0, 0, 0, 2},
      {"level 1: the third call at level 2", "BBI", 0, 3, 0, 0, 1, 3},
      {"level 2 in mode 0: one call", "BBI", 0, 3, 0, 0, 2, 3},
      {"level 2 in mode 1: the third call one level up", "BBI", 0, 3, 0, 1, 2, 4},
      {"level 3 in mode 1: the third call stays at 3", "BBI", 0, 3, 0, 1, 3, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(quiet_model(c.types, c.general_upper, c.general_lower));
    slots = MipProbingSlots{};
    slots.level = c.start_level;
    MipProbingPassArgs args;
    args.effort = c.effort;
    args.mode = c.mode;
    EXPECT_EQ(visit(args), 0);
    EXPECT_EQ(slots.level, c.end_level);
  }
}

TEST_F(ProbingPass, ADisabledProbingLeavesTheLevelAlone) {
  load_model(quiet_model("BBI", 3));
  state.probing_enabled = 0;
  EXPECT_EQ(visit(), 0);
  EXPECT_EQ(slots.level, 0);
}

TEST_F(ProbingPass, AStopIsReturnedAndTheLevelStillAdvances) {
  load_model({{{3, 1, 0}, {0, 1, 1}}, "LL", {2, 1}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"});
  model->lp_params->callbackfreq = 0;
  MipProbingPassArgs args;
  args.time_limit = 0;
  EXPECT_EQ(visit(args), 5);
  EXPECT_EQ(slots.level, 1);
  EXPECT_GE(ctx().col_status[0], 0);
}

TEST_F(ProbingPass, AFindingIsReportedAndEndsTheVisit) {
  // 3 x1 + x2 <= 2 fixes x1 at 0 in the first call.
  load_model({{{3, 1, 0}, {0, 1, 1}}, "LL", {2, 1}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"});
  MipProbingPassArgs args;
  args.effort = 1;
  EXPECT_EQ(visit(args), 1);
  EXPECT_EQ(slots.level, 1);
  EXPECT_LT(ctx().col_status[0], 0);
}

// Three visits in a row, as the rounds make them while probing finds something.
TEST_F(ProbingPass, RandomSmallMipsKeepTheirOptimumThroughRepeatedVisits) {
  std::mt19937 gen(20261228);
  int changed = 0, infeasible = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const DenseLp lp = random_small_mip(gen, {.half_unit_width = true, .min_length = 2});
    load_model(lp);
    slots = MipProbingSlots{};
    MipProbingPassArgs args;
    args.effort = trial % 2;
    args.mode = trial % 3 == 0;
    int result = 0;
    for (int v = 0; v < 3 && result >= 0 && result <= 1; ++v) {
      const int r = visit(args);
      result = r == 0 ? result : r;
    }
    ASSERT_GE(result, -1) << trial;
    ASSERT_LE(result, 1) << trial;
    changed += result == 1;
    infeasible += result == -1;
    EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, result), "") << "trial " << trial;
    if (result >= 0) {
      EXPECT_EQ(sums_match_recompute(), "") << "trial " << trial;
    }
  }
  EXPECT_GT(changed, 20);
  EXPECT_GT(infeasible, 0);
}

}  // namespace
