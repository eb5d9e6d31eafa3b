// An engine holding a solved model, for the tests of the reports: the model text is compiled and
// generated into the solver library as the model actions do it, and the solution is then stored
// in the state record by the test (values worked out on paper), the way the solve driver leaves
// it: status, objective, counts, per-variable values and reduced costs, per-row slacks and dual
// prices, and the text snapshot of the solve. Reports are captured from the output unit.
#ifndef TESTS_ENGINE_SOLVE_SOLVED_MODEL_H
#define TESTS_ENGINE_SOLVE_SOLVED_MODEL_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/model_text.h"
#include "engine/core/names.h"
#include "engine/core/progress_fields.h"
#include "engine/core/solver_calls.h"
#include "engine/core/workmem.h"
#include "engine/generator/compile_driver.h"
#include "engine/generator/generation_driver.h"
#include "engine/generator/scalar_model.h"
#include "engine/language/text_snapshot.h"
#include "engine/solve/solver_env.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_host.h"
#include "zunka.h"

class SolvedModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tpo->MREGEN = 0;
    int32_t error = 0;
    tpo->SOLVENV = ZKcreateEnv(&error, nullptr);
    ASSERT_EQ(error, 0);
  }
  void TearDown() override { DELETEZUNKA(tpo); }

  // Compiles and generates the model; a linear one as a linear program, so that the library holds
  // its LP data.
  void generate(const std::vector<std::string> &lines, bool linear = true) {
    tpo->LINEAR = linear ? 1 : 0;
    ASSERT_EQ(startModelText(work, tpo), TextStatus::kDone);
    for (const std::string &l : lines) ASSERT_EQ(appendModelLine(work, tpo, l), TextStatus::kDone);
    const int32_t count = 0, no = 0, outline = 0;
    int32_t skip = 0;
    const int32_t none[1] = {0};
    ASSERT_EQ(PREPMODEL(work, tpo, &count, none, &no, &skip, &outline), kTrue) << screen();
    for (int32_t *blk : {&tpo->VARPRIMAL, &tpo->VARREDCOST}) ensureBlock(blk, tpo->NVARS);
    for (int32_t *blk : {&tpo->ROWSLACK, &tpo->ROWDUAL}) ensureBlock(blk, tpo->NROWS);
  }

  // Marks the stored solution as the solve driver leaves it: status, objective, iterations, a
  // continuous solve with dual values, and the text snapshot of the solve.
  void solved(int32_t status, double objective, int32_t iterations = 2) {
    tpo->SOLVSTAT = status;
    tpo->SOLOBJ[kSolObjective] = objective;
    tpo->SOLOBJ[kSolInfeasibility] = 0.0;
    tpo->SOLVKIND = 4;
    tpo->SOLVPROGI[kProgIterations] = iterations;
    tpo->SOLVPROGI[kProgSteps] = -1;
    tpo->SOLINDIC = 1;
    tpo->NSOLVARS = tpo->NVARS;
    tpo->NSOLROWS = tpo->NROWS;
    SAVTXT(work, tpo, &tpo->TXTSNAPBLK[kSnapSolve], &tpo->TXTSNAPLEN[kSnapSolve]);
  }

  // Solves the loaded model in the library and fetches its ranges, as a solve with range
  // analysis does.
  void solveForRanges() {
    int32_t status = 0;
    const int32_t method = 0;
    ASSERT_EQ(ZKoptimizeZ(&tpo->SOLVMODEL, &method, &status), 0);
    int32_t ranges = -1;
    GETRNGS(work, tpo, &ranges);
    ASSERT_EQ(ranges, 0);
  }

  int32_t variable(const std::string &printable) {
    for (int32_t j = 1; j <= tpo->NVARS; ++j) {
      char buffer[200];
      int32_t length = sizeof buffer;
      VARNAME(work, tpo, &j, buffer, &length);
      if (std::string(buffer, static_cast<size_t>(length)) == printable) return j;
    }
    ADD_FAILURE() << "no variable " << printable;
    return 1;
  }
  int32_t row(const std::string &printable) {
    for (int32_t i = 1; i <= tpo->NROWS; ++i) {
      char buffer[200];
      int32_t length = sizeof buffer;
      ROWNAME(work, tpo, &i, buffer, &length);
      if (std::string(buffer, static_cast<size_t>(length)) == printable) return i;
    }
    ADD_FAILURE() << "no row " << printable;
    return 1;
  }
  void setVariable(const std::string &name, double value, double reduced_cost = 0.0) {
    const int32_t j = variable(name);
    putBlkDbl(work, tpo, tpo->VARPRIMAL, j, value);
    putBlkDbl(work, tpo, tpo->VARREDCOST, j, reduced_cost);
  }
  void setRow(const std::string &name, double slack, double dual) {
    const int32_t i = row(name);
    putBlkDbl(work, tpo, tpo->ROWSLACK, i, slack);
    putBlkDbl(work, tpo, tpo->ROWDUAL, i, dual);
  }

  // Numbers of the engine messages shown so far, in order.
  std::vector<int32_t> messages() const { return host.messageNumbers(); }
  std::string screen() const { return host.screenText(); }

  RecordingHost host;
  TestEngine engine{800000};
  TPOTYPE *tpo = engine.tpo;
  WORKAREA *work = engine.work;

 private:
  void ensureBlock(int32_t *blk, int32_t n) {
    if (isLiveBlock(tpo, *blk)) return;
    *blk = engine.alloc(kTypeDouble, std::max(n, 1));
    for (int32_t k = 1; k <= n; ++k) putBlkDbl(work, tpo, *blk, k, 0.0);
  }
};

#endif
