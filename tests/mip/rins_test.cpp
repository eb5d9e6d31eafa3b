// The relaxation-induced neighbourhood search on random small MIPs of both senses: with a
// feasible point as incumbent and a relaxation point that agrees with it on some columns, the
// incumbent afterwards is the better of the old one and the enumerated optimum of the region
// where exactly the agreeing binaries are fixed; the result says whether it changed, the new
// point holds the model, and the integer data, the model's bounds, the parameters and the pool
// are as before, and as before in every callback while its sub-MIP runs. Calls that cannot run
// change nothing.
#include <gtest/gtest.h>

#include <vector>

#include "mip/heuristics/rins.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/heuristic_context_fixture.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

struct RinsRun : HeuristicContextRun {
  std::vector<int> work;
  std::vector<FixingCandidate> records;
  int error = 0;

  int run(int extra_work = 1) {
    work.assign(static_cast<size_t>(bnbheu_rins_work_need(&ctx) + extra_work), -7);
    records.resize(ctx.ipdata.int_col_count);
    error = 0;
    return bnbheu_rins(&ctx, records.data(), static_cast<int>(records.size()), work.data(),
                       static_cast<int>(work.size()), 1, &error);
  }
};

// The relaxation point of `seed`: the incumbent's value on about half of the columns, elsewhere
// a value off it (0.9 for a binary at 1, 0.4 for one at 0, half a unit for a general integer).
std::vector<double> relaxation_near(const std::vector<double> &incumbent, uint32_t seed) {
  std::vector<double> x(incumbent);
  for (size_t j = 0; j < x.size(); ++j) {
    if ((seed >> (j % 16)) & 1) continue;
    x[j] = incumbent[j] == 1 ? 0.9 : incumbent[j] == 0 ? 0.4 : incumbent[j] - 0.5;
  }
  return x;
}

TEST_F(RinsRun, EndsAtTheOptimumOfTheAgreeingRegion) {
  int improved = 0, kept = 0, nothing_fixed = 0, watched = 0;
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    DenseLp dense = oracle_random_mip(seed, 8, 0, 4);
    dense.sense = seed % 2 ? 1 : -1;
    std::vector<std::vector<double>> points;
    enumerate_feasible_points(dense, dense.lower, dense.upper,
                              [&](const std::vector<double> &x, double) { points.push_back(x); });
    if (points.empty()) continue;
    start(dense);
    const std::vector<double> &incumbent = points[(seed * 7) % points.size()];
    const std::vector<double> relaxed = relaxation_near(incumbent, seed * 2654435761u);
    offer(incumbent);
    set_relaxation(relaxed);
    std::vector<double> lower = lp.lower, upper = lp.upper;
    int agreeing = 0;
    for (size_t j = 0; j < relaxed.size(); ++j) {
      if (lp.var_types[j] != 'B' || relaxed[j] != incumbent[j]) continue;
      lower[j] = upper[j] = incumbent[j];
      ++agreeing;
    }
    const double before = incumbent_min_objective();
    // Nothing is solved when no binary agrees.
    const double expected =
        agreeing == 0 ? before : std::min(before, enumerated_optimum(lp, lower, upper));
    const HeuristicVisibleState state = visible_state();
    // The fixings are the sub-MIP's bounds only: the model is the same in every call.
    SearchModelWatch watch;
    watch.take(model);
    ASSERT_EQ(ZKsetCallback(model, watch_the_search_model, &watch), 0);
    model->lp_params->callbackfreq = 0;
    const int result = run();
    ASSERT_EQ(ZKsetCallback(model, nullptr, nullptr), 0);
    EXPECT_EQ(watch.changed, 0) << seed;
    watched += watch.calls > 0;
    EXPECT_EQ(error, 0) << seed;
    EXPECT_TRUE(visible_state() == state) << seed;
    EXPECT_NEAR(incumbent_min_objective(), expected, 1e-6) << seed;
    EXPECT_EQ(mip_point_violation(lp, incumbent_point()), "") << seed;
    EXPECT_EQ(result, expected < before - 1e-9 ? 1 : 0) << seed;
    if (agreeing == 0)
      ++nothing_fixed;
    else if (result)
      ++improved;
    else
      ++kept;
  }
  EXPECT_GT(improved, 10);
  EXPECT_GT(kept, 5);
  EXPECT_GT(nothing_fixed, 0);
  EXPECT_GT(watched, 10);
}

// min -x0 - 2 x1 - x2 with x1 + x2 <= 1 and the incumbent (1, 0, 1) of -2: a binary at 0.9 in
// the relaxation stays free, one within the feasibility tolerance of its incumbent value is
// fixed.
TEST_F(RinsRun, OnlyAgreeingBinariesAreFixed) {
  const DenseLp dense{{{0, 1, 1}}, "L", {1}, {-1, -2, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  struct Case {
    std::vector<double> relaxed;
    int result;
    double objective;
  };
  const std::vector<Case> cases = {
      {{1, 0.9, 0.9}, 1, -3},       // only x0 agrees: x1 = 1, x2 = 0 is found
      {{1, 0.9, 1}, 0, -2},         // x2 fixed at 1 forbids x1
      {{1, 0.9, 1 - 1e-7}, 0, -2},  // within the tolerance counts as agreeing
      {{0.5, 0.5, 0.5}, 0, -2},     // nothing agrees: nothing is solved
  };
  for (const Case &c : cases) {
    start(dense);
    offer({1, 0, 1});
    set_relaxation(c.relaxed);
    const HeuristicVisibleState state = visible_state();
    EXPECT_EQ(run(), c.result) << c.relaxed[2];
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(visible_state() == state);
    EXPECT_DOUBLE_EQ(incumbent_min_objective(), c.objective) << c.relaxed[2];
  }
}

// Without an incumbent, with a work array one entry short or with too few records, nothing runs
// and nothing changes.
TEST_F(RinsRun, CallsThatCannotRunChangeNothing) {
  const DenseLp dense{{{0, 1, 1}}, "L", {1}, {-1, -2, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  for (const int kind : {0, 1, 2}) {
    start(dense);
    if (kind != 0) offer({1, 0, 1});
    set_relaxation({1, 0.9, 0.9});
    const HeuristicVisibleState state = visible_state();
    const double objective = ctx.incumbent.incumbent_obj;
    int result = 0;
    if (kind == 2) {
      work.assign(static_cast<size_t>(bnbheu_rins_work_need(&ctx) + 1), 0);
      result = bnbheu_rins(&ctx, records.data(), ctx.ipdata.int_col_count - 1, work.data(),
                           static_cast<int>(work.size()), 1, &error);
    } else {
      result = run(kind == 0 ? 1 : 0);
    }
    EXPECT_EQ(result, 0) << kind;
    EXPECT_EQ(error, 0) << kind;
    EXPECT_TRUE(visible_state() == state) << kind;
    EXPECT_EQ(ctx.incumbent.incumbent_obj, objective) << kind;
  }
}

}  // namespace
