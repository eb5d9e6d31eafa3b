// Relaxation solves at tree nodes and their accuracy checks: node relaxations of public MIPLIB
// instances warm-started from the parent's basis after one branching bound change reach the
// optimum a cold solve of the same bounds reaches; the measures of primal and dual violation,
// the dual bound check and the decision after a simplex solve on hand-made solutions with
// planted violations; the outcome codes of single solves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/relaxation/relax_accuracy.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata.h"
#include "tests/mip/relax_fixture.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/param_block_bytes.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

// Two groups of tests share one branch-and-bound context over a working model. The parameterized
// test reads an instance from disk, solves its root and then moves one column's bounds at a time,
// while the other tests load a three-column problem and overwrite the solution or the context's
// figures by hand. The context has to be attached to the loaded model before a solve or a check.
// Bound changes go to the model alone, so the context keeps the root's bounds throughout. A solve
// runs the relaxation routine and then turns model status and error into one outcome code.
struct NodeSolveTest : RelaxFixture, ::testing::WithParamInterface<const char *> {};

TEST_P(NodeSolveTest, BranchedNodesMatchColdSolvesAndPassTheChecks) {
  zktest::TempFolder folder;
  const std::string name = GetParam();
  const std::string path =
      folder.write(name + ".mps", mpstest::fixture_text("miplib3/" + name + ".mps.gz"));
  ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
  attach();
  const int root = solve(2);
  ASSERT_TRUE(root == 1 || root == 2) << root;

  RelaxSolution sol;
  ASSERT_EQ(relax_solution_read(&ctx, &sol), 0);
  double violation = -1;
  ASSERT_EQ(bandb_relaxation_violation(&ctx, sol.x.data(), &violation), 1);
  EXPECT_LE(violation, 1e-6);
  double bound = 0, dual_violation = -1;
  EXPECT_EQ(bandb_dual_bound_check(&ctx, sol, &bound, &dual_violation, 0, 0), 1);
  EXPECT_NEAR(bound, sol.objective, 1e-6 * (std::fabs(sol.objective) + 1));
  EXPECT_LE(bandb_dual_violation(&ctx, sol), ctx.settings.lp_opt_tol);
  // At an optimal basis the objective less the reduced costs at their bounds is the duals'
  // value of the right-hand sides.
  double dual_value = ctx.lpdata.obj_constant;
  for (int i = 0; i < ctx.lpdata.row_count; ++i) dual_value += sol.dual[i] * ctx.lpdata.rhs[i];
  // Starts at 1 so that the 0 expected below can only come from the call writing it.
  int invalid = 1;
  EXPECT_NEAR(bandb_relaxation_dual_bound(&ctx, sol, 1, &invalid), dual_value,
              1e-6 * (std::fabs(dual_value) + 1));
  EXPECT_EQ(invalid, 0);

  // Each fractional integer column branched down and up in turn from the root's basis.
  const std::vector<double> root_x = sol.x;
  std::vector<double> iterations;
  int branched = 0;
  // The cap of 12 columns allows at most 24 node solves, each paired with a cold solve that reads
  // the file again.
  for (int p = 0; p < ctx.ipdata.int_col_count && branched < 12; ++p) {
    const int j = ctx.ipdata.int_col_list[p];
    const double v = root_x[j];
    // A column within 1e-6 of an integer is skipped, since rounding it down or up would not cut
    // off the root's point.
    if (std::fabs(v - std::round(v)) < 1e-6) continue;
    ++branched;
    // These come from the context, which set_bounds leaves alone, so they are the root's bounds
    // even after earlier columns have been branched.
    const double lower = ctx.lpdata.lower[j], upper = ctx.lpdata.upper[j];
    // For a column in [0, 1] with value 0.4 the sides are [0, 0] and [1, 1]; together they keep
    // every integer value and exclude the fractional one.
    const double sides[2][2] = {{lower, std::floor(v)}, {std::ceil(v), upper}};
    for (const auto &side : sides) {
      SCOPED_TRACE("column " + std::to_string(j) + " in [" + std::to_string(side[0]) + ", " +
                   std::to_string(side[1]) + "]");
      set_bounds(j, side[0], side[1]);
      // The counter runs on over all solves of the context, so one node's iterations are the
      // difference across its solve.
      const double before = ctx.stats.sim_iters;
      const int code = solve(2);
      iterations.push_back(ctx.stats.sim_iters - before);
      int cold_status = 0;
      // The cold solve reads the file into a new environment, so no basis or earlier bound change
      // carries over. With status 3 only the outcome codes are compared, as there is no optimum to
      // match.
      const double cold = cold_solve(path, j, side[0], side[1], &cold_status);
      if (cold_status == 3) {
        EXPECT_EQ(code, 3);
      } else {
        ASSERT_TRUE(code == 1 || code == 2) << code;
        double warm = 0;
        ASSERT_EQ(ZKgetObjective(model, &warm), 0);
        // The added 1 keeps the tolerance from shrinking to nothing when the optimum is near 0;
        // for an optimum of 3089 it is about 3.1e-4.
        EXPECT_NEAR(warm, cold, 1e-7 * (std::fabs(cold) + 1));
        ASSERT_EQ(relax_solution_read(&ctx, &sol), 0);
        ASSERT_EQ(bandb_relaxation_violation(&ctx, sol.x.data(), &violation), 1);
        EXPECT_LE(violation, 1e-6);
        EXPECT_EQ(bandb_dual_bound_check(&ctx, sol, &bound, &dual_violation, 0, 0), 1);
        EXPECT_NEAR(bound, warm, 1e-6 * (std::fabs(warm) + 1));
        // The columns rest on the node's bounds, so the reduced-cost bound is still the duals'
        // value of the right-hand sides (an objective bound for the whole tree).
        double node_dual_value = ctx.lpdata.obj_constant;
        for (int i = 0; i < ctx.lpdata.row_count; ++i)
          node_dual_value += sol.dual[i] * ctx.lpdata.rhs[i];
        EXPECT_NEAR(bandb_relaxation_dual_bound(&ctx, sol, 1, &invalid), node_dual_value,
                    1e-6 * (std::fabs(node_dual_value) + 1));
      }
      // The root's bounds go back before the next side or column, so each node differs from the
      // root by one column only.
      set_bounds(j, lower, upper);
    }
  }
  // Without a fractional column the loop would check nothing and the median below would index an
  // empty vector, so the test stops here.
  ASSERT_GT(branched, 0);
  std::sort(iterations.begin(), iterations.end());
  std::printf("%s: %zu node solves, median %.0f simplex iterations\n", name.c_str(),
              iterations.size(), iterations[iterations.size() / 2]);
}

// Each name selects miplib3/<name>.mps.gz and also names the temporary file. A further instance
// needs a fractional integer column at its root.
INSTANTIATE_TEST_SUITE_P(Miplib, NodeSolveTest, ::testing::Values("p0033", "stein27", "lseu"));

// min x + y  s.t.  x + y >= 2 (r0),  x - y <= 1 (r1),  x + z = 3 (r2);  x, y in [0, 10],
// z in [-5, 5]. Optimum 2, with the dual 1 on r0 and 0 on the other rows.
DenseLp small_lp() {
  // The fields in order are rows, senses, right-hand sides, objective, lower and upper bounds.
  // Tests that need a variant change their own copy before loading it.
  return DenseLp{
      {{1, 1, 0}, {1, -1, 0}, {1, 0, 1}}, "GLE", {2, 1, 3}, {1, 1, 0}, {0, 0, -5}, {10, 10, 5}};
}

using AccuracyTest = RelaxFixture;

TEST_F(AccuracyTest, PrimalViolationIsTheWorstBoundOrRow) {
  load(small_lp());
  struct Case {
    const char *what;
    std::vector<double> x;
    double expected;
  };
  // The expected figure is the largest single violation, not a sum. For {1, 1, 5.25} the bound is
  // exceeded by 0.25 and x + z = 6.25 misses 3 by 3.25, which gives 3.25. For {2.4, 0.6, 0.6} only
  // r1 fails, with 1.8 against 1.
  const Case cases[] = {
      {"feasible", {1, 1, 2}, 0},
      {"below a lower bound", {-0.5, 2.5, 3.5}, 0.5},
      {"above an upper bound", {1, 1, 5.25}, 3.25},  // the equality row is off by 3.25 too
      {"greater-than row short", {0.6, 1.1, 2.4}, 0.3},
      {"less-than row over", {2.4, 0.6, 0.6}, 0.8},
      {"equality row short", {1, 1, 1.6}, 0.4},
      {"equality row over", {1, 1, 2.3}, 0.3},
  };
  for (const Case &c : cases) {
    double violation = -1;
    ASSERT_EQ(bandb_relaxation_violation(&ctx, c.x.data(), &violation), 1) << c.what;
    EXPECT_NEAR(violation, c.expected, 1e-12) << c.what;
  }
}

TEST_F(AccuracyTest, RowsThatCannotBeEvaluatedGiveNoVerdict) {
  load(small_lp());
  ctx.lpdata.has_nonlinear = 1;
  // The point breaks the upper bounds of all three columns, yet the violation comes back as 0. A
  // caller must therefore look at the return value before it reads the figure.
  const double x[] = {20, 20, 20};
  double violation = -1;
  EXPECT_EQ(bandb_relaxation_violation(&ctx, x, &violation), 0);
  EXPECT_EQ(violation, 0);
}

// An optimal solution of small_lp: x, y, z basic, every reduced cost 0.
RelaxSolution optimal_solution() {
  RelaxSolution sol;
  sol.x = {1.5, 0.5, 1.5};
  // These follow from the duals: with 1 on r0 alone, x and y cost 1 - 1 = 0 and z costs 0 - 0 = 0.
  sol.redcost = {0, 0, 0};
  sol.dual = {1, 0, 0};
  sol.col_status = {0, 1, 2};
  sol.objective = 2;
  return sol;
}

TEST_F(AccuracyTest, DualMeasuresOnPlantedViolations) {
  load(small_lp());
  // Differs from all expected figures, so a result that merely passed on the reported value would
  // show.
  ctx.relax.relax_dual_infeas = 0.25;  // what the solver reported
  struct Case {
    const char *what;
    int column;      // -1: a row dual is planted instead
    double redcost;  // or the dual of row `row`
    int status;      // column status
    int row;
    double dual_violation;  // bandb_dual_violation
    int bound_proven;       // bandb_dual_bound_check
  };
  // The clean case takes the row branch and writes the dual 1 over the 1 already there; it expects
  // 1e-7, not 0. A reduced cost of -0.5 on y in [0, 10] can take 5 off the bound of 2, so the
  // objective is not proven, while +0.5 is least at y = 0 and takes nothing off.
  const Case cases[] = {
      {"clean", -1, 1, 0, 0, 1e-7, 1},
      {"negative cost at lower", 1, -0.5, -1, 0, 0.5, 0},
      // Both bounds finite: the bound from the upper side still proves the objective.
      {"positive cost at upper", 1, 0.5, -2, 0, 0.5, 1},
      {"negative dual on a greater-than row", -1, -0.5, 0, 0, 0.5, 0},
      {"positive dual on a less-than row", -1, 0.5, 0, 1, 0.5, 0},
  };
  for (const Case &c : cases) {
    // Built afresh for each case so that planted violations do not add up.
    RelaxSolution sol = optimal_solution();
    if (c.column >= 0) {
      sol.redcost[c.column] = c.redcost;
      sol.col_status[c.column] = c.status;
    } else {
      sol.dual[c.row] = c.redcost;
    }
    EXPECT_NEAR(bandb_dual_violation(&ctx, sol), c.dual_violation, 1e-12) << c.what;
    double bound = 0, violation = 0;
    EXPECT_EQ(bandb_dual_bound_check(&ctx, sol, &bound, &violation, 0, 0), c.bound_proven)
        << c.what;
  }
}

TEST_F(AccuracyTest, ObjectiveZeroIsMeasuredToo) {
  DenseLp lp = small_lp();
  // With 0 on the right of r0 the least x + y is 0. The planted 0.5 must still be measured, and
  // not replaced by the reported 0.25.
  lp.rhs[0] = 0;
  load(lp);
  ctx.relax.relax_dual_infeas = 0.25;
  RelaxSolution sol = optimal_solution();
  sol.objective = 0;
  sol.redcost[1] = -0.5;
  sol.col_status[1] = -1;
  EXPECT_DOUBLE_EQ(bandb_dual_violation(&ctx, sol), 0.5);
}

TEST_F(AccuracyTest, FreeColumnWithReducedCostFailsTheBoundCheck) {
  DenseLp lp = small_lp();
  lp.lower[2] = -1e30;
  lp.upper[2] = 1e30;
  load(lp);
  RelaxSolution sol = optimal_solution();
  // Over an unbounded range even this small reduced cost has no finite least contribution, so no
  // bound can be proven.
  sol.redcost[2] = 1e-3;
  double bound = 0, violation = 0;
  EXPECT_EQ(bandb_dual_bound_check(&ctx, sol, &bound, &violation, 0, 0), 0);
  EXPECT_DOUBLE_EQ(violation, 1e-3);
  // At an infinite bound the violation outweighs any objective: the solver's figure stands.
  ctx.relax.relax_dual_infeas = 0.125;
  EXPECT_EQ(bandb_dual_violation(&ctx, sol), 0.125);
}

TEST_F(AccuracyTest, BoundCheckProvesTheObjectiveOrTheCutoff) {
  load(small_lp());
  RelaxSolution sol = optimal_solution();
  double bound = 0, violation = 0;
  EXPECT_EQ(bandb_dual_bound_check(&ctx, sol, &bound, &violation, 0, 0), 1);
  EXPECT_DOUBLE_EQ(bound, 2);
  // An objective the duals do not support: the bound is 2, the claim 2.5.
  sol.objective = 2.5;
  EXPECT_EQ(bandb_dual_bound_check(&ctx, sol, &bound, &violation, 0, 0), 0);
  // With the cutoff switched on, the bound only has to reach the cutoff, whatever the claimed
  // objective: 2 reaches 1.5 but not 3.
  EXPECT_EQ(bandb_dual_bound_check(&ctx, sol, &bound, &violation, 1, 1.5), 1);
  EXPECT_EQ(bandb_dual_bound_check(&ctx, sol, &bound, &violation, 1, 3), 0);
}

TEST_F(AccuracyTest, ReducedCostBoundAndAlteredRows) {
  load(small_lp());
  RelaxSolution sol = optimal_solution();
  sol.redcost = {0.5, -0.25, 0};  // x at its lower 0, y at its upper 10
  int invalid = 1;
  // Each reduced cost is taken off at the bound its sign points to: 2 - 0.5 * 0 - (-0.25) * 10 =
  // 4.5. The column statuses still say basic and do not change the result.
  EXPECT_DOUBLE_EQ(bandb_relaxation_dual_bound(&ctx, sol, 1, &invalid), 2 + 0.25 * 10);
  EXPECT_EQ(invalid, 0);
  ASSERT_FALSE(ctx.lpdata.row_flags.empty());
  ctx.lpdata.row_flags[0] |= kRowCoefChanged;
  bandb_relaxation_dual_bound(&ctx, sol, 1, &invalid);
  EXPECT_EQ(invalid, 0);  // altered rows count only while node-local rows exist
  ctx.node.node_local_rows = 1;
  bandb_relaxation_dual_bound(&ctx, sol, 1, &invalid);
  EXPECT_EQ(invalid, 1);
  // A row with dual 0 adds nothing to the bound, so its altered coefficients no longer matter. The
  // flag returns to 0 because each call sets it anew.
  sol.dual[0] = 0;
  bandb_relaxation_dual_bound(&ctx, sol, 1, &invalid);
  EXPECT_EQ(invalid, 0);
}

TEST_F(AccuracyTest, DoubtfulSimplexSolutions) {
  load(small_lp());
  // The check may solve again, so the model is first solved for real; the loop then plants its
  // figures over what that solve left.
  const int root = solve(2);
  ASSERT_TRUE(root == 1 || root == 2) << root;
  ctx.settings.feas_tol = ctx.settings.lp_opt_tol = 1e-7;
  const int scale_before = 1;
  ctx.relax.request.lp_scale = scale_before;
  struct Case {
    const char *what;
    double dual_infeas, primal_violation, best_bound;
    int check_mode, numerics_mode;
    int returns, status, below_reference, dual_proven, solved_again;
    double dual_infeas_after;
  };
  const double lp_opt = ctx.settings.lp_opt_tol, feas = ctx.settings.feas_tol;
  // The limit for the primal violation lies between 9 and 11 times feas_tol. Beyond it, a best
  // bound of 10 together with check mode 1 gives return 1 and status 50 without a new solve. If
  // either is missing, the relaxation is solved again and the return is 0. An excessive dual
  // figure is instead replaced by the scaled measure, or kept when numerics mode 2 relies on the
  // bound.
  const Case cases[] = {
      {"clean", 0, 0, -1e30, 1, 0, 0, 0, 0, 0, 0, 0},
      {"dual 5 lp_opt_tol that the scaled measure disproves", 5 * lp_opt, 0, -1e30, 1, 0, 0, 0, 0,
       1, 0, lp_opt},
      {"the same in careful numerics: proven by the bound", 5 * lp_opt, 0, -1e30, 1, 2, 0, 0, 0, 1,
       0, 5 * lp_opt},
      {"primal 11 feas_tol at a node", 0, 11 * feas, 10, 1, 0, 1, 50, 1, 0, 0, 0},
      {"primal 11 feas_tol without a bound", 0, 11 * feas, -1e30, 1, 0, 0, 0, 1, 0, 1, 0},
      {"primal 11 feas_tol, bound but no check mode", 0, 11 * feas, 10, 0, 0, 0, 0, 1, 0, 1, 0},
      {"primal 9 feas_tol", 0, 9 * feas, 10, 1, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    // All inputs are set anew for each case, since the check writes its own dual figure back into
    // the context.
    ctx.relax.relax_dual_infeas = c.dual_infeas;
    ctx.relax.relax_violation = c.primal_violation;
    ctx.bounds.best_bound = c.best_bound;
    ctx.relax.numerics_mode = c.numerics_mode;
    // Cleared as a marker: only a second solve sets it to 2, just as only that solve turns error
    // from -1 to 0.
    ctx.relax.last_relax_method = 0;
    int status = 0, error = -1, below = 0, proven = 0;
    EXPECT_EQ(bandb_check_relaxation_accuracy(&ctx, &status, &error, &below, 2, 1, c.check_mode,
                                              &proven, -1),
              c.returns)
        << c.what;
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(below, c.below_reference) << c.what;
    EXPECT_EQ(proven, c.dual_proven) << c.what;
    EXPECT_EQ(ctx.relax.last_relax_method, c.solved_again ? 2 : 0) << c.what;
    EXPECT_EQ(error, c.solved_again ? 0 : -1) << c.what;
    EXPECT_DOUBLE_EQ(ctx.relax.relax_dual_infeas, c.dual_infeas_after) << c.what;
    // The scaling request must read the same afterwards, also in the cases that were solved again.
    EXPECT_EQ(ctx.relax.request.lp_scale, scale_before) << c.what;
  }
  // Barrier solutions and statuses other than optimal are not judged here.
  ctx.relax.relax_violation = 11 * feas;
  // The same figures gave status 50 in the loop, so the 0 returned below is due to the method 3 or
  // the status 3 alone.
  ctx.bounds.best_bound = 10;
  int status = 0, error = 0, below = 0, proven = 0;
  EXPECT_EQ(bandb_check_relaxation_accuracy(&ctx, &status, &error, &below, 3, 1, 1, &proven, -1),
            0);
  EXPECT_EQ(bandb_check_relaxation_accuracy(&ctx, &status, &error, &below, 2, 3, 1, &proven, -1),
            0);
  EXPECT_EQ(below, 0);
}

TEST_F(AccuracyTest, OutcomeCodes) {
  load(small_lp());
  struct Case {
    int model_status, error, limit_kind;
    double itr_limit, used;
    int expected;
  };
  // Error 2016 depends on the kind of limit. Kind 3 passes it through; kind 1 does so only when
  // the budget is used up, so 100 of 100 gives 2016 but 50 of 100 gives 20. Kind 0 gives 20.
  const Case cases[] = {
      {1, 0, 0, -1, 0, 1},       {8, 0, 0, -1, 0, 1},          {2, 0, 0, -1, 0, 2},
      {3, 0, 0, -1, 0, 3},       {6, 0, 0, -1, 0, 3},          {9, 0, 0, -1, 0, 3},
      {11, 0, 0, -1, 0, 20},     {4, 0, 0, -1, 0, 4},          {10, 0, 0, -1, 0, 10},
      {5, 0, 0, -1, 0, 20},      {12, 0, 0, -1, 0, 20},        {13, 0, 0, -1, 0, 20},
      {1, 2001, 0, -1, 0, 2001}, {1, 2017, 0, -1, 0, 2017},    {1, 2023, 0, -1, 0, 2023},
      {1, 2016, 3, -1, 0, 2016}, {1, 2016, 1, 100, 100, 2016}, {1, 2016, 1, 100, 50, 20},
      {1, 2016, 0, -1, 0, 20},   {1, 2019, 0, -1, 0, 20},
  };
  for (const Case &c : cases) {
    ctx.settings.itr_limit = c.itr_limit;
    ctx.stats.sim_iters = c.used;
    // Cleared so that the 4 left by an earlier outcome 1 or 2 cannot pass for this case's result.
    ctx.relax.relax_valid = 0;
    int status = -1;
    bandb_classify_relaxation(&ctx, c.model_status, c.error, &status, 0, c.limit_kind, 0);
    EXPECT_EQ(status, c.expected) << c.model_status << " " << c.error;
    EXPECT_EQ(ctx.relax.relax_valid, status == 1 || status == 2 ? 4 : 0);
  }
}

TEST_F(AccuracyTest, CutoffTurnsAnOptimumIntoCutOff) {
  load(small_lp());
  // The classification reads the objective from the model, so a solve has to come first. Its
  // optimum 2 lies above the cutoff 1.5, which gives 10, and below 2.5, which leaves 1.
  ASSERT_EQ(bandb_resolve_relaxation(&ctx, 2, -1, 0, 0, 0), 0);
  int status = 0;
  bandb_classify_relaxation(&ctx, 1, 0, &status, 1, 0, 1.5);
  EXPECT_EQ(status, 10);
  bandb_classify_relaxation(&ctx, 1, 0, &status, 1, 0, 2.5);
  EXPECT_EQ(status, 1);
}

TEST_F(AccuracyTest, PlainSolveHonoursDeadlineAndBudget) {
  load(small_lp());
  // A time limit of 0 counted from now has already run out, so the call returns before it records
  // a method.
  ctx.stats.start_time = tstamp_now();
  EXPECT_EQ(bandb_resolve_relaxation(&ctx, 2, 0, 1, 0, 0), ZKERR_TIME_LIMIT);
  EXPECT_EQ(ctx.relax.last_relax_method, 0);

  ctx.settings.itr_limit = 100;
  // With 7 of 100 iterations used, 93 remain. That replaces the request's -1 for the simplex but
  // leaves the smaller 2 for the barrier.
  ctx.stats.sim_iters = 7;
  ctx.relax.request.lp_iteration_limit = -1;
  ctx.relax.request.ipm_iteration_limit = 2;
  const ParamBlockBytes model_params = param_block_bytes(model);
  EXPECT_EQ(bandb_resolve_relaxation(&ctx, 1, -1, 1, 1, 1), 0);
  EXPECT_EQ(ctx.relax.request.lp_iteration_limit, 93);
  EXPECT_EQ(ctx.relax.request.ipm_iteration_limit, 2);  // already below the budget
  EXPECT_EQ(ctx.relax.request.prob_to_solve, 1);
  EXPECT_EQ(param_block_bytes(model), model_params);  // the limits are the request's alone
  EXPECT_EQ(ctx.relax.last_relax_method, 1);
  // The solve adds its own iterations to the running count, which is what later budgets are
  // reduced by.
  EXPECT_GT(ctx.stats.sim_iters, 7);
}

TEST_F(AccuracyTest, FixedIntegersCountOnlyForAValidRelaxation) {
  DenseLp lp = small_lp();
  lp.var_types = "IIC";
  lp.lower[1] = 4;
  lp.upper[1] = 4;
  load(lp);
  EXPECT_EQ(bandb_count_fixed_integers(&ctx), 0);
  ctx.relax.relax_valid = 1;
  EXPECT_EQ(bandb_count_fixed_integers(&ctx), 1);
  // Only the context's bounds change here, not the model's, so the second fixed column shows that
  // the count reads the context.
  ctx.lpdata.lower[0] = ctx.lpdata.upper[0] = 2;
  ctx.relax.relax_valid = 2;
  EXPECT_EQ(bandb_count_fixed_integers(&ctx), 2);
  // The value 4 is what the classification stores after outcome 1 or 2, and it does not count as
  // valid here: both columns are still fixed, yet the result is 0.
  ctx.relax.relax_valid = 4;
  EXPECT_EQ(bandb_count_fixed_integers(&ctx), 0);
}

}  // namespace
