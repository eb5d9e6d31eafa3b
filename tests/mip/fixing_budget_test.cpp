// The fix-and-solve heuristic's services around its sub-MIP: the base budget (the worked small
// example, through the solve's own record too, and a model without rows or cuts); the exclusion
// cut over a table of fixings and, on random fixings of small models with a set-packing row,
// against enumeration: a point of the saved box that meets the packing row violates the cut
// exactly when it lies in the fixed neighbourhood; the rearrangement for a column fixed inside
// its range; and the two release steps.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "mip/context/work_clock.h"
#include "mip/heuristics/fixing_budget.h"
#include "mip/heuristics/heuristic_budget.h"
#include "mip/propagation/probe_closure.h"
#include "tests/mip/tree_fixture.h"

namespace {

TEST(FixingBudgetTest, WorkedExampleAndNoRowsNorCuts) {
  // T = 0.5 s, S = 0.2 s, 50 rows, 80 columns, 30 integers, no cuts, level 1: 350 + 70.
  HeuristicBudgetInput in;
  in.root_time = 0.5;
  in.presolve_time = 0.2;
  in.rows = 50;
  in.cols = 80;
  in.num_int = 30;
  in.heu_level = 1;
  EXPECT_DOUBLE_EQ(bnbheu_budget_hundredths(in), 420);
  // No rows and no cuts below the small-model room: 50 hundredths, tripled, times the largest
  // factor instead of a division by zero.
  HeuristicBudgetInput empty;
  empty.cols = empty.num_int = 10;
  empty.extra_row_count = 10;
  empty.max_root_cuts = 100;
  EXPECT_DOUBLE_EQ(bnbheu_budget_hundredths(empty), 450);
}

struct FixingBudget : TreeFixture {
  void make(const DenseLp &lp) {
    fresh();
    build(lp, 16);
    classify_rows();
    ctx.settings.feas_tol = 1e-6;
    ctx.settings.inttol = 1e-6;
    // The structure list: every row, none holding every integer column.
    ctx.branch.special_rows.clear();
    for (int r = 0; r < ctx.lpdata.row_count; ++r) ctx.branch.special_rows.push_back(r);
    ctx.branch.special_rows_pack_first = 0;
  }
  int pos(int j) const { return int_pos(j); }
  void fix(int j, int v) { bandb_set_int_bounds(&ctx, pos(j), v, v); }
  void save() {
    saved_lb = ctx.ipdata.int_lower;
    saved_ub = ctx.ipdata.int_upper;
  }
  struct Cut {
    int count = -1;
    double rhs = 0;
    std::vector<int> cols;
    std::vector<double> coefs;
  };
  Cut build_cut() {
    Cut c;
    const int n = ctx.lpdata.col_count;
    c.cols.assign(n, -1);
    c.coefs.assign(n, 0);
    bnbheu_build_fixing_exclusion_cut(&ctx, &c.rhs, ctx.ipdata.int_lower.data(),
                                      ctx.ipdata.int_upper.data(), saved_lb.data(), saved_ub.data(),
                                      &c.count, c.coefs.data(), c.cols.data());
    c.cols.resize(std::max(c.count, 0));
    c.coefs.resize(std::max(c.count, 0));
    return c;
  }
  std::vector<int> saved_lb, saved_ub;
};

TEST_F(FixingBudget, TimeFactorReadsTheSolve) {
  // One row, three columns, no cuts: the worked example's arithmetic with a root of T = 0.5 s
  // on the work clock (4.2 s with a presolve of 0.2 s), 700 T + 100 S + 50 hundredths for the
  // presolve's S seconds there. The wall times the solve measured count for nothing.
  make(DenseLp{{{1, 1, 1}}, "L", {1}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"});
  ctx.relax.root_simplex_iterations = static_cast<int>(bnbwork_iterations_of(&ctx, 0.5));
  const double t = bnbwork_root_seconds(&ctx);
  ASSERT_NEAR(t, 0.5, 1e-3);
  ctx.relax.root_relax_time = PackedTimeStamp{7, 0};
  ctx.stats.presolve_time = PackedTimeStamp{3, 0};
  ctx.settings.heu_level = 1;
  double budget = 0;
  bnbheu_time_factor(&ctx, &budget);
  EXPECT_NEAR(budget, (700 * t + 100 * bnbwork_presolve_seconds(&ctx) + 50) / 100, 1e-12);
  ctx.relax.root_simplex_iterations = 0;
  bnbheu_time_factor(&ctx, &budget);
  EXPECT_GE(budget, 0.1);
}

// Columns: three binaries a, b, c and a general integer g in [0, 7]; no row binds them together.
const DenseLp kFree{{{1, 1, 1, 1}}, "L",          {100}, {1, 1, 1, 1},
                    {0, 0, 0, 0},   {1, 1, 1, 7}, 1,     "BBBI"};

TEST_F(FixingBudget, ExclusionCutTable) {
  struct Case {
    const char *name;
    std::vector<std::pair<int, std::pair<int, int>>> bounds;  // column -> new [lo, up]
    int count;
    double rhs;
    std::vector<int> cols;
    std::vector<double> coefs;
  };
  const std::vector<Case> cases = {
      {"binaries at 0, 1, 1",
       {{0, {0, 0}}, {1, {1, 1}}, {2, {1, 1}}},
       3,
       -1,
       {0, 1, 2},
       {1, -1, -1}},
      {"general integer at its upper bound", {{3, {7, 7}}}, 1, -6, {3}, {-1}},
      {"general integer at its lower bound", {{3, {0, 0}}}, 1, 1, {3}, {1}},
      {"general integer fixed inside its range", {{0, {0, 0}}, {3, {3, 3}}}, 0, 0, {}, {}},
      {"a bound tightened, not fixed", {{3, {0, 5}}}, 0, 0, {}, {}},
      {"nothing fixed", {}, 0, 0, {}, {}},
  };
  for (const Case &c : cases) {
    make(kFree);
    save();
    for (const auto &[j, b] : c.bounds) bandb_set_int_bounds(&ctx, pos(j), b.first, b.second);
    const Cut cut = build_cut();
    EXPECT_EQ(cut.count, c.count) << c.name;
    if (c.count == 0) continue;
    EXPECT_DOUBLE_EQ(cut.rhs, c.rhs) << c.name;
    EXPECT_EQ(cut.cols, c.cols) << c.name;
    EXPECT_EQ(cut.coefs, c.coefs) << c.name;
  }
}

// Random fixings of five binaries in a set-packing row and two general integers in [0, 3]; the
// fixing of a packing member at 1 fixes its partners at 0 as the heuristic's propagation does.
TEST_F(FixingBudget, ExclusionCutExcludesExactlyTheNeighbourhood) {
  const DenseLp lp{{{1, 1, 1, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 1, 1}},
                   "LL",
                   {1, 100},
                   {1, 1, 1, 1, 1, 1, 1},
                   {0, 0, 0, 0, 0, 0, 0},
                   {1, 1, 1, 1, 1, 3, 3},
                   1,
                   "BBBBBII"};
  const int n = 7;
  std::mt19937 rng(20261229);
  int built = 0, impossible = 0;
  for (int trial = 0; trial < 150; ++trial) {
    make(lp);
    ASSERT_EQ(static_cast<unsigned char>(ctx.lpdata.row_class[0]), kRowSetPacking);
    save();
    bool inside = false;
    if (rng() % 2) {
      const int one = rng() % 5;
      fix(one, 1);
      ASSERT_GE(bnbheu_propagate_fixing(&ctx, one, saved_lb.data(), saved_ub.data()), 0);
    } else {
      for (int j = 0; j < 5; ++j)
        if (rng() % 3 == 0) fix(j, 0);
    }
    for (int j = 5; j < n; ++j) {
      const int k = rng() % 4;
      if (k == 1) fix(j, rng() % 2 ? 0 : 3);
      if (k == 2 && rng() % 4 == 0) fix(j, 1), inside = true;
    }
    const Cut cut = build_cut();
    const bool any = bnbheu_count_fixed(&ctx, saved_lb.data(), saved_ub.data()) > 0;
    if (cut.count == 0) {
      EXPECT_TRUE(inside || !any) << trial;
      impossible += inside;
      continue;
    }
    ++built;
    EXPECT_FALSE(inside) << trial;
    // Every point of the saved box that meets the packing row.
    std::vector<int> x(n, 0);
    for (int code = 0; code < 32 * 16; ++code) {
      int packed = 0;
      for (int j = 0; j < 5; ++j) packed += x[j] = (code >> j) & 1;
      x[5] = (code >> 5) & 3;
      x[6] = (code >> 7) & 3;
      if (packed > 1) continue;
      bool in_box = true;
      for (int j = 0; j < n; ++j)
        in_box =
            in_box && x[j] >= ctx.ipdata.int_lower[pos(j)] && x[j] <= ctx.ipdata.int_upper[pos(j)];
      double lhs = 0;
      for (int k = 0; k < cut.count; ++k) lhs += cut.coefs[k] * x[cut.cols[k]];
      EXPECT_EQ(lhs < cut.rhs - 1e-9, in_box) << "trial " << trial << " point " << code;
    }
  }
  EXPECT_GT(built, 50);
  EXPECT_GT(impossible, 0);
}

// x = 3 y with the binary y fixed at 1 and x fixed inside [0, 7] at 3: the tightening derives
// x = 3 from y again, so x is freed and the cut over y alone can be built. Without the row
// nothing derives x, and the rearrangement gives up.
TEST_F(FixingBudget, RelaxForExclusionCut) {
  const DenseLp linked{{{1, -3}}, "E", {0}, {1, 1}, {0, 0}, {7, 1}, 1, "IB"};
  const DenseLp unlinked{{{1, 1}}, "L", {100}, {1, 1}, {0, 0}, {7, 1}, 1, "IB"};
  for (const bool link : {true, false}) {
    make(link ? linked : unlinked);
    save();
    fix(1, 1);
    fix(0, 3);
    EXPECT_EQ(build_cut().count, 0);
    std::vector<int> copy_lb(2), copy_ub(2);
    const int r = bnbheu_relax_for_exclusion_cut(&ctx, saved_lb.data(), saved_ub.data(),
                                                 copy_lb.data(), copy_ub.data());
    EXPECT_EQ(copy_lb[pos(0)], 3);
    EXPECT_EQ(copy_lb[pos(1)], 1);
    EXPECT_EQ(r, link ? 1 : 0);
    if (!link) continue;
    EXPECT_EQ(ctx.ipdata.int_lower[pos(0)], 0);
    EXPECT_EQ(ctx.ipdata.int_upper[pos(0)], 7);
    EXPECT_EQ(model->lower[0], 0);
    EXPECT_EQ(model->upper[0], 7);
    const Cut cut = build_cut();
    ASSERT_EQ(cut.count, 1);
    EXPECT_EQ(cut.cols[0], 1);
    EXPECT_EQ(cut.coefs[0], -1);
    EXPECT_DOUBLE_EQ(cut.rhs, 0);
  }
}

TEST_F(FixingBudget, ReleaseByScore) {
  // Six binaries in no common row; scores 6, 5, 4, 3, 2, 1.
  make(DenseLp{{{1, 1, 1, 1, 1, 1}},
               "L",
               {100},
               {1, 1, 1, 1, 1, 1},
               {0, 0, 0, 0, 0, 0},
               {1, 1, 1, 1, 1, 1},
               1,
               "BBBBBB"});
  const std::vector<double> scores = {6, 5, 4, 3, 2, 1};
  std::vector<int> order(6), statuses(6, -1);
  std::vector<FixingCandidate> records(6);
  save();
  auto release = [&](double smax) {
    return bnbheu_release_by_score(&ctx, scores.data(), saved_lb.data(), saved_ub.data(), smax, 100,
                                   0, statuses.data(), order.data(), records.data());
  };
  fix(2, 1);
  EXPECT_EQ(release(6), 0);
  EXPECT_EQ(ctx.ipdata.int_lower[pos(2)], 1);
  // Four fixed: the three of the lowest scores come free, then half and more are released.
  for (int j : {0, 1, 3}) fix(j, 0);
  EXPECT_EQ(release(6), 3);
  for (int j : {1, 2, 3})
    EXPECT_NE(ctx.ipdata.int_lower[pos(j)], ctx.ipdata.int_upper[pos(j)]) << j;
  EXPECT_EQ(ctx.ipdata.int_upper[pos(0)], 0);
  // Without saved bounds every fixed column counts; one is not enough to release.
  EXPECT_EQ(bnbheu_release_by_score(&ctx, scores.data(), nullptr, nullptr, 6, 100, 0,
                                    statuses.data(), order.data(), records.data()),
            0);
}

TEST_F(FixingBudget, ReleasePackingRowsFreesTheLowestRowWithItsImplications) {
  // Two set-packing rows; the heuristic fixed x0 (value 0.6) and x3 (value 0.8) at 1 and their
  // partners at 0. A quarter of the six members is below the three columns of one row: only the
  // row of the lower value comes free.
  make(DenseLp{{{1, 1, 1, 0, 0, 0}, {0, 0, 0, 1, 1, 1}},
               "LL",
               {1, 1},
               {-1, -1, -1, -1, -1, -1},
               {0, 0, 0, 0, 0, 0},
               {1, 1, 1, 1, 1, 1},
               1,
               "BBBBBB"});
  save();
  for (int j : {0, 3}) {
    fix(j, 1);
    ASSERT_EQ(bnbheu_propagate_fixing(&ctx, j, saved_lb.data(), saved_ub.data()), 2);
  }
  const std::vector<double> x = {0.6, 0.2, 0.2, 0.8, 0.1, 0.1};
  std::vector<FixingCandidate> records(2);
  std::vector<int> row_member(2, -1);
  EXPECT_EQ(bnbheu_release_packing_rows(&ctx, x.data(), records.data(), row_member.data(),
                                        saved_lb.data(), saved_ub.data()),
            3);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(ctx.ipdata.int_upper[pos(j)], 1) << j;
  EXPECT_EQ(ctx.ipdata.int_lower[pos(3)], 1);
  EXPECT_EQ(ctx.ipdata.int_upper[pos(4)], 0);
  for (int v : ctx.work.col_mark) EXPECT_EQ(v, 0);
}

}  // namespace
