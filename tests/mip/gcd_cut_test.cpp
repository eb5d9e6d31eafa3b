// The common-divisor cut on rows worked out by hand (the whole-row divisor, the divisor of part
// of the row, the even rounding, the refusals, the <= form) and the fuzz of row_method_fuzz.h.
#include "mip/cuts/gcd_cut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mip/row_cut_fixture.h"
#include "tests/mip/row_method_fuzz.h"

namespace {

// Wraps divbandb_gcd_cut in the form fuzz_row_method calls, so the hand-worked rows and the fuzz
// run the same code. The scratch holds 2n + 1 marks for n entries. The row goes in by pointer,
// which is why the tests compare its coefficients afterwards.
MethodCut gcd_cut(MipBnbContext *ctx, ShiftedRow *r) {
  const int n = static_cast<int>(r->cols.size());
  MethodCut out;
  out.coefs.assign(n, 0);
  std::vector<int> marks(2 * n + 1);
  divbandb_gcd_cut(ctx, n, r->coefs.data(), r->rhs, r->direction, r->ranges.data(),
                   out.coefs.data(), &out.rhs, r->cols.data(), &out.sense, r->point.data(), nullptr,
                   r->lower.data(), marks.data(), static_cast<int>(marks.size()));
  return out;
}

// Columns are numbered by position, matching the letters of the kinds string, and lower bounds are
// 0, so the shifted row equals the row as written. Direction -1 means >= and 1 means <=.
ShiftedRow row_of(std::vector<double> coefs, std::vector<double> ranges, std::vector<double> point,
                  double rhs, int direction) {
  ShiftedRow r;
  for (size_t k = 0; k < coefs.size(); ++k) r.cols.push_back(static_cast<int>(k));
  r.coefs = std::move(coefs);
  r.ranges = std::move(ranges);
  r.point = std::move(point);
  r.lower.assign(r.point.size(), 0);
  r.rhs = rhs;
  r.direction = direction;
  return r;
}

TEST(GcdCut, CutsOfHandWorkedRows) {
  // The right-hand side goes up to the next multiple of the divisor: 2x + 4y >= 3 becomes >= 4.
  // With divisor 3 and right-hand side 4 the remainder is 1, so the continuous 0.5 is scaled by
  // 3/1 to 1.5 and the right-hand side becomes 6. Raising x + 3y >= 4 to 3x + 3y is valid because
  // x is not negative, and it then rounds to 6.
  const struct {
    const char *name;
    std::string kinds;
    std::vector<double> coefs, ranges, point;
    double rhs;
    std::vector<double> cut;
    double cut_rhs;
  } table[] = {
      {"common divisor 2", "II", {2, 4}, {3, 3}, {0.5, 0.5}, 3, {2, 4}, 4},
      {"divisor 3 with a continuous entry",
       "IIC",
       {3, 3, 0.5},
       {3, 3, 9},
       {0.5, 0.5, 1},
       4,
       {3, 3, 1.5},
       6},
      {"unit coefficient rounded up to the divisor of the others",
       "II",
       {1, 3},
       {9, 9},
       {1, 1},
       4,
       {3, 3},
       6},
      {"coefficients made even", "II", {1, 1}, {5, 5}, {0, 0}, 3, {2, 2}, 4},
  };
  for (const auto &c : table) {
    RowCutContext f(c.kinds);
    ShiftedRow r = row_of(c.coefs, c.ranges, c.point, c.rhs, -1);
    const MethodCut cut = gcd_cut(&f.ctx, &r);
    ASSERT_EQ(cut.sense, -1) << c.name;
    for (size_t k = 0; k < c.cut.size(); ++k) EXPECT_NEAR(cut.coefs[k], c.cut[k], 1e-9) << c.name;
    EXPECT_NEAR(cut.rhs, c.cut_rhs, 1e-9) << c.name;
    EXPECT_EQ(r.coefs, c.coefs) << c.name;
    // The <= form of the same row gives the same cut negated.
    ShiftedRow le = row_of(c.coefs, c.ranges, c.point, -c.rhs, 1);
    // Negating both sides turns 2x + 4y >= 3 into -2x - 4y <= -3, whose cut is -2x - 4y <= -4.
    for (double &a : le.coefs) a = -a;
    const std::vector<double> handed = le.coefs;
    const MethodCut neg = gcd_cut(&f.ctx, &le);
    ASSERT_EQ(neg.sense, 1) << c.name;
    for (size_t k = 0; k < c.cut.size(); ++k) EXPECT_NEAR(neg.coefs[k], -c.cut[k], 1e-9) << c.name;
    EXPECT_NEAR(neg.rhs, -c.cut_rhs, 1e-9) << c.name;
    EXPECT_EQ(le.coefs, handed) << c.name;
  }
}

TEST(GcdCut, NoCut) {
  const struct {
    const char *name;
    std::string kinds;
    std::vector<double> coefs;
    double rhs;
    // Length of the marks array. Rows meant to be refused for their numbers get the full 2n + 1;
    // the last repeats a row that yields a cut above, so only its short scratch can cause the
    // refusal.
    int room;
  } table[] = {
      {"single coefficient of 1000", "I", {1000}, 1500, 3},
      {"fractional coefficient without a usable divisor of the others", "II", {1.5, 1}, 3, 5},
      {"right-hand side already a multiple", "II", {2, 4}, 4, 5},
      {"coefficient at 1e8", "II", {1e8, 2}, 3, 5},
      {"scratch shorter than the row", "II", {2, 4}, 3, 1},
  };
  for (const auto &c : table) {
    RowCutContext f(c.kinds);
    const size_t n = c.coefs.size();
    ShiftedRow r =
        row_of(c.coefs, std::vector<double>(n, 3), std::vector<double>(n, 0.5), c.rhs, -1);
    std::vector<double> cut(n);
    std::vector<int> marks(c.room);
    double cut_rhs = 0;
    // Neither a direction nor 0, so the refusal has to be written by the call itself.
    int sense = 7;
    divbandb_gcd_cut(&f.ctx, static_cast<int>(n), r.coefs.data(), r.rhs, -1, r.ranges.data(),
                     cut.data(), &cut_rhs, r.cols.data(), &sense, r.point.data(), nullptr,
                     r.lower.data(), marks.data(), c.room);
    EXPECT_EQ(sense, 0) << c.name;
    EXPECT_EQ(r.coefs, c.coefs) << c.name;
  }
}

TEST(GcdCutFuzz, CutsHoldForEveryFeasiblePoint) {
  const FuzzCounts counts = fuzz_row_method(gcd_cut, 60, 3, false);
  // Guards against an empty pass: a method that refused nearly every row would break no feasible
  // point, so more than a tenth of the rows must give a cut.
  EXPECT_GT(counts.cuts, counts.rows / 10) << counts.rows;
}

TEST(GcdCutFuzz, CutsHoldOverIntegralValuedColumnsWithFractionalBounds) {
  const FuzzCounts counts = fuzz_row_method(gcd_cut, 60, 3, false, 4, 2, true);
  EXPECT_GT(counts.cuts, counts.rows / 10) << counts.rows;
}

}  // namespace
