// The bound modifiers: checks before any change, clipping in the model against the values kept
// as given in an instruction-list model's variable table, the nonbasic statuses of the stored
// basis and of the simplex work following the new bounds, columns held negated in the work (and
// released when they can no longer be), the link of a reduced model, and what a call whose
// values change nothing leaves alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "core/alloc.h"
#include "model/nlp_code.h"
#include "model/presolve_link.h"
#include "model/solution_records.h"
#include "simplex/simplex_work.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/model_access.h"

namespace {

// The work's bounds of variable v (lower, upper).
std::pair<double, double> work_bounds(const SimplexWork *w, int32_t v) {
  double lower, upper;
  simplex_var_bounds(w, v, &lower, &upper);
  return {lower, upper};
}

constexpr double kInf = 1e30;

// One column x in one row x <= 10.
LpData one_column(double lower, double upper) {
  LpData lp;
  lp.m = 1;
  lp.n = 1;
  lp.costs = {1};
  lp.rhs = {10};
  lp.types = "L";
  lp.begins = {0, 1};
  lp.values = {1};
  lp.rows = {0};
  lp.lower = {lower};
  lp.upper = {upper};
  return lp;
}

struct BoundsTest : ModelFixture {
  // A model with a stored basis in which column 0 has status `status`.
  void with_basis(const LpData &lp, int32_t status) {
    ASSERT_EQ(lp.load(model), 0);
    ASSERT_EQ(model_alloc_lpsolution(model), 0);
    load_lp_statuses(model, {.basis = kSolStatusBasicOptimal});
    model->lp_solution->col_basis[0] = status;
  }
  int solve(int method = 2) {
    int status = -1;
    EXPECT_EQ(ZKoptimize(model, method, &status), 0);
    return status;
  }
};

TEST_F(BoundsTest, RefusalsChangeNothing) {
  ASSERT_EQ(lp_data(max_lp()).load(model), 0);
  const int bad_col = 2, col = 0;
  const double value = 1.0, nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(ZKmodifyLowerBounds(nullptr, 1, &col, &value), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKmodifyLowerBounds(model, 1, nullptr, &value), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKmodifyUpperBounds(model, 1, &bad_col, &value), ZKERR_INDEX_OUT_OF_RANGE);
  const int cols[2] = {0, 2};
  const double values[2] = {1.0, 1.0};
  EXPECT_EQ(ZKmodifyLowerBounds(model, 2, cols, values), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(model->lower[0], 0.0) << "the first entry was stored before the second was checked";
  EXPECT_EQ(ZKmodifyUpperBounds(model, 1, &col, &nan), ZKERR_INPUT_OUT_OF_RANGE);
  EXPECT_EQ(ZKmodifyLowerBounds(model, 0, nullptr, nullptr), 0);
  EXPECT_EQ(model->upper[0], 3.0);
}

TEST_F(BoundsTest, SemicontinuousColumnsAreRefusedUnlessTheyAreBeingLoaded) {
  ASSERT_EQ(lp_data(max_lp()).load(model), 0);
  ASSERT_EQ(mem_calloc_ints(&model->semicont_index, 2, __FILE__, __LINE__), 0);
  model->semicont_index[1] = 1;
  const int col = 1;
  const double value = 2.0;
  EXPECT_EQ(ZKmodifyUpperBounds(model, 1, &col, &value), ZKERR_INPUT_OUT_OF_RANGE);
  model->sc_loading = 1;
  EXPECT_EQ(ZKmodifyUpperBounds(model, 1, &col, &value), 0);
  EXPECT_EQ(model->upper[1], 2.0);
}

TEST_F(BoundsTest, UnchangedValuesLeaveEverythingAsItWas) {
  ASSERT_EQ(lp_data(max_lp()).load(model), 0);
  solve();
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  model->mip_solution->status = kSolStatusOptimal;
  const int cols[2] = {0, 1};
  const double lower[2] = {0, 0};
  ASSERT_EQ(ZKmodifyLowerBounds(model, 2, cols, lower), 0);
  EXPECT_EQ(model->lp_solution->basis_status, kSolStatusBasicOptimal);
  EXPECT_EQ(model->lp_solution->model_status, kSolStatusBasicOptimal);
  EXPECT_EQ(model->mip_solution->status, kSolStatusOptimal);
}

TEST_F(BoundsTest, ModelBoundsAreClippedAndTheVariableTableKeepsTheValuesGiven) {
  ASSERT_EQ(lp_data(max_lp()).load(model), 0);
  ASSERT_EQ(loadnlp_create_code(model, &model->nlp_code), 0);
  NlpVarTable &vars = model->nlp_code->vars;
  vars.count = vars.capacity = 2;
  ASSERT_EQ(mem_calloc_doubles(&vars.lower, 2, __FILE__, __LINE__), 0);
  ASSERT_EQ(mem_calloc_doubles(&vars.upper, 2, __FILE__, __LINE__), 0);
  model->instr_loaded = 1;
  const int col = 1;
  const double low = -1e35, high = 1e35;
  ASSERT_EQ(ZKmodifyLowerBounds(model, 1, &col, &low), 0);
  ASSERT_EQ(ZKmodifyUpperBounds(model, 1, &col, &high), 0);
  EXPECT_EQ(model->lower[1], -1e30);
  EXPECT_EQ(model->upper[1], 1e30);
  EXPECT_EQ(vars.lower[1], -1e35);
  EXPECT_EQ(vars.upper[1], 1e35);
  // A solver's working copy keeps its own variable table.
  set_running_solve(model, RunningSolve::kMip, true);
  const double other = -5.0;
  ASSERT_EQ(ZKmodifyLowerBounds(model, 1, &col, &other), 0);
  EXPECT_EQ(model->lower[1], -5.0);
  EXPECT_EQ(vars.lower[1], -1e35);
}

// A binary column keeps bounds within [0, 1], as its type says and as a file marking it binary
// gives them back; a search's working copy narrows bounds as it needs.
TEST_F(BoundsTest, ABinaryColumnKeepsItsBoundsWithinZeroOne) {
  ASSERT_EQ(one_column(0, 1).load(model), 0);
  ASSERT_EQ(ZKloadVarType(model, "B"), 0);
  const int col = 0;
  const double two = 2.0, minus_half = -0.5, half = 0.5;
  ASSERT_EQ(ZKmodifyUpperBounds(model, 1, &col, &two), 0);
  ASSERT_EQ(ZKmodifyLowerBounds(model, 1, &col, &minus_half), 0);
  EXPECT_EQ(model->upper[0], 1.0);
  EXPECT_EQ(model->lower[0], 0.0);
  ASSERT_EQ(ZKmodifyUpperBounds(model, 1, &col, &half), 0);
  EXPECT_EQ(model->upper[0], 0.5);
  set_running_solve(model, RunningSolve::kMip, true);
  ASSERT_EQ(ZKmodifyUpperBounds(model, 1, &col, &two), 0);
  EXPECT_EQ(model->upper[0], 2.0);
}

// Nonbasic statuses of the stored basis after one bound change: (bounds, status before, side,
// new value) -> status after.
struct StatusCase {
  double lower, upper;
  int32_t before;
  bool lower_side;
  double value;
  int32_t after;
};

TEST_F(BoundsTest, NonbasicStatusesFollowTheBoundsThatStillExist) {
  const StatusCase cases[] = {
      {2, 2, -1, true, 1, -2},          // a fixed column now rests at its upper bound
      {2, 2, -1, false, 3, -1},         // ... or at its lower bound
      {0, kInf, -1, true, -kInf, -3},   // its lower bound went, no upper: free
      {0, 5, -1, true, -1e35, -2},      // ... with an upper bound: at upper
      {-kInf, kInf, -3, true, 0, -1},   // a free column gets a lower bound
      {0, kInf, -3, true, 1, -1},       //
      {0, 5, -2, false, kInf, -1},      // its upper bound went: at lower
      {-kInf, 5, -2, false, 1e35, -3},  // ... no lower bound either: free
      {-kInf, kInf, -3, false, 4, -2},  // a free column gets an upper bound
      {0, 5, -1, true, 1, -1},          // a finite move keeps the status
      {0, 5, 0, true, 1, 0},            // a basic column stays basic
  };
  for (const StatusCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.lower << " " << c.upper << " " << c.before << " "
                                    << c.lower_side << " " << c.value);
    ModelFixture::TearDown();
    ModelFixture::SetUp();
    with_basis(one_column(c.lower, c.upper), c.before);
    const int col = 0;
    int rc = c.lower_side ? ZKmodifyLowerBounds(model, 1, &col, &c.value)
                          : ZKmodifyUpperBounds(model, 1, &col, &c.value);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(model->lp_solution->col_basis[0], c.after);
    EXPECT_EQ(model->lp_solution->basis_status, kSolStatusDataChanged);
    EXPECT_EQ(model->status, 14);
  }
}

TEST_F(BoundsTest, AChangedBoundMarksTheSolutionsAndKeepsTheSimplexWork) {
  ASSERT_EQ(lp_data(max_lp()).load(model), 0);
  solve();
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  model->mip_solution->status = kSolStatusOptimal;
  SimplexWork *work = model->simplex_work;
  ASSERT_NE(work, nullptr);
  const int col = 1;
  const double value = 0.5;
  ASSERT_EQ(ZKmodifyLowerBounds(model, 1, &col, &value), 0);
  EXPECT_EQ(model->simplex_work, work);
  EXPECT_EQ(work_bounds(work, 1).first, 0.5);
  // Only the moved column goes to the engine at the next run.
  EXPECT_EQ(work->data_changed, 0);
  EXPECT_EQ(work->moved_cols, std::vector<int32_t>{col});
  const LpSolution *sol = model->lp_solution;
  EXPECT_EQ(sol->model_status, kSolStatusDataChanged);
  EXPECT_EQ(sol->basis_status, kSolStatusDataChanged);
  EXPECT_EQ(sol->primal_status, kSolStatusUnknown);
  EXPECT_EQ(sol->method, 0);
  EXPECT_EQ(model->mip_solution->status, kSolStatusUnknown);
  // y = 1 is basic and its new lower bound 0.5 leaves the optimum where it was.
  EXPECT_EQ(solve(), kSolStatusBasicOptimal);
  EXPECT_NEAR(model->lp_solution->pobj, 11.0, 1e-9);
}

TEST_F(BoundsTest, TheWorksStatusesFollowTheBoundsToo) {
  ASSERT_EQ(lp_data(max_lp()).load(model), 0);
  solve();
  SimplexWork *work = model->simplex_work;
  ASSERT_EQ(model->lp_solution->col_basis[0], -2);
  ASSERT_EQ(work->status[0], kWorkAtUpper);
  // x loses its upper bound: it rests at its lower bound, in the solution and in the work.
  const int x = 0;
  const double none = 1e30, fixed = 0.0;
  ASSERT_EQ(ZKmodifyUpperBounds(model, 1, &x, &none), 0);
  EXPECT_EQ(model->lp_solution->col_basis[0], -1);
  EXPECT_EQ(work->status[0], kWorkAtLower);
  EXPECT_EQ(work_bounds(work, 0).second, work->infinity);
  // Fixed at 0: the work calls it fixed.
  ASSERT_EQ(ZKmodifyUpperBounds(model, 1, &x, &fixed), 0);
  EXPECT_EQ(work->status[0], kWorkFixed);
  // max 2y with y <= 4 and 3y <= 7: y = 7/3.
  EXPECT_EQ(solve(), kSolStatusBasicOptimal);
  EXPECT_NEAR(model->lp_solution->pobj, 14.0 / 3.0, 1e-9);
}

// A column whose lower bound becomes infinite while its upper bound is finite is held negated
// in the work; when its upper bound goes too, the work cannot hold it and is released.
TEST_F(BoundsTest, ColumnsAreHeldNegatedAndReleasedWhenTheyCannotBe) {
  // min x + y  s.t.  x + y >= 2,  x <= 3,  0 <= y <= 1: x = 1, y = 1, objective 2.
  LpData lp;
  lp.m = 1;
  lp.n = 2;
  lp.costs = {1, 1};
  lp.rhs = {2};
  lp.types = "G";
  lp.begins = {0, 1, 2};
  lp.values = {1, 1};
  lp.rows = {0, 0};
  lp.lower = {0, 0};
  lp.upper = {3, 1};
  ASSERT_EQ(lp.load(model), 0);
  EXPECT_EQ(solve(), kSolStatusBasicOptimal);
  // Make the objective favour y going down: y's lower bound goes; y is held negated.
  const int y = 1;
  const double minus_inf = -1e30, cost = -1.0;
  ASSERT_EQ(ZKmodifyObjective(model, 1, &y, &cost), 0);
  ASSERT_EQ(ZKmodifyLowerBounds(model, 1, &y, &minus_inf), 0);
  SimplexWork *work = model->simplex_work;
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(work->negated[1], 1);
  EXPECT_EQ(work->negated[0], 0);  // only y
  EXPECT_EQ(work_bounds(work, 1), std::make_pair(-1.0, work->infinity));
  EXPECT_EQ(simplex_cost(work, 1), 1.0);
  // min x - y  s.t.  x + y >= 2,  x <= 3,  y <= 1: y = 1, x = 1, objective 0.
  EXPECT_EQ(solve(), kSolStatusBasicOptimal);
  EXPECT_NEAR(model->lp_solution->pobj, 0.0, 1e-9);
  EXPECT_EQ(model->simplex_work, work);
  const double plus_inf = 1e30;
  ASSERT_EQ(ZKmodifyUpperBounds(model, 1, &y, &plus_inf), 0);
  EXPECT_EQ(model->simplex_work, nullptr);
  EXPECT_EQ(solve(), kSolStatusUnbounded);
}

TEST_F(BoundsTest, AReducedModelWritesItsBoundsThroughItsLink) {
  ASSERT_EQ(lp_data(max_lp()).load(model), 0);
  double source_lower[5] = {0, 0, 0, 0, 0}, source_upper[5] = {9, 9, 9, 9, 9};
  PresolveLink *link = nullptr;
  ASSERT_EQ(mem_calloc_record(&link), 0);
  ASSERT_EQ(mem_calloc_ints(&link->col_map, 1, __FILE__, __LINE__), 0);
  link->num_cols = 1;
  link->col_map[0] = 3;
  link->lower = source_lower;
  link->upper = source_upper;
  model->presolve_link = link;
  const int cols[2] = {0, 1};
  const double values[2] = {1.0, 2.0};
  ASSERT_EQ(ZKmodifyLowerBounds(model, 2, cols, values), 0);
  ASSERT_EQ(ZKmodifyUpperBounds(model, 1, cols, &values[1]), 0);
  EXPECT_EQ(source_lower[3], 1.0);
  EXPECT_EQ(source_upper[3], 2.0);
  EXPECT_EQ(source_lower[1], 0.0) << "column 1 lies beyond the link's columns";
}

}  // namespace
