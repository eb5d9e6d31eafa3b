// The duplicate-row pass: parallel rows compared by sense and right-hand side (the redundant
// one deleted, opposite inequalities that meet made one equation, infeasible pairs found),
// rows of tiny coefficients not taken as parallel, and random models with parallel copies of
// their rows through the round trip.
#include "mippresolve/mip_duplicate_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "mippresolve/gub_refresh.h"
#include "mippresolve/mip_reduction_support.h"
#include "presolve/lp_presolve.h"
#include "tests/presolve/mip_copy_consistency.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"
#include "tests/presolve/random_small_mip.h"

namespace {

struct DuplicateRows : DenseMipWork {
  // Without extra column room: ranges stay two rows, as the oracle knows no appended columns.
  int run(const DenseLp &model) {
    fresh();
    load(model);
    lp().extra_col_capacity = 0;
    rows_before = counters().rows;
    return mipdup_pass_duplicate_rows(&ctx(), nullptr, &counters());
  }
  // The rows still in the model.
  std::vector<int> live_rows() {
    std::vector<int> out;
    for (int i = 0; i < lp().row_count; ++i)
      if (!mippresl_row_deleted(&lp(), i)) out.push_back(i);
    return out;
  }
  int rows_before = 0;
};

// Integer columns x, y in [0, 3] and a third one z in [0, 3]; minimise -x - y + z.
DenseLp integers(std::vector<std::vector<double>> rows, std::string types,
                 std::vector<double> rhs) {
  const size_t n = rows[0].size();
  return {rows,
          types,
          rhs,
          std::vector<double>(n, -1),
          std::vector<double>(n, 0),
          std::vector<double>(n, 3),
          1,
          std::string(n, 'I')};
}

TEST_F(DuplicateRows, ParallelPairsByTheirSensesAndRightHandSides) {
  struct Case {
    std::string name;
    DenseLp lp;
    int result;
    std::vector<int> kept;  // live rows afterwards (unread when infeasible)
    int equation_row;       // a kept row that must now be an equation, or -1
  };
  const std::vector<Case> cases = {
      {"x + y <= 4 before 2x + 2y <= 6: the first goes",
       integers({{1, 1}, {2, 2}}, "LL", {4, 6}),
       kPassChanged,
       {1},
       -1},
      {"2x + 2y <= 6 before x + y <= 4: the second goes",
       integers({{2, 2}, {1, 1}}, "LL", {6, 4}),
       kPassChanged,
       {0},
       -1},
      {"x + y >= 1 and 3x + 3y >= 6: the first goes",
       integers({{1, 1}, {3, 3}}, "GG", {1, 6}),
       kPassChanged,
       {1},
       -1},
      {"x + y <= 4 and -x - y <= -1 read as >= 1 stay a range",
       integers({{1, 1}, {-1, -1}}, "LL", {4, -1}),
       kPassNoChange,
       {0, 1},
       -1},
      {"x + y <= 4 and x + y >= 4: one equation",
       integers({{1, 1}, {1, 1}}, "LG", {4, 4}),
       kPassChanged,
       {0},
       0},
      {"x + y <= 4 and -2x - 2y <= -8: one equation",
       integers({{1, 1}, {-2, -2}}, "LL", {4, -8}),
       kPassChanged,
       {0},
       0},
      {"x + y <= 1 and x + y >= 2: infeasible",
       integers({{1, 1}, {1, 1}}, "LG", {1, 2}),
       kPassInfeasible,
       {},
       -1},
      {"x + y = 2 and 2x + 2y = 4: the one of smaller rhs goes",
       integers({{1, 1}, {2, 2}}, "EE", {2, 4}),
       kPassChanged,
       {1},
       1},
      {"x + y = 2 and 2x + 2y = 5: infeasible",
       integers({{1, 1}, {2, 2}}, "EE", {2, 5}),
       kPassInfeasible,
       {},
       -1},
      {"x + y = 2 and -x - y = -2: an equation of negative ratio is left alone",
       integers({{1, 1}, {-1, -1}}, "EE", {2, -2}),
       kPassNoChange,
       {0, 1},
       -1},
      {"x + y = 2 and x + y <= 3: the inequality goes",
       integers({{1, 1}, {1, 1}}, "EL", {2, 3}),
       kPassChanged,
       {0},
       0},
      {"x + y <= 3 and x + y = 2: the inequality goes",
       integers({{1, 1}, {1, 1}}, "LE", {3, 2}),
       kPassChanged,
       {1},
       1},
      {"x + y = 2 and x + y >= 3: infeasible",
       integers({{1, 1}, {1, 1}}, "EG", {2, 3}),
       kPassInfeasible,
       {},
       -1},
      {"x + 2y <= 4 and 2x + y <= 4 are not parallel",
       integers({{1, 2}, {2, 1}}, "LL", {4, 4}),
       kPassNoChange,
       {0, 1},
       -1},
      {"x + 2y <= 4 implies 2x + 3y <= 10 over x, y >= 0: the second goes",
       integers({{1, 2}, {2, 3}}, "LL", {4, 10}),
       kPassChanged,
       {0},
       -1},
      {"2x + 3y <= 10 before x + 2y <= 4: the first goes",
       integers({{2, 3}, {1, 2}}, "LL", {10, 4}),
       kPassChanged,
       {1},
       -1},
      {"-x - 2y >= -4 implies 2x + 3y <= 10 too",
       integers({{-1, -2}, {2, 3}}, "GL", {-4, 10}),
       kPassChanged,
       {0},
       -1},
      {"x + 2y <= 4 and 2x + 3y <= 7: neither implies the other",
       integers({{1, 2}, {2, 3}}, "LL", {4, 7}),
       kPassNoChange,
       {0, 1},
       -1},
      {"x - y <= 1 and 2x - 3y <= 2 read y at its upper bound: neither implies the other",
       integers({{1, -1}, {2, -3}}, "LL", {1, 2}),
       kPassNoChange,
       {0, 1},
       -1},
      {"x + y <= 4 and x - y <= 1: entries of opposite signs are not compared",
       integers({{1, 1}, {1, -1}}, "LL", {4, 1}),
       kPassNoChange,
       {0, 1},
       -1},
      {"x + y <= 4 and x + y + z <= 4 differ in pattern",
       integers({{1, 1, 0}, {1, 1, 1}}, "LL", {4, 4}),
       kPassNoChange,
       {0, 1},
       -1},
      {"three parallel rows: the tightest stays",
       integers({{1, 1}, {2, 2}, {-1, -1}, {3, 3}}, "LLGL", {4, 5, -3, 9}),
       kPassChanged,
       {1},
       -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int rows = static_cast<int>(c.lp.a.size());
    const int result = run(c.lp);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.lp, result), "");
    if (result == kPassInfeasible) continue;
    EXPECT_EQ(live_rows(), c.kept);
    EXPECT_EQ(rows_before - counters().rows, rows - static_cast<int>(c.kept.size()));
    if (c.equation_row >= 0) {
      EXPECT_EQ(lp().row_sense[c.equation_row], kSenseEqual);
    }
  }
}

TEST_F(DuplicateRows, ParallelEquationsThatDifferByOneSingleColumnFixIt) {
  struct Case {
    std::string name;
    DenseLp lp;
    int result;
    double value;  // of column 2, which leaves the model
    int kept;
  };
  // The oracle enumerates whole values, so the continuous z meets a whole value here.
  DenseLp continuous = integers({{1, 1, 2}, {1, 1, 0}}, "EE", {4, 2});
  continuous.var_types[2] = 'C';
  const std::vector<Case> cases = {
      {"x + y + z = 3 and x + y = 2: z = 1, the first row goes",
       integers({{1, 1, 1}, {1, 1, 0}}, "EE", {3, 2}), kPassChanged, 1, 1},
      {"2x + 2y = 4 and x + y - z = 0: z = 2, the second row goes",
       integers({{2, 2, 0}, {1, 1, -1}}, "EE", {4, 0}), kPassChanged, 2, 0},
      {"a continuous z of x + y + 2z = 4 takes 1", continuous, kPassChanged, 1, 1},
      {"an integer z of x + y + 2z = 3 has no whole value",
       integers({{1, 1, 2}, {1, 1, 0}}, "EE", {3, 2}), kPassInfeasible, 0, -1},
      {"z = 4 lies beyond its bounds", integers({{1, 1, 1}, {1, 1, 0}}, "EE", {6, 2}),
       kPassInfeasible, 0, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int result = run(c.lp);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.lp, result), "");
    if (result != kPassChanged) continue;
    EXPECT_LT(ctx().col_status[2], 0);
    EXPECT_EQ(ctx().lower[2], c.value);
    EXPECT_EQ(live_rows(), (std::vector<int>{c.kept}));
  }
}

TEST_F(DuplicateRows, ParallelInequalitiesWithSingleColumnsAndNoEquationStay) {
  // x + y + z <= 3 and x + y <= 2 share their pattern once z is set aside, but neither is an
  // equation to rewrite the other through; nor is x + y + w <= 2 ahead of x + y + z = 3.
  const std::vector<DenseLp> models = {
      integers({{1, 1, 1, 0}, {1, 1, 0, 0}}, "LL", {3, 2}),
      integers({{1, 1, 0, 1}, {1, 1, 1, 0}}, "LE", {2, 3}),
  };
  for (const DenseLp &lp : models) {
    EXPECT_EQ(run(lp), kPassNoChange);
    EXPECT_EQ(live_rows(), (std::vector<int>{0, 1}));
  }
}

// The live entries of row i, by column.
std::vector<std::pair<int, double>> row_entries(const MipPresolveContext &ctx, int i) {
  const SparseMatrix *rw = ctx.lp->row_matrix;
  std::vector<std::pair<int, double>> out;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (rw->value[p] != 0.0 && ctx.col_status[rw->index[p]] >= 0)
      out.emplace_back(rw->index[p], rw->value[p]);
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(DuplicateRows, ParallelRowsWithSingleColumnsAreRewrittenThroughTheEquation) {
  struct Case {
    std::string name;
    DenseLp lp;
    int row;  // the rewritten row
    std::vector<std::pair<int, double>> entries;
    double rhs;
  };
  // Columns x, y, v in both rows; z and w each in one.
  const std::vector<Case> cases = {
      {"x + y + v + z <= 5 less x + y + v = 3: z <= 2",
       integers({{1, 1, 1, 1, 0}, {1, 1, 1, 0, 0}}, "LE", {5, 3}), 0, {{3, 1}}, 2},
      {"x + y + v = 2 against 2x + 2y + 2v + z + w >= 5: z + w >= 1",
       integers({{1, 1, 1, 0, 0}, {2, 2, 2, 1, 1}}, "EG", {2, 5}), 1, {{3, 1}, {4, 1}}, 1},
      {"x + y + v + z = 4 and x + y + v + w = 3: the second reads w - z = -1",
       integers({{1, 1, 1, 1, 0}, {1, 1, 1, 0, 1}}, "EE", {4, 3}), 1, {{3, -1}, {4, 1}}, -1},
      {"x + y + v + z = 4 and -2x - 2y - 2v >= -7: 2z >= 1",
       integers({{1, 1, 1, 1}, {-2, -2, -2, 0}}, "EG", {4, -7}), 1, {{3, 2}}, 1},
      {"2x + 2y + 2v <= 5 and x + y + v + z = 2: -2z <= 1",
       integers({{2, 2, 2, 0, 0}, {1, 1, 1, 1, 0}}, "LE", {5, 2}), 0, {{3, -2}}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int result = run(c.lp);
    EXPECT_EQ(result, kPassChanged);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.lp, result), "");
    EXPECT_EQ(live_rows(), (std::vector<int>{0, 1}));
    EXPECT_EQ(row_entries(ctx(), c.row), c.entries);
    EXPECT_DOUBLE_EQ(ctx().rhs[c.row], c.rhs);
    EXPECT_EQ(copy_consistency(ctx(), counters()), "");
  }
}

// Random models whose rows are followed by parallel copies of a random sign and size with up to
// two columns of their own, of a random sense and a right-hand side moved by up to one, keep
// their optimum through the pass.
TEST_F(DuplicateRows, RandomParallelRowsWithSingleColumnsKeepTheirOptimum) {
  std::mt19937 gen(125125);
  const std::vector<double> factors = {1, -1, 2, -2, 0.5};
  const std::string senses = "LGEE";
  int reduced = 0;
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    RandomMipShape shape;
    shape.min_length = 3;
    DenseLp lp = random_small_mip(gen, shape);
    lp.a.resize(2);
    lp.types.resize(2);
    lp.rhs.resize(2);
    for (size_t i = 0; i < 2; ++i) {
      const double f = factors[gen() % factors.size()];
      std::vector<double> row = lp.a[i];
      for (double &v : row) v *= f;
      lp.a.push_back(row);
      lp.types += senses[gen() % senses.size()];
      lp.rhs.push_back(f * lp.rhs[i] + static_cast<double>(gen() % 3) - 1);
      if (lp.types.back() == 'E' && gen() % 2) lp.types[i] = 'E';
    }
    // Columns of one row each: in the base rows or their copies.
    const int extra = 1 + static_cast<int>(gen() % 2);
    for (int t = 0; t < extra; ++t) {
      const size_t holder = gen() % lp.a.size();
      for (size_t i = 0; i < lp.a.size(); ++i)
        lp.a[i].push_back(i == holder ? static_cast<double>(1 + gen() % 2) : 0.0);
      lp.costs.push_back(static_cast<double>(gen() % 5) - 2);
      lp.lower.push_back(0);
      lp.upper.push_back(2);
      lp.var_types += 'I';
    }
    const int result = run(lp);
    ASSERT_NE(result, kPassNoMemory);
    reduced += result != kPassNoChange;
    if (result != kPassInfeasible) {
      ASSERT_EQ(copy_consistency(ctx(), counters()), "");
    }
    ASSERT_EQ(mip_round_trip(ctx(), stack(), lp, result), "");
  }
  EXPECT_GT(reduced, 60);
}

// Two inequalities over an integer K and a column P in [0, 3] that leave K one value that is not
// whole at P = 0: P rises to where a whole K first fits, when the rows open as P rises.
TEST_F(DuplicateRows, TwoRowsThatLeaveNoWholeValueAtTheLowerBoundRaiseIt) {
  struct Case {
    std::string name;
    DenseLp lp;
    char p_type;
    int result;
    double p_lower;
  };
  // Column 0 is K, column 1 is P.
  const auto model = [](std::vector<std::vector<double>> rows, std::string types,
                        std::vector<double> rhs, char p_type) {
    DenseLp lp = integers(rows, types, rhs);
    lp.var_types[1] = p_type;
    lp.costs = {0, p_type == 'I' ? -1.0 : 1.0};
    return lp;
  };
  const std::vector<Case> cases = {
      {"K + P >= 0.5 and K - P <= 0.5, P continuous: P >= 0.5",
       model({{1, 1}, {1, -1}}, "GL", {0.5, 0.5}, 'C'), 'C', kPassChanged, 0.5},
      {"the same with P integer: P >= 1", model({{1, 1}, {1, -1}}, "GL", {0.5, 0.5}, 'I'), 'I',
       kPassChanged, 1},
      {"2K + P >= 1.4 and 2K - 3P <= 1.4: K = 0.7 at P = 0, P >= 0.2 for K = 1",
       model({{2, 1}, {2, -3}}, "GL", {1.4, 1.4}, 'C'), 'C', kPassChanged, 0.2},
      {"K - P <= 0.5 ahead of -K - P <= -0.5", model({{1, -1}, {-1, -1}}, "LL", {0.5, -0.5}, 'C'),
       'C', kPassChanged, 0.5},
      {"a whole value at P = 0 leaves P", model({{1, 1}, {1, -1}}, "GL", {1, 1}, 'C'), 'C',
       kPassNoChange, 0},
      {"lines apart at P = 0 leave P", model({{1, 1}, {1, -1}}, "GL", {0.5, 1.5}, 'C'), 'C',
       kPassNoChange, 0},
      {"lines that close as P rises leave P", model({{1, -1}, {1, 1}}, "GL", {0.5, 0.5}, 'C'),
       'C', kPassNoChange, 0},
      {"2K + P >= 4 and 2K - P <= 4 keep P = 3 at K = 2 for the largest P: no step of 2 on P",
       model({{2, 1}, {2, -1}}, "GL", {4, 4}, 'I'), 'I', kPassNoChange, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int result = run(c.lp);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(live_rows(), (std::vector<int>{0, 1}));
    EXPECT_NEAR(ctx().lower[1], c.p_lower, 1e-12);
    if (c.p_type == 'I') {
      EXPECT_EQ(mip_round_trip(ctx(), stack(), c.lp, result), "");
    }
  }
}

TEST_F(DuplicateRows, RowsOfTinyCoefficientsAreNotParallelWhateverTheirRatio) {
  // x + 2y <= 4 and 2x + y <= 4 scaled by 2e-10: entry by entry within 1e-9 of half of each
  // other, but neither row holds the other's points, and both must stay.
  const DenseLp model = integers({{2e-10, 4e-10}, {4e-10, 2e-10}}, "LL", {8e-10, 8e-10});
  const int result = run(model);
  EXPECT_EQ(result, kPassNoChange);
  EXPECT_EQ(live_rows(), (std::vector<int>{0, 1}));
  double ratio = 0;
  EXPECT_FALSE(mipdup_parallel_rows(lp().row_matrix, 0, 1, 1e-10, &ratio));
}

TEST_F(DuplicateRows, LargeRowsParallelWithinTheirOwnScaleArePaired) {
  const DenseLp model = integers({{1e6, 2e6}, {2e6, 4e6 + 1e-5}}, "LL", {3e6, 8e6});
  double ratio = 0;
  fresh();
  load(model);
  EXPECT_TRUE(mipdup_parallel_rows(lp().row_matrix, 0, 1, 1e-10, &ratio));
  EXPECT_DOUBLE_EQ(ratio, 0.5);
}

// The pass with room for `room` appended columns, as the MIP presolve's driver gives it.
struct RangeRows : DuplicateRows {
  int run_with_room(const DenseLp &model, int room) {
    fresh();
    load(model);
    give_column_room(room);
    rows_before = counters().rows;
    cols_before = counters().cols;
    if (classify) {
      std::vector<int> work(lp().col_count);
      int status = 0;
      EXPECT_EQ(mipgub_refresh_lp_data(&ctx(), nullptr, work.data(), &status), 0);
      EXPECT_GE(status, 0);
    }
    return mipdup_pass_duplicate_rows(&ctx(), nullptr, &counters());
  }
  // Whether the rows are classified before the pass, for the class rules.
  bool classify = false;
  // "" when every whole point of the box meets the original rows exactly when it meets the live
  // rows with each appended slack at the value its one row gives it, within the slack's bounds.
  std::string same_points(const DenseLp &model) {
    const int n = static_cast<int>(model.costs.size());
    std::string broken;
    enumerate_box(
        std::vector<double>(n, 0.0),
        [n] {
          std::vector<int> all(n);
          for (int j = 0; j < n; ++j) all[j] = j;
          return all;
        }(),
        model.lower, model.upper,
        [&](const std::vector<double> &x) {
          if (!broken.empty()) return;
          const bool original = mip_point_violation(model, x).empty();
          if (original != reduced_holds(x))
            broken = "the point " + point_text(x) + " changed sides";
        });
    return broken;
  }
  bool reduced_holds(const std::vector<double> &x) {
    const SparseMatrix *rw = lp().row_matrix;
    const int n = static_cast<int>(x.size());
    for (int i = 0; i < lp().row_count; ++i) {
      if (mippresl_row_deleted(&lp(), i)) continue;
      double act = 0, slack = 0;
      int s = -1;
      for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
        if (rw->index[p] >= n)
          s = rw->index[p], slack = rw->value[p];
        else
          act += rw->value[p] * x[rw->index[p]];
      }
      const double b = ctx().rhs[i];
      if (s >= 0) {
        const double v = (b - act) / slack;
        if (v < ctx().lower[s] - 1e-9 || v > ctx().upper[s] + 1e-9) return false;
        continue;
      }
      const int sense = lp().row_sense[i];
      if ((sense == kSenseLess && act > b + 1e-9) || (sense == kSenseGreater && act < b - 1e-9) ||
          (sense == kSenseEqual && std::fabs(act - b) > 1e-9))
        return false;
    }
    return true;
  }
  int cols_before = 0;
  static std::string point_text(const std::vector<double> &x) {
    std::string t;
    for (double v : x) t += std::to_string(static_cast<int>(v)) + " ";
    return t;
  }
};

TEST_F(RangeRows, OppositeInequalitiesOfARangeBecomeOneEquationWithABoundedSlack) {
  struct Case {
    std::string name;
    DenseLp lp;
    int room;
    int result;
    std::vector<int> kept;
    double slack_upper;  // of the appended column, or -1 for none
    double slack_coef;
  };
  const std::vector<Case> cases = {
      {"x + y <= 4 and x + y >= 1: x + y + s = 4, s in [0, 3]",
       integers({{1, 1}, {1, 1}}, "LG", {4, 1}),
       2,
       kPassChanged,
       {0},
       3,
       1},
      {"2x + 2y >= 2 and x + y <= 4: 2x + 2y - s = 2, s in [0, 6]",
       integers({{2, 2}, {1, 1}}, "GL", {2, 4}),
       2,
       kPassChanged,
       {0},
       6,
       -1},
      {"x + y <= 4 and -x - y <= -1: a negative ratio keeps both",
       integers({{1, 1}, {-1, -1}}, "LL", {4, -1}),
       2,
       kPassNoChange,
       {0, 1},
       -1,
       0},
      {"no column room keeps both",
       integers({{1, 1}, {1, 1}}, "LG", {4, 1}),
       0,
       kPassNoChange,
       {0, 1},
       -1,
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.lp.costs.size());
    EXPECT_EQ(run_with_room(c.lp, c.room), c.result);
    EXPECT_EQ(live_rows(), c.kept);
    EXPECT_EQ(same_points(c.lp), "");
    if (c.slack_upper < 0) {
      EXPECT_EQ(lp().col_count, n);
      continue;
    }
    ASSERT_EQ(lp().col_count, n + 1);
    EXPECT_EQ(counters().cols, cols_before + 1);
    EXPECT_EQ(lp().row_sense[0], kSenseEqual);
    EXPECT_EQ(ctx().lower[n], 0);
    EXPECT_EQ(ctx().upper[n], c.slack_upper);
    EXPECT_EQ(mippresl_integer_index(&ctx(), n), -1);
    const SparseMatrix *cw = lp().col_matrix;
    ASSERT_EQ(cw->start[n + 1] - cw->start[n], 1);
    EXPECT_EQ(cw->index[cw->start[n]], 0);
    EXPECT_EQ(cw->value[cw->start[n]], c.slack_coef);
  }
}

TEST_F(RangeRows, ASetRowGetsTheLeastCountAKnapsackRowNeedsAsABoundedSlack) {
  // x1 + x2 + x3 + x4 <= 3 over binaries and 3x1 + 2x2 + 2x3 + 2x4 >= 4, which two literals
  // reach: the set row reads x1 + x2 + x3 + x4 + s = 3 with s in [0, 1].
  DenseLp model = integers({{1, 1, 1, 1}, {3, 2, 2, 2}}, "LG", {3, 4});
  model.upper.assign(4, 1);
  model.var_types = "BBBB";
  classify = true;
  for (int room : {1, 0}) {
    SCOPED_TRACE("room " + std::to_string(room));
    const int result = run_with_room(model, room);
    EXPECT_EQ(live_rows(), (std::vector<int>{0, 1}));
    EXPECT_EQ(same_points(model), "");
    if (room == 0) {
      EXPECT_EQ(result, kPassNoChange);
      EXPECT_EQ(lp().col_count, 4);
      continue;
    }
    EXPECT_EQ(result, kPassChanged);
    ASSERT_EQ(lp().col_count, 5);
    EXPECT_EQ(lp().row_sense[0], kSenseEqual);
    EXPECT_EQ(ctx().upper[4], 1);
    EXPECT_EQ(ctx().rhs[0], 3);
  }
}

TEST_F(RangeRows, AKnapsackRowOfOneHeavyLiteralTakesTheSetRowsPlaceWithABoundedSlack) {
  struct Case {
    std::string name;
    DenseLp lp;
    double slack_upper;
  };
  const auto binaries = [](DenseLp lp) {
    lp.upper.assign(lp.costs.size(), 1);
    lp.var_types = std::string(lp.costs.size(), 'B');
    return lp;
  };
  const std::vector<Case> cases = {
      {"x1 + x2 + x3 + x4 <= 3 and x1 + x2 + x3 + 3x4 >= 3: the sum within [3, 5]",
       binaries(integers({{1, 1, 1, 1}, {1, 1, 1, 3}}, "LG", {3, 3})), 2},
      {"the same through the complement of x4",
       binaries(integers({{1, 1, 1, -1}, {1, 1, 1, -3}}, "LG", {2, 0})), 2},
      {"x1 + x2 + y >= 1 and x1 + x2 + 3y <= 3, read in the complements: within [2, 4]",
       binaries(integers({{1, 1, 1}, {1, 1, 3}}, "GL", {1, 3})), 2},
      {"x1 + x2 + x3 + x4 <= 3 and x1 + x2 + x3 + 2x4 >= 2: within [2, 4]",
       binaries(integers({{1, 1, 1, 1}, {1, 1, 1, 2}}, "LG", {3, 2})), 2},
  };
  classify = true;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.lp.costs.size());
    EXPECT_EQ(run_with_room(c.lp, 1), kPassChanged);
    EXPECT_EQ(live_rows(), (std::vector<int>{1}));
    EXPECT_EQ(same_points(c.lp), "");
    ASSERT_EQ(lp().col_count, n + 1);
    EXPECT_EQ(lp().row_sense[1], kSenseEqual);
    EXPECT_EQ(ctx().upper[n], c.slack_upper);
  }
}

// A set row that a knapsack row "at most I" makes redundant becomes the knapsack row's extended
// cover: at most o literals of it, where the o + 1 largest weights exceed I, once the problem
// holds twice as many integers as the rows have literals (five more binaries of no row here);
// with fewer integers, at o below 2, against a knapsack equation or where the cover would be no
// stronger than the set row, the set row just goes.
TEST_F(RangeRows, ASetRowThatAKnapsackRowImpliesBecomesItsExtendedCover) {
  struct Case {
    std::string name;
    std::vector<double> set, knapsack;
    double set_rhs, knapsack_rhs;
    char knapsack_type;
    int spare;  // binaries of no row
    std::vector<int> kept;
    std::vector<std::pair<int, double>> cover;  // row 0 afterwards, when kept
    double cover_rhs;
  };
  const std::vector<Case> cases = {
      {"5 4 3 3 1 within 10: x1 + x2 + x4 <= 2, the other 3 fits with 4 and 3",
       {1, 1, 1, 1, 1}, {5, 4, 3, 3, 1}, 3, 10, 'L', 5, {0, 1}, {{0, 1}, {1, 1}, {3, 1}}, 2},
      {"5 4 4 4 2 within 11: the third 4 extends the cover, the 2 fits with two 4s",
       {1, 1, 1, 1, 1}, {5, 4, 4, 4, 2}, 3, 11, 'L', 5, {0, 1},
       {{0, 1}, {1, 1}, {2, 1}, {3, 1}}, 2},
      {"the same over the complement of x1: -x1 + x2 + x3 + x4 <= 1",
       {-1, 1, 1, 1, 1}, {-5, 4, 4, 4, 2}, 2, 6, 'L', 5, {0, 1},
       {{0, -1}, {1, 1}, {2, 1}, {3, 1}}, 1},
      {"the same over the complement of x5, which leaves the row",
       {1, 1, 1, 1, -1}, {5, 4, 4, 4, -2}, 2, 9, 'L', 5, {0, 1},
       {{0, 1}, {1, 1}, {2, 1}, {3, 1}}, 2},
      {"too few integers: the set row goes", {1, 1, 1, 1, 1}, {5, 4, 4, 4, 2}, 3, 11, 'L', 4,
       {1}, {}, 0},
      {"6 5 4 4 1 within 10: o = 1, the set row goes", {1, 1, 1, 1, 1}, {6, 5, 4, 4, 1}, 3, 10,
       'L', 5, {1}, {}, 0},
      {"four 5s within just under 10: the cover would be the set row itself, which goes",
       {1, 1, 1, 1}, {5, 5, 5, 5}, 2, 10 - 5e-6, 'L', 4, {1}, {}, 0},
      {"a knapsack equation: the set row goes", {1, 1, 1, 1, 1}, {5, 4, 4, 4, 2}, 3, 11, 'E', 5,
       {1}, {}, 0},
  };
  classify = true;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> set = c.set, knapsack = c.knapsack;
    set.resize(set.size() + static_cast<size_t>(c.spare), 0.0);
    knapsack.resize(set.size(), 0.0);
    DenseLp model = integers({set, knapsack}, std::string("L") + c.knapsack_type,
                             {c.set_rhs, c.knapsack_rhs});
    model.upper.assign(set.size(), 1);
    model.var_types = std::string(set.size(), 'B');
    EXPECT_EQ(run_with_room(model, 0), kPassChanged);
    EXPECT_EQ(live_rows(), c.kept);
    EXPECT_EQ(same_points(model), "");
    if (c.kept.size() < 2) continue;
    EXPECT_EQ(row_entries(ctx(), 0), c.cover);
    EXPECT_EQ(lp().row_sense[0], kSenseLess);
    EXPECT_EQ(ctx().rhs[0], c.cover_rhs);
  }
}

// Random set rows "at most e literals" over five of ten binaries against a knapsack row over the
// same literals, weights 1 to 6, that allows at most e of them (or one fewer), and a random row
// over every column: the pass keeps the points and the optimum.
TEST_F(RangeRows, RandomSetRowsThatAKnapsackRowImpliesKeepTheirPointsAndOptimum) {
  std::mt19937 gen(126);
  std::uniform_int_distribution<int> weight(1, 6), coef(-3, 3), cost(-4, 4);
  classify = true;
  int covers = 0;
  for (int trial = 0; trial < 150; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    constexpr int kCols = 10, kLiterals = 5;
    std::vector<double> set(kCols, 0.0), knapsack(kCols, 0.0), weights;
    double complements = 0, shift = 0;
    for (int j = 0; j < kLiterals; ++j) {
      const double sign = gen() % 4 == 0 ? -1 : 1;
      weights.push_back(weight(gen));
      set[j] = sign;
      knapsack[j] = sign * weights.back();
      complements += sign < 0;
      if (sign < 0) shift += knapsack[j];
    }
    std::sort(weights.begin(), weights.end());
    // The level lets the c smallest weights fit, not c + 1; the set row allows c or c + 1.
    const int c = 1 + static_cast<int>(gen() % 3);
    double fits = 0;
    for (int q = 0; q < c; ++q) fits += weights[q];
    const double level = fits + static_cast<double>(gen() % static_cast<unsigned>(weights[c]));
    const double e = c + static_cast<double>(gen() % 2);
    std::vector<double> row(kCols);
    for (double &v : row) v = coef(gen);
    DenseLp model = integers({set, knapsack, row}, "LLL",
                             {e - complements, level + shift, static_cast<double>(gen() % 6)});
    model.upper.assign(kCols, 1);
    model.var_types = std::string(kCols, 'B');
    for (double &v : model.costs) v = cost(gen);
    const int result = run_with_room(model, 0);
    ASSERT_NE(result, kPassNoMemory);
    covers += !mippresl_row_deleted(&lp(), 0) && row_entries(ctx(), 0).size() < kLiterals;
    EXPECT_EQ(same_points(model), "");
    ASSERT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
  EXPECT_GT(covers, 10);
}

// Random models with some rows repeated as multiples of a random sign and size, or with each
// entry doubled or not, of a random sense and a right-hand side moved by up to one, keep their
// optimum through the pass.
TEST_F(DuplicateRows, RandomModelsWithParallelRowsKeepTheirOptimum) {
  std::mt19937 gen(1515);
  const std::vector<double> factors = {1, -1, 2, -2, 0.5, 3};
  const std::string senses = "LGE";
  int reduced = 0;
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    DenseLp lp = random_small_mip(gen, RandomMipShape{});
    const size_t m = lp.a.size();
    for (size_t i = 0; i < m; ++i) {
      if (gen() % 2) continue;
      const double f = factors[gen() % factors.size()];
      const bool scatter = gen() % 3 == 0;
      std::vector<double> row = lp.a[i];
      for (double &v : row) v *= scatter ? 1 + gen() % 2 : f;
      lp.a.push_back(row);
      lp.types += senses[gen() % senses.size()];
      lp.rhs.push_back(f * lp.rhs[i] + static_cast<double>(gen() % 3) - 1);
    }
    const int result = run(lp);
    ASSERT_NE(result, kPassNoMemory);
    reduced += result != kPassNoChange;
    ASSERT_EQ(mip_round_trip(ctx(), stack(), lp, result), "");
  }
  EXPECT_GT(reduced, 100);
}

}  // namespace
