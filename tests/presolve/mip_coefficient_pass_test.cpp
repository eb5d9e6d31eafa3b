// The coefficient pass: the rows of the examples, the rows it leaves alone, the equation bound
// that must not lose a solution, and random small MIPs of knapsack, covering, integer and
// equation rows whose integer points keep exactly their feasibility through the pass (so every
// optimum stays), with the fixings postsolved.
#include "mippresolve/mip_coefficient_pass.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"
#include "tests/presolve/random_small_mip.h"

namespace {

struct CoefficientPass : DenseMipWork {
  int run(const DenseLp &model, int passes = 0) {
    fresh();
    load(model);
    counters().rows = static_cast<int>(model.a.size());
    state.passes = passes;
    return mippre_coefficient_pass(&ctx(), &stack(), nullptr, &counters(), &state);
  }
  // Row i of a copy, dense: the row-wise and the column-wise copies must agree.
  std::vector<double> row(int i) {
    std::vector<double> out(dense().costs.size(), 0.0);
    const SparseMatrix *rw = lp().row_matrix;
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
      if (ctx().col_status[rw->index[p]] >= 0) out[rw->index[p]] += rw->value[p];
    return out;
  }
  std::vector<double> column_row(int i) {
    std::vector<double> out(dense().costs.size(), 0.0);
    const SparseMatrix *cw = lp().col_matrix;
    for (size_t j = 0; j < out.size(); ++j)
      for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
        if (cw->index[p] == i && ctx().col_status[j] >= 0) out[j] += cw->value[p];
    return out;
  }
  MipCoefficientPassState state;
};

DenseLp binaries(std::vector<double> row, const char *type, double rhs) {
  const size_t n = row.size();
  return {{row},
          type,
          {rhs},
          std::vector<double>(n, 0.0),
          std::vector<double>(n, 0.0),
          std::vector<double>(n, 1.0),
          1,
          std::string(n, 'B')};
}

TEST_F(CoefficientPass, RowsBecomeSmallerEquivalentRows) {
  struct Case {
    std::string name;
    DenseLp lp;
    int result;
    std::vector<double> row;
    double rhs;
    std::vector<int> removed;  // columns fixed and taken out
  };
  const std::vector<Case> cases = {
      {"3x1 + 3x2 <= 4: x1 + x2 <= 1", binaries({3, 3}, "L", 4), 1, {1, 1}, 1, {}},
      {"5x1 + 2x2 <= 4: x1 fixed at 0, the row left", binaries({5, 2}, "L", 4), 2, {0, 2}, 4, {0}},
      {"2y1 + 2y2 + 2y3 >= 2: y1 + y2 + y3 >= 1", binaries({2, 2, 2}, "G", 2), 1, {1, 1, 1}, 1, {}},
      {"-3x1 - 3x2 >= -4 is the same knapsack row: -x1 - x2 >= -1",
       binaries({-3, -3}, "G", -4),
       1,
       {-1, -1},
       -1,
       {}},
      {"1.5000001 y1 + 1.5000001 y2 = 3: y1 + y2 = 2",
       binaries({1.5000001, 1.5000001}, "E", 3),
       1,
       {1, 1},
       2,
       {}},
      {"3y1 + 3y2 + 3y3 = 3: unchanged", binaries({3, 3, 3}, "E", 3), 0, {3, 3, 3}, 3, {}},
      {"x1 + x2 <= 1: nothing to gain", binaries({1, 1}, "L", 1), 0, {1, 1}, 1, {}},
      {"a complemented column: 3x1 - 3x2 <= 1 becomes x1 - x2 <= 0",
       binaries({3, -3}, "L", 1),
       1,
       {1, -1},
       0,
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.lp), c.result);
    EXPECT_EQ(row(0), c.row);
    EXPECT_EQ(column_row(0), c.row);
    EXPECT_NEAR(ctx().rhs[0], c.rhs, 1e-12);
    for (int j : c.removed) EXPECT_LT(ctx().col_status[j], 0) << j;
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.lp, c.result), "");
  }
}

// A covering row of twelve binaries, 32 short of its total in its complemented <= form: the
// first pass raises two weights 16 to 18 (the rules over the sorted small weights); later passes
// leave rows of ten or more small weights unsorted.
TEST_F(CoefficientPass, LaterPassesLeaveRowsOfManySmallWeightsUnsorted) {
  const std::vector<double> weights = {2, 10, 16, 2, 11, 1, 14, 9, 9, 11, 16, 18};
  const DenseLp lp = binaries(weights, "G", 96);
  EXPECT_EQ(run(lp, 0), 1);
  EXPECT_EQ(row(0), (std::vector<double>{2, 10, 18, 2, 11, 1, 14, 9, 9, 11, 18, 18}));
  EXPECT_EQ(state.passes, 1);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, 1), "");
  EXPECT_EQ(run(lp, 1), 0);
  EXPECT_EQ(row(0), weights);
}

// x1 in [1, 2]: row 0, 3x1 + 3x2 <= 7, becomes x1 + x2 <= 2; row 1, 5x1 + 2x3 <= 9, then fixes
// x1 at 1. The fixing moves row 0's right-hand side by the coefficient the row holds now, so
// x2 <= 1 is left (by the old coefficient 3 it would read x2 <= -1, and no point would be left).
TEST_F(CoefficientPass, AColumnFixedLaterMovesARewrittenRowByItsNewCoefficient) {
  const DenseLp lp{
      {{3, 3, 0}, {5, 0, 2}}, "LL", {7, 9}, {1, -1, 1}, {1, 0, 0}, {2, 1, 1}, 1, "IBB"};
  const int r = run(lp);
  ASSERT_GT(r, 0);
  EXPECT_LT(ctx().col_status[0], 0);
  EXPECT_DOUBLE_EQ(ctx().rhs[0], 1);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, r), "");
}

TEST_F(CoefficientPass, RowsWithAContinuousColumnAreLeftAlone) {
  for (const char *type : {"L", "G"}) {
    SCOPED_TRACE(type);
    DenseLp lp = binaries({3, 3, 3}, type, 4);
    lp.var_types = "BBC";
    EXPECT_EQ(run(lp), 0);
    EXPECT_EQ(row(0), (std::vector<double>{3, 3, 3}));
    EXPECT_DOUBLE_EQ(ctx().rhs[0], 4);
  }
}

// 2y + 3a + 5b = 7 with y in [0, 3] has the solution (2, 1, 0): y's whole range leaves 1, less
// than every weight, so y < 3 and the others must fill at least 3; that 3 is possible here, so
// the next sum 5 must not bound y (it would give y <= 1 and lose the only point with a = 1).
TEST_F(CoefficientPass, AnEquationBoundKeepsWhatTheSmallestOtherWeightCanFill) {
  const DenseLp lp{{{2, 3, 5}}, "E", {7}, {0, 0, -1}, {0, 0, 0}, {3, 1, 1}, 1, "IBB"};
  ASSERT_EQ(run(lp), 1);
  EXPECT_EQ(ctx().ip->int_upper[0], 2);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, 1), "");
}

// Every integer point of the box is feasible after the pass exactly when it was before; the
// points that bounds or fixings cut off were infeasible. The optimum survives.
void expect_points_kept(CoefficientPass &t, const DenseLp &model, int result) {
  double constant = 0;
  const DenseLp reduced = reduced_dense_model(t.ctx(), model, &constant);
  std::vector<int> cols = {0, 1, 2, 3, 4};
  enumerate_box(std::vector<double>(5, 0.0), cols, model.lower, model.upper,
                [&](const std::vector<double> &x) {
                  const bool before = mip_point_violation(model, x).empty();
                  bool inside = true;
                  for (int j = 0; j < 5; ++j)
                    if (x[j] < t.ctx().lower[j] || x[j] > t.ctx().upper[j]) inside = false;
                  if (!inside) {
                    ASSERT_FALSE(before);
                    return;
                  }
                  std::vector<double> xr = x;  // removed columns are 0 in the reduced model
                  for (int j = 0; j < 5; ++j)
                    if (t.ctx().col_status[j] < 0) xr[j] = 0;
                  ASSERT_EQ(before, mip_point_violation(reduced, xr).empty());
                });
  for (size_t i = 0; i < model.a.size(); ++i)
    ASSERT_EQ(t.row(static_cast<int>(i)), t.column_row(static_cast<int>(i)));
  ASSERT_EQ(mip_round_trip(t.ctx(), t.stack(), model, result), "");
}

TEST_F(CoefficientPass, RandomModelsKeepTheirIntegerPoints) {
  struct Shape {
    const char *name;
    RandomMipShape shape;
    int trials;
    bool spread;  // entries scaled apart (weights of unlike sizes), else rows scaled alike
  };
  RandomMipShape wide;
  wide.max_width = 3;
  RandomMipShape binary;
  binary.max_width = 1;
  binary.low_lower = 0;
  binary.min_length = 2;
  RandomMipShape slack = binary;
  slack.slack_range = 4;
  const std::vector<Shape> shapes = {{"general integers", wide, 700, false},
                                     {"binaries", binary, 700, false},
                                     {"loose rows", slack, 700, false},
                                     {"unlike weights", slack, 700, true},
                                     {"unlike integer weights", wide, 700, true}};
  for (const Shape &s : shapes) {
    SCOPED_TRACE(s.name);
    std::mt19937 gen(20261220);
    int changed = 0;
    for (int trial = 0; trial < s.trials; ++trial) {
      SCOPED_TRACE(trial);
      DenseLp model = random_small_mip(gen, s.shape);
      // Scaled rows reach the rules of weights above 1.
      const double scale = 1 + static_cast<double>(gen() % 3);
      for (size_t i = 0; i < model.a.size(); ++i) {
        for (double &a : model.a[i]) a *= s.spread ? 1 + static_cast<double>(gen() % 7) : scale;
        model.rhs[i] *= s.spread ? 1 + static_cast<double>(gen() % 9) : scale;
      }
      const int result = run(model, trial % 2);
      ASSERT_TRUE(result >= -1 && result <= 2) << result;
      changed += result > 0;
      if (result < 0) {
        ASSERT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
        continue;
      }
      expect_points_kept(*this, model, result);
    }
    EXPECT_GT(changed, s.trials / 20);
  }
}

}  // namespace
