// The relaxation of products: the rows hold on the graph over random boxes; the one-sided and
// envelope rows of a worked box word for word and the mean cut of a tightened product; sign
// disjunctions; the binary expansion of an integer factor with its nested walks, checked at
// every integer of the factor's range; the plain answers (constant factors, point products,
// integral products, squares); the stops (reduced levels, ranges of very different widths);
// rescaled operands; the counts put back when memory runs out.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/support/relax_routine_fixture.h"

namespace {

struct ProductTest : RelaxRoutineTest {
  // The number of new variables of type `type` from index `from` on.
  int count_type(int32_t from, char type) const {
    int n = 0;
    for (int32_t j = from; j < vars().count; ++j) n += vars().types[j] == type;
    return n;
  }
  // The first row from `first` that x violates (-1 none), all variables given.
  int32_t violated(int32_t first, const std::vector<double> &x) {
    double value = 0;
    return relaxation_oracle::violated_row(model, first, x, &value);
  }
};

TEST_F(ProductTest, RowsHoldOnTheGraphOfRandomBoxes) {
  // x3 and x4 are integers: their products take the expansion when their range is small (the
  // bits enumerated by the oracle, their products defined for it).
  // Compound operands are sums: an inner product would have bounding rows and no defining row
  // at level 2, which the check cannot follow.
  const char *expressions[] = {"x1 x2 *", "x1 x1 *", "x1 x2 + x5 *",
                               "x3 x4 *", "x1 x3 *", "x4 x2 -1 + *"};
  for (const char *e : expressions) {
    EXPECT_EQ(check_random_boxes(
                  e, 40, 21,
                  [&](int32_t) { ASSERT_EQ(relaxation_oracle::define_bit_products(model), 0); }),
              "");
  }
}

TEST_F(ProductTest, RowsOfTwoPositiveFactors) {
  load({"x1 x2 *"});
  bound(1, 1, 2);
  bound(2, 3, 6);
  const int32_t first = list(1)->num_rows;
  ASSERT_EQ(walk(0, 2), 0);
  EXPECT_EQ(dense(1, 0), "x8");
  EXPECT_EQ(stack.dependence[0], 1);
  EXPECT_DOUBLE_EQ(vars().lower[8], 3);
  EXPECT_DOUBLE_EQ(vars().upper[8], 12);
  // One-sided rows for the fixed signs of x2 and of x1, then the four envelope rows; no mean
  // cut (the bounds of z are the product's own).
  EXPECT_EQ(rows_from(first),
            "x8 2 x2 * - L; x8 1 x2 * - G; x8 6 x1 * - L; x8 3 x1 * - G; "
            "x8 6 x1 * - 2 x2 * - 2 6 * + G; x8 3 x1 * - 1 x2 * - 1 3 * + G; "
            "x8 6 x1 * - 1 x2 * - 1 6 * + L; x8 3 x1 * - 2 x2 * - 2 3 * + L");
  EXPECT_EQ(check_walk("x1 x2 *", 2, 5).find("walk"), std::string::npos);
}

TEST_F(ProductTest, TightenedProductGetsTheMeanCut) {
  struct Case {
    double lo1, hi1, lo2, hi2, zlo, zhi;
  } cases[] = {
      {1, 2, 3, 6, 4, 12},                                   // both positive, z raised from 3
      {-2, -1, -6, -3, 3, 10},                               // both negative, z lowered from 12
      {1, 2, -6, -3, -10, -4},                               // opposite signs
      {-2, -1, 3, 6, -12, -3.5}, {1, 2, 3, 6, 4, 4 + 1e-7},  // a narrow z: the constant form
  };
  for (const Case &c : cases) {
    renew_model();
    load({"x1 x2 *", "x1 x2 *"});
    bound(1, c.lo1, c.hi1);
    bound(2, c.lo2, c.hi2);
    ASSERT_EQ(walk(0, 1), 0);  // x1 x2 * x8 - = 0
    bound(8, c.zlo, c.zhi);
    const int32_t first = list(1)->num_rows;
    ASSERT_EQ(walk(1, 2), 0);
    EXPECT_EQ(dense(1, 1), "x8");
    const std::string rows = rows_from(first);
    EXPECT_NE(rows.find("3 x1 * x2"), std::string::npos) << rows;  // c = 6 / 2 ... = 3
    // The rows hold where the product lies within z's bounds.
    EXPECT_EQ(relaxation_oracle::check_rows(model, kVars, first, 60, 3, true), "") << rows;
  }
  // The positive cut exactly: 3 x1 + x2 >= K + S z over z in [4, 12] (a = 12, b = 36).
  renew_model();
  load({"x1 x2 *", "x1 x2 *"});
  bound(1, 1, 2);
  bound(2, 3, 6);
  ASSERT_EQ(walk(0, 1), 0);
  bound(8, 4, 12);
  ASSERT_EQ(walk(1, 2), 0);
  const int32_t cut = list(1)->num_rows - 1;
  EXPECT_EQ(list(1)->row_type[cut], 'G');
  const double k = 2 * (36 * std::sqrt(12.0) - 12 * 6) / 24, s = 6 * (6 - std::sqrt(12.0)) / 24;
  std::vector<double> x(static_cast<size_t>(vars().count), 0.0);
  x[1] = 1.5;
  x[2] = 4;
  x[8] = 8;
  double value = 0;
  ASSERT_TRUE(relaxation_oracle::value_at(model, list(1)->row_begin[cut], list(1)->row_end[cut], x,
                                          &value));
  EXPECT_NEAR(value, 3 * 1.5 + 4 - k - s * 8, 1e-12 * 10);
}

TEST_F(ProductTest, SignDisjunctionsOfTightenedProducts) {
  struct Case {
    double lo1, hi1, lo2, hi2, zlo, zhi;
    const char *disjunction;  // the four bound rows, binaries x9 and x10
    bool one_sided;
  } cases[] = {
      // Non-negative product of factors through zero: both >= 0 or both <= 0.
      {-2, 3, -1, 4, 0, 5,
       "x9 x10 + 1 - E; x1 3 x9 * - L; x1 -2 x10 * - G; x2 4 x9 * - L; x2 -1 x10 * - G", false},
      // Non-positive product: opposite signs.
      {-2, 3, -1, 4, -3, 0,
       "x9 x10 + 1 - E; x1 3 x9 * - L; x1 -2 x10 * - G; x2 4 x10 * - L; x2 -1 x9 * - G", false},
      // Zero product: one factor is zero.
      {-2, 3, -1, 4, 0, 0,
       "x9 x10 + 1 - E; x1 3 x9 * - L; x1 -2 x9 * - G; x2 4 x10 * - L; x2 -1 x10 * - G", false},
      // A positive factor and a factor through zero with a non-negative product.
      {1, 3, -1, 4, 0, 12,
       "x9 x10 + 1 - E; x1 3 x9 * - L; x1 1 x10 * - G; x2 4 x9 * - L; x2 -1 x10 * - G", true},
  };
  for (const Case &c : cases) {
    renew_model();
    load({"x1 x2 *", "x1 x2 *"});
    bound(1, c.lo1, c.hi1);
    bound(2, c.lo2, c.hi2);
    ASSERT_EQ(walk(0, 1), 0);
    bound(8, c.zlo, c.zhi);
    const int32_t first = list(1)->num_rows;
    ASSERT_EQ(walk(1, 2), 0);
    const std::string rows = rows_from(first);
    EXPECT_EQ(rows.substr(0, std::string(c.disjunction).size()), c.disjunction);
    EXPECT_EQ(count_type(9, 'B'), 2);
    // The envelope follows; one-sided rows only for a factor of fixed sign.
    EXPECT_NE(rows.find("x8 4 x1 * - 3 x2 * - 3 4 * + G"), std::string::npos) << rows;
    EXPECT_EQ(rows.find("x8 4 x1 * - L") != std::string::npos, c.one_sided) << rows;
    EXPECT_EQ(relaxation_oracle::check_rows(model, kVars, first, 60, 7, true), "") << rows;
  }
}

TEST_F(ProductTest, IntegerFactorOfSmallRangeIsExpanded) {
  struct Case {
    const char *expression;
    double lo3, hi3, lo4, hi4, lo1, hi1;
    int bits;      // bit variables (-1: no expansion)
    int expanded;  // the expanded variable
  } cases[] = {
      {"x3 x1 *", 0, 8, 0, 0, -2, 5, 4, 3},      // range 8: four bits
      {"x3 x1 *", -3, 4, 0, 0, 0.5, 2, 3, 3},    // range 7: three bits
      {"x1 x3 *", 1, 3, 0, 0, -1, 1, 2, 3},      // range 2: two bits
      {"x3 x4 *", 0, 3, 0, 12, 0, 0, 4, 4},      // counts 2 and 4: the larger is expanded
      {"x3 x1 *", 0, 128, 0, 0, 0, 1, -1, -1},   // range 128: not expandable
      {"x3 x1 *", 0.5, 6.5, 0, 0, -1, 3, 3, 3},  // a fractional lower bound: bits from 1
  };
  for (const Case &c : cases) {
    renew_model();
    load({c.expression});
    bound(3, c.lo3, c.hi3);
    bound(4, c.lo4, c.hi4);
    bound(1, c.lo1, c.hi1);
    const int32_t first = list(1)->num_rows;
    ASSERT_EQ(walk(0, 2), 0) << c.expression;
    const std::string rows = rows_from(first);
    if (c.bits < 0) {
      EXPECT_EQ(count_type(9, 'B'), 0) << rows;
      EXPECT_NE(rows.find("+ G"), std::string::npos) << rows;  // the envelope
      continue;
    }
    const int k = c.bits;
    ASSERT_EQ(vars().count, 9 + 2 * k) << c.expression << ": " << rows;
    EXPECT_EQ(count_type(9, 'B'), k) << rows;
    // No envelope of z itself: every row but the nested ones names a bit or a term.
    EXPECT_NE(rows.rfind("x8 ", 0), 0u) << rows;
    EXPECT_EQ(rows.find("; x8 "), std::string::npos) << rows;
    // Every integer of the expanded factor's range, with its bits and terms, satisfies every
    // row (the other factor at its ends and inside).
    const int other =
        c.expanded == 3 ? (std::string(c.expression).find("x4") != std::string::npos ? 4 : 1) : 3;
    const double l = std::ceil(vars().lower[c.expanded]);
    for (double xv = l; xv <= vars().upper[c.expanded]; ++xv) {
      for (double t : {0.0, 0.3, 1.0}) {
        const double yv = vars().lower[other] + t * (vars().upper[other] - vars().lower[other]);
        std::vector<double> x(static_cast<size_t>(vars().count), 0.0);
        x[c.expanded] = xv;
        x[other] = vars().types[other] == 'I' ? std::round(yv) : yv;
        x[8] = x[c.expanded] * x[other];
        const auto bits = static_cast<int64_t>(xv - l);
        for (int j = 0; j < k; ++j) {
          x[9 + j] = static_cast<double>((bits >> j) & 1);
          x[9 + k + j] = x[9 + j] * x[other];
        }
        EXPECT_EQ(violated(first, x), -1)
            << c.expression << " at " << xv << ", " << x[other] << ": " << rows;
      }
    }
  }
}

TEST_F(ProductTest, PlainAnswers) {
  struct Case {
    const char *expression;
    double lo1, hi1, lo2, hi2;
    int level;
    const char *walked;
    int dependence;
    int new_vars;
  } cases[] = {
      // A factor of no width is a number: a linear term stays.
      {"x1 x2 *", 2, 2, 0, 1, 2, "2 x2 *", 1, 0},
      {"x1 x2 *", 2, 2, 3, 3, 2, "2 3 *", 0, 0},
      // A factor narrow but not a point stays a variable: the product is relaxed.
      {"x1 x2 *", 2, 2 + 1e-9, 0, 1, 2, "x8", 1, 1},
      // The same product met again is the same variable.
      {"x1 x2 * x1 x2 * -", 0, 1, 0, 1, 1, "x8 x8 -", 2, 1},
      // A product narrower than ten times the floating tolerance but not a point stays a
      // variable: its midpoint would move every row that scales it.
      {"x1 x2 *", 0, 1e-5, 0, 1e-5, 2, "x8", 1, 1},
      // The square's defining row is a power.
      {"x1 x1 *", 0, 1, 0, 1, 3, "x8", 1, 1},
  };
  for (const Case &c : cases) {
    renew_model();
    load({c.expression});
    bound(1, c.lo1, c.hi1);
    bound(2, c.lo2, c.hi2);
    const int32_t rows = list(1)->num_rows;
    ASSERT_EQ(walk(0, c.level), 0) << c.expression;
    EXPECT_EQ(dense(1, 0), c.walked) << c.expression;
    EXPECT_EQ(stack.dependence[0], c.dependence) << c.expression;
    EXPECT_EQ(vars().count, kVars + c.new_vars) << c.expression;
    if (c.level == 3) {
      EXPECT_EQ(list(1)->num_rows, rows) << c.expression;
    }
  }
  renew_model();
  load({"x1 x1 *"});
  const int32_t first = list(1)->num_rows;
  ASSERT_EQ(walk(0, 1), 0);
  EXPECT_EQ(rows_from(first), "x1 2 ^ x8 - E");
}

TEST_F(ProductTest, IntegerFactorsMakeAnIntegerProduct) {
  for (int level : {1, 2}) {
    renew_model();
    load({"x3 x4 *"});
    bound(3, 0, 2);
    bound(4, 1, 3);
    ASSERT_EQ(walk(0, level), 0);
    EXPECT_EQ(vars().types[8], 'I') << level;
  }
  // A product found again whose bounds are exactly [0, 1] becomes binary.
  renew_model();
  load({"x3 x4 *", "x3 x4 *"});
  bound(3, 0, 1);
  bound(4, 0, 1);
  ASSERT_EQ(walk(0, 1), 0);
  vars().types[8] = 'C';
  --vars().n_intvar;
  bound(8, 0, 1);
  ASSERT_EQ(walk(1, 2), 0);
  EXPECT_EQ(vars().types[8], 'B');
  // A continuous factor keeps the product continuous.
  renew_model();
  load({"x3 x1 *"});
  ASSERT_EQ(walk(0, 1), 0);
  EXPECT_EQ(vars().types[8], 'C');
}

TEST_F(ProductTest, StopsWriteNoRows) {
  struct Case {
    double lo1, hi1, lo2, hi2;
    int level;
  } cases[] = {
      {1, 2, 3, 6, 3},
      {1, 2, 3, 6, 4},
      {1, 2, 3, 6, 13},
      {1, 2, 3, 6, 14},
      {0, 1e-3, 0, 1e8, 2},   // widths 1e-3 and 1e8: ratio past the bound
                              // limit
      {0, 1e11, 0, 1e11, 2},  // a product past 1e20
  };
  for (const Case &c : cases) {
    renew_model();
    load({"x1 x2 *"});
    bound(1, c.lo1, c.hi1);
    bound(2, c.lo2, c.hi2);
    const int32_t rows = list(1)->num_rows;
    ASSERT_EQ(walk(0, c.level), 0);
    EXPECT_EQ(dense(1, 0), "x8") << c.level;
    EXPECT_EQ(list(1)->num_rows, rows) << c.hi1 << " level " << c.level;
    EXPECT_DOUBLE_EQ(vars().upper[8], c.hi1 * c.hi2);
  }
}

TEST_F(ProductTest, OperandPastTheBoundLimitIsRescaled) {
  load({"x1 x2 *"});
  bound(1, 1, 1e12);
  bound(2, 1, 2);
  const int32_t first = list(1)->num_rows;
  // The walked row keeps the product's value: it names z, not its rescaled stand-in.
  EXPECT_EQ(check_walk("x1 x2 *", 2, 1), "");
  EXPECT_EQ(dense(1, 0), "x8");
  const double s = 1e12 / ((1 + 1e-10) * 1e10);
  EXPECT_NEAR(vars().upper[9], 1e12 / s, 1e-12 * 1e10);              // x1' = x1 / s
  EXPECT_NEAR(vars().upper[10], vars().upper[8] / s, 1e-12 * 1e10);  // z' = z / s
  const std::string rows = rows_from(first);
  EXPECT_EQ(rows.substr(0, rows.find(';')), "x1 99.99999999 / x9 - E");
  EXPECT_NE(rows.find("x10 2 x9 * - L"), std::string::npos) << rows;  // rows in x1', z'
}

// An allocation refused anywhere in the routine ends it with 2001 and the counts as they were
// when it began; then the same walk succeeds.
TEST_F(ProductTest, CountsPutBackWhenMemoryRunsOut) {
  for (const char *text : {"x1 x2 *", "x3 x1 *", "x1 x2 + x5 *"}) {
    for (int level : {1, 2}) {
      EXPECT_GT(
          refused_walks(text, level, [this] { bound(1, -1, 2), bound(2, 1, 3), bound(3, 0, 5); }),
          0)
          << text << " level " << level;
    }
  }
}

}  // namespace
