// The certificate of unboundedness: a ray proves only when it keeps every finite bound and row
// side, improves the objective by more than rounding, and starts from a point within the rows.
#include <gtest/gtest.h>

#include <vector>

#include "simplex/infeasibility_proof.h"

namespace {

constexpr double kInf = 1e30;

// One row r0 = 4x (an equation 4x = 4) over x, y >= 0, costs (3, -6).
struct EquationLp {
  std::vector<int32_t> start{0, 1}, length{1, 0}, index{0};
  std::vector<double> value{4};
  std::vector<double> col_lower{0, 0}, col_upper{kInf, kInf};
  std::vector<double> row_lower{4}, row_upper{4};
  BoxedRows view() const {
    return {1,
            2,
            start.data(),
            length.data(),
            index.data(),
            value.data(),
            col_lower.data(),
            col_upper.data(),
            row_lower.data(),
            row_upper.data(),
            kInf};
  }
};

TEST(UnboundednessCertificate, OnlyARayOfRecessionThatImprovesProves) {
  const struct {
    const char *name;
    double dx, dy, y_upper;
    std::vector<double> cost;
    bool proves;
  } cases[] = {
      {"along y", 0, 1, kInf, {3, -6}, true},
      {"scaled along y", 0, 1e6, kInf, {3, -6}, true},
      {"moving x breaks the equation", 1, 1, kInf, {3, -6}, false},
      {"against y's lower bound", 0, -1, kInf, {3, 6}, false},
      {"towards y's finite upper bound", 0, 1, 10, {3, -6}, false},
      {"a slope of zero", 0, 1, kInf, {3, 0}, false},
      {"a slope of rounding", 0, 1, kInf, {3, -1e-12}, false},
      {"no ray", 0, 0, kInf, {3, -6}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EquationLp lp;
    lp.col_upper[1] = c.y_upper;
    const double ray[] = {c.dx, c.dy};
    EXPECT_EQ(ray_proves_unbounded(lp.view(), c.cost.data(), ray, 1e-7), c.proves);
  }
}

TEST(UnboundednessCertificate, PointViolationIsRelativeToBoundsAndRows) {
  EquationLp lp;
  const struct {
    double x, y, violation;
  } cases[] = {// 4x = 8 against 4: 4 over 1 + 8; x = -1 breaks the row by 8 over 1 + 4.
               {1, 0, 0},
               {1, 5, 0},
               {2, 0, 4.0 / 9.0},
               {-1, 0, 8.0 / 5.0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    const double x[] = {c.x, c.y};
    EXPECT_NEAR(point_violation(lp.view(), x), c.violation, 1e-12);
  }
}

}  // namespace
