// The derived models listed as model text: the dual leaves the user's text and the engine's
// solver model as they were and refuses what has no linear dual, the vector form is written only
// for linear and integer models, and the status window gets the derived model's sizes and class.
// The deterministic equivalent and the scenario models of the farmer's stochastic program are
// listed as text that compiles and solves to the stochastic program's optimum and to the
// scenario's wait-and-see value.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/core/model_text.h"
#include "engine/core/solver_calls.h"
#include "engine/core/tpo_solver.h"
#include "engine/display/derived_models.h"
#include "engine/solve/model_actions.h"
#include "tests/engine/command_fixture.h"
#include "zunka.h"

namespace {

using Lines = std::vector<std::string>;

std::vector<std::pair<int32_t, int32_t>> g_status;

int32_t recordStatus(void **, const int32_t *code, const int32_t *value) {
  g_status.emplace_back(*code, *value);
  return 0;
}

class DerivedModels : public CommandTest {
 protected:
  DerivedModels() {
    CREATEZUNKA(tpo);
    HOSTCALLBACKS table = hostCallbacks();
    table.STATUPD = recordStatus;
    SETHOSTCALLBACKS(&table);
    g_status.clear();
  }

  void enter(Lines lines) {
    lines.insert(lines.begin(), "MODEL:");
    lines.push_back("END");
    run(lines);
    host.calls.clear();
    host.screen.clear();
  }

  // Brings the model up to date through the dispatcher; true when it was generated.
  bool generate() {
    const int32_t request = kRequestGenerate, none = 0;
    return (SOLVER(engine.work, tpo, &request, &none, &none, &none, &none, "", &none) & 1) != 0;
  }

  Lines modelText() const {
    Lines lines;
    for (int32_t k = 1; k <= tpo->NLINES; ++k) lines.push_back(modelLine(engine.work, tpo, k));
    return lines;
  }

  // The value last posted for a status-window code (either sign), or -1.
  static int32_t posted(int32_t code) {
    int32_t value = -1;
    for (const auto &[c, v] : g_status) {
      if (c == code || c == -code) value = v;
    }
    return value;
  }
};

const Lines kLinearProgram = {"[COST] MIN = 2 * X + 3 * Y + Z;", "[DEMAND] X + Y >= 10;",
                              "[MIX] X - Y + Z = 2;", "[CAP] X + 2 * Z <= 14;",
                              "@BND( 0, Y, 6.5); @FREE( Z);"};

TEST_F(DerivedModels, DualIsListedAndTheTextAndSolverModelStayTheUsers) {
  enter(kLinearProgram);
  ASSERT_TRUE(generate());
  const Lines text = modelText();
  void *const base = tpo->SOLVMODEL;
  g_status.clear();
  MKDUAL(engine.work, tpo);
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(screenHas(" [X] DEMAND + MIX + CAP + X_LB = 2;"));
  EXPECT_TRUE(screenHas(" @FREE( MIX); @BND( -1e+30, CAP, 0); @BND( -1e+30, Y_UB, 0);"));
  EXPECT_EQ(modelText(), text);
  EXPECT_EQ(tpo->SOLVMODEL, base);
  EXPECT_EQ(tpo->HIDDEN, 0);
  // The status window shows the dual: a column per row and per finite bound (the lower bounds
  // of X and Y, the upper bound of Y), a row per column.
  EXPECT_EQ(posted(1), 6);
  EXPECT_EQ(posted(2), 3);
  EXPECT_EQ(posted(8), 1);
  // The listing released the generated model: the next action generates it again.
  EXPECT_EQ(tpo->SOLVSTAT, 12);
  EXPECT_EQ(tpo->NGENCOLS, 0);
  ASSERT_TRUE(generate());
  EXPECT_EQ(tpo->NGENCOLS, 3);
}

TEST_F(DerivedModels, DualIsRefusedForModelsWithoutALinearDual) {
  struct Case {
    const char *what;
    Lines model;
    bool stochastic;
    int32_t message;
  };
  const std::vector<Case> cases = {
      {"general integer", {"MAX = 3 * A + 2 * B;", "A + B <= 4.5;", "@GIN( A);"}, false, 272},
      {"binary", {"MAX = 3 * A + 2 * B;", "A + B <= 4.5;", "@BIN( A);"}, false, 272},
      {"nonlinear", {"MIN = @EXP( A) + B;", "A + B >= 1;"}, false, 272},
      {"stochastic", kLinearProgram, true, 272},
  };
  for (const Case &c : cases) {
    enter(c.model);
    ASSERT_TRUE(generate()) << c.what;
    const Lines text = modelText();
    void *const base = tpo->SOLVMODEL;
    if (c.stochastic) tpo->STOCIND = 0;
    host.calls.clear();
    MKDUAL(engine.work, tpo);
    EXPECT_EQ(messages(), std::vector<int32_t>{c.message}) << c.what;
    EXPECT_EQ(modelText(), text) << c.what;
    EXPECT_EQ(tpo->SOLVMODEL, base) << c.what;
    tpo->STOCIND = -1;
  }
}

// The command is refused by the command loop; the builder itself refuses too, for the CALC form.
TEST_F(DerivedModels, HiddenModelRefusesTheDual) {
  enter(kLinearProgram);
  ASSERT_TRUE(generate());
  run({"HIDE Tiger 7", "Tiger 7"});
  host.calls.clear();
  host.screen.clear();
  run({"DUAL"});
  MKDUAL(engine.work, tpo);
  EXPECT_EQ(messages(), (std::vector<int32_t>{111, 111}));
  EXPECT_FALSE(screenHas(" [X] DEMAND + MIX + CAP + X_LB = 2;"));
}

TEST_F(DerivedModels, SizesGiveTheModelClass) {
  struct Case {
    Lines model;
    int32_t model_class;
  };
  const std::vector<Case> cases = {
      {{"MIN = X + Y;", "X + Y >= 1;"}, 1},
      {{"MIN = X + Y;", "X + Y >= 1;", "@GIN( X); @BIN( Y);"}, 2},
      {{"MIN = X + Y;", "X + Y >= 1;", "@GIN( X);"}, 3},
      // Quadratic terms are recognised as such (USEQPR) in the next three.
      {{"MIN = X * X + Y * Y;", "X + Y >= 1;"}, 4},
      {{"MIN = X * X + Y * Y;", "X + Y >= 1;", "@GIN( X); @GIN( Y);"}, 5},
      {{"MIN = X * X + Y;", "X + Y >= 1;", "@GIN( X);"}, 6},
      {{"MIN = @EXP( X) + Y;", "X + Y >= 1;"}, 7},
      {{"MIN = @EXP( X) + Y;", "X + Y >= 1;", "@GIN( X); @GIN( Y);"}, 8},
      {{"MIN = @EXP( X) + Y;", "X + Y >= 1;", "@GIN( X);"}, 9},
  };
  for (const Case &c : cases) {
    run({c.model_class >= 4 && c.model_class <= 6 ? "SET USEQPR 1" : "SET USEQPR 0"});
    enter(c.model);
    ASSERT_TRUE(generate()) << c.model_class;
    g_status.clear();
    int32_t status = -1;
    SHOWSIZES(tpo, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(posted(8), c.model_class) << c.model.front() << " " << c.model.back();
    EXPECT_EQ(posted(1), 2) << c.model_class;
    // Every code but the first forces its update.
    ASSERT_EQ(g_status.size(), 8u);
    EXPECT_EQ(g_status.front().first, 1);
    for (size_t k = 1; k < g_status.size(); ++k) {
      EXPECT_EQ(g_status[k].first, -static_cast<int32_t>(k + 1));
    }
  }
}

TEST_F(DerivedModels, VectorFormOnlyForLinearAndIntegerModels) {
  EXPECT_EQ(VECMODEL(engine.work, tpo), 0);
  enter({"MIN = X * X + Y;", "X + Y >= 2;"});
  ASSERT_TRUE(generate());
  host.screen.clear();
  host.calls.clear();
  EXPECT_EQ(VECMODEL(engine.work, tpo), 0);
  EXPECT_TRUE(host.screen.empty());
  EXPECT_TRUE(messages().empty());
}

// The whole text for a small integer model: a binary (type code 1, bounds 0 and 1), a general
// integer with an infinite upper bound, a row of each of two types.
TEST_F(DerivedModels, VectorFormKeepsNamesThatCleanAlikeApart) {
  enter({"SETS:", "S /1..1/: X;", "ENDSETS", "MAX = X( 1) + 2 * X_1;", "X( 1) + X_1 <= 3;",
         "X_1 <= 1;"});
  ASSERT_TRUE(generate());
  host.screen.clear();
  EXPECT_EQ(VECMODEL(engine.work, tpo), -1);
  // The scalar X_1 comes first; the attribute X( 1), which cleans to the same name, follows.
  EXPECT_TRUE(screenHas("        X_1, 2, 0, 1e+30, 3"));
  EXPECT_TRUE(screenHas("        X_1_2, 1, 0, 1e+30, 3"));
  EXPECT_TRUE(screenHas("        _2, X_1_2, 1"));
}

TEST_F(DerivedModels, VectorFormOfASmallIntegerModel) {
  enter({"[C0] MAX = 5 * X + 4 * Y;", "[C1] 6 * X + 4 * Y <= 24;", "[C2] X + 2 * Y = 1;",
         "@BIN( X); @GIN( Y);"});
  ASSERT_TRUE(generate());
  host.screen.clear();
  EXPECT_EQ(VECMODEL(engine.work, tpo), -1);
  const Lines expected = {"",
                          " MODEL:",
                          "",
                          "  SETS:",
                          "     COL: OBJ, SLB, SUB, TYPEC, X;",
                          "     ROW: RHS, TYPER;",
                          "     NONZ( ROW, COL): COEF;",
                          "  ENDSETS",
                          "",
                          "  DATA:",
                          "     COL, OBJ, SLB, SUB, TYPEC =",
                          "        X, 5, 0, 1, 1",
                          "        Y, 4, 0, 1e+30, 2",
                          "     ;",
                          "",
                          "     ROW, RHS, TYPER =",
                          "        C1, 24, 1",
                          "        C2, 1, 0",
                          "     ;",
                          "",
                          "     NONZ, COEF =",
                          "        C1, X, 6",
                          "        C2, X, 1",
                          "        C1, Y, 4",
                          "        C2, Y, 2",
                          "     ;",
                          "  ENDDATA",
                          "",
                          "  MAX = @SUM( COL( J): OBJ( J) * X( J));",
                          "",
                          "  @FOR( ROW( I) | TYPER( I) #GT# 0:",
                          "     @SUM( NONZ( I, J): COEF( I, J) * X( J)) <= RHS( I)",
                          "  );",
                          "",
                          "  @FOR( ROW( I) | TYPER( I) #EQ# 0:",
                          "     @SUM( NONZ( I, J): COEF( I, J) * X( J)) = RHS( I)",
                          "  );",
                          "",
                          "  @FOR( ROW( I) | TYPER( I) #LT# 0:",
                          "     @SUM( NONZ( I, J): COEF( I, J) * X( J)) >= RHS( I)",
                          "  );",
                          "",
                          "  @FOR( COL( J) | TYPEC( J) #LT# 3:",
                          "     @GIN( X( J))",
                          "  );",
                          "",
                          "  @FOR( COL( J):",
                          "     @BND( SLB( J), X( J), SUB( J))",
                          "  );",
                          "",
                          " END"};
  EXPECT_EQ(host.screen, expected);
}

// A model without constraints gets the generator's placeholder row; every section is written.
TEST_F(DerivedModels, VectorFormOfAModelWithoutConstraints) {
  enter({"MAX = 2 * X + Y;", "@BND( 0, X, 4); @BND( 1, Y, 2);"});
  ASSERT_TRUE(generate());
  host.screen.clear();
  EXPECT_EQ(VECMODEL(engine.work, tpo), -1);
  for (const char *line : {"     ROW, RHS, TYPER =", "     NONZ, COEF =", "        X, 2, 0, 4, 3",
                           "        Y, 1, 1, 2, 3", "  MAX = @SUM( COL( J): OBJ( J) * X( J));"}) {
    EXPECT_TRUE(screenHas(line)) << line;
  }
  EXPECT_EQ(host.screen.back(), " END");
}

// The farmer's stochastic program (three crops, three equally likely yield scenarios) as the
// solver library reads it from its SMPS files, put in place of the engine's solver model as the
// generator's hand-over leaves a stochastic program.
class StochasticDerivedModels : public DerivedModels {
 protected:
  ~StochasticDerivedModels() override {
    if (tpo->SOLVMODEL == farmer_) tpo->SOLVMODEL = user_model_;
    ZKdeleteModelZ(&farmer_);
  }

  void loadFarmer() {
    enter(kLinearProgram);
    ASSERT_TRUE(generate());
    user_model_ = tpo->SOLVMODEL;
    int32_t error = 0;
    farmer_ = ZKcreateModelZ(&tpo->SOLVENV, &error);
    ASSERT_NE(farmer_, nullptr);
    const std::string base = std::string(ZK_TEST_FIXTURE_DIR) + "/stochastic/smps/farmer";
    ASSERT_EQ(ZKreadSMPSFile(static_cast<SolverModel *>(farmer_), (base + ".cor").c_str(),
                             (base + ".time").c_str(), (base + ".stoch").c_str(), 0),
              0);
    tpo->SOLVMODEL = farmer_;
    tpo->STOCIND = 0;
    host.screen.clear();
    host.calls.clear();
  }

  // The model text listed on the screen, without the list style's leading blank.
  Lines listedModel() const {
    Lines text;
    bool in_model = false;
    for (const std::string &line : host.screen) {
      in_model = in_model || line == " MODEL:";
      if (in_model) text.push_back(line.substr(1));
      if (line == " END") break;
    }
    return text;
  }

  // Enters the text as the model and solves it; the objective value.
  double solvedObjective(const Lines &text) {
    tpo->SOLVMODEL = user_model_;
    Lines commands = text;
    commands.push_back("SET TERSEO 1");
    commands.push_back("GO");
    run(commands);
    EXPECT_EQ(tpo->SOLVSTAT, 1) << screenText();
    return tpo->SOLOBJ[kSolObjective];
  }

  std::string screenText() const {
    std::string text;
    for (const std::string &line : host.screen) text += line + "\n";
    return text;
  }

  void *user_model_ = nullptr;
  void *farmer_ = nullptr;
};

TEST_F(StochasticDerivedModels, DeterministicEquivalentRecompilesToTheStochasticOptimum) {
  loadFarmer();
  const Lines text = modelText();
  MKDETEQ(engine.work, tpo);
  EXPECT_TRUE(messages().empty()) << screenText();
  const Lines listed = listedModel();
  ASSERT_FALSE(listed.empty()) << screenText();
  EXPECT_EQ(listed.back(), "END");
  // The user's text and the engine's solver model are back.
  EXPECT_EQ(modelText(), text);
  EXPECT_EQ(tpo->SOLVMODEL, farmer_);
  // The status window shows the equivalent: three copies of the nine core columns.
  EXPECT_EQ(posted(1), 3 * 9);
  // Each copy's names end in its scenario number; the non-anticipativity rows are numbered.
  for (const char *line :
       {"[WHEAT_SC02] 2.5 * X1_SC2 + Y1_SC2 - W1_SC2 >= 200;", "[_NAC04] X1_SC1 - X1_SC3 = 0;"}) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), line), listed.end()) << line;
  }
  // The equivalent stays the library's: a second listing shows the same text.
  host.screen.clear();
  tpo->STOCIND = 0;
  MKDETEQ(engine.work, tpo);
  EXPECT_EQ(listedModel(), listed);
  EXPECT_NEAR(solvedObjective(listed), -108390.0, 1e-6);
}

TEST_F(StochasticDerivedModels, ScenarioModelSolvesToItsWaitAndSeeValue) {
  loadFarmer();
  const int32_t second = 2;
  MKSCENE(engine.work, tpo, &second);
  EXPECT_TRUE(messages().empty()) << screenText();
  const Lines listed = listedModel();
  ASSERT_GE(listed.size(), 2u) << screenText();
  EXPECT_EQ(listed[1].rfind("TITLE ", 0), 0u) << listed[1];
  EXPECT_NE(listed[1].find("Scenario 2"), std::string::npos) << listed[1];
  EXPECT_EQ(tpo->SOLVMODEL, farmer_);
  EXPECT_NEAR(solvedObjective(listed), -118600.0, 1e-6);
}

TEST_F(StochasticDerivedModels, RefusalsLeaveTheModelAsItWas) {
  struct Case {
    const char *what;
    int32_t scenario;  // 0: the deterministic equivalent
    bool stochastic;
    bool hidden;
    std::vector<int32_t> shown;
  };
  const std::vector<Case> cases = {
      {"scenario 0", 0, true, false, {314, 313}},
      {"scenario above the count", 4, true, false, {314, 313}},
      {"not stochastic, scenario", 1, false, false, {317}},
      {"not stochastic, equivalent", -1, false, false, {317}},
      {"hidden, scenario", 1, true, true, {111}},
      {"hidden, equivalent", -1, true, true, {111}},
  };
  for (const Case &c : cases) {
    loadFarmer();
    const Lines text = modelText();
    tpo->STOCIND = c.stochastic ? 0 : -1;
    tpo->HIDDEN = c.hidden ? 1 : 0;
    if (c.scenario >= 0) {
      MKSCENE(engine.work, tpo, &c.scenario);
    } else {
      MKDETEQ(engine.work, tpo);
    }
    EXPECT_EQ(messages(), c.shown) << c.what;
    if (c.scenario >= 0 && c.stochastic && !c.hidden) {
      EXPECT_EQ(tpo->MSGINT[1], c.scenario);
    }
    EXPECT_TRUE(listedModel().empty()) << c.what;
    EXPECT_EQ(modelText(), text) << c.what;
    EXPECT_EQ(tpo->SOLVMODEL, farmer_) << c.what;
    tpo->HIDDEN = 0;
    tpo->SOLVMODEL = user_model_;
    ZKdeleteModelZ(&farmer_);
  }
}

}  // namespace
