// ZKgetExtremeRay after unbounded solves: the ray keeps every row's side and every finite bound
// while the objective improves along it, for both simplex methods, both senses, a larger LP and
// the bound rule; and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/solution_records.h"
#include "tests/support/tiny_lp.h"

namespace {

constexpr double kTol = 1e-9;

struct ExtremeRayTest : ModelFixture {
  // Solves `lp` by `method`, expects it unbounded and checks the ray against the LP's data.
  void expect_ray(const TinyLp &lp, int method) {
    fresh();
    ASSERT_EQ(load_tiny_lp(model, lp), 0);
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, method, &status), 0);
    ASSERT_EQ(status, kSolStatusUnbounded);
    std::vector<double> rows(lp.m() + 1, 7.0), ray(lp.n(), 7.0);
    double slope = 0.0;
    ASSERT_EQ(ZKgetExtremeRay(model, rows.data(), ray.data(), &slope), 0);
    std::vector<double> direction(lp.m(), 0.0);
    double largest = 0.0, rate = 0.0;
    for (int j = 0; j < lp.n(); ++j) {
      for (int k = lp.begin[j]; k < lp.begin[j + 1]; ++k)
        direction[lp.rows[k]] += lp.values[k] * ray[j];
      if (lp.lower[j] > -kInf) {
        EXPECT_GE(ray[j], -kTol) << j;
      }
      if (lp.upper[j] < kInf) {
        EXPECT_LE(ray[j], kTol) << j;
      }
      largest = std::max(largest, std::fabs(ray[j]));
      rate += lp.cost[j] * ray[j];
    }
    EXPECT_GT(largest, 0.5);
    EXPECT_NEAR(slope, rate, kTol);
    EXPECT_LT(lp.sense * rate, -kTol);  // improving: down when minimising, up when maximising
    for (int i = 0; i < lp.m(); ++i) {
      EXPECT_NEAR(rows[i], direction[i], kTol) << i;
      // A <= row's activity never rises, a >= row's never falls, an equation's stays.
      const double up = lp.types[i] == 'L' || lp.types[i] == 'E' ? kTol : kInf;
      const double down = lp.types[i] == 'G' || lp.types[i] == 'E' ? -kTol : -kInf;
      EXPECT_LE(direction[i], up) << i;
      EXPECT_GE(direction[i], down) << i;
    }
    EXPECT_EQ(rows[lp.m()], 7.0);  // nothing past the rows
  }
};

// max x + y  s.t.  x - y <= 1,  x, y >= 0.
TinyLp unbounded_max_lp() {
  return {-1, 0.0, {1, 1}, {1}, "L", {0, 1, 2}, {0, 0}, {1, -1}, {0, 0}, {kInf, kInf}};
}

// random_lp with one more column that no row limits (its entries are 0 or negative, the rows
// are <= rows) and that the maximisation wants without bound, beside a free column in an
// equality row.
TinyLp unbounded_random_lp() {
  TinyLp lp = random_lp(20, 30, 11);
  for (int i = 0; i < lp.m(); i += 2) {
    lp.rows.push_back(i);
    lp.values.push_back(-1.0 - i);
  }
  lp.begin.push_back(static_cast<int>(lp.rows.size()));
  lp.cost.push_back(0.5);
  lp.lower.push_back(0.0);
  lp.upper.push_back(kInf);
  lp.types[3] = 'E';
  lp.rows.push_back(3);
  lp.values.push_back(1.0);
  lp.begin.push_back(static_cast<int>(lp.rows.size()));
  lp.cost.push_back(0.0);
  lp.lower.push_back(-kInf);
  lp.upper.push_back(kInf);
  return lp;
}

TEST_F(ExtremeRayTest, RaysOfUnboundedLpsKeepTheRowsAndImproveTheObjective) {
  for (int method : {1, 2}) {
    SCOPED_TRACE(method);
    expect_ray(unbounded_lp(), method);
    expect_ray(unbounded_max_lp(), method);
    expect_ray(unbounded_random_lp(), method);
  }
}

// Without rows the bound rule solves the model: each column whose cost prefers an infinite
// bound moves one unit towards it.
TEST_F(ExtremeRayTest, TheBoundRulesRay) {
  // min -x + y + 0 z  with x >= 0, y free, 0 <= z <= 1.
  TinyLp lp{1, 0.0, {-1, 1, 0}, {}, "", {0, 0, 0, 0}, {}, {}, {0, -kInf, 0}, {kInf, kInf, 1}};
  ASSERT_EQ(load_tiny_lp(model, lp), 0);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 1, &status), 0);
  ASSERT_EQ(status, kSolStatusUnbounded);
  double ray[3], slope = 0.0;
  ASSERT_EQ(ZKgetExtremeRay(model, nullptr, ray, &slope), 0);
  EXPECT_EQ(ray[0], 1.0);
  EXPECT_EQ(ray[1], -1.0);
  EXPECT_EQ(ray[2], 0.0);
  EXPECT_EQ(slope, -2.0);
}

TEST_F(ExtremeRayTest, NoRayWithoutAnUnboundedSolve) {
  double ray[2];
  EXPECT_EQ(ZKgetExtremeRay(nullptr, nullptr, ray, nullptr), ZKERR_NULL_POINTER);
  ASSERT_EQ(load_tiny_lp(model, unbounded_lp()), 0);
  EXPECT_EQ(ZKgetExtremeRay(model, nullptr, ray, nullptr), ZKERR_INFO_NOT_AVAILABLE);
  ASSERT_EQ(ZKoptimize(model, 1, nullptr), 0);
  EXPECT_EQ(ZKgetExtremeRay(model, nullptr, nullptr, nullptr), 0);
  const int col = 0;
  const double upper = 5.0;
  ASSERT_EQ(ZKmodifyUpperBounds(model, 1, &col, &upper), 0);
  EXPECT_EQ(ZKgetExtremeRay(model, nullptr, ray, nullptr), ZKERR_INFO_NOT_AVAILABLE);
  fresh();
  ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  EXPECT_EQ(ZKgetExtremeRay(model, nullptr, ray, nullptr), ZKERR_INFO_NOT_AVAILABLE);
}

}  // namespace
