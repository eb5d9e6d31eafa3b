// Divisibility bounds of integral equations: the gap cases of one odd term and of two terms,
// the rows that do not qualify, the negated reading, the int range, and random small integral
// equations whose feasible points must all stay within the tightened bounds.
#include "mippresolve/mip_integer_equations.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

// Checks bound tightening on integral equations by loading a small dense model, running both sign
// readings and comparing the column bounds left in the context. A table of hand-worked rows pins
// the exact bounds, and random equations are checked by enumerating the box of the untightened
// model. Each load starts from a fresh state, so one test can run many models in turn.
struct IntegerEquations : DenseMipWork {
  void load_model(const DenseLp &lp) {
    fresh();
    load(lp);
    // Each row is classed as integer whatever it holds, so the table's rows with a continuous
    // column or a fractional number must be refused by the call's own checks. The parameter hides
    // the fixture's lp(), hence this->.
    for (size_t i = 0; i < lp.a.size(); ++i) this->lp().row_class[i] = kRowInteger;
  }
  // Both readings, the second only when the first found nothing, as the pass loop calls them.
  int run() {
    const int r = mippre_integer_equation_bounds(&ctx(), &terms, 1.0);
    // A nonzero first result is returned as it is. For -5 y1 - 7 y2 = -10 the reading with 1.0
    // yields 0 and the one with -1.0 finds the bound.
    return r != 0 ? r : mippre_integer_equation_bounds(&ctx(), &terms, -1.0);
  }
  std::vector<MipEquationTerm> terms;
};

TEST_F(IntegerEquations, GapsOfTheRowBoundItsTerms) {
  struct Case {
    std::string name;
    DenseLp lp;
    int result;
    std::vector<double> lower, upper;  // every column afterwards
  };
  // In the first case y2 = 1 would leave 3, no multiple of 5, so y2 = 0. With 5, 5, 6 and 11, 6 y3
  // must leave remainder 1 modulo 5, so y3 = 1 within [0, 4]. Lower bounds of 1 turn 27 into 27 -
  // 16 = 11, hence x3 = 1 + 1 = 2. For -6 x, x = 5 - y turns -19 into -19 + 30 = 11, hence x = 5 -
  // 1 = 4.
  const std::vector<Case> cases = {
      {"5 y1 + 7 y2 = 10: y2 cannot take part",
       {{{5, 7}}, "E", {10}, {1, 1}, {0, 0}, {3, 3}, 1, "II"},
       1,
       {0, 0},
       {3, 0}},
      {"the same row negated is read by the second call",
       {{{-5, -7}}, "E", {-10}, {1, 1}, {0, 0}, {3, 3}, 1, "II"},
       1,
       {0, 0},
       {3, 0}},
      {"6 y1 + 9 y2 = 24 keeps y2 = 2 (with y1 = 1) and loses 3 to 5",
       {{{6, 9}}, "E", {24}, {1, 1}, {0, 0}, {5, 5}, 1, "II"},
       1,
       {0, 0},
       {5, 2}},
      {"5 y1 + 5 y2 + 6 y3 = 11: the odd term must be 1",
       {{{5, 5, 6}}, "E", {11}, {1, 1, 1}, {0, 0, 0}, {4, 4, 4}, 1, "III"},
       1,
       {0, 0, 1},
       {4, 4, 1}},
      {"shifted columns: 5 x1 + 5 x2 + 6 x3 = 27 with x in [1, 5]",
       {{{5, 5, 6}}, "E", {27}, {1, 1, 1}, {1, 1, 1}, {5, 5, 5}, 1, "III"},
       1,
       {1, 1, 2},
       {5, 5, 2}},
      {"a complemented term: 5 y1 + 5 y2 - 6 x = -19 with x in [0, 5]",
       {{{5, 5, -6}}, "E", {-19}, {1, 1, 1}, {0, 0, 0}, {4, 4, 5}, 1, "III"},
       1,
       {0, 0, 4},
       {4, 4, 4}},
      {"equal coefficients of two terms: nothing",
       {{{5, 5}}, "E", {10}, {1, 1}, {0, 0}, {3, 3}, 1, "II"},
       0,
       {0, 0},
       {3, 3}},
      {"a coefficient 1: nothing",
       {{{1, 7}}, "E", {10}, {1, 1}, {0, 0}, {3, 3}, 1, "II"},
       0,
       {0, 0},
       {3, 3}},
      {"a continuous column leaves the row alone",
       {{{5, 7}}, "E", {10}, {1, 1}, {0, 0}, {3, 3}, 1, "IC"},
       0,
       {0, 0},
       {3, 3}},
      {"a fractional coefficient leaves the row alone",
       {{{5, 7.5}}, "E", {10}, {1, 1}, {0, 0}, {3, 3}, 1, "II"},
       0,
       {0, 0},
       {3, 3}},
      {"a fractional right-hand side leaves the row alone",
       {{{5, 7}}, "E", {10.5}, {1, 1}, {0, 0}, {3, 3}, 1, "II"},
       0,
       {0, 0},
       {3, 3}},
      {"an inequality is left alone",
       {{{5, 7}}, "L", {10}, {1, 1}, {0, 0}, {3, 3}, 1, "II"},
       0,
       {0, 0},
       {3, 3}},
      {"a complemented term needs a finite upper bound",
       {{{5, -7}}, "E", {-4}, {1, 1}, {0, 0}, {3, 1e30}, 1, "II"},
       0,
       {0, 0},
       {3, 1e30}},
      {"a shift beyond the int range leaves the row alone",
       {{{5, 7}}, "E", {10}, {1, 1}, {0, 1e9}, {3, 1.5e9}, 1, "II"},
       0,
       {0, 1e9},
       {3, 1.5e9}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(c.lp);
    EXPECT_EQ(run(), c.result);
    // Refused rows are compared too, which shows that a result of 0 leaves both bounds of each
    // column as loaded.
    for (size_t j = 0; j < c.lower.size(); ++j) {
      EXPECT_EQ(ctx().lower[j], c.lower[j]) << "column " << j;
      EXPECT_EQ(ctx().upper[j], c.upper[j]) << "column " << j;
    }
  }
}

TEST_F(IntegerEquations, AMinusInfinityLowerBoundLeavesTheRowAlone) {
  load_model({{{5, 7}}, "E", {10}, {1, 1}, {0, 0}, {3, 3}, 1, "II"});
  // Set after loading, so only the integer list's bound is infinite while the context's lower
  // bound stays 0. The row is otherwise the first table case, where y2 drops to 0; an upper bound
  // still at 3 shows the refusal.
  mip.ip.int_lower[1] = kIntMinusInfinity;
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(ctx().upper[1], 3);
}

// Every feasible point of the original must keep within the new bounds, not only an optimum.
std::string cut_off_point(const DenseLp &model, const MipPresolveContext &ctx) {
  const int n = static_cast<int>(model.costs.size());
  std::vector<int> cols(n);
  for (int j = 0; j < n; ++j) cols[j] = j;
  std::string cut;
  // The walk covers the model's own box; walking the tightened bounds would never visit a point
  // that was cut off.
  enumerate_box(std::vector<double>(n, 0.0), cols, model.lower, model.upper,
                [&](const std::vector<double> &x) {
                  // Infeasible points may be lost freely. After the first feasible point found
                  // outside the bounds, the remaining ones are skipped.
                  if (!cut.empty() || !mip_point_violation(model, x).empty()) return;
                  for (int j = 0; j < n; ++j)
                    if (x[j] < ctx.lower[j] || x[j] > ctx.upper[j])
                      cut = "feasible point cut off at column " + std::to_string(j);
                });
  return cut;
}

// One or two integral equations over three or four columns with coefficients of either sign.
DenseLp random_equations(std::mt19937 &gen) {
  // Coefficients start at 2 because a coefficient of 1 gives no bound. Nonzero lower bounds and
  // negative signs bring in shifted and complemented terms.
  std::uniform_int_distribution<int> cols(2, 4), rows(1, 2), coef(2, 11), upper(1, 6), shift(-2, 2);
  std::bernoulli_distribution negative(0.25);
  const int n = cols(gen), m = rows(gen);
  DenseLp lp;
  lp.types = std::string(m, 'E');
  lp.var_types = std::string(n, 'I');
  std::vector<double> point(n);
  for (int j = 0; j < n; ++j) {
    lp.lower.push_back(shift(gen));
    lp.upper.push_back(lp.lower[j] + upper(gen));
    lp.costs.push_back(coef(gen) - 6);
    // The draw may pass the upper bound when the range is 1: bounds [-1, 0] can give 1, which the
    // right-hand side below clamps to 0.
    point[j] = lp.lower[j] + std::uniform_int_distribution<int>(0, 2)(gen);
  }
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n);
    double rhs = 0;
    for (int j = 0; j < n; ++j) {
      row[j] = negative(gen) ? -coef(gen) : coef(gen);
      rhs += row[j] * std::min(point[j], lp.upper[j]);
    }
    // Mostly a right-hand side some point meets, sometimes one moved into a gap.
    lp.a.push_back(row);
    // Each row draws its own offset, so two rows built from one point may have no common solution.
    lp.rhs.push_back(rhs + std::uniform_int_distribution<int>(-1, 1)(gen));
  }
  return lp;
}

TEST_F(IntegerEquations, RandomEquationsKeepEveryFeasiblePoint) {
  // The fixed seed repeats the same models on each run with a given standard library.
  std::mt19937 gen(20261220);
  int tightened = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    const DenseLp model = random_equations(gen);
    load_model(model);
    const int result = run();
    tightened += result;
    SCOPED_TRACE(trial);
    ASSERT_EQ(cut_off_point(model, ctx()), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
  // Without this count the test would also pass if no row were ever tightened.
  EXPECT_GT(tightened, 50);
}

}  // namespace
