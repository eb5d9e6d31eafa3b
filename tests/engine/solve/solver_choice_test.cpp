// The solver kind for the generated model and the stochastic solver's subproblem method.
#include "engine/solve/solver_choice.h"
#include "engine/generator/model_stats.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/engine_fixture.h"

namespace {

// Writes the generated model's counts, its class and the solver settings straight into an engine's
// state record, then checks the solver kind and the subproblem method chosen from them. Each test
// builds its own engine, so nothing carries over between the two. Inside a test the record keeps
// its values, so the order of assignments matters there.
TEST(SolverChoice, KindByModelAndSettings) {
  TestEngine engine(1 << 10);
  TPOTYPE *tpo = engine.tpo;
  const struct {
    int32_t integers, nl_vars, vars, model_class, global, multis;
    int32_t expected;
  } cases[] = {
      {0, 0, 3, 1, 1, 0, kSolverContinuous},  // linear: GLOBAL and MULTIS do not matter
      {2, 0, 3, 1, 1, 0, kSolverInteger},
      {0, 2, 3, 7, 1, 0, kSolverGlobal},
      {2, 2, 3, 7, 1, 0, kSolverGlobal},
      {0, 2, 30, 7, 0, 3, kSolverMultistart},
      {2, 2, 3, 7, 0, 3, kSolverInteger},
      {0, 2, 5, 7, 0, 0, kSolverMultistart},  // small
      {0, 2, 6, 7, 0, 0, kSolverContinuous},  // not small
      {0, 2, 5, 5, 0, 0, kSolverContinuous},  // quadratic
      {2, 2, 5, 7, 0, 0, kSolverInteger},
      {0, 2, 3, 7, 0, 1, kSolverContinuous},  // MULTIS 1 keeps the choice
  };
  // Each row rewrites all six inputs, so no case inherits from the one before. Rows 7 and 8 differ
  // in NGENVARS alone: 5 variables still give multistart, 6 give the continuous solver.
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.integers) + " " + std::to_string(c.nl_vars) + " " +
                 std::to_string(c.vars) + " " + std::to_string(c.multis));
    tpo->NGENINT = c.integers;
    tpo->NGENNLVARS = c.nl_vars;
    tpo->NGENVARS = c.vars;
    tpo->MODSTAT[kStatClass] = c.model_class;
    tpo->GLOBAL = c.global;
    tpo->MULTIS = c.multis;
    EXPECT_EQ(chooseSolverKind(tpo), c.expected);
  }
}

TEST(SolverChoice, StochasticSubproblemMethod) {
  TestEngine engine(1 << 10);
  TPOTYPE *tpo = engine.tpo;
  tpo->SOLVEL = 2;
  EXPECT_EQ(stochasticSubproblemMethod(tpo, kSolverGlobal), 7);
  EXPECT_EQ(stochasticSubproblemMethod(tpo, kSolverMultistart), 6);
  EXPECT_EQ(stochasticSubproblemMethod(tpo, kSolverInteger), 0);
  EXPECT_EQ(stochasticSubproblemMethod(tpo, kSolverContinuous), 2);
  // SOLVEL is still 2 here: a single nonlinear variable moves the continuous answer from 2 to 4.
  tpo->NGENNLVARS = 1;
  EXPECT_EQ(stochasticSubproblemMethod(tpo, kSolverContinuous), 4);
}

}  // namespace
