// The bound tightening pass under a cutoff: the objective row c.x + constant <= cutoff (>= when
// maximising) bounds the integer columns, read over the costs the presolve holds after its own
// transformations; random small MIPs with the cutoff at their optimum keep it. A continuous
// column's implied range is fixed at its middle only when that moves no row.
#include "mippresolve/mip_bound_tightening.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_records.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_replay.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

struct CutoffTightening : DenseMipWork {
  void load_model(const DenseLp &dense_lp) {
    fresh();
    load(dense_lp);
    lp().col_class.assign(dense_lp.costs.size() + 1, 1);
    work.assign(3 * dense_lp.costs.size() + dense_lp.a.size() + 1, 0);
  }
  int tighten(int use_cutoff, double cutoff) {
    MipBoundTighteningRequest request;
    request.work = work.data();
    request.work_length = static_cast<int>(work.size());
    request.cleanup_pending = 0;
    request.use_cutoff = use_cutoff;
    request.cutoff = cutoff;
    return mippre_tighten_bounds(&ctx(), &stack(), nullptr, &counters(), request);
  }
  std::vector<int> work;
};

// Two integer columns x, y in [0, 10] with x + y = z: the cutoff alone bounds them from above (the
// equation keeps the dual bound pass away).
TEST_F(CutoffTightening, TheCutoffBoundsTheIntegerColumnsInEitherSense) {
  struct Case {
    std::string name;
    int sense;
    double cost, cutoff;
    int use_cutoff;
    double upper;
  };
  const std::vector<Case> cases = {
      {"min x + y <= 3: both at most 3", 1, 1, 3, 1, 3},
      {"max -x - y >= -3: both at most 3", -1, -1, -3, 1, 3},
      {"cutoff 3.5 rounds down to 3", 1, 1, 3.5, 1, 3},
      {"cutoff switched off: bounds stay", 1, 1, 3, 0, 10},
      {"cutoff above every point: bounds stay", 1, 1, 25, 1, 10},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp model{{{1, 1, -1}}, "E",          {0},     {c.cost, c.cost, 0},
                        {0, 0, 0},    {10, 10, 20}, c.sense, "III"};
    load_model(model);
    const int result = tighten(c.use_cutoff, c.cutoff);
    EXPECT_EQ(result, c.upper < 10 ? 1 : 0);
    EXPECT_EQ(ctx().upper[0], c.upper);
    EXPECT_EQ(ctx().upper[1], c.upper);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
}

TEST_F(CutoffTightening, ACutoffBelowEveryPointMakesThePresolveInfeasible) {
  const DenseLp model{{{1, 1, -1}}, "E", {0}, {1, 1, 0}, {0, 0, 0}, {10, 10, 20}, 1, "III"};
  load_model(model);
  EXPECT_EQ(tighten(1, -1), -1);
}

// min -x + y, x = 2 z, y >= x - 2, all integer; the optimum -2 at (2, 0, 1) and (4, 2, 2). With x
// replaced by 2 x' its cost is -2: the model's cost -1 would give x' >= 2 and y <= 0 under the
// cutoff -2, which no point meets.
TEST_F(CutoffTightening, ATransformedColumnIsReadWithItsNewCost) {
  const DenseLp model{
      {{1, 0, -2}, {-1, 1, 0}}, "EG", {0, -2}, {-1, 1, 0}, {0, 0, 0}, {4, 10, 2}, 1, "III"};
  load_model(model);
  ASSERT_EQ(mippresl_transform_column(&ctx(), &stack(), 0, 0, 2), 0);
  const int result = tighten(1, -2);
  EXPECT_EQ(ctx().upper[1], 2);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
}

DenseLp random_mip(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-3, 3), width(1, 4), length(1, 4), type(0, 4),
      count(1, 4);
  const int n = 5, m = count(gen);
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(gen() % 4 == 0 ? 0 : coef(gen));
    lp.lower.push_back(gen() % 4 == 0 ? -1 : 0);
    lp.upper.push_back(lp.lower.back() + width(gen));
    lp.var_types += 'I';
  }
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n, 0.0);
    const int len = length(gen);
    for (int t = 0; t < len; ++t) {
      const int c = coef(gen);
      row[gen() % n] = c == 0 ? 1 : c;
    }
    double act = 0;
    for (int j = 0; j < n; ++j)
      act += row[j] *
             (lp.lower[j] + static_cast<double>(gen() % (int(lp.upper[j] - lp.lower[j]) + 1)));
    const int t = type(gen);
    lp.types += t == 0 ? 'E' : (t % 2 ? 'L' : 'G');
    lp.rhs.push_back(act + (t == 0 ? 0 : (t % 2 ? gen() % 3 : -double(gen() % 3))));
    lp.a.push_back(row);
  }
  return lp;
}

// The cutoff at the optimum is the tightest one that keeps it: every reduction it allows must
// still leave the optimum, and the postsolve must give it back.
TEST_F(CutoffTightening, RandomSmallMipsWithTheCutoffAtTheirOptimumKeepIt) {
  std::mt19937 gen(20261220);
  int moved = 0, tried = 0;
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_mip(gen);
    const double optimum = brute_force_minimum(model);
    if (std::isinf(optimum)) continue;
    ++tried;
    load_model(model);
    const int result = tighten(1, model.sense * optimum);
    ASSERT_TRUE(result >= 0 && result <= 2) << result;
    moved += result > 0;
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
  EXPECT_GT(tried, 200);
  EXPECT_GT(moved, tried / 4);
}

// min -x0 - y,  y - x0 >= 9999999999,  3 x0 - y >= -9999999997,  x0 in [0, 1], y in [0, 1e10],
// all continuous: the rows leave y in [9999999999, 1e10], whose width 1 lies within the zero
// tolerance relative to 1e10, and the only point is (1, 1e10). Fixed at the middle of that
// range, y broke the rows and the model was called infeasible.
TEST_F(CutoffTightening, AContinuousRangeOfAUnitAt1e10IsNoFixedValue) {
  const DenseLp model{
      {{-1, 1}, {3, -1}}, "GG", {9999999999, -9999999997}, {-1, -1}, {0, 0}, {1, 1e10}, 1, "CC"};
  load_model(model);
  const int result = tighten(0, 0);
  ASSERT_TRUE(result >= 0 && result <= 2) << result;
  for (const auto &[j, value] : {std::pair{0, 1.0}, std::pair{1, 1e10}}) {
    EXPECT_LE(ctx().lower[j], value) << j;
    EXPECT_GE(ctx().upper[j], value) << j;
  }
}

}  // namespace
