// The restricted sub-MIP: its time arithmetic (with the wall time left and a budget held to it),
// presolve level and local-branching count over tables; on random small MIPs (both senses) with
// some integer columns fixed at the values of a feasible point, its answer is the enumerated
// optimum of the restricted model, a point only as good as the incumbent is refused with the
// incumbent put back, and whatever way it ends the model's parameters, its bounds (once the
// caller takes its fixings back), the cut pool and the integer data are as they were; a closed
// gate solves nothing and still restores everything, and so does a call with no time left; a
// sub-MIP stopped at its own iteration limit is no error of a caller with iterations left, and a
// sub-MIP's work adds to the caller's counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/timestamp.h"
#include "mip/analysis/objective_step.h"
#include "mip/context/bnb_context.h"
#include "mip/context/cut_contract.h"
#include "mip/context/mip_params.h"
#include "mip/context/mip_view.h"
#include "mip/context/submip_lent_rows.h"
#include "mip/context/work_clock.h"
#include "mip/entry/mip_view_services.h"
#include "mip/entry/submip_solve.h"
#include "mip/heuristics/submip_restricted.h"
#include "mip/heuristics/submip_shape.h"
#include "mip/heuristics/submip_support.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/context_release.h"
#include "mip/tree/incumbent.h"
#include "mipdata/bblpdata_activity.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/heuristic_context_fixture.h"
#include "tests/mip/search_run.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_replay.h"
#include "tests/support/model_fixture.h"

namespace {

template <typename T>
std::vector<unsigned char> bytes_of(const T &record) {
  std::vector<unsigned char> b(sizeof(T));
  std::memcpy(b.data(), &record, sizeof(T));
  return b;
}

TEST(RestrictedSubMipTest, TimePresolveLevelAndLocalBranches) {
  EXPECT_DOUBLE_EQ(bnbheu_restricted_time(0, 10, 36000), 10);
  EXPECT_DOUBLE_EQ(bnbheu_restricted_time(20, 5, 36000), 18);
  EXPECT_DOUBLE_EQ(bnbheu_restricted_time(0, 10, 8), 6);
  EXPECT_DOUBLE_EQ(bnbheu_restricted_time(0, 10, 0), 0);
  EXPECT_EQ(bnbheu_restricted_presolve_level(200, 1, 30, 90), 762);
  EXPECT_EQ(bnbheu_restricted_presolve_level(200, 1, 45, 90), 766);
  EXPECT_EQ(bnbheu_restricted_presolve_level(99, 1, 30, 90), 766);
  EXPECT_EQ(bnbheu_restricted_presolve_level(200, 30, 30, 90), 766);
  for (const auto &[count, expected] :
       std::vector<std::pair<int, int>>{{21, 21}, {20, 5}, {1, 5}, {0, 0}})
    EXPECT_EQ(bnbheu_restricted_local_branches(count), expected) << count;
}

// A heuristic sub-MIP's branch limit after its nested solve: the nested branches raise it, but
// never past the user's limit, which the whole run's count is held to.
TEST(RestrictedSubMipTest, ChargedBranchLimitStaysWithinTheUsersLimit) {
  struct Case {
    int limit, made, parent, user, expected;
  } cases[] = {
      {50, 6, -1, -1, 56},       // no limit above: grown by the nested branches
      {50, 56, -1, 50, 50},      // the user's limit of 50 holds
      {30, 6, -1, 50, 36},       // below the user's limit
      {10, 200, 150, -1, 150},   // many nested branches: up to the parent's limit
      {10, 200, 150, 100, 100},  // and not past the user's
      {10, 50, 150, -1, 10},     // few: unchanged
  };
  for (const Case &c : cases)
    EXPECT_EQ(bnbheu_charged_branch_limit(c.limit, c.made, c.parent, c.user), c.expected)
        << c.limit << " " << c.made << " " << c.parent << " " << c.user;
}

// The wall time a sub-MIP may take: the nearer of the solve's time limit and the running
// heuristic's deadline, none without either; a work budget caps a wall time limit to the same
// seconds and adds none where there was none. The clock runs from a start just taken, so a margin
// of 100 s holds on any machine.
TEST(RestrictedSubMipTest, TimeLeftAndBudgetOnTheWallClock) {
  struct Case {
    int has_time_limit;
    double time_limit, deadline, left;  // left -1: none
  } cases[] = {
      {0, 0, -1, -1},                       // neither
      {1, 500, -1, 500},                    // the time limit
      {0, 0, 300, 300},                     // the deadline alone
      {1, 500, 300, 300},                   // the nearer of both
      {1, 200, 1000, 200}, {1, 500, 0, 0},  // a deadline passed
      {1, -5, 300, 0},                      // a limit passed: never below 0
  };
  SearchContext ctx;
  ctx.stats.start_time = tstamp_now();
  for (const Case &c : cases) {
    ctx.settings.has_time_limit = c.has_time_limit;
    ctx.settings.timlim = c.time_limit;
    ctx.heuristics.wall_deadline = c.deadline;
    const double left = submip_time_left(&ctx);
    if (c.left <= 0) {
      EXPECT_EQ(left, c.left) << c.time_limit << " " << c.deadline;
    } else {
      EXPECT_LE(left, c.left) << c.time_limit << " " << c.deadline;
      EXPECT_GT(left, c.left - 100) << c.time_limit << " " << c.deadline;
    }
  }
  // Without a time limit the budget stays work alone: no wall clock in a run without one.
  const double budget_cases[][3] = {{-1, 3, -1}, {2, 3, 2}, {10, 3, 3}, {0, 3, 0}};
  for (const auto &[time_limit, budget, held] : budget_cases) {
    SubMipSettings s;
    s.time_limit = s.time_limit_copy = time_limit;
    submip_set_budget(&s, budget);
    EXPECT_EQ(s.work_limit, budget) << time_limit;
    EXPECT_EQ(s.time_limit, held) << time_limit;
    EXPECT_EQ(s.time_limit_copy, held) << time_limit;
  }
}

// The work a sub-MIP may take: what it asked for, held to the work the solve has left before
// its time limit and to what is left of the running heuristic's deadline on the work clock
// (100 s of work spent here), never below 0; unchanged without either.
TEST(RestrictedSubMipTest, WorkBudgetHeldToTheLimitAndTheDeadline) {
  struct Case {
    int has_time_limit;
    double time_limit, deadline, asked, held;
  } cases[] = {
      {0, 0, -1, 30, 30},     // neither
      {1, 500, -1, 30, 30},   // the limit far off
      {1, 110, -1, 30, 10},   // the limit
      {0, 0, 120, 30, 20},    // the deadline alone
      {1, 500, 120, 30, 20},  // the deadline nearer
      {1, 115, 120, 30, 15},  // the limit nearer
      {1, 500, 90, 30, 0},    // a deadline passed
  };
  SearchContext ctx;
  ctx.stats.work_units = 1e12;
  ctx.stats.start_work_units = ctx.stats.work_units - 100 * kWorkUnitsPerSecond;
  for (const Case &c : cases) {
    ctx.settings.has_time_limit = c.has_time_limit;
    ctx.settings.timlim = c.time_limit;
    ctx.heuristics.work_deadline = c.deadline;
    EXPECT_NEAR(submip_budget_within_left(&ctx, c.asked), c.held, 1e-6)
        << c.time_limit << " " << c.deadline;
  }
}

// The target handed to the restricted sub-MIP, over a table: none for a short whole-model
// solve at the top; from the reference mode, the blocks, a long limit, or the target of the
// solve that is itself a sub-MIP (its time raises a heuristic sub-MIP's, its gap caps the gap).
TEST(RestrictedSubMipTest, TargetTable) {
  struct Case {
    const char *what;
    double time;
    double cutoff;
    bool blocks;
    int ref_mode;
    double rel_tol, own_time, own_gap;
    bool heuristic;
    double aopt;
    int mode;
    double expected_time, expected_gap;
  } cases[] = {
      {"short, at the top", 10, 100, false, 0, 1e-4, -1, 0, false, -1, 0, -1, 1e-6},
      {"reference mode 2", 10, 100, false, 2, 1e-4, -1, 0, false, -1, 0, 5, 10.0 / 1010},
      {"reference mode 1, long", 700, 100, false, 1, 0.05, -1, 0, false, -1, 0, 5, 10.0 / 1010},
      {"blocks, no cutoff", 10, 1e30, true, 0, 1e-4, -1, 0, false, -1, 0, 5, 0.005},
      {"long, no cutoff", 700, 1e30, false, 0, 0.05, -1, 0, false, -1, 0, 5, 0.03},
      {"long, tolerance 0.5", 700, 1e30, false, 0, 0.5, -1, 0, false, -1, 0, 5, 0.05},
      {"own target, heuristic sub-MIP", 10, 100, false, 0, 1e-4, 50, 0.2, true, -1, 0, 50, 0.2},
      {"own target, search sub-MIP", 10, 100, false, 0, 1e-4, 50, 0.2, false, -1, 0, 5, 0.2},
      {"own target capped at 0.5", 10, 1e30, false, 0, 1e-4, 50, 0.7, true, -1, 0, 50, 0.05},
      {"mode 2", 10, 100, false, 2, 1e-4, -1, 0, false, -1, 2, -1, 1e-6},
      {"approximate rule first, gap closed", 10, 90, false, 1, 1e-4, -1, 0, false, 3, 0, -1, 1e-6},
  };
  for (const Case &c : cases) {
    RestrictedTargetInput in;
    in.time = c.time;
    in.root_time = 1;
    in.cutoff = c.cutoff;
    in.best_bound = 90;
    in.blocks = c.blocks;
    in.ref_mode = c.ref_mode;
    in.rel_tol = c.rel_tol;
    in.own_target_time = c.own_time;
    in.own_target_gap = c.own_gap;
    in.heuristic_submip = c.heuristic;
    in.aopt_time = c.aopt;
    in.per_opt_tol = 1e-6;
    in.mode = c.mode;
    const SubMipTarget t = bnbheu_restricted_target(in);
    EXPECT_DOUBLE_EQ(t.time, c.expected_time) << c.what;
    EXPECT_DOUBLE_EQ(t.gap, c.expected_gap) << c.what;
  }
}

struct RestrictedRun : HeuristicContextRun {
  void start(const DenseLp &dense) {
    ASSERT_NO_FATAL_FAILURE(HeuristicContextRun::start(dense));
    const int begin[2] = {0, 1}, column = 0;
    const double one = 1, rhs = lp.upper[0];
    const char sense = 'L';
    ASSERT_EQ(cutpool_add_cuts(model, 1, nullptr, &sense, begin, &one, &column, &rhs, 0), 0);
    // Parameters the sub-MIP switches, at values it changes.
    model->mip_params->mip_localbranchnum = 20;
    model->mip_params->mip_cutlevel_tree = 0x7fff;
    model->mip_params->mip_heumintimlim = 8;
    model->mip_params->mip_maxnonimp_cutpass = 4;
    ctx.params = *model->mip_params;  // as the set-up takes them
  }
  std::vector<double> model_bounds() const {
    std::vector<double> b(model->lower, model->lower + model->num_cols);
    b.insert(b.end(), model->upper, model->upper + model->num_cols);
    return b;
  }
  int cut_count() {
    int n = 0;
    cutpool_get_status(model, &n, nullptr);
    return n;
  }
};

struct Outs {
  int error = 0, exhausted = -1, optimal = -1, stopped_early = -1, no_solution = -1, improved = 0,
      presolve_solved = -1;
};

Outs solve_restricted(MipBnbContext *ctx, double gate, int num_fixed,
                      std::vector<double> *saved_point) {
  Outs o;
  std::vector<int> cuts(8, -1);
  bnbheu_solve_restricted_submip(ctx, saved_point->data(), 10, 36000, gate, num_fixed, &o.error,
                                 &o.exhausted, &o.optimal, &o.stopped_early, &o.no_solution,
                                 &o.improved, &o.presolve_solved, nullptr, nullptr, nullptr, 0,
                                 cuts.data());
  return o;
}

// The seed's search model, maximized on odd seeds, and its feasible points.
DenseLp seeded_search_mip(uint32_t seed, std::vector<std::vector<double>> *points) {
  DenseLp dense = search_test_mip(seed, 8, 5, 3, 5, 9);
  dense.sense = seed % 2 ? 1 : -1;
  enumerate_feasible_points(dense, dense.lower, dense.upper,
                            [&](const std::vector<double> &x, double) { points->push_back(x); });
  return dense;
}

TEST_F(RestrictedRun, AgreesWithEnumerationOfTheRestrictedModel) {
  int improved = 0, refused = 0, empty = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    std::vector<std::vector<double>> points;
    DenseLp dense = seeded_search_mip(seed, &points);
    if (points.empty()) continue;
    // Fixed at a feasible point: with no incumbent, with the worst of the restricted region as
    // incumbent, and with the restricted optimum as incumbent (refused).
    for (const int start_kind : {0, 1, 2}) {
      start(dense);
      std::vector<double> lower, upper;
      fix_every_other_at(points[seed % points.size()], &lower, &upper);
      double best = 1e30, worst = -1e30;
      std::vector<double> best_x, worst_x;
      enumerate_feasible_points(lp, lower, upper, [&](const std::vector<double> &x, double obj) {
        if (obj < best) best = obj, best_x = x;
        if (obj > worst) worst = obj, worst_x = x;
      });
      ASSERT_LT(best, 1e30);
      if (start_kind == 1) offer(worst_x);
      if (start_kind == 2) offer(best_x);
      const std::vector<unsigned char> params = bytes_of(*model->mip_params);
      const std::vector<int> int_lb = ctx.ipdata.int_lower, int_ub = ctx.ipdata.int_upper;
      const std::vector<double> fixed_bounds = model_bounds();
      std::vector<double> saved_point(lp.costs.size());
      const Outs o = solve_restricted(&ctx, 36000, ctx.ipdata.int_col_count / 2, &saved_point);
      EXPECT_EQ(o.error, 0) << seed;
      EXPECT_EQ(bytes_of(*model->mip_params), params) << seed;
      EXPECT_EQ(model_bounds(), fixed_bounds) << seed << ": the caller's fixings stay";
      EXPECT_EQ(ctx.ipdata.int_lower, int_lb) << seed;
      EXPECT_EQ(ctx.ipdata.int_upper, int_ub) << seed;
      EXPECT_EQ(cut_count(), 1) << seed;
      ASSERT_EQ(ctx.outcome.mip_status, 3) << seed;
      EXPECT_NEAR(incumbent_objective(ctx) * lp.sense, best, 1e-6) << seed;
      const MipSolution *mip = model->mip_solution;
      EXPECT_EQ(mip->status, 5) << seed;
      EXPECT_NEAR(mip->obj * lp.sense, best, 1e-6) << seed;
      EXPECT_EQ(mip_point_violation(lp, std::vector<double>(mip->x, mip->x + lp.costs.size())), "")
          << seed;
      const bool better = start_kind != 2 && !(start_kind == 1 && worst == best);
      EXPECT_EQ(o.improved, better ? 1 : 0) << seed << " start " << start_kind;
      if (better) {
        EXPECT_EQ(std::vector<double>(mip->x, mip->x + lp.costs.size()), saved_point) << seed;
        EXPECT_EQ(o.optimal, 1) << seed;
        EXPECT_EQ(o.exhausted, 1) << seed;
        ++improved;
      } else {
        EXPECT_EQ(std::vector<double>(mip->x, mip->x + lp.costs.size()),
                  start_kind == 2 ? best_x : worst_x)
            << seed;
        ++refused;
      }
      EXPECT_EQ(o.no_solution, 0) << seed;
      take_back_fixings();
      std::vector<double> original = lp.lower;
      original.insert(original.end(), lp.upper.begin(), lp.upper.end());
      EXPECT_EQ(model_bounds(), original) << seed;
      empty += o.no_solution;
    }
  }
  EXPECT_GT(improved, 30);
  EXPECT_GT(refused, 15);
  EXPECT_EQ(empty, 0);
}

// The fixings are the bounds of the sub-MIP's own problem: with them in the integer data and in
// the shape alone, a progress callback called at every relaxation of the sub-MIP finds the
// search's model as it was in every call, and the answer is still the enumerated optimum of the
// model under the fixings. With the fixings in the model instead (the shape taken from it), the
// answer is the same.
TEST_F(RestrictedRun, FixingsReachTheSubMipAsItsOwnBounds) {
  int runs = 0;
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    std::vector<std::vector<double>> points;
    DenseLp dense = seeded_search_mip(seed, &points);
    if (points.empty()) continue;
    for (const bool in_model : {false, true}) {
      start(dense);
      std::vector<double> lower, upper;
      fix_every_other_at(points[seed % points.size()], &lower, &upper);
      double best = 1e30;
      enumerate_feasible_points(lp, lower, upper, [&](const std::vector<double> &, double obj) {
        best = std::min(best, obj);
      });
      ASSERT_LT(best, 1e30);
      SubMipShape fixings;
      const BbIpData &ip = ctx.ipdata;
      // The shape of the fixings, built before they leave the model so that it holds them.
      ASSERT_TRUE(bnbheu_shape_with_fixings(&ctx, saved_lb.data(), saved_ub.data(),
                                            ip.int_lower.data(), ip.int_upper.data(), &fixings));
      if (!in_model) {
        ASSERT_NO_FATAL_FAILURE(take_back_fixings());
      }
      for (int j = 0; j < model->num_cols; ++j) {
        EXPECT_EQ(fixings.lower[j], lower[j]) << seed << " column " << j;
        EXPECT_EQ(fixings.upper[j], upper[j]) << seed << " column " << j;
      }
      SearchModelWatch watch;
      watch.take(model);
      ASSERT_EQ(ZKsetCallback(model, watch_the_search_model, &watch), 0);
      model->lp_params->callbackfreq = 0;
      std::vector<double> saved_point(lp.costs.size());
      Outs o;
      bnbheu_solve_restricted_submip(
          &ctx, saved_point.data(), 10, 36000, 36000, ip.int_col_count / 2, &o.error, &o.exhausted,
          &o.optimal, &o.stopped_early, &o.no_solution, &o.improved, &o.presolve_solved, nullptr,
          nullptr, nullptr, 0, nullptr, nullptr, nullptr, in_model ? nullptr : &fixings);
      const std::string where = std::to_string(seed) + (in_model ? " in the model" : " shape");
      EXPECT_EQ(o.error, 0) << where;
      EXPECT_EQ(watch.changed, 0) << where;
      EXPECT_TRUE(watch.same()) << where;
      if (!o.presolve_solved) {
        EXPECT_GT(watch.calls, 0) << where;
      }
      ASSERT_EQ(ctx.outcome.mip_status, 3) << where;
      EXPECT_NEAR(incumbent_objective(ctx) * lp.sense, best, 1e-6) << where;
      EXPECT_EQ(o.exhausted, 1) << where;
      const std::vector<double> x(ctx.incumbent.incumbent_x.begin(),
                                  ctx.incumbent.incumbent_x.begin() + lp.costs.size());
      for (int j = 0; j < model->num_cols; ++j) {
        EXPECT_GE(x[j], lower[j] - 1e-9) << where << " column " << j;
        EXPECT_LE(x[j], upper[j] + 1e-9) << where << " column " << j;
      }
      ASSERT_EQ(ZKsetCallback(model, nullptr, nullptr), 0);
      if (in_model) {
        ASSERT_NO_FATAL_FAILURE(take_back_fixings());
      }
      ++runs;
    }
  }
  EXPECT_GT(runs, 20);
}

// A model bound the sub-MIP's problem does not hold (the shape frees a column the model keeps
// off the region's best value): the best point is refused, and the region does not count as
// searched, so that no exclusion cut removes the model's points there.
TEST_F(RestrictedRun, ARefusedBestPointLeavesTheRegionUnsearched) {
  int refused = 0;
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    std::vector<std::vector<double>> points;
    DenseLp dense = seeded_search_mip(seed, &points);
    if (points.empty()) continue;
    start(dense);
    std::vector<double> lower, upper;
    fix_every_other_at(points[seed % points.size()], &lower, &upper);
    double best = 1e30;
    std::vector<double> best_x;
    enumerate_feasible_points(lp, lower, upper, [&](const std::vector<double> &x, double obj) {
      if (obj < best) best = obj, best_x = x;
    });
    ASSERT_LT(best, 1e30);
    const BbIpData &ip = ctx.ipdata;
    SubMipShape fixings;
    ASSERT_TRUE(bnbheu_shape_with_fixings(&ctx, saved_lb.data(), saved_ub.data(),
                                          ip.int_lower.data(), ip.int_upper.data(), &fixings));
    ASSERT_NO_FATAL_FAILURE(take_back_fixings());
    // Every free integer column of the shape held by the model away from the best value.
    std::vector<double> kept_lower(model->lower, model->lower + model->num_cols),
        kept_upper(model->upper, model->upper + model->num_cols);
    for (int p = 0; p < ip.int_col_count; ++p) {
      const int j = ip.int_col_list[p];
      if (fixings.lower[j] == fixings.upper[j]) continue;
      if (best_x[j] > fixings.lower[j]) {
        model->upper[j] = best_x[j] - 1;
      } else {
        model->lower[j] = best_x[j] + 1;
      }
    }
    std::vector<double> saved_point(lp.costs.size());
    Outs o;
    bnbheu_solve_restricted_submip(&ctx, saved_point.data(), 10, 36000, 36000, ip.int_col_count / 2,
                                   &o.error, &o.exhausted, &o.optimal, &o.stopped_early,
                                   &o.no_solution, &o.improved, &o.presolve_solved, nullptr,
                                   nullptr, nullptr, 0, nullptr, nullptr, nullptr, &fixings);
    std::copy(kept_lower.begin(), kept_lower.end(), model->lower);
    std::copy(kept_upper.begin(), kept_upper.end(), model->upper);
    EXPECT_EQ(o.error, 0) << seed;
    if (o.improved) continue;  // an optimum the model's bounds take as well
    ++refused;
    EXPECT_EQ(o.optimal, 1) << seed;
    EXPECT_EQ(o.exhausted, 0) << seed;
  }
  EXPECT_GT(refused, 5);
}

// No time left, by a heuristic's deadline already passed or by a time limit already spent: the
// sub-MIP stops at its first check and searches none of its region, where the same calls
// with time settle their regions; the caller's parameters, bounds and deadline come back.
TEST_F(RestrictedRun, NoTimeLeftSearchesNothing) {
  struct Case {
    const char *name;
    double deadline;  // seconds since the solve began, -1 none
    int has_time_limit;
    double time_limit;
  };
  const Case cases[] = {
      {"time left", -1, 0, 0},
      {"deadline passed", 0, 0, 0},
      {"time limit spent", -1, 1, 0},
      {"deadline passed, time limit ahead", 0, 1, 1e6},
  };
  for (const Case &c : cases) {
    int settled = 0, improved = 0, runs = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      const DenseLp dense = search_test_mip(seed, 8, 5, 3, 5, 9);
      std::vector<std::vector<double>> points;
      enumerate_feasible_points(dense, dense.lower, dense.upper,
                                [&](const std::vector<double> &x, double) { points.push_back(x); });
      if (points.empty()) continue;
      start(dense);
      std::vector<double> lower, upper;
      fix_every_other_at(points[seed % points.size()], &lower, &upper);
      ctx.heuristics.wall_deadline = c.deadline;
      ctx.settings.has_time_limit = c.has_time_limit;
      ctx.settings.timlim = c.time_limit;
      const std::vector<unsigned char> params = bytes_of(*model->mip_params);
      const std::vector<double> fixed_bounds = model_bounds();
      std::vector<double> saved_point(lp.costs.size());
      const Outs o = solve_restricted(&ctx, 36000, ctx.ipdata.int_col_count / 2, &saved_point);
      ++runs;
      settled += o.exhausted != 0;
      improved += o.improved;
      EXPECT_EQ(bytes_of(*model->mip_params), params) << c.name << " " << seed;
      EXPECT_EQ(model_bounds(), fixed_bounds) << c.name << " " << seed;
      EXPECT_EQ(ctx.heuristics.wall_deadline, c.deadline) << c.name << " " << seed;
      take_back_fixings();
    }
    ASSERT_GT(runs, 10) << c.name;
    if (c.deadline < 0 && !c.has_time_limit) {
      EXPECT_EQ(settled, runs) << c.name;
      EXPECT_EQ(improved, runs) << c.name;
    } else {
      EXPECT_EQ(settled, 0) << c.name;
      EXPECT_EQ(improved, 0) << c.name;
    }
  }
}

// A heuristic nested deep among sub-MIPs starts no sub-MIP of its own: up to the nesting limit the
// region is searched to the end and the better point taken; beyond it nothing is solved, nothing
// is claimed searched and the model is left as it was.
TEST_F(RestrictedRun, NestedTooDeepSearchesNothing) {
  struct Case {
    int depth;  // the nesting depth of the calling search
    bool searches;
  };
  const Case cases[] = {{0, true}, {1, true}, {3, true}, {4, false}, {7, false}};
  for (const Case &c : cases) {
    int settled = 0, improved = 0, runs = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      std::vector<std::vector<double>> points;
      const DenseLp dense = seeded_search_mip(seed, &points);
      if (points.empty()) continue;
      start(dense);
      std::vector<double> lower, upper;
      fix_every_other_at(points[seed % points.size()], &lower, &upper);
      model->mip_solution->submip_depth = c.depth;
      const std::vector<unsigned char> params = bytes_of(*model->mip_params);
      const std::vector<double> fixed_bounds = model_bounds();
      const int branches = model->mip_solution->branch_count;
      std::vector<double> saved_point(lp.costs.size());
      const Outs o = solve_restricted(&ctx, 36000, ctx.ipdata.int_col_count / 2, &saved_point);
      ++runs;
      settled += o.exhausted != 0;
      improved += o.improved;
      EXPECT_EQ(model->mip_solution->submip_depth, c.depth) << c.depth << " " << seed;
      EXPECT_EQ(bytes_of(*model->mip_params), params) << c.depth << " " << seed;
      EXPECT_EQ(model_bounds(), fixed_bounds) << c.depth << " " << seed;
      if (!c.searches) {
        EXPECT_EQ(o.exhausted + o.optimal + o.no_solution, 0) << c.depth << " " << seed;
        EXPECT_EQ(model->mip_solution->branch_count, branches) << c.depth << " " << seed;
      }
      take_back_fixings();
    }
    ASSERT_GT(runs, 10) << c.depth;
    EXPECT_EQ(settled, c.searches ? runs : 0) << c.depth;
    EXPECT_EQ(improved, c.searches ? runs : 0) << c.depth;
  }
}

// A search near its time limit on the work clock: the sub-MIP, given a budget of seconds and
// its two seconds on top, works no longer than the search has left, and does not claim its
// region searched when that stops it. The solve's wall clock starts now and its limit lies a
// thousand seconds on, so only the work clock can stop the sub-MIP; without the limit the same
// calls search their regions to the end.
TEST_F(RestrictedRun, SubMipWorksNoLongerThanTheSearchHasLeft) {
  constexpr double kSpent = 1000;  // seconds of work the search has done before the call
  // Heuristic mode 0 (a budget of seconds) and 2 (iteration and branch limits instead).
  for (const int heu_mode : {0, 2}) {
    int runs = 0;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
      const DenseLp dense = search_test_mip(seed, 20, 14, 3, 5, 9);
      start(dense);
      ctx.settings.heu_mode = heu_mode;
      std::vector<double> saved_point(lp.costs.size());
      const WorkMark whole_mark(&ctx);
      const Outs whole = solve_restricted(&ctx, 36000, 0, &saved_point);
      const double whole_work = whole_mark.seconds();
      if (whole.exhausted == 0 || whole_work <= 0) continue;
      for (const double share : {0.0, 0.25}) {
        start(dense);
        ctx.settings.heu_mode = heu_mode;
        ctx.stats.start_time = tstamp_now();
        ctx.stats.start_work_units = ctx.stats.work_units - kSpent * kWorkUnitsPerSecond;
        ctx.settings.has_time_limit = 1;
        ctx.settings.timlim = kSpent + share * whole_work;
        const WorkMark mark(&ctx);
        const Outs o = solve_restricted(&ctx, 36000, 0, &saved_point);
        ++runs;
        EXPECT_EQ(o.error, 0) << heu_mode << " " << seed << " " << share;
        EXPECT_EQ(o.exhausted, 0) << heu_mode << " " << seed << " " << share
                                  << ": the limit stopped it";
        EXPECT_LT(mark.seconds(), 0.6 * whole_work) << heu_mode << " " << seed << " " << share;
        if (share == 0) {
          EXPECT_LT(mark.seconds(), 0.1 * whole_work) << heu_mode << " " << seed;
        }
      }
    }
    EXPECT_GT(runs, 6) << heu_mode;
  }
}

// A sub-MIP of a whole random model (30 columns) that stops at the iteration limit of its parameter
// block (one iteration) ends the heuristic, not the caller's search: without an iteration limit of
// its own the caller gets no error; once the sub-MIP's iterations spend the caller's own limit too,
// the caller gets 2016. Either way a sub-MIP stopped at its limit does not claim its region
// searched.
TEST_F(RestrictedRun, SubMipIterationLimitIsTheCallersOnlyWhenItsOwnIsSpent) {
  constexpr int kSeeds = 20;
  int stopped = 0, errors_without_own_limit = 0, searched_without_own_limit = 0,
      searched_with_own_limit = 0;
  for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
    const DenseLp dense = search_test_mip(seed, 30, 20, 3, 5, 9);
    for (const double own_limit : {-1.0, 1.0}) {
      start(dense);
      ctx.params.mip_itrlim = 1;
      ctx.settings.itr_limit = own_limit;
      std::vector<double> saved_point(lp.costs.size());
      const Outs o = solve_restricted(&ctx, 36000, 0, &saved_point);
      if (own_limit < 0) {
        errors_without_own_limit += o.error != 0;
        searched_without_own_limit += o.exhausted != 0;
      } else {
        EXPECT_TRUE(o.error == 0 || o.error == ZKERR_ITERATION_LIMIT) << seed;
        if (o.error == ZKERR_ITERATION_LIMIT) {
          ++stopped;
          EXPECT_EQ(o.exhausted, 0) << seed;
        }
        searched_with_own_limit += o.exhausted != 0;
      }
    }
  }
  EXPECT_GT(stopped, kSeeds / 2);
  EXPECT_EQ(errors_without_own_limit, 0);
  EXPECT_EQ(searched_without_own_limit, searched_with_own_limit);
}

// After a sub-MIP the caller's counts are its own plus the sub-MIP's work, whatever the mode: a
// sub-MIP of mode 0 counts from zero (its work, measured from a caller with no counts, is added
// to the caller's), one of mode 1 or 2 (a restart, which may run the rest of the whole search)
// from the caller's counts. The strong-branching children count as work too: a search that went
// on in a restart would otherwise report none.
TEST_F(RestrictedRun, SubMipWorkAddsToTheCallersCounts) {
  struct Counts {
    int lps, branches;
    double iterations;
    long sb_children;
    double sb_iterations;
  };
  const auto counts = [&] {
    return Counts{ctx.stats.lp_count, ctx.stats.branch_count, ctx.stats.sim_iters,
                  ctx.stats.sb_children, ctx.stats.sb_child_iters};
  };
  const auto run = [&](uint32_t seed, int mode, const Counts &seeded) {
    start(search_test_mip(seed, 20, 15, 3, 5, 9));
    ctx.stats.lp_count = seeded.lps;
    ctx.stats.branch_count = seeded.branches;
    ctx.stats.sim_iters = seeded.iterations;
    ctx.stats.sb_children = seeded.sb_children;
    ctx.stats.sb_child_iters = seeded.sb_iterations;
    SubMipSettings s;
    s.submip_mode = mode;
    SubMipReport report;
    SubMipCounters handed;
    EXPECT_EQ(submip_solve_counted(&ctx, &s, &report, &handed), 0) << seed;
    EXPECT_EQ(handed.lp_count, ctx.stats.lp_count) << seed;
    EXPECT_EQ(handed.sim_iters, ctx.stats.sim_iters) << seed;
    EXPECT_EQ(handed.sb_children, ctx.stats.sb_children) << seed;
    return counts();
  };
  const Counts caller{100000, 30000, 5e6, 7000, 2e5};
  long own_children = 0, restart_children = 0;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    const Counts own = run(seed, 0, Counts{0, 0, 0, 0, 0});
    ASSERT_GT(own.lps, 0) << seed;
    own_children += own.sb_children;
    const Counts total = run(seed, 0, caller);
    EXPECT_EQ(total.lps, caller.lps + own.lps) << seed;
    EXPECT_EQ(total.branches, caller.branches + own.branches) << seed;
    EXPECT_EQ(total.iterations, caller.iterations + own.iterations) << seed;
    EXPECT_EQ(total.sb_children, caller.sb_children + own.sb_children) << seed;
    EXPECT_EQ(total.sb_iterations, caller.sb_iterations + own.sb_iterations) << seed;
    for (int mode : {1, 2}) {
      const Counts seeded = run(seed, mode, caller);
      EXPECT_GT(seeded.lps, caller.lps) << seed << " mode " << mode;
      EXPECT_GE(seeded.branches, caller.branches) << seed << " mode " << mode;
      EXPECT_GE(seeded.iterations, caller.iterations) << seed << " mode " << mode;
      EXPECT_GE(seeded.sb_children, caller.sb_children) << seed << " mode " << mode;
      EXPECT_GE(seeded.sb_iterations, caller.sb_iterations) << seed << " mode " << mode;
      if (mode == 2) restart_children += seeded.sb_children - caller.sb_children;
    }
  }
  // The models branch, and their sub-MIPs judge candidates by their children.
  EXPECT_GT(own_children, 0);
  EXPECT_GT(restart_children, 0);
}

// A closed gate: the parameters are switched and given back, the outputs cleared, nothing is
// solved and `improved` keeps its value.
TEST_F(RestrictedRun, ClosedGateSolvesNothing) {
  start(search_test_mip(5, 8, 5, 3, 5, 9));
  const std::vector<unsigned char> params = bytes_of(*model->mip_params);
  const int status = model->mip_solution->status;
  std::vector<double> saved_point(lp.costs.size());
  Outs o;
  o.improved = 7;
  std::vector<int> cuts(8, -1);
  bnbheu_solve_restricted_submip(&ctx, saved_point.data(), 10, 36000, 0, 0, &o.error, &o.exhausted,
                                 &o.optimal, &o.stopped_early, &o.no_solution, &o.improved,
                                 &o.presolve_solved, nullptr, nullptr, nullptr, 0, cuts.data());
  EXPECT_EQ(bytes_of(*model->mip_params), params);
  EXPECT_EQ(o.exhausted + o.optimal + o.stopped_early + o.no_solution + o.presolve_solved, 0);
  EXPECT_EQ(o.improved, 7);
  EXPECT_EQ(o.error, 0);
  EXPECT_EQ(ctx.outcome.mip_status, 0);
  EXPECT_EQ(model->mip_solution->status, status);
  EXPECT_EQ(cut_count(), 1);
}

// A restricted region with no feasible point: no solution, exhausted 2, and nothing offered.
TEST_F(RestrictedRun, InfeasibleRegionEndsWithNoSolution) {
  // x0 + x1 >= 1 with both fixed at 0.
  const DenseLp dense{{{1, 1}}, "G", {1}, {1, 1}, {0, 0}, {1, 1}, 1, "BB"};
  start(dense);
  std::vector<double> lower, upper;
  BbIpData &ip = ctx.ipdata;
  saved_lb = ip.int_lower;
  saved_ub = ip.int_upper;
  const int list[2] = {~0, ~1};
  bnbheu_fix_listed_columns(&ctx, 2, list);
  EXPECT_EQ(ip.int_upper, (std::vector<int>{0, 0}));
  ASSERT_EQ(
      bnbheu_restore_integer_bounds(&ctx, saved_lb.data(), saved_ub.data(), ip.int_lower.data(),
                                    ip.int_upper.data(), nullptr, nullptr),
      0);
  EXPECT_EQ(model->upper[0], 0);
  std::vector<double> saved_point(2);
  const Outs o = solve_restricted(&ctx, 36000, 2, &saved_point);
  EXPECT_EQ(o.error, 0);
  EXPECT_EQ(o.no_solution, 1);
  EXPECT_EQ(o.exhausted, 2);
  EXPECT_EQ(o.improved, 0);
  EXPECT_EQ(ctx.outcome.mip_status, 0);
  take_back_fixings();
  EXPECT_EQ(model->upper[0], 1);
  EXPECT_EQ(model->upper[1], 1);
}

// On an objective grid the continuous objective column the root proved whole-valued is an
// integer column for the sub-MIP only: min y - x0 with y = x0 + x1 + x2 and x1 + x2 >= 1 has
// its optimum 1 (one of x1, x2 at 1). A row the search made an equation (x1 + x2 <= 1, held as
// = 1, as every optimum has it) is an inequality for the sub-MIP only. A progress callback finds
// the search's model with its own types and senses in every call, while the sub-MIP's model holds y
// as an integer and the row as an inequality.
TEST_F(RestrictedRun, RetypedColumnsAndRowSensesAreTheSubMipsOnly) {
  const DenseLp dense{{{-1, -1, -1, 1}, {0, 1, 1, 0}, {0, 1, 1, 0}},
                      "EGL",
                      {0, 1, 1},
                      {-1, 0, 0, 1},
                      {0, 0, 0, 0},
                      {1, 1, 1, 3},
                      1,
                      "BBBC"};
  start(dense);
  ctx.bounds.obj_grid = 1;
  ctx.lpdata.col_flags[3] |= kColIntegralValued;
  ctx.lpdata.row_flags[2] |= kRowTight;
  model->mip_active = 1;  // the types change as inside a solve
  ASSERT_EQ(bandb_rows_to_equality(&ctx), 0);
  ASSERT_EQ(model->con_types[2], 'E');
  SearchModelWatch watch;
  watch.take(model);
  ASSERT_EQ(ZKsetCallback(model, watch_the_search_model, &watch), 0);
  model->lp_params->callbackfreq = 0;
  std::vector<double> saved_point(4);
  const Outs o = solve_restricted(&ctx, 36000, 0, &saved_point);
  model->mip_active = 0;
  EXPECT_EQ(o.error, 0);
  EXPECT_GT(watch.calls, 0);
  EXPECT_EQ(watch.changed, 0);
  EXPECT_TRUE(watch.same());
  EXPECT_EQ(watch.sub_col_types, "BBBI");
  EXPECT_EQ(watch.sub_row_types, "EGL");
  ASSERT_EQ(ctx.outcome.mip_status, 3);
  EXPECT_NEAR(incumbent_objective(ctx), 1, 1e-9);
  EXPECT_EQ(o.optimal, 1);
  ASSERT_EQ(ZKsetCallback(model, nullptr, nullptr), 0);
}

// The reference mode a solve was started with (its gaps against its incumbent, against
// nothing, against a target) and the target go on to every sub-MIP it starts.
// The rows the restricted sub-MIPs were lent, one list of right-hand sides per call.
std::vector<std::vector<double>> g_lent_rhs;
int record_lent_rows(MipBnbContext *search, SubMipSettings *settings, SubMipCounters *counters,
                     SubMipReport *report) {
  g_lent_rhs.push_back(settings->lent_rows ? settings->lent_rows->rhs : std::vector<double>{});
  return mip_search_services().start_subsolve(search, settings, counters, report);
}

// The root's active cuts bind the sub-MIP as rows of its problem, after the rows its caller
// lends; the objective cut, an inactive cut and, once the tree has run its cut passes, the
// tree's cuts do not. The pool holds the fixture's cut (right-hand side the first column's upper
// bound) and a second one of right-hand side 1e6.
TEST_F(RestrictedRun, TheRootsActiveCutsBindTheSubMipAsRows) {
  struct Case {
    const char *what;
    int8_t second_status;
    bool second_is_objective_cut;
    int cut_depth, root_pool;
    bool caller_row, first_lent, second_lent;
  } cases[] = {
      {"both active at the root", 1, false, 0, 0, false, true, true},
      {"and a row of the caller's first", 1, false, 0, 0, true, true, true},
      {"the second inactive", 0, false, 0, 0, false, true, false},
      {"the second the objective cut", 1, true, 0, 0, false, true, false},
      {"the second a cut of the tree", 1, false, 3, 1, false, true, false},
      {"both the root's, in the tree", 1, false, 3, 2, false, true, true},
  };
  static MipServices recording = mip_search_services();
  recording.start_subsolve = record_lent_rows;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(start(search_test_mip(5, 8, 5, 3, 5, 9)));
    const int begin[2] = {0, 1}, column = 1;
    const double one = 1, rhs = 1e6;
    const char sense = 'L';
    ASSERT_EQ(cutpool_add_cuts(model, 1, &c.second_status, &sense, begin, &one, &column, &rhs, 0),
              0);
    ASSERT_EQ(cut_count(), 2);
    if (c.second_is_objective_cut) ctx.cuts.remembered_cuts[kRememberedObjectiveCut] = 2;
    ctx.node.node_cut_depth = c.cut_depth;
    ctx.cuts.root_pool_count = c.root_pool;
    SubMipLentRows caller;
    const double caller_rhs = -7;
    if (c.caller_row) caller.add('G', caller_rhs, 1, &column, &one);
    ctx.services = &recording;
    g_lent_rhs.clear();
    std::vector<double> saved_point(lp.costs.size());
    Outs o;
    bnbheu_solve_restricted_submip(&ctx, saved_point.data(), 10, 36000, 36000, 0, &o.error,
                                   &o.exhausted, &o.optimal, &o.stopped_early, &o.no_solution,
                                   &o.improved, &o.presolve_solved, nullptr, nullptr, nullptr, 0,
                                   nullptr, c.caller_row ? &caller : nullptr);
    ctx.services = &mip_search_services();
    EXPECT_EQ(o.error, 0);
    std::vector<double> expected;
    if (c.caller_row) expected.push_back(caller_rhs);
    if (c.first_lent) expected.push_back(lp.upper[0]);
    if (c.second_lent) expected.push_back(rhs);
    ASSERT_EQ(g_lent_rhs.size(), 1u);
    EXPECT_EQ(g_lent_rhs[0], expected);
    EXPECT_EQ(cut_count(), 2) << "the pool comes back as it was";
  }
}

TEST_F(RestrictedRun, SubMipsInheritTheReferenceMode) {
  start(search_test_mip(5, 8, 5, 3, 5, 9));
  for (const int mode : {0, 1, 2}) {
    ctx.progress.log_mode = mode;
    ctx.progress.log_best_ip = 17.5;
    SubMipSettings s;
    submip_set_search_reference(&ctx, submip_reference_of(&ctx), &s);
    EXPECT_EQ(s.solution_mode, mode);
    EXPECT_EQ(s.target_objective, 17.5);
  }
}

}  // namespace
