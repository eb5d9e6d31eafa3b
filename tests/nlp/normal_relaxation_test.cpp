// The relaxation of the normal distribution's operators: the split of NORMCDF = Phi((x - mu) /
// sigma) and NORMPDF = phi((x - mu) / sigma) / sigma at level 1, relaxed again by the pass over
// its defining rows, holding on the graph over random boxes (and keeping the operator's value in
// the walked row); the split's rows word for word by the case of sigma, x and mu; the operator
// left in place at the other levels, its slot still depending on variables; a sigma that may be
// 0 cut at the delta tolerance; the rows of PSL, NORMDENS and NORMSINV on the graph and in the
// known cases; the counts put back when memory runs out.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "nlp/linearz_code.h"
#include "tests/support/relax_routine_fixture.h"

namespace {

constexpr double kDelta = 1e-7;  // ZK_DPARAM_GOP_DELTATOL's default

struct NormalTest : RelaxRoutineTest {
  // The first pass over row 0 and the pass over the defining rows it wrote at `level`; the
  // definitions are kept as copies for the oracle.
  int both_passes(int level = 2) {
    model->relax_base_rows = list(1)->num_rows;
    int rc = walk(0, 1);
    model->relax_done_rows = list(1)->num_rows;
    if (rc != 0) return rc;
    rc = relaxation_oracle::keep_defining_rows(model, model->relax_base_rows,
                                               model->relax_done_rows);
    for (int32_t r = model->relax_base_rows; rc == 0 && r < model->relax_done_rows; ++r)
      rc = walk(r, level);
    // The emptied definitions go (the check reads whole rows).
    return rc == 0 ? linearz_compact_list(list(1)) : rc;
  }
  double number_at(int32_t r, int32_t word) const {
    const int32_t *code = list(1)->code + list(1)->row_begin[r];
    EXPECT_EQ(code[word], EP_PUSH_NUM);
    bool ok = false;
    return loadnlp_number_value(model->nlp_code, code[word + 1], &ok);
  }
};

bool near(double a, double b) {
  return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b));
}

// A random interval moved to the right of 0 when it reaches it (the standard deviation's).
void positive_interval(std::mt19937_64 *rng, double *lo, double *hi) {
  propagation_oracle::random_interval(rng, false, lo, hi);
  if (*lo <= 0) {
    const double shift = 0.01 - *lo;
    *lo += shift;
    *hi += shift;
  }
}

TEST_F(NormalTest, SplitRowsHoldOnTheGraphAfterBothPasses) {
  const char *expressions[] = {
      "x1 x2 x5 NORMCDF", "x1 x2 x5 NORMPDF",      "x1 x2 x5 x6 + NORMCDF", "x1 x2 x5 x6 + NORMPDF",
      "x1 0 2 NORMCDF",   "x1 x2 0.5 NORMPDF",     "1 2 x5 NORMCDF",        "1 2 x5 NORMPDF",
      "x3 x4 x5 NORMCDF", "x1 x2 x5 NORMPDF x1 *", "x1 x2 x5 NORMCDF x2 +"};
  std::mt19937_64 rng(31);
  for (const char *e : expressions) {
    for (int box = 0; box < 16; ++box) {
      const std::string where = std::string(e) + " box " + std::to_string(box);
      double lo[7] = {}, hi[7] = {};
      for (int j = 1; j <= 4; ++j)
        propagation_oracle::random_interval(&rng, j == 3 || j == 4, &lo[j], &hi[j]);
      for (int j = 5; j <= 6; ++j) positive_interval(&rng, &lo[j], &hi[j]);
      const auto load_box = [&] {
        renew_model();
        load({e});
        for (int j = 1; j <= 6; ++j) bound(j, lo[j], hi[j]);
      };
      // The rewrite keeps the operator's value (the first pass alone).
      load_box();
      EXPECT_EQ(check_walk(e, 1, box), "") << where;
      load_box();
      ASSERT_EQ(both_passes(), 0) << where;
      ASSERT_EQ(relaxation_oracle::define_split_parts(model), 0);
      EXPECT_EQ(relaxation_oracle::check_rows(model, kVars, model->relax_base_rows, 30, box), "")
          << where << ": " << rows_from(model->relax_base_rows);
    }
  }
}

// The rows of each case as the operator's value needs them: x in [0, 4] and mu in [-1, 1] vary,
// sigma is the number 2, the variable x5 in [1, 2] or the sum x5 + x6.
TEST_F(NormalTest, SplitRowsByTheCaseOfSigma) {
  struct Case {
    const char *expression;
    const char *walked;
    const char *rows;
  } cases[] = {
      // sigma fixed: (x - mu) / 2 - Z = 0 and Phi(Z) - W = 0; NORMCDF is W, NORMPDF N / 2.
      {"x1 x2 2 NORMCDF", "x9", "x1 x2 - 2 / x8 - E; x8 PSN x9 - E"},
      {"x1 x2 2 NORMPDF", "x9 2 /", "x1 x2 - 2 / x8 - E; x8 NORMDENS x9 - E"},
      // sigma a lone variable: its own push in the rows, the division written in each.
      {"x1 x2 x5 NORMCDF", "x10", "x1 x2 - x8 - E; x8 x5 / x9 - E; x9 PSN x10 - E"},
      {"x1 x2 x5 NORMPDF", "x11",
       "x1 x2 - x8 - E; x8 x5 / x9 - E; x9 NORMDENS x10 - E; x10 x5 / x11 - E"},
      // sigma compound: a variable s of its own first.
      {"x1 x2 x5 x6 + NORMCDF", "x11",
       "x5 x6 + x8 - E; x1 x2 - x9 - E; x9 x8 / x10 - E; x10 PSN x11 - E"},
      // x and mu fixed, sigma varies: the number d = x - mu over sigma.
      {"3 2 x5 NORMCDF", "x9", "1 x5 / x8 - E; x8 PSN x9 - E"},
      {"3 2 x5 NORMPDF", "x10", "1 x5 / x8 - E; x8 NORMDENS x9 - E; x9 x5 / x10 - E"},
  };
  for (const Case &c : cases) {
    renew_model();
    load({c.expression});
    bound(1, 0, 4);
    bound(2, -1, 1);
    bound(5, 1, 2);
    const int32_t first = list(1)->num_rows;
    ASSERT_EQ(walk(0, 1), 0) << c.expression;
    EXPECT_EQ(dense(1, 0), c.walked) << c.expression;
    EXPECT_EQ(rows_from(first), c.rows) << c.expression;
    EXPECT_EQ(stack.dependence[0], 1) << c.expression;
  }
  // The bounds: Z in [-0.5, 2.5] for (x - mu) / 2, N in phi of that.
  renew_model();
  load({"x1 x2 2 NORMPDF"});
  bound(1, 0, 4);
  bound(2, -1, 1);
  ASSERT_EQ(walk(0, 1), 0);
  EXPECT_NEAR(vars().lower[8], -0.5, 1e-12);
  EXPECT_NEAR(vars().upper[8], 2.5, 1e-12);
  EXPECT_NEAR(vars().lower[9], std::exp(-2.5 * 2.5 / 2) / std::sqrt(2 * M_PI), 1e-12);
  EXPECT_NEAR(vars().upper[9], 1 / std::sqrt(2 * M_PI), 1e-12);
}

// Operands whose standardized value is a point: the operator becomes that number, or for
// NORMPDF with a varying sigma a variable Y of c / sigma; with the interpreter's standard forms
// NORMCDF(1, 0, 2) = Phi(0.5) and NORMPDF(1, 0, 2) = phi(0.5) / 2.
TEST_F(NormalTest, KnownValuesOfAFixedStandardizedArgument) {
  struct Case {
    const char *expression;
    double value;
  } cases[] = {{"1 0 2 NORMCDF", 0.69146246127401310},
               {"1 0 2 NORMPDF", 0.17603266338214976},
               {"x1 0 2 NORMCDF", 0.69146246127401310},
               {"x1 x2 2 NORMPDF", 0.17603266338214976},
               {"0 0 1 NORMCDF", 0.5}};
  for (const Case &c : cases) {
    renew_model();
    load({c.expression});
    bound(1, 1, 1);
    bound(2, 0, 0);
    ASSERT_EQ(walk(0, 1), 0) << c.expression;
    EXPECT_TRUE(near(number_at(0, 0), c.value)) << c.expression << ' ' << number_at(0, 0);
    EXPECT_EQ(dense(1, 0).find(' '), std::string::npos) << c.expression << ": " << dense(1, 0);
    EXPECT_EQ(stack.dependence[0], 0) << c.expression;
    EXPECT_EQ(vars().count, kVars) << c.expression;
  }
  // z = (x - 1) / sigma = 0 while sigma in [1, 2] varies: NORMCDF is 1/2, NORMPDF phi(0) / sigma.
  renew_model();
  load({"x1 1 x5 NORMPDF"});
  bound(1, 1, 1);
  bound(5, 1, 2);
  const int32_t first = list(1)->num_rows;
  ASSERT_EQ(walk(0, 1), 0);
  EXPECT_EQ(dense(1, 0), "x8");
  EXPECT_EQ(list(1)->num_rows, first + 1);
  EXPECT_TRUE(near(number_at(first, 0), 0.39894228040143268));
  EXPECT_TRUE(near(vars().lower[8], 0.39894228040143268 / 2));
  EXPECT_TRUE(near(vars().upper[8], 0.39894228040143268));
  // min NORMCDF(x, 0, 2) - 0.05 x over [-6, 6] has its optimum 0.2144561954 at x = -3.3270366:
  // the rewritten row keeps that value there.
  renew_model();
  load({"x1 0 2 NORMCDF 0.05 x1 * -"});
  bound(1, -6, 6);
  ASSERT_EQ(walk(0, 1), 0);
  std::vector<double> at(static_cast<size_t>(vars().count), 0.0);
  at[1] = -3.3270366;
  ASSERT_TRUE(relaxation_oracle::set_auxiliaries(model, &at, kVars));
  double value = 0;
  ASSERT_TRUE(
      relaxation_oracle::value_at(model, list(1)->row_begin[0], list(1)->row_end[0], at, &value));
  EXPECT_NEAR(value, 0.2144561954, 1e-10);
  renew_model();
  load({"x1 1 x5 NORMCDF"});
  bound(1, 1, 1);
  bound(5, 1, 2);
  ASSERT_EQ(walk(0, 1), 0);
  EXPECT_EQ(dense(1, 0), "0.5");
  EXPECT_EQ(stack.dependence[0], 0);
}

// Levels other than 1 leave the operator and its code; the slot depends on variables when an
// operand does (a negative marker there would make x - NORMCDF(...) + x look constant to the
// operators above it when summed).
TEST_F(NormalTest, OtherLevelsLeaveTheOperator) {
  for (const char *e : {"x1 x2 x5 NORMCDF", "x1 0 2 NORMPDF", "1 0 2 NORMCDF"}) {
    for (int level : {2, 3, 13, -1}) {
      renew_model();
      load({e});
      const std::string before = dense(1, 0);
      const int32_t rows = list(1)->num_rows, count = vars().count;
      ASSERT_EQ(walk(0, level), 0) << e << ' ' << level;
      EXPECT_EQ(dense(1, 0), before) << e;
      EXPECT_EQ(list(1)->num_rows, rows) << e;
      EXPECT_EQ(vars().count, count) << e;
      EXPECT_EQ(stack.dependence[0] > 0, e[0] == 'x') << e << ' ' << level;
    }
  }
}

// A sigma whose lower end is 0 or below is no error: the row sigma - delta >= 0 comes first and
// the split is made over sigma >= delta; the rows then hold where sigma is a standard deviation.
TEST_F(NormalTest, SigmaReachingZeroIsCutAtTheDeltaTolerance) {
  for (const char *e : {"x1 x2 x5 NORMCDF", "x1 x2 x5 NORMPDF", "x1 x2 x5 x6 + NORMPDF"}) {
    renew_model();
    load({e});
    bound(1, -2, 3);
    bound(2, -1, 1);
    bound(5, 0, 2);
    bound(6, -1, 0.5);
    const int32_t first = list(1)->num_rows;
    ASSERT_EQ(both_passes(), 0) << e;
    EXPECT_EQ(list(1)->row_type[first], 'G') << e;
    const std::string sigma = std::string(e).find("x6") != std::string::npos ? "x5 x6 +" : "x5";
    EXPECT_EQ(dense(1, first).rfind(sigma + " ", 0), 0u) << dense(1, first);
    EXPECT_TRUE(
        near(number_at(first, dense(1, first).find('+') != std::string::npos ? 5 : 2), kDelta));
    // The oracle's box: sigma's variables where the row allows them.
    bound(5, 2 * kDelta, 2);
    bound(6, 0, 0.5);
    ASSERT_EQ(relaxation_oracle::define_split_parts(model), 0);
    EXPECT_EQ(relaxation_oracle::check_rows(model, kVars, first, 40, 3), "") << e;
  }
  // A sigma wholly at or below 0: the row makes the box infeasible, and the split stays defined.
  renew_model();
  load({"x1 x2 x5 NORMCDF"});
  bound(5, -3, -1);
  const int32_t first = list(1)->num_rows;
  ASSERT_EQ(walk(0, 1), 0);
  EXPECT_EQ(rows_from(first).substr(0, 6), "x5 1e-");
  EXPECT_TRUE(rows_are_finite(first));
}

TEST_F(NormalTest, OneOperandRowsHoldOnTheGraphOfRandomBoxes) {
  for (const char *e :
       {"x1 PSL", "x1 NORMDENS", "x1 NORMSINV", "x1 x2 + NORMDENS", "x3 PSL", "x1 0.1 * NORMSINV"})
    EXPECT_EQ(check_random_boxes(e, 48, 61), "") << e;
}

// The density's cases by where its interval lies: the rows hold on the graph over each, with
// the known lower row of [-3, 3]: v >= phi(3).
TEST_F(NormalTest, DensityRowsByTheirInterval) {
  const double boxes[][2] = {{-0.5, 0.8}, {1.5, 4},  {-3, 3},      {-2, 5},    {-2, 0.5},
                             {-20, 0.5},  {-0.5, 2}, {0.5, 7},     {-7, -0.5}, {-9, 9},
                             {-0.9, 0.2}, {-30, 40}, {0.99, 1.01}, {-1, 1},    {-1e6, 1e6}};
  for (const auto &b : boxes) {
    renew_model();
    load({"x1 NORMDENS"});
    bound(1, b[0], b[1]);
    EXPECT_EQ(check_walk("x1 NORMDENS", 2, 5), "") << b[0] << ' ' << b[1];
  }
  renew_model();
  load({"x1 NORMDENS"});
  bound(1, -3, 3);
  const int32_t first = list(1)->num_rows;
  ASSERT_EQ(walk(0, 2), 0);
  int below = 0;
  const double phi3 = 0.0044318484119380075;
  for (int32_t r = first; r < list(1)->num_rows; ++r) {
    if (list(1)->row_type[r] != 'G') continue;
    ++below;
    std::vector<double> at(static_cast<size_t>(vars().count), 0.0);
    for (double x : {-3.0, 0.0, 3.0}) {
      at[1] = x;
      at[8] = phi3;
      double value = 0;
      ASSERT_TRUE(relaxation_oracle::value_at(model, list(1)->row_begin[r], list(1)->row_end[r], at,
                                              &value));
      EXPECT_TRUE(near(value, 0)) << value;
    }
  }
  EXPECT_EQ(below, 1);
}

// The inverse distribution function: a box that has left [0, 1] since the first pass gets one
// row on p that no point of it satisfies; a box across it is clipped to it, p's own bounds
// staying as they are.
TEST_F(NormalTest, InverseDistributionDomainRows) {
  struct Case {
    double lo, hi;
    const char *rows;  // "" for rows checked on the graph only
  } cases[] = {{-0.5, -0.1, "x1 G"}, {1.5, 4, "x1 1 - L"}, {0.2, 1.3, ""}, {0.6, 0.9, ""},
               {0.1, 0.4, ""},       {-0.2, 0.7, ""},      {0.6, 1, ""},   {0.7, 1.5, ""},
               {0, 0.3, ""},         {-1, 0.45, ""}};
  for (const Case &c : cases) {
    renew_model();
    load({"x1 NORMSINV"});
    bound(1, 0.1, 0.9);
    model->relax_base_rows = list(1)->num_rows;
    ASSERT_EQ(walk(0, 1), 0);
    model->relax_done_rows = list(1)->num_rows;
    ASSERT_EQ(relaxation_oracle::keep_defining_rows(model, 1, 2), 0);
    bound(1, c.lo, c.hi);
    const int32_t first = list(1)->num_rows;
    ASSERT_EQ(walk(1, 2), 0) << c.lo;
    EXPECT_EQ(dense(1, 1), "") << c.lo;
    if (*c.rows != '\0') {
      EXPECT_EQ(rows_from(first), c.rows) << c.lo;
    } else {
      // A box across 0.5 that reaches 0 or 1, where the function has no value, gets no rows.
      if (!(c.lo < 0.5 && c.hi > 0.5 && (c.lo <= 0 || c.hi >= 1))) {
        EXPECT_GT(list(1)->num_rows, first) << c.lo;
      }
      EXPECT_EQ(vars().lower[1], c.lo);
      EXPECT_EQ(vars().upper[1], c.hi);
      EXPECT_EQ(relaxation_oracle::check_rows(model, kVars, first, 40, 9), "") << c.lo;
    }
  }
}

TEST_F(NormalTest, CountsPutBackWhenMemoryRunsOut) {
  const auto box = [&] {
    bound(1, -2, 3);
    bound(2, -1, 1);
    bound(5, 0.5, 2);
  };
  for (const char *e :
       {"x1 x2 x5 NORMCDF", "x1 x2 x5 NORMPDF", "x1 x2 x5 x6 + NORMPDF", "x1 x2 2 NORMPDF"})
    EXPECT_GT(refused_walks(e, 1, box), 0) << e;
  for (const char *e : {"x1 PSL", "x1 NORMDENS", "x1 NORMSINV"})
    EXPECT_GT(refused_walks(e, 2, [&] { bound(1, -2, 0.8); }), 0) << e;
}

}  // namespace
