// The read-only row tests of the MIP presolve: redundancy and infeasibility from the activity
// sums, the common divisors of a row, whole multiples of its smallest coefficient and the
// acceptance of a coefficient that a substitution would write.
#include "mippresolve/mip_row_tests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/presolve/mip_dense_work.h"

namespace {

constexpr double kFeasTol = 1e-7;
constexpr double kZeroTol = 1e-10;
constexpr double kRoundingSlack = 1e-6;

// Holds a single-row model, so the helpers below pass row index 0. Expected activities follow from
// the [0, 1] bounds: each positive coefficient adds to the maximum and each negative one to the
// minimum.
struct RowTests : DenseMipWork {
  // One row over columns in [0, 1] ('I' integer, 'C' continuous).
  void load_row(const std::vector<double> &row, char type, double rhs, const std::string &kinds) {
    const size_t n = row.size();
    // The costs are zero since the row tests are judged here on coefficients, bounds, sense and
    // column kinds alone. `kinds` needs one letter per entry of `row`.
    load(DenseLp{{row},
                 std::string(1, type),
                 {rhs},
                 std::vector<double>(n, 0.0),
                 std::vector<double>(n, 0.0),
                 std::vector<double>(n, 1.0),
                 1,
                 kinds});
  }
  int redundancy() { return mippresl_row_redundancy_test(&lp(), 0, kFeasTol, kZeroTol); }
  int gcd(int *g, double *rg, int *continuous) {
    // Null marks mean that a 'C' column counts as continuous; the test of implied integers calls
    // the function directly to pass marks.
    return mippresl_row_gcd(&lp(), &mip.ip, ctx().col_status, g, rg, 0, kZeroTol, kRoundingSlack,
                            continuous, nullptr);
  }
  int multiples(double *smallest) {
    return mippresl_row_coef_multiples(&lp(), &mip.ip, ctx().col_status, smallest, 0, -1, kZeroTol,
                                       kRoundingSlack);
  }
};

TEST_F(RowTests, RedundancyFollowsTheActivityBounds) {
  struct Case {
    std::vector<double> row;
    char type;
    double rhs;
    int expected;
  };
  // Expected is 1 for a redundant row, -1 for one that cannot hold and 0 for no verdict. With row
  // {1, -1} the activity spans [-1, 1]: a rhs of 3 is out of reach, while 0.5 lies inside and
  // decides nothing. The violation of 1e-3 is far above kFeasTol, so the tolerance cannot absorb
  // it.
  const std::vector<Case> cases = {
      {{0, 0}, 'E', 0.0, 1},         // an empty equation that holds
      {{0, 0}, 'E', 0.5, -1},        // an empty equation that cannot hold
      {{1, 1}, 'L', 2.0 + 1e-9, 1},  // the maximum activity lies below the rhs
      {{1, 1}, 'L', -1e-3, -1},      // the minimum activity passes the rhs
      {{1, 1}, 'L', 1.0, 0},         // binding sometimes
      {{1, 1}, 'G', 0.0, 1},         // the minimum activity reaches the rhs
      {{1, 1}, 'G', 2.5, -1},        // the maximum activity stays below
      {{1, -1}, 'E', 3.0, -1},       // the equation lies beyond both bounds
      {{1, -1}, 'E', 0.5, 0},
  };
  for (const Case &c : cases) {
    fresh();
    load_row(c.row, c.type, c.rhs, "CC");
    EXPECT_EQ(redundancy(), c.expected) << c.type << " rhs " << c.rhs;
  }
}

TEST_F(RowTests, StaleFreeAndDeletedRowsAreNotJudged) {
  for (int flag : {kRowStale, kRowIgnored, kRowNonlinear}) {
    fresh();
    // Without a flag this row gives -1, as in the cases above, so a 0 can only come from the flag.
    load_row({0, 0}, 'E', 0.5, "CC");
    lp().row_flags[0] |= flag;
    EXPECT_EQ(redundancy(), 0) << flag;
  }
  fresh();
  // The minimum activity 0 exceeds -1, so as an 'L' row this would be infeasible; only the free
  // sense makes the answer 0.
  load_row({1, 1}, 'L', -1.0, "CC");
  lp().row_sense[0] = kSenseFree;
  EXPECT_EQ(redundancy(), 0);
}

TEST_F(RowTests, CommonDivisorsOfARow) {
  struct Case {
    std::vector<double> row;
    std::string kinds;
    int result, g;
    double rg;
    int continuous;
  };
  // Result 1 goes with an integer divisor g, -1 with only a real one in rg, 0 with neither usable.
  // For {2, 4.5}, rg is 0.5 (4 and 9 times) while g still holds 2, so g must not be used when the
  // result is -1.
  const std::vector<Case> cases = {
      {{2, 4}, "II", 1, 2, 2.0, 0},     {{2, 4.5}, "II", -1, 2, 0.5, 0},
      {{2, 4, 1}, "IIC", 0, 1, 1.0, 1}, {{0.5, 1.5}, "II", -1, 1, 0.5, 0},
      {{3, 2e9}, "II", 0, 1, 0.0, 0},
  };
  for (const Case &c : cases) {
    fresh();
    load_row(c.row, 'L', 1.0, c.kinds);
    // No case expects -7, so an output left unwritten fails the checks.
    int g = -7, continuous = -7;
    double rg = -7;
    EXPECT_EQ(gcd(&g, &rg, &continuous), c.result) << c.row[1];
    EXPECT_EQ(g, c.g) << c.row[1];
    EXPECT_DOUBLE_EQ(rg, c.rg) << c.row[1];
    EXPECT_EQ(continuous, c.continuous) << c.row[1];
  }
}

TEST_F(RowTests, ImpliedIntegerMarksMakeAColumnIntegralType) {
  load_row({2, 4}, 'L', 1.0, "IC");
  int g, continuous;
  double rg;
  // Column 1 is continuous by kind but marked, so its 4 is read like an integer column's
  // coefficient. The second call, on the same row without marks, reports it as continuous again.
  std::vector<uint8_t> marks = {0, 1};
  EXPECT_EQ(mippresl_row_gcd(&lp(), &mip.ip, ctx().col_status, &g, &rg, 0, kZeroTol, kRoundingSlack,
                             &continuous, marks.data()),
            1);
  EXPECT_EQ(continuous, 0);
  EXPECT_EQ(gcd(&g, &rg, &continuous), 0);
  EXPECT_EQ(continuous, 1);
}

TEST_F(RowTests, TheScaledDivisorsSkipFixedAndNamedColumnsAndKeepTheirResultWhenLarge) {
  load_row({3, 2e9}, 'L', 1.0, "II");
  int g, continuous;
  double rg;
  // The unscaled test returns 0 for this row; here the result is 1 with both divisors 0, so a
  // result of 1 alone does not prove that a divisor was found.
  EXPECT_EQ(
      mippresl_row_gcd_scaled(&lp(), &mip.ip, ctx().col_status, &g, &rg, 1.0, 0, kZeroTol,
                              kRoundingSlack, &continuous, nullptr, ctx().lower, ctx().upper, -1),
      1);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(rg, 0.0);
  fresh();
  // 6x + 9y + 2.5z, z fixed, y skipped, everything divided by 3: only 2x is read.
  load_row({6, 9, 2.5}, 'L', 1.0, "III");
  // Equal bounds make z fixed. Reading y would add 9 / 3 = 3 and bring the divisor of 2 and 3 down
  // to 1; the expected 2 shows that it was left out.
  ctx().lower[2] = ctx().upper[2] = 1;
  EXPECT_EQ(
      mippresl_row_gcd_scaled(&lp(), &mip.ip, ctx().col_status, &g, &rg, 3.0, 0, kZeroTol,
                              kRoundingSlack, &continuous, nullptr, ctx().lower, ctx().upper, 1),
      1);
  EXPECT_EQ(g, 2);
  EXPECT_DOUBLE_EQ(rg, 2.0);
}

TEST_F(RowTests, RemovedColumnsAreNotRead) {
  load_row({2, 4.5}, 'L', 1.0, "II");
  // A negative status marks the column as removed. Were its 4.5 still read, the result would be
  // -1, as for the same row among the divisor cases.
  ctx().col_status[1] = -1;
  int g, continuous;
  double rg;
  EXPECT_EQ(gcd(&g, &rg, &continuous), 1);
  EXPECT_EQ(g, 2);
}

TEST_F(RowTests, CoefficientsAsMultiplesOfTheSmallest) {
  struct Case {
    std::vector<double> row;
    std::string kinds;
    int result;
    double smallest;
  };
  // Result 2 means that all coefficients equal the smallest in magnitude, 1 that they are whole
  // multiples of it, 0 that they are not: 0.75 / 0.5 = 1.5. With a continuous column `smallest`
  // stays at its cap of 1 although 0.5 is in the row, so it is meaningful only when the result is
  // not 0.
  const std::vector<Case> cases = {
      {{0.5, 1.5}, "II", 1, 0.5},    {{2, -2}, "II", 1, 1.0},  // the smallest is capped at 1, and 2
                                                               // is not 1
      {{0.25, 0.25}, "II", 2, 0.25}, {{-1, 1}, "II", 2, 1.0}, {{0.5, 0.75}, "II", 0, 0.5},
      {{0.5, 1.5}, "IC", 0, 1.0},  // a continuous column
      {{3, 2e9}, "II", 0, 1.0},
  };
  for (const Case &c : cases) {
    fresh();
    load_row(c.row, 'L', 1.0, c.kinds);
    double smallest = -7;
    EXPECT_EQ(multiples(&smallest), c.result) << c.row[0] << " " << c.row[1];
    EXPECT_DOUBLE_EQ(smallest, c.smallest) << c.row[0] << " " << c.row[1];
  }
}

TEST_F(RowTests, AnExcludedRowLeavesTheSmallestAlone) {
  load_row({0.5, 1.5}, 'L', 1.0, "II");
  // Unflagged, this row would give 1 and 0.5. The flag ends the test before the output is written,
  // so the caller keeps whatever value it passed in.
  lp().row_flags[0] |= kRowNonlinear;
  double smallest = -7;
  EXPECT_EQ(multiples(&smallest), 0);
  EXPECT_EQ(smallest, -7);
}

TEST(FillCoefTest, NegligibleSmallAcceptableAndLargeCoefficients) {
  const double t = 1e-10, f = 1000 * t, F = 100;
  struct Case {
    double h, N;
    int n, expected;
  };
  // Result 2 stands for negligible, 1 for acceptable, 0 for refused. Lying below t is not enough
  // to be negligible: 1e-12 is refused, 1e-16 is not. 5e-8 falls short of f = 1e-7. 5000 exceeds
  // F, yet is accepted with n = 3 and refused with n = 4, so the upper limit depends on n too.
  const std::vector<Case> cases = {
      {1e-16, 1, 2, 2}, {1e-12, 1, 2, 0}, {5e-8, 1, 2, 0}, {0.5, 1, 2, 1},
      {-0.5, 1, 2, 1},  {5000, 1, 4, 0},  {5000, 1, 3, 1}, {2e8, 1, 2, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(mippresl_fill_coef_test(c.h, c.N, t, f, F, c.n), c.expected) << c.h << " " << c.n;
}

}  // namespace
