// The integer-scaled rounding cut on rows worked out by hand (the divisor choice, the scale, the
// complementing, the refusals) and the fuzz of row_method_fuzz.h on equations of random rows
// with a slack column of their own.
#include "mip/cuts/mir_scaled_cut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mip/row_cut_fixture.h"
#include "tests/mip/row_method_fuzz.h"

namespace {

MethodCut scaled_cut(MipBnbContext *ctx, ShiftedRow *r, double min_violation) {
  const int n = static_cast<int>(r->cols.size());
  MethodCut out;
  out.coefs.assign(n, 0);
  std::vector<int> list(n + 1);
  divbandb_mir_scaled_cut(ctx, nullptr, list.data(), r->point.data(), nullptr, r->lower.data(),
                          r->rhs, n, r->cols.data(), r->coefs.data(), out.coefs.data(), &out.rhs,
                          &out.sense, r->ranges.data(), static_cast<int>(list.size()),
                          min_violation, 1e-6);
  return out;
}

ShiftedRow equation(std::vector<double> coefs, std::vector<double> ranges,
                    std::vector<double> point, double rhs) {
  ShiftedRow r;
  for (size_t k = 0; k < coefs.size(); ++k) r.cols.push_back(static_cast<int>(k));
  r.coefs = std::move(coefs);
  r.ranges = std::move(ranges);
  r.point = std::move(point);
  r.lower.assign(r.point.size(), 0);
  r.rhs = rhs;
  return r;
}

TEST(MirScaledCut, CutsOfHandWorkedRows) {
  const struct {
    const char *name;
    std::string kinds;
    std::vector<double> coefs, ranges, point;
    double rhs;
    std::vector<double> cut;
    double cut_rhs;
  } table[] = {
      // Divisor 5 (rho 4, sigma 4) beats 2 (rho 1, sigma 1); y2's remainder is 0.
      {"divisor with the larger product", "II", {2, 5}, {10, 10}, {0.25, 1.7}, 9, {2, 0}, 4},
      // Scale 0.5: y1 + 5 y2 = 9, divisor 5 (rho 4).
      {"row divided by its smallest coefficient",
       "II",
       {0.5, 2.5},
       {10, 10},
       {0.25, 1.7},
       4.5,
       {1, 0},
       4},
      // y2 at 8.3 of 10 is complemented: 2 y1 - 5 y2' = -1, read as -2 y1 + 5 y2' = 1, divisor
      // 5 (rho 1, sigma 4); y1's remainder 3 gives 2 = min(3 * 4, 2 * 1).
      {"complemented entry", "II", {2, 5}, {10, 10}, {0.25, 8.3}, 49, {2, 0}, 4},
  };
  for (const auto &c : table) {
    RowCutContext f(c.kinds);
    ShiftedRow r = equation(c.coefs, c.ranges, c.point, c.rhs);
    const std::vector<int> cols = r.cols;
    const MethodCut cut = scaled_cut(&f.ctx, &r, 0);
    EXPECT_EQ(r.cols, cols) << c.name;
    EXPECT_EQ(r.coefs, c.coefs) << c.name;
    ASSERT_EQ(cut.sense, -1) << c.name;
    for (size_t k = 0; k < c.cut.size(); ++k) EXPECT_NEAR(cut.coefs[k], c.cut[k], 1e-9) << c.name;
    EXPECT_NEAR(cut.rhs, c.cut_rhs, 1e-9) << c.name;
  }
}

TEST(MirScaledCut, NoCut) {
  const struct {
    const char *name;
    std::vector<double> coefs;
    double rhs, min_violation;
  } table[] = {
      {"right-hand side not integral after the scale", {2, 5}, 9.5, 0},
      {"all coefficients equal", {3, 3}, 4, 0},
      {"violation not above the threshold", {2, 5}, 9, 10},
  };
  for (const auto &c : table) {
    RowCutContext f("II");
    ShiftedRow r = equation(c.coefs, {10, 10}, {0.25, 1.7}, c.rhs);
    EXPECT_EQ(scaled_cut(&f.ctx, &r, c.min_violation).sense, 0) << c.name;
    EXPECT_EQ(r.coefs, c.coefs) << c.name;
  }
  // A row of 101 entries is refused, one of 100 is not (its cut is not violated).
  RowCutContext f(std::string(101, 'I'));
  std::vector<double> coefs(101, 2), ranges(101, 3), point(101, 0.5);
  coefs[0] = 5;
  ShiftedRow r = equation(coefs, ranges, point, 101);
  EXPECT_EQ(scaled_cut(&f.ctx, &r, -1e30).sense, 0);
  r.coefs.resize(100), r.cols.resize(100), r.ranges.resize(100);
  EXPECT_EQ(scaled_cut(&f.ctx, &r, -1e30).sense, -1);
}

TEST(MirScaledCutFuzz, CutsOfEquationsHoldForEveryFeasiblePoint) {
  const FuzzCounts counts = fuzz_row_method(
      [](MipBnbContext *ctx, ShiftedRow *r) { return scaled_cut(ctx, r, -1e30); }, 60, 3, true);
  EXPECT_GT(counts.cuts, counts.rows / 10) << counts.rows;
}

}  // namespace
