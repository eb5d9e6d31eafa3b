// The row divisor pass: right-hand sides of integral rows rounded to the divisor of their
// coefficients, equations that no multiple meets, rows divided by their divisor, the rows it
// leaves alone, and random integral rows whose every feasible point stays feasible.
#include "mippresolve/mip_row_divisors.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

struct RowDivisors : DenseMipWork {
  void load_model(const DenseLp &model) {
    fresh();
    load(model);
    divisors.assign(model.a.size(), -7);
  }
  int run(int rescale, int integral_only = 1) {
    return mippre_row_divisor_pass(&ctx(), &stack(), &counters(), divisors.data(), integral_only,
                                   rescale);
  }
  std::vector<double> row_of(int i) {
    double constant = 0;
    const DenseLp reduced = reduced_dense_model(ctx(), dense(), &constant);
    std::vector<double> row = reduced.a[i];
    row.push_back(reduced.rhs[i]);
    return row;
  }
  std::vector<int32_t> divisors;
};

TEST_F(RowDivisors, IntegralRowsAreRoundedThenDivided) {
  struct Case {
    std::string name;
    DenseLp lp;
    int first, second;        // results without and then with rescaling
    std::vector<double> row;  // row 0 afterwards, right-hand side last
    int divisor;              // of row 0
  };
  const std::vector<Case> cases = {
      {"2x + 4y <= 7 becomes 2x + 4y <= 6, then x + 2y <= 3",
       {{{2, 4}}, "L", {7}, {-1, -1}, {0, 0}, {3, 3}, 1, "II"},
       1,
       1,
       {1, 2, 3},
       2},
      {"2x + 4y >= 3 becomes 2x + 4y >= 4, then x + 2y >= 2",
       {{{2, 4}}, "G", {3}, {1, 1}, {0, 0}, {3, 3}, 1, "II"},
       1,
       1,
       {1, 2, 2},
       2},
      {"-2x - 4y >= -7 becomes -x - 2y >= -3",
       {{{-2, -4}}, "G", {-7}, {-1, -1}, {0, 0}, {3, 3}, 1, "II"},
       1,
       1,
       {-1, -2, -3},
       2},
      {"3x + 6y = 9 is divided only",
       {{{3, 6}}, "E", {9}, {1, 1}, {0, 0}, {3, 3}, 1, "II"},
       0,
       1,
       {1, 2, 3},
       3},
      {"2x + 3y <= 7 has divisor 1: nothing",
       {{{2, 3}}, "L", {7}, {-1, -1}, {0, 0}, {3, 3}, 1, "II"},
       0,
       0,
       {2, 3, 7},
       1},
      {"a continuous column: nothing",
       {{{2, 4}}, "L", {7}, {-1, -1}, {0, 0}, {3, 3}, 1, "IC"},
       0,
       0,
       {2, 4, 7},
       0},
      {"a fractional coefficient: nothing",
       {{{2, 4.5}}, "L", {7}, {-1, -1}, {0, 0}, {3, 3}, 1, "II"},
       0,
       0,
       {2, 4.5, 7},
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(c.lp);
    EXPECT_EQ(run(0), c.first);
    EXPECT_EQ(divisors[0], c.divisor);
    EXPECT_EQ(run(1), c.second);
    EXPECT_EQ(row_of(0), c.row);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.lp, 0), "");
  }
}

TEST_F(RowDivisors, UnitColumnsAndDecimalDivisorsRescaleRows) {
  struct Case {
    std::string name;
    DenseLp lp;
    int rescale, integral_only, result;
    std::vector<double> row;  // row 0 afterwards, right-hand side last
    double upper2;            // column 2's upper bound afterwards (when it stays)
    bool removed2;
  };
  const std::vector<Case> cases = {
      {"2x + 4y + z = 6, z continuous: z = 2 z' and x + 2y + z' = 3",
       {{{2, 4, 1}}, "E", {6}, {1, 1, 1}, {0, 0, 0}, {3, 3, 4}, 1, "IIC"},
       -1,
       1,
       0,
       {1, 2, 1, 3},
       2,
       false},
      {"the same with an integer z in [0, 1]: z' is fixed at 0 and removed",
       {{{2, 4, 1}}, "E", {6}, {1, 1, 1}, {0, 0, 0}, {3, 3, 1}, 1, "III"},
       -1,
       1,
       1,
       {1, 2, 0, 3},
       0,
       true},
      {"two unit columns: nothing",
       {{{2, 1, 1}}, "E", {6}, {1, 1, 1}, {0, 0, 0}, {3, 3, 4}, 1, "IIC"},
       -1,
       1,
       0,
       {2, 1, 1, 6},
       4,
       false},
      {"0.5 x + 1.5 y <= 2 becomes x + 3 y <= 4",
       {{{0.5, 1.5, 0}}, "L", {2}, {1, 1, 1}, {0, 0, 0}, {3, 3, 4}, 1, "III"},
       1,
       0,
       1,
       {1, 3, 0, 4},
       4,
       false},
      {"the same when only integral rows may change: nothing",
       {{{0.5, 1.5, 0}}, "L", {2}, {1, 1, 1}, {0, 0, 0}, {3, 3, 4}, 1, "III"},
       1,
       1,
       0,
       {0.5, 1.5, 0, 2},
       4,
       false},
      {"an equation with a continuous column and no multiple of the divisor: nothing",
       {{{0.5, 0, 0.5}}, "E", {0.75}, {1, 1, 1}, {0, 0, 0}, {3, 3, 4}, 1, "IIC"},
       1,
       0,
       0,
       {0.5, 0, 0.5, 0.75},
       4,
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(c.lp);
    EXPECT_EQ(run(c.rescale, c.integral_only), c.result);
    EXPECT_EQ(row_of(0), c.row);
    EXPECT_EQ(ctx().col_status[2] < 0, c.removed2);
    if (!c.removed2) {
      EXPECT_EQ(ctx().upper[2], c.upper2);
    }
    if (c.lp.var_types == "III") {
      EXPECT_EQ(mip_round_trip(ctx(), stack(), c.lp, c.result), "");
    }
  }
}

// A row of decimal divisor 1 that is not integral (a coefficient just off a whole number, or no
// live entry at all) is no change: reported as one, it made the pass loop repeat its rounds
// without end once the level lifted their stall limit.
TEST_F(RowDivisors, ARowOfDecimalDivisorOneIsLeftAlone) {
  const std::vector<std::pair<std::string, DenseLp>> cases = {
      {"x + 2.000000001 y <= 2",
       {{{1, 2.000000001, 0}}, "L", {2}, {1, 1, 1}, {0, 0, 0}, {3, 3, 4}, 1, "III"}},
      {"a row without entries", {{{0, 0, 0}}, "L", {2}, {1, 1, 1}, {0, 0, 0}, {3, 3, 4}, 1, "III"}},
  };
  for (const auto &[name, lp] : cases) {
    SCOPED_TRACE(name);
    load_model(lp);
    const std::vector<double> before = row_of(0);
    EXPECT_EQ(run(8, 0), 0);
    EXPECT_EQ(row_of(0), before);
  }
}

TEST_F(RowDivisors, AnEquationNoMultipleMeetsCannotHold) {
  const DenseLp model{{{1, 1}, {2, 4}}, "LE", {5, 7}, {1, 1}, {0, 0}, {3, 3}, 1, "II"};
  load_model(model);
  EXPECT_EQ(run(1), -2);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), model, -1), "");
}

// A reduction that empties an entry leaves it in the row at 0, possibly under the index of
// another column of the row. Dividing 5 x0 - 5 x1 + 0 x0 = -5 by 5 divided x0's entry of the
// column-wise copy once for each of its two places in the row, to 0.04: a later shift of x0 by
// its lower bound of -2 moved the right-hand side of x0 - x1 = -1 to -1.92, and the equation
// check called the model infeasible.
TEST_F(RowDivisors, AnEmptiedEntryInARowDividesNoColumnEntryTwice) {
  load_model({{{5, -5, 5}}, "E", {-5}, {0, 0, 0}, {-2, -2, -2}, {1, 1, 1}, 1, "III"});
  SparseMatrix *rw = lp().row_matrix, *cw = lp().col_matrix;
  for (int p = rw->start[0]; p < rw->start[1]; ++p) {
    if (rw->index[p] != 2) continue;
    rw->value[p] = 0;
    rw->index[p] = 0;
  }
  for (int q = cw->start[2]; q < cw->start[3]; ++q) cw->value[q] = 0;
  EXPECT_EQ(run(1), 1);
  EXPECT_DOUBLE_EQ(ctx().rhs[0], -1);
  for (int j = 0; j < 2; ++j) {
    for (int q = cw->start[j]; q < cw->start[j + 1]; ++q)
      EXPECT_DOUBLE_EQ(cw->value[q], j == 0 ? 1 : -1) << "column " << j;
  }
}

TEST_F(RowDivisors, ImpliedIntegerMarksAreNotReadAsInteger) {
  load_model({{{2, 4}}, "L", {7}, {-1, -1}, {0, 0}, {3, 3}, 1, "IC"});
  std::vector<uint8_t> marks = {1, 1};
  ctx().implied_int = marks.data();
  EXPECT_EQ(run(1), 0);
  EXPECT_EQ(ctx().rhs[0], 7);
}

// Rows of even or multiple-of-three coefficients over small integer boxes, every sense.
DenseLp random_rows(std::mt19937 &gen) {
  std::uniform_int_distribution<int> cols(2, 4), rows(1, 3), coef(-3, 3), mult(1, 3), upper(1, 4),
      rhs(-12, 12);
  const int n = cols(gen), m = rows(gen);
  DenseLp lp;
  lp.var_types = std::string(n, 'I');
  for (int j = 0; j < n; ++j) {
    lp.lower.push_back(coef(gen) < 0 ? -1 : 0);
    lp.upper.push_back(lp.lower[j] + upper(gen));
    lp.costs.push_back(coef(gen));
  }
  for (int i = 0; i < m; ++i) {
    // Multiples of 1, 2 or 3, sometimes halved, so that rows meet the decimal divisors too.
    const double g = mult(gen) * (gen() % 4 == 0 ? 0.5 : 1.0);
    std::vector<double> row(n);
    for (double &a : row) a = g * coef(gen);
    lp.a.push_back(row);
    lp.rhs.push_back(rhs(gen));
    lp.types += "LGE"[gen() % 3];
  }
  return lp;
}

TEST_F(RowDivisors, RandomIntegralRowsKeepEveryFeasiblePoint) {
  std::mt19937 gen(20261220);
  int changed = 0, infeasible = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_rows(gen);
    load_model(model);
    int result = run(0);
    if (result == 0) result = run(1, trial % 2);
    changed += result == 1;
    infeasible += result < 0;
    if (result < 0) {
      EXPECT_EQ(mip_round_trip(ctx(), stack(), model, -1), "");
      continue;
    }
    ASSERT_EQ(mip_round_trip(ctx(), stack(), model, 0), "");
    // A column written d u' by the unit rule changes the space; the other rows must keep every
    // feasible point of the original.
    if (stack().int_top > 0) continue;
    double constant = 0;
    const DenseLp reduced = reduced_dense_model(ctx(), model, &constant);
    std::vector<int> all(model.costs.size());
    for (size_t j = 0; j < all.size(); ++j) all[j] = static_cast<int>(j);
    std::string cut;
    enumerate_box(std::vector<double>(all.size()), all, model.lower, model.upper,
                  [&](const std::vector<double> &x) {
                    if (cut.empty() && mip_point_violation(model, x).empty() &&
                        !mip_point_violation(reduced, x).empty())
                      cut = "a feasible point is cut off";
                  });
    ASSERT_EQ(cut, "");
  }
  EXPECT_GT(changed, 300);
  EXPECT_GT(infeasible, 20);
}

}  // namespace
