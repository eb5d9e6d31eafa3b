// Incremental row activity bounds: after every step of long random sequences of bound changes
// the kept data equal a from-scratch computation (or the row is marked stale), and the stale
// and update rules hold on hand-made cases.
#include "mipdata/bblpdata_activity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "mipdata/bblpdata.h"
#include "tests/presolve/lp_model.h"

namespace {

// Drives the activity updates through a fixture that mirrors the column bounds in its own vectors.
// The mirror supplies the old value for each update and the input of each fresh computation, so a
// change is reported to the record first and stored in the mirror afterwards. Two random tests
// compare the whole state after each step, and the other tests use small models whose numbers can
// be worked out by hand. A residual is the right-hand side less the finite contributions on its
// side, and a finite count says how many terms, an inequality's slack included, contribute to it.
constexpr double kInf = 1e30;

struct ActivityTest : ModelFixture {
  void TearDown() override {
    bblpdata_free(&data);
    ModelFixture::TearDown();
  }
  // Ends with a reset that already reads the integer arrays, so a test with integer columns must
  // fill int_map, int_lower and int_upper before calling this.
  void create(const DenseLp &lp) {
    load_dense_lp(model, lp);
    lower = lp.lower;
    upper = lp.upper;
    rhs = lp.rhs;
    ASSERT_EQ(bblpdata_create(model, 0, 1, &data, 0, 0, 0, 1e-9, 0, 0), 0);
    reset();
  }
  void reset() {
    std::vector<double> work(rhs.size());
    ASSERT_EQ(bblpdata_reset_rows(&data, model, work.data(), 0, lower.data(), upper.data(),
                                  int_map_ptr(), int_lower.data(), int_upper.data()),
              1);
  }
  // A null map means that no column is integer and the double bounds hold throughout.
  const int *int_map_ptr() const { return int_map.empty() ? nullptr : int_map.data(); }
  void set_lower(int j, double v) {
    // The old value comes from the mirror, so this call must precede the store below; otherwise
    // old and new would be equal and the change would be lost.
    bblpdata_lower_bound_changed(&data, j, lower[j], v);
    lower[j] = v;
  }
  void set_upper(int j, double v) {
    bblpdata_upper_bound_changed(&data, j, upper[j], v);
    upper[j] = v;
  }
  // Compares every current row and the objective row with a fresh computation; recomputes the
  // stale ones first, as a reader does.
  void expect_current(const char *where) {
    for (int i = 0; i < data.row_count; ++i) {
      if (data.row_sense[i] == kSenseFree) continue;
      if (data.row_flags[i] & kRowStale)
        bblpdata_recompute_row(&data, rhs.data(), lower.data(), upper.data(), int_map_ptr(),
                               int_lower.data(), int_upper.data(), i, nullptr);
      double coef;
      // Column -1 leaves nothing out, so this yields the sums of the full row. The coefficient it
      // reports is not used here.
      BbActivity fresh =
          bblpdata_row_bounds_without(&data, rhs.data(), lower.data(), upper.data(), int_map_ptr(),
                                      int_lower.data(), int_upper.data(), i, nullptr, -1, &coef);
      ASSERT_EQ(data.term_count[i], fresh.terms) << where << " row " << i;
      ASSERT_EQ(data.min_finite[i], fresh.min_finite) << where << " row " << i;
      ASSERT_EQ(data.max_finite[i], fresh.max_finite) << where << " row " << i;
      // Counts must match exactly, but residuals gather rounding over thousands of additions and
      // subtractions, hence the tolerance.
      ASSERT_NEAR(data.min_residual[i], fresh.min_residual, 1e-7) << where << " row " << i;
      ASSERT_NEAR(data.max_residual[i], fresh.max_residual, 1e-7) << where << " row " << i;
    }
    // Refreshes the kept objective sums in place; a stale row has skipped updates and would not
    // match the fresh result below.
    if (data.obj_flags & kRowStale)
      bblpdata_objective_bounds(&data, lower.data(), upper.data(), int_map_ptr(), int_lower.data(),
                                int_upper.data(), nullptr);
    BbActivity obj =
        bblpdata_sparse_objective_bounds_without(&data, lower.data(), upper.data(), int_map_ptr(),
                                                 int_lower.data(), int_upper.data(), nullptr, -1);
    ASSERT_EQ(data.obj_min_finite, obj.min_finite) << where;
    ASSERT_EQ(data.obj_max_finite, obj.max_finite) << where;
    ASSERT_NEAR(data.obj_min_residual, obj.min_residual, 1e-7) << where;
    ASSERT_NEAR(data.obj_max_residual, obj.max_residual, 1e-7) << where;
  }

  BbLpData data;
  std::vector<double> lower, upper, rhs;
  std::vector<int> int_map, int_lower, int_upper;
};

// A random sparse model: coefficients whole or with two decimals, rows of every sense, bounds
// finite or infinite.
DenseLp random_lp(std::mt19937 &rng, int m, int n) {
  std::uniform_int_distribution<int> coef(-20, 20), pick(0, 3), bound(-50, 50);
  DenseLp lp;
  const char senses[] = {'L', 'G', 'E', 'N'};
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n, 0.0);
    for (int j = 0; j < n; ++j)
      if (pick(rng) == 0) row[j] = coef(rng) * (pick(rng) == 0 ? 0.25 : 1.0);
    lp.a.push_back(row);
    lp.types += senses[pick(rng)];
    lp.rhs.push_back(bound(rng));
  }
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(pick(rng) == 0 ? 0.0 : coef(rng));
    // The upper bound is built from the drawn lower one before either is replaced by infinity, so
    // it stays an ordinary number. A width of 0 gives a fixed column, and the largest width is 30.
    double lo = bound(rng), up = lo + pick(rng) * 10;
    lp.lower.push_back(pick(rng) == 0 ? -kInf : lo);
    lp.upper.push_back(pick(rng) == 0 ? kInf : up);
  }
  return lp;
}

TEST_F(ActivityTest, IncrementalDoubleBoundsEqualFromScratch) {
  for (unsigned seed : {1u, 2u, 3u}) {
    fresh();
    bblpdata_free(&data);
    std::mt19937 rng(seed);
    create(random_lp(rng, 25, 40));
    std::uniform_int_distribution<int> col(0, 39), pick(0, 5), value(-60, 60);
    for (int step = 0; step < 3000; ++step) {
      int j = col(rng);
      // Finite values are multiples of 0.5 from -30 to 30. Nothing keeps the lower bound below the
      // upper one, so the updates are also run on crossed bounds.
      double v = pick(rng) == 0 ? (pick(rng) < 3 ? -kInf : kInf) : value(rng) * 0.5;
      if (pick(rng) < 3)
        set_lower(j, v >= kInf ? -kInf : v);
      else
        set_upper(j, v <= -kInf ? kInf : v);
      std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
      // A failed ASSERT inside the helper only leaves the helper; this wrapper also ends the test,
      // so the message names the first step that went wrong.
      ASSERT_NO_FATAL_FAILURE(expect_current(where.c_str()));
    }
  }
}

TEST_F(ActivityTest, IncrementalIntegerBoundsEqualFromScratch) {
  std::mt19937 rng(7);
  DenseLp lp = random_lp(rng, 20, 30);
  const int n = 30;
  std::uniform_int_distribution<int> bound(-40, 40), pick(0, 4);
  int_map.assign(n, -1);
  // Even columns become integer, with column j at position j / 2 of the integer arrays, which is
  // why the loop below recovers it as 2 * k. Odd columns keep -1 and their double bounds.
  for (int j = 0; j < n; j += 2) {
    int_map[j] = static_cast<int>(int_lower.size());
    int_lower.push_back(pick(rng) == 0 ? kIntMinusInfinity : bound(rng));
    int_upper.push_back(pick(rng) == 0 ? kIntPlusInfinity : bound(rng) + 40);
  }
  create(lp);
  std::uniform_int_distribution<int> which(0, static_cast<int>(int_lower.size()) - 1);
  for (int step = 0; step < 3000; ++step) {
    int k = which(rng), j = 2 * k;
    int v = pick(rng) == 0 ? (pick(rng) < 2 ? kIntMinusInfinity : kIntPlusInfinity) : bound(rng);
    if (pick(rng) < 2) {
      // A lower bound may only be infinite downwards, so the wrong infinity is flipped; the upper
      // branch mirrors this.
      if (v == kIntPlusInfinity) v = kIntMinusInfinity;
      bblpdata_int_lower_changed(&data, j, int_lower[k], v);
      int_lower[k] = v;
    } else {
      if (v == kIntMinusInfinity) v = kIntPlusInfinity;
      bblpdata_int_upper_changed(&data, j, int_upper[k], v);
      int_upper[k] = v;
    }
    std::string where = "step " + std::to_string(step);
    ASSERT_NO_FATAL_FAILURE(expect_current(where.c_str()));
  }
}

// Row 0: x + 2y <= 10, row 1: -x + y >= -5, objective x + y.
DenseLp two_rows() {
  // x is free and y lies in [0, 4]. At the start row 0 has min_finite 2 (slack and y) with
  // residual 10, and max_finite 1 (y alone) with residual 10 - 2 * 4 = 2.
  return {{{1, 2}, {-1, 1}}, "LG", {10, -5}, {1, 1}, {-kInf, 0}, {kInf, 4}};
}

TEST_F(ActivityTest, LowerFromInfinityMovesTheSideOfEachCoefficientSign) {
  create(two_rows());
  BbLpData before = data;
  // The copy shares the matrix pointers with data; clearing them leaves data as their one holder,
  // to be freed in TearDown.
  before.col_matrix = before.row_matrix = nullptr;
  set_lower(0, 5);
  EXPECT_EQ(data.min_finite[0], before.min_finite[0] + 1);
  // Coefficient 1 puts the lower bound on the minimal side: 10 - 5 = 5.
  EXPECT_DOUBLE_EQ(data.min_residual[0], before.min_residual[0] - 5);
  EXPECT_EQ(data.max_finite[1], before.max_finite[1] + 1);
  // Coefficient -1 puts it on the maximal side: the contribution is -5, so the residual rises from
  // -9 to -4.
  EXPECT_DOUBLE_EQ(data.max_residual[1], before.max_residual[1] + 5);
  EXPECT_EQ(data.update_count[0], 1);
}

TEST_F(ActivityTest, UnchangedBoundStillCountsAnUpdate) {
  create(two_rows());
  set_upper(1, 4);
  EXPECT_EQ(data.update_count[0], 1);
  EXPECT_EQ(data.update_count[1], 1);
  EXPECT_EQ(data.obj_update_count, 1);
}

TEST_F(ActivityTest, HugeRatioMarksRowsStaleAndLeavesTheirSums) {
  create(two_rows());
  set_lower(1, 1);
  double min0 = data.min_residual[0], max1 = data.max_residual[1];
  // Applied, this would take min_residual[0] from 8 to about -2e14 and drown the small terms in
  // rounding.
  set_lower(1, 1e14);
  EXPECT_EQ(data.row_flags[0] & kRowStale, kRowStale);
  EXPECT_EQ(data.row_flags[1] & kRowStale, kRowStale);
  EXPECT_EQ(data.stale_count, 2);
  EXPECT_EQ(data.min_residual[0], min0);
  EXPECT_EQ(data.max_residual[1], max1);
  bblpdata_recompute_row(&data, rhs.data(), lower.data(), upper.data(), nullptr, nullptr, nullptr,
                         0, nullptr);
  EXPECT_EQ(data.row_flags[0] & (kRowStale | kRowInexact), 0);
  EXPECT_EQ(data.stale_count, 1);
  // Row 0 is no longer stale, so a second recompute must not lower the count again; the one left
  // is row 1.
  bblpdata_recompute_row(&data, rhs.data(), lower.data(), upper.data(), nullptr, nullptr, nullptr,
                         0, nullptr);
  EXPECT_EQ(data.stale_count, 1);
}

TEST_F(ActivityTest, FreeRowIsNeverUpdated) {
  create({{{1, 1}}, "N", {3}, {0, 0}, {0, 0}, {1, 1}});
  set_upper(0, 7);
  EXPECT_EQ(data.update_count[0], 0);
  // The residual is still the bare right-hand side, as a free row takes no contributions.
  EXPECT_EQ(data.max_residual[0], 3);
}

TEST_F(ActivityTest, IntegerUpperThroughTheInfiniteRange) {
  int_map = {0, -1};
  int_lower = {0};
  int_upper = {kIntPlusInfinity};
  create(two_rows());
  struct Step {
    int to;
    int finite_change;
  };
  // Going to 7 gains a finite term and going back loses it. 2147483646 still counts as infinite,
  // so the last step changes nothing.
  for (Step s : {Step{7, 1}, Step{kIntPlusInfinity, -1}, Step{2147483646, 0}}) {
    int before = data.max_finite[0];
    bblpdata_int_upper_changed(&data, 0, int_upper[0], s.to);
    int_upper[0] = s.to;
    EXPECT_EQ(data.max_finite[0] - before, s.finite_change) << s.to;
  }
}

// The objective row is recomputed at most once per max(obj_count / 4, 10000) updates: the
// 10,001st update since the last recompute marks it stale and is not applied.
TEST_F(ActivityTest, ObjectiveTurnsStaleAfterTenThousandUpdates) {
  create(two_rows());
  for (int k = 0; k < 10000; ++k) set_upper(1, 4);
  EXPECT_EQ(data.obj_flags & kRowStale, 0);
  double before = data.obj_max_residual;
  // The value must differ from 4 here: applied, it would move the residual from -4 to -3, so an
  // unchanged residual shows that the update was skipped.
  set_upper(1, 3);
  EXPECT_EQ(data.obj_flags & kRowStale, kRowStale);
  EXPECT_EQ(data.obj_max_residual, before);
}

TEST_F(ActivityTest, AppendedColumnsHaveNoCost) {
  create(two_rows());
  const int n = data.col_count;
  EXPECT_EQ(bblpdata_objective_coef(&data, n - 1), 1.0);
  // A presolve's slack lies beyond the model's columns: its cost is 0, not a read past them.
  EXPECT_EQ(bblpdata_objective_coef(&data, n), 0.0);
}

TEST_F(ActivityTest, NonIntegralStepsMarkTheRow) {
  create({{{0.3, 1}}, "L", {10}, {0, 0}, {0, 0}, {1, 1}});
  set_upper(0, 2001);
  EXPECT_EQ(data.row_flags[0] & kRowInexact, 0);  // old - new = -2000: not tested
  // The bound drops by 2001, and 0.3 * 2001 = 600.3 is not whole.
  set_upper(0, 0);
  EXPECT_EQ(data.row_flags[0] & kRowInexact, kRowInexact);
}

TEST_F(ActivityTest, RowBoundsWithoutReportsTheCoefficient) {
  create(two_rows());
  double coef = 0;
  BbActivity act = bblpdata_row_bounds_without(&data, rhs.data(), lower.data(), upper.data(),
                                               nullptr, nullptr, nullptr, 0, nullptr, 1, &coef);
  EXPECT_EQ(coef, 2);
  EXPECT_EQ(act.terms, 2);  // slack and x
  // With y left out only the slack is finite on the minimal side; on the maximal side both x and
  // the slack are unbounded.
  EXPECT_EQ(act.min_finite, 1);
  EXPECT_EQ(act.max_finite, 0);
}

}  // namespace
