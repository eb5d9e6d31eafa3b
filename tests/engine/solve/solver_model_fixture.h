// An engine with a real solver environment and an empty solver model in SOLVENV and SOLVMODEL,
// and a recording host, for the tests of the solve road. The model is filled by the test through
// the library's own interface when a test needs one.
#ifndef TESTS_ENGINE_SOLVE_SOLVER_MODEL_FIXTURE_H
#define TESTS_ENGINE_SOLVE_SOLVER_MODEL_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_host.h"
#include "zunka.h"

class SolverModelTest : public ::testing::Test {
 protected:
  SolverModelTest() {
    int error = 0;
    env = ZKcreateEnv(&error, nullptr);
    model = env != nullptr ? ZKcreateModel(env, &error) : nullptr;
    tpo->SOLVENV = env;
    tpo->SOLVMODEL = model;
  }
  ~SolverModelTest() override {
    tpo->SOLVMODEL = nullptr;
    tpo->SOLVENV = nullptr;
    ZKdeleteModel(&model);
    ZKdeleteEnv(&env);
  }
  void SetUp() override { ASSERT_NE(model, nullptr); }

  // Numbers of the engine messages shown so far, in order.
  std::vector<int32_t> messages() const { return host.messageNumbers(); }
  bool screenHas(const std::string &line) const {
    return std::find(host.screen.begin(), host.screen.end(), line) != host.screen.end();
  }

  // Loads "sense: sum of costs_j x_j; sum of x_j <= capacity, 0 <= x_j <= 10" with one column per
  // cost (sense 1 minimizes, -1 maximizes), and, when given, the column types.
  void loadLP(const std::vector<double> &costs, int sense = -1, double capacity = 4.0,
              const char *types = nullptr) {
    const int n = static_cast<int>(costs.size());
    std::vector<int> begins(n + 1), lengths(n, 1), rows(n, 0);
    for (int j = 0; j <= n; ++j) begins[j] = j;
    const std::vector<double> values(n, 1.0), lower(n, 0.0), upper(n, 10.0);
    const double rhs = capacity;
    ASSERT_EQ(ZKloadLPData(model, 1, n, sense, 0.0, costs.data(), &rhs, "L", n, begins.data(),
                           lengths.data(), values.data(), rows.data(), lower.data(), upper.data()),
              0);
    if (types != nullptr) {
      ASSERT_EQ(ZKloadVarType(model, types), 0);
    }
  }

  int modelInt(int id) const {
    int value = -12345;
    EXPECT_EQ(ZKgetModelIntParameter(model, id, &value), 0) << id;
    return value;
  }
  double modelDouble(int id) const {
    double value = -12345.0;
    EXPECT_EQ(ZKgetModelDouParameter(model, id, &value), 0) << id;
    return value;
  }
  int envInt(int id) const {
    int value = -12345;
    EXPECT_EQ(ZKgetEnvIntParameter(env, id, &value), 0) << id;
    return value;
  }

  RecordingHost host;
  TestEngine engine{1 << 16};
  TPOTYPE *tpo = engine.tpo;
  SolverEnv *env = nullptr;
  SolverModel *model = nullptr;
};

#endif
