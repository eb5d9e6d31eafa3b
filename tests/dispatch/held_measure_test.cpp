// A search's primal re-solve of an LP that nothing changed since its optimum gets that optimum
// back from the engine without a run, and the optimizer then takes the measure it made of that
// optimum instead of measuring it again. The measure also reads data the engine does not hold:
// after a change of those, or after a solve by another route, the solution must be measured
// afresh. Each case solves a netlib LP by the primal simplex as a search's relaxation, makes one
// step and solves again: the objective reported must be that of the point reported, and the
// violations those of a fresh measure.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "model/lp_solution_check.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/support/model_fixture.h"
#include "tests/support/reported_measure.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/test_names.h"

namespace {

constexpr int kPrimal = 1;
constexpr int kBarrier = 3;

struct Step {
  std::string name;
  std::function<void(SolverModel *)> apply;
  int method;  // of the solve after the step
};

const Step kSteps[] = {
    {"Nothing", [](SolverModel *) {}, kPrimal},
    {"ObjectiveConstant", [](SolverModel *m) { m->obj_const += 125.0; }, kPrimal},
    {"ByBarrierThenPrimal", [](SolverModel *) {}, kBarrier},
};

struct HeldMeasureTest : ModelFixture,
                         ::testing::WithParamInterface<std::tuple<const char *, Step>> {
  void read(const std::string &file) {
    const std::string path = dir.write("model.mps", mpstest::fixture_text(file));
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0) << file;
  }

  // The reported objective and violations against a fresh measure of the reported point.
  void expect_measured() const {
    expect_reported_measure(model);
    const LpSolution *sol = model->lp_solution;
    double cx = model->obj_const;
    for (int j = 0; j < model->num_cols; ++j) cx += model->obj_coef[j] * sol->x[j];
    EXPECT_NEAR(sol->pobj, cx, 1e-9 * (1 + std::fabs(cx)));
  }

  zktest::TempFolder dir;
};

TEST_P(HeldMeasureTest, TheReportedMeasureIsThatOfTheReportedPoint) {
  const Step &step = std::get<1>(GetParam());
  read(std::get<0>(GetParam()));
  model->search_relaxation = 1;
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, kPrimal, &status), 0);
  ASSERT_EQ(status, kSolStatusBasicOptimal);
  expect_measured();
  step.apply(model);
  ASSERT_EQ(ZKoptimize(model, step.method, &status), 0);
  expect_measured();
  // And once more by the primal: after the barrier's solve its own optimum, re-solved.
  ASSERT_EQ(ZKoptimize(model, kPrimal, &status), 0);
  ASSERT_EQ(status, kSolStatusBasicOptimal);
  expect_measured();
}

INSTANTIATE_TEST_SUITE_P(
    Netlib, HeldMeasureTest,
    ::testing::Combine(::testing::Values("netlib/afiro.mps.gz", "netlib/sc50a.mps.gz",
                                         "netlib/adlittle.mps.gz"),
                       ::testing::ValuesIn(kSteps)),
    [](const ::testing::TestParamInfo<HeldMeasureTest::ParamType> &info) {
      std::string file = std::get<0>(info.param);
      file = file.substr(file.find('/') + 1);
      file = file.substr(0, file.find('.'));
      return file + "_" + std::get<1>(info.param).name;
    });

}  // namespace
