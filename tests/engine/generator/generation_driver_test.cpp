// The generation driver on model texts compiled by the engine: the model ends up in the solver
// library (read back and solved there through the library's own interface), the generation
// snapshot makes the next action skip the work, and every way a generation fails shows one
// message and leaves no snapshot. Also the status-to-message tables of the analysis and of the
// generation routes.
#include "engine/generator/generation_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/model_text.h"
#include "engine/core/names.h"
#include "engine/core/solver_calls.h"
#include "engine/core/solver_model.h"
#include "engine/core/tpotype.h"
#include "engine/generator/compile_driver.h"
#include "engine/generator/model_stats.h"
#include "engine/generator/scalarize.h"
#include "engine/generator/stop_requests.h"
#include "engine/generator/structural_analyzer.h"
#include "engine/solve/solver_env.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/generating_engine.h"
#include "tests/engine/recording_host.h"
#include "zunka.h"

namespace {

class GenerationDriver : public GeneratingEngine {
 protected:
  SolverModel *model() const { return static_cast<SolverModel *>(e.tpo->SOLVMODEL); }
  std::pair<int, int> dimensions() const {
    int n = -1, m = -1;
    EXPECT_EQ(ZKgetDimensions(model(), &n, &m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
              0);
    return {n, m};
  }
  std::string variableName(int j) const {
    char name[256];
    EXPECT_EQ(ZKgetVariableNamej(model(), j, name), 0);
    return name;
  }
  double solve() const {
    int status = 0;
    EXPECT_EQ(ZKoptimize(model(), 0, &status), 0);
    double objective = 0.0;
    EXPECT_EQ(ZKgetInfo(model(), ZK_DINFO_POBJ, &objective), 0);
    return objective;
  }
  int32_t variableNumber(const std::string &name) const {
    int32_t kind = 0, entry = 0;
    FNDSYM(e.work, e.tpo, name.c_str(), &kind, &entry);
    EXPECT_EQ(kind, kSymScalar) << name;
    return entry;
  }
  std::vector<int32_t> modelStats() const {
    return std::vector<int32_t>(e.tpo->MODSTAT + 1, e.tpo->MODSTAT + 1 + kStatClass);
  }
};

const std::vector<std::string> kProduction = {"MAX = 3 * X + 2 * Y;", "X + Y <= 4;",
                                              "X + 3 * Y <= 6;", "X <= 3;", "END"};

// Both matrix generators give the same loaded model: the rows, the names and the counters. The
// row-wise route's model solves as a linear program (the library solves instruction-code models
// once its nonlinear route exists).
TEST_F(GenerationDriver, ALinearModelIsLoadedAndNamedByEitherRoute) {
  e.tpo->MREGEN = 2;
  for (int32_t linear : {0, 1}) {
    SCOPED_TRACE(linear);
    e.tpo->LINEAR = linear;
    enter(kProduction);
    ASSERT_EQ(prepare(), kTrue) << screen();
    EXPECT_EQ(dimensions(), (std::pair<int, int>{2, 3}));
    EXPECT_EQ(variableName(0), "X");
    EXPECT_EQ(variableName(1), "Y");
    int sense = 0;
    ASSERT_EQ(ZKgetLPData(model(), &sense, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(sense, -1);
    if (linear == 1) {
      EXPECT_DOUBLE_EQ(solve(), 11.0);
    }
    // Variables, constraints with the objective, nonzeros with the objective's, integers,
    // nonlinear nonzeros, rows and variables, class LP.
    EXPECT_EQ(modelStats(), (std::vector<int32_t>{2, 4, 7, 0, 0, 0, 0, 1}));
    EXPECT_EQ(e.tpo->GENNLFLAG, 0);
    EXPECT_LT(e.tpo->STOCIND, 0);
    DELETEZUNKA(e.tpo);
    int32_t error = 0;
    e.tpo->SOLVENV = ZKcreateEnv(&error, nullptr);
  }
}

// The snapshot taken at the end lets the next action skip compile and generation until the text
// or a generation parameter changes.
TEST_F(GenerationDriver, TheSnapshotSkipsTheNextGenerationUntilSomethingChanges) {
  enter(kProduction);
  int32_t skipped = 0;
  ASSERT_EQ(prepare(&skipped), kTrue) << screen();
  EXPECT_EQ(skipped, kFalse);
  e.tpo->TRACELVL = 2;
  OutputCapture out(e.tpo);
  ASSERT_EQ(prepare(&skipped), kTrue);
  EXPECT_EQ(skipped, kTrue);
  EXPECT_EQ(out.lines(),
            (std::vector<std::string>{"MODELS COMPARE ... SKIPPING MODEL GENERATION..."}));
  e.tpo->TRACELVL = 0;
  enter({"MAX = 3 * X + 2 * Y;", "X + Y <= 4;", "X + 3 * Y <= 6;", "X <= 3;", "Y >= 1.5;", "END"});
  ASSERT_EQ(prepare(&skipped), kTrue) << screen();
  EXPECT_EQ(skipped, kFalse);
  EXPECT_EQ(dimensions().second, 4);
}

// Variables fixed by the analyzer stay out of the solver model; values given as data become
// parameters behind the explicit variables, the last one found first.
TEST_F(GenerationDriver, FixedVariablesStayOutAndDataGoesBehindTheVariables) {
  enter({"X = 3;", "MIN = Z + W + P * Q;", "Z >= X;", "W >= 1;", "Q >= 2 * R;", "R >= S;",
         "DATA:", "P = 2;", "S = 1;", "ENDDATA", "END"});
  e.tpo->LINEAR = 1;
  ASSERT_EQ(prepare(), kTrue) << screen();
  EXPECT_EQ(e.tpo->GENOFFSET, 1);
  EXPECT_EQ(dimensions().first, 4);
  std::vector<std::string> names;
  for (int j = 0; j < 4; ++j) names.push_back(variableName(j));
  EXPECT_EQ(names, (std::vector<std::string>{"Z", "W", "Q", "R"}));
  EXPECT_DOUBLE_EQ(solve(), 3.0 + 1.0 + 4.0);
  const int32_t p = variableNumber("P"), t = variableNumber("S");
  ASSERT_LT(p, t);
  EXPECT_EQ(variableAtPosition(e.work, e.tpo, e.tpo->NVARS - 1), t);
  EXPECT_EQ(variableAtPosition(e.work, e.tpo, e.tpo->NVARS), p);
  // Every variable's position agrees with the order.
  for (int32_t p = 1; p <= e.tpo->NVARS; ++p) {
    EXPECT_EQ(variablePosition(e.work, e.tpo, variableAtPosition(e.work, e.tpo, p)), p);
  }
}

// Without NONNEG a variable is free unless the model bounds it.
TEST_F(GenerationDriver, VariablesAreFreeWithoutNonnegativity) {
  e.tpo->LINEAR = 1;
  e.tpo->NONNEG = 0;
  enter({"MIN = X + Y;", "X >= -5;", "Y >= X;", "END"});
  ASSERT_EQ(prepare(), kTrue) << screen();
  EXPECT_DOUBLE_EQ(solve(), -10.0);
}

TEST_F(GenerationDriver, TheModelClassFollowsTheIntegerVariables) {
  struct Case {
    const char *declarations;
    int32_t integers;
    int32_t model_class;
  };
  const Case cases[] = {
      {"", 0, 1},
      {"@GIN(X); @GIN(Y);", 2, 2},
      {"@GIN(X);", 1, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.declarations);
    enter({"MAX = 3 * X + 2 * Y;", "X + Y <= 4.5;", "X + 3 * Y <= 6;", "X <= 3;", c.declarations,
           "END"});
    ASSERT_EQ(prepare(), kTrue) << screen();
    EXPECT_EQ(e.tpo->MODSTAT[kStatIntegers], c.integers);
    EXPECT_EQ(e.tpo->MODSTAT[kStatClass], c.model_class);
  }
}

// The semicontinuous variables go to the library with their ranges; one declared twice is
// refused by the library and reported.
TEST_F(GenerationDriver, SemicontinuousVariablesAreLoadedAndDuplicatesRefused) {
  enter({"MIN = X + Y;", "X + Y >= 3;", "@SEMIC(2, X, 5);", "END"});
  ASSERT_EQ(prepare(), kTrue) << screen();
  int count = 0, columns[2] = {};
  double lower[2] = {}, upper[2] = {};
  ASSERT_EQ(ZKgetSemiContData(model(), &count, columns, lower, upper), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(columns[0], 0);
  EXPECT_DOUBLE_EQ(lower[0], 2.0);
  EXPECT_DOUBLE_EQ(upper[0], 5.0);
  EXPECT_EQ(e.tpo->MODSTAT[kStatIntegers], 1);

  enter({"MIN = X + Y;", "X + Y >= 3;", "@SEMIC(2, X, 5);", "@SEMIC(1, X, 4);", "END"});
  EXPECT_EQ(prepare(), kFalse);
  EXPECT_NE(screen().find("Duplicate variables were found in the semi-continuous set."),
            std::string::npos)
      << screen();
  EXPECT_EQ(NEEDTOGENERATE(e.work, e.tpo) & 1, 1);
}

// The SOS members count as integer variables (the member count of the sets).
TEST_F(GenerationDriver, SosSetsAreLoadedAndTheirMembersCountAsIntegers) {
  enter({"MAX = X + 2 * Y + 3 * Z;", "X + Y + Z <= 2;", "@SOS1('PICK', X);", "@SOS1('PICK', Y);",
         "@SOS1('PICK', Z);", "END"});
  ASSERT_EQ(prepare(), kTrue) << screen();
  int sets = 0, members = 0;
  ASSERT_EQ(ZKgetSETSData(model(), &sets, &members, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(sets, 1);
  EXPECT_EQ(members, 3);
  EXPECT_EQ(e.tpo->MODSTAT[kStatIntegers], 3);
}

// When the analyzer solves every row the library gets nothing, and the generation succeeds.
TEST_F(GenerationDriver, AModelSolvedByTheAnalyzerLoadsNothing) {
  enter({"X = 3;", "Y = X + 1;", "END"});
  ASSERT_EQ(prepare(), kTrue) << screen();
  EXPECT_EQ(e.tpo->GENOFFSET, 2);
  int n = -1, m = -1;
  EXPECT_EQ(ZKgetDimensions(model(), &n, &m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            ZKERR_INFO_NOT_AVAILABLE)
      << "the solver model holds no data";
  EXPECT_EQ(NEEDTOGENERATE(e.work, e.tpo) & 1, 0);
}

// Member names that are also names of the model are shown (up to three); generation goes on.
TEST_F(GenerationDriver, MemberNamesThatAreModelNamesAreShown) {
  e.tpo->CHKDUP = 1;
  enter({"SETS:", "S /X Y Z W/: A;", "ENDSETS", "MIN = @SUM(S(I): A(I)) + X + Y + Z + W;",
         "X + Y + Z + W >= 1;", "END"});
  ASSERT_EQ(prepare(), kTrue) << screen();
  const std::string shown = screen();
  EXPECT_NE(shown.find("The following names appeared in the model and the data:"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("   X"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("   W"), std::string::npos) << shown;
}

// Regression: a submodel without rows generated after another submodel took the orders of the
// earlier generation and wrote through a released position block.
TEST_F(GenerationDriver, AnEmptySubmodelAfterAnotherGeneratesAnEmptyModel) {
  enter({"SUBMODEL A:", "MIN = X;", "X >= 1;", "ENDSUBMODEL", "SUBMODEL B:", "ENDSUBMODEL", "END"});
  ASSERT_EQ(prepare(), kTrue) << screen();
  for (int32_t s : {1, 2}) {
    SCOPED_TRACE(s);
    const int32_t count = 1;
    const int32_t submodels[] = {s, 0};
    ASSERT_EQ(GENMODEL(e.work, e.tpo, &count, submodels), kTrue) << screen();
  }
  EXPECT_EQ(e.tpo->NGENVARS, 0);
  EXPECT_EQ(e.tpo->NGENROWS, 0);
  EXPECT_EQ(e.tpo->GENPOSBLK, 0);
}

// Without a model the action has nothing to act on: message 5, and no success.
TEST_F(GenerationDriver, WithoutAModelThePreparationFails) {
  EXPECT_EQ(prepare(), kFalse);
  EXPECT_NE(screen().find("There is no current model."), std::string::npos) << screen();
}

// A failed analysis shows its message, loads nothing and leaves no snapshot.
TEST_F(GenerationDriver, AFailedAnalysisLeavesNoSnapshot) {
  enter({"@GIN(X);", "X * X = 2;", "END"});
  EXPECT_EQ(prepare(), kFalse);
  EXPECT_NE(screen().find("Unable to solve for fixed variable:"), std::string::npos) << screen();
  EXPECT_EQ(NEEDTOGENERATE(e.work, e.tpo) & 1, 1);
  // A linear row that no integer satisfies: the model is infeasible, and the message says so.
  enter({"@GIN(X);", "2 * X = 3;", "END"});
  EXPECT_EQ(prepare(), kFalse);
  EXPECT_NE(screen().find("No feasible solution exists: the constraint"), std::string::npos)
      << screen();
  EXPECT_EQ(NEEDTOGENERATE(e.work, e.tpo) & 1, 1);
}

// A user interrupt seen before generation stops it with message 73, the stop reason kept.
TEST_F(GenerationDriver, AnInterruptStopsTheGeneration) {
  enter(kProduction);
  host.interrupt = 1;
  EXPECT_EQ(prepare(), kFalse);
  EXPECT_NE(screen().find("A user interrupt occurred."), std::string::npos) << screen();
  EXPECT_EQ(e.tpo->STOPLATCH, kStopInterrupt);
}

TEST(GenerationMessages, EachAnalysisStatusHasItsMessage) {
  const std::vector<std::pair<int32_t, int32_t>> table = {
      {1, 62},
      {2, 63},
      {3, 65},
      {4, 70},
      {5, 269},
      {6, 67},
      {7, 69},
      {10, 71},
      {11, 279},
      {12, 73},
      {13, 74},
      {14, 75},
      {15, 64},
      {17, 68},
      {18, 87},
      {20, 225},
      {21, 175},
      {22, 140},
      {23, 221},
      {24, 0},
      {25, 217},
      {26, 184},
      {27, 222},
      {28, 236},
      {29, 216},
      {30, 212},
      {31, 257},
      {32, 258},
      {33, 261},
      {34, 90},
      {35, 109},
      {36, 262},
      {37, 267},
      {38, 268},
      {39, 72},
      {-2, 337},
      {40, 268},
      {41, 66},
      {42, 33},
      {43, 143},
      {44, 226},
      {45, 149},
      {46, 30},
      {47, 48},
      {48, 53},
      {49, 227},
      {50, 54},
      {51, 164},
      {52, 34},
      {53, 36},
      {54, 27},
      {55, 163},
      {56, 177},
      {57, 154},
      {58, 40},
      {59, 159},
      {60, 102},
      {61, 133},
      {62, 141},
      {63, 142},
      {64, 167},
      {65, 162},
      {66, 166},
      {67, 126},
      {68, 38},
      {69, 45},
      {70, 124},
      {71, 16},
      {72, 55},
      {73, 56},
      {74, 57},
      {75, 29},
      {76, 156},
      {77, 59},
      {78, 138},
      {79, 139},
      {80, 7},
      {81, 144},
      {82, 107},
      {83, 283},
      {84, 286},
      {85, 287},
      {86, 288},
      {87, 289},
      {88, 290},
      {89, 291},
      {90, 292},
      {91, 293},
      {92, 294},
      {93, 295},
      {94, 296},
      {95, 297},
      {96, 298},
      {97, 299},
      {98, 300},
      {99, 301},
      {100, 302},
      {101, 312},
      {102, 313},
      {103, 314},
      {104, 320},
      {105, 85},
      {106, 255},
      {107, 306},
      {108, 183},
      {109, 224},
      {110, 105},
      {111, 149},
      // Statuses that carry no message of their own are internal errors, not successes.
      {8, 172},
      {9, 172},
      {16, 172},
      {-1, 172},
      // Run error 17, no ranges yet, names the missing solve.
      {19, 104},
      // The executor's last run error (code 107) has its message too.
      {112, 47},
  };
  for (const auto &[status, message] : table) {
    EXPECT_EQ(analysisMessage(status), message) << status;
  }
}

TEST(GenerationMessages, EachRouteStatusHasItsMessage) {
  const std::vector<std::pair<int32_t, int32_t>> table = {
      {kXlatNoWorkMemory, 0},    {kXlatStackFull, 85},        {kXlatTooManyLoops, 85},
      {kXlatTooManyIndices, 85}, {kXlatFoldFailed, 77},       {kXlatNoHeap, 175},
      {kRouteSolverFailed, 191}, {kRouteNotLinear, 235},      {kRouteInterrupted, 73},
      {kRouteTimeLimit, 90},     {kRouteIterationLimit, 109}, {kXlatEmptyMaxMin, 197},
      {kXlatBadList, 76},        {kXlatUnknownVariable, 63},  {15, 172},
  };
  for (const auto &[status, message] : table) {
    EXPECT_EQ(routeMessage(status), message) << status;
  }
}

}  // namespace
