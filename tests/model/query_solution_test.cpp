// Solution queries on solution records filled by hand: the vectors, statuses and basis of the
// continuous solution, the kinds of ZKgetSolution, the cut rows of a MIP search, the integer
// solution with its fixed-LP arrays, and the analysis and block records.
#include <gtest/gtest.h>

#include <vector>

#include "core/param_blocks.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/model_access.h"

namespace {

// Checks the solution getters against records whose contents the tests write themselves, so no
// solver has to run. SetUp loads the small LP, allocates the continuous record and gives each
// array its own number range, so a getter that reads the wrong array returns a recognisable value.
// MipFixture adds an integer solution on top. Output buffers are larger than needed and
// pre-filled, which shows both what a getter writes and where it stops. Tests then change a
// status, a count or the query state and check whether the getters answer or refuse.
struct QuerySolutionTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(small_lp().load(model), 0);
    ASSERT_EQ(model_alloc_lpsolution(model), 0);
    ASSERT_EQ(model_alloc_lpsolution_extra(model), 0);
    // Taken once both allocations are done, because the loops below write through it into the
    // record's arrays.
    lp = model->lp_solution;
    lp->model_status = lp->primal_status = lp->basis_status = kSolStatusBasicOptimal;
    lp->pobj = 7.5;
    for (int j = 0; j < 4; ++j) {
      lp->x[j] = 1 + j;
      lp->dj[j] = 10 + j;
      // Alternates -1 and -2, so the column basis reads -1, -2, -1, -2 and cannot be confused with
      // the row basis 0 to 3.
      lp->col_basis[j] = -1 - (j % 2);
      lp->ipm_x[j] = 100 + j;
    }
    for (int i = 0; i < 4; ++i) {
      lp->y[i] = 20 + i;
      lp->slacks[i] = 30 + i;
      lp->row_basis[i] = i;
      lp->ipm_y[i] = 200 + i;
    }
  }

  // Points into the model's record and owns nothing. A test that allocates the record again has to
  // fetch it anew.
  LpSolution *lp = nullptr;
};

// A buffer bigger than asked for, filled with a mark, to see how much a getter writes.
std::vector<double> marked(size_t size = 8) {
  // The parentheses select the constructor taking a count and a value; braces would select the
  // list constructor instead.
  return std::vector<double>(size, -99.0);
}

TEST_F(QuerySolutionTest, VectorsOfTheContinuousSolution) {
  auto x = marked(), y = marked(), s = marked(), d = marked();
  ASSERT_EQ(ZKgetPrimalSolution(model, x.data()), 0);
  ASSERT_EQ(ZKgetDualSolution(model, y.data()), 0);
  ASSERT_EQ(ZKgetSlacks(model, s.data()), 0);
  ASSERT_EQ(ZKgetReducedCosts(model, d.data()), 0);
  EXPECT_EQ(x, (std::vector<double>{1, 2, 3, 4, -99, -99, -99, -99}));
  EXPECT_EQ(y, (std::vector<double>{20, 21, 22, 23, -99, -99, -99, -99}));
  EXPECT_EQ(s[3], 33.0);
  EXPECT_EQ(d[0], 10.0);
  double objective = 0;
  ASSERT_EQ(ZKgetObjective(model, &objective), 0);
  EXPECT_EQ(objective, 7.5);
}

// The objective does not depend on the primal status, while the primal vector does and leaves its
// buffer as it was when refused.
TEST_F(QuerySolutionTest, ObjectiveAnswersWithoutPrimalValuesButTheVectorsDoNot) {
  lp->primal_status = kSolStatusNone;
  double objective = 0;
  auto x = marked();
  EXPECT_EQ(ZKgetObjective(model, &objective), 0);
  EXPECT_EQ(ZKgetPrimalSolution(model, x.data()), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(x[0], -99.0);
}

// One way of making a readable solution unreadable. The text goes into the failure messages, and
// spoil is a plain function pointer, so the lambdas in the table must not capture anything.
struct RefusalCase {
  const char *what;
  void (*spoil)(SolverModel *);
};

const RefusalCase kRefusals[] = {
    {"infeasible or unbounded",
     [](SolverModel *m) { load_lp_statuses(m, {.model = kSolStatusInfeasibleOrUnbounded}); }},
    {"no solution", [](SolverModel *m) { ZKfreeSolutionMemory(m); }},
    {"queries forbidden", [](SolverModel *m) { set_query_state(m, -1); }},
};

TEST_F(QuerySolutionTest, RefusedReadsWriteNothing) {
  for (const RefusalCase &c : kRefusals) {
    int error = 0;
    // Every case gets a fresh model, since spoil may free its record or block its queries for
    // good.
    SolverModel *m = ZKcreateModel(env, &error);
    ASSERT_EQ(small_lp().load(m), 0);
    ASSERT_EQ(model_alloc_lpsolution(m), 0);
    // The primal and basis statuses are made readable first, so that the refusals below come from
    // spoil and not from an unfilled record.
    load_lp_statuses(m, {.primal = 1, .basis = 1});
    c.spoil(m);
    auto v = marked();
    int status = -5;
    EXPECT_EQ(ZKgetPrimalSolution(m, v.data()), ZKERR_INFO_NOT_AVAILABLE) << c.what;
    EXPECT_EQ(ZKgetDualSolution(m, v.data()), ZKERR_INFO_NOT_AVAILABLE) << c.what;
    EXPECT_EQ(ZKgetSolution(m, 11, v.data()), ZKERR_INFO_NOT_AVAILABLE) << c.what;
    EXPECT_EQ(ZKgetObjective(m, v.data()), ZKERR_INFO_NOT_AVAILABLE) << c.what;
    EXPECT_EQ(v[0], -99.0) << c.what;
    // The status is checked just where no record is left or queries are forbidden. The
    // infeasible-or-unbounded case keeps its record, so it is left out here.
    if (!m->lp_solution || m->query_state < 0) {
      EXPECT_EQ(ZKgetSolutionStatus(m, &status), ZKERR_INFO_NOT_AVAILABLE) << c.what;
    }
  }
  EXPECT_EQ(ZKgetPrimalSolution(model, nullptr), ZKERR_NULL_POINTER);
  // The temporary vector lives until the whole call has finished, so its pointer is valid. A null
  // model is reported as a null pointer here, not as missing information.
  EXPECT_EQ(ZKgetPrimalSolution(nullptr, marked().data()), ZKERR_NULL_POINTER);
}

TEST_F(QuerySolutionTest, AModelWithoutColumnsGivesAnEmptyPrimalSolution) {
  int error = 0;
  SolverModel *m = ZKcreateModel(env, &error);
  LpData lp0;
  lp0.m = 1;
  lp0.rhs = {1};
  lp0.types = "L";
  ASSERT_EQ(lp0.load(m), 0);
  ASSERT_EQ(model_alloc_lpsolution(m), 0);
  load_lp_statuses(m, {.primal = 1});
  auto x = marked();
  // With no columns there is nothing to copy, which counts as success rather than as a missing
  // solution.
  EXPECT_EQ(ZKgetPrimalSolution(m, x.data()), 0);
  EXPECT_EQ(x[0], -99.0);
}

TEST_F(QuerySolutionTest, StatusAndBasis) {
  int status = 0;
  ASSERT_EQ(ZKgetSolutionStatus(model, &status), 0);
  EXPECT_EQ(status, 2);
  // A null output is accepted, so the call can serve as a test of whether a status exists.
  // ZKgetPrimalSolution refuses null instead.
  EXPECT_EQ(ZKgetSolutionStatus(model, nullptr), 0);
  std::vector<int> cols(6, 9), rows(6, 9);
  ASSERT_EQ(ZKgetBasis(model, cols.data(), rows.data()), 0);
  EXPECT_EQ(cols, (std::vector<int>{-1, -2, -1, -2, 9, 9}));
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 9, 9}));
  // Both outputs may be null, but the basis status is still checked, as the refusal after the
  // change below shows.
  EXPECT_EQ(ZKgetBasis(model, nullptr, nullptr), 0);
  lp->basis_status = kSolStatusNone;
  EXPECT_EQ(ZKgetBasis(model, nullptr, nullptr), ZKERR_INFO_NOT_AVAILABLE);
}

TEST_F(QuerySolutionTest, SolutionKinds) {
  auto v = marked();
  // Kind 12 reads the duals, so v[1] is y[1] = 21. Kinds 15 and 16 read ipm_x and ipm_y, which
  // start at 100 and 200, and need ipm_status to be set.
  ASSERT_EQ(ZKgetSolution(model, 12, v.data()), 0);
  EXPECT_EQ(v[1], 21.0);
  // No interior-point solution yet.
  EXPECT_EQ(ZKgetSolution(model, 15, v.data()), ZKERR_INFO_NOT_AVAILABLE);
  lp->ipm_status = kSolStatusOptimal;
  ASSERT_EQ(ZKgetSolution(model, 15, v.data()), 0);
  EXPECT_EQ(v[2], 102.0);
  ASSERT_EQ(ZKgetSolution(model, 16, v.data()), 0);
  EXPECT_EQ(v[0], 200.0);
  auto untouched = marked();
  // Kind 20 returns success here without writing anything, so a return of 0 alone does not prove
  // that the buffer was filled.
  EXPECT_EQ(ZKgetSolution(model, 20, untouched.data()), 0);
  EXPECT_EQ(untouched[0], -99.0);
  // Asking for the barrier solution makes the main values the interior-point ones.
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_IPMSOL, 1), 0);
  // With this parameter on, kind 11 is refused and kind 15 reads the main array: v[2] is x[2] = 3,
  // where it was ipm_x[2] = 102 before.
  EXPECT_EQ(ZKgetSolution(model, 11, v.data()), ZKERR_INFO_NOT_AVAILABLE);
  ASSERT_EQ(ZKgetSolution(model, 15, v.data()), 0);
  EXPECT_EQ(v[2], 3.0);
}

TEST_F(QuerySolutionTest, QuadraticModelsReadTheMainValuesAsInteriorPoint) {
  // One declared quadratic entry is enough to switch the source: kind 18 returns dj[0] = 10
  // although ipm_status was never set in this test.
  set_declared_counts(model, {.qc_nz = 1});
  auto v = marked();
  ASSERT_EQ(ZKgetSolution(model, 18, v.data()), 0);
  EXPECT_EQ(v[0], 10.0);
  set_declared_counts(model, {.qc_nz = 0});
}

TEST_F(QuerySolutionTest, ConicReducedCostsAreZeroWithoutCones) {
  // The fixture's reduced costs start at 10, so the four zeros are written by the getter and not
  // copied from the record.
  auto d = marked();
  ASSERT_EQ(ZKgetReducedCostsCone(model, d.data()), 0);
  EXPECT_EQ(d, (std::vector<double>{0, 0, 0, 0, -99, -99, -99, -99}));
}

TEST_F(QuerySolutionTest, CutRowsFollowOnlyWhileAppended) {
  // A MIP search ran on the 4-row model and its pool holds 2 cuts.
  set_running_solve(model, RunningSolve::kMip, true);
  model->cut_pool->count = 2;
  model->cut_pool->capacity = 10;
  // The record is allocated again now that the pool holds its cuts, because the reads below reach
  // index 5. The old lp no longer applies, so it is fetched again and its statuses are set once
  // more.
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  lp = model->lp_solution;
  lp->primal_status = lp->basis_status = 1;
  auto y = marked(), s = marked(), k13 = marked();
  ASSERT_EQ(ZKgetDualSolution(model, y.data()), 0);
  ASSERT_EQ(ZKgetSolution(model, 13, k13.data()), 0);
  EXPECT_EQ(y[4], -99.0) << "the caller sized the duals by the 4 rows";
  EXPECT_EQ(k13[4], -99.0);
  // With the cuts marked as appended, the duals and kind 13 cover 4 + 2 = 6 rows, indexes 0 to 5.
  // ZKgetSlacks still stops after the 4 model rows. The cut values were never set here, so the
  // checks ask just whether the mark was overwritten.
  set_declared_counts(model, {.cuts_appended = 1});
  ASSERT_EQ(ZKgetDualSolution(model, y.data()), 0);
  ASSERT_EQ(ZKgetSlacks(model, s.data()), 0);
  ASSERT_EQ(ZKgetSolution(model, 13, k13.data()), 0);
  EXPECT_NE(y[5], -99.0);
  EXPECT_EQ(y[6], -99.0);
  EXPECT_EQ(s[4], -99.0);
  EXPECT_NE(k13[5], -99.0);
  set_declared_counts(model, {.cuts_appended = 0});
}

struct MipFixture : QuerySolutionTest {
  void SetUp() override {
    QuerySolutionTest::SetUp();
    ASSERT_EQ(model_alloc_mipsolution(model), 0);
    mip = model->mip_solution;
    mip->status = kSolStatusOptimal;
    mip->obj = 3.25;
    // The integer solution is 0, 1, 2, 3, which the slack test multiplies with the matrix.
    for (int j = 0; j < 4; ++j) mip->x[j] = j;
  }
  // Fills the fixed-LP arrays as a solve of the fixed LP would.
  void fill_fixed_lp() {
    mip->y = static_cast<double *>(std::calloc(4, sizeof(double)));
    mip->dj = static_cast<double *>(std::calloc(4, sizeof(double)));
    mip->col_basis = static_cast<int32_t *>(std::calloc(4, sizeof(int32_t)));
    mip->row_basis = static_cast<int32_t *>(std::calloc(4, sizeof(int32_t)));
    mip->y[1] = 5;
    mip->dj[2] = 6;
    mip->col_basis[3] = -2;
  }
  MipSolution *mip = nullptr;
};

TEST_F(MipFixture, StatusRules) {
  int status = 0;
  mip->num_solutions = 3;
  ASSERT_EQ(ZKgetMIPSolutionStatus(model, &status), 0);
  EXPECT_EQ(status, 5);
  // Once alt_flag is set, the answer comes from alt_status, although status and num_solutions are
  // unchanged.
  mip->alt_flag = 1;
  mip->alt_status = 3;
  ASSERT_EQ(ZKgetMIPSolutionStatus(model, &status), 0);
  EXPECT_EQ(status, 3);
  // This releases the record that mip points to, so mip must not be used after it.
  ZKfreeMIPSolutionMemory(model);
  EXPECT_EQ(ZKgetMIPSolutionStatus(model, &status), ZKERR_INFO_NOT_AVAILABLE);
}

TEST_F(MipFixture, PrimalSolutionNeedsAReadableStatus) {
  double objective = 0;
  auto x = marked();
  ASSERT_EQ(ZKgetMIPSolution(model, &objective, x.data()), 0);
  EXPECT_EQ(objective, 3.25);
  EXPECT_EQ(x[3], 3.0);
  EXPECT_EQ(x[4], -99.0);
  // A null buffer is accepted while the status is readable, but the status is still checked, so
  // the same call fails once it is unknown.
  EXPECT_EQ(ZKgetMIPPrimalSolution(model, nullptr), 0);
  mip->status = kSolStatusUnknown;
  EXPECT_EQ(ZKgetMIPPrimalSolution(model, nullptr), ZKERR_INFO_NOT_AVAILABLE);
}

// Right-hand side minus activity at the integer solution's values (0, 1, 2, 3), free rows too.
TEST_F(MipFixture, SlacksAreTheRowResidualsOfTheIntegerSolution) {
  auto s = marked();
  ASSERT_EQ(ZKgetMIPSlacks(model, s.data()), 0);
  // r0: 1 - (0 - 1) = 2. r1: 2 - (2 * 0 + 0.5 * 3) = 0.5. r2: 3 - 3 * 1 = 0. r3, the free row: 0 -
  // 5 * 3 = -15.
  EXPECT_EQ(std::vector<double>(s.begin(), s.begin() + 4), (std::vector<double>{2, 0.5, 0, -15}));
  EXPECT_EQ(s[4], -99.0);
  EXPECT_EQ(ZKgetMIPSlacks(model, nullptr), ZKERR_NULL_POINTER);
  mip->status = kSolStatusInfeasible;
  EXPECT_EQ(ZKgetMIPSlacks(model, s.data()), ZKERR_INFO_NOT_AVAILABLE);
}

// When the arrays are already there the getters copy them, so the hand-set 5, 6 and -2 come back
// unchanged.
TEST_F(MipFixture, FixedLpArraysAreCopiedOnceMade) {
  fill_fixed_lp();
  auto y = marked(), d = marked();
  std::vector<int> cols(4), rows(4);
  ASSERT_EQ(ZKgetMIPDualSolution(model, y.data()), 0);
  ASSERT_EQ(ZKgetMIPReducedCosts(model, d.data()), 0);
  ASSERT_EQ(ZKgetMIPBasis(model, cols.data(), nullptr), 0);
  EXPECT_EQ(y[1], 5.0);
  EXPECT_EQ(d[2], 6.0);
  EXPECT_EQ(cols[3], -2);
  // At least one output is required here, whereas ZKgetBasis accepts two nulls.
  EXPECT_EQ(ZKgetMIPBasis(model, nullptr, nullptr), ZKERR_NULL_POINTER);
}

TEST_F(MipFixture, AFixedLpThatCannotBeSolvedDropsItsArrays) {
  auto y = marked();
  // Only some arrays exist: the rest are made, and all are dropped when the solve fails.
  mip->dj = static_cast<double *>(std::calloc(4, sizeof(double)));
  // The missing y makes the getter attempt the fixed LP. When that fails, even the dj that existed
  // beforehand is dropped and the caller's buffer stays untouched, so no half-filled set of arrays
  // can be read later.
  EXPECT_EQ(ZKgetMIPDualSolution(model, y.data()), ZKERR_NUMERIC_INSTABILITY);
  EXPECT_EQ(y[0], -99.0);
  EXPECT_EQ(mip->dj, nullptr);
  EXPECT_EQ(mip->y, nullptr);
  EXPECT_EQ(mip->row_basis, nullptr);
  // Without a usable integer solution there is nothing to fix, so the status refuses the call and
  // the numeric error does not appear.
  mip->status = kSolStatusInfeasible;
  EXPECT_EQ(ZKgetMIPReducedCosts(model, y.data()), ZKERR_INFO_NOT_AVAILABLE);
}

TEST_F(QuerySolutionTest, InfeasibleAndUnboundedSetsAndBlocks) {
  // The outputs are sized exactly for the record filled below: two rows and one bound.
  int suf_rows = 0, nec_rows = 0, suf_cols = 0, nec_cols = 0, rows[2], cols[1], types[1];
  EXPECT_EQ(ZKgetIIS(model, &suf_rows, &nec_rows, rows, &suf_cols, &nec_cols, cols, types),
            ZKERR_INFO_NOT_AVAILABLE);
  ASSERT_EQ(model_alloc_iis(model), 0);
  IisResult *iis = model->iis_result;
  iis->num_iis_rows = 2;
  iis->num_suf_rows = 1;
  iis->rows[0] = 3;
  iis->rows[1] = 1;
  iis->num_iis_bnds = 1;
  iis->bnd_cols[0] = 2;
  iis->bnd_types[0] = -1;
  ASSERT_EQ(ZKgetIIS(model, &suf_rows, &nec_rows, rows, &suf_cols, &nec_cols, cols, types), 0);
  // The "necessary" outputs return the full counts, num_iis_rows = 2 and num_iis_bnds = 1, and not
  // the remainder after the sufficient ones. The row order is kept as stored, 3 before 1.
  EXPECT_EQ(nec_rows, 2);
  EXPECT_EQ(suf_rows, 1);
  EXPECT_EQ(rows[1], 1);
  EXPECT_EQ(nec_cols, 1);
  EXPECT_EQ(suf_cols, 0);
  EXPECT_EQ(cols[0], 2);
  EXPECT_EQ(types[0], -1);

  // The unbounded set has its own record, so filling the infeasible one does not make it
  // available.
  EXPECT_EQ(ZKgetIUS(model, &suf_cols, &nec_cols, cols), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKgetBlockStructure(model, nullptr, nullptr, nullptr, nullptr),
            ZKERR_INFO_NOT_AVAILABLE);
  ASSERT_EQ(model_alloc_blockstruct(&model->block_structure, 4, 4), 0);
  model->block_structure->num_blocks = 2;
  model->block_structure->col_block[3] = 1;
  int blocks = 0, col_block[4], type = -1;
  // Outputs can be skipped with null here as well; the row blocks are not asked for.
  ASSERT_EQ(ZKgetBlockStructure(model, &blocks, nullptr, col_block, &type), 0);
  EXPECT_EQ(blocks, 2);
  EXPECT_EQ(col_block[3], 1);
}

}  // namespace
