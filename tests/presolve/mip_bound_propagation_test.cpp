// The bound propagation pass: continuous bounds handed back and tightened again on the next call,
// the sign a free column keeps, removals, integer bounds kept, the rounding of implied-integer
// bounds, the coefficient mode, and random small MIPs through the round trip in both modes.
#include "mippresolve/mip_bound_propagation.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"
#include "tests/presolve/random_small_mip.h"

namespace {

constexpr double kInf = 1e30;

struct BoundPropagation : DenseMipWork {
  void start(const DenseLp &model) {
    fresh();
    load(model);
    counters().rows = static_cast<int>(model.a.size());
    counters().cols = static_cast<int>(model.costs.size());
    state = MipBoundPropagationState{};
  }
  int propagate(int coefficient_mode = 0) {
    MipBoundPropagationRequest request;
    request.coefficient_mode = coefficient_mode;
    request.coefficients = &coefficients;
    work.assign(3 * dense().costs.size() + 4, 0);
    request.work = work.data();
    request.work_length = static_cast<int>(work.size());
    return mippre_pass_bound_propagation(&ctx(), &stack(), nullptr, &counters(), &state, request,
                                         &outcome);
  }
  MipBoundPropagationState state;
  MipCoefficientPassState coefficients;
  MipBoundPropagationOutcome outcome;
  std::vector<int> work;
};

// x integer in [0, 3], y continuous in two rows: y + x <= 5 and y - x >= -10.
DenseLp tied_pair(double y_lower, double y_upper) {
  return {{{1, 1}, {-1, 1}}, "LG", {5, -10}, {-1, 0}, {0, y_lower}, {3, y_upper}, 1, "IC"};
}

// In the coefficient mode, which runs no dual bound pass, so that only the rows move y.
TEST_F(BoundPropagation, AContinuousBoundIsHandedBackAndTightenedOnTheNextCall) {
  start(tied_pair(0, 100));
  ASSERT_GE(propagate(1), 0);
  EXPECT_EQ(outcome.relaxed, 1);
  EXPECT_DOUBLE_EQ(ctx().upper[1], 100);
  EXPECT_EQ(state.relaxed[1], 1);
  EXPECT_EQ(mippre_retighten_relaxed_columns(&ctx(), state, 0, 0), 1);
  EXPECT_DOUBLE_EQ(ctx().upper[1], 5);
  // The next call starts from the implied bound, which becomes the bound it hands back to.
  state.relaxed[1] = 1;
  ctx().upper[1] = 100;
  ASSERT_GE(propagate(1), 0);
  EXPECT_DOUBLE_EQ(ctx().upper[1], 100);
  EXPECT_EQ(state.relaxed[1], 1);
}

// y1 + y2 <= 4 z with y continuous in [0, 10] and z binary: the switch row keeps y's upper
// bound 4, a change of the first call. The second call finds nothing new and must say so in
// both modes: its report of a change made the presolve's rounds run without end when its level
// bit lifted their stall limit.
TEST_F(BoundPropagation, ACallThatKeepsOnlyTheBoundsOfTheLastIsNoChange) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    start({{{1, 1, -4}}, "L", {0}, {-1, -1, 1}, {0, 0, 0}, {10, 10, 1}, 1, "CCB"});
    lp().row_class[0] = kRowBinarySwitch;
    EXPECT_GT(propagate(mode), 0);
    EXPECT_DOUBLE_EQ(ctx().upper[0], 4);
    EXPECT_EQ(propagate(mode), 0);
    EXPECT_DOUBLE_EQ(ctx().upper[0], 4);
  }
}

TEST_F(BoundPropagation, AFreeColumnKeepsTheSignOfItsRange) {
  // y + x <= 7 and y - x >= 2 give y in [2, 7]: y keeps lower bound 0 and no upper bound.
  start({{{1, 1}, {-1, 1}}, "LG", {7, 2}, {-1, 0}, {0, -kInf}, {3, kInf}, 1, "IC"});
  ASSERT_GE(propagate(), 0);
  EXPECT_DOUBLE_EQ(ctx().lower[1], 0);
  EXPECT_GE(ctx().upper[1], kInf);
  EXPECT_EQ(outcome.relaxed, 1);
}

TEST_F(BoundPropagation, ColumnsWhoseBoundsMeetAreRemoved) {
  // y - x >= 2 and y + x <= 2 leave x = 0 and y = 2.
  const DenseLp lp{{{1, 1}, {-1, 1}}, "LG", {2, 2}, {-1, 1}, {0, 0}, {3, 100}, 1, "IC"};
  start(lp);
  const int r = propagate();
  ASSERT_GT(r, 0);
  EXPECT_LT(ctx().col_status[0], 0);
  EXPECT_LT(ctx().col_status[1], 0);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, r), "");
}

TEST_F(BoundPropagation, IntegerColumnsKeepEveryTightening) {
  // 2x + 3z <= 5 with x, z in [0, 5]: x <= 2, z <= 1, and z's rows keep the model whole.
  const DenseLp lp{{{2, 3}, {1, -1}}, "LL", {5, 4}, {-1, -1}, {0, 0}, {5, 5}, 1, "II"};
  start(lp);
  const int r = propagate();
  ASSERT_GT(r, 0);
  EXPECT_DOUBLE_EQ(ctx().upper[0], 2);
  EXPECT_DOUBLE_EQ(ctx().upper[1], 1);
  EXPECT_EQ(outcome.relaxed, 0);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, r), "");
}

TEST_F(BoundPropagation, ImpliedIntegerBoundsAreRounded) {
  struct Case {
    double lower, upper;
    double new_lower, new_upper;
    int result;
    bool removed;
  };
  const std::vector<Case> cases = {
      {2.3, 10, 3, 10, 1, false},    {2.000001, 10, 2.000001, 10, 0, false},
      {0, 4.7, 0, 4, 1, false},      {0, 4.999999, 0, 4.999999, 0, false},
      {-1.5, 3, -1, 3, 1, false},    {2.3, 3, 3, 3, 1, true},
      {2.3, 2.7, 3, 2.7, -1, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.lower) + " " + std::to_string(c.upper));
    start({{{1, 1}}, "L", {20}, {1, 1}, {0, c.lower}, {1, c.upper}, 1, "BC"});
    std::vector<uint8_t> marks = {1, 1};
    ctx().implied_int = marks.data();
    EXPECT_EQ(mippre_round_implied_integer_bounds(&ctx(), &stack(), nullptr, &counters(), nullptr,
                                                  nullptr),
              c.result);
    if (c.result < 0) continue;
    EXPECT_DOUBLE_EQ(ctx().lower[1], c.new_lower);
    EXPECT_DOUBLE_EQ(ctx().upper[1], c.new_upper);
    EXPECT_EQ(ctx().col_status[1] < 0, c.removed);
  }
}

TEST_F(BoundPropagation, TheCoefficientModeRunsTheCoefficientPassWhileNoColumnIsFixed) {
  // 3x1 + 3x2 <= 4 becomes x1 + x2 <= 1 in the coefficient mode; a fixed live column (x3 in
  // [1, 1]) keeps the coefficient pass from running.
  for (double x3 : {0.0, 1.0}) {
    SCOPED_TRACE(x3);
    const DenseLp lp{{{3, 3, 1}}, "L", {5}, {-1, -1, 0}, {0, 0, x3}, {1, 1, 1}, 1, "BBI"};
    start(lp);
    ASSERT_GE(propagate(1), 0);
    EXPECT_EQ(outcome.coefficients_ran, x3 == 0.0 ? 1 : 0);
  }
}

TEST_F(BoundPropagation, RandomModelsKeepTheirOptimumInBothModes) {
  std::mt19937 gen(20261220);
  RandomMipShape shape;
  shape.max_width = 3;
  int changed = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_small_mip(gen, shape);
    start(model);
    int result = propagate(trial % 3 == 2);
    if (result >= 0 && result <= 2 && trial % 3 == 1) {
      const int again = propagate(1);
      result = again < 0 || again > 2 ? again : std::max(result, again);
    }
    ASSERT_TRUE(result >= -1 && result <= 2) << result;
    changed += result > 0;
    ASSERT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
  EXPECT_GT(changed, 300);
}

}  // namespace
