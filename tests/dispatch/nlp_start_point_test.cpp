// The start-point procedure of the local nonlinear solver: the status mapping of its linear
// sub-solves, models it leaves alone, determined models it solves by one linear program and
// back-substitution (right-hand sides put back), and when the driver runs it.
#include <gtest/gtest.h>

#include <vector>

#include "dispatch/nlp_start_point.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/support/nlp_expression.h"
#include "tests/support/nlp_fixture.h"
#include "zunka.h"

namespace {

TEST(NlpStartPointStatus, SubSolveStatusesAndErrorsMapIntoTheProcedureCodes) {
  struct Case {
    int lp_status, error, expected;
  };
  const Case cases[] = {
      {1, 0, 100},  {2, 0, 100},  {7, 0, 100},  {5, 0, 1},    {12, 0, 1},   {14, 0, 1},
      {4, 0, 4},    {3, 0, 5},    {6, 0, 5},    {10, 0, 5},   {11, 0, 6},   {1, 2019, 1},
      {1, 2021, 1}, {1, 2016, 3}, {1, 2001, 7}, {1, 2023, 8}, {1, 2017, 9}, {1, 2015, 6},
  };
  for (const Case &c : cases) {
    int status = -1;
    ctrylle_map_status(c.lp_status, c.error, &status);
    EXPECT_EQ(status, c.expected) << "lp status " << c.lp_status << " error " << c.error;
  }
}

class NlpStartPointTest : public NlpModelFixture {
 protected:
  void load(CodeModel &code) {
    ASSERT_EQ(code.load(model), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, 2), 0);
  }
  // min x1 subject to x0^2 + x1 >= 5 with x0 fixed at 2: x = (2, 1).
  void load_fixed_nonlinear() {
    CodeModel code;
    const NlpWriter w(&code);
    code.num_vars = 2;
    code.lower = {2, 0};
    code.upper = {2, 100};
    code.objective(w.x(1).words());
    code.constraint('G', (sq(w.x(0)) + w.x(1) - w.c(5)).words());
    load(code);
  }
  std::vector<double> rhs() const { return {model->rhs, model->rhs + model->num_rows}; }
  int run(int *status, int *done, int *bad_row) {
    return ctrylle_start_point(model, status, done, bad_row, 0);
  }
};

TEST_F(NlpStartPointTest, ALinearModelIsLeftAlone) {
  CodeModel code;
  const NlpWriter w(&code);
  code.num_vars = 2;
  code.lower = {0, 0};
  code.upper = {10, 10};
  code.objective((w.x(0) + w.x(1)).words());
  code.constraint('G', (w.x(0) - w.c(1)).words());
  load(code);
  int status = 0, done = 0, bad_row = 7;
  ASSERT_EQ(run(&status, &done, &bad_row), 0);
  EXPECT_EQ(done, -1);
  EXPECT_EQ(status, kStartPointFailure);
  EXPECT_EQ(bad_row, 0);
}

TEST_F(NlpStartPointTest, FixedNonlinearColumnsSolveAsOneLinearProgramWithTheRowsRestored) {
  load_fixed_nonlinear();
  const std::vector<double> before = rhs();
  int status = 0, done = 0, bad_row = 0;
  ASSERT_EQ(run(&status, &done, &bad_row), 0);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(status, kStartPointReady);
  EXPECT_EQ(rhs(), before);
  EXPECT_EQ(model->num_cols, 2);
  EXPECT_NEAR(model->lp_solution->x[0], 2.0, 1e-9);
  EXPECT_NEAR(model->lp_solution->x[1], 1.0, 1e-7);
}

TEST_F(NlpStartPointTest, AnInfeasibleDeterminedModelGetsItsVerdictWithoutTheLibrary) {
  // x0^2 + x1 >= 5 with x0 fixed at 2 asks x1 >= 1, beyond its upper bound 0.5.
  CodeModel code;
  const NlpWriter w(&code);
  code.num_vars = 2;
  code.lower = {2, 0};
  code.upper = {2, 0.5};
  code.objective(w.x(1).words());
  code.constraint('G', (sq(w.x(0)) + w.x(1) - w.c(5)).words());
  load(code);
  const std::vector<double> before = rhs();
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  EXPECT_EQ(status, kSolStatusInfeasible);
  EXPECT_EQ(model->lp_solution->nlp_iters, 0);
  EXPECT_EQ(rhs(), before);
}

TEST_F(NlpStartPointTest, AFreeCostlessColumnComesFromItsDefiningRow) {
  // min x0 subject to x1 = x0^2, x0 in [1, 3], x1 free: x1 is defined by the row.
  CodeModel code;
  const NlpWriter w(&code);
  code.num_vars = 2;
  code.lower = {1, -1e30};
  code.upper = {3, 1e30};
  code.objective(w.x(0).words());
  code.constraint('E', (w.x(1) - sq(w.x(0))).words());
  load(code);
  NlpMarks marks;
  mark_nlp(model, &marks);
  EXPECT_EQ(marks.flags[0], kNonlinearInRow);
  EXPECT_EQ(marks.flags[1], 0);
  DefinedVars defined;
  ctrylle_find_defined_vars(model, 0, marks, &defined);
  EXPECT_EQ(defined.defining_rows, std::vector<int>({1}));
  EXPECT_EQ(defined.row_of_var, std::vector<int>({-1, 1}));
  EXPECT_EQ(defined.determined, 1);
  int status = 0, done = 0, bad_row = 0;
  ASSERT_EQ(run(&status, &done, &bad_row), 0);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(status, kStartPointReady);
  EXPECT_NEAR(model->lp_solution->x[0], 1.0, 1e-7);
  EXPECT_NEAR(model->lp_solution->x[1], 1.0, 1e-7);
}

TEST_F(NlpStartPointTest, AColumnNonlinearInAnUndefinedRowLeavesTheModelUndetermined) {
  CodeModel code;
  const NlpWriter w(&code);
  code.num_vars = 2;
  code.lower = {-10, -10};
  code.upper = {10, 10};
  code.objective((sq(w.x(0) - w.c(1)) + sq(w.x(1) - w.c(2))).words());
  code.constraint('L', (sq(w.x(0)) + sq(w.x(1)) - w.c(4)).words());
  load(code);
  NlpMarks marks;
  mark_nlp(model, &marks);
  EXPECT_EQ(marks.marked, 2);
  EXPECT_EQ(marks.nonlinear_rows, 1);
  EXPECT_EQ(marks.flags[0], kNonlinearInRow | kNonlinearInObjective);
  DefinedVars defined;
  ctrylle_find_defined_vars(model, 0, marks, &defined);
  EXPECT_TRUE(defined.defining_rows.empty());
  EXPECT_EQ(defined.determined, 0);
}

TEST_F(NlpStartPointTest, TheDriverSkipsTheProcedureForANearlyFeasibleStartPoint) {
  struct Case {
    std::vector<double> start;
    bool settled_by_procedure;
  };
  // Violations 0.05 (skipped) and 4 (run) at the start point.
  const Case cases[] = {{{2, 0.95}, false}, {{2, -3}, true}};
  for (const Case &c : cases) {
    int error = 0;
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    load_fixed_nonlinear();
    std::vector<double> start = c.start;
    ASSERT_EQ(ZKloadVarStartPoint(model, start.data()), 0);
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
    EXPECT_NEAR(model->lp_solution->x[1], 1.0, 1e-6);
    EXPECT_EQ(model->lp_solution->nlp_iters == 1, c.settled_by_procedure)
        << "iterations " << model->lp_solution->nlp_iters;
    EXPECT_EQ(model->start_point[1], c.start[1]);
  }
}

}  // namespace
