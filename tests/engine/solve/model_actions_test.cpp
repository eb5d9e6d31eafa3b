// The model-action dispatcher and the solve driver on model texts compiled by the engine and
// solved by the real library: GO's values and their signs, the statuses of models the library
// cannot settle, the request's protection of parameters, and the dispatcher's own errors.
#include "engine/solve/model_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/core/host_values.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/model_outline.h"
#include "engine/core/model_tables.h"
#include "engine/core/model_text.h"
#include "engine/core/names.h"
#include "engine/core/tpotype.h"
#include "engine/io/solution_values.h"
#include "engine/solve/solver_env.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_host.h"
#include "tests/support/temp_folder.h"

namespace {

class ModelActions : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CREATEZUNKA(e.tpo), 1); }
  void TearDown() override { EXPECT_EQ(DELETEZUNKA(e.tpo), 1); }

  void enter(const std::vector<std::string> &lines) {
    ASSERT_EQ(startModelText(e.work, e.tpo), TextStatus::kDone);
    for (const std::string &l : lines) {
      ASSERT_EQ(appendModelLine(e.work, e.tpo, l), TextStatus::kDone);
    }
  }
  int32_t request(int32_t code, std::vector<int32_t> submodels = {}, int32_t outline = 0) {
    const auto count = static_cast<int32_t>(submodels.size());
    submodels.push_back(0);
    const int32_t zero = 0, one = 1;
    return SOLVER(e.work, e.tpo, &code, &count, submodels.data(), &outline, &zero, " ", &one);
  }
  int32_t variable(const std::string &name) const {
    int32_t kind = 0, entry = 0;
    FNDSYM(e.work, e.tpo, name.c_str(), &kind, &entry);
    EXPECT_EQ(kind, kSymScalar) << name;
    return entry;
  }
  double primal(const std::string &name) const {
    return blockDblAt(e.work, e.tpo, e.tpo->VARPRIMAL, variable(name));
  }
  double reducedCost(const std::string &name) const {
    return blockDblAt(e.work, e.tpo, e.tpo->VARREDCOST, variable(name));
  }
  double slack(int32_t row) const { return blockDblAt(e.work, e.tpo, e.tpo->ROWSLACK, row); }
  double dual(int32_t row) const { return blockDblAt(e.work, e.tpo, e.tpo->ROWDUAL, row); }
  std::vector<int32_t> messages() const { return host.messageNumbers(); }
  std::string screen() const { return host.screenText(); }

  RecordingHost host;
  TestEngine e{800000};
};

// MAX = 3X + 2Y; X + Y <= 4; X + 3Y <= 7; X <= 3 has its optimum at X = 3, Y = 1 (objective
// 11): rows 2 and 4 bind with dual prices 2 and 1 (the objective's gain per unit), row 3 has
// slack 1. Both matrix generators hand the library a linear model, which the simplex solves
// exactly.
TEST_F(ModelActions, GoStoresStatusObjectiveAndValuesWithTheEngineSigns) {
  for (int32_t linear : {1, 0}) {
    SCOPED_TRACE(linear);
    e.tpo->LINEAR = linear;
    enter({"MAX = 3 * X + 2 * Y;", "X + Y <= 4;", "X + 3 * Y <= 7;", "X <= 3;", "END"});
    EXPECT_EQ(request(kRequestSolve), -1) << screen();
    EXPECT_EQ(e.tpo->SOLVSTAT, 1) << screen();
    EXPECT_DOUBLE_EQ(e.tpo->SOLOBJ[kSolObjective], 11.0);
    EXPECT_DOUBLE_EQ(primal("X"), 3.0);
    EXPECT_DOUBLE_EQ(primal("Y"), 1.0);
    EXPECT_EQ(e.tpo->PRIMALAVAIL, -1);
    EXPECT_EQ(e.tpo->DUALAVAIL, -1);
    EXPECT_EQ(e.tpo->NSOLVARS, e.tpo->NVARS);
    // Row 1 is the objective: its slack is the objective value, its price 1 for a maximum.
    EXPECT_DOUBLE_EQ(slack(1), e.tpo->SOLOBJ[kSolObjective]);
    EXPECT_DOUBLE_EQ(dual(1), 1.0);
    EXPECT_DOUBLE_EQ(slack(2), 0.0);
    EXPECT_DOUBLE_EQ(slack(3), 1.0);
    EXPECT_DOUBLE_EQ(slack(4), 0.0);
    EXPECT_DOUBLE_EQ(dual(3), 0.0);
    EXPECT_DOUBLE_EQ(dual(2), 2.0);
    EXPECT_DOUBLE_EQ(dual(4), 1.0);
    EXPECT_EQ(e.tpo->SOLVDEPTH, 0);
  }
}

// MIN = 2X + 3Y; X + Y >= 2; X - Y >= 1 solves at X = 2, Y = 0 (objective 4): row 2 binds and
// each unit more of it costs 2 (dual price -2), row 3 has a surplus of 1, and each unit of Y would
// cost 3 - 2 = 1 more (reduced cost 1).
TEST_F(ModelActions, AMinimizationShowsItsCostsAsNegativePrices) {
  e.tpo->LINEAR = 1;
  enter({"MIN = 2 * X + 3 * Y;", "X + Y >= 2;", "X - Y >= 1;", "END"});
  ASSERT_EQ(request(kRequestSolve), -1) << screen();
  EXPECT_EQ(e.tpo->SOLVSTAT, 1);
  EXPECT_DOUBLE_EQ(e.tpo->SOLOBJ[kSolObjective], 4.0);
  EXPECT_DOUBLE_EQ(primal("X"), 2.0);
  EXPECT_DOUBLE_EQ(primal("Y"), 0.0);
  EXPECT_DOUBLE_EQ(slack(1), 4.0);
  EXPECT_DOUBLE_EQ(dual(1), -1.0);
  EXPECT_NEAR(dual(2), -2.0, 1e-6);
  EXPECT_NEAR(std::abs(slack(3)), 1.0, 1e-6);
  EXPECT_NEAR(dual(3), 0.0, 1e-6);
  // The library gives a row's right-hand side minus its activity; what the reports read is the
  // surplus of a >= row, a positive amount.
  const int32_t row = 3, raw = 0;
  double reported = 0.0, price = 0.0;
  GETRSOL(e.work, e.tpo, &row, &reported, &price, &raw);
  EXPECT_NEAR(reported, 1.0, 1e-6);
  EXPECT_NEAR(reducedCost("X"), 0.0, 1e-6);
  EXPECT_NEAR(reducedCost("Y"), 1.0, 1e-6);
}

// Without an objective an optimal solve is only feasible; an infeasible model is infeasible after
// the quiet second solve, whose settings are put back.
TEST_F(ModelActions, StatusesOfModelsWithoutObjectiveOrSolution) {
  struct Case {
    std::vector<std::string> text;
    int32_t status;
  };
  const Case cases[] = {
      {{"X + Y >= 2;", "X <= 1;", "END"}, 5},
      {{"MIN = X;", "X >= 2;", "X <= 1;", "END"}, 3},
  };
  e.tpo->LINEAR = 1;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.status);
    enter(c.text);
    e.tpo->REDUCE = 2;
    e.tpo->SOLVEL = 2;
    request(kRequestSolve);
    EXPECT_EQ(e.tpo->SOLVSTAT, c.status) << screen();
    EXPECT_EQ(e.tpo->REDUCE, 2);
    EXPECT_EQ(e.tpo->SOLVEL, 2);
    EXPECT_EQ(e.tpo->TERSEO, 0);
  }
}

// The integer solve is answered by the library as it stands: until its search exists, the
// documented message 191 names ZKsolveMIP and the status is unknown, never optimal.
TEST_F(ModelActions, AnIntegerModelGoesThroughTheIntegerSolve) {
  e.tpo->LINEAR = 1;
  enter({"MAX = 3 * X + 2 * Y;", "X + Y <= 4.5;", "X + 3 * Y <= 6;", "X <= 3;", "@GIN(Y);", "END"});
  request(kRequestSolve);
  const std::vector<int32_t> shown = messages();
  if (e.tpo->SOLVSTAT == 1) {
    EXPECT_DOUBLE_EQ(e.tpo->SOLOBJ[kSolObjective], 11.0);
    return;
  }
  EXPECT_EQ(e.tpo->SOLVSTAT, 12);
  ASSERT_FALSE(shown.empty()) << screen();
  // The library's refusal, then the result summary's "no solution".
  EXPECT_EQ(shown, (std::vector<int32_t>{191, 193}));
  EXPECT_EQ(e.tpo->MSGINT[1], 2029);
  EXPECT_EQ(std::string(e.tpo->MSGTEXT, 10), "ZKsolveMIP");
  EXPECT_EQ(e.tpo->PRIMALAVAIL, 0);
}

// MAX = 5X + 4Y; 6X + 4Y <= 24; X + 2Y <= 6 with X and Y integer: the relaxation's optimum
// (3, 1.5) of 21 is fractional, the branch and bound finds (4, 0) of 20. Both matrix generators.
TEST_F(ModelActions, AnIntegerModelIsSolvedByBranchAndBound) {
  for (int32_t linear : {1, 0}) {
    SCOPED_TRACE(linear);
    e.tpo->LINEAR = linear;
    enter({"MAX = 5 * X + 4 * Y;", "6 * X + 4 * Y <= 24;", "X + 2 * Y <= 6;", "@GIN(X);",
           "@GIN(Y);", "END"});
    EXPECT_EQ(request(kRequestSolve), -1) << screen();
    EXPECT_EQ(e.tpo->SOLVSTAT, 1) << screen();
    EXPECT_NEAR(e.tpo->SOLOBJ[kSolObjective], 20.0, 1e-9);
    EXPECT_NEAR(primal("X"), 4.0, 1e-9);
    EXPECT_NEAR(primal("Y"), 0.0, 1e-9);
  }
}

TEST_F(ModelActions, RequestsWithoutAModelOrWithABadSubmodelFail) {
  EXPECT_EQ(request(kRequestSolve), 0);
  EXPECT_EQ(messages(), (std::vector<int32_t>{5}));
  enter({"MIN = X;", "X >= 1;", "END"});
  EXPECT_EQ(request(kRequestCalcSolve, {3}), 0);
  EXPECT_EQ(messages().back(), 9999);
  EXPECT_EQ(e.tpo->SOLVDEPTH, 0);
}

// Parameters changed while a request runs are put back when it ends; the second GO on an
// unchanged model does not generate again.
TEST_F(ModelActions, TheOutermostRequestPutsTheParametersBack) {
  e.tpo->LINEAR = 1;
  enter({"MIN = X;", "X >= 1;", "CALC:", "@SET('TERSEO', 1);", "ENDCALC", "END"});
  const int32_t before = e.tpo->TERSEO;
  host.calls.clear();
  request(kRequestSolve);
  EXPECT_EQ(e.tpo->SOLVSTAT, 1) << screen();
  // The setting held while the request ran: the terse GO printed no solution report.
  const std::vector<int32_t> shown = messages();
  EXPECT_EQ(std::find(shown.begin(), shown.end(), kNotYetAvailableMessage), shown.end());
  EXPECT_EQ(e.tpo->TERSEO, before) << screen();
  EXPECT_EQ(e.tpo->SOLVDEPTH, 0);
}

// A model whose CALC section solves it is not solved again by GO.
TEST_F(ModelActions, ACalcSolveIsNotRepeatedByGo) {
  e.tpo->LINEAR = 1;
  enter({"MIN = X;", "X >= 1;", "CALC:", "@SOLVE();", "ENDCALC", "END"});
  host.calls.clear();
  EXPECT_EQ(request(kRequestSolve), -1) << screen();
  EXPECT_EQ(e.tpo->SOLVSTAT, 1);
  EXPECT_EQ(e.tpo->GENCOUNTER, 1);
  EXPECT_DOUBLE_EQ(primal("X"), 1.0);
}

std::vector<std::pair<int32_t, int32_t>> g_posted;
int32_t g_clockRestarts = 0;

// A model whose CALC section solves it: the status window is left with the generated model's
// variables (the three X, not the compiled count with the three data values C), its clock was
// restarted by the request, and the model counts that the graphical program's result commands
// read are the generated model's.
TEST_F(ModelActions, TheStatusWindowKeepsTheGeneratedCountsOfACalcSolve) {
  HOSTCALLBACKS table = hostCallbacks();
  table.STATUPD = [](void **, const int32_t *code, const int32_t *value) {
    g_posted.emplace_back(*code, *value);
    return 1;
  };
  table.CLRSOLVETIME = [] { return ++g_clockRestarts; };
  SETHOSTCALLBACKS(&table);
  g_posted.clear();
  g_clockRestarts = 0;
  e.tpo->LINEAR = 1;
  enter({"SETS:", "S /1..3/: C, X;", "ENDSETS", "MIN = @SUM(S: C * X);", "@FOR(S: X >= 1);",
         "@SUM(S: X) >= 4;", "DATA:", "C = 1 2 3;", "ENDDATA", "CALC:", "@SOLVE();", "ENDCALC",
         "END"});
  EXPECT_EQ(request(kRequestSolve), -1) << screen();
  int32_t variables = -1;
  for (const auto &[code, value] : g_posted) {
    if (code == 1 || code == -1) variables = value;
  }
  EXPECT_EQ(variables, 3);
  EXPECT_GE(g_clockRestarts, 1);
  const auto engineValue = [this](int32_t code) {
    const int32_t get = 0;
    double unused = 0.0;
    int32_t value = 0;
    LINKTOTARP(e.work, e.tpo, &get, &code, &unused, &value);
    return value;
  };
  EXPECT_EQ(engineValue(6), 5);  // rows: the objective and four constraints
  EXPECT_EQ(engineValue(7), 3);
}

// A model whose rows the structural analyzer solves leaves nothing for the solver: it is
// feasible with the analyzer's values.
TEST_F(ModelActions, AModelSolvedByTheAnalyzerIsFeasibleWithoutTheSolver) {
  e.tpo->LINEAR = 1;
  enter({"X = 3;", "Y = 2 * X;", "END"});
  EXPECT_EQ(request(kRequestSolve), -1) << screen();
  EXPECT_EQ(e.tpo->SOLVSTAT, 5);
  EXPECT_EQ(e.tpo->PRIMALAVAIL, -1);
  EXPECT_DOUBLE_EQ(primal("Y"), 6.0);
}

// DUALCO decides what the solve reads besides the primal values: nothing (0), the prices (1),
// the prices and the ranges (2). A linear model has its basis and so its ranges whichever
// generator loaded it; a solve without a basis (a nonlinear model, solved by the nonlinear
// route) has no ranges, and keeps its solution all the same. MIN = X * X + 3Y under the same
// rows solves at X = 1.5, Y = 0.5, where row 2 costs 3 per unit.
TEST_F(ModelActions, DualComputationsDecideWhatIsReadBack) {
  struct Case {
    int32_t linear;
    int32_t dualco;
    const char *objective;
    int32_t available;
    int32_t indicator;
    double x;
    double price;
    double tolerance;  // the nonlinear solver's answer is as close as its own tolerances
  };
  const char *linear_objective = "MIN = 2 * X + 3 * Y;";
  const char *square_objective = "MIN = X * X + 3 * Y;";
  const Case cases[] = {{1, 0, linear_objective, 0, 0, 2.0, 0.0, 1e-6},
                        {1, 1, linear_objective, -1, 1, 2.0, -2.0, 1e-6},
                        {1, 2, linear_objective, -1, 2, 2.0, -2.0, 1e-6},
                        {0, 2, linear_objective, -1, 2, 2.0, -2.0, 1e-6},
                        {0, 2, square_objective, -1, 1, 1.5, -3.0, 1e-3}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.linear * 10 + c.dualco) + c.objective);
    e.tpo->LINEAR = c.linear;
    e.tpo->DUALCO = c.dualco;
    enter({c.objective, "X + Y >= 2;", "X - Y >= 1;", "END"});
    host.calls.clear();
    request(kRequestSolve);
    EXPECT_EQ(e.tpo->SOLVSTAT, c.objective == linear_objective ? 1 : 8) << screen();
    EXPECT_NEAR(primal("X"), c.x, c.tolerance);
    EXPECT_EQ(e.tpo->DUALAVAIL, c.available);
    EXPECT_EQ(e.tpo->SOLINDIC, c.indicator);
    EXPECT_NEAR(dual(2), c.price, c.tolerance);
    const std::vector<int32_t> shown = messages();
    EXPECT_EQ(std::find(shown.begin(), shown.end(), 191), shown.end());
  }
}

// The re-solve request solves the current model quietly and puts its five settings back; its
// result is false.
TEST_F(ModelActions, TheResolveRequestPutsItsSettingsBack) {
  e.tpo->LINEAR = 1;
  enter({"MIN = 2 * X + 3 * Y;", "X + Y >= 2;", "X - Y >= 1;", "END"});
  request(kRequestSolve);
  e.tpo->SOLVSTAT = 12;
  e.tpo->REDUCE = 2;
  e.tpo->SOLVEL = 3;
  e.tpo->LCORES = 2;
  EXPECT_EQ(request(kRequestResolve), 0);
  EXPECT_EQ(e.tpo->SOLVSTAT, 1);
  EXPECT_EQ(e.tpo->TERSEO, 0);
  EXPECT_EQ(e.tpo->REDUCE, 2);
  EXPECT_EQ(e.tpo->SOLVEL, 3);
  EXPECT_EQ(e.tpo->LCORES, 2);
}

// A CALC @SOLVE of a submodel counts as an action before it generates and always solves, even a
// submodel without rows; @GEN of that submodel shows nothing and does not count.
TEST_F(ModelActions, CalcActionsOnAnEmptySubmodel) {
  e.tpo->LINEAR = 1;
  enter({"SUBMODEL A:", "MIN = X;", "X >= 1;", "ENDSUBMODEL", "SUBMODEL B:", "ENDSUBMODEL", "END"});
  ASSERT_EQ(request(kRequestGenerate), -1) << screen();
  ASSERT_EQ(e.tpo->NUMSUBM, 2);
  e.tpo->GENCOUNTER = 0;
  EXPECT_EQ(request(kRequestCalcFormulation, {2}), -1) << screen();
  EXPECT_EQ(e.tpo->GENCOUNTER, 0);
  EXPECT_EQ(request(kRequestCalcSolve, {2}), -1) << screen();
  EXPECT_EQ(e.tpo->GENCOUNTER, 1);
  EXPECT_EQ(e.tpo->SOLVSTAT, 5);
  EXPECT_EQ(request(kRequestCalcSolve, {1}), -1) << screen();
  EXPECT_EQ(e.tpo->GENCOUNTER, 2);
  EXPECT_EQ(e.tpo->SOLVSTAT, 1);
  EXPECT_DOUBLE_EQ(primal("X"), 1.0);
}

// With TERSEO above 0 GO prints no solution report; without a usable status neither.
TEST_F(ModelActions, TheSolutionReportFollowsOnlyAVerboseUsableSolve) {
  struct Case {
    int32_t terse;
    std::vector<std::string> text;
    bool report;
  };
  const Case cases[] = {
      {0, {"MIN = X;", "X >= 1;", "END"}, true},
      {1, {"MIN = X;", "X >= 1;", "END"}, false},
      {0, {"MAX = X;", "X >= 1;", "END"}, true},
  };
  e.tpo->LINEAR = 1;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.terse);
    enter(c.text);
    e.tpo->TERSEO = c.terse;
    host.calls.clear();
    host.screen.clear();
    host.pending.clear();
    request(kRequestSolve);
    const bool reported = screen().find("Slack or Surplus") != std::string::npos;
    EXPECT_EQ(reported, c.report && e.tpo->SOLVSTAT != 12) << e.tpo->SOLVSTAT;
  }
}

// A user interrupt before the solve ends the request with message 73; no solution is claimed.
TEST_F(ModelActions, AnInterruptStopsTheRequest) {
  e.tpo->LINEAR = 1;
  enter({"MIN = X;", "X >= 1;", "END"});
  host.interrupt = 1;
  request(kRequestSolve);
  host.interrupt = 0;
  const std::vector<int32_t> shown = messages();
  EXPECT_NE(std::find(shown.begin(), shown.end(), 73), shown.end()) << screen();
  EXPECT_NE(e.tpo->SOLVSTAT, 1);
  EXPECT_EQ(e.tpo->SOLVDEPTH, 0);
}

// An outline request rebuilds the object view when the request compiled the model; a request
// that found the model current leaves it alone.
TEST_F(ModelActions, TheOutlineIsRebuiltOnlyAfterACompilation) {
  e.tpo->LINEAR = 1;
  e.tpo->MREGEN = 0;
  enter({"MIN = X;", "X >= 1;", "END"});
  for (bool compiled : {true, false}) {
    SCOPED_TRACE(compiled);
    DELOBJVIEW(e.work, e.tpo);
    EXPECT_EQ(request(kRequestGenerate, {}, 1), -1) << screen();
    EXPECT_EQ(GETOBJVWCOUNT(e.tpo) > 0, compiled);
  }
}

// The library's parameter file is read by the generation and by the solve of every GO, and
// announced once per GO.
TEST_F(ModelActions, TheParameterFileIsAnnouncedOncePerRequest) {
  zktest::TempFolder folder;
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  std::ofstream("ZUNKA.PAR") << "ZK_IPARAM_MIP_BRANCHDIR = 2\n";
  e.tpo->LINEAR = 1;
  enter({"MIN = X;", "X >= 1;", "END"});
  for (int32_t go = 1; go <= 2; ++go) {
    request(kRequestSolve);
    EXPECT_EQ(e.tpo->SOLVSTAT, 1);
    EXPECT_EQ(std::count(host.screen.begin(), host.screen.end(),
                         " Reading API parameters from: ZUNKA.PAR"),
              go);
  }
  std::filesystem::current_path(saved);
}

// The environment is the host's: created anew, deleted once.
TEST(SolverEnvironment, CreatedAnewAndDeletedOnce) {
  TestEngine engine(1 << 12);
  ASSERT_EQ(CREATEZUNKA(engine.tpo), 1);
  ASSERT_EQ(CREATEZUNKA(engine.tpo), 1);
  EXPECT_NE(engine.tpo->SOLVENV, nullptr);
  EXPECT_EQ(DELETEZUNKA(engine.tpo), 1);
  EXPECT_EQ(engine.tpo->SOLVENV, nullptr);
  EXPECT_EQ(DELETEZUNKA(engine.tpo), 0);
}

}  // namespace
