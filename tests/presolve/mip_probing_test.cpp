// The probing pass of the MIP presolve: the chain keys and row reserves of its set-up, the
// outcomes of single probes (an infeasible side, both sides infeasible, a column equal to the
// probed binary, bounds both sides agree on, bounds too large to apply), the objective step, the
// feasibility margin of a row test, the checked implied bounds, the driver's stop, its growing
// steps on a general integer and its equation cap, and random small MIPs probed at several
// levels, whose reduced optimum and postsolved point the enumeration oracle checks and whose
// activity sums equal a recompute after every call. A removal that runs out of memory leaves every
// bound and sum at the snapshot.
#include "mippresolve/mip_probing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/timestamp.h"
#include "mipdata/bb_tighten.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/column_classes.h"
#include "mipdata/row_classes.h"
#include "mippresolve/mip_probe_column.h"
#include "mippresolve/mip_probe_setup.h"
#include "mippresolve/mip_probe_steps.h"
#include "model/solver_model.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_probe_fixture.h"
#include "tests/presolve/mip_round_trip.h"
#include "tests/presolve/random_small_mip.h"
#include "tests/support/test_heap.h"

namespace {

int stop_progress(SolverModel *, int, void *) {
  return 1;
}

int collect_log(SolverModel *, const char *text, void *data) {
  *static_cast<std::string *>(data) += text;
  return 0;
}

// ---- Set-up steps ---------------------------------------------------------------------------

TEST_F(Probing, ChainKeysFollowImplicationsThroughTwoTermPackingRows) {
  struct Case {
    std::string name;
    std::vector<double> second;  // coefficients of x1 and x2 in the rows over (x1, x2), (x2, x3)
    std::vector<int> results;    // per integer column
    int count;
  };
  const std::vector<Case> cases = {
      {"x1 - x2 and x2 - x3 chain three literals", {1, -1}, {3, -1, 3}, 2},
      {"x1 + x2 and x2 + x3 give chains of two", {1, 1}, {2, 0, 0}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const double a = c.second[0], b = c.second[1];
    load_model({{{a, b, 0}, {0, a, b}},
                "LL",
                {a + b > 0 ? 1.0 : 0.0, a + b > 0 ? 1.0 : 0.0},
                {0, 0, 0},
                {0, 0, 0},
                {1, 1, 1},
                1,
                "BBB"});
    for (int r = 0; r < 2; ++r) lp().row_class[r] = kRowSetPacking;
    std::vector<int> link(6), marks(2), result(6);
    EXPECT_EQ(mipprobe_chain_keys(&ctx(), link.data(), marks.data(), result.data()), c.count);
    for (int i = 0; i < 3; ++i) {
      if (c.count > 0 || i == 0) {
        EXPECT_EQ(result[i], c.results[i]) << "column " << i;
      }
    }
  }
}

TEST_F(Probing, RowReservesAreTheRoomLeftAfterOneColumnCrossesItsRange) {
  // 2x + 3y <= 10 over [0, 2]: 10 - 3 * 2 = 4 below; x + z <= 5 with z continuous and unbounded
  // above: z can take all of the room.
  load_model({{{2, 3, 0}, {1, 0, 1}}, "LL", {10, 5}, {0, 0, 0}, {0, 0, 0}, {2, 2, kInf}, 1, "IIC"});
  std::vector<double> max_reserve(2), min_reserve(2);
  mipprobe_row_slack_bounds(&ctx(), max_reserve.data(), min_reserve.data());
  EXPECT_DOUBLE_EQ(min_reserve[0], 4);
  EXPECT_DOUBLE_EQ(max_reserve[0], kInf);
  EXPECT_DOUBLE_EQ(min_reserve[1], 0);
}

// ---- Probes of one column ------------------------------------------------------------------

TEST_F(Probing, AnUpSideThatBreaksARowFixesTheBinaryAtZero) {
  // 3 x0 + x1 <= 2: x0 = 1 leaves no point.
  const DenseLp lp{
      {{3, 1, 0}, {0, 1, 1}}, "LL", {2, 1}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  load_model(lp);
  int m = 0;
  EXPECT_EQ(probe(0, 0, &m), kProbeUpInfeasible);
  EXPECT_EQ(at_snapshot(), "");
  load_model(lp);
  const int result = run();
  EXPECT_EQ(result, 1);
  EXPECT_LT(ctx().col_status[0], 0);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, result), "");
}

TEST_F(Probing, AnInfeasibleUpSideEndsTheProbe) {
  // x1 = x0 and x0 + x1 = 1: x0 = 1 fails in the propagation, so the down side is not tried and
  // the column is fixed at 0, which the row pass then finds infeasible.
  const DenseLp lp{{{1, -1}, {1, 1}}, "EE", {0, 1}, {1, 1}, {0, 0}, {1, 1}, 1, "BB"};
  load_model(lp);
  int m = 0;
  EXPECT_EQ(probe(0, 0, &m), kProbeUpInfeasible);
  EXPECT_EQ(at_snapshot(), "");
  load_model(lp);
  const int result = run();
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, result), "");
}

TEST_F(Probing, BothSidesInfeasibleMakeThePassInfeasible) {
  // x0 + x2 <= 1 and x0 - x2 <= 0 give the graph edges x0 -> x2 = 0 and x0 -> x2 = 1, which
  // contradict each other at the start of the up side; x0 + x1 >= 1 and x0 - x1 >= 0 fail x0 = 0.
  const DenseLp lp{{{1, 0, 1}, {1, 0, -1}, {1, 1, 0}, {1, -1, 0}},
                   "LLGG",
                   {1, 0, 1, 0},
                   {1, 1, 1},
                   {0, 0, 0},
                   {1, 1, 1},
                   1,
                   "BBB"};
  for (int driver : {0, 1}) {
    load_model(lp);
    ConflictGraph *graph = bnbgraph_create(3, 8);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(bnbgraph_add_edge(graph, 0, 2, 1, 0), 1);
    EXPECT_EQ(bnbgraph_add_edge(graph, 0, 2 + 3, 1, 0), 1);
    ctx().graph = graph;
    if (driver) {
      // Only x0 is probed; the finding goes to the model's log, never to standard output.
      state.info[1].flags = state.info[2].flags = kProbeExpressed;
      std::string log;
      model->log_cb = collect_log;
      model->log_cb_data = &log;
      testing::internal::CaptureStdout();
      EXPECT_EQ(run(), -1);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
      EXPECT_NE(log.find("infeas on both bounds j=0"), std::string::npos);
      EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, -1), "");
    } else {
      int m = 0;
      EXPECT_EQ(probe(0, 0, &m), kProbeBothInfeasible);
      EXPECT_EQ(at_snapshot(), "");
    }
    ctx().graph = nullptr;
    bnbgraph_free(&graph);
  }
}

TEST_F(Probing, AColumnEqualToTheProbedBinaryIsWrittenThroughIt) {
  // x0 - x1 <= 0 and x1 - x0 <= 0: x1 = x0; x2 keeps the model from being trivial.
  const DenseLp lp{{{1, -1, 0}, {-1, 1, 0}, {1, 1, 1}},
                   "LLL",
                   {0, 0, 2},
                   {-1, 2, 0},
                   {0, 0, 0},
                   {1, 1, 1},
                   1,
                   "BBB"};
  load_model(lp);
  int m = 0;
  EXPECT_EQ(probe(0, 0, &m), 0);
  ASSERT_EQ(arrays.w.equation_count, 1);
  const ProbeEquation &eq = arrays.equations[0];
  EXPECT_EQ(eq.a, 0);
  EXPECT_EQ(eq.b, 1);
  EXPECT_DOUBLE_EQ(eq.p, 1);
  EXPECT_DOUBLE_EQ(eq.q, -1);
  EXPECT_DOUBLE_EQ(eq.c, 0);
  EXPECT_TRUE(state.info[1].flags & kProbeExpressed);
  EXPECT_EQ(arrays.w.implied_count, 0);
  EXPECT_EQ(at_snapshot(), "");
  load_model(lp);
  const int result = run();
  EXPECT_EQ(result, 1);
  EXPECT_LT(ctx().col_status[1], 0);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, result), "");
}

// y = (j - 3) / 2 for j in {3, 4}, y continuous in [0, 1], min -j: the first probe of j writes
// y through j and leaves y in [0, 0.5]; a later probe sees y two-valued and rescales it to a 0/1
// column, after which the pending equation must be one over the new column. Written over the
// old y it put j = 3 into the row and the optimum j = 4 was lost.
TEST_F(Probing, AnEquationOverAColumnALaterProbeRescalesFollowsTheRescaling) {
  const DenseLp lp{{{-0.5, 1}}, "E", {-1.5}, {-1, 0}, {3, 0}, {4, 1}, 1, "IC"};
  load_model(lp);
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(ctx().upper[0], 4);
  std::vector<double> x = {4, 0};
  EXPECT_EQ(replay_mip_records(stack(), &x), "");
  EXPECT_EQ(mip_point_violation(lp, x), "");
  EXPECT_DOUBLE_EQ(x[1], 0.5);
}

// x integer in [0, 2], y in [-1.5, 0.5], z at most 5.5: x + y = 0.5 (two rows), 3y + z >= 1 and
// 2x + 2z <= 3. On the up side x >= 1 gives y <= -0.5, z >= 2.5 and then x <= -1: only a new
// upper bound of x, which crosses its lower one. Taken as a bound it left both sides feasible,
// the sides' crossed bounds of y agreed on y = 0.5 with x still free to leave 0, and the
// presolve called the model infeasible. The second case writes x as 2 - x, where a new lower
// bound crosses the upper one on the down side.
TEST_F(Probing, ANewBoundOfTheProbedIntegerCrossingItsOtherBoundEndsTheSide) {
  struct Case {
    double s, rhs;  // x's coefficient sign in every row and the right-hand side shift
    int result;
  };
  for (const Case &c : {Case{1, 0, kProbeUpInfeasible}, Case{-1, 2, kProbeDownInfeasible}}) {
    SCOPED_TRACE(c.s);
    const DenseLp lp{{{c.s, 1, 0}, {c.s, 1, 0}, {0, 3, 1}, {2 * c.s, 0, 2}},
                     "LGGL",
                     {0.5 - c.rhs, 0.5 - c.rhs, 1, 3 - 2 * c.rhs},
                     {0, 0, 0},
                     {0, -1.5, -kInf},
                     {2, 0.5, 5.5},
                     1,
                     "ICC"};
    load_model(lp);
    int m = 0;
    EXPECT_EQ(probe(0, c.s > 0 ? 0 : 1, &m), c.result);
  }
}

// x binary, z and y continuous: z - 5x >= 0 and y - z >= 0 with z in [0, 10], y in [0, 3]. On
// the up side z >= 5 and then y >= 5: only a new lower bound of y, above its upper one. Taken as
// a bound it left the side feasible with y's bounds crossed. The mirror (every column but x
// negated) gives y <= -5 under its lower bound -3.
TEST_F(Probing, ANewBoundOfAContinuousColumnCrossingItsOtherBoundEndsTheSide) {
  for (double s : {1.0, -1.0}) {
    SCOPED_TRACE(s);
    const DenseLp lp{{{-5 * s, 1, 0}, {0, -1, 1}},
                     s > 0 ? "GG" : "LL",
                     {0, 0},
                     {0, 0, 0},
                     {0, s > 0 ? 0.0 : -10.0, s > 0 ? 0.0 : -3.0},
                     {1, s > 0 ? 10.0 : 0.0, s > 0 ? 3.0 : 0.0},
                     1,
                     "ICC"};
    load_model(lp);
    int m = 0;
    EXPECT_EQ(probe(0, 0, &m), kProbeUpInfeasible);
  }
}

TEST_F(Probing, BoundsBothSidesAgreeOnAreKept) {
  // y + 6 x0 <= 10, y - 4 x0 <= 6, y + x0 >= 1: x0 = 1 gives y in [0, 4], x0 = 0 y in [1, 6];
  // y - w >= -20 holds y down where its cost would push it, so no dual fixing takes y.
  load_model({{{6, 1, 0}, {-4, 1, 0}, {1, 1, 0}, {0, 1, -1}},
              "LLGG",
              {10, 6, 1, -20},
              {1, 1, -1},
              {0, 0, 0},
              {1, 10, 30},
              1,
              "BCC"});
  int m = 0;
  EXPECT_EQ(probe(0, 0, &m), 1);
  EXPECT_DOUBLE_EQ(arrays.lower[1], 0);
  EXPECT_DOUBLE_EQ(arrays.upper[1], 6);
  EXPECT_DOUBLE_EQ(ctx().upper[1], 6);
  EXPECT_EQ(at_snapshot(), "");
  EXPECT_EQ(sums_match_recompute(), "");
}

TEST_F(Probing, AtLevelTwoAContinuousBoundMovesOnlyByMoreThanAHalf) {
  // y + 0.3 x0 <= 10 and y - 0.3 x0 <= 9.7: y <= 9.7 on both sides, a move of 0.3 that level 0
  // keeps and level 2 (moves above 0.5, then 1, ...) does not make.
  struct Case {
    int level;
    double upper;
  };
  for (const Case &c : {Case{0, 9.7}, Case{2, 10}}) {
    SCOPED_TRACE(c.level);
    load_model({{{0.3, 1}, {-0.3, 1}}, "LL", {10, 9.7}, {0, -1}, {0, 0}, {1, 10}, 1, "BC"});
    int m = 0;
    probe(0, 0, &m, c.level);
    EXPECT_NEAR(arrays.upper[1], c.upper, 1e-12);
    EXPECT_EQ(at_snapshot(), "");
  }
}

TEST_F(Probing, ContinuousBoundsOfAThousandOrMoreAreNotApplied) {
  // y + 100 x0 <= 1600: y <= 1500 on the up side, 1600 on the down side; neither is applied.
  load_model({{{100, 1}, {1, 1}}, "LG", {1600, 0}, {1, -1}, {0, 0}, {1, kInf}, 1, "BC"});
  int m = 0;
  EXPECT_EQ(probe(0, 0, &m), 0);
  EXPECT_GE(arrays.upper[1], 1e28);
  EXPECT_EQ(at_snapshot(), "");
}

TEST_F(Probing, ARemovalThatRunsOutOfMemoryLeavesEveryBoundAtTheSnapshot) {
  // k + x0 <= 1 and k - x0 <= 0: both sides fix k at 0, whose removal needs a record.
  load_model({{{1, 1, 0}, {-1, 1, 0}, {1, 0, 1}},
              "LLL",
              {1, 0, 1},
              {-1, -1, -1},
              {0, 0, 0},
              {1, 1, 1},
              1,
              "BBB"});
  stack().int_top = stack().int_capacity;
  stack().double_top = stack().double_capacity;
  int m = 0, result = 0;
  {
    RefusingHeap refuse(1, true);
    result = probe(0, 0, &m);
  }
  EXPECT_EQ(result, 3);
  EXPECT_GE(ctx().col_status[1], 0);
  EXPECT_EQ(at_snapshot(), "");
  EXPECT_EQ(sums_match_recompute(), "");
}

// ---- Steps of a side ------------------------------------------------------------------------

TEST_F(Probing, TheObjectiveStepBoundsTheOtherColumnOfTheOnlyRowThatHoldsJ) {
  struct Case {
    std::string name;
    double snapshot_upper;  // j's upper bound outside the probe; the side cut it to 2
    int result;
    double k_lower;
  };
  const std::vector<Case> cases = {
      {"cut from 4 to 2: x_k > 5 - 3", 4, 1, 3},
      {"cut by less than a half", 2.4, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // min -x_j: x_j + x_k <= 5, x_j + x_m >= 0; k in [0, 10].
    load_model(
        {{{1, 1, 0}, {1, 0, 1}}, "LG", {5, 0}, {-1, 0, 0}, {0, 0, 0}, {4, 10, 10}, 1, "III"});
    arrays.build(ctx());
    arrays.upper[0] = c.snapshot_upper;
    mipprobe_set_upper(&ctx(), 0, 2);
    int infeasible[2] = {0, 0};
    EXPECT_EQ(mipprobe_objective_step(&ctx(), MipPresolveTolerances{}, 0, kProbeDownSide, 0, 100,
                                      &arrays.w, infeasible),
              c.result);
    EXPECT_DOUBLE_EQ(ctx().lower[1], c.k_lower);
    EXPECT_EQ(infeasible[0], 0);
  }
}

TEST_F(Probing, ARowFailsOnlyBeyondItsMargin) {
  struct Case {
    double feas_tol, excess;
    bool fails;
  };
  // x <= 1 with x's lower bound 1 + excess; the margin is 2 max(feas_tol, min(10 feas_tol, 1e-4)).
  const std::vector<Case> cases = {
      {1e-7, 5e-7, false}, {1e-7, 5e-6, true}, {1e-3, 5e-6, false}, {1e-3, 5e-3, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.excess);
    load_model({{{1, 1}, {1, 0}}, "LL", {3, 1}, {1, 1}, {0, 0}, {2, 2}, 1, "CC"});
    mipprobe_set_lower(&ctx(), 0, 1 + c.excess);
    MipPresolveTolerances tol;
    tol.feas_tol = c.feas_tol;
    EXPECT_EQ(mipprobe_check_column_rows(&ctx(), state.row_max_coef.data(), tol, 0) < 0, c.fails);
  }
}

TEST_F(Probing, ImpliedBoundsAreCheckedAgainstExactSums) {
  struct Case {
    std::string name;
    double drift;
    bool exact_after, stale_after;
  };
  const std::vector<Case> cases = {
      {"sums within 1e-14 of exact lose the inexact mark", 1e-15, true, false},
      {"sums off by more than 1e-9 turn stale", 1e-7, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // 2x + 3y <= 10 with y in [1, 2], x continuous in [0, 10]: x <= 3.5.
    // x's cost pulls it up, so no dual fixing takes its bounds.
    load_model({{{2, 3}, {1, 1}}, "LG", {10, 0}, {-1, 1}, {0, 1}, {10, 2}, 1, "CC"});
    lp().row_flags[0] |= kRowInexact;
    lp().min_residual[0] -= c.drift;
    std::vector<int> marks = {1, 0};     // the row is queued: it gives bounds
    lp().row_class[0] = kRowContinuous;  // both columns continuous: sums that may drift
    lp().row_flags[0] &= ~kRowIntegralCoefs;
    ProbeImpliedBounds b =
        mipprobe_implied_bounds(&ctx(), marks.data(), 0, MipPresolveTolerances{});
    ASSERT_TRUE(b.has_upper);
    mipprobe_verify_implied_bounds(&ctx(), 0, &b);
    EXPECT_NEAR(b.new_upper, 3.5, 1e-12);
    EXPECT_EQ((lp().row_flags[0] & kRowInexact) == 0, c.exact_after);
    EXPECT_EQ((lp().row_flags[0] & kRowStale) != 0, c.stale_after);
  }
}

TEST_F(Probing, AnImpliedBoundBarelyTighterThanTheColumnsIsNone) {
  // x + y <= 10 - 5e-7 with y in [0, 0]: x <= 10 - 5e-7 against its own 10.
  load_model({{{1, 1}}, "L", {10 - 5e-7}, {-1, 0}, {0, 0}, {10, 0}, 1, "CC"});
  const ProbeImpliedBounds b = mipprobe_implied_bounds(&ctx(), nullptr, 0, MipPresolveTolerances{});
  EXPECT_FALSE(b.has_upper);
}

// ---- The driver ------------------------------------------------------------------------------

TEST_F(Probing, AStopAtTheFirstCandidateProbesNothing) {
  struct Case {
    std::string name;
    bool callback;
    int stop;
  };
  const std::vector<Case> cases = {{"the callback asks to stop", true, 4},
                                   {"the time limit has run out", false, 5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(
        {{{3, 1, 0}, {0, 1, 1}}, "LL", {2, 1}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"});
    model->lp_params->callbackfreq = 0;
    MipProbeRequest request;
    if (c.callback)
      model->progress_cb = stop_progress;
    else
      request.time_limit = 0;
    EXPECT_EQ(run(request), 0);
    EXPECT_EQ(outcome.stop, c.stop);
    EXPECT_EQ(outcome.probes, 0);
    EXPECT_GE(ctx().col_status[0], 0);
  }
}

TEST_F(Probing, AGeneralIntegerWhoseLowSideKeepsFailingRisesInGrowingSteps) {
  // x + 100 z >= 50 and x - 100 z >= -50 with z binary leave no z below x = 50, which neither
  // row shows alone. Probing x alone at level 1, the down side fails at x <= 0, 1, 3, 7, 15, 31,
  // 47, so the lower bound rises by 1, 1, 2, 4, 8, 16, 16; at 48 both sides of x <= 63 and of
  // the opposite split x <= 84 hold: nine probes in one sweep.
  load_model({{{1, 100}, {1, -100}}, "GG", {50, -50}, {1, 0}, {0, 0}, {100, 1}, 1, "IB"});
  MipProbeRequest request;
  request.level = 1;
  request.exhaustive = 1;
  request.restricted = 1;
  EXPECT_EQ(run(request), 1);
  EXPECT_DOUBLE_EQ(ctx().lower[0], 48);
  EXPECT_EQ(outcome.probes, 9);
  EXPECT_EQ(sums_match_recompute(), "");
}

TEST_F(Probing, AtMost250EquationsAreSubstitutedInOneCall) {
  // 300 pairs x_{2i+1} = x_{2i} written as two inequalities each.
  const int pairs = 300, n = 2 * pairs;
  DenseLp lp;
  lp.sense = 1;
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(j % 2 ? 1 : -2);
    lp.lower.push_back(0);
    lp.upper.push_back(1);
    lp.var_types += 'B';
  }
  for (int i = 0; i < pairs; ++i) {
    std::vector<double> row(n, 0.0);
    row[2 * i] = 1;
    row[2 * i + 1] = -1;
    lp.a.push_back(row);
    row[2 * i] = -1;
    row[2 * i + 1] = 1;
    lp.a.push_back(row);
    lp.types += "LL";
    lp.rhs.push_back(0);
    lp.rhs.push_back(0);
  }
  load_model(lp);
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(counters().cols, n - kProbeEquationCapacity);
}

// Random pure integer MIPs of a few short rows, binaries and general integers, either sense.
DenseLp random_mip(std::mt19937 &gen) {
  return random_small_mip(gen, {.half_unit_width = true, .min_length = 2});
}

TEST_F(Probing, EveryProbeLeavesTheBoundsAndSumsAtTheSnapshot) {
  std::mt19937 gen(20261221);
  int probes = 0, kept = 0;
  for (int trial = 0; trial < 150; ++trial) {
    const DenseLp lp = random_mip(gen);
    load_model(lp);
    for (int j = 0; j < lp_().col_count; ++j) {
      const int q = mip.ip.int_map[j];
      if (ctx().col_status[j] < 0 || mip.ip.int_lower[q] == mip.ip.int_upper[q]) continue;
      int m = 0;
      const int r = probe(j, (mip.ip.int_lower[q] + mip.ip.int_upper[q]) / 2, &m);
      ++probes;
      kept += r == 1;
      ASSERT_LE(r, 2) << "trial " << trial;
      EXPECT_EQ(at_snapshot(), "") << "trial " << trial << " column " << j;
      EXPECT_EQ(sums_match_recompute(), "") << "trial " << trial << " column " << j;
      for (int r2 = 0; r2 < lp_().row_count; ++r2)
        EXPECT_EQ(arrays.row_marks[r2], 0) << "trial " << trial;
      for (int k = 0; k < lp_().col_count; ++k) EXPECT_EQ(arrays.col_marks[k], 0);
      for (int r2 = 0; r2 < lp_().row_count; ++r2) EXPECT_EQ(state.row_probe_bits[r2], 0);
      if (r < 0) break;  // the model of this trial is one side short now
    }
  }
  EXPECT_GT(probes, 300);
  EXPECT_GT(kept, 10);
}

TEST_F(Probing, RandomSmallMipsKeepTheirOptimumThroughProbing) {
  std::mt19937 gen(20261220);
  struct Setting {
    int level, exhaustive;
  };
  const std::vector<Setting> settings = {{0, 0}, {1, 0}, {2, 0}, {0, 1}};
  int changed = 0, infeasible = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const DenseLp lp = random_mip(gen);
    const Setting &s = settings[trial % settings.size()];
    load_model(lp);
    MipProbeRequest request;
    request.level = s.level;
    request.exhaustive = s.exhaustive;
    const int result = run(request);
    ASSERT_GE(result, -1) << trial;
    ASSERT_LE(result, 1) << trial;
    changed += result == 1;
    infeasible += result == -1;
    EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, result), "") << "trial " << trial;
    if (result >= 0) {
      EXPECT_EQ(sums_match_recompute(), "") << "trial " << trial;
    }
  }
  // The mix reaches both outcomes that change the model.
  EXPECT_GT(changed, 20);
  EXPECT_GT(infeasible, 0);
}

}  // namespace
