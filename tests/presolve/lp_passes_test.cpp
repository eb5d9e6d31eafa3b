// The reduction passes of the LP presolve on small hand-made LPs whose reductions are known: the
// rows and columns they remove, the records they push, and the reduced model row by row.
#include "presolve/lp_passes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/solver_model.h"
#include "presolve/lp_pass_support.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/stack_records.h"
#include "tests/presolve/work_copy.h"
#include "tests/support/model_fixture.h"
#include "tests/support/test_heap.h"

namespace {

constexpr double kInf = 1e30;

struct Passes : ModelFixture {
  void TearDown() override {
    work.reset();
    ModelFixture::TearDown();
  }
  // A fresh model and working copy of `lp`.
  void load(const DenseLp &lp) {
    work.reset();
    fresh();
    load_dense_lp(model, lp);
    work = std::make_unique<WorkCopy>();
    work->build(model);
  }
  LpPresolveContext *ctx() { return &work->ctx; }
  PresolveCounters *counters() { return &work->counters; }
  std::vector<int> kinds() const { return record_kinds(work->stack); }

  // Row i's live entries (column, coefficient) in row-wise order.
  std::vector<std::pair<int, double>> row_entries(int i) {
    std::vector<std::pair<int, double>> out;
    lp_pass::for_row(ctx(), i, [&](int k, double v) { out.emplace_back(k, v); });
    return out;
  }
  std::vector<std::pair<int, double>> column_entries(int j) {
    std::vector<std::pair<int, double>> out;
    lp_pass::for_column(ctx(), j, [&](int i, double v) { out.emplace_back(i, v); });
    return out;
  }
  // The row's incremental sums agree with a recomputation.
  void expect_sums_exact(int i) {
    BbLpData &lp = ctx()->lp;
    const int terms = lp.term_count[i], g = lp.min_finite[i], e = lp.max_finite[i];
    const double smin = lp.min_residual[i], smax = lp.max_residual[i];
    lp_pass::recompute_row(ctx(), i);
    EXPECT_EQ(terms, lp.term_count[i]) << "row " << i;
    EXPECT_EQ(g, lp.min_finite[i]) << "row " << i;
    EXPECT_EQ(e, lp.max_finite[i]) << "row " << i;
    EXPECT_NEAR(smin, lp.min_residual[i], 1e-9) << "row " << i;
    EXPECT_NEAR(smax, lp.max_residual[i], 1e-9) << "row " << i;
  }
  int row_pass(int first_round, int final, int doubleton) {
    int acted = -1;
    return genpre_row_pass(ctx(), counters(), first_round, final, doubleton, &acted);
  }

  std::unique_ptr<WorkCopy> work;
};

using Kinds = std::vector<int>;

TEST_F(Passes, RowPassDeletesRedundantRowsAndFindsInfeasibleOnes) {
  struct Case {
    const char *name;
    DenseLp lp;
    int result;
    Kinds kinds;
  };
  // Row 1 (x0 + x1 <= 1 over [0, 1]) stays in the first two cases.
  const Case cases[] = {
      {"empty equation within feastol",
       {{{0, 0}, {1, 1}}, "EL", {1e-8, 1}, {0, 0}, {0, 0}, {1, 1}},
       1,
       {kRecRowRemoved}},
      {"empty equation off by one",
       {{{0, 0}, {1, 1}}, "EL", {1, 1}, {0, 0}, {0, 0}, {1, 1}},
       -1,
       {}},
      {"<= row with maximum -3, rhs 0",
       {{{1, 1}}, "L", {0}, {0, 0}, {-5, -5}, {-1.5, -1.5}},
       1,
       {kRecRowRemoved}},
      {"<= row with minimum 2, rhs 1", {{{1, 1}}, "L", {1}, {0, 0}, {1, 1}, {3, 3}}, -1, {}},
      {">= row with minimum 2, rhs 0",
       {{{1, 1}}, "G", {0}, {0, 0}, {1, 1}, {2, 2}},
       1,
       {kRecRowRemoved}},
      {">= row with maximum 4, rhs 5", {{{1, 1}}, "G", {5}, {0, 0}, {1, 1}, {2, 2}}, -1, {}},
      {"equation of fixed columns that holds",
       {{{1, 2}}, "E", {5}, {0, 0}, {1, 2}, {1, 2}},
       1,
       {kRecRowRemoved}},
      {"equation of fixed columns that fails",
       {{{1, 2}}, "E", {6}, {0, 0}, {1, 2}, {1, 2}},
       -1,
       {}},
      {"free row", {{{1, 1}}, "N", {0}, {0, 0}, {0, 0}, {1, 1}}, 1, {kRecRowRemoved}},
      {"2x = 3 over [0, 1]", {{{2}}, "E", {3}, {0}, {0}, {1}}, -1, {}},
      {"2x = 3 over [0, 2]",
       {{{2}}, "E", {3}, {0}, {0}, {2}},
       2,
       {kRecColumnAtValue, kRecRowRemoved}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load(c.lp);
    EXPECT_EQ(row_pass(1, 0, 0), c.result);
    if (c.result < 0) continue;
    EXPECT_EQ(kinds(), c.kinds);
    EXPECT_EQ(counters()->rows, static_cast<int>(c.lp.a.size()) - 1);
  }
}

TEST_F(Passes, SingletonEquationFixesItsColumnWithBothBoundsFromTheRow) {
  load({{{2}, {1}}, "EL", {3, 5}, {4}, {0}, {2}});
  EXPECT_EQ(row_pass(1, 0, 0), 2);
  EXPECT_EQ(ctx()->col_status[0], -1);
  EXPECT_DOUBLE_EQ(ctx()->lower[0], 1.5);
  EXPECT_DOUBLE_EQ(ctx()->upper[0], 1.5);
  const auto records = stack_records(work->stack);
  ASSERT_EQ(records.size(), 3u);
  // Kind 3: rows 1 and 0 (the fixing row, alone in it, flagged), then the tail.
  const StackRecord &r = records[0];
  EXPECT_EQ(r.ints, (std::vector<int32_t>{0, 1, 0, 0, ~2, -1, 0, kRecColumnAtValue}));
  EXPECT_EQ(r.doubles, (std::vector<double>{2, 1, 0, 2, 4, 1.5}));
  EXPECT_EQ(records[1].ints, (std::vector<int32_t>{0, kRecRowRemoved}));
  // Row 1 lost the column (its right-hand side moved by the fixed term) and went as empty.
  EXPECT_DOUBLE_EQ(ctx()->rhs[1], 3.5);
  EXPECT_EQ(records[2].ints, (std::vector<int32_t>{1, kRecRowRemoved}));
  // The objective row's residuals gave the removed term back, as a recomputation does.
  BbLpData &lp = ctx()->lp;
  const double obj_min = lp.obj_min_residual, obj_max = lp.obj_max_residual;
  bblpdata_objective_bounds(&lp, ctx()->lower, ctx()->upper, nullptr, nullptr, nullptr,
                            ctx()->col_status);
  EXPECT_DOUBLE_EQ(obj_min, lp.obj_min_residual);
  EXPECT_DOUBLE_EQ(obj_max, lp.obj_max_residual);
  EXPECT_DOUBLE_EQ(ctx()->lp.obj_constant, 6);
  // The final round leaves singleton equations alone.
  load({{{2}}, "E", {3}, {0}, {0}, {2}});
  EXPECT_EQ(row_pass(1, 1, 0), 0);
  EXPECT_TRUE(kinds().empty());
}

TEST_F(Passes, EmptyColumnsGoToTheBoundTheirCostPrefers) {
  struct Case {
    const char *name;
    double cost, lower, upper;
    int sense;
    bool reductions;  // geneli_column_reductions instead of the column pass
    int result;
    double value;
  };
  // Column 1 is empty; column 0 sits in one row that the passes leave alone. The column pass
  // reports an unbounded column 1 of 2 as -1 - 2 - 1.
  const Case cases[] = {
      {"no cost, column pass", 0, -5, 3, 1, false, 1, 3},
      {"no cost, single-column reductions", 0, -5, 3, 1, true, 2, 0},
      {"no cost, free", 0, -kInf, kInf, 1, false, 1, 0},
      {"positive cost", 1, 2, 7, 1, false, 1, 2},
      {"positive cost, maximising", 1, 2, 7, -1, false, 1, 7},
      {"positive cost without a lower bound", 1, -kInf, 4, 1, false, -4, 0},
      {"insignificant cost without a lower bound", 1e-12, -kInf, 4, 1, false, 1, 4},
      {"insignificant cost, free", 1e-12, -kInf, kInf, 1, false, 1, 0},
      {"insignificant cost, single-column reductions", 1e-12, -kInf, 4, 1, true, 2, 0},
      {"negative cost without an upper bound", -1, 0, kInf, 1, false, -4, 0},
      {"negative cost, single-column reductions", -1, 0, kInf, 1, true, kPassUnbounded, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DenseLp lp{{{1, 0}}, "L", {5}, {0, c.cost}, {0, c.lower}, {10, c.upper}};
    lp.sense = c.sense;
    load(lp);
    const int rc = c.reductions ? geneli_column_reductions(1, ctx(), &work->stack, counters())
                                : genpre_column_pass(ctx(), counters(), 1);
    ASSERT_EQ(rc, c.result);
    if (rc < 0) continue;
    EXPECT_EQ(ctx()->col_status[1], -1);
    EXPECT_EQ(ctx()->col_status[0], 1);
    EXPECT_EQ(kinds(), Kinds{kRecColumnAtValue});
    EXPECT_DOUBLE_EQ(work->top_doubles(1)[0], c.value);
    EXPECT_EQ(counters()->cols, 1);
  }
}

TEST_F(Passes, DoubletonEquationRefusesALargeKeptCoefficient) {
  // x + 7y = 1 with x a column singleton: |7| > 5 * 1 + 1.
  load({{{1, 7, 0}, {0, 1, 1}}, "EL", {1, 4}, {1, 1, 1}, {0, 0, 0}, {10, 10, 10}});
  EXPECT_EQ(geneli_doubleton_equation(ctx(), counters(), &work->stack, 0), 0);
  EXPECT_TRUE(kinds().empty());
  EXPECT_EQ(ctx()->col_status[0], 1);
}

TEST_F(Passes, DoubletonEquationSubstitutesIntoTheSecondRow) {
  struct Case {
    const char *name;
    DenseLp lp;
    double rhs_b;
    std::vector<std::pair<int, double>> row_b;
    std::vector<std::pair<int, double>> column_e;
    int state_e;
  };
  // Row 0: x + y = 4 eliminates x (column 0, in rows 0 and 1) and keeps y (column 1): row 1
  // gains -3/1 * row 0.
  const Case cases[] = {
      {"kept column already in the second row",
       {{{1, 1, 0}, {3, 2, 1}}, "EE", {4, 10}, {1, 1, 1}, {0, 0, 0}, {10, 10, 10}},
       -2,
       {{1, -1}, {2, 1}},
       {{1, -1}},
       1},
      {"kept column enters the second row",
       {{{1, 1, 0, 0}, {3, 0, 1, 0}, {0, 2, 0, 1}},
        "EEE",
        {4, 10, 5},
        {1, 1, 1, 1},
        {0, 0, 0, 0},
        {10, 10, 10, 10}},
       -2,
       {{1, -3}, {2, 1}},
       {{1, -3}, {2, 2}},
       2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load(c.lp);
    const int nnz = counters()->nnz;
    ASSERT_EQ(geneli_doubleton_equation(ctx(), counters(), &work->stack, 0), kPassRepeat);
    EXPECT_EQ(kinds(), (Kinds{kRecElimination, kRecRowRemoved}));
    EXPECT_EQ(ctx()->col_status[0], -1);
    EXPECT_DOUBLE_EQ(ctx()->rhs[1], c.rhs_b);
    EXPECT_EQ(row_entries(1), c.row_b);
    EXPECT_EQ(column_entries(1), c.column_e);
    EXPECT_EQ(ctx()->col_status[1], c.state_e);
    // x = 4 - y over [0, 10] bounds y to [-6, 4]; y's cost takes -1 * x's cost.
    EXPECT_DOUBLE_EQ(ctx()->lower[1], 0);
    EXPECT_DOUBLE_EQ(ctx()->upper[1], 4);
    EXPECT_DOUBLE_EQ(ctx()->costs[1], 0);
    EXPECT_DOUBLE_EQ(ctx()->lp.obj_constant, 4);
    EXPECT_EQ(counters()->nnz, nnz - 3 + (c.state_e == 2 ? 1 : 0));
    expect_sums_exact(1);
  }
}

TEST_F(Passes, DoubletonRecordHoldsTheRowAndThePartner) {
  // 2x + y = 4, x a column singleton with cost 3, y also in row 1.
  load({{{2, 1, 0}, {0, 1, 1}}, "EL", {4, 4}, {3, 1, 0}, {0, 0, 0}, {10, 10, 10}});
  ASSERT_EQ(geneli_doubleton_equation(ctx(), counters(), &work->stack, 0), kPassRepeat);
  const auto records = stack_records(work->stack);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].ints, (std::vector<int32_t>{0, 1, 1, 2, 2, 1, 0, 1, 0, kRecElimination}));
  EXPECT_EQ(records[0].doubles, (std::vector<double>{2, 1, 1, 1, 10, 0, 3, 4, 10, 0}));
  // y = 4 - 2x over x in [0, 10]: y <= 4; y's cost 1 - 3/2.
  EXPECT_DOUBLE_EQ(ctx()->upper[1], 4);
  EXPECT_DOUBLE_EQ(ctx()->costs[1], -0.5);
  EXPECT_DOUBLE_EQ(ctx()->lp.obj_constant, 6);
  expect_sums_exact(1);
}

TEST_F(Passes, ImpliedFreeColumnSingletonLeavesThroughItsEquationOnly) {
  // x (free, cost 2) + y + z = 6; y and z also in row 1.
  load({{{1, 1, 1}, {0, 1, 1}}, "EL", {6, 5}, {2, 1, 0}, {-kInf, 0, 0}, {kInf, 4, 4}});
  EXPECT_EQ(genpre_column_pass(ctx(), counters(), 0), kPassRepeat);
  EXPECT_EQ(kinds(), (Kinds{kRecElimination, kRecRowRemoved}));
  EXPECT_EQ(ctx()->col_status[0], -1);
  EXPECT_DOUBLE_EQ(ctx()->costs[1], -1);
  EXPECT_DOUBLE_EQ(ctx()->costs[2], -2);
  EXPECT_DOUBLE_EQ(ctx()->lp.obj_constant, 12);
  EXPECT_EQ(counters()->rows, 1);
  EXPECT_EQ(counters()->cols, 2);
  // min x with x - y <= 0, y in [0, 1] is unbounded: x must not leave through the inequality.
  load({{{1, -1}}, "L", {0}, {1, 0}, {-kInf, 0}, {kInf, 1}});
  EXPECT_EQ(genpre_column_pass(ctx(), counters(), 0), 0);
  EXPECT_TRUE(kinds().empty());
}

TEST_F(Passes, SingletonColumnsOfOneRowMergeWhenParallel) {
  // x1 + 2 x2 + y = 10 with costs 1 and 2: x1 joins x2 with factor 1/2.
  load({{{1, 2, 1}, {0, 0, 1}}, "EL", {10, 3}, {1, 2, 0}, {0, 0, 0}, {4, 3, 10}});
  EXPECT_EQ(row_pass(0, 0, 0), 1);
  const auto records = stack_records(work->stack);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].ints, (std::vector<int32_t>{0, 1, kRecParallelColumn}));
  EXPECT_EQ(records[0].doubles, (std::vector<double>{1, 0, 4, 0, 3, 0.5}));
  EXPECT_EQ(ctx()->col_status[0], -1);
  EXPECT_DOUBLE_EQ(ctx()->lower[1], 0);
  EXPECT_DOUBLE_EQ(ctx()->upper[1], 5);
  EXPECT_EQ(ctx()->lp.term_count[0], 2);
  expect_sums_exact(0);
}

TEST_F(Passes, DominatedSingletonColumnIsFixedOrProvesUnboundedness) {
  struct Case {
    const char *name;
    double lower_x2;
    int result;
  };
  // x1 + x2 + y = 10 with x1 (cost 1) cheaper than x2 (cost 3) and x1 unbounded above: x2 goes
  // to its lower bound, or to minus infinity with x1 to plus infinity.
  const Case cases[] = {{"finite lower bound", 0, 1}, {"no lower bound", -kInf, kPassUnbounded}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load({{{1, 1, 1}, {0, 0, 1}}, "EL", {10, 3}, {1, 3, 0}, {0, c.lower_x2, 0}, {kInf, kInf, 10}});
    EXPECT_EQ(row_pass(0, 0, 0), c.result);
    if (c.result < 0) continue;
    EXPECT_EQ(kinds(), Kinds{kRecColumnAtValue});
    EXPECT_EQ(ctx()->col_status[1], -1);
    EXPECT_DOUBLE_EQ(ctx()->lower[1], 0);
    EXPECT_EQ(ctx()->col_status[0], 1);
  }
}

TEST_F(Passes, DualPassFixesColumnsByTheDualOfAFreeSingleton) {
  // s (free, cost 2) + x = 5: the row's dual is 2, so x (cost 3) has reduced cost 1 and goes to
  // its lower bound; s then leaves as an implied free singleton.
  load({{{1, 1}}, "E", {5}, {2, 3}, {-kInf, 0}, {kInf, 10}});
  EXPECT_EQ(geneli_dual_bounds_pass(ctx(), counters()), 1);
  EXPECT_EQ(kinds(), (Kinds{kRecColumnAtValue, kRecElimination, kRecRowRemoved}));
  EXPECT_DOUBLE_EQ(ctx()->upper[1], 0);
  EXPECT_EQ(counters()->cols, 0);
  EXPECT_DOUBLE_EQ(ctx()->lp.obj_constant, 10);
  // A second free singleton with cost 3 asks for dual 3 too: no dual solution exists.
  load({{{1, 1, 1}}, "E", {5}, {2, 3, 0}, {-kInf, -kInf, 0}, {kInf, kInf, 10}});
  EXPECT_EQ(geneli_dual_bounds_pass(ctx(), counters()), kPassUnbounded);
  // Nothing bounds a dual: nothing to do.
  load({{{1, 1}}, "E", {5}, {2, 3}, {0, 0}, {10, 10}});
  EXPECT_EQ(geneli_dual_bounds_pass(ctx(), counters()), 0);
  EXPECT_TRUE(kinds().empty());
}

// x + y <= 0 over [0, 5] forces x = y = 0; then y + z = 3 fixes z = 3.
DenseLp forcing_lp() {
  return {{{1, 1, 0}, {0, 1, 1}}, "LE", {0, 3}, {1, 1, 1}, {0, 0, 0}, {5, 5, 10}};
}

TEST_F(Passes, ForcingRowRemovesItsColumnsAndSettlesTheirRows) {
  load(forcing_lp());
  EXPECT_EQ(genpre_forcing_rows(ctx(), counters()), 1);
  EXPECT_EQ(kinds(), (Kinds{kRecForcingRow, kRecColumnAtValue, kRecColumnAtValue, kRecRowRemoved,
                            kRecColumnAtValue, kRecRowRemoved}));
  EXPECT_EQ(counters()->rows, 0);
  EXPECT_EQ(counters()->cols, 0);
  EXPECT_EQ(counters()->nnz, 0);
  EXPECT_DOUBLE_EQ(ctx()->lower[0], 0);
  EXPECT_DOUBLE_EQ(ctx()->lower[1], 0);
  EXPECT_DOUBLE_EQ(ctx()->lower[2], 3);
}

TEST_F(Passes, ForcingRowWithAFreeSlotIsLeftAlone) {
  DenseLp lp = forcing_lp();
  lp.a[0].push_back(1);  // w in row 0 only, at 0, then removed without compaction
  lp.a[1].push_back(0);
  lp.costs.push_back(0);
  lp.lower.push_back(0);
  lp.upper.push_back(0);
  load(lp);
  ctx()->col_status[3] = -1;
  EXPECT_EQ(genpre_forcing_rows(ctx(), counters()), 0);
  EXPECT_TRUE(kinds().empty());
}

TEST_F(Passes, ForcingRowsStopAtNearlyCrossingBoundsKeepingWhatActed) {
  // x1 + x2 <= 0 over [0, 5] acts first (the worklist starts at the last column); then x0 in
  // [0, 1] must reach 1 + 5 feastol, within ten margins of its bound: the pass stops there and
  // still reports the row it removed.
  DenseLp lp{{{1, 0, 0}, {0, 1, 1}}, "GL", {0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 5, 5}};
  load(lp);
  lp.rhs[0] = 1 + 5 * model->lp_params->solver_feastol;
  load(lp);
  EXPECT_EQ(genpre_forcing_rows(ctx(), counters()), 1);
  EXPECT_EQ(kinds(), (Kinds{kRecForcingRow, kRecColumnAtValue, kRecColumnAtValue, kRecRowRemoved}));
  EXPECT_EQ(ctx()->col_status[0], 1);
  // Beyond ten margins the bounds prove infeasibility.
  lp.rhs[0] = 1 + 50 * model->lp_params->solver_feastol;
  load(lp);
  EXPECT_EQ(genpre_forcing_rows(ctx(), counters()), kPassInfeasible);
}

TEST_F(Passes, ForcedColumnsAreFixedWithoutABasis) {
  load(forcing_lp());
  EXPECT_EQ(genpre_fix_forced_columns(ctx(), counters()), 1);
  EXPECT_EQ(kinds(), (Kinds{kRecColumnAtValue, kRecColumnAtValue, kRecColumnAtValue}));
  EXPECT_DOUBLE_EQ(ctx()->lower[2], 3);
  EXPECT_EQ(counters()->cols, 0);
  // Bounds that the rows imply across the columns' own: x + y >= 20 over [0, 5].
  load({{{1, 1}}, "G", {20}, {1, 1}, {0, 0}, {5, 5}});
  EXPECT_EQ(genpre_fix_forced_columns(ctx(), counters()), kPassInfeasible);
}

TEST_F(Passes, DriverReportsWhatThePassesProve) {
  struct Case {
    const char *name;
    DenseLp lp;
    int status;
  };
  const Case cases[] = {
      {"row activity above the right-hand side",
       {{{1, 1}}, "L", {1}, {1, 1}, {1, 1}, {3, 3}},
       kPresolveInfeasible},
      {"empty column with a cost towards infinity",
       {{{1, 0}}, "L", {1}, {1, -1}, {0, 0}, {3, kInf}},
       kPresolveUnbounded},
      {"two free singletons of one row with different costs",
       {{{1, 1, 1}}, "E", {5}, {2, 3, 0}, {-kInf, -kInf, 0}, {kInf, kInf, 10}},
       kPresolveUnbounded},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load(c.lp);
    PresolveStack stack{};
    SolverModel *reduced = nullptr;
    int status = 0;
    EXPECT_EQ(genpre_presolve(model, &reduced, &stack,
                              kPassSingletons | kPassBounds | kPassDualBounds | kPassElimination,
                              1000, 0, -1, &status, 1, 0, 1),
              0);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(reduced, nullptr);
    mippresl_free_stack(&stack);
  }
}

TEST_F(Passes, AFailedPushEndsThePassWithNoMemory) {
  using Run = int (*)(Passes &);
  struct Case {
    const char *name;
    DenseLp lp;
    Run run;
  };
  const Case cases[] = {
      {"singleton equation",
       {{{2}}, "E", {3}, {0}, {0}, {2}},
       [](Passes &t) { return t.row_pass(1, 0, 0); }},
      {"parallel singleton columns",
       {{{1, 2, 1}, {0, 0, 1}}, "EL", {10, 3}, {1, 2, 0}, {0, 0, 0}, {4, 3, 10}},
       [](Passes &t) { return t.row_pass(0, 0, 0); }},
      {"empty column",
       {{{1, 0}}, "L", {5}, {0, 1}, {0, 2}, {10, 7}},
       [](Passes &t) { return genpre_column_pass(t.ctx(), t.counters(), 1); }},
      {"implied free column singleton",
       {{{1, 1, 1}, {0, 1, 1}}, "EL", {6, 5}, {2, 1, 0}, {-kInf, 0, 0}, {kInf, 4, 4}},
       [](Passes &t) { return genpre_column_pass(t.ctx(), t.counters(), 0); }},
      {"forced columns", forcing_lp(),
       [](Passes &t) { return genpre_fix_forced_columns(t.ctx(), t.counters()); }},
      {"forcing row", forcing_lp(),
       [](Passes &t) { return genpre_forcing_rows(t.ctx(), t.counters()); }},
      {"dual fixing",
       {{{1, 1}}, "E", {5}, {2, 3}, {-kInf, 0}, {kInf, 10}},
       [](Passes &t) { return geneli_dual_bounds_pass(t.ctx(), t.counters()); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load(c.lp);
    // The working copy's stack starts with room for 4 entries: the first record must grow it.
    RefusingHeap heap(1, true);
    EXPECT_EQ(c.run(*this), kPassNoMemory);
  }
}

TEST_F(Passes, RatioOrderBreaksTiesByColumn) {
  struct Case {
    RatioKey a, b;
    int order;
  };
  const Case cases[] = {
      {{3, 1.0}, {1, 2.0}, -1},
      {{3, 1.0}, {1, 1.0 + 1e-11}, 1},  // equal within 1e-10: the column decides
      {{1, 1.0}, {1, 1.0}, 0},
  };
  for (const Case &c : cases) EXPECT_EQ(geneli_compare_ratio(c.a, c.b), c.order);
}

}  // namespace
