// The elimination pass of the MIP presolve: the column test, the integrality conditions of a
// pivot, the acceptance test's numerical guard, the substitution with its bound transfer, and
// the whole pass against enumeration of small MIPs (every postsolved optimum must satisfy the
// original and keep its objective).
#include "mippresolve/mip_elimination.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_elimination_work.h"
#include "mippresolve/mip_postsolve.h"
#include "mippresolve/mip_records.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"
#include "tests/support/test_heap.h"

namespace {

struct Eliminate : DenseMipWork {
  void load_model(const DenseLp &model) {
    fresh();
    load(model);
  }
  int run(MipEliminationArgs args = {}) {
    infeasible = -1;
    args.dual_route = 1;
    return mipeli_eliminate(&ctx(), &stack(), &counters(), args, &infeasible);
  }
  // A prepared work record for the tests of single routines.
  EliminationWork &prepared(int mode = 1) {
    args.mode = mode;
    args.dual_route = 1;
    work.reset(new EliminationWork(&ctx(), &stack(), &counters(), args));
    EXPECT_TRUE(mipeli_prepare(work.get()));
    return *work;
  }
  MipEliminationArgs args;
  std::unique_ptr<EliminationWork> work;
  int infeasible = -1;
};

// The value of column j's entry in row i of the column-wise copy (0 when none).
double entry(const BbLpData &lp, int i, int j) {
  const SparseMatrix *cw = lp.col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
    if (cw->index[p] == i) return cw->value[p];
  return 0;
}

// x + y = 3 with y in [0, 1] and x in [0, 10]: the row implies x in [2, 3], inside its bounds,
// so x is implied free with the row as its pivot.
TEST_F(Eliminate, AColumnWhoseBoundsTheRowImpliesIsFreeWithThatPivot) {
  const DenseLp model{{{1, 1}, {1, 0}}, "EL", {3, 8}, {1, 2}, {0, 0}, {10, 1}, 1, "CC"};
  load_model(model);
  EliminationWork &w = prepared();
  mipeli_gather_column(&w, 0);
  int code = -1, pivot = -1, length = 0;
  EXPECT_EQ(mipeli_test_column(&w, 0, w.n, 20, &code, &pivot, &length), kTestPivot);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(pivot, 0);
  EXPECT_EQ(length, 2);
}

// The integrality conditions of a pivot for an integer x in the equation of each case (y
// integer): a fractional right-hand side, or coefficients that do not keep x = rhs / D - sum
// (a / D) y integral, refuse it.
TEST_F(Eliminate, IntegralityConditionsOfAPivot) {
  struct Case {
    double ax, ay, rhs;
    bool passes;
  };
  for (const Case &c : {Case{2, 2, 5, false}, Case{3, 6, 9, false}, Case{3, 3, 9, false},
                        Case{1, 1, 3, true}, Case{1, -1, 0, true}, Case{1, 2, 4, true}}) {
    SCOPED_TRACE(std::to_string(c.ax) + " x + " + std::to_string(c.ay) +
                 " y = " + std::to_string(c.rhs));
    const DenseLp model{{{c.ax, c.ay}}, "E", {c.rhs}, {1, 1}, {0, 0}, {5, 5}, 1, "II"};
    load_model(model);
    EliminationWork &w = prepared();
    mipeli_gather_row(&w, 0, &w.pivot_row);
    EXPECT_EQ(mipeli_pivot_keeps_integrality(w, 0, 0, c.ax, false), c.passes);
  }
}

// The numerical guard: a coefficient of 1.5e-7 in a row whose largest is 1 is acceptable, one of
// 5e-8 (too small to keep, too large to drop) refuses the pivot, and so does 2e4 in a row of
// five entries whose largest is 10. A refused pivot leaves both copies bit for bit as they were.
TEST_F(Eliminate, UnsafeCoefficientsRefuseThePivotAndChangeNothing) {
  struct Case {
    double a, b;  // x + a y = 1 (pivot row) and x + b z + w + v + u <= 5; y's new entry is -a
    bool accepted;
  };
  for (const Case &c :
       {Case{1.5e-7, 1, true}, Case{5e-8, 1, false}, Case{2e4, 10, false}, Case{2, 10, true}}) {
    SCOPED_TRACE(c.a);
    const DenseLp model{{{1, c.a, 0, 0, 0, 0}, {1, 0, c.b, 1, 1, 1}},
                        "EL",
                        {1, 5},
                        {1, 1, 1, 1, 1, 1},
                        {-1e30, 0, 0, 0, 0, 0},
                        {1e30, 1, 1, 1, 1, 1},
                        1,
                        "CCCCCC"};
    load_model(model);
    EliminationWork &w = prepared();
    const BbLpData &lp = DenseMipWork::lp();
    const int used = lp.col_matrix->start[6];
    const std::vector<double> cvals(lp.col_matrix->value, lp.col_matrix->value + used);
    const std::vector<int> crows(lp.col_matrix->index, lp.col_matrix->index + used);
    const std::vector<int> status(ctx().col_status, ctx().col_status + 6);
    const std::vector<double> maxres = lp.max_residual, minres = lp.min_residual;
    mipeli_gather_column(&w, 0);
    mipeli_gather_row(&w, 0, &w.pivot_row);
    const PivotVerdict v = mipeli_accept_pivot(&w, 0, 0, 1.0, false);
    EXPECT_EQ(v.accepted, c.accepted);
    if (c.accepted) continue;
    EXPECT_EQ(std::memcmp(cvals.data(), lp.col_matrix->value, used * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(crows.data(), lp.col_matrix->index, used * sizeof(int)), 0);
    EXPECT_EQ(std::vector<int>(ctx().col_status, ctx().col_status + 6), status);
    EXPECT_EQ(lp.max_residual, maxres);
    EXPECT_EQ(lp.min_residual, minres);
    for (int i = 0; i < w.m; ++i) EXPECT_EQ(w.visited[i], 0);
    for (int k = 0; k < w.n; ++k) EXPECT_EQ(w.col_mark[k], 0);
  }
}

// x + y = 10 with x in [2, 5] substituted: y gets [5, 8]; an integer y whose transferred bounds
// arrive as 5.0000001 and 7.9999999 gets 5 and 8. The other row, left with y alone, becomes a
// bound.
TEST_F(Eliminate, ATwoEntryPivotRowHandsItsBoundsOn) {
  for (const std::string types : {"CC", "II"}) {
    SCOPED_TRACE(types);
    const double rhs = types == "CC" ? 10 : 10.0000001;
    const double up = types == "CC" ? 5 : 5.0000002;
    const DenseLp model{{{1, 1}, {1, 2}}, "EL", {rhs, 30}, {1, 1}, {2, 0}, {up, 100}, 1, types};
    load_model(model);
    EliminationWork &w = prepared();
    mipeli_gather_column(&w, 0);
    mipeli_gather_row(&w, 0, &w.pivot_row);
    const PivotVerdict v = mipeli_accept_pivot(&w, 0, 0, 1.0, false);
    ASSERT_TRUE(v.accepted);
    ASSERT_EQ(mipeli_substitute_column(&w, 0, 0, 1.0, v.other_row), 1);
    if (types == "CC") {
      EXPECT_DOUBLE_EQ(ctx().lower[1], 5);
      EXPECT_DOUBLE_EQ(ctx().upper[1], 8);
    } else {
      EXPECT_EQ(ctx().ip->int_lower[1], 5);
      EXPECT_EQ(ctx().ip->int_upper[1], 8);
    }
    ASSERT_EQ(mipeli_finish(&w, kEliminateChanged), kEliminateChanged);
    EXPECT_NE(lp().row_flags[1] & kRowIgnored, 0) << "x + 2y <= 30 became the bound y <= 20";
  }
}

// A combination that cancels below ten times the zero tolerance drops the entry: the row's
// count and the column's active rows follow.
TEST_F(Eliminate, ACancelledCoefficientLeavesTheRow) {
  //   x0 + x1 + x2 = 4 (pivot of x0), x0 + x1 + x3 <= 6: x1 cancels in the second row.
  const DenseLp model{{{1, 1, 1, 0}, {1, 1, 0, 1}},
                      "EL",
                      {4, 6},
                      {1, 1, 1, 1},
                      {-1e30, 0, 0, 0},
                      {1e30, 3, 3, 3},
                      1,
                      "CCCC"};
  load_model(model);
  EliminationWork &w = prepared(0);
  mipeli_gather_column(&w, 0);
  mipeli_gather_row(&w, 0, &w.pivot_row);
  const PivotVerdict v = mipeli_accept_pivot(&w, 0, 0, 1.0, false);
  ASSERT_TRUE(v.accepted);
  EXPECT_EQ(v.fill, 1 - 2 - 3 + 1 - 1) << "x2 is new in row 1, x1 cancels";
  ASSERT_EQ(mipeli_substitute_column(&w, 0, 0, 1.0, v.other_row), 1);
  EXPECT_EQ(ctx().col_status[1], 0);
  EXPECT_EQ(ctx().col_status[2], 1);
  EXPECT_NE(w.fill.row_state[1] & kRowCancelled, 0);
  ASSERT_EQ(mipeli_finish(&w, kEliminateChanged), kEliminateChanged);
  EXPECT_EQ(entry(lp(), 1, 1), 0);
  EXPECT_DOUBLE_EQ(entry(lp(), 1, 2), -1);
  EXPECT_DOUBLE_EQ(ctx().rhs[1], 2);
}

// A column-wise copy with no free room: the pass returns 0 and tests nothing.
TEST_F(Eliminate, NoFreeRoomMeansNothingIsTried) {
  const DenseLp model{{{1, 1}, {1, 2}}, "EL", {3, 8}, {1, 2}, {0, 0}, {10, 1}, 1, "IB"};
  load_model(model);
  SparseMatrix *cw = lp().col_matrix;
  cw->nz_capacity = cw->start[2];
  EXPECT_EQ(run(), kEliminateNothing);
  EXPECT_EQ(infeasible, 0);
  EXPECT_EQ(stack().int_top, 0);
}

// The fill limit grows fourfold up to 100 and the ceiling: with the ceiling 100 it goes 10, 40,
// 100 and stays; with 50 it stops at 50.
TEST(EliminationSchedule, TheFillLimitGrowsToItsCeiling) {
  struct Case {
    int ceiling;
    std::vector<int> limits;
  };
  for (const Case &c :
       {Case{100, {10, 40, 100, 100}}, Case{50, {10, 40, 50, 50}}, Case{300, {10, 40, 100, 100}}}) {
    int v = c.limits[0];
    for (size_t k = 1; k < c.limits.size(); ++k) {
      v = mipeli_next_fill_limit(v, c.ceiling);
      EXPECT_EQ(v, c.limits[k]) << "ceiling " << c.ceiling << " step " << k;
    }
  }
}

// An integer column of range at least 2 may exceed a fill limit above 50 by a third; a binary
// may not (fill 70 at the limit 50 is blocked either way), nor a continuous column.
TEST_F(Eliminate, OnlyWideIntegerColumnsMayExceedTheFillLimit) {
  const DenseLp model{{{1, 1, 1}}, "E", {2}, {1, 1, 1}, {0, 0, 0}, {1, 5, 5}, 1, "BIC"};
  load_model(model);
  EliminationWork &w = prepared();
  struct Case {
    int j, fill, limit;
    bool allowed;
  };
  for (const Case &c : {Case{0, 70, 50, false}, Case{1, 70, 50, false}, Case{1, 66, 51, true},
                        Case{1, 70, 51, false}, Case{0, 52, 51, false}, Case{2, 52, 51, false},
                        Case{2, 51, 51, true}}) {
    EXPECT_EQ(mipeli_fill_allowed(w, c.j, c.fill, c.limit), c.allowed)
        << "column " << c.j << " fill " << c.fill << " limit " << c.limit;
  }
}

// Candidates with equal fill estimates come in increasing column order, the smaller estimates
// first.
TEST_F(Eliminate, CandidatesWithEqualEstimatesComeInColumnOrder) {
  //   column 0 and 3 in two rows, 1 and 2 in one.
  const DenseLp model{{{1, 1, 0, 1}, {1, 0, 1, 1}, {0, 0, 0, 0}},
                      "ELL",
                      {2, 3, 0},
                      {1, 1, 1, 1},
                      {0, 0, 0, 0},
                      {4, 4, 4, 4},
                      1,
                      "CCCC"};
  load_model(model);
  EliminationWork &w = prepared(0);
  EXPECT_EQ(mipeli_order_candidates(&w, 2, 2, 10), (std::vector<int>{1, 2, 0, 3}));
  EXPECT_EQ(mipeli_order_candidates(&w, 1, 1, 10), (std::vector<int>{1, 2}));
}

// Implied bounds that meet fix the column, and the row it leaves with one entry becomes a bound
// that fixes the other: x + y = 2 over binaries.
TEST_F(Eliminate, MeetingImpliedBoundsFixTheColumnAndItsRowsFollow) {
  const DenseLp model{
      {{1, 1, 0}, {1, 0, 1}}, "EL", {2, 2}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  load_model(model);
  EliminationWork &w = prepared();
  mipeli_gather_column(&w, 0);
  int code = -1, pivot = -1, length = 0;
  ASSERT_EQ(mipeli_test_column(&w, 0, w.n, 20, &code, &pivot, &length), kTestFixed);
  EXPECT_EQ(ctx().col_status[0], -1);
  EXPECT_EQ(ctx().col_status[1], -1) << "x + y = 2 left y = 1";
  EXPECT_NE(lp().row_flags[0] & kRowIgnored, 0);
  ASSERT_EQ(mipeli_finish(&w, kEliminateChanged), kEliminateChanged);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), model, kEliminateChanged), "");
}

// A record push that fails ends the pass with out of memory, the matrices merged all the same:
// each copy is the other's transpose and every live column's count is its entries.
TEST_F(Eliminate, AFailedPushEndsThePassWithTheMatricesMerged) {
  const DenseLp model{{{1, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 1, 1}},
                      "EEL",
                      {2, 1, 3},
                      {1, 2, -1, 1},
                      {0, 0, 0, 0},
                      {2, 2, 2, 2},
                      1,
                      "IIII"};
  bool refused = false;
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 50);
    load_model(model);
    mippresl_free_stack(&stack());
    ASSERT_EQ(mippresl_create_stack(&stack(), 0), 1);
    stack().col_marks = mip.marks.data();
    int rc;
    {
      RefusingHeap heap(n, true);
      rc = run();
    }
    if (rc == kEliminateChanged) break;
    ASSERT_EQ(rc, kEliminateNoMemory);
    refused = true;
    const SparseMatrix *cw = lp().col_matrix, *rw = lp().row_matrix;
    int live = 0;
    for (int j = 0; j < 4; ++j) {
      if (ctx().col_status[j] < 0) continue;
      EXPECT_EQ(cw->start[j + 1] - cw->start[j], ctx().col_status[j]) << j;
      for (int p = cw->start[j]; p < cw->start[j + 1]; ++p, ++live)
        EXPECT_DOUBLE_EQ(entry(lp(), cw->index[p], j), cw->value[p]);
    }
    EXPECT_EQ(rw->start[rw->num_vectors], cw->start[cw->num_vectors]);
    EXPECT_EQ(counters().nnz, cw->start[cw->num_vectors]);
  }
  EXPECT_TRUE(refused);
}

// The record kinds on the stack, newest first.
std::vector<int> record_kinds(const PresolveStack &stack) {
  std::vector<int> kinds;
  for (int ti = stack.int_top, td = stack.double_top; ti > 0;) {
    int ni = 0, nd = 0;
    if (!mippre_record_size(stack.int_items, ti, &ni, &nd)) break;
    kinds.push_back(stack.int_items[ti - 1]);
    ti -= ni;
    td -= nd;
  }
  return kinds;
}

// x0 in two rows written through x0 + y = 4 leaves x1 + 2 x2 + 3 x3 - y = 6 with three
// single-row columns whose costs are their coefficients (x1, x2 >= 0, x3 <= 5): they merge into
// one column (two merged-column records), which ends free in the equation and is written
// through it. Every
// value of y postsolves to a point of the original with the reduced objective.
TEST_F(Eliminate, ParallelSingletonsMergeAndTheFreeResultIsWrittenThroughItsRow) {
  const DenseLp model{{{1, 1, 0, 0, 0}, {1, 0, 1, 2, 3}},
                      "EE",
                      {4, 10},
                      {1, 0, 1, 2, 3},
                      {0, 0, 0, 0, -1e30},
                      {10, 4, 1e30, 1e30, 5},
                      1,
                      "CCCCC"};
  load_model(model);
  EliminationWork &w = prepared(0);
  mipeli_gather_column(&w, 0);
  mipeli_gather_row(&w, 0, &w.pivot_row);
  const PivotVerdict v = mipeli_accept_pivot(&w, 0, 0, 1.0, false);
  ASSERT_TRUE(v.accepted);
  ASSERT_EQ(v.other_row, 1);
  const RowBuffer &b = w.pivot_row;
  ASSERT_EQ(mippresl_record_substitution(&ctx(), &stack(), 0, 10, 4,
                                         SparseVectorView{b.size(), b.cols.data(), b.values.data()},
                                         0, 1.0),
            1);
  ASSERT_EQ(mipeli_substitute_column(&w, 0, 0, 1.0, v.other_row), 1);
  ASSERT_EQ(mipeli_finish(&w, kEliminateChanged), kEliminateChanged);
  for (int j : {2, 3, 4}) EXPECT_EQ(ctx().col_status[j], -1) << j;
  EXPECT_NE(lp().row_flags[1] & kRowIgnored, 0);
  EXPECT_EQ(record_kinds(stack()), (std::vector<int>{5, 8, 8, 5}));
  for (double y = 0; y <= 4; ++y) {
    SCOPED_TRACE(y);
    std::vector<double> x(5, 0.0);
    x[1] = y;
    PresolveStack columns = stack();
    columns.orig_ncols = columns.reduced_ncols = 5;
    columns.appended_count = 0;
    ASSERT_EQ(mippre_postsolve(columns, nullptr, x.data(), x.data()), 0);
    EXPECT_EQ(mip_point_violation(model, x), "");
    EXPECT_NEAR(mip_objective(model, x), ctx().costs[1] * y + lp().obj_constant, 1e-9);
  }
}

// A set partitioning row p paired with a set packing row q that holds every other column of p
// bounds x0 through p: p answers and the pass may write x0 through it; a q that misses a column
// of p, or holds x0 itself, gives no answer.
TEST_F(Eliminate, APairedSetRowBoundsTheColumnThroughItsPartition) {
  struct Case {
    std::vector<double> q;
    bool answers;
  };
  for (const Case &c :
       {Case{{0, 1, 1, 1}, true}, Case{{0, 1, 0, 1}, false}, Case{{1, 1, 1, 0}, false}}) {
    SCOPED_TRACE(c.answers);
    //   p: x0 + x1 + x2 = 1, q, and x0 + x3 <= 1, over binaries.
    const DenseLp model{{{1, 1, 1, 0}, c.q, {1, 0, 0, 1}},
                        "ELL",
                        {1, 1, 1},
                        {-1, 2, 1, -2},
                        {0, 0, 0, 0},
                        {1, 1, 1, 1},
                        1,
                        "BBBB"};
    load_model(model);
    std::vector<int32_t> pairs(8, 0);
    pairs[0] = 1;
    pairs[1] = 2;
    ctx().int_row_pairs = pairs.data();
    lp().row_class[0] = lp().row_class[1] = kRowSetPacking;
    {
      EliminationWork &w = prepared(0);
      EXPECT_EQ(mipeli_paired_row_test(&w, 0), c.answers ? 0 : -1);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(w.col_mark[k], 0);
      work.reset();
    }
    load_model(model);
    ctx().int_row_pairs = pairs.data();
    lp().row_class[0] = lp().row_class[1] = kRowSetPacking;
    MipEliminationArgs a;
    a.mode = 0;
    const int r = run(a);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, infeasible ? -1 : r), "");
    ctx().int_row_pairs = nullptr;
  }
}

// Minimising x0 + 2 x1 with x0 only in x0 + x1 >= 3: at an optimum the row is tight, and tight
// it implies both of x0's bounds when x0 lies in [0, 10]; the row becomes the equation x0 is
// written through. With x0 in [0, 2] the tight row would pass x0's upper bound: no pivot.
TEST_F(Eliminate, ACostPushingAColumnAgainstItsOnlyRowMakesThatRowItsPivot) {
  struct Case {
    double upper;
    int test, answer;
  };
  for (const Case &c : {Case{10, kTestPivot, 2}, Case{2, kTestNothing, 1}}) {
    SCOPED_TRACE(c.upper);
    const DenseLp model{{{1, 1}, {0, 1}}, "GL", {3, 2}, {1, 2}, {0, 0}, {c.upper, 2}, 1, "CI"};
    load_model(model);
    EliminationWork &w = prepared(0);
    mipeli_gather_column(&w, 0);
    double coef = 0;
    EXPECT_EQ(mipeli_dual_row_test(&w, 0, 0, &coef), c.answer);
    EXPECT_EQ(coef, 1);
    int code = -1, pivot = -1, length = 0;
    EXPECT_EQ(mipeli_test_column(&w, 0, w.n, 20, &code, &pivot, &length), c.test);
    if (c.test == kTestPivot) {
      EXPECT_EQ(pivot, 0);
      EXPECT_EQ(code, 1);
    }
    work.reset();
    load_model(model);
    MipEliminationArgs a;
    a.mode = 0;
    const int r = run(a);
    if (c.test == kTestPivot) {
      EXPECT_EQ(ctx().col_status[0], -1);
    }
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, infeasible ? -1 : r), "");
  }
}

// x0 written through x0 + x1 = 3 leaves x1 alone in x0 + 2 x2 <= 1, now -x1 + 2 x2 <= -2, where
// x1 acts as a slack its cost drives down and the row, tight, keeps x1 >= 2 > 0 whatever x2 is:
// the row becomes an equation. With the cost of x1 negative it stays an inequality.
TEST_F(Eliminate, ASlackLikeSingletonMakesItsRowAnEquation) {
  for (double cost : {1.0, -1.0}) {
    SCOPED_TRACE(cost);
    const DenseLp model{
        {{1, 1, 0}, {1, 0, 2}}, "EL", {3, 1}, {0, cost, 1}, {0, 0, 0}, {10, 3, 2}, 1, "CCI"};
    load_model(model);
    EliminationWork &w = prepared(0);
    mipeli_gather_column(&w, 0);
    mipeli_gather_row(&w, 0, &w.pivot_row);
    const PivotVerdict v = mipeli_accept_pivot(&w, 0, 0, 1.0, false);
    ASSERT_TRUE(v.accepted);
    const RowBuffer &b = w.pivot_row;
    ASSERT_EQ(mippresl_record_substitution(
                  &ctx(), &stack(), 0, 10, 3,
                  SparseVectorView{b.size(), b.cols.data(), b.values.data()}, 0, 1.0),
              1);
    ASSERT_EQ(mipeli_substitute_column(&w, 0, 0, 1.0, v.other_row), 1);
    EXPECT_EQ(lp().row_sense[1], cost > 0 ? kSenseEqual : kSenseLess);
    ASSERT_EQ(mipeli_finish(&w, kEliminateChanged), kEliminateChanged);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, kEliminateChanged), "");
  }
}

// The range check of a two-entry pivot row and the marked rows: x + 2y = 4 with x in [0, 10]
// gives a free y the range [-3, 2] and is accepted; with x free there is no range to check; x
// in [0, 1e4] gives y a range of 5000 beyond ten times x's own. A pivot whose other column lies
// in a row marked 2 (a variable-bound row of a binary) is refused whether or not x lies in that
// row.
TEST_F(Eliminate, TwoEntryPivotRowsNeedASensibleRangeAndNoMarkedRow) {
  struct Case {
    double x_upper;
    int marked_row;  // -1: none
    bool accepted;
  };
  for (const Case &c : {Case{10, -1, true}, Case{1e30, -1, true}, Case{1e4, -1, false},
                        Case{10, 1, false}, Case{10, 2, false}}) {
    SCOPED_TRACE(std::to_string(c.x_upper) + " mark " + std::to_string(c.marked_row));
    const double x_lower = c.x_upper >= 1e30 ? -1e30 : 0;
    //   x + 2y = 4, y + z <= 3, x + y + z <= 20, x + z <= 15; y is the integer column.
    const DenseLp model{{{1, 2, 0}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}},
                        "ELLL",
                        {4, 3, 20, 15},
                        {1, 1, 1},
                        {x_lower, -1e30, 0},
                        {c.x_upper, 1e30, 1},
                        1,
                        "CIC"};
    load_model(model);
    EliminationWork &w = prepared(0);
    if (c.marked_row >= 0) w.fill.row_mark[c.marked_row] = 2;
    mipeli_gather_column(&w, 0);
    mipeli_gather_row(&w, 0, &w.pivot_row);
    EXPECT_EQ(mipeli_accept_pivot(&w, 0, 0, 1.0, false).accepted, c.accepted);
  }
}

// A random small MIP of equations and inequalities over integer columns (some wide, some
// binaries), a few entries per row.
DenseLp random_model(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-3, 3), upper(1, 4), type(0, 3), count(2, 5);
  const int n = 5, m = count(gen);
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(coef(gen));
    lp.lower.push_back(gen() % 3 == 0 ? -1 : 0);
    lp.upper.push_back(lp.lower.back() + upper(gen));
    lp.var_types += lp.lower.back() == 0 && lp.upper.back() == 1 ? 'B' : 'I';
  }
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n, 0.0);
    const int len = 2 + static_cast<int>(gen() % 3);
    for (int t = 0; t < len; ++t) {
      const int j = static_cast<int>(gen() % n);
      const int v = gen() % 3 == 0 ? coef(gen) : (gen() % 2 ? 1 : -1);
      row[j] = v == 0 ? 1 : v;
    }
    double act = 0;
    for (int j = 0; j < n; ++j)
      act += row[j] * (lp.lower[j] + double(gen() % (int(lp.upper[j] - lp.lower[j]) + 1)));
    const int t = type(gen);
    lp.types += t <= 1 ? 'E' : (t == 2 ? 'L' : 'G');
    lp.rhs.push_back(act + (t <= 1 ? 0 : (t == 2 ? gen() % 2 : -double(gen() % 2))));
    lp.a.push_back(row);
  }
  return lp;
}

// The whole pass in each mode keeps the optimum of random integer models, and every postsolved
// optimum satisfies the original model with its objective (replay of kinds 3, 4 and 5).
TEST_F(Eliminate, RandomModelsKeepTheirOptimumInEveryMode) {
  std::mt19937 gen(20261220);
  int changed = 0;
  for (int mode : {0, 1, 2}) {
    for (int trial = 0; trial < 200; ++trial) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " trial " + std::to_string(trial));
      const DenseLp model = random_model(gen);
      load_model(model);
      MipEliminationArgs a;
      a.mode = mode;
      const int r = run(a);
      ASSERT_TRUE(r == kEliminateNothing || r == kEliminateChanged) << r;
      changed += r == kEliminateChanged;
      EXPECT_EQ(mip_round_trip(ctx(), stack(), model, infeasible ? -1 : r), "");
    }
  }
  EXPECT_GT(changed, 100);
}

// A random small MIP of three integer columns and two continuous ones, each continuous column
// defined by an equation over integer columns; inequalities mix both kinds.
DenseLp random_mixed_model(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-3, 3), upper(1, 3);
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  for (int j = 0; j < 5; ++j) {
    lp.costs.push_back(coef(gen));
    const bool integer = j < 3;
    const bool wide = gen() % 2;
    lp.lower.push_back(integer ? 0 : (wide ? -50 : -2));
    lp.upper.push_back(integer ? upper(gen) : (wide ? 50 : 3));
    lp.var_types += integer ? 'I' : 'C';
  }
  for (int c = 3; c < 5; ++c) {
    std::vector<double> row(5, 0.0);
    for (int j = 0; j < 3; ++j)
      if (gen() % 2) row[j] = coef(gen);
    row[c] = gen() % 3 == 0 ? 2 : (gen() % 2 ? 1 : -1);
    lp.a.push_back(row);
    lp.types += 'E';
    lp.rhs.push_back(coef(gen));
  }
  const int inequalities = 1 + static_cast<int>(gen() % 3);
  for (int i = 0; i < inequalities; ++i) {
    std::vector<double> row(5, 0.0);
    for (int j = 0; j < 5; ++j)
      if (gen() % 2) row[j] = coef(gen);
    lp.a.push_back(row);
    lp.types += gen() % 2 ? 'L' : 'G';
    lp.rhs.push_back(coef(gen) + (lp.types.back() == 'L' ? 4 : -4));
  }
  return lp;
}

// Per row of `lp`, the continuous column it defines (an equation whose only continuous column
// it is, each column once), or -1; false when a continuous column with a range has no row.
bool defining_rows(const DenseLp &lp, const std::vector<int> &live, std::vector<int> *defined) {
  const int n = static_cast<int>(lp.costs.size());
  defined->assign(lp.a.size(), -1);
  std::vector<bool> has(n, false);
  for (size_t i = 0; i < lp.a.size(); ++i) {
    if (lp.types[i] != 'E') continue;
    int only = -1, count = 0;
    for (int j : live)
      if (lp.var_types[j] == 'C' && lp.a[i][j] != 0) only = j, ++count;
    if (count == 1 && !has[only]) (*defined)[i] = only, has[only] = true;
  }
  for (int j : live)
    if (lp.var_types[j] == 'C' && !has[j]) return false;
  return true;
}

// The same model minimising sense times its objective.
DenseLp minimising(DenseLp lp) {
  for (double &c : lp.costs) c *= lp.sense;
  lp.sense = 1;
  return lp;
}

// Continuous columns substituted out, or written through their equations, keep the optimum of
// mixed models: the reduced model is solved by enumerating its integer columns (each continuous
// column it keeps follows from an equation), and its optimum, postsolved, satisfies the
// original with the original's optimal objective.
TEST_F(Eliminate, RandomMixedModelsKeepTheirOptimum) {
  std::mt19937 gen(20261221);
  int checked = 0, changed = 0;
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const DenseLp model = random_mixed_model(gen);
    std::vector<int> defined, integers = {0, 1, 2}, all = {0, 1, 2, 3, 4};
    ASSERT_TRUE(defining_rows(model, all, &defined));
    std::vector<double> best;
    const double optimum = defined_minimum(minimising(model), defined, integers, 0, &best);
    load_model(model);
    MipEliminationArgs a;
    a.mode = static_cast<int>(trial % 3);
    const int r = run(a);
    ASSERT_TRUE(r == kEliminateNothing || r == kEliminateChanged) << r;
    if (infeasible) {
      EXPECT_TRUE(std::isinf(optimum)) << "infeasible claimed";
      continue;
    }
    changed += r == kEliminateChanged;
    double constant = 0;
    const DenseLp reduced = reduced_dense_model(ctx(), model, &constant);
    std::vector<int> live, live_integers;
    for (int j = 0; j < 5; ++j) {
      if (ctx().col_status[j] < 0) continue;
      live.push_back(j);
      if (j < 3) live_integers.push_back(j);
    }
    if (!defining_rows(reduced, live, &defined)) continue;
    ++checked;
    std::vector<double> point;
    const double found = defined_minimum(minimising(reduced), defined, live_integers,
                                         reduced.sense * constant, &point);
    if (std::isinf(optimum)) {
      EXPECT_TRUE(std::isinf(found));
      continue;
    }
    ASSERT_NEAR(found, optimum, 1e-6);
    ASSERT_EQ(replay_mip_records(stack(), &point), "");
    EXPECT_EQ(mip_point_violation(model, point, 1e-6), "");
    EXPECT_NEAR(model.sense * mip_objective(model, point), optimum, 1e-6);
  }
  EXPECT_GT(checked, 200) << checked;
  EXPECT_GT(changed, 100);
}

}  // namespace
