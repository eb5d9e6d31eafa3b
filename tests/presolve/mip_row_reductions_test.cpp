// The row pass of the MIP presolve: infeasible, empty and redundant rows, rows of one column
// turned into bounds, forcing rows visited again, the bounds-only mode, the closing bulk
// substitution of two-entry set partitioning equations, and the memo of undecided rows; random
// small MIPs reduced by the pass (with the column pass) keep their optimum and postsolve
// feasibly.
#include "mippresolve/mip_row_reductions.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_column_pass.h"
#include "presolve/lp_presolve.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"
#include "tests/presolve/random_small_mip.h"

namespace {

constexpr int kElimination = 0x10;

struct RowPass : DenseMipWork {
  int run(int level = kElimination, int reverse = 0) {
    MipRowPassRequest request;
    request.level = level;
    request.reverse = reverse;
    request.all_doubletons = all_doubletons;
    request.iwork = work.data();
    request.iwork_size = static_cast<int>(work.size());
    request.fill_room = fill_room;
    request.memo = memo;
    return mippre_row_reductions(&ctx(), &stack(), nullptr, &counters(), request);
  }
  void load_model(const DenseLp &lp) {
    fresh();
    load(lp);
    lp_col_classes();
    work.assign(3 * lp.costs.size() + lp.a.size() + 1, 0);
  }
  void lp_col_classes() { lp().col_class.assign(dense().costs.size() + 1, 1); }
  bool row_live(int i) { return (lp().row_flags[i] & kRowIgnored) == 0; }
  std::vector<int> work;
  int all_doubletons = 0;
  int fill_room = 100;
  std::vector<MipRowMemo> *memo = nullptr;
};

TEST_F(RowPass, RowsAreDecidedFromTheirActivity) {
  struct Case {
    std::string name;
    DenseLp lp;
    int result;
    bool row0_live;
    double lower0, upper0;  // column 0's bounds afterwards (when it stays)
    bool col0_removed;
  };
  const std::vector<Case> cases = {
      {"2x + 3y <= 10 over [0, 1] is redundant",
       {{{2, 3}}, "L", {10}, {1, 1}, {0, 0}, {1, 1}, 1, "II"},
       1,
       false,
       0,
       1,
       false},
      {"2x + 3y <= 10 over [0, 3] x [0, 2] stays",
       {{{2, 3}}, "L", {10}, {1, 1}, {0, 0}, {3, 2}, 1, "II"},
       0,
       true,
       0,
       3,
       false},
      {"x <= 7 with x in [0, 5] goes without a bound change",
       {{{1, 0}, {1, 1}, {1, -1}}, "LLG", {7, 8, -3}, {1, 1}, {0, 0}, {5, 5}, 1, "II"},
       1,
       false,
       0,
       5,
       false},
      {"-x <= -2.5 raises an integer lower bound to 3",
       {{{-1, 0}, {1, 1}, {1, -1}}, "LLG", {-2.5, 11, -5}, {1, 1}, {0, 0}, {10, 10}, 1, "II"},
       1,
       false,
       3,
       10,
       false},
      {"2x = 4 fixes an integer x at 2 and removes it",
       {{{2, 0}, {1, 1}}, "EL", {4, 8}, {1, 1}, {0, 0}, {5, 5}, 1, "II"},
       2,
       false,
       2,
       2,
       true},
      {"an empty G row with rhs 0 goes",
       {{{0, 0}, {1, 1}}, "GL", {0, 8}, {1, 1}, {0, 0}, {5, 5}, 1, "II"},
       1,
       false,
       0,
       5,
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(c.lp);
    const int result = run();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(row_live(0), c.row0_live);
    EXPECT_EQ(ctx().col_status[0] < 0, c.col0_removed);
    if (!c.col0_removed) {
      EXPECT_DOUBLE_EQ(ctx().lower[0], c.lower0);
      EXPECT_DOUBLE_EQ(ctx().upper[0], c.upper0);
    }
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.lp, result), "");
  }
}

TEST_F(RowPass, RowsThatCannotHoldAreInfeasible) {
  const std::vector<DenseLp> cases = {
      {{{2, 0}, {1, 1}}, "EL", {3, 8}, {1, 1}, {0, 0}, {5, 5}, 1, "II"},    // 2x = 3, x integer
      {{{1, 1}}, "G", {11}, {1, 1}, {0, 0}, {5, 5}, 1, "II"},               // at most 10
      {{{0, 0}, {1, 1}}, "EL", {1, 8}, {1, 1}, {0, 0}, {5, 5}, 1, "II"},    // empty, rhs 1
      {{{-1, 0}, {1, 1}}, "LL", {-6, 8}, {1, 1}, {0, 0}, {5, 5}, 1, "II"},  // x >= 6 in [0, 5]
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    load_model(cases[k]);
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), cases[k], -1), "");
  }
}

// x + y <= 0 over [0, 1] forces both columns to 0; the row, then empty, goes in the same sweep.
TEST_F(RowPass, AForcingRowIsVisitedAgainAndGoes) {
  const DenseLp model{
      {{1, 1, 0}, {1, 1, 1}}, "LL", {0, 2}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "III"};
  for (int reverse : {0, 1}) {
    load_model(model);
    const int result = run(kElimination, reverse);
    EXPECT_EQ(result, 2);
    EXPECT_FALSE(row_live(0));
    EXPECT_LT(ctx().col_status[0], 0);
    EXPECT_LT(ctx().col_status[1], 0);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
}

// Probing's mode: the bounds a singleton row moves go to the arrays too, and no two-entry
// equation is eliminated.
TEST_F(RowPass, BoundsOnlyWritesTheMovedBoundsAndEliminatesNothing) {
  const DenseLp model{{{1, 0, 0}, {1, 1, 0}, {0, 1, 1}},
                      "LEL",
                      {3, 4, 9},
                      {1, 1, 1},
                      {0, 0, 0},
                      {10, 10, 10},
                      1,
                      "CCC"};
  load_model(model);
  all_doubletons = 1;
  std::vector<double> lower(3, -99), upper(3, -99);
  MipRowPassRequest request;
  request.level = kElimination;
  request.bounds_only = 1;
  request.all_doubletons = 1;
  request.new_lower = lower.data();
  request.new_upper = upper.data();
  request.iwork = work.data();
  request.iwork_size = static_cast<int>(work.size());
  request.fill_room = 100;
  EXPECT_EQ(mippre_row_reductions(&ctx(), &stack(), nullptr, &counters(), request), 1);
  EXPECT_DOUBLE_EQ(upper[0], 3);
  EXPECT_DOUBLE_EQ(lower[0], 0);
  EXPECT_DOUBLE_EQ(upper[1], -99) << "column 1 kept its bounds";
  EXPECT_TRUE(row_live(1)) << "the equation x0 + x1 = 4 stays";
  EXPECT_EQ(ctx().col_status[1], 2);
  load_model(model);
  all_doubletons = 1;
  EXPECT_EQ(run(), 2) << "outside that mode the equation goes to the doubleton reduction";
  EXPECT_FALSE(row_live(1));
}

// A sweep that changes nothing ends with the bulk substitution of the two-entry set partitioning
// equations, when there are at least three of them and the elimination bit is set. (Each column
// of a pair lies in three rows or more and no other row holds both, so the doubleton reduction
// leaves the pairs in the sweep.)
TEST_F(RowPass, AQuietSweepSubstitutesTheSetPartitioningPairs) {
  //   x0 + x1 = 1, x1 + x2 = 1, x2 + x3 = 1, and x_j + x4 <= 1, x_j + x5 <= 1 for j = 0 .. 3.
  DenseLp model;
  model.a = {{1, 1, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0}, {0, 0, 1, 1, 0, 0}};
  model.types = "EEE";
  model.rhs = {1, 1, 1};
  for (int j = 0; j < 4; ++j) {
    for (int k : {4, 5}) {
      std::vector<double> row(6, 0.0);
      row[j] = row[k] = 1;
      model.a.push_back(row);
      model.types += 'L';
      model.rhs.push_back(1);
    }
  }
  model.costs = {3, -1, 2, 1, -2, -1};
  model.lower.assign(6, 0);
  model.upper.assign(6, 1);
  model.var_types = "BBBBBB";
  struct Case {
    int packing_rows;  // rows 0 .. packing_rows - 1 get class 3
    int level;
    int result;
  };
  for (const Case &c : {Case{3, kElimination, 2}, Case{2, kElimination, 0}, Case{3, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.packing_rows << " rows, level " << c.level);
    load_model(model);
    for (int i = 0; i < c.packing_rows; ++i) lp().row_class[i] = kRowSetPacking;
    const int result = run(c.level);
    EXPECT_EQ(result, c.result);
    const int live = row_live(0) + row_live(1) + row_live(2);
    EXPECT_EQ(live, c.result == 2 ? 1 : 3);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
}

// The secondary loop's pair step lists the two-entry set partitioning equations only with the
// elimination bit; one or two of them go to the doubleton reduction.
TEST_F(RowPass, ThePairStepNeedsTheEliminationBit) {
  //   x0 + x1 = 1 (class 3), x0 + x2 <= 1, x1 + x2 <= 1 over binaries.
  const DenseLp model{{{1, 1, 0}, {1, 0, 1}, {0, 1, 1}},
                      "ELL",
                      {1, 1, 1},
                      {2, -1, -1},
                      {0, 0, 0},
                      {1, 1, 1},
                      1,
                      "BBB"};
  for (int level : {0x80, 0x90}) {
    SCOPED_TRACE(level);
    load_model(model);
    lp().row_class[0] = kRowSetPacking;
    MipRowPassRequest request;
    request.level = level;
    request.iwork = work.data();
    request.iwork_size = static_cast<int>(work.size());
    request.fill_room = 100;
    const int result = mippre_pair_equations(&ctx(), &stack(), nullptr, &counters(), request);
    EXPECT_EQ(result, level & kElimination ? 1 : 0);
    EXPECT_EQ(row_live(0), (level & kElimination) == 0);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
}

// A random pure integer MIP of a few short rows, general integers and binaries, either sense.
DenseLp random_mip(std::mt19937 &gen) {
  return random_small_mip(gen, {.low_lower = -1, .binaries = false});
}

// Row and column passes in turn until neither changes anything (or a final result).
int reduce(RowPass &t) {
  int outcome = kPassNoChange;
  for (int sweep = 0; sweep < 50; ++sweep) {
    const int rows = t.run(kElimination, sweep % 2);
    if (rows < 0 || rows > 2) return rows;
    const int cols =
        mippre_singleton_columns(&t.ctx(), &t.stack(), nullptr, &t.counters(), 1, nullptr,
                                 static_cast<int>(t.work.size()), t.work.data());
    if (cols < 0 || cols > 2) return cols;
    if (rows == 0 && cols == 0) return outcome;
    outcome = std::max({outcome, rows, cols});
  }
  return outcome;
}

TEST_F(RowPass, RandomSmallMipsKeepTheirOptimum) {
  std::mt19937 gen(20261220);
  int reduced = 0, infeasible = 0;
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_mip(gen);
    load_model(model);
    all_doubletons = trial % 2;
    for (int i = 0; i < static_cast<int>(model.a.size()); ++i)
      if (trial % 3 == 0) lp().row_class[i] = kRowSetPacking;
    std::vector<MipRowMemo> rows_memo;
    memo = trial % 4 < 2 ? &rows_memo : nullptr;
    const int result = reduce(*this);
    memo = nullptr;
    if (result == kPassUnbounded) continue;
    ASSERT_TRUE(result >= -1 && result <= 2) << result;
    reduced += result > 0;
    infeasible += result == -1;
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
  EXPECT_GT(reduced, 100);
  EXPECT_GT(infeasible, 0);
}

// The memo only saves visits: with it and without it the sweeps end in the same model.
TEST_F(RowPass, TheMemoKeepsTheOutcome) {
  std::mt19937 gen(5);
  for (int trial = 0; trial < 100; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_mip(gen);
    std::vector<int> results[2];
    std::vector<double> bounds[2];
    for (int with_memo = 0; with_memo < 2; ++with_memo) {
      load_model(model);
      std::vector<MipRowMemo> rows_memo;
      memo = with_memo ? &rows_memo : nullptr;
      results[with_memo].push_back(reduce(*this));
      memo = nullptr;
      results[with_memo].push_back(counters().rows);
      results[with_memo].push_back(counters().cols);
      results[with_memo].push_back(stack().int_top);
      for (int j = 0; j < 5; ++j) {
        bounds[with_memo].push_back(ctx().lower[j]);
        bounds[with_memo].push_back(ctx().upper[j]);
      }
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(bounds[0], bounds[1]);
  }
}

}  // namespace
