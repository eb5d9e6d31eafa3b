// The point measures and the rounding shared by the integer solve: the rounding rule, the row
// violations by sense and by type (free rows never count), the relative norm, cone violations,
// the one-unit inward move of rounded columns and the check of the MIP solution's point with its
// repair.
#include "mippresolve/point_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mipdata/bb_records.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

using Values = std::vector<double>;

TEST(PointChecks, RoundingGoesToTheNearestIntegerWithHalvesUp) {
  const struct {
    double value, rounded;
  } cases[] = {{2.5, 3}, {2.49, 2}, {-2.5, -2}, {-2.51, -3}, {-0.5, 0}, {0.5, 1}, {7, 7}};
  for (const auto &c : cases) EXPECT_EQ(mippre_round_nearest(c.value), c.rounded) << c.value;
}

TEST(PointChecks, RowViolationBySenseSkipsFreeRows) {
  BbLpData lp;
  lp.row_count = 4;
  lp.row_sense = {kSenseEqual, kSenseLess, kSenseGreater, kSenseFree};
  EXPECT_EQ(mippre_max_row_violation(Values{-0.5, 0, 0, -100}.data(), lp), 0.5);
  EXPECT_EQ(mippre_max_row_violation(Values{0, -2, 0, 100}.data(), lp), 2);
  EXPECT_EQ(mippre_max_row_violation(Values{0, 1, 3, 100}.data(), lp), 3);
  EXPECT_EQ(mippre_max_row_violation(Values{0, 1, -1, 100}.data(), lp), 0);
}

struct PointCheckModel : ModelFixture {
  // min x0 + x1 + x2 with rows x0 + x1 <= 4 (L), x0 - x2 >= -1 (G), x1 + x2 (N, rhs 3);
  // x0 integer in [0, 5], x1 integer in [0, 2], x2 continuous in [0, 10].
  void SetUp() override {
    ModelFixture::SetUp();
    load_dense_lp(model, DenseLp{{{1, 1, 0}, {1, 0, -1}, {0, 1, 1}},
                                 "LGN",
                                 {4, -1, 3},
                                 {1, 1, 1},
                                 {0, 0, 0},
                                 {5, 2, 10},
                                 1,
                                 "IIC"});
    ASSERT_EQ(model_alloc_mipsolution(model), 0);
  }
  void hold(const Values &x) {
    std::copy(x.begin(), x.end(), model->mip_solution->x);
    model->mip_solution->obj = -123;
  }
};

TEST_F(PointCheckModel, RoundedPointMovesOneUnitInwardAndKeepsContinuousColumns) {
  const struct {
    Values x, rounded;
  } cases[] = {
      {{-0.7, 1.4, 0.3}, {0, 1, 0.3}},               // -1 is below 0: one unit up
      {{-1.6, 2.6, 7.5}, {-1, 2, 7.5}},              // -2 one unit up stays below; 3 one unit down
      {{1e8 + 0.5, 0.5, 2.5}, {1e8 + 0.5, 1, 2.5}},  // 1e8 and above are not rounded
  };
  for (const auto &c : cases) {
    Values out(3);
    double violation = -1, objective = 0;
    int failures = -1;
    ASSERT_EQ(mippre_round_point(model, c.x.data(), out.data(), &violation, &objective, &failures),
              1);
    EXPECT_EQ(out, c.rounded);
    EXPECT_EQ(failures, 0);
    EXPECT_DOUBLE_EQ(objective, out[0] + out[1] + out[2]);
    // Only rows 0 (L) and 1 (G) count; the free row's residual never does.
    const double expected = std::max({0.0, out[0] + out[1] - 4, -1 - (out[0] - out[2])});
    EXPECT_DOUBLE_EQ(violation, expected);
  }
  Values x = {2.5, 0.2, 1};
  ASSERT_EQ(mippre_round_point(model, x.data(), x.data(), nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(x, (Values{3, 0, 1}));
}

TEST_F(PointCheckModel, RelativeNormCountsViolatedRowsOverTheRightHandSides) {
  BbLpData lp;
  lp.row_count = 3;
  lp.row_sense = {kSenseLess, kSenseGreater, kSenseFree};
  double norm = -1;
  // Row 0 violated by 3, row 1 satisfied (its slack does not count), the free row skipped.
  EXPECT_EQ(mippre_row_violation_norms(model, Values{-3, -7, 50}.data(), lp, &norm), 3);
  EXPECT_DOUBLE_EQ(norm, 3 / (std::sqrt(16.0 + 1 + 9) + 1));
  lp.row_count = 0;
  EXPECT_EQ(mippre_row_violation_norms(model, nullptr, lp, &norm), 0);
  EXPECT_EQ(norm, 0);
}

TEST_F(PointCheckModel, CheckMeasuresTheHeldPointAndStoresItsObjective) {
  hold({4.6, 0, 0});  // bounds hold; row 1 holds; row 0 violated by 0.6; x0 0.4 from 5
  double violation = -1, integrality = -1;
  int failures = -1;
  ASSERT_EQ(mippre_check_point(model, &violation, &integrality, &failures, 0), 1);
  EXPECT_NEAR(violation, 0.6, 1e-12);
  EXPECT_NEAR(integrality, 0.4, 1e-12);
  EXPECT_EQ(failures, 0);
  EXPECT_DOUBLE_EQ(model->mip_solution->obj, 4.6);
  hold({1, -0.25, 0});  // a bound violated by 0.25
  ASSERT_EQ(mippre_check_point(model, &violation, &integrality, nullptr, 0), 1);
  EXPECT_DOUBLE_EQ(violation, 0.25);
  EXPECT_DOUBLE_EQ(integrality, 0.25);
}

TEST_F(PointCheckModel, RepairKeepsTheRoundedPointOnlyWhenRowsAndObjectiveDoNotWorsen) {
  // x1 = 2.6 above its integer bounds [0, 2]: the repair tries 2. With x0 = 1 row 0 holds at
  // both points and the objective falls: taken.
  hold({1, 2.6, 0});
  double violation = -1, integrality = -1;
  ASSERT_EQ(mippre_check_point(model, &violation, &integrality, nullptr, 1), 1);
  EXPECT_EQ(Values(model->mip_solution->x, model->mip_solution->x + 3), (Values{1, 2, 0}));
  EXPECT_EQ(model->mip_solution->obj, 3);
  EXPECT_EQ(violation, 0);
  EXPECT_EQ(integrality, 0);
  // x0 = 2.4 rounds down to 2 (objective falls) but x2 = 3.4 keeps row 1 (x0 - x2 >= -1)
  // violated more at the repaired point: 2 - 3.4 = -1.4 against 2.4 - 3.4 = -1. Refused.
  hold({2.4, 0, 3.4});
  ASSERT_EQ(mippre_check_point(model, &violation, &integrality, nullptr, 1), 1);
  EXPECT_EQ(Values(model->mip_solution->x, model->mip_solution->x + 3), (Values{2.4, 0, 3.4}));
  EXPECT_NEAR(violation, 0, 1e-12);
  EXPECT_NEAR(integrality, 0.4, 1e-12);
  // Without the repair flag nothing moves.
  hold({1, 2.6, 0});
  ASSERT_EQ(mippre_check_point(model, &violation, &integrality, nullptr, 0), 1);
  EXPECT_EQ(model->mip_solution->x[1], 2.6);
  EXPECT_NEAR(violation, 0.6, 1e-12);
}

// An integer column of [1e10, 3e10] held at 5: its bounds lie beyond the int range, and the
// repair moves it to 1e10, the nearest value its bounds allow (min -x0, so the objective falls).
TEST_F(ModelFixture, RepairMovesAnIntegerColumnIntoBoundsBeyondTheIntRange) {
  load_dense_lp(model, DenseLp{{{1}}, "G", {0}, {-1}, {1e10}, {3e10}, 1, "I"});
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  model->mip_solution->x[0] = 5;
  double violation = -1, integrality = -1;
  ASSERT_EQ(mippre_check_point(model, &violation, &integrality, nullptr, 1), 1);
  EXPECT_EQ(model->mip_solution->x[0], 1e10);
  EXPECT_EQ(violation, 0);
}

struct ConeModel : ModelFixture {
  // Columns x0..x2 in no row, cone 'Q' (x0, x1, x2) or 'R' (x0, x1, x2).
  void load(char type) {
    load_dense_lp(model, DenseLp{{{0, 0, 0}}, "N", {0}, {0, 0, 0}, {-10, -10, -10}, {10, 10, 10}});
    const int begins[] = {0, 3}, cols[] = {0, 1, 2};
    ASSERT_EQ(ZKloadConeData(model, 1, &type, begins, cols), 0);
    ASSERT_EQ(model_alloc_mipsolution(model), 0);
  }
};

TEST_F(ConeModel, ConeViolationIsTheExcessOfTheTailOverTheHead) {
  const struct {
    char type;
    Values x;
    double violation;
  } cases[] = {
      {'Q', {3, 4, 0}, std::sqrt(7.0)},  // 16 against 9
      {'Q', {5, 4, 0}, 0},
      {'R', {1, 2, 3}, std::sqrt(5.0)},  // 9 against 2 * 1 * 2
      {'R', {2, 3, 3}, 0},
  };
  for (const auto &c : cases) {
    fresh();
    load(c.type);
    double violation = -1, integrality = -1;
    Values out(3);
    ASSERT_EQ(mippre_round_point(model, c.x.data(), out.data(), &violation, nullptr, nullptr), 1);
    EXPECT_NEAR(violation, c.violation, 1e-12) << c.type << " " << c.x[0];
    std::copy(c.x.begin(), c.x.end(), model->mip_solution->x);
    ASSERT_EQ(mippre_check_point(model, &violation, &integrality, nullptr, 0), 1);
    EXPECT_NEAR(violation, c.violation, 1e-12) << c.type << " " << c.x[0];
  }
}

}  // namespace
