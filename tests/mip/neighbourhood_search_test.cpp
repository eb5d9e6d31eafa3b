// The incumbent-neighbourhood search on random pure binary models with set-packing rows, both
// senses, from the solved root relaxation or from a relaxation point near the incumbent: the
// call returns 0, the mask and the parameters are as before, the integer bounds and the model's
// bounds are never wider (the re-solves may fix columns by reduced costs, node fixing and
// preprocessing) and equal when no cut was added, the incumbent holds the model and is no worse,
// and every point better than the final incumbent lies within the final bounds and satisfies
// every cut the search left in the pool; when the search reports the relaxation infeasible no
// better point exists. Also the counting rules, the cut that the relaxation violates too little,
// the full cut room and a user tolerance met after the first sub-MIP, which must leave no
// fixing in place.
#include <gtest/gtest.h>

#include <vector>

#include "mip/context/relaxation_snapshot.h"
#include "mip/heuristics/neighbourhood_search.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/cut_resolve.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/heuristic_context_fixture.h"
#include "tests/mip/random_packing_mip.h"

namespace {

struct NeighbourhoodRun : HeuristicContextRun {
  std::vector<int> mask, work;
  std::vector<FixingCandidate> records;
  int error = 0, stop = 0, cuts_added = 0;
  int entry_cuts = 0;

  // The pool's cuts become rows of the relaxation, as in the root cut rounds.
  void start_with_cut_rows(const DenseLp &dense) {
    start(dense);
    classify_rows();
    model->cut_rows_flag = 1;
    ASSERT_EQ(cutpool_reserve_cuts(model, 50, 0), 0);
  }
  void solve_root() {
    ASSERT_EQ(divbandb_solve_cut_relaxation(&ctx, 0), 2);
    ASSERT_EQ(bnb_snapshot_fill(&ctx.relax.snapshot, &ctx, 1, nullptr), 0);
  }
  int run(int max_cuts = 50) {
    mask.assign(lp.costs.size(), 1);
    work.assign(static_cast<size_t>(bnbheu_neighbourhood_work_need(&ctx) + 100), -7);
    records.resize(ctx.ipdata.int_col_count);
    error = stop = cuts_added = 0;
    cutpool_get_status(model, &entry_cuts, nullptr);
    return bnbheu_neighbourhood_search(
        &ctx, mask.data(), records.data(), work.data(), static_cast<int>(records.size()),
        static_cast<int>(work.size()), &cuts_added, max_cuts, 0, 1, &error, &stop, 0.05, 0);
  }
  // The "" when x satisfies the pool's cuts added during the call, else the first one it breaks.
  std::string cut_violation(const std::vector<double> &x) {
    int count = 0;
    cutpool_get_status(model, &count, nullptr);
    for (int i = entry_cuts; i < count; ++i) {
      char sense = 0;
      int length = 0, *cols = nullptr;
      double *coefs = nullptr, rhs = 0;
      cutpool_get_cut(model, i, nullptr, &sense, nullptr, &length, &cols, &coefs, &rhs);
      double act = 0;
      for (int k = 0; k < length; ++k) act += coefs[k] * x[cols[k]];
      if ((sense == 'L' && act > rhs + 1e-9) || (sense == 'G' && act < rhs - 1e-9))
        return "cut " + std::to_string(i);
    }
    return "";
  }
};

TEST_F(NeighbourhoodRun, CountingRules) {
  const std::vector<std::vector<int>> fix_counts = {
      {-1, 7, 7}, {-1, 8, 7}, {-1, 2, 1}, {-1, 1, 1}, {-1, 12, 12}, {5, 12, 5}, {4, 12, 5}};
  for (const auto &c : fix_counts)
    EXPECT_EQ(bnbheu_neighbourhood_fix_count(c[0], c[1]), c[2]) << c[0] << " " << c[1];
  // 40 fixings of which 30 agree exactly: at most the exact part stays fixed.
  EXPECT_EQ(bnbheu_first_shrink_prefix(40, 30, nullptr), 30);
  const std::vector<double> costs(40, 1.0);
  EXPECT_EQ(bnbheu_first_shrink_prefix(40, 30, costs.data()), 30);
  // Few exact ones: a tenth fewer, at least ten fewer.
  EXPECT_EQ(bnbheu_first_shrink_prefix(200, 0, nullptr), 180);
  EXPECT_EQ(bnbheu_first_shrink_prefix(40, 36, nullptr), 30);
  // Cheap columns inside the exact part are freed down to three quarters of the count.
  std::vector<double> cheap(40, 0.0);
  EXPECT_EQ(bnbheu_first_shrink_prefix(40, 39, cheap.data()), 30);
}

TEST_F(NeighbourhoodRun, KeepsTheModelAndCutsOffNoBetterPoint) {
  int with_cuts = 0, improved = 0, closed = 0, runs = 0;
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    const DenseLp dense = random_packing_mip(seed, 9);
    std::vector<std::vector<double>> points;
    enumerate_feasible_points(dense, dense.lower, dense.upper,
                              [&](const std::vector<double> &x, double) { points.push_back(x); });
    if (points.size() < 2) continue;
    start_with_cut_rows(dense);
    solve_root();
    const std::vector<double> &incumbent = points[(seed * 5) % points.size()];
    offer(incumbent);
    if (seed % 3 == 0) {
      // A relaxation point that agrees with the incumbent on most columns.
      std::vector<double> x = incumbent;
      for (size_t j = 0; j < x.size(); j += 3) x[j] = x[j] == 1 ? 0.97 : 0.03;
      set_relaxation(x);
    }
    const HeuristicVisibleState before = visible_state();
    const double before_objective = incumbent_min_objective();
    EXPECT_EQ(run(), 0) << seed;
    ++runs;
    EXPECT_EQ(error, 0) << seed;
    EXPECT_EQ(mask, std::vector<int>(lp.costs.size(), 1)) << seed;
    const HeuristicVisibleState after = visible_state();
    EXPECT_EQ(after.params, before.params) << seed;
    for (size_t p = 0; p < before.int_lower.size(); ++p) {
      EXPECT_GE(after.int_lower[p], before.int_lower[p]) << seed;
      EXPECT_LE(after.int_upper[p], before.int_upper[p]) << seed;
    }
    if (cuts_added == 0) {
      EXPECT_EQ(after.int_lower, before.int_lower) << seed;
      EXPECT_EQ(after.int_upper, before.int_upper) << seed;
      EXPECT_EQ(after.lower, before.lower) << seed;
      EXPECT_EQ(after.upper, before.upper) << seed;
    }
    EXPECT_EQ(mip_point_violation(lp, incumbent_point()), "") << seed;
    const double final_objective = incumbent_min_objective();
    EXPECT_LE(final_objective, before_objective + 1e-9) << seed;
    bool better_exists = false;
    for (const std::vector<double> &x : points) {
      double obj = 0;
      for (size_t j = 0; j < x.size(); ++j) obj += lp.costs[j] * x[j] * lp.sense;
      if (obj >= final_objective - 1e-9) continue;
      better_exists = true;
      EXPECT_EQ(cut_violation(x), "") << seed;
      for (size_t j = 0; j < x.size(); ++j) {
        EXPECT_GE(x[j], model->lower[j]) << seed << " column " << j;
        EXPECT_LE(x[j], model->upper[j]) << seed << " column " << j;
      }
    }
    if (stop == 1) {
      EXPECT_FALSE(better_exists) << seed;
      ++closed;
    }
    with_cuts += cuts_added > 0;
    improved += final_objective < before_objective - 1e-9;
  }
  EXPECT_GT(runs, 40);
  EXPECT_GT(with_cuts, 10);
  EXPECT_GT(improved, 5);
  EXPECT_GT(closed, 0);
}

// Twenty binaries in one packing row, all at 0 in the incumbent, which is optimal: with the
// relaxation at 0 the exhausted region's cut is violated by 1 and added; at 0.05 each its
// violation is 0 and the search ends without it; with the cut room used up nothing is added.
TEST_F(NeighbourhoodRun, AddsOnlyCutsTheRelaxationViolatesClearly) {
  DenseLp dense;
  dense.a.assign(1, std::vector<double>(20, 1.0));
  dense.types = "L";
  dense.rhs = {1};
  dense.costs.assign(20, 1.0);
  dense.lower.assign(20, 0);
  dense.upper.assign(20, 1);
  dense.var_types.assign(20, 'B');
  struct Case {
    double relaxed;
    int max_cuts;
    bool added;
  };
  for (const Case c : {Case{0, 50, true}, Case{0.05, 50, false}, Case{0, 0, false}}) {
    start_with_cut_rows(dense);
    offer(std::vector<double>(20, 0.0));
    set_relaxation(std::vector<double>(20, c.relaxed));
    const HeuristicVisibleState before = visible_state();
    EXPECT_EQ(run(c.max_cuts), 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(cuts_added > 0, c.added) << c.relaxed << " " << c.max_cuts;
    if (!c.added) {
      EXPECT_TRUE(visible_state() == before) << c.relaxed;
    }
    EXPECT_DOUBLE_EQ(incumbent_min_objective(), 0);
  }
}

// The user's optimality tolerance holds after the first sub-MIP: the search stops with 2 and the
// round's fixings are taken back.
TEST_F(NeighbourhoodRun, ToleranceMetLeavesNoFixing) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    const DenseLp dense = random_packing_mip(seed, 9);
    std::vector<std::vector<double>> points;
    enumerate_feasible_points(dense, dense.lower, dense.upper,
                              [&](const std::vector<double> &x, double) { points.push_back(x); });
    if (points.empty()) continue;
    start_with_cut_rows(dense);
    solve_root();
    offer(points[seed % points.size()]);
    set_relaxation(points[seed % points.size()]);
    model->mip_params->mip_relopttol = 0.9;
    ctx.bounds.best_bound = ctx.incumbent.incumbent_obj - 0.5;
    const HeuristicVisibleState before = visible_state();
    EXPECT_EQ(run(), 0);
    if (stop != 2) continue;
    EXPECT_TRUE(visible_state() == before) << seed;
    EXPECT_EQ(cuts_added, 0) << seed;
    return;
  }
  FAIL() << "no model met the tolerance";
}

}  // namespace
