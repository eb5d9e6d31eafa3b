// Threshold rows of one binary over a common expression: a covering row over their binaries
// forces the expression to the threshold of the literals it needs on; with room the expression
// becomes an appended column with that lower bound (its definition row, the implied threshold
// rows deleted, the others two-term rows), without room the implied rows go. Random models keep
// their optimum, the appended column taking the value its definition gives it.
#include "mippresolve/mip_threshold_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_binary_expression_rows.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"
#include "tests/presolve/random_threshold_rows.h"

namespace {

struct ThresholdRows : DenseMipWork {
  int run(const DenseLp &model, int room) {
    fresh();
    load(model);
    give_column_room(room);
    // Every row as the classification marks rows of whole coefficients.
    for (int i = 0; i < lp().row_count; ++i) lp().row_flags[i] |= kRowIntegralCoefs;
    return mipdup_pass_one_binary_rows(&ctx(), nullptr, &counters());
  }
  bool row_live(int i) { return (lp().row_flags[i] & kRowIgnored) == 0; }
  // Row i's live entries as (column, value), and its sense and right-hand side.
  std::vector<std::pair<int, double>> entries(int i) {
    const SparseMatrix *rw = lp().row_matrix;
    std::vector<std::pair<int, double>> out;
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
      if (rw->value[p] != 0 && ctx().col_status[rw->index[p]] >= 0)
        out.push_back({rw->index[p], rw->value[p]});
    return out;
  }
  // "" when the reduced model, the appended columns given their values by their definition
  // rows, has the original's optimum at a point that is feasible and optimal for the original.
  std::string same_optimum(const DenseLp &model) {
    const int n = static_cast<int>(model.costs.size());
    const double optimum = brute_force_minimum(model);
    double constant = 0;
    DenseLp reduced = reduced_dense_model(ctx(), model, &constant);
    std::vector<int> defined(reduced.a.size(), -1), enumerated;
    for (int j = 0; j < n; ++j)
      if (ctx().col_status[j] >= 0) enumerated.push_back(j);
    for (int z = n; z < lp().col_count; ++z) {
      int definitions = 0;
      for (size_t c = 0; c < reduced.a.size(); ++c) {
        if (reduced.types[c] != 'E' || reduced.a[c][z] != -1) continue;
        defined[c] = z;
        ++definitions;
      }
      if (definitions != 1) return "appended column without one definition row";
    }
    // The reduced model is minimised in its own sense; defined_minimum reads it as a minimum.
    for (double &c : reduced.costs) c *= reduced.sense;
    std::vector<double> best;
    const double value =
        defined_minimum(reduced, defined, enumerated, constant * reduced.sense, &best);
    if (std::isinf(optimum) || std::isinf(value))
      return std::isinf(optimum) == std::isinf(value) ? "" : "feasibility changed";
    if (std::fabs(value - optimum) > 1e-6)
      return "reduced optimum " + std::to_string(value) + " against " + std::to_string(optimum);
    best.resize(n);
    const std::string replay = replay_mip_records(stack(), &best);
    if (!replay.empty()) return replay;
    const std::string violation = mip_point_violation(model, best);
    if (!violation.empty()) return "reduced optimum in the original: " + violation;
    if (std::fabs(model.sense * mip_objective(model, best) - optimum) > 1e-6)
      return "the original's objective differs";
    return "";
  }
};

// Integers x1, x2 in [0, 3], binaries y1, y2, y3; rows tau_k y_k <= x1 + x2 (written as
// tau_k y_k - x1 - x2 <= 0) with the given thresholds, then `more`.
DenseLp threshold_model(std::vector<double> taus, std::vector<std::vector<double>> more,
                        std::string more_types, std::vector<double> more_rhs) {
  DenseLp lp;
  lp.costs = {1, 1, -1, -2, -3};
  lp.lower = {0, 0, 0, 0, 0};
  lp.upper = {3, 3, 1, 1, 1};
  lp.var_types = "IIBBB";
  for (size_t k = 0; k < taus.size(); ++k) {
    std::vector<double> row{-1, -1, 0, 0, 0};
    row[2 + k] = taus[k];
    lp.a.push_back(row);
    lp.types += 'L';
    lp.rhs.push_back(0);
  }
  for (auto &row : more) lp.a.push_back(row);
  lp.types += more_types;
  for (double b : more_rhs) lp.rhs.push_back(b);
  return lp;
}

using Entries = std::vector<std::pair<int, double>>;

TEST_F(ThresholdRows, ACoveringRowGivesTheExpressionAColumnWithTheForcedLowerBound) {
  // y1 <= x1 + x2, y2 <= x1 + x2 and y1 + y2 >= 1: z = x1 + x2 with z >= 1, the second row
  // implied by z's bound.
  DenseLp two = threshold_model({1, 1}, {{0, 0, 1, 1, 0}}, "G", {1});
  EXPECT_EQ(run(two, 1), 1);
  ASSERT_EQ(lp().col_count, 6);
  EXPECT_EQ(ctx().lower[5], 1);
  EXPECT_EQ(ctx().upper[5], 1e30);
  EXPECT_EQ(entries(0), (Entries{{0, 1}, {1, 1}, {5, -1}}));
  EXPECT_EQ(lp().row_sense[0], kSenseEqual);
  EXPECT_EQ(ctx().rhs[0], 0);
  EXPECT_FALSE(row_live(1));
  EXPECT_EQ(ctx().col_status[5], 1);
  EXPECT_EQ(ctx().col_status[2], 1);  // y1 is left in its covering row
  EXPECT_EQ(same_optimum(two), "");

  // Thresholds 1, 2, 3 and y1 + y2 + y3 >= 2: z >= 2; y2's row goes, y3's reads
  // z - y3 >= 2, and (1 - y1) with threshold 3 as 3 (1 - y1) <= x1 + x2 reads z + y1 >= 3.
  DenseLp three = threshold_model({1, 2, 3}, {{0, 0, 1, 1, 1}}, "G", {2});
  EXPECT_EQ(run(three, 1), 1);
  EXPECT_EQ(ctx().lower[5], 2);
  EXPECT_FALSE(row_live(1));
  EXPECT_EQ(entries(2), (Entries{{4, -1}, {5, 1}}));
  EXPECT_EQ(lp().row_sense[2], kSenseGreater);
  EXPECT_EQ(ctx().rhs[2], 2);
  EXPECT_EQ(counters().nnz, 3 + 2 + 3);
  EXPECT_EQ(same_optimum(three), "");

  // 2 y1 + y2 + y3 >= 2 holds with y1 alone on: the forced bound is y1's threshold 1, not the
  // second smallest that a count of the right-hand side would take.
  DenseLp weighted = threshold_model({1, 2, 3}, {{0, 0, 2, 1, 1}}, "G", {2});
  EXPECT_EQ(run(weighted, 1), 1);
  EXPECT_EQ(ctx().lower[5], 1);
  EXPECT_EQ(same_optimum(weighted), "");

  // 2 y2 <= x1 + x2, 3 (1 - y1) <= x1 + x2 and (1 - y1) + y2 >= 1: z >= 2 defined by y2's row,
  // the other reads z + y1 >= 3.
  DenseLp complemented = threshold_model(
      {}, {{-1, -1, 0, 2, 0}, {-1, -1, -3, 0, 0}, {0, 0, -1, 1, 0}}, "LLG", {0, -3, 0});
  EXPECT_EQ(run(complemented, 1), 1);
  EXPECT_EQ(ctx().lower[5], 2);
  EXPECT_EQ(entries(0), (Entries{{0, 1}, {1, 1}, {5, -1}}));
  EXPECT_EQ(entries(1), (Entries{{2, 1}, {5, 1}}));
  EXPECT_EQ(lp().row_sense[1], kSenseGreater);
  EXPECT_EQ(ctx().rhs[1], 3);
  EXPECT_EQ(same_optimum(complemented), "");
}

TEST_F(ThresholdRows, ARewrittenRowOfAFractionalCoefficientLosesItsIntegralMark) {
  // y1 <= x1 + x2 and 2.5 y2 <= x1 + x2 (written times 2) under y1 + y2 >= 1: z >= 1 and
  // z - 1.5 y2 >= 1.
  DenseLp model = threshold_model({1}, {{-2, -2, 0, 5, 0}, {0, 0, 1, 1, 0}}, "LG", {0, 1});
  EXPECT_EQ(run(model, 1), 1);
  EXPECT_EQ(entries(1), (Entries{{3, -1.5}, {5, 1}}));
  EXPECT_FALSE(lp().row_flags[1] & kRowIntegralCoefs);
  EXPECT_TRUE(lp().row_flags[0] & kRowIntegralCoefs);
  EXPECT_EQ(same_optimum(model), "");
}

TEST_F(ThresholdRows, WithoutRoomTheRowsBelowTheForcedThresholdGo) {
  DenseLp three = threshold_model({1, 2, 3}, {{0, 0, 1, 1, 1}}, "G", {2});
  EXPECT_EQ(run(three, 0), 1);
  EXPECT_EQ(lp().col_count, 5);
  EXPECT_FALSE(row_live(0));
  EXPECT_TRUE(row_live(1));
  EXPECT_TRUE(row_live(2));
  EXPECT_EQ(mip_round_trip(ctx(), stack(), three, 1), "");
}

TEST_F(ThresholdRows, RowsThatForceNothingNewLeaveTheGroup) {
  DenseLp bounded = threshold_model({1, 2, 3}, {{0, 0, 2, 1, 1}}, "G", {2});
  bounded.lower[0] = bounded.lower[1] = 1;
  DenseLp shifted = threshold_model({1, 2}, {{0, 0, 1, 1, 0}}, "G", {1});
  shifted.rhs[0] = shifted.rhs[1] = 1;
  const std::vector<std::pair<std::string, DenseLp>> cases = {
      {"2 y1 + y2 + y3 >= 2 needs y1 alone, whose threshold the bounds give", bounded},
      {"y1 + y2 + y3 <= 2 covers nothing", threshold_model({1, 2, 3}, {{0, 0, 1, 1, 1}}, "L", {2})},
      {"y1 + y2 + x1 >= 1 may hold with no literal on",
       threshold_model({1, 2, 3}, {{1, 0, 1, 1, 0}}, "G", {1})},
      {"rows shifted off the threshold form", shifted},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(run(c.second, 1), 0);
    EXPECT_EQ(lp().col_count, 5);
  }
}

TEST_F(ThresholdRows, RandomModelsKeepTheirOptimum) {
  std::mt19937 gen(20261228);
  int appended = 0, deleted_without_room = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_threshold_rows(gen);
    const int room = trial % 3 == 0 ? 0 : 1;
    const int result = run(model, room);
    ASSERT_TRUE(result == 0 || result == 1) << result;
    const int n = static_cast<int>(model.costs.size());
    appended += lp().col_count > n;
    if (room == 0) {
      for (int i = 0; i < static_cast<int>(model.a.size()); ++i)
        deleted_without_room += !row_live(i);
      ASSERT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
    } else {
      ASSERT_EQ(same_optimum(model), "");
    }
  }
  EXPECT_GT(appended, 100);
  EXPECT_GT(deleted_without_room, 50);
}

}  // namespace
