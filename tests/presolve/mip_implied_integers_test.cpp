// Implied-integer detection: columns whose one non-integer row defines them, with shifts and
// scalings of columns and rows where they are allowed, slacks of whole rows, the residue of a
// column modulo its row's divisor, the rating stage for columns of several rows, the inward
// rounding of the marked bounds, and random small MIPs whose continuous columns are defined by
// equations: marked as integer, the reduced model keeps the optimum and postsolves feasibly.
#include "mippresolve/mip_implied_integers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "mippresolve/mip_records.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_replay.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

struct ImpliedIntegers : DenseMipWork {
  void load_lp(const DenseLp &model_lp) {
    load(model_lp);
    original = model_lp;
    const int n = lp().col_count, m = lp().row_count;
    marks.assign(n + m, 9);
    terms.assign(m, -5);
    rating.assign(2 * (n + m), -5);
  }
  int run(int allow) {
    return mippresl_implied_integers(&ctx(), &stack(), nullptr, &counters(), marks.data(),
                                     terms.data(), rating.data(), allow);
  }
  bool column_marked(int j) const { return marks[j] != 0; }
  bool slack_marked(int i) { return marks[lp().col_count + i] != 0; }
  // The live coefficients of row i of the row-wise copy.
  std::vector<double> row(int i) {
    const SparseMatrix *rw = lp().row_matrix;
    std::vector<double> v(lp().col_count, 0.0);
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) v[rw->index[p]] += rw->value[p];
    return v;
  }
  std::vector<uint8_t> marks;
  std::vector<int32_t> terms, rating;
  DenseLp original;
};

TEST_F(ImpliedIntegers, AColumnDefinedByAWholeRowIsMarked) {
  struct Case {
    std::vector<double> coefs;  // x first, then the integer columns
    double rhs;
    int allow;
    bool marked;
    int shifts;  // kind 10 records
  };
  const std::vector<Case> cases = {
      {{1, 2, 3}, 7, 0, true, 0},     // every ratio and the quotient whole
      {{1, 2, 0}, 7.5, 1, true, 1},   // x shifted by 0.5 first
      {{1, 2, 0}, 7.5, 0, false, 0},  // ... which needs the transformations
      {{1, 2, 0}, -7.3, 1, true, 1},  // shifted by 0.7 (-7.3 - 0.7 = -8)
      {{3, 1, 0}, 4, 0, false, 0},    // x = (4 - y) / 3 is not whole
      {{3, 1, 0}, 4, 1, true, 1},     // ... until x is scaled by 1/3
      {{0.5, 2, 4}, 3, 0, true, 0},   // x = 6 - 4y - 8z
  };
  for (const Case &c : cases) {
    fresh();
    // x continuous in [-10, 10] in this row only; y, z integer in [0, 3]; a second row y + z <= 5.
    load_lp(DenseLp{
        {c.coefs, {0, 1, 1}}, "EL", {c.rhs, 5}, {1, 1, 1}, {-10, 0, 0}, {10, 3, 3}, 1, "CII"});
    const int result = run(c.allow);
    EXPECT_EQ(column_marked(0), c.marked) << c.coefs[0] << " " << c.rhs << " " << c.allow;
    int records = 0;
    for (int t = stack().int_top; t > 0; t -= 2, ++records)
      EXPECT_EQ(stack().int_items[t - 1], kMipRecTransform);
    EXPECT_EQ(records, c.shifts) << c.coefs[0] << " " << c.rhs;
    EXPECT_EQ(result > 0, c.marked || records > 0);
    EXPECT_EQ(ctx().implied_int_ran, 1);
  }
}

TEST_F(ImpliedIntegers, AnEquationLeavesItsColumnTheValuesOfItsResidue) {
  // x + 2y + 2z = -3 with x in [0, 10]: x is odd, so [1, 9].
  load_lp(DenseLp{{{1, 2, 2}}, "E", {-3}, {1, 1, 1}, {0, -10, -10}, {10, 10, 10}, 1, "CII"});
  EXPECT_EQ(run(0), 1);
  EXPECT_TRUE(column_marked(0));
  EXPECT_EQ(ctx().lower[0], 1);
  EXPECT_EQ(ctx().upper[0], 9);
}

TEST_F(ImpliedIntegers, AWholeRowMarksItsSlackOnceItsCommonDivisorIsOne) {
  struct Case {
    double a;  // a x + a y <= 6 a (x, y integer)
    int allow;
    bool marked;
    double divided_coef;  // x's coefficient afterwards
  };
  const std::vector<Case> cases = {
      {0.5, 1, true, 1},     // divided by 0.5: x + y <= 6
      {0.5, 0, false, 0.5},  // not without the transformations
      {1, 0, true, 1},
      {2.5, 1, true, 1},  // the slack is a multiple of 2.5: whole only once divided
      {3, 1, true, 3},    // a whole divisor leaves a whole slack as it is
  };
  for (const Case &c : cases) {
    fresh();
    load_lp(DenseLp{{{c.a, c.a}}, "L", {6 * c.a}, {-1, -1}, {0, 0}, {9, 9}, 1, "II"});
    run(c.allow);
    EXPECT_EQ(slack_marked(0), c.marked) << c.a << " " << c.allow;
    EXPECT_DOUBLE_EQ(row(0)[0], c.divided_coef) << c.a;
    EXPECT_DOUBLE_EQ(ctx().rhs[0], 6 * c.a / (c.a / c.divided_coef)) << c.a;
  }
}

TEST_F(ImpliedIntegers, AColumnOfOneInequalityNeedsWholeBounds) {
  // x + 2y <= 7 with x in one row: at a vertex x is 0, its upper bound or 7 - 2y; with the
  // upper bound 2.5 a vertex may be fractional.
  for (double upper : {4.0, 2.5}) {
    fresh();
    load_lp(DenseLp{{{1, 2}}, "L", {7}, {-1, 0}, {0, 0}, {upper, 3}, 1, "CI"});
    run(1);
    EXPECT_EQ(column_marked(0), upper == 4.0) << upper;
  }
}

TEST_F(ImpliedIntegers, AFixedContinuousTermCountsInTheRightHandSide) {
  // x + f = 3 with f fixed at 0.5: x is 2.5, not whole, whatever the other rows say.
  load_lp(
      DenseLp{{{1, 1, 0}, {1, 0, 1}}, "EL", {3, 9}, {1, 0, 1}, {0, 0.5, 0}, {5, 0.5, 3}, 1, "CCI"});
  run(0);
  EXPECT_FALSE(column_marked(0));
  EXPECT_EQ(ctx().lower[0], 0);
}

TEST_F(ImpliedIntegers, MarkedBoundsAreRoundedInward) {
  // x - y = 0 over an integer y: x is marked and its bounds [0.2, 7.9] become [1, 7].
  load_lp(DenseLp{{{1, -1}}, "E", {0}, {1, 1}, {0.2, 0}, {7.9, 9}, 1, "CI"});
  EXPECT_EQ(run(0), 1);
  EXPECT_TRUE(column_marked(0));
  EXPECT_EQ(ctx().lower[0], 1);
  EXPECT_EQ(ctx().upper[0], 7);
  // [0.2, 0.8] holds no whole value.
  fresh();
  load_lp(DenseLp{{{1, -1}}, "E", {0}, {1, 1}, {0.2, 0}, {0.8, 9}, 1, "CI"});
  EXPECT_EQ(run(0), -1);
}

TEST_F(ImpliedIntegers, TheRatingStageMarksColumnsOfSeveralRows) {
  // f in rows 0 and 1 (f - y = 0, f + g = 3), g in row 1 only: f = y and g = 3 - f are whole,
  // but neither row defines f alone once g is there. A model with quadratic data gets no marks
  // from this stage.
  for (bool quadratic : {false, true}) {
    fresh();
    load_lp(
        DenseLp{{{1, 0, -1}, {1, 1, 0}}, "EE", {0, 3}, {1, 1, 1}, {0, 0, 0}, {3, 3, 3}, 1, "CCI"});
    lp().quad_terms = quadratic ? 1 : 0;
    int scaled = 0, status = -1;
    for (int j = 0; j < 3; ++j) marks[j] = j == 2;
    for (int i = 0; i < 2; ++i) marks[3 + i] = 0;
    const int newly =
        mippresl_implied_integers_by_rows(&ctx(), &stack(), nullptr, &counters(), marks.data(),
                                          terms.data(), rating.data(), 0, &scaled, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(newly, quadratic ? 0 : 2) << quadratic;
    EXPECT_EQ(column_marked(0), !quadratic);
    EXPECT_EQ(column_marked(1), !quadratic);
  }
}

TEST_F(ImpliedIntegers, AnOddCycleOfContinuousColumnsIsNotMarked) {
  // f + g = 1, g + h = 1, h + f = 1 over no integer column: f = g = h = 1/2.
  load_lp(DenseLp{
      {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}, "EEE", {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}});
  run(1);
  for (int j = 0; j < 3; ++j) EXPECT_FALSE(column_marked(j)) << j;
}

// A random small MIP whose continuous columns each have a defining equation over integer
// columns (row c for column 3 + c), with coefficients and right-hand sides that may or may not
// keep them whole, and two inequality rows over all columns.
DenseLp random_defined_mip(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-3, 3), cost(-3, 3), pick(0, 4), sign(0, 1);
  const std::vector<double> own = {1, -1, 2, 0.5, 3};
  const int n_int = 3, n_cont = 2, n = n_int + n_cont, m = n_cont + 2;
  DenseLp lp;
  lp.a.assign(m, std::vector<double>(n, 0.0));
  std::vector<double> point(n, 0.0);
  for (int j = 0; j < n_int; ++j) {
    lp.lower.push_back(sign(gen) ? -1 : 0);
    lp.upper.push_back(lp.lower.back() + 2);
    point[j] = lp.lower[j] + sign(gen);
  }
  for (int c = 0; c < n_cont; ++c) {
    const int j = n_int + c;
    lp.a[c][j] = own[pick(gen)];
    for (int k = 0; k < n_int; ++k) lp.a[c][k] = coef(gen);
    point[j] = 0.5 * pick(gen);
    lp.lower.push_back(sign(gen) ? 0 : -0.5);
    lp.upper.push_back(sign(gen) ? 2 : 2.5);
  }
  for (int i = 0; i < m; ++i) {
    if (i >= n_cont)
      for (int j = 0; j < n; ++j) lp.a[i][j] = sign(gen) ? coef(gen) : 0;
    double act = 0;
    for (int j = 0; j < n; ++j) act += lp.a[i][j] * point[j];
    lp.types += i < n_cont ? 'E' : 'L';
    lp.rhs.push_back(i < n_cont ? act : act + sign(gen));
  }
  for (int j = 0; j < n; ++j) lp.costs.push_back(cost(gen));
  lp.var_types = "IIICC";
  return lp;
}

TEST_F(ImpliedIntegers, RandomDefinedColumnsKeepTheOptimumWhenMarked) {
  std::mt19937 gen(20261221);
  int marked_models = 0, transformed = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const DenseLp lp0 = random_defined_mip(gen);
    std::vector<double> best;
    const double optimum = defined_minimum(lp0, {3, 4}, {0, 1, 2}, 0, &best);
    fresh();
    load_lp(lp0);
    const int allow = trial % 3 != 0;
    const int result = run(allow);
    ASSERT_NE(result, 3);
    if (result == -1) {
      EXPECT_TRUE(std::isinf(optimum)) << "trial " << trial;
      continue;
    }
    if (stack().int_top > 0) ++transformed;
    double constant = 0;
    DenseLp reduced = reduced_dense_model(ctx(), lp0, &constant);
    std::vector<int> defined = {3, 4}, enumerated = {0, 1, 2};
    for (int c = 0; c < 2; ++c) {
      if (!column_marked(3 + c)) continue;
      ++marked_models;
      reduced.var_types[3 + c] = 'I';
      defined[c] = -1;
      enumerated.push_back(3 + c);
    }
    const double reduced_optimum = defined_minimum(reduced, defined, enumerated, constant, &best);
    if (std::isinf(optimum)) {
      EXPECT_TRUE(std::isinf(reduced_optimum)) << "trial " << trial;
      continue;
    }
    ASSERT_NEAR(reduced_optimum, optimum, 1e-7) << "trial " << trial;
    ASSERT_EQ(replay_mip_records(stack(), &best), "");
    EXPECT_EQ(mip_point_violation(lp0, best, 1e-7), "") << "trial " << trial;
    EXPECT_NEAR(mip_objective(lp0, best), optimum, 1e-7) << "trial " << trial;
  }
  EXPECT_GT(marked_models, 100);
  EXPECT_GT(transformed, 30);
}

}  // namespace
