// The elimination pass of the LP presolve on small LPs worked out by hand: one-column equations
// that fix their column, free and doubleton columns substituted out with their records, refused
// substitutions, the fill allowance and the free room of the matrix, and failed pushes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "presolve/lp_pass_support.h"
#include "presolve/lp_passes.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/stack_records.h"
#include "tests/presolve/work_copy.h"
#include "tests/support/model_fixture.h"
#include "tests/support/test_heap.h"

namespace {

constexpr double kInf = 1e30;
using Kinds = std::vector<int>;

struct Elimination : ModelFixture {
  void TearDown() override {
    work.reset();
    ModelFixture::TearDown();
  }
  void load(const DenseLp &lp, int extra_nz = 10) {
    work.reset();
    fresh();
    load_dense_lp(model, lp);
    work = std::make_unique<WorkCopy>();
    work->build(model, extra_nz);
  }
  LpPresolveContext *ctx() { return &work->ctx; }
  PresolveCounters *counters() { return &work->counters; }
  Kinds kinds() const { return record_kinds(work->stack); }
  int run(int restricted, int fill_limit = 1000) {
    infeasible = -1;
    return geneli_elimination_pass(ctx(), counters(), restricted, fill_limit, &infeasible);
  }
  // The statuses of the live columns add up to the entries of the column-wise copy, which fit
  // its capacity, and every live row's sums agree with a recomputation.
  void expect_consistent() {
    const SparseMatrix *cw = ctx()->lp.col_matrix;
    const int n = ctx()->lp.col_count;
    int total = 0;
    for (int j = 0; j < n; ++j)
      if (ctx()->col_status[j] >= 0) {
        int live = 0;
        lp_pass::for_column(ctx(), j, [&](int, double) { ++live; });
        EXPECT_EQ(ctx()->col_status[j], live) << "column " << j;
        total += live;
      }
    EXPECT_LE(cw->start[n], cw->nz_capacity);
    EXPECT_EQ(counters()->nnz, cw->start[n]);
    EXPECT_LE(total, cw->start[n]);
    BbLpData &lp = ctx()->lp;
    for (int i = 0; i < lp.row_count; ++i) {
      if (lp_pass::row_dead(ctx(), i) || (lp.row_flags[i] & kRowStale)) continue;
      const double smin = lp.min_residual[i], smax = lp.max_residual[i];
      const int terms = lp.term_count[i];
      lp_pass::recompute_row(ctx(), i);
      EXPECT_EQ(terms, lp.term_count[i]) << "row " << i;
      EXPECT_NEAR(smin, lp.min_residual[i], 1e-9) << "row " << i;
      EXPECT_NEAR(smax, lp.max_residual[i], 1e-9) << "row " << i;
    }
  }
  std::unique_ptr<WorkCopy> work;
  int infeasible = -1;
};

TEST_F(Elimination, OneColumnEquationFixesItsColumn) {
  struct Case {
    const char *name;
    double upper;
    int infeasible;
    double value;
  };
  // 2x = 7 with feastol 1e-7.
  const Case cases[] = {
      {"x in [0, 4]", 4, 0, 3.5},
      {"x in [0, 3.4999999]: clamped", 3.4999999, 0, 3.4999999},
      {"x in [0, 3]", 3, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load({{{2, 0}, {0, 1}}, "EL", {7, 5}, {1, 1}, {0, 0}, {c.upper, 10}});
    const int rc = run(1);
    EXPECT_EQ(infeasible, c.infeasible);
    if (c.infeasible) continue;
    EXPECT_EQ(rc, kPassChanged);
    EXPECT_EQ(kinds(), (Kinds{kRecColumnAtValue, kRecRowRemoved}));
    EXPECT_EQ(ctx()->col_status[0], -1);
    EXPECT_EQ(ctx()->lower[0], c.value);
    EXPECT_EQ(ctx()->upper[0], c.value);
    EXPECT_TRUE(lp_pass::row_dead(ctx(), 0));
  }
}

TEST_F(Elimination, FreeOneEntryColumnGoesWithItsEquation) {
  // x + y + z = 4 with x free of cost 2 (its only row); y + z <= 10.
  load({{{1, 1, 1}, {0, 1, 1}}, "EL", {4, 10}, {2, 1, 1}, {-kInf, 0, 0}, {kInf, 10, 10}});
  const int cols = counters()->cols, rows = counters()->rows;
  EXPECT_EQ(run(1), kPassChanged);
  EXPECT_EQ(infeasible, 0);
  EXPECT_EQ(kinds(), (Kinds{kRecElimination, kRecRowRemoved}));
  EXPECT_DOUBLE_EQ(ctx()->lp.obj_constant, 8);
  EXPECT_DOUBLE_EQ(ctx()->costs[1], -1);
  EXPECT_DOUBLE_EQ(ctx()->costs[2], -1);
  EXPECT_EQ(ctx()->col_status[0], -1);
  EXPECT_EQ(counters()->cols, cols - 1);
  EXPECT_EQ(counters()->rows, rows - 1);
  expect_consistent();
}

TEST_F(Elimination, DoubletonCarriesTheBoundsOver) {
  struct Case {
    const char *name;
    double upper_y;
    Kinds kinds;
    double lower, upper;
  };
  // x + 2y = 4, x in [0, 2], y in [0, upper_y] and in a second row.
  const Case cases[] = {
      {"y in [0, 10]", 10, {kRecElimination, kRecRowRemoved}, 1, 2},
      {"y in [0, 1]: bounds meet", 1, {kRecElimination, kRecRowRemoved, kRecColumnAtValue}, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load({{{1, 2, 0}, {0, 1, 1}}, "EL", {4, 10}, {1, 1, 1}, {0, 0, 0}, {2, c.upper_y, 10}});
    EXPECT_EQ(run(1), kPassChanged);
    EXPECT_EQ(kinds(), c.kinds);
    EXPECT_EQ(ctx()->col_status[0], -1);
    EXPECT_DOUBLE_EQ(ctx()->lower[1], c.lower);
    EXPECT_DOUBLE_EQ(ctx()->upper[1], c.upper);
    expect_consistent();
  }
}

TEST_F(Elimination, ADoubletonSubstitutesItsFirstColumnWhateverTheMultiplier) {
  struct Case {
    const char *name;
    bool x_first;
    double merged;        // the coefficient of the column that stays in the second row
    double lower, upper;  // its bounds
  };
  // 0.05x + y = 1, x in [0, 100], y in [0, 10], both in x + 3y <= 50. Substituting x multiplies
  // y's entries by 20 (3 - 20 * 1 in the second row), substituting y multiplies x's by 0.05
  // (1 - 0.05 * 3): the same merged column up to the factor -20, so the first column of the row
  // goes either way and its bounds move to the other (x in [0, 100] gives y in [-4, 1], y in
  // [0, 10] gives x in [-180, 20]).
  const Case cases[] = {
      {"x first: y stays", true, 3 - 20 * 1.0, 0, 1},
      {"y first: x stays", false, 1 - 0.05 * 3, 0, 20},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp x_first{{{0.05, 1}, {1, 3}}, "EL", {1, 50}, {1, 1}, {0, 0}, {100, 10}};
    const DenseLp y_first{{{1, 0.05}, {3, 1}}, "EL", {1, 50}, {1, 1}, {0, 0}, {10, 100}};
    load(c.x_first ? x_first : y_first);
    EXPECT_EQ(run(1), kPassChanged);
    EXPECT_EQ(ctx()->col_status[0], -1);
    ASSERT_GE(ctx()->col_status[1], 0);
    EXPECT_DOUBLE_EQ(ctx()->lower[1], c.lower);
    EXPECT_DOUBLE_EQ(ctx()->upper[1], c.upper);
    double in_second_row = 0.0;
    lp_pass::for_column(ctx(), 1, [&](int row, double value) {
      if (row == 1) in_second_row = value;
    });
    EXPECT_DOUBLE_EQ(in_second_row, c.merged);
    expect_consistent();
  }
}

TEST_F(Elimination, ALongerRowRefusesAPivotThatWouldMultiplyTheRowByMoreThanTen) {
  struct Case {
    const char *name;
    double pivot;
    bool eliminated;
  };
  // x free in pivot*x + y + z = 1 and in x + 3y + z <= 50, y and z in [0, 10]: substituting x
  // puts y and z into the second row multiplied by 1 / pivot.
  const Case cases[] = {
      {"multiplier 20: refused", 0.05, false},
      {"multiplier 2", 0.5, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load({{{c.pivot, 1, 1}, {1, 3, 1}}, "EL", {1, 50}, {1, 1, 1}, {-kInf, 0, 0}, {kInf, 10, 10}});
    EXPECT_EQ(run(0), c.eliminated ? kPassChanged : kPassNoChange);
    EXPECT_EQ(ctx()->col_status[0] < 0, c.eliminated);
    expect_consistent();
  }
}

TEST_F(Elimination, PivotIsTheShortestRowThenTheLargestCoefficient) {
  struct Case {
    const char *name;
    double coef;   // x's coefficient in row 1
    double extra;  // a fourth term in row 1 when nonzero
    int pivot;
  };
  // x free in x + y + z = 1 (row 0) and coef*x + w + v (+ extra*u) = 2 (row 1).
  const Case cases[] = {
      {"larger coefficient", 3, 0, 1},
      {"equal: the earlier row", 1, 0, 0},
      {"smaller coefficient", 0.5, 0, 0},
      {"fewer terms first", 3, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load({{{1, 1, 1, 0, 0, 0}, {c.coef, 0, 0, 1, 1, c.extra}},
          "EE",
          {1, 2},
          {1, 0, 0, 0, 0, 0},
          {-kInf, 0, 0, 0, 0, 0},
          {kInf, 1, 1, 1, 1, 1}});
    EXPECT_EQ(run(0), kPassChanged);
    const auto recs = stack_records(work->stack);
    ASSERT_FALSE(recs.empty());
    ASSERT_EQ(recs[0].kind, kRecElimination);
    EXPECT_EQ(recs[0].ints[recs[0].ints.size() - 2], c.pivot);
    expect_consistent();
  }
}

TEST_F(Elimination, AColumnLongerThanTheFirstAllowanceIsTakenOnceItGrows) {
  // x free and every column in three rows or more: no column is a candidate at the first length
  // allowance (2), so the pass must go on to the next one. x + y + z = 6, x + 2y + z = 8,
  // x + y + 3z = 10 and y + z <= 20 + k (k = 0..4; eight rows, so that the allowance grows step
  // by step) with y, z in [0, 10]: x goes through row 0.
  DenseLp lp{{{1, 1, 1}, {1, 2, 1}, {1, 1, 3}},
             "EEE",
             {6, 8, 10},
             {1, 1, 1},
             {-kInf, 0, 0},
             {kInf, 10, 10}};
  for (int k = 0; k < 5; ++k) {
    lp.a.push_back({0, 1, 1});
    lp.types += 'L';
    lp.rhs.push_back(20 + k);
  }
  load(lp);
  EXPECT_EQ(run(0), kPassChanged);
  const auto recs = stack_records(work->stack);
  ASSERT_FALSE(recs.empty());
  EXPECT_EQ(recs[0].kind, kRecElimination);
  EXPECT_EQ(ctx()->col_status[0], -1);
  expect_consistent();
}

TEST_F(Elimination, FixedColumnMovesTheSumsOfItsFillRows) {
  // x free: x + y = 1, x + 2y = 3, x + z + t + q = 5. x goes through row 0, which leaves y = 2
  // in row 1 and gives y a new entry in row 2; fixing y must move row 2's sums too.
  load({{{1, 1, 0, 0, 0}, {1, 2, 0, 0, 0}, {1, 0, 1, 1, 1}},
        "EEE",
        {1, 3, 5},
        {0, 0, 0, 0, 0},
        {-kInf, 0, 0, 0, 0},
        {kInf, 10, 10, 10, 10}});
  EXPECT_EQ(run(1), kPassChanged);
  EXPECT_EQ(kinds(), (Kinds{kRecElimination, kRecRowRemoved, kRecColumnAtValue, kRecRowRemoved}));
  EXPECT_EQ(ctx()->lower[1], 2);
  EXPECT_FALSE(lp_pass::row_dead(ctx(), 2));
  EXPECT_DOUBLE_EQ(ctx()->rhs[2], 6);
  expect_consistent();
}

TEST_F(Elimination, FullMatrixChangesNothing) {
  load({{{1, 1, 1}, {0, 1, 1}}, "EL", {4, 10}, {2, 1, 1}, {-kInf, 0, 0}, {kInf, 10, 10}}, 0);
  const SparseMatrix *cw = ctx()->lp.col_matrix;
  ASSERT_EQ(cw->start[3], cw->nz_capacity);
  EXPECT_EQ(run(1), kPassNoChange);
  EXPECT_TRUE(kinds().empty());
}

TEST_F(Elimination, NearCancellationIsRefused) {
  struct Case {
    const char *name;
    double coef;
    int result;
  };
  // x free in x + y = 1 and x + coef*y + z = 3: substituting x leaves (coef - 1) y in row 1.
  const Case cases[] = {
      {"coefficient 5e-8 left", 1 + 5e-8, kPassNoChange},
      {"coefficient 5e-3 left", 1 + 5e-3, kPassChanged},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load({{{1, 1, 0}, {1, c.coef, 1}}, "EE", {1, 3}, {0, 0, 0}, {-kInf, 0, 0}, {kInf, 10, 10}});
    EXPECT_EQ(run(0), c.result);
    EXPECT_EQ(ctx()->col_status[0] < 0, c.result == kPassChanged);
    expect_consistent();
  }
}

// One free column j in four equations of nine terms each, the other columns each in one row:
// substituting j through any row adds 3 x 8 entries and removes 12 (net 12). Twelve rows
// x_k <= 1 of columns of their own make the model large enough for the length allowance to
// reach j's four entries.
DenseLp dense_rows() {
  const int others = 8, rows = 4, padding = 12;
  const int n = 1 + rows * others + padding, m = rows + padding;
  DenseLp lp;
  lp.types = std::string(rows, 'E') + std::string(padding, 'L');
  lp.rhs.assign(m, 1);
  lp.costs.assign(n, 1);
  lp.lower.assign(n, 0);
  lp.upper.assign(n, 1);
  lp.lower[0] = -kInf;
  lp.upper[0] = kInf;
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n, 0.0);
    if (i < rows) {
      row[0] = 1;
      for (int k = 0; k < others; ++k) row[1 + i * others + k] = 1 + k;
    } else {
      row[1 + rows * others + (i - rows)] = 1;
    }
    lp.a.push_back(row);
  }
  return lp;
}

TEST_F(Elimination, FillStaysWithinTheLimitAndTheFreeRoom) {
  struct Case {
    const char *name;
    int fill_limit, extra_nz;
    bool eliminated;
  };
  const Case cases[] = {
      {"fill limit 1000, room 100", 1000, 100, true},
      {"fill limit 5", 5, 100, false},
      {"room for 10 entries", 1000, 10, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load(dense_rows(), c.extra_nz);
    const int nnz = counters()->nnz;
    const int rc = run(0, c.fill_limit);
    EXPECT_EQ(ctx()->col_status[0] < 0, c.eliminated);
    EXPECT_EQ(rc, c.eliminated ? kPassChanged : kPassNoChange);
    if (c.eliminated) {
      EXPECT_EQ(counters()->nnz, nnz + 12);
      expect_consistent();
    }
  }
}

TEST_F(Elimination, FailedPushIsOutOfMemory) {
  struct Case {
    const char *name;
    DenseLp lp;
    int restricted;
  };
  const Case cases[] = {
      {"fixing", {{{2, 0}, {0, 1}}, "EL", {7, 5}, {1, 1}, {0, 0}, {4, 10}}, 1},
      {"free column",
       {{{1, 1, 1}, {0, 1, 1}}, "EL", {4, 10}, {2, 1, 1}, {-kInf, 0, 0}, {kInf, 10, 10}},
       1},
      {"doubleton", {{{1, 2, 0}, {0, 1, 1}}, "EL", {4, 10}, {1, 1, 1}, {0, 0, 0}, {2, 1, 10}}, 1},
      {"dense rows", dense_rows(), 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Refuse every request from the n-th on, with an empty stack that each record must grow: a
    // run either goes through or says the memory ran out, never "nothing done".
    bool refused = false;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(n);
      ASSERT_LT(n, 50);
      load(c.lp, 100);
      mippresl_free_stack(&work->stack);
      ASSERT_EQ(mippresl_create_stack(&work->stack, 0), 1);
      int rc;
      {
        RefusingHeap heap(n, true);
        rc = run(c.restricted);
      }
      if (rc == kPassChanged) break;
      EXPECT_EQ(rc, kPassNoMemory);
      refused = true;
    }
    EXPECT_TRUE(refused);
  }
}

}  // namespace
