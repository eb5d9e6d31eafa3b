// The model actions of a calculation section on a model that the engine compiles and the real
// library solves: each statement reaches the model-action dispatcher with its own request and its
// submodels, file name and scenario.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/model_tables.h"
#include "engine/core/model_text.h"
#include "engine/core/names.h"
#include "engine/core/tpotype.h"
#include "engine/solve/model_actions.h"
#include "engine/solve/solver_env.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_host.h"
#include "tests/support/temp_folder.h"

namespace {

class CalcModelActions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CREATEZUNKA(e.tpo), 1);
    e.tpo->LINEAR = 1;
  }
  void TearDown() override { EXPECT_EQ(DELETEZUNKA(e.tpo), 1); }

  // Compiles the model, running its calculation section, and generates it.
  void compileAndGenerate(const std::vector<std::string> &lines) {
    ASSERT_EQ(startModelText(e.work, e.tpo), TextStatus::kDone);
    for (const std::string &l : lines) {
      ASSERT_EQ(appendModelLine(e.work, e.tpo, l), TextStatus::kDone);
    }
    const int32_t code = kRequestGenerate, none = 0, one = 1;
    SOLVER(e.work, e.tpo, &code, &none, &none, &none, &none, " ", &one);
  }
  double primal(const std::string &name) const {
    int32_t kind = 0, entry = 0;
    FNDSYM(e.work, e.tpo, name.c_str(), &kind, &entry);
    EXPECT_EQ(kind, kSymScalar) << name;
    return blockDblAt(e.work, e.tpo, e.tpo->VARPRIMAL, entry);
  }
  std::string screen() const { return host.screenText(); }

  RecordingHost host;
  TestEngine e{800000};
  zktest::TempFolder folder;
};

const std::vector<std::string> kTwoSubmodels = {"SUBMODEL A:", "MIN = X;",    "X >= 1;",
                                                "ENDSUBMODEL", "SUBMODEL B:", "MAX = Y;",
                                                "Y <= 2;",     "ENDSUBMODEL"};

std::vector<std::string> withCalc(std::vector<std::string> statements) {
  std::vector<std::string> lines = kTwoSubmodels;
  lines.push_back("CALC:");
  lines.insert(lines.end(), statements.begin(), statements.end());
  lines.push_back("ENDCALC");
  lines.push_back("END");
  return lines;
}

TEST_F(CalcModelActions, SolveSolvesTheNamedSubmodelOnly) {
  compileAndGenerate(withCalc({"@SOLVE( B);"}));
  EXPECT_DOUBLE_EQ(primal("Y"), 2.0) << screen();
  EXPECT_DOUBLE_EQ(primal("X"), 0.0) << "A was not solved";
}

TEST_F(CalcModelActions, EachDisplayStatementMakesItsOwnRequest) {
  struct Case {
    std::string statement;
    std::string shown;
  };
  const Case cases[] = {
      {"@GEN( A);", " MODEL:"},
      {"@STATS( A);", " Rows="},
      {"@GENDUAL( A);", "X_LB"},
      {"@GENXDET( A);", "not a stochastic program"},
      {"@GENSCENE( 7, A);", "not a stochastic program"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    host.screen.clear();
    compileAndGenerate(withCalc({c.statement}));
    EXPECT_NE(screen().find(c.shown), std::string::npos) << screen();
  }
}

// A model file statement hands over its file's whole name (it once went with a length of one
// character, and the file was named by the first). An instruction-list file needs the model
// generated as instruction lists.
TEST_F(CalcModelActions, ModelFilesAreWrittenUnderTheirWholeName) {
  e.tpo->LINEAR = 0;
  for (const std::string statement : {"@SMPI", "@SMPS"}) {
    SCOPED_TRACE(statement);
    const std::string file = folder.file(statement.substr(1) + std::string(60, 'f'));
    compileAndGenerate(withCalc({statement + "( '" + file + "', A);"}));
    EXPECT_TRUE(std::filesystem::exists(file)) << screen();
  }
}

}  // namespace
