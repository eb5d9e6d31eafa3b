// The branch-and-bound LP data: creation from a model (objective list, senses, levels,
// nonlinear marks) and the row activity data computed from scratch.
#include "mipdata/bblpdata.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/sparse_matrix.h"
#include "tests/presolve/lp_model.h"

namespace {

constexpr double kInf = 1e30;

struct BbLpDataTest : ModelFixture {
  void TearDown() override {
    bblpdata_free(&data);
    ModelFixture::TearDown();
  }
  void create(const DenseLp &lp, int with_levels = 0, double coef_tol = 1e-9) {
    load_dense_lp(model, lp);
    ASSERT_EQ(bblpdata_create(model, 1, 1, &data, 0, 0, 0, coef_tol, 0, with_levels), 0);
    work.assign(2 * data.col_count + data.row_count, 0.0);
    ASSERT_EQ(bblpdata_reset_rows_model(&data, model, work.data(), 0, nullptr, nullptr, nullptr),
              1);
  }
  BbLpData data;
  std::vector<double> work;
};

// 2x + 3y <= 6, x in [0, 1], y in [0, inf): the minimal activity is finite (0, slack at 0), the
// maximal one is not (y and the slack unbounded), with only x's bound finite on that side.
TEST_F(BbLpDataTest, LessRowCountsSlackAndFiniteContributions) {
  create({{{2, 3}}, "L", {6}, {1, 1}, {0, 0}, {1, kInf}});
  EXPECT_EQ(data.term_count[0], 3);
  EXPECT_EQ(data.min_finite[0], 3);
  EXPECT_DOUBLE_EQ(data.min_residual[0], 6);
  EXPECT_EQ(data.max_finite[0], 1);
  EXPECT_DOUBLE_EQ(data.max_residual[0], 4);
  EXPECT_DOUBLE_EQ(work[2 * 2 + 0], 3);  // largest coefficient of the row
  EXPECT_EQ(data.row_sense[0], kSenseLess);
}

TEST_F(BbLpDataTest, FreeRowTakesNoPart) {
  create({{{2, 3}, {1, 1}}, "NG", {5, 1}, {0, 0}, {0, 0}, {1, 1}});
  EXPECT_EQ(data.row_sense[0], kSenseFree);
  EXPECT_EQ(data.term_count[0], 0);
  EXPECT_EQ(data.min_finite[0], 0);
  EXPECT_DOUBLE_EQ(data.min_residual[0], 5);
  EXPECT_DOUBLE_EQ(data.max_residual[0], 5);
  EXPECT_DOUBLE_EQ(work[2 * 2 + 0], 0);
  EXPECT_EQ(data.row_sense[1], kSenseGreater);
  EXPECT_EQ(data.term_count[1], 3);
  EXPECT_EQ(data.max_finite[1], 3);  // slack of a G row: finite on the maximal side
  EXPECT_EQ(data.obj_count, 0);
  EXPECT_TRUE(data.obj_value.empty());
  EXPECT_EQ(data.obj_max_abs, 0);
}

TEST_F(BbLpDataTest, MaximizationSetsObjectiveSign) {
  DenseLp lp{{{1, 1}}, "E", {1}, {2, -5}, {0, 0}, {1, 1}};
  lp.sense = -1;
  create(lp);
  EXPECT_EQ(data.obj_sense, -1);
  EXPECT_EQ(data.obj_sign, -1.0);
  EXPECT_EQ(data.obj_count, 2);
  EXPECT_DOUBLE_EQ(data.obj_max_abs, 5);
  EXPECT_DOUBLE_EQ(data.obj_last_abs, 5);
  // Objective row: 2x - 5y over [0,1]^2: minimal 2*0 - 5*1, maximal 2*1 - 5*0.
  EXPECT_EQ(data.obj_min_finite, 2);
  EXPECT_DOUBLE_EQ(data.obj_min_residual, 5);
  EXPECT_DOUBLE_EQ(data.obj_max_residual, -2);
}

// The objective list leaves out costs at or below 1e-10 even with a zero tolerance, while the
// matrix copy keeps every nonzero entry.
TEST_F(BbLpDataTest, ZeroToleranceKeepsTinyMatrixEntries) {
  create({{{1e-12, 1}}, "L", {1}, {1e-11, 1}, {0, 0}, {1, 1}}, 0, 0.0);
  EXPECT_EQ(data.coef_tol, 0.0);
  EXPECT_EQ(data.obj_count, 1);
  EXPECT_EQ(data.nonzero_count, 2);
  EXPECT_EQ(data.row_matrix->start[1], 2);
}

TEST_F(BbLpDataTest, ObjectiveLevelsGroupEqualMagnitudes) {
  struct Case {
    std::vector<double> costs;
    std::vector<int> levels;
    int count;
  };
  const std::vector<Case> cases = {
      {{3, -3, 7.5}, {0, 0, 1}, 2},
      {{3, 3, 7.5, 0}, {1, 1, 2, 0}, 3},
      {{0, 0}, {0, 0}, 1},
      {{0.25, 5000.5, 0.25, 2}, {0, 2, 0, 1}, 3},
  };
  for (const Case &c : cases) {
    fresh();
    const int n = static_cast<int>(c.costs.size());
    DenseLp lp{{std::vector<double>(n, 1.0)}, "L", {1}, c.costs, std::vector<double>(n, 0.0),
               std::vector<double>(n, 1.0)};
    create(lp, 1);
    EXPECT_EQ(data.obj_level, c.levels);
    EXPECT_EQ(data.obj_level_count, c.count);
    for (int k = 1; k < n; ++k)
      EXPECT_LE(data.obj_level[data.obj_level_order[k - 1]],
                data.obj_level[data.obj_level_order[k]]);
    bblpdata_free(&data);
  }
}

// Integer bounds replace the doubles of an integer column; the extreme values count as infinite.
TEST_F(BbLpDataTest, IntegerBoundsFromTheIntegerArrays) {
  create({{{1, 1}}, "L", {10}, {0, 0}, {0, 0}, {kInf, kInf}});
  const std::vector<int> int_map = {0, -1};
  struct Case {
    int upper;
    int max_finite;
  };
  for (Case c : {Case{2147483645, 0}, Case{2147483644, 1}}) {
    const std::vector<int> int_lower = {0}, int_upper = {c.upper};
    ASSERT_EQ(bblpdata_reset_rows_model(&data, model, work.data(), 0, int_map.data(),
                                        int_lower.data(), int_upper.data()),
              1);
    EXPECT_EQ(data.max_finite[0], c.max_finite) << c.upper;
  }
}

// A reset from a later row leaves earlier rows and the objective row alone, and keeps the flag
// bits it does not own.
TEST_F(BbLpDataTest, PartialResetLeavesEarlierRows) {
  create({{{1, 1}, {2, 1}}, "LL", {4, 6}, {1, 1}, {0, 0}, {1, 1}});
  data.min_residual[0] = 99;
  data.obj_min_residual = 99;
  data.row_flags[1] |= kRowTight | kRowInexact;
  std::vector<double> lower = {0, 0}, upper = {2, 2}, rhs(2);
  ASSERT_EQ(bblpdata_reset_rows(&data, model, rhs.data(), 1, lower.data(), upper.data(), nullptr,
                                nullptr, nullptr),
            1);
  EXPECT_EQ(data.min_residual[0], 99);
  EXPECT_EQ(data.obj_min_residual, 99);
  EXPECT_DOUBLE_EQ(data.max_residual[1], 6 - 2 * 2 - 2);
  EXPECT_EQ(data.row_flags[1], kRowTight);
  EXPECT_DOUBLE_EQ(rhs[1], 2);
}

TEST_F(BbLpDataTest, QuadraticObjectiveTermMarksObjectiveOnly) {
  load_dense_lp(model, {{{1, 1}}, "L", {4}, {1, 1}, {0, 0}, {1, 1}});
  const int rows[] = {-1}, cols1[] = {0}, cols2[] = {1};
  const double values[] = {1.0};
  ASSERT_EQ(ZKloadQCData(model, 1, rows, cols1, cols2, values), 0);
  ASSERT_EQ(bblpdata_create(model, 0, 1, &data, 0, 0, 0, 1e-9, 0, 0), 0);
  EXPECT_EQ(data.quad_terms, 1);
  EXPECT_EQ(data.obj_nonlinear_terms, 1);
  EXPECT_EQ(data.nonlinear_rows, 0);
  EXPECT_EQ(data.col_flags[0] & kColNonlinear, kColNonlinear);
  work.assign(2 * 2 + 1, 0.0);
  ASSERT_EQ(bblpdata_reset_rows_model(&data, model, work.data(), 0, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(data.obj_flags, kRowNonlinear);
  EXPECT_EQ(data.row_flags[0], 0);
}

TEST_F(BbLpDataTest, FreeReturnsTheRecordToDefaults) {
  create({{{1}}, "L", {1}, {1}, {0}, {1}});
  bblpdata_free(&data);
  EXPECT_EQ(data.col_matrix, nullptr);
  EXPECT_TRUE(data.row_sense.empty());
  bblpdata_free(&data);
}

// A model without data cannot be copied: the query's code comes back and nothing is kept.
TEST_F(BbLpDataTest, EmptyModelIsRefusedAndLeavesNothing) {
  int rc = bblpdata_create(model, 1, 1, &data, 0, 0, 0, 1e-9, 0, 1);
  EXPECT_EQ(rc, ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(data.col_matrix, nullptr);
  EXPECT_TRUE(data.obj_level.empty());
}

}  // namespace
