// The reduced-cost fix-and-solve heuristic: the candidate table, the weak-score walk that chooses
// how many candidates to fix, the agreement filter, the exclusion cut (by enumeration: it cuts
// off exactly the excluded assignment; one column becomes a bound), and whole runs on random
// small MIPs of both senses after their root relaxation: every incumbent holds the model, the
// model's parameters, the cut pool and its statuses come back as they were, every bound the run
// proved keeps the enumerated optimum (the one-flip fixings after the exclusion cuts among
// them), and a run that claims the incumbent optimal is right. Searches with the heuristic end
// at the enumerated optimum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/heuristics/exclusion_cuts.h"
#include "mip/heuristics/fixing_budget.h"
#include "mip/heuristics/rc_fix_and_solve.h"
#include "mip/heuristics/reduced_cost_search.h"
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
#include "tests/presolve/mip_replay.h"

namespace {

// The MIPs of the whole-run tests: a small search MIP of either sense, every fourth a random
// packing MIP.
DenseLp run_test_mip(uint32_t seed) {
  DenseLp dense = search_test_mip(seed, 8, 4, 3, 5, 9);
  dense.sense = seed % 2 ? 1 : -1;
  if (seed % 4 == 0) {
    std::mt19937 gen(seed);
    dense = random_packing_mip(gen);
  }
  return dense;
}

struct RcSearchRun : HeuristicContextRun {
  // The root relaxation solved and its reduced-cost data recorded; false when it is not solved.
  bool solve_root() {
    int status = 0, below = 0, error = 0;
    bandb_solve_relaxation(&ctx, &status, -1, -1, kRelaxCallRoot, ctx.work.work_i.data(), 0, &below,
                           0, 0, 0);
    if (status != kRelaxOptimal && status != kRelaxBasicOptimal) return false;
    if (bandb_relaxation_outcome(&ctx, status, 1, &error) != kOutcomeUsable || error) return false;
    return bandb_reduced_cost_data(&ctx, 0) == 0;
  }
  std::vector<int8_t> pool_status() {
    int n = 0;
    cutpool_get_status(model, &n, nullptr);
    std::vector<int8_t> s(n);
    if (n > 0) cutpool_get_status(model, &n, s.data());
    return s;
  }
  // The model's bounds narrowed to the integer data's.
  void current_bounds(std::vector<double> *lower, std::vector<double> *upper) const {
    *lower = lp.lower;
    *upper = lp.upper;
    const BbIpData &ip = ctx.ipdata;
    for (int p = 0; p < ip.int_col_count; ++p) {
      const int j = ip.int_col_list[p];
      (*lower)[j] = std::max((*lower)[j], double(ip.int_lower[p]));
      (*upper)[j] = std::min((*upper)[j], double(ip.int_upper[p]));
    }
  }
};

TEST_F(RcSearchRun, CandidateTable) {
  // Columns: binary, general [0, 10] three times, binary at each bound, and one binary whose
  // costs are below the tolerance.
  const int n = 7;
  DenseLp dense{
      {{1, 1, 1, 1, 1, 1, 1}},  "L", {100},    std::vector<double>(n, 1), {0, 0, 0, 0, 0, 0, 0},
      {1, 10, 10, 10, 1, 1, 1}, 1,   "IIIIIII"};
  start(dense);
  BnbReducedCostData &rc = ctx.rcdata;
  rc.rc_up_cost.assign(n, 2);
  rc.rc_down_cost.assign(n, -3);
  rc.rc_up_cost[0] = 10, rc.rc_down_cost[0] = -1;
  rc.rc_up_cost[6] = 1e-5f, rc.rc_down_cost[6] = -1e-5f;
  const std::vector<double> x{0.3, 4.5, 0.25, 9.25, 0, 1, 0};
  std::vector<int> list(n);
  std::vector<HeuValueRecord> records(n);
  int count = -1;
  rc.rc_data_valid = 0;
  bnbheu_collect_reduced_cost_candidates(&ctx, x.data(), list.data(), &count, records.data());
  EXPECT_EQ(count, 0) << "no reduced-cost data, no candidates";
  rc.rc_data_valid = 1;
  bnbheu_collect_reduced_cost_candidates(&ctx, x.data(), list.data(), &count, records.data());
  // 0.3 in [0, 1]: 1 x 0.3 <= 10 x 0.7, fixed at 0 with score 7; 4.5 in [0, 10] none; 0.25
  // near its lower bound: fixed at 0, 2 x 0.75; 9.25 near its upper bound: fixed at 10, 3 x 0.25;
  // at 0: up cost 2; at 1: down cost 3; the last column's costs are too small.
  ASSERT_EQ(count, 5);
  const std::vector<int> expected{0, ~5, 4, 2, ~3};
  EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + count), expected);
  EXPECT_FLOAT_EQ(bnbheu_candidate_score(&ctx, 0), 10);
  EXPECT_FLOAT_EQ(bnbheu_candidate_score(&ctx, ~5), 3);
}

TEST(RcFixedCountTest, WeakScoreWalk) {
  struct Case {
    std::vector<float> s;
    int n, a;
    double gap, bb, granularity;
    int f;
  };
  const std::vector<Case> cases{
      // A weak fourth score passes with many integer columns and stops the walk with few.
      {{9, 9, 9, 0.05f}, 40, 0, 0, 100, 0, 4},
      {{9, 9, 9, 0.05f}, 20, 0, 0, 100, 0, 3},
      // Against the cutoff's gap: a score whose fourfold stays below the gap is weak.
      {{9, 8, 1}, 40, 1, 10, 100, 0, 3},
      {{9, 8, 1}, 19, 1, 10, 100, 0, 2},
      // On an objective grid of 1, scores below 10 steps are weak.
      {{50, 5}, 8, 0, 0, 100, 1, 1},
      {}};
  for (size_t i = 0; i + 1 < cases.size(); ++i) {
    const Case &c = cases[i];
    float last = -1;
    EXPECT_EQ(bnbheu_choose_fixed_count(c.s.data(), static_cast<int>(c.s.size()), c.n, c.a, c.gap,
                                        c.bb, c.granularity, &last),
              c.f)
        << i;
    EXPECT_FLOAT_EQ(last, c.s[c.f - 1]) << i;
  }
  float last = -1;
  EXPECT_EQ(bnbheu_choose_fixed_count(nullptr, 0, 5, 0, 0, 1, 0, &last), 0);
  EXPECT_EQ(last, 0);
}

TEST_F(RcSearchRun, AgreementFilterKeepsEncoding) {
  DenseLp dense{{{1, 1, 1, 1}}, "L", {10}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 3, 1}, 1, "IIII"};
  start(dense);
  // Codes: 0 at 0, ~1 at 1, ~2 at 3, 3 at 0; the point disagrees with the second and the last.
  std::vector<int> list{0, ~1, ~2, 3};
  const std::vector<double> point{0, 0, 3, 1};
  EXPECT_EQ(bnbheu_count_disagreeing_candidates(&ctx, 4, list.data(), point.data()), 2);
  int count = 4;
  bnbheu_keep_agreeing_candidates(&ctx, &count, list.data(), point.data());
  EXPECT_EQ(count, 2);
  EXPECT_EQ(list[0], 0);
  EXPECT_EQ(list[1], ~2);
  std::vector<int> rest(list.begin() + 2, list.end());
  std::sort(rest.begin(), rest.end());
  EXPECT_EQ(rest, (std::vector<int>{~1, 3}));
}

// Over random boxes: a point meets the exclusion cut of a list of fixings (made by
// bnbheu_fix_candidates, the cut built while they are in place) exactly when some listed column
// is off the bound its code fixes it at.
TEST_F(RcSearchRun, ExclusionCutCutsOffExactlyTheExcludedAssignment) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    DenseLp dense = search_test_mip(seed, 5, 2, 3, 5, 9);
    start(dense);
    const BbIpData &ip = ctx.ipdata;
    const std::vector<int> saved_lb = ip.int_lower, saved_ub = ip.int_upper;
    std::vector<int> list;
    for (int p = 0; p < ip.int_col_count; ++p)
      if ((seed >> (p % 4)) & 1 || p == 0)
        list.push_back((seed + p) % 3 ? ip.int_col_list[p] : ~ip.int_col_list[p]);
    bnbheu_fix_candidates(&ctx, static_cast<int>(list.size()), list.data());
    std::vector<int> idx(ip.int_col_count);
    std::vector<double> coef(ip.int_col_count);
    int nnz = 0;
    double rhs = 0;
    bnbheu_build_fixing_exclusion_cut(&ctx, &rhs, ip.int_lower.data(), ip.int_upper.data(),
                                      saved_lb.data(), saved_ub.data(), &nnz, coef.data(),
                                      idx.data());
    ASSERT_EQ(nnz, static_cast<int>(list.size()));
    DenseLp box = lp;
    box.a.clear(), box.types.clear(), box.rhs.clear();
    int excluded = 0, kept = 0;
    enumerate_feasible_points(box, lp.lower, lp.upper, [&](const std::vector<double> &x, double) {
      bool at_fixing = true;
      for (int code : list) {
        const int j = code < 0 ? ~code : code;
        const int p = bnb_int_index(&ctx, j);
        at_fixing = at_fixing && x[j] == (code < 0 ? saved_ub[p] : saved_lb[p]);
      }
      double act = 0;
      for (int k = 0; k < nnz; ++k) act += coef[k] * x[idx[k]];
      EXPECT_EQ(act >= rhs - 1e-9, !at_fixing) << seed;
      (at_fixing ? excluded : kept)++;
    });
    EXPECT_GT(excluded, 0) << seed;
    EXPECT_GT(kept, 0) << seed;
  }
}

// A cut of one column is a bound change: -x >= -2 lowers the upper bound 5 to 2, in the integer
// data and the model, and adds no row.
TEST_F(RcSearchRun, OneColumnCutBecomesABound) {
  DenseLp dense{{{1, 1}}, "L", {8}, {-1, -1}, {0, 0}, {5, 5}, 1, "II"};
  start(dense);
  const int before = static_cast<int>(pool_status().size());
  int cut_count = 0, error = 0, done = 0, fixed = 0, cut_index = 7;
  const int column = 1;
  const double coefficient = -1;
  EXPECT_EQ(bnbheu_add_exclusion_cut(&ctx, 10, &cut_count, 1, &column, &coefficient, -2.0, &error,
                                     &done, 0, 0, &fixed, &cut_index, 0, 0),
            kExclusionBound);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(cut_index, -1);
  EXPECT_EQ(cut_count, 0);
  EXPECT_EQ(static_cast<int>(pool_status().size()), before);
  EXPECT_EQ(ctx.ipdata.int_upper[bnb_int_index(&ctx, 1)], 2);
  EXPECT_EQ(model->upper[1], 2);
  // The same cut again changes nothing; a full pool takes nothing.
  EXPECT_EQ(bnbheu_add_exclusion_cut(&ctx, 10, &cut_count, 1, &column, &coefficient, -2.0, &error,
                                     &done, 0, 0, &fixed, &cut_index, 0, 0),
            kExclusionNothing);
  cut_count = 10;
  const int cols[2] = {0, 1};
  const double coefs[2] = {1, 1};
  EXPECT_EQ(bnbheu_add_exclusion_cut(&ctx, 10, &cut_count, 2, cols, coefs, 1.0, &error, &done, 0, 0,
                                     &fixed, &cut_index, 0, 0),
            kExclusionNothing);
  cut_count = 0;
  EXPECT_EQ(bnbheu_add_exclusion_cut(&ctx, 10, &cut_count, 2, cols, coefs, 1.0, &error, &done, 0, 0,
                                     &fixed, &cut_index, 0, 0),
            kExclusionCut);
  EXPECT_EQ(cut_count, 1);
  EXPECT_EQ(cut_index, before);
  EXPECT_EQ(static_cast<int>(pool_status().size()), before + 1);
}

// Whole runs after the root relaxation, with the worst feasible point or none as incumbent.
// A sub-MIP whose result is lost proves nothing about its region.
TEST_F(RcSearchRun, RunsKeepTheModelAndTheOptimum) {
  int runs = 0, submips = 0, cuts = 0, proofs = 0, flips = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    DenseLp dense = run_test_mip(seed);
    double best = 1e30, worst = -1e30;
    std::vector<double> worst_x;
    enumerate_feasible_points(dense, dense.lower, dense.upper,
                              [&](const std::vector<double> &x, double obj) {
                                best = std::min(best, obj);
                                if (obj > worst) worst = obj, worst_x = x;
                              });
    if (best >= 1e30) continue;
    for (const int kind : {0, 1, 2}) {
      const bool with_incumbent = kind == 1;
      start(dense);
      // As inside an integer solve, or (kind 2) outside one with the pool's rows in the
      // relaxation: there every model change drops the solution record, sub-MIP results too.
      model->mip_active = kind < 2;
      if (kind == 2) {
        const int begin[2] = {0, 1}, column = 0;
        const double one = 1, rhs = lp.upper[0];
        const char sense = 'L';
        ASSERT_EQ(cutpool_add_cuts(model, 1, nullptr, &sense, begin, &one, &column, &rhs, 0), 0);
        ASSERT_EQ(cutpool_attach_rows(model), 0);
      }
      if (!solve_root()) continue;
      if (with_incumbent) offer(worst_x);
      const std::vector<unsigned char> params = visible_state().params;
      const std::vector<int8_t> statuses = pool_status();
      const int before = ctx.stats.rc_search_submips;
      int cut_count = 0, error = 0, done = 0;
      bnbheu_root_reduced_cost_search(&ctx, &cut_count, 100, 1, 1, &error, &done);
      ++runs;
      submips += ctx.stats.rc_search_submips - before;
      flips += ctx.stats.one_flip_fixings;
      cuts += ctx.stats.rc_search_cuts;
      EXPECT_EQ(error, 0) << seed;
      EXPECT_EQ(visible_state().params, params) << seed;
      EXPECT_EQ(pool_status(), statuses) << seed << ": the pool comes back as it was";
      std::vector<double> lower, upper;
      current_bounds(&lower, &upper);
      for (int j = 0; j < model->num_cols; ++j) {
        EXPECT_EQ(model->lower[j], lower[j]) << seed << " column " << j;
        EXPECT_EQ(model->upper[j], upper[j]) << seed << " column " << j;
      }
      const double found = incumbent_objective(ctx) * lp.sense;
      EXPECT_GE(found, best - 1e-6) << seed;
      if (ctx.outcome.mip_status == 3) {
        const std::vector<double> &x = ctx.incumbent.incumbent_x;
        EXPECT_EQ(
            mip_point_violation(lp, std::vector<double>(x.begin(), x.begin() + lp.costs.size())),
            "")
            << seed;
      }
      // What the run proved holds for every point better than the incumbent.
      const double in_bounds = enumerated_optimum(lp, lower, upper);
      EXPECT_LE(std::min(in_bounds, found), best + 1e-6) << seed;
      if (done == 1) {
        EXPECT_NEAR(found, best, 1e-6) << seed;
        ++proofs;
      }
    }
  }
  EXPECT_GT(runs, 60);
  EXPECT_GT(submips, 20);
  EXPECT_GT(cuts, 5);
  EXPECT_GE(proofs, 0);
  EXPECT_GT(flips, 0) << "the one-flip fixing after the exclusion cuts fixed nothing";
}

// The iterations called directly, inside an integer solve: an exclusion cut that the re-solved
// relaxation leaves slack is switched off, and at the end the switched-off ones the relaxation
// point leaves loose are deleted. The cuts that were there before keep their statuses, the cut
// handed back is an active pool cut (or none), and no cut of the call stays inactive and loose.
TEST_F(RcSearchRun, IterationsDropTheirSlackExclusionCuts) {
  int calls = 0, switched_off = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    DenseLp dense = run_test_mip(seed);
    start(dense);
    model->mip_active = 1;
    if (!solve_root()) continue;
    const int n = ctx.ipdata.int_col_count, cols = static_cast<int>(lp.costs.size());
    std::vector<double> reference(ctx.relax.snapshot.x.begin(),
                                  ctx.relax.snapshot.x.begin() + cols);
    std::vector<int> list(n), saved_lb(n), saved_ub(n), cut_indices(n);
    std::vector<double> cut_coefficients(n);
    std::vector<HeuValueRecord> records(n);
    int k = 0;
    bnbheu_collect_reduced_cost_candidates(&ctx, reference.data(), list.data(), &k, records.data());
    if (k == 0) continue;
    const std::vector<int8_t> before = pool_status();
    int cut_count = 0, error = 0, done = 0, cut_index = -1, one_flip_ran = 0;
    const double bb = std::fabs(ctx.bounds.best_bound);
    bnbheu_reduced_cost_fix_and_solve(
        &ctx, &cut_count, 100, k, list.data(), saved_lb.data(), saved_ub.data(), &cut_index, &error,
        &done, reference.data(), cut_indices.data(), cut_coefficients.data(), 1, 0, 10.0,
        std::fabs(ctx.rcdata.rounded_root_objective - ctx.bounds.best_bound), 1e-4, bb,
        ctx.bounds.obj_grid, 0, 1, 4, &one_flip_ran);
    ASSERT_EQ(error, 0) << seed;
    ++calls;
    const std::vector<int8_t> after = pool_status();
    const int first = static_cast<int>(before.size());
    ASSERT_GE(static_cast<int>(after.size()), first) << seed;
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin())) << seed;
    if (cut_index >= 0) {
      ASSERT_LT(cut_index, static_cast<int>(after.size())) << seed;
      EXPECT_GE(cut_index, first) << seed;
      EXPECT_NE(after[cut_index], 0) << seed << ": the cut handed back is active";
    }
    for (int i = first; i < static_cast<int>(after.size()); ++i) {
      if (after[i] != 0) continue;
      ++switched_off;
      EXPECT_EQ(
          cutpool_cut_is_loose(model, ctx.relax.snapshot.x.data(), i, 1, ctx.settings.feas_tol, 0),
          0)
          << seed << ": cut " << i << " is inactive and loose";
    }
  }
  EXPECT_GT(calls, 20);
  EXPECT_GT(switched_off, 0) << "no slack exclusion cut was switched off";
}

// Searches with the heuristic end at the enumerated optimum, inside an integer solve and outside
// one (where a sub-MIP's result can be dropped with the solution record when the model changes).
TEST_F(RcSearchRun, SearchesReachTheOptimum) {
  int submips = 0;
  std::mt19937 gen(20261229);
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    DenseLp dense = seed % 2 ? search_test_mip(seed, 9, 5, 7, 3, 13) : random_packing_mip(gen);
    if (seed % 2) dense.sense = seed % 4 == 1 ? -1 : 1;
    const double best = enumerated_optimum(dense, dense.lower, dense.upper);
    for (const int inside : {0, 1}) {
      fresh();
      load_dense_lp(model, dense);
      const auto [objective, calls] = run_search(
          model,
          [inside](MipBnbContext &c) {
            c.model->mip_active = inside;
            c.settings.reduced_cost_search = 1;
          },
          [](const MipBnbContext &c) {
            return std::make_pair(incumbent_objective(c), c.stats.rc_search_submips);
          });
      submips += calls;
      if (best >= 1e30) {
        EXPECT_GE(objective, 1e30) << seed;
        continue;
      }
      EXPECT_NEAR(objective * dense.sense, best, 1e-6) << seed << " inside " << inside;
    }
  }
  EXPECT_GT(submips, 10);
}

}  // namespace
