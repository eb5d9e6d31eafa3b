// The stochastic program's solve and its scenario solutions, on the farmer generated from its
// modelling-language text: the expected-value figures and the equivalent's size, the trace files
// in the trace folder (never under the name of the parameter override file), the kept scenario
// table, and the scenario loads of @SPLOADSCENE.
#include "engine/solve/stochastic_solve.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/core/names.h"
#include "engine/core/workmem.h"
#include "engine/generator/model_stats.h"
#include "engine/solve/scenario_solutions.h"
#include "tests/engine/farmer_model.h"
#include "tests/engine/generating_engine.h"
#include "tests/support/temp_folder.h"

namespace {

class StochasticSolve : public GeneratingEngine {
 protected:
  StochasticSolve() { setenv("TARPO_TRACE_DIR", folder_.path().c_str(), 1); }
  ~StochasticSolve() override { unsetenv("TARPO_TRACE_DIR"); }
  void SetUp() override {
    GeneratingEngine::SetUp();
    ASSERT_TRUE(generate(farmerModel())) << screen();
    e.tpo->SPXVAL = 1;
  }
  bool traced(const char *name) const {
    return std::filesystem::exists(std::filesystem::path(folder_.path()) / name);
  }
  int32_t variable(const char *name) const {
    int32_t kind = 0, entry = 0;
    FNDSYM(e.work, e.tpo, name, &kind, &entry);
    return entry;
  }
  double value(const char *name) const {
    return getBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, variable(name));
  }
  zktest::TempFolder folder_;
};

TEST_F(StochasticSolve, TheFarmerGivesItsExpectedValuesAndTracesToTheTraceFolder) {
  TPOTYPE *t = e.tpo;
  t->TRACELVL = 1;
  ASSERT_EQ(solveStochasticProgram(t), 0) << screen();
  EXPECT_EQ(t->SPNSCEN, 3);
  EXPECT_EQ(t->DETEQSTAT[kStatVariables], 27);  // one copy of the nine columns per scenario
  for (const char *name : {kTraceCoreFile, kTraceTimeFile, kTraceStocFile, kTraceParameterFile}) {
    EXPECT_TRUE(traced(name)) << name;
  }
  // A stale copy of the override file would change every later solve.
  EXPECT_FALSE(traced("ZUNKA.PAR"));
  readExpectedValues(t);
  EXPECT_NEAR(t->SPRESULT[kSpEv], -108390.0, 1e-4);
  EXPECT_NEAR(t->SPRESULT[kSpEvpi], 7015.5556, 1e-3);
  EXPECT_NEAR(t->SPRESULT[kSpEvmu], 1150.0, 1e-4);
  EXPECT_NEAR(t->SPRESULT[kSpWs], -115405.5556, 1e-3);
}

TEST_F(StochasticSolve, ScenarioSolutionsAreKeptAndLoaded) {
  TPOTYPE *t = e.tpo;
  t->TRACELVL = 2;
  ASSERT_EQ(solveStochasticProgram(t), 0) << screen();
  int32_t result = -1;
  STORESCENES(e.work, t, &result);
  ASSERT_EQ(result, kScenarioDone);
  EXPECT_TRUE(traced("SPSOL1.TXT"));
  EXPECT_TRUE(traced("SPSOL3.TXT"));
  const int64_t record = int64_t{t->SCENVARS} + t->SCENROWS + 2;
  for (int32_t s = 1; s <= 3; ++s) {
    EXPECT_NEAR(getBlkDbl(e.work, t, t->SCENBLK, record * (s - 1) + 1), 1.0 / 3, 1e-12) << s;
    EXPECT_EQ(getBlkInt(e.work, t, t->SCENOUTBLK, s), kScenarioLoaded) << s;
  }
  int32_t outcome = -1, status = -1;
  const int32_t second = 2;
  SCENLOAD(e.work, t, &second, &outcome, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(outcome, kScenarioLoaded);
  EXPECT_DOUBLE_EQ(value("T1"), 2.5);
  EXPECT_NEAR(value("W1"), 225.0, 1e-6);
  EXPECT_NEAR(value("X1"), 170.0, 1e-6);  // the first stage is the same in every scenario
  // Loading from the library gives the same scenario, with its probability and objective.
  double probability = 0.0, objective = 0.0;
  LOADSCENE(e.work, t, &second, &outcome, &probability, &objective, &result);
  ASSERT_EQ(result, kScenarioDone);
  EXPECT_NEAR(probability, 1.0 / 3, 1e-12);
  EXPECT_NEAR(objective, -109350.0, 1e-4);
  EXPECT_NEAR(value("W1"), 225.0, 1e-6);
}

// Scenarios 0 and count + 1 change nothing, and a variable whose value is fixed keeps it.
TEST_F(StochasticSolve, ScenarioLoadsKeepFixedValuesAndRefuseOtherNumbers) {
  TPOTYPE *t = e.tpo;
  ASSERT_EQ(solveStochasticProgram(t), 0) << screen();
  int32_t result = -1;
  STORESCENES(e.work, t, &result);
  ASSERT_EQ(result, kScenarioDone);
  putBlkDbl(e.work, t, t->VARPRIMAL, variable("W1"), 7.0);
  for (int32_t k : {0, 4}) {
    int32_t outcome = -1, status = -1;
    SCENLOAD(e.work, t, &k, &outcome, &status);
    EXPECT_EQ(status, 1) << k;
    EXPECT_EQ(value("W1"), 7.0) << k;
  }
  putBlkInt(e.work, t, t->VARIBLK[kVarStatus], variable("W1"), 4);
  int32_t outcome = -1, status = -1;
  const int32_t first = 1;
  SCENLOAD(e.work, t, &first, &outcome, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(value("W1"), 7.0);
  EXPECT_DOUBLE_EQ(value("T1"), 3.0);
}

}  // namespace
