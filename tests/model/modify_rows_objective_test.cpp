// Right-hand sides, row types, objective coefficients, the objective constant and variable
// types: what each changes in the model, the stored solutions and the simplex work, and what it
// keeps.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/alloc.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "simplex/simplex_work.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/model_access.h"

namespace {

constexpr double kInf = 1e30;

// min x + y  s.t.  r0: x + y >= 2 (G),  r1: x - y <= 1 (L),  0 <= x, y <= 5.
// Optimum: objective 2 on the segment x + y = 2 with x - y <= 1.
LpData two_rows() {
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.costs = {1, 1};
  lp.rhs = {2, 1};
  lp.types = "GL";
  lp.begins = {0, 2, 4};
  lp.values = {1, 1, 1, -1};
  lp.rows = {0, 1, 0, 1};
  lp.lower = {0, 0};
  lp.upper = {5, 5};
  return lp;
}

struct RowsTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(two_rows().load(model), 0);
  }
  // Returns the status the solver reports; the start value -1 shows up in a comparison if the call
  // sets none.
  int solve() {
    int status = -1;
    EXPECT_EQ(ZKoptimize(model, 2, &status), 0);
    return status;
  }
};

TEST_F(RowsTest, RightHandSidesAreCheckedThenPatchedIntoTheWork) {
  // Row 0 is valid and row 2 is not, so rhs[0] still being 2 proves that the indices are checked
  // before any value is written.
  const int bad[2] = {0, 2};
  const double values[2] = {3, 3};
  EXPECT_EQ(ZKmodifyRHS(model, 2, bad, values), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(model->rhs[0], 2.0);
  EXPECT_EQ(ZKmodifyRHS(nullptr, 1, bad, values), ZKERR_NULL_POINTER);
  // With a count of 0 the null model is not looked at, while a count of 1 makes it an error.
  EXPECT_EQ(ZKmodifyRHS(nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(solve(), kSolStatusBasicOptimal);
  // The pointer is kept to show later that the change was patched into this same work instead of
  // discarding it and building another.
  SimplexWork *work = model->simplex_work;
  const int row = 0;
  const double rhs = 4.0;
  ASSERT_EQ(ZKmodifyRHS(model, 1, &row, &rhs), 0);
  EXPECT_EQ(model->rhs[0], 4.0);
  EXPECT_EQ(model->simplex_work, work);
  EXPECT_EQ(simplex_rhs(work, 0), 4.0);
  EXPECT_EQ(work->data_changed, 0);  // the columns stay as the engine holds them
  EXPECT_EQ(work->rhs_changed, 1);
  EXPECT_EQ(model->lp_solution->basis_status, kSolStatusDataChanged);
  EXPECT_EQ(model->lp_solution->model_status, kSolStatusDataChanged);
  EXPECT_EQ(solve(), kSolStatusBasicOptimal);
  // Raising r0 to x + y >= 4 makes the optimum 4, reached for example at x = y = 2, so the second
  // solve really uses the patched value.
  EXPECT_NEAR(model->lp_solution->pobj, 4.0, 1e-9);
}

TEST_F(RowsTest, ARowTypeChangeRebuildsItsSlackAndKeepsTheBasis) {
  const int row = 1;
  const char bad = 'X';
  // An unknown type letter is refused before the first solve, when there is no simplex work to
  // patch.
  EXPECT_EQ(ZKmodifyConstraintType(model, 1, &row, &bad), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(solve(), kSolStatusBasicOptimal);
  SimplexWork *work = model->simplex_work;
  // G to L: the slack's coefficient becomes +1.
  const int g_row = 0;
  const char to_l = 'L';
  ASSERT_EQ(ZKmodifyConstraintType(model, 1, &g_row, &to_l), 0);
  EXPECT_EQ(simplex_sigma(work, 0), 1.0);
  // L to E: a nonbasic slack becomes fixed, bounds [0, 0].
  const int l_row = 1;
  const char to_e = 'E';
  // Slacks follow the two columns, so index 3 is the slack of row 1. Its status is set by hand so
  // that the nonbasic case is tested whatever basis the solve ended with.
  work->status[3] = kWorkAtLower;
  ASSERT_EQ(ZKmodifyConstraintType(model, 1, &l_row, &to_e), 0);
  EXPECT_EQ(work->status[3], kWorkFixed);
  double lower, upper;
  simplex_var_bounds(work, 3, &lower, &upper);
  EXPECT_EQ(lower, 0.0);
  EXPECT_EQ(upper, 0.0);
  // The work survives both type changes, and just the right-hand side is flagged for renewal; the
  // stored solution is marked as out of date but stays allocated.
  EXPECT_EQ(model->simplex_work, work);
  EXPECT_EQ(work->data_changed, 0);
  EXPECT_EQ(work->rhs_changed, 1);
  const LpSolution *sol = model->lp_solution;
  EXPECT_EQ(sol->basis_status, kSolStatusDataChanged);
  EXPECT_EQ(sol->primal_status, kSolStatusDataChanged);
  EXPECT_EQ(model->con_types[0], 'L');
  EXPECT_EQ(model->con_types[1], 'E');
}

// An instruction-list model keeps the row types a second time, next to the instructions of each
// row. The list is built by hand here, so a type change must be written to both places or the two
// would disagree.
TEST_F(RowsTest, RowTypesReachTheInstructionListOfAnInstructionListModel) {
  ASSERT_EQ(loadnlp_create_code(model, &model->nlp_code), 0);
  InstructionList *list = model->nlp_code->lists[1];
  // Room for two rows with two code words each, which makes four words.
  ASSERT_EQ(loadnlp_reserve_list(list, 2, 4), 0);
  const int32_t code[2] = {EP_PUSH_NUM, -6};
  loadnlp_append_row(list, 'G', code, 2);
  loadnlp_append_row(list, 'L', code, 2);
  model->instr_loaded = 1;
  const int row = 1;
  const char type = 'N';
  ASSERT_EQ(ZKmodifyConstraintType(model, 1, &row, &type), 0);
  EXPECT_EQ(list->row_type[1], 'N');
  set_running_solve(model, RunningSolve::kGlobalWork,
                    true);  // a working model of the global solver keeps its lists
  const char back = 'L';
  ASSERT_EQ(ZKmodifyConstraintType(model, 1, &row, &back), 0);
  // The change back to L succeeds but does not reach the list, which keeps the N of the first
  // call.
  EXPECT_EQ(list->row_type[1], 'N');
}

TEST_F(RowsTest, ObjectiveChangesPatchTheCostsAndDropTheIntegerSolution) {
  // With two columns the valid indices are 0 and 1.
  const int bad = 3;
  const double value = 1.0;
  EXPECT_EQ(ZKmodifyObjective(model, 1, &bad, &value), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(solve(), kSolStatusBasicOptimal);
  // An empty record is enough here, since the test asks whether it is dropped and not what it
  // holds.
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  SimplexWork *work = model->simplex_work;
  const int col = 1;
  const double cost = 3.0;
  ASSERT_EQ(ZKmodifyObjective(model, 1, &col, &cost), 0);
  EXPECT_EQ(simplex_cost(work, 1), 3.0);
  EXPECT_EQ(model->simplex_work, work);
  EXPECT_EQ(model->mip_solution, nullptr);
  // A cost change sets the model status to unknown, whereas a right-hand side change sets it to
  // kSolStatusDataChanged.
  EXPECT_EQ(model->lp_solution->model_status, kSolStatusUnknown);
  EXPECT_EQ(solve(), kSolStatusBasicOptimal);
  // min x + 3y with x + y >= 2, x - y <= 1: y as small as x - y <= 1 allows: x = 1.5, y = 0.5.
  EXPECT_NEAR(model->lp_solution->pobj, 3.0, 1e-9);
}

TEST_F(RowsTest, AnObjectiveCallWithoutEntriesStillMarksTheSolutions) {
  EXPECT_EQ(solve(), kSolStatusBasicOptimal);
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  int error = 0;
  // A derived model is attached to separate two effects of an empty call: it keeps the derived
  // model but still drops the integer solution and marks the basis.
  model->child_model = ZKcreateModel(env, &error);
  ASSERT_EQ(ZKmodifyObjective(model, 0, nullptr, nullptr), 0);
  EXPECT_NE(model->child_model, nullptr) << "derived models stay without entries";
  EXPECT_EQ(model->mip_solution, nullptr);
  EXPECT_EQ(model->lp_solution->basis_status, kSolStatusDataChanged);
}

// The objective constant moves the objective values of solutions that are still valid.
TEST_F(RowsTest, TheObjectiveConstantShiftsValidObjectiveValues) {
  // The shift is what the stored LP objective should gain for a given primal status when the
  // constant goes from 0 to 5. For statuses 3, 13 and 14 the value must stay as it is.
  const struct {
    int32_t primal_status;
    double shift;
  } cases[] = {{1, 5}, {2, 5}, {7, 5}, {8, 5}, {12, 5}, {3, 0}, {13, 0}, {14, 0}};
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.primal_status);
    LpSolution *sol = model->lp_solution;
    sol->primal_status = c.primal_status;
    sol->basis_status = kSolStatusBasicOptimal;
    sol->pobj = 10.0;
    model->mip_solution->status = kSolStatusFeasible;
    model->mip_solution->obj = 20.0;
    // Resetting the constant makes each round a change from 0 to 5. Without it later rounds would
    // start at 5 and no longer describe a shift of 5 on the stored 10 and 20.
    model->obj_const = 0.0;
    ASSERT_EQ(ZKmodifyObjConstant(model, 5.0), 0);
    EXPECT_EQ(sol->pobj, 10.0 + c.shift);
    // The integer solution follows its own status, feasible in each round, so it gains 5 even
    // where the LP value does not.
    EXPECT_EQ(model->mip_solution->obj, 25.0);
    EXPECT_EQ(sol->primal_status, c.primal_status);
    EXPECT_EQ(sol->basis_status, kSolStatusBasicOptimal);
    EXPECT_EQ(model->obj_const, 5.0);
  }
  EXPECT_EQ(ZKmodifyObjConstant(nullptr, 1.0), ZKERR_NULL_POINTER);
  // A constant that is no finite number would spoil every objective value and the model file.
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    // The refusal must come before both the constant and the stored objectives are touched, since
    // adding a NaN or an infinity could not be undone.
    EXPECT_EQ(ZKmodifyObjConstant(model, bad), ZKERR_INPUT_OUT_OF_RANGE);
    EXPECT_EQ(model->obj_const, 5.0);
    EXPECT_EQ(model->mip_solution->obj, 25.0);
  }
}

TEST_F(RowsTest, TheObjectiveConstantReachesTheNextSolve) {
  EXPECT_EQ(solve(), kSolStatusBasicOptimal);
  ASSERT_EQ(ZKmodifyObjConstant(model, 5.0), 0);
  // The first check sees the stored 2 shifted to 7 without solving. The second makes sure that the
  // next solve counts the constant once, giving 7 and not 12.
  EXPECT_NEAR(model->lp_solution->pobj, 7.0, 1e-9);
  EXPECT_EQ(solve(), kSolStatusBasicOptimal);
  EXPECT_NEAR(model->lp_solution->pobj, 7.0, 1e-9);
}

TEST_F(RowsTest, BinaryTypesBringTheBoundsIntoZeroOne) {
  const int cols[2] = {0, 1};
  const double minus_one = -1;
  // Column 0 now has bounds [-1, 5], so turning it into a binary has to move both of them.
  ASSERT_EQ(ZKmodifyLowerBounds(model, 1, cols, &minus_one), 0);
  const char types[2] = {'B', 'I'};
  ASSERT_EQ(ZKmodifyVariableType(model, 2, cols, types), 0);
  EXPECT_EQ(model->lower[0], 0.0);
  EXPECT_EQ(model->upper[0], 1.0);
  EXPECT_EQ(model->var_types[0], 'B');
  EXPECT_EQ(model->var_types[1], 'I');
  // Bounds [0, 0] and [1, 1] cannot hold both values of a binary.
  for (double fixed : {0.0, 1.0}) {
    const int col = 1;
    // The upper bound goes first. For the value 1 the bounds are [0, 0] from the previous round,
    // and raising the lower bound first would put it above the upper one.
    ASSERT_EQ(ZKmodifyUpperBounds(model, 1, &col, &fixed), 0);
    ASSERT_EQ(ZKmodifyLowerBounds(model, 1, &col, &fixed), 0);
    const char binary = 'B';
    EXPECT_EQ(ZKmodifyVariableType(model, 1, &col, &binary), ZKERR_INPUT_OUT_OF_RANGE);
    EXPECT_EQ(model->var_types[1], 'I');
  }
  // Inside a MIP search the bounds are neither tested nor changed.
  set_running_solve(model, RunningSolve::kMip, true);
  // Column 1 still has the bounds [1, 1] that were refused a moment ago; during the search the
  // same call succeeds and leaves the upper bound at 1. The type letter is still checked.
  const int col = 1;
  const char binary = 'B';
  EXPECT_EQ(ZKmodifyVariableType(model, 1, &col, &binary), 0);
  EXPECT_EQ(model->upper[1], 1.0);
  const char bad = 'X';
  EXPECT_EQ(ZKmodifyVariableType(model, 1, &col, &bad), ZKERR_PARAMETER_OUT_OF_RANGE);
}

// The integer solution is dropped when a type really changes, not on the call itself. Both columns
// start out continuous, so setting C keeps it; in the second call one differing column out of two
// is enough to drop it.
TEST_F(RowsTest, SettingTheTypesColumnsHaveDropsNothing) {
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  const int cols[2] = {0, 1};
  const char types[2] = {'C', 'C'};
  ASSERT_EQ(ZKmodifyVariableType(model, 2, cols, types), 0);
  EXPECT_NE(model->mip_solution, nullptr);
  const char integer[2] = {'I', 'C'};
  ASSERT_EQ(ZKmodifyVariableType(model, 2, cols, integer), 0);
  EXPECT_EQ(model->mip_solution, nullptr);
}

}  // namespace
