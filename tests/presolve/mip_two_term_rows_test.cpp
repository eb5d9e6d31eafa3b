// Two-term rows over one column pair: parallel pairs by their senses and right-hand sides,
// dominance between inequalities over the shifted columns, rows of tiny coefficients not taken
// as parallel, and random models of many two-term rows through the round trip.
#include "mippresolve/mip_two_term_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_reduction_support.h"
#include "presolve/lp_presolve.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

struct TwoTermRows : DenseMipWork {
  // Runs the routine on column x with a work list of room enough; the counters must be zero
  // again afterwards.
  int run(const DenseLp &model, int x = 0) {
    fresh();
    load(model);
    rows_before = counters().rows;
    work.assign(lp().col_count + 2000, 0);
    const int r = mipdup_duplicate_doubleton_rows(&ctx(), x, nullptr, &counters(), work.data(),
                                                  static_cast<int>(work.size()), nullptr, nullptr);
    for (int j = 0; j < lp().col_count; ++j) EXPECT_EQ(work[j], 0) << "counter of column " << j;
    return r;
  }
  std::vector<int> live_rows() {
    std::vector<int> out;
    for (int i = 0; i < lp().row_count; ++i)
      if (!mippresl_row_deleted(&lp(), i)) out.push_back(i);
    return out;
  }
  std::vector<int> work;
  int rows_before = 0;
};

// Integer columns in [0, 3] (y, the second, in [0, 5]); minimise -x - y.
DenseLp pair_model(std::vector<std::vector<double>> rows, std::string types,
                   std::vector<double> rhs) {
  const size_t n = rows[0].size();
  std::vector<double> upper(n, 3);
  upper[1] = 5;
  return {rows,
          types,
          rhs,
          std::vector<double>(n, -1),
          std::vector<double>(n, 0),
          upper,
          1,
          std::string(n, 'I')};
}

TEST_F(TwoTermRows, PairsOfOneColumnPairBySensesRightHandSidesAndDominance) {
  struct Case {
    std::string name;
    DenseLp lp;
    int result;             // 1, 0, or -1 for any negative result
    std::vector<int> kept;  // live rows afterwards (unread when infeasible)
    int equation_row;       // a kept row that must now be an equation, or -1
  };
  const std::vector<Case> cases = {
      {"x + y <= 3 and 2x + 2y <= 8: the second goes",
       pair_model({{1, 1}, {2, 2}}, "LL", {3, 8}),
       1,
       {0},
       -1},
      {"2x + 2y <= 8 and x + y <= 3: the first goes",
       pair_model({{2, 2}, {1, 1}}, "LL", {8, 3}),
       1,
       {1},
       -1},
      {"x + y <= 3 and x + y >= 3: the first becomes an equation",
       pair_model({{1, 1}, {1, 1}}, "LG", {3, 3}),
       1,
       {0},
       0},
      {"x + y <= 3 and x + y >= 3.5: infeasible",
       pair_model({{1, 1}, {1, 1}}, "LG", {3, 3.5}),
       -1,
       {},
       -1},
      {"x + y <= 4 and x + y >= 1 leave a range",
       pair_model({{1, 1}, {1, 1}}, "LG", {4, 1}),
       0,
       {0, 1},
       -1},
      {"x + y = 2 and 2x + 2y = 4: the one of smaller rhs goes",
       pair_model({{1, 1}, {2, 2}}, "EE", {2, 4}),
       1,
       {1},
       1},
      {"x + y = 2 and 2x + 2y = 5: infeasible",
       pair_model({{1, 1}, {2, 2}}, "EE", {2, 5}),
       -1,
       {},
       -1},
      {"x + y = 2 and x + y <= 3: the inequality goes",
       pair_model({{1, 1}, {1, 1}}, "EL", {2, 3}),
       1,
       {0},
       0},
      {"x + y <= 1 and -x - y = -2: infeasible",
       pair_model({{1, 1}, {-1, -1}}, "LE", {1, -2}),
       -1,
       {},
       -1},
      {"x + 2y <= 4 and 2x + y <= 4: neither dominates",
       pair_model({{1, 2}, {2, 1}}, "LL", {4, 4}),
       0,
       {0, 1},
       -1},
      {"x + 2y <= 4 holds 2x + 3y <= 10 over the shifted columns: the second goes",
       pair_model({{1, 2}, {2, 3}}, "LL", {4, 10}),
       1,
       {0},
       -1},
      {"2x + 3y <= 10 before x + 2y <= 4: the first goes",
       pair_model({{2, 3}, {1, 2}}, "LL", {10, 4}),
       1,
       {1},
       -1},
      {"x - y <= 0 and 2x - y <= 0 at the origin: the second holds the first",
       pair_model({{1, -1}, {2, -1}}, "LL", {0, 0}),
       1,
       {1},
       -1},
      {"x + y <= 3 and x + z <= 3 share no pair",
       pair_model({{1, 1, 0}, {1, 0, 1}}, "LL", {3, 3}),
       0,
       {0, 1},
       -1},
      {"x + y + z <= 3 has three terms",
       pair_model({{1, 1, 1}, {2, 2, 0}}, "LL", {3, 8}),
       0,
       {0, 1},
       -1},
      {"a column of one row", pair_model({{1, 1}, {0, 1}}, "LL", {3, 8}), 0, {0, 1}, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int rows = static_cast<int>(c.lp.a.size());
    const int r = run(c.lp);
    EXPECT_EQ(r < 0 ? -1 : r, c.result);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.lp, r < 0 ? kPassInfeasible : r), "");
    if (r < 0) continue;
    EXPECT_EQ(live_rows(), c.kept);
    EXPECT_EQ(rows_before - counters().rows, rows - static_cast<int>(c.kept.size()));
    if (c.equation_row >= 0) {
      EXPECT_EQ(lp().row_sense[c.equation_row], kSenseEqual);
    }
  }
}

TEST_F(TwoTermRows, RowsOfTinyCoefficientsAreNotParallelWhateverTheirRatio) {
  // 2x + 2.5y <= 10 and 2.5x + 2y <= 10 scaled by 1e-10: y's coefficients differ from the
  // multiple by less than 1e-10, but x = 0, y = 5 meets only the second row, so neither row
  // holds the other's points and both stay.
  const DenseLp model = pair_model({{2e-10, 2.5e-10}, {2.5e-10, 2e-10}}, "LL", {1e-9, 1e-9});
  EXPECT_EQ(run(model), 0);
  EXPECT_EQ(live_rows(), (std::vector<int>{0, 1}));
}

TEST_F(TwoTermRows, TheCallersRowPositionsAndMarksServeAndAreClearedAgain) {
  // x's two-term rows over y are two of six; with row positions the partner of the first is
  // found through y's column, without them through the list: 2x + 2y <= 8 goes either way.
  const DenseLp model = pair_model({{1, 1, 0, 0, 0, 0},
                                    {1, 0, 1, 0, 0, 0},
                                    {1, 0, 0, 1, 0, 0},
                                    {1, 0, 0, 0, 1, 0},
                                    {2, 2, 0, 0, 0, 0},
                                    {1, 0, 0, 0, 0, 1}},
                                   "LLLLLL", {3, 3, 3, 3, 8, 3});
  const std::vector<int> kept = {0, 1, 2, 3, 5};
  fresh();
  load(model);
  std::vector<int> list(1000 + lp().col_count, 0), row_pos(lp().row_count, 0),
      marks(lp().col_count, 0);
  EXPECT_EQ(
      mipdup_duplicate_doubleton_rows(&ctx(), 0, nullptr, &counters(), list.data(),
                                      static_cast<int>(list.size()), row_pos.data(), marks.data()),
      1);
  EXPECT_EQ(live_rows(), kept);
  EXPECT_EQ(row_pos, std::vector<int>(lp().row_count, 0));
  EXPECT_EQ(marks, std::vector<int>(lp().col_count, 0));
  EXPECT_EQ(run(model), 1);
  EXPECT_EQ(live_rows(), kept);
  // A work list short of the column count and its room does nothing.
  fresh();
  load(model);
  EXPECT_EQ(mipdup_duplicate_doubleton_rows(&ctx(), 0, nullptr, &counters(), list.data(),
                                            lp().col_count + 999, nullptr, nullptr),
            0);
  EXPECT_EQ(live_rows(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// Four integer columns, some bounded below by -2; eight two-term rows over three column pairs,
// of coefficients -3..3, some rows a multiple of an earlier one, right-hand sides around the
// activity of a random point (mostly on its feasible side). The routine runs on every column
// in turn.
DenseLp random_pair_model(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-3, 3), cost(-3, 3);
  const std::vector<std::pair<int, int>> pairs = {{0, 1}, {0, 2}, {1, 3}};
  const std::vector<double> factors = {1, -1, 2, -2, 0.5};
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  lp.var_types = "IIII";
  std::vector<double> point;
  for (int j = 0; j < 4; ++j) {
    lp.costs.push_back(cost(gen));
    lp.lower.push_back(gen() % 4 == 0 ? -2 : 0);
    lp.upper.push_back(lp.lower.back() + 1 + gen() % 3);
    point.push_back(lp.lower[j] + static_cast<double>(gen() % 2));
  }
  for (int i = 0; i < 8; ++i) {
    std::vector<double> row(4, 0.0);
    if (i > 0 && gen() % 3 == 0) {
      row = lp.a[gen() % i];
      const double f = factors[gen() % factors.size()];
      for (double &v : row) v *= f;
    } else {
      const auto [x, y] = pairs[gen() % pairs.size()];
      row[x] = coef(gen) == 0 ? 1 : coef(gen);
      row[y] = coef(gen) == 0 ? -1 : coef(gen);
      if (row[x] == 0) row[x] = 2;
      if (row[y] == 0) row[y] = -1;
    }
    double act = 0;
    for (int j = 0; j < 4; ++j) act += row[j] * point[j];
    const char type = "LGE"[gen() % 3];
    // One right-hand side in ten lies past the point, so that some pairs admit no common point.
    const double shift = gen() % 10 == 0 ? -1 : static_cast<double>(gen() % 3);
    lp.a.push_back(row);
    lp.types += type;
    lp.rhs.push_back(act + (type == 'L' ? shift : type == 'G' ? -shift : 0));
  }
  return lp;
}

TEST_F(TwoTermRows, RandomModelsOfTwoTermRowsKeepTheirOptimum) {
  std::mt19937 gen(15127);
  int reduced = 0, infeasible = 0;
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const DenseLp model = random_pair_model(gen);
    fresh();
    load(model);
    std::vector<int> list(1000 + 2 * lp().col_count, 0);
    int result = kPassNoChange;
    for (int x = 0; x < lp().col_count && result != kPassInfeasible; ++x) {
      const int r =
          mipdup_duplicate_doubleton_rows(&ctx(), x, nullptr, &counters(), list.data(),
                                          static_cast<int>(list.size()), nullptr, nullptr);
      if (r < 0) result = kPassInfeasible;
      if (r > 0) result = kPassChanged;
    }
    reduced += result == kPassChanged;
    infeasible += result == kPassInfeasible;
    ASSERT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
  EXPECT_GT(reduced, 100);
  EXPECT_GT(infeasible, 5);
}

}  // namespace
