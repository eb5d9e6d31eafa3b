// The result records of a model: sizes, capacities and fresh values of the continuous, integer
// and global solutions and of the analysis records, and what a refused allocation leaves.
#include <gtest/gtest.h>

#include <cstdlib>

#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "tests/support/model_access.h"
#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

// Works on a model that holds no data: a test declares row and column counts, calls an alloc,
// resize or reset function, and reads the record hanging off the model. Tests rarely free a record
// themselves. They free it midway only where the next step must start without one, and TearDown
// deletes nothing but the environment.
struct RecordTest : ::testing::Test {
  void SetUp() override {
    int error = -1;
    env = ZKcreateEnv(&error, nullptr);
    model = ZKcreateModel(env, &error);
    ASSERT_NE(model, nullptr);
  }
  void TearDown() override { ZKdeleteEnv(&env); }

  // Changes the declared counts alone; a record follows when the test next calls an alloc or
  // resize function. Counts not named here keep their value, which is how a row capacity of 8 or a
  // cone declared separately still applies afterwards.
  void resize(int rows, int cols) { set_declared_counts(model, {.rows = rows, .cols = cols}); }

  SolverEnv *env = nullptr;
  SolverModel *model = nullptr;
};

// The five cases fit this rule: take the free pool slots (capacity minus cuts), cap them at the
// larger of 1000 and the cut count, and give at least 100. So 50 - 10 = 40 is raised to 100, 2000
// - 500 = 1500 is capped at 1000, and 20000 - 5000 = 15000 is capped at 5000.
TEST(LpSolutionSpareRows, CutRoomFollowsTheRule) {
  const struct {
    int cuts, capacity, spare;
  } cases[] = {
      {10, 50, 100}, {500, 2000, 1000}, {5000, 20000, 5000}, {990, 1040, 100}, {0, 5000, 1000},
  };
  for (const auto &c : cases)
    EXPECT_EQ(lpsolution_spare_rows(c.cuts, c.capacity), c.spare)
        << c.cuts << " cuts of " << c.capacity;
}

TEST_F(RecordTest, FreshContinuousSolution) {
  resize(3, 4);
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  const LpSolution &s = *model->lp_solution;
  EXPECT_EQ(s.rows_held, 3);
  EXPECT_EQ(s.row_capacity, 3);
  EXPECT_EQ(s.cols_held, 4);
  EXPECT_EQ(s.col_capacity, 4);
  // Slacks and y share one block, as do dj and x. The second array starts one capacity after the
  // first, 3 rows or 4 columns here, so a change of capacity moves it even if the block stays put.
  EXPECT_EQ(s.y, s.slacks + 3);
  EXPECT_EQ(s.x, s.dj + 4);
  // The barrier's pairs wait for a barrier run.
  EXPECT_EQ(s.ipm_slacks, nullptr);
  EXPECT_EQ(s.ipm_dj, nullptr);
  EXPECT_EQ(s.cone_values, nullptr);
  // The statuses do not share one starting value: model and stat status begin at 12, the primal,
  // basis and barrier ones at 13.
  EXPECT_EQ(s.model_status, 12);
  EXPECT_EQ(s.primal_status, 13);
  EXPECT_EQ(s.basis_status, 13);
  EXPECT_EQ(s.ipm_status, 13);
  EXPECT_EQ(s.stat_status, 12);
  EXPECT_EQ(s.x[3], 0.0);
}

TEST_F(RecordTest, NoRowsOrNoColumnsMeansNoSuchArrays) {
  resize(0, 2);
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  EXPECT_EQ(model->lp_solution->row_basis, nullptr);
  EXPECT_EQ(model->lp_solution->slacks, nullptr);
  EXPECT_NE(model->lp_solution->x, nullptr);
  // An alloc call reuses a record that is already there, so without this free the second half
  // could still find the column arrays made for two columns.
  model_free_lpsolution(&model->lp_solution);
  resize(2, 0);
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  EXPECT_EQ(model->lp_solution->col_basis, nullptr);
  EXPECT_EQ(model->lp_solution->x, nullptr);
  EXPECT_NE(model->lp_solution->y, nullptr);
}

TEST_F(RecordTest, ResizeKeepsValuesAndCapacity) {
  resize(3, 2);
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  ASSERT_EQ(model_alloc_lpsolution_extra(model), 0);
  LpSolution *s = model->lp_solution;
  s->y[2] = 7.0;
  s->slacks[1] = 5.0;
  s->x[1] = 3.0;
  s->primal_status = 1;
  resize(1, 2);  // fewer rows: capacity stays, only the count changes
  ASSERT_EQ(model_resize_lpsolution(model), 0);
  EXPECT_EQ(s->row_capacity, 3);
  EXPECT_EQ(s->rows_held, 1);
  // A resize, even one that allocates nothing, sets the primal status to 12, not to the 13 of a
  // fresh record.
  EXPECT_EQ(s->primal_status, 12);
  set_declared_counts(model, {.row_capacity = 8});  // growth takes the model's room when larger
  resize(5, 6);
  // Five rows exceed the capacity of 3, so the rows grow to the larger of 5 and the model's room
  // of 8. The columns have no such room declared and grow to exactly 6.
  ASSERT_EQ(model_resize_lpsolution(model), 0);
  // The record itself stays at its address, so a pointer to it survives a resize; pointers to its
  // arrays need not.
  EXPECT_EQ(model->lp_solution, s);
  EXPECT_EQ(s->row_capacity, 8);
  EXPECT_EQ(s->rows_held, 5);
  EXPECT_EQ(s->slacks[0], 0.0);
  EXPECT_EQ(s->x[1], 3.0);
  EXPECT_EQ(s->y, s->slacks + 8);
  EXPECT_EQ(s->cols_held, 6);
  EXPECT_EQ(s->col_capacity, 6);
  EXPECT_EQ(s->x, s->dj + 6);
  // The barrier's column pair was made before the growth, so it is regrown together with the main
  // pair and follows the same capacity.
  EXPECT_EQ(s->ipm_x, s->ipm_dj + 6);
  EXPECT_EQ(s->x[5], 0.0);
}

// Growing from 2 to 4 rows shifts y inside the shared block: y[1] sat in slot 2 + 1 = 3 and
// belongs in slot 4 + 1 = 5. Copying the old block as one run would leave the 4.0 in slacks[3], so
// the two halves have to be carried over separately.
TEST_F(RecordTest, GrowthKeepsTheKeptRowValues) {
  resize(2, 1);
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  model->lp_solution->y[1] = 4.0;
  model->lp_solution->slacks[0] = -1.0;
  resize(4, 1);
  ASSERT_EQ(model_resize_lpsolution(model), 0);
  EXPECT_EQ(model->lp_solution->y[1], 4.0);
  EXPECT_EQ(model->lp_solution->slacks[0], -1.0);
  EXPECT_EQ(model->lp_solution->y[3], 0.0);
}

TEST_F(RecordTest, CutRowsGetRoomWhileAMipSearchRuns) {
  resize(10, 3);
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  set_running_solve(model, RunningSolve::kMip, true);
  model->cut_pool->count = 10;
  model->cut_pool->capacity = 50;
  // While the search runs, the pool's cuts count as rows: 10 + 10 = 20. The capacity adds the
  // spare room for 10 cuts of 50, which is 100. Once the search is marked as ended the count falls
  // back to 10, although the pool still holds its cuts.
  EXPECT_EQ(lpsolution_row_count(model), 20);
  ASSERT_EQ(model_resize_lpsolution(model), 0);
  EXPECT_EQ(model->lp_solution->row_capacity, 20 + 100);
  set_running_solve(model, RunningSolve::kMip, false);
  EXPECT_EQ(lpsolution_row_count(model), 10);
}

// Room for the cuts a separation round may add is made before the round, keeping every row
// value, cut rows included; afterwards adding those cuts regrows nothing.
TEST_F(RecordTest, ReservedCutRowsKeepEveryValueAndStayInPlace) {
  resize(2, 1);
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  set_running_solve(model, RunningSolve::kMip, true);
  model->cut_pool->count = 1;
  model->cut_pool->capacity = 10;
  ASSERT_EQ(model_resize_lpsolution(model), 0);
  LpSolution *s = model->lp_solution;
  s->slacks[2] = 7.0;  // the row of the pool's cut
  s->y[1] = -2.0;
  const int before = s->row_capacity;
  // The argument counts cut rows, not all rows: the model's own 2 rows are added on top, which
  // gives 2 + before + 40.
  ASSERT_EQ(model_reserve_lpsolution_rows(model, before + 40), 0);
  EXPECT_EQ(s->row_capacity, 2 + before + 40);
  EXPECT_EQ(s->slacks[2], 7.0);
  EXPECT_EQ(s->y[1], -2.0);
  EXPECT_EQ(s->y, s->slacks + s->row_capacity);
  const double *slacks = s->slacks;
  // Five cut rows need 7 rows in all, far below the capacity, so even the raw array pointer has to
  // stay valid.
  ASSERT_EQ(model_reserve_lpsolution_rows(model, 5), 0);
  EXPECT_EQ(s->slacks, slacks) << "enough room: nothing moves";
  set_running_solve(model, RunningSolve::kMip, false);
}

TEST_F(RecordTest, ConeValuesComeWithCones) {
  resize(1, 3);
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  EXPECT_EQ(model->lp_solution->cone_values, nullptr);
  set_declared_counts(model, {.cones = 1});
  // The column count has not changed, so it is the declared cone alone that makes the resize add
  // this array, with one zeroed entry per column.
  ASSERT_EQ(model_resize_lpsolution(model), 0);
  ASSERT_NE(model->lp_solution->cone_values, nullptr);
  EXPECT_EQ(model->lp_solution->cone_values[2], 0.0);
}

TEST_F(RecordTest, BarrierPairsAreMadeOnlyWhenMissing) {
  resize(2, 0);
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  LpSolution *s = model->lp_solution;
  EXPECT_EQ(s->ipm_slacks, nullptr);
  ASSERT_EQ(model_alloc_lpsolution_extra(model), 0);
  ASSERT_NE(s->ipm_slacks, nullptr);
  EXPECT_EQ(s->ipm_y, s->ipm_slacks + 2);
  double *second_rows = s->ipm_slacks;
  // A marker: whether the 1 survives the next call tells if that call reset the barrier status or
  // returned early. With no columns the column pair is still null, so the status goes back to 13
  // although the row pair is kept. Further down both pairs exist and the 1 stays.
  s->ipm_status = 1;
  ASSERT_EQ(model_alloc_lpsolution_extra(model), 0);
  EXPECT_EQ(s->ipm_slacks, second_rows);  // kept, not remade
  EXPECT_EQ(s->ipm_status, 13);
  resize(2, 3);  // growing columns remakes only the pairs that exist
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  EXPECT_EQ(s->ipm_dj, nullptr);
  ASSERT_EQ(model_alloc_lpsolution_extra(model), 0);
  ASSERT_NE(s->ipm_dj, nullptr);
  EXPECT_EQ(s->ipm_x, s->ipm_dj + 3);
  s->ipm_status = 1;
  double *second_cols = s->ipm_dj;
  ASSERT_EQ(model_alloc_lpsolution_extra(model), 0);  // already there: nothing happens
  EXPECT_EQ(s->ipm_dj, second_cols);
  EXPECT_EQ(s->ipm_status, 1);
  // Without a record the extra allocation succeeds and creates nothing, so the caller must have
  // made the record first.
  model_free_lpsolution(&model->lp_solution);
  EXPECT_EQ(model_alloc_lpsolution_extra(model), 0);
  EXPECT_EQ(model->lp_solution, nullptr);
}

TEST_F(RecordTest, BarrierRowsAppearForRowsAddedLater) {
  resize(0, 2);
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  ASSERT_EQ(model_alloc_lpsolution_extra(model), 0);
  resize(3, 2);
  ASSERT_EQ(model_resize_lpsolution(model), 0);
  LpSolution *s = model->lp_solution;
  ASSERT_NE(s->ipm_dj, nullptr);
  // A resize regrows barrier pairs that exist but does not create a missing one. After rows are
  // added to a model that had none, the extra allocation has to be called again before ipm_slacks
  // or ipm_y is used.
  EXPECT_EQ(s->ipm_slacks, nullptr);
  ASSERT_EQ(model_alloc_lpsolution_extra(model), 0);
  ASSERT_NE(s->ipm_y, nullptr);
  EXPECT_EQ(s->ipm_y, s->ipm_slacks + s->row_capacity);
  EXPECT_EQ(s->ipm_y[2], 0.0);
}

TEST_F(RecordTest, RefusedAllocationFreesTheWholeRecord) {
  resize(3, 3);
  // Refuses a later allocation on each pass, so the failure strikes at different depths of the
  // build. When nth exceeds the number of allocations the call succeeds, and the record is freed
  // so that the next pass again starts from nothing.
  for (int nth = 1; nth <= 8; ++nth) {
    RefusingHeap refuse(nth);
    int rc = model_alloc_lpsolution(model);
    if (rc == 0) {
      model_free_lpsolution(&model->lp_solution);
      continue;
    }
    EXPECT_EQ(rc, ZKERR_OUT_OF_MEMORY);
    EXPECT_EQ(model->lp_solution, nullptr);
  }
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  resize(30, 30);
  // Set up after the good allocation, so it hits the growth alone, at its second request. A failed
  // resize takes the old record and its values with it; callers must read model->lp_solution again
  // and not use a saved pointer.
  RefusingHeap refuse(2);
  EXPECT_EQ(model_resize_lpsolution(model), ZKERR_OUT_OF_MEMORY);
  EXPECT_EQ(model->lp_solution, nullptr);
}

TEST_F(RecordTest, FreshMipSolutionBoundFollowsTheSense) {
  resize(2, 3);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_OBJSENSE, -1), 0);
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  const MipSolution &s = *model->mip_solution;
  // The bound starts at the far end for the sense, +1e30 for -1 and -1e30 for 1, so that a real
  // bound can only tighten it.
  EXPECT_EQ(s.best_bound, 1e30);
  EXPECT_EQ(s.status, 12);
  EXPECT_EQ(s.last_branch_status, -1);
  EXPECT_EQ(s.time_to_stop, -1.0);
  EXPECT_EQ(s.x[2], 0.0);
  model_free_mipsolution(&model->mip_solution);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_OBJSENSE, 1), 0);
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  EXPECT_EQ(model->mip_solution->best_bound, -1e30);
}

TEST_F(RecordTest, MipResetDropsTheFixedLpArraysAndKeepsValues) {
  resize(2, 2);
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  MipSolution *s = model->mip_solution;
  s->x[1] = 9.0;
  s->status = 1;
  s->best_bound = 4.0;
  // The test makes these two arrays by hand and leaves dj null, so the reset meets a partly filled
  // set.
  ASSERT_EQ(mem_calloc_doubles(&s->y, 2, __FILE__, __LINE__), 0);
  ASSERT_EQ(mem_calloc_ints(&s->row_basis, 2, __FILE__, __LINE__), 0);
  resize(2, 4);
  ASSERT_EQ(model_reset_mipsolution(model), 0);  // also without the reduced costs
  EXPECT_EQ(s->dj, nullptr);
  EXPECT_EQ(s->y, nullptr);
  EXPECT_EQ(s->row_basis, nullptr);
  EXPECT_EQ(s->x[1], 9.0);
  EXPECT_EQ(s->x[3], 0.0);
  EXPECT_EQ(s->status, 12);
  EXPECT_EQ(s->best_bound, 4.0);  // only a new allocation presets the bound
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  EXPECT_EQ(s->best_bound, -1e30);
}

// Resizing creates the record when there is none, with status 12. On an existing record it keeps
// the status, unlike the continuous resize and the integer reset; an alloc call is what puts it
// back to 12.
TEST_F(RecordTest, GlobalSolutionResizeKeepsItsStatus) {
  resize(0, 2);
  ASSERT_EQ(model_resize_gopsolution(model), 0);
  GopSolution *s = model->gop_solution;
  EXPECT_EQ(s->status, 12);
  s->status = 1;
  s->x[1] = 2.0;
  resize(0, 5);
  ASSERT_EQ(model_resize_gopsolution(model), 0);
  EXPECT_EQ(s->status, 1);
  EXPECT_EQ(s->x[1], 2.0);
  EXPECT_EQ(s->x[4], 0.0);
  ASSERT_EQ(model_alloc_gopsolution(model), 0);
  EXPECT_EQ(s->status, 12);
}

TEST_F(RecordTest, AnalysisRecordsStartFresh) {
  resize(3, 4);
  ASSERT_EQ(model_alloc_blockstruct(&model->block_structure, 3, 4), 0);
  BlockStructure *b = model->block_structure;
  EXPECT_STREQ(b->title, "NO_TITLE");
  EXPECT_STREQ(b->folder, "");
  EXPECT_EQ(b->type, 1);
  EXPECT_EQ(b->num_blocks, 0);
  b->index_map[6] = 1;  // columns + rows entries
  // Builds a nested list whose entry 0 is null and entry 1 holds three ints, so replacing the
  // record has to cope with both kinds.
  ASSERT_EQ(mem_calloc_ptrs(&b->block_lists[0], 2, __FILE__, __LINE__), 0);
  b->num_blocks = 2;
  ASSERT_EQ(mem_calloc_ints(&b->block_lists[0][1], 3, __FILE__, __LINE__), 0);
  ASSERT_EQ(model_alloc_blockstruct(&model->block_structure, 3, 4), 0);  // replaces it

  ASSERT_EQ(model_alloc_iis(model), 0);
  EXPECT_EQ(model->iis_result->num_iis_rows, 0);
  // Writes to the last row and last column slot, so an array sized by the wrong dimension shows up
  // under a memory checker.
  model->iis_result->rows[2] = 1;
  model->iis_result->bnd_types[3] = -1;
  ASSERT_EQ(model_alloc_ius(model), 0);
  EXPECT_EQ(model->ius_result->kind, 551);
  EXPECT_EQ(model->ius_result->num_suf_cols, 0);
  model->ius_result->cols[3] = 1;
  ASSERT_EQ(model_alloc_javahandles(model), 0);
  EXPECT_EQ(model->java_handles->slots[11], nullptr);

  // An earlier result still exists here. The refused third request leaves the pointer null, so the
  // old result is lost too.
  RefusingHeap refuse(3);
  EXPECT_EQ(model_alloc_iis(model), ZKERR_OUT_OF_MEMORY);
  EXPECT_EQ(model->iis_result, nullptr);
}

// It takes the address of the pointer so that it can clear it. A second call on the emptied
// pointer also returns 0, so cleanup paths may overlap.
TEST(MemFreeAndNull, FreesOnceAndEmptiesThePointer) {
  int *p = static_cast<int *>(std::malloc(4));
  EXPECT_EQ(mem_free_and_null(&p), 0);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(mem_free_and_null(&p), 0);
}

}  // namespace
