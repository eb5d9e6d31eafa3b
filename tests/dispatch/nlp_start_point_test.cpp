// The start-point procedure of the local nonlinear solver: the status mapping of its linear
// sub-solves, models it leaves alone, determined models it solves by one linear program and
// back-substitution (right-hand sides put back), the elastic columns of other models and the
// model as it comes back, the caller's model as a progress routine sees it while the procedure
// runs, and when the driver runs it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/param_blocks.h"
#include "dispatch/nlp_start_point.h"
#include "dispatch/nlp_start_point_work.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"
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
  // min (x0 - 1)^2 + (x1 - 2)^2 subject to x0^2 + x1^2 <= 4 (L) and, unless left out,
  // x0 + x1 >= 1 (G, linear), both columns in [-10, 10]: undetermined, so the elastic path runs.
  void load_circle(const std::vector<double> &start = {}, bool linear_row = true) {
    CodeModel code;
    const NlpWriter w(&code);
    code.num_vars = 2;
    code.lower = {-10, -10};
    code.upper = {10, 10};
    code.objective((sq(w.x(0) - w.c(1)) + sq(w.x(1) - w.c(2))).words());
    code.constraint('L', (sq(w.x(0)) + sq(w.x(1)) - w.c(4)).words());
    if (linear_row) code.constraint('G', (w.x(0) + w.x(1) - w.c(1)).words());
    load(code);
    if (!start.empty()) {
      std::vector<double> s = start;
      ASSERT_EQ(ZKloadVarStartPoint(model, s.data()), 0);
    }
  }
  int run(int *status, int *done, int *bad_row) {
    return ctrylle_start_point(model, model->start_point, status, done, bad_row, 0);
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
  load_circle({}, false);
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

// What the procedure must give back: the model's linear data, its code and its start point.
struct ModelShape {
  explicit ModelShape(const SolverModel *model)
      : cols(model->num_cols), rows(model->num_rows), nz(model->num_nz) {
    lower.assign(model->lower, model->lower + cols);
    upper.assign(model->upper, model->upper + cols);
    rhs.assign(model->rhs, model->rhs + rows);
    if (model->start_point) start.assign(model->start_point, model->start_point + cols);
    if (const NlpCode *code = model->nlp_code) {
      vars = code->vars.count;
      for (const InstructionList *list : code->lists)
        for (int r = 0; list && r < list->num_rows; ++r)
          words.emplace_back(list->code + list->row_begin[r], list->code + list->row_end[r]);
    }
  }
  bool operator==(const ModelShape &o) const {
    return cols == o.cols && rows == o.rows && nz == o.nz && lower == o.lower && upper == o.upper &&
           rhs == o.rhs && start == o.start && vars == o.vars && words == o.words;
  }
  int cols, rows, nz, vars = 0;
  std::vector<double> lower, upper, rhs, start;
  std::vector<std::vector<int>> words;
};

TEST_F(NlpStartPointTest, ElasticColumnsGoOnNonlinearRowsByTypeAndComeOffAgain) {
  struct Case {
    int sense;
    double cost;
  };
  for (const Case c : {Case{1, 256.0}, Case{-1, -256.0}}) {
    int error = 0;
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    // Nonlinear rows E, L, G, N, then a linear L row: columns (0, +1), (0, -1), (1, -1), (2, +1).
    CodeModel code;
    const NlpWriter w(&code);
    code.sense = c.sense;
    code.num_vars = 2;
    code.lower = {0, 0};
    code.upper = {5, 5};
    code.objective((w.x(0) + w.x(1)).words());
    for (const char type : std::string("ELGN"))
      code.constraint(type, (sq(w.x(0)) + w.x(1) - w.c(3)).words());
    code.constraint('L', (w.x(0) + w.x(1) - w.c(8)).words());
    load(code);
    const ModelShape before(model);
    int added = 0;
    ASSERT_EQ(ctrylle_add_elastic_vars(model, 256.0, &added), 0);
    ASSERT_EQ(added, 4);
    ASSERT_EQ(model->num_cols, 6);
    const int rows[4] = {0, 0, 1, 2};
    const double coefs[4] = {1, -1, -1, 1};
    for (int k = 0; k < 4; ++k) {
      const int j = 2 + k;
      ASSERT_EQ(model->col_len[j], 1) << "column " << j;
      EXPECT_EQ(model->a_rows[model->col_begin[j]], rows[k]) << "column " << j;
      EXPECT_EQ(model->a_values[model->col_begin[j]], coefs[k]) << "column " << j;
      EXPECT_EQ(model->obj_coef[j], c.cost) << "column " << j;
      EXPECT_EQ(model->lower[j], 0.0);
      EXPECT_EQ(model->upper[j], 1e30);
    }
    ASSERT_EQ(ctrylle_delete_elastic_vars(model, added), 0);
    EXPECT_TRUE(ModelShape(model) == before) << "sense " << c.sense;
  }
}

TEST_F(NlpStartPointTest, TheInstructionListsNeverLearnOfTheElasticColumnsInAnySolve) {
  // A multistart run's model mirrors column additions into its code but not deletions; inside
  // an integer search it is the other way round.
  struct Case {
    const char *context;
    int global_work, mip_active;
  };
  for (const Case c : {Case{"plain", 0, 0}, Case{"multistart", 1, 0}, Case{"mip", 0, 1}}) {
    int error = 0;
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    load_circle();
    model->global_work = c.global_work;
    model->mip_active = c.mip_active;
    const ModelShape before(model);
    int added = 0;
    ASSERT_EQ(ctrylle_add_elastic_vars(model, 256.0, &added), 0);
    ASSERT_EQ(added, 1);
    EXPECT_EQ(model->nlp_code->vars.count, 2) << c.context;
    ASSERT_EQ(ctrylle_delete_elastic_vars(model, added), 0);
    EXPECT_TRUE(ModelShape(model) == before) << c.context;
    model->global_work = 0;
    model->mip_active = 0;
  }
}

TEST_F(NlpStartPointTest, WithoutAStartPointTheReductionStartsFromOnePointThreeThreeThree) {
  // x0 in [0, 1] clamps 1.333 to 1; (1, 1.333) satisfies both rows and is taken as it is.
  CodeModel code;
  const NlpWriter w(&code);
  code.num_vars = 2;
  code.lower = {0, -10};
  code.upper = {1, 10};
  code.objective((sq(w.x(0) - w.c(3)) + sq(w.x(1))).words());
  code.constraint('L', (sq(w.x(0)) + sq(w.x(1)) - w.c(4)).words());
  code.constraint('G', (w.x(0) + w.x(1) - w.c(1)).words());
  load(code);
  const ModelShape before(model);
  int status = 0, done = -5, bad_row = 0;
  ASSERT_EQ(run(&status, &done, &bad_row), 0);
  EXPECT_EQ(status, kStartPointReady);
  EXPECT_EQ(done, 0);
  EXPECT_DOUBLE_EQ(model->lp_solution->x[0], 1.0);
  EXPECT_DOUBLE_EQ(model->lp_solution->x[1], 1.333);
  EXPECT_TRUE(ModelShape(model) == before);
}

TEST_F(NlpStartPointTest, AFarStartPointIsMovedTowardsFeasibilityAndTheModelComesBack) {
  load_circle({9, -9});
  const ModelShape before(model);
  int status = 0, done = -5, bad_row = 0;
  ASSERT_EQ(run(&status, &done, &bad_row), 0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(status, kStartPointReady);
  // The user's start point comes back as it was (its block may have grown with the columns the
  // elastic path added).
  ASSERT_NE(model->start_point, nullptr);
  EXPECT_EQ(std::vector<double>(model->start_point, model->start_point + 2),
            (std::vector<double>{9, -9}));
  EXPECT_TRUE(ModelShape(model) == before);
  // The start point violates the circle by 158; the point left for the library less.
  std::vector<double> slacks(2);
  int failures = 0;
  nlpeval_row_slacks(model, model->lp_solution->x, slacks.data(), &failures, 0, 0);
  EXPECT_EQ(failures, 0);
  EXPECT_LT(nlpeval_max_violation(model, slacks.data(), nullptr), 158.0);
}

TEST_F(NlpStartPointTest, AnExhaustedTimeLimitEndsTheElasticPathWithTheModelGivenBack) {
  load_circle({9, -9});
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_TIMLMT, 1e-9), 0);
  const ModelShape before(model);
  int status = 0, done = 0, bad_row = 0;
  EXPECT_EQ(run(&status, &done, &bad_row), ZKERR_TIME_LIMIT);
  EXPECT_EQ(status, kStartPointTimeLimit);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(ModelShape(model) == before);
}

// f(x) = -1e6 x - x^2, the model's only nonlinear part (its objective).
int falling_objective(SolverModel *, void *, int base, int row, int mode, const double *x, int,
                      const int *vars, int count, double *value, double *gradient, int *) {
  if (row - base != -1) return 0;
  if (mode & 1) *value = -1e6 * x[0] - x[0] * x[0];
  if (mode & 2)
    for (int k = 0; k < count; ++k) gradient[vars[k]] = -1e6 - 2 * x[0];
  return 0;
}

TEST_F(NlpStartPointTest, AModelWithoutRowsFallingWithoutBoundIsUnbounded) {
  // min f(x), x >= 0, no rows: the gradient at 1.333 is below -1e5, so the probe walks x up.
  const int begins[2] = {0, 0}, lengths[1] = {0}, no_rows[1] = {0}, objective_cols[1] = {0};
  const double cost[1] = {0}, lower[1] = {0}, upper[1] = {1e30};
  ASSERT_EQ(ZKloadLPData(model, 0, 1, 1, 0.0, cost, nullptr, nullptr, 0, begins, lengths, nullptr,
                         nullptr, lower, upper),
            0);
  ASSERT_EQ(ZKloadNLPData(model, begins, lengths, nullptr, no_rows, 1, objective_cols, nullptr), 0);
  ASSERT_EQ(ZKsetFDECallback(model, falling_objective, nullptr), 0);
  int status = 0, done = 0, bad_row = 0;
  ASSERT_EQ(run(&status, &done, &bad_row), 0);
  EXPECT_EQ(status, kStartPointUnbounded);
  EXPECT_EQ(done, 1);
  EXPECT_LE(model->lp_solution->pobj, -1e30);
}

// An objective whose value (huge = true) or derivative is huge near its lower bound 0: 1e21
// below 0.1 and x above; or x with derivative 1e25 below 0.5 and 1 above.
int huge_near_bound(SolverModel *, void *data, int base, int row, int mode, const double *x, int,
                    const int *vars, int count, double *value, double *gradient, int *) {
  const bool huge_value = *static_cast<const bool *>(data);
  if (row - base != -1) return 0;
  if (mode & 1) *value = huge_value && x[0] < 0.1 ? 1e21 : x[0];
  if (mode & 2)
    for (int k = 0; k < count; ++k) gradient[vars[k]] = !huge_value && x[0] < 0.5 ? 1e25 : 1.0;
  return 0;
}

TEST_F(NlpStartPointTest, AFinalPointWithHugeValuesIsMovedOffItsBound) {
  struct Case {
    bool huge_value;
    double moved_to;
  };
  // From the start point 1e-5: by 0.1234 when only the value is huge, by 1 for a derivative.
  for (Case c : {Case{true, 1e-5 + 0.1234}, Case{false, 1.0}}) {
    int error = 0;
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    const int begins[2] = {0, 0}, lengths[1] = {0}, no_rows[1] = {0}, objective_cols[1] = {0};
    const double cost[1] = {0}, lower[1] = {0}, upper[1] = {10};
    ASSERT_EQ(ZKloadLPData(model, 0, 1, 1, 0.0, cost, nullptr, nullptr, 0, begins, lengths, nullptr,
                           nullptr, lower, upper),
              0);
    ASSERT_EQ(ZKloadNLPData(model, begins, lengths, nullptr, no_rows, 1, objective_cols, nullptr),
              0);
    ASSERT_EQ(ZKsetFDECallback(model, huge_near_bound, &c.huge_value), 0);
    double start[1] = {1e-5};
    ASSERT_EQ(ZKloadVarStartPoint(model, start), 0);
    int status = 0, done = 0, bad_row = 0;
    ASSERT_EQ(run(&status, &done, &bad_row), 0);
    EXPECT_EQ(status, kStartPointReady) << "huge value " << c.huge_value;
    EXPECT_EQ(done, 0);
    EXPECT_NEAR(model->lp_solution->x[0], c.moved_to, 1e-9) << "huge value " << c.huge_value;
    EXPECT_EQ(model->start_point[0], 1e-5);
  }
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
    // The procedure on the model itself: the presolve would take the fixed column out first.
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_PRELEVEL, 0), 0);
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

// The primal values as the first progress report of the library's solve finds them: the point
// the solve starts from.
struct FirstLibraryPoint {
  std::vector<double> x;
};

int record_first_library_point(SolverModel *model, int location, void *data) {
  auto *first = static_cast<FirstLibraryPoint *>(data);
  if (location == 4 && first->x.empty())
    first->x.assign(model->lp_solution->x, model->lp_solution->x + model->num_cols);
  return 0;
}

TEST_F(NlpStartPointTest, TheProcedureStartsFromTheStartValuesOfTheVariableTable) {
  // min (x0 - 1)^2 + (x1 - 2)^2 subject to x0^2 + x1^2 >= 4 from (1.3, 1.3): violation 0.62, so
  // the procedure runs and, its coordinate search off (level 2), takes the point as it is (the
  // origin, the other point it weighs, violates the row by 4). Without a start it would begin
  // from 1.333 everywhere and the elastic linear program's point.
  struct Case {
    const char *name;
    bool in_variable_table;
  };
  const Case cases[] = {{"loaded start point", false}, {"variable table", true}};
  const std::vector<double> start = {1.3, 1.3};
  for (const Case &c : cases) {
    int error = 0;
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    CodeModel code;
    const NlpWriter w(&code);
    code.num_vars = 2;
    code.lower = {-10, -10};
    code.upper = {10, 10};
    if (c.in_variable_table) code.start = start;
    code.objective((sq(w.x(0) - w.c(1)) + sq(w.x(1) - w.c(2))).words());
    code.constraint('G', (sq(w.x(0)) + sq(w.x(1)) - w.c(4)).words());
    load(code);
    if (!c.in_variable_table) {
      std::vector<double> s = start;
      ASSERT_EQ(ZKloadVarStartPoint(model, s.data()), 0);
    }
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_PRELEVEL, 0), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_USE_ZUNKA_CRASH, 2), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0.0), 0);
    FirstLibraryPoint first;
    ASSERT_EQ(ZKsetCallback(model, record_first_library_point, &first), 0);
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, 0, &status), 0) << c.name;
    EXPECT_EQ(first.x, start) << c.name;
  }
}

// The caller's rows, columns, costs, bounds and right-hand sides.
struct LinearData {
  explicit LinearData(const SolverModel *model)
      : cols(model->num_cols),
        rows(model->num_rows),
        costs(model->obj_coef, model->obj_coef + cols),
        lower(model->lower, model->lower + cols),
        upper(model->upper, model->upper + cols),
        rhs(model->rhs, model->rhs + rows),
        types(model->con_types, model->con_types + rows) {}
  bool operator==(const LinearData &) const = default;
  int cols, rows;
  std::vector<double> costs, lower, upper, rhs;
  std::string types;
};

// Every parameter of the model as ZKgetModelParameter gives it: id and value bits.
std::vector<std::pair<int, uint64_t>> parameters(SolverModel *model) {
  std::vector<std::pair<int, uint64_t>> values;
  for (int id = 0; id < 5000; ++id) {
    uint64_t bits = 0;
    if (ZKgetModelParameter(model, id, &bits) == 0) values.emplace_back(id, bits);
  }
  return values;
}

// What a progress routine saw of the caller's model (its user data) in each call.
struct CallerWatch {
  SolverModel *caller;
  LinearData before;
  std::vector<std::pair<int, uint64_t>> params;
  int calls = 0, linear_calls = 0, data_changed = 0, params_changed = 0;
};

int watch_caller(SolverModel *, int location, void *data) {
  auto *w = static_cast<CallerWatch *>(data);
  ++w->calls;
  if (location >= 0 && location <= 3) ++w->linear_calls;  // a linear sub-solve's report
  if (!(LinearData(w->caller) == w->before)) ++w->data_changed;
  if (parameters(w->caller) != w->params) ++w->params_changed;
  return 0;
}

TEST_F(NlpStartPointTest, AProgressRoutineSeesTheCallersModelUnchangedWhileTheProcedureRuns) {
  struct Case {
    const char *name;
    bool determined;
  };
  // The determined model's linear program moves a right-hand side; the elastic path adds
  // columns, writes boxes into the bounds and shifts the linear rows.
  const Case cases[] = {{"determined", true}, {"elastic", false}};
  for (const Case &c : cases) {
    int error = 0;
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    if (c.determined) {
      load_fixed_nonlinear();
      std::vector<double> start = {2, -3};
      ASSERT_EQ(ZKloadVarStartPoint(model, start.data()), 0);
    } else {
      // min x0 + 2 x1 subject to x0^2 + x1^2 <= 4 and x0 + x1 >= 1 from (9, -9): linear costs,
      // which no linearization rewrites.
      CodeModel code;
      const NlpWriter w(&code);
      code.num_vars = 2;
      code.lower = {-10, -10};
      code.upper = {10, 10};
      code.objective((w.x(0) + w.c(2) * w.x(1)).words());
      code.constraint('L', (sq(w.x(0)) + sq(w.x(1)) - w.c(4)).words());
      code.constraint('G', (w.x(0) + w.x(1) - w.c(1)).words());
      load(code);
      std::vector<double> start = {9, -9};
      ASSERT_EQ(ZKloadVarStartPoint(model, start.data()), 0);
    }
    // The procedure on the caller's model itself, not on a presolved one.
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_PRELEVEL, 0), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0.0), 0);
    CallerWatch watch{model, LinearData(model), parameters(model)};
    ASSERT_EQ(ZKsetCallback(model, watch_caller, &watch), 0);
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, 0, &status), 0) << c.name;
    EXPECT_TRUE(status == kSolStatusOptimal || status == kSolStatusLocalOptimum)
        << c.name << " status " << status;
    EXPECT_GT(watch.linear_calls, 0) << c.name;
    EXPECT_EQ(watch.data_changed, 0) << c.name << " of " << watch.calls << " calls";
    EXPECT_EQ(watch.params_changed, 0) << c.name << " of " << watch.calls << " calls";
    EXPECT_TRUE(LinearData(model) == watch.before) << c.name;
  }
}

TEST_F(NlpStartPointTest, ACopyWorksForTheCallersModelWhenItsEntriesKeepTheirPlaces) {
  struct Case {
    const char *name;
    bool edited, working_model, copied;
  };
  // An entry added to a model loaded as instruction lists is not in its lists, but the copy takes
  // it from the model; a working model of the library is the solve's own.
  const Case cases[] = {{"as loaded", false, false, true},
                        {"edited since", true, false, true},
                        {"working model", false, true, false}};
  for (const Case &c : cases) {
    int error = 0;
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    // The circle with a third row x0 <= 5.
    CodeModel code;
    const NlpWriter w(&code);
    code.num_vars = 2;
    code.lower = {-10, -10};
    code.upper = {10, 10};
    code.objective((sq(w.x(0) - w.c(1)) + sq(w.x(1) - w.c(2))).words());
    code.constraint('L', (sq(w.x(0)) + sq(w.x(1)) - w.c(4)).words());
    code.constraint('G', (w.x(0) + w.x(1) - w.c(1)).words());
    code.constraint('L', (w.x(0) - w.c(5)).words());
    load(code);
    if (c.edited) {
      const int rows[1] = {2};
      const double values[1] = {1.0};
      ASSERT_EQ(ZKmodifyAj(model, 1, 1, rows, values), 0);
    }
    if (c.working_model) model->parent_model = model;
    ASSERT_EQ(model_alloc_lpsolution(model), 0);
    // A coefficient at a nonlinear position as a linearization left it, and a solution value.
    const int slot = model->col_begin[0] + model->nlp_slot_pos[model->nlp_col_begin[0]];
    model->a_values[slot] = 7.5;
    model->lp_solution->x[0] = 0.5;
    const std::vector<double> start = {9, -9};
    StartPointWork work(model);
    ASSERT_EQ(work.open(start.data()), 0) << c.name;
    SolverModel *copy = work.model();
    ASSERT_EQ(copy != model, c.copied) << c.name;
    EXPECT_EQ(copy->a_values[copy->col_begin[0] + copy->nlp_slot_pos[copy->nlp_col_begin[0]]], 7.5)
        << c.name;
    EXPECT_EQ(copy->lp_solution->x[0], 0.5) << c.name;
    if (c.copied) {
      ASSERT_NE(copy->start_point, nullptr);
      EXPECT_EQ(std::vector<double>(copy->start_point, copy->start_point + 2), start);
      EXPECT_EQ(copy->parent_model, model);
      // The procedure's scratch and results in the copy: only the results come back.
      copy->lower[0] = -1;
      copy->a_values[copy->col_begin[0] + copy->nlp_slot_pos[copy->nlp_col_begin[0]]] = 3.25;
      copy->lp_solution->x[0] = 42;
      work.hand_back();
      EXPECT_EQ(model->lower[0], -10);
      EXPECT_EQ(model->a_values[slot], 3.25);
      EXPECT_EQ(model->lp_solution->x[0], 42);
    }
    model->parent_model = nullptr;
  }
}

}  // namespace
