// The one-flip fixing and the strengthening of an exclusion cut. The choice rule over a table;
// the root pass needs more than ten binaries; and on random small binary MIPs of both senses
// after their root relaxation, with an incumbent: every point better than the incumbent the
// fixing leaves lies within the bounds it leaves (by enumeration), a strengthened cut still
// holds every such point, and the model's rows, parameters and pool come back as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/heuristics/exclusion_cuts.h"
#include "mip/heuristics/one_flip_fixing.h"
#include "mip/propagation/reduced_cost_data.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/root_bookkeeping.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/heuristic_context_fixture.h"
#include "tests/mip/random_packing_mip.h"
#include "tests/mip/search_run.h"
#include "tests/presolve/lp_model.h"

namespace {

TEST(OneFlipChoiceTest, PrefixRule) {
  struct Case {
    std::vector<double> magnitudes;
    double needed;
    int taken;
  };
  const std::vector<Case> cases{
      {{8, 7, 1}, 10, 2},     // 8 + 7 reach 10, 7 + 1 do not
      {{8, 7, 3, 3}, 10, 3},  // 7 + 3 reach it, 3 + 3 do not
      {{5, 5, 5, 5}, 10, 4},
      {{3, 4, 4}, 1, 1},  // a larger magnitude after a smaller one ends the walk
      {{6}, 100, 1},
      {{}, 1, 0},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case &c = cases[i];
    EXPECT_EQ(bnbheu_one_flip_prefix(c.magnitudes.data(), static_cast<int>(c.magnitudes.size()),
                                     c.needed, 1e-12),
              c.taken)
        << i;
  }
  EXPECT_DOUBLE_EQ(bnbheu_exclusion_step_time(5, 100), 20);
  EXPECT_DOUBLE_EQ(bnbheu_exclusion_step_time(30, 1000), 60);
  EXPECT_DOUBLE_EQ(bnbheu_exclusion_step_time(30, 100), 25);
}

struct OneFlipRun : HeuristicContextRun {
  bool solve_root() {
    int status = 0, below = 0, error = 0;
    bandb_solve_relaxation(&ctx, &status, -1, -1, kRelaxCallRoot, ctx.work.work_i.data(), 0, &below,
                           0, 0, 0);
    if (status != kRelaxOptimal && status != kRelaxBasicOptimal) return false;
    if (bandb_relaxation_outcome(&ctx, status, 1, &error) != kOutcomeUsable || error) return false;
    return bandb_reduced_cost_data(&ctx, 0) == 0;
  }
  // Every point of the model better than the incumbent, by enumeration.
  std::vector<std::vector<double>> better_points() const {
    std::vector<std::vector<double>> points;
    const double cutoff = incumbent_min_objective();
    enumerate_feasible_points(lp, lp.lower, lp.upper,
                              [&](const std::vector<double> &x, double obj) {
                                if (obj < cutoff - 1e-6) points.push_back(x);
                              });
    return points;
  }
  bool within_model_bounds(const std::vector<double> &x) const {
    for (int j = 0; j < model->num_cols; ++j)
      if (x[j] < model->lower[j] - 1e-9 || x[j] > model->upper[j] + 1e-9) return false;
    return true;
  }
  int model_rows() const { return model->num_rows; }
};

// The root pass with the list of ten binaries of large reduced costs: chosen, but ten are too
// few; no sub-MIP runs and nothing is fixed.
TEST_F(OneFlipRun, RootPassNeedsMoreThanTenBinaries) {
  const int n = 10;
  DenseLp dense{{std::vector<double>(n, 1)},
                "L",
                {5},
                std::vector<double>(n, 1),
                std::vector<double>(n, 0),
                std::vector<double>(n, 1),
                1,
                std::string(n, 'B')};
  start(dense);
  offer(std::vector<double>(n, 0));
  BnbReducedCostData &d = ctx.rcdata;
  d.root_rc.assign(n, 0);
  d.rc_clique_list.resize(n);
  for (int j = 0; j < n; ++j) d.rc_clique_list[j] = j, d.root_rc[j] = 100 - j;
  d.rc_clique_count = n;
  d.root_objective = 0;
  ctx.bounds.best_bound = -1;
  std::vector<int> columns(n);
  std::vector<double> coefficients(n);
  EXPECT_EQ(bnbheu_choose_one_flip_binaries(&ctx, columns.data(), coefficients.data()), n);
  EXPECT_EQ(coefficients, std::vector<double>(n, 1.0));
  const HeuristicVisibleState state = visible_state();
  int outcome = 7;
  EXPECT_EQ(bnbheu_root_one_flip_fixing(&ctx, &outcome), 0);
  EXPECT_EQ(outcome, kOneFlipNothing);
  EXPECT_EQ(ctx.stats.rc_search_submips, 0);
  EXPECT_TRUE(visible_state() == state);
  // A reduced cost of the wrong sign flips the coefficient; a fixed binary is passed over.
  d.root_rc[3] = -97;
  ctx.ipdata.int_upper[bnb_int_index(&ctx, 5)] = 0;
  EXPECT_EQ(bnbheu_choose_one_flip_binaries(&ctx, columns.data(), coefficients.data()), n - 1);
  EXPECT_EQ(coefficients[3], -1.0);
  EXPECT_EQ(columns[5], 6);
}

// After the root relaxation, with the incumbent at the enumerated optimum or at a worse point:
// the fixing never cuts off a point better than the incumbent it leaves, also when the best
// bound lies above the bound of the relaxation whose reduced costs price the moves.
TEST_F(OneFlipRun, FixingKeepsEveryBetterPoint) {
  int runs = 0, fixed = 0, settled = 0, kind = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const DenseLp dense = random_packing_mip(seed, 12);
    std::vector<std::pair<double, std::vector<double>>> ranked;
    enumerate_feasible_points(
        dense, dense.lower, dense.upper,
        [&](const std::vector<double> &x, double obj) { ranked.emplace_back(obj, x); });
    if (ranked.size() < 4) continue;
    std::sort(ranked.begin(), ranked.end());
    // The last run has a best bound raised to the optimum, above the relaxation's bound that
    // the reduced costs belong to.
    for (const size_t rank : {size_t{0}, size_t{1}, ranked.size() / 8, size_t{1}}) {
      const bool raised_bound = ++kind % 4 == 0;
      start(dense);
      offer(ranked[rank].second);
      if (!solve_root()) continue;
      if (raised_bound) ctx.bounds.best_bound = std::max(ctx.bounds.best_bound, ranked[0].first);
      const int rows = model_rows();
      const HeuristicVisibleState state = visible_state();
      const int fixings = ctx.stats.one_flip_fixings;
      std::vector<int> saved_lb = ctx.ipdata.int_lower, saved_ub = ctx.ipdata.int_upper;
      int outcome = 7, ran = 0;
      const int error =
          bnbheu_one_flip_fixing(&ctx, &outcome, -1, 0, saved_lb.data(), saved_ub.data(), 20, 0,
                                 ctx.params.mip_heulevel, &ran);
      ++runs;
      EXPECT_EQ(error, 0) << seed;
      EXPECT_EQ(model_rows(), rows) << seed;
      const HeuristicVisibleState now = visible_state();
      EXPECT_EQ(now.params, state.params) << seed;
      EXPECT_EQ(now.cuts, state.cuts) << seed;
      EXPECT_EQ(saved_lb, ctx.ipdata.int_lower) << seed << ": the saved copy takes the fixings";
      EXPECT_EQ(saved_ub, ctx.ipdata.int_upper) << seed;
      if (outcome == kOneFlipSettled) {
        EXPECT_NEAR(incumbent_min_objective(), ranked[0].first, 1e-6) << seed;
        ++settled;
        continue;
      }
      if (outcome == kOneFlipNothing) {
        EXPECT_EQ(ctx.stats.one_flip_fixings, fixings) << seed;
        EXPECT_TRUE(now.int_lower == state.int_lower && now.int_upper == state.int_upper) << seed;
      } else {
        EXPECT_GT(ctx.stats.one_flip_fixings, fixings) << seed;
        ++fixed;
      }
      for (const std::vector<double> &x : better_points())
        EXPECT_TRUE(within_model_bounds(x)) << seed << " rank " << rank;
    }
  }
  EXPECT_GT(runs, 60);
  EXPECT_GT(fixed, 10);
  EXPECT_GE(settled, 0);
}

// The exclusion cut "at least one binary differs from the incumbent" (valid for better points)
// over twelve binaries: its strengthening keeps every better point; a cut of nine entries is
// left alone.
TEST_F(OneFlipRun, StrengthenedCutKeepsEveryBetterPoint) {
  int raised = 0, runs = 0;
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    const DenseLp dense = random_packing_mip(seed, 12);
    std::vector<std::pair<double, std::vector<double>>> ranked;
    enumerate_feasible_points(
        dense, dense.lower, dense.upper,
        [&](const std::vector<double> &x, double obj) { ranked.emplace_back(obj, x); });
    if (ranked.size() < 6) continue;
    std::sort(ranked.begin(), ranked.end());
    for (const int length : {9, 12}) {
      start(dense);
      const std::vector<double> &incumbent = ranked[seed % 3].second;
      offer(incumbent);
      if (!solve_root()) continue;
      std::vector<int> cols;
      std::vector<double> coefs;
      double rhs = 1;
      for (int j = 0; j < length; ++j) {
        cols.push_back(j);
        coefs.push_back(incumbent[j] > 0.5 ? -1 : 1);
        rhs -= incumbent[j] > 0.5 ? 1 : 0;
      }
      const int begin[2] = {0, length};
      const char sense = 'G';
      ASSERT_EQ(
          cutpool_add_cuts(model, 1, nullptr, &sense, begin, coefs.data(), cols.data(), &rhs, 0),
          0);
      const HeuristicVisibleState state = visible_state();
      const int rows = model_rows();
      int steps = -1;
      EXPECT_EQ(bnbheu_strengthen_exclusion_cut(&ctx, 0, 20, ctx.params.mip_heulevel, &steps), 0)
          << seed;
      ++runs;
      EXPECT_EQ(model_rows(), rows) << seed;
      EXPECT_TRUE(visible_state() == state) << seed;
      if (length == 9) {
        EXPECT_EQ(steps, 0) << seed;
        continue;
      }
      double now = 0;
      const int cut = 0;
      cutpool_get_rhs(model, 1, &cut, &now);
      EXPECT_DOUBLE_EQ(now, rhs + steps) << seed;
      raised += steps > 0;
      for (const std::vector<double> &x : better_points()) {
        double act = 0;
        for (int k = 0; k < length; ++k) act += coefs[k] * x[cols[k]];
        EXPECT_GE(act, now - 1e-9) << seed << ": a better point violates the raised cut";
      }
    }
  }
  EXPECT_GT(runs, 30);
  EXPECT_GT(raised, 5);
}

}  // namespace
