// Release of a model's derived data: the freeing exports called twice, the child model leaving
// the environment's list, name tables built again after release, name data, and the compaction
// of quadratic terms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/hashtabl.h"
#include "core/sparse_matrix.h"
#include "ext/barrier/barrier.h"
#include "model/external_solver.h"
#include "model/model_free.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "simplex/simplex_patch.h"
#include "simplex/simplex_work.h"
#include "tests/support/model_access.h"
#include "tests/support/model_builder.h"
#include "zunka.h"

namespace {

// A test starts with one environment that lists one model. TearDown deletes only the environment,
// which takes the models still on its list with it, so a test must leave the list intact even
// after releasing parts of the model by hand.
struct FreeTest : ::testing::Test {
  void SetUp() override {
    int error = -1;
    env = ZKcreateEnv(&error, nullptr);
    model = ZKcreateModel(env, &error);
    ASSERT_NE(model, nullptr);
  }
  void TearDown() override { ZKdeleteEnv(&env); }

  int listed() const {
    int count = 0;
    for (const ModelListNode *node = env->model_list; node; node = node->next) ++count;
    return count;
  }

  // Gives the model every kind of solver work a solve leaves behind.
  void add_solver_work() {
    int error = -1;
    // The child is created in the same environment and so gets its own node in the list; after
    // this helper `listed()` gives 2. The link back to the parent is set by hand.
    model->child_model = ZKcreateModel(env, &error);
    model->child_model->parent_model = model;
    model_attach_simplex_work(model, new SimplexWork{}, &kSimplexWorkHooks);
    model_attach_presolve_stack(model, static_cast<PresolveStack *>(std::malloc(32)),
                                [](PresolveStack *stack) { std::free(stack); });
    BRT_maketask(env->barrier_env, 1, 1, &model->barrier_task);
    model->rowwise_matrix1 = lmatrix_create(2, 2, 4);
    model->rowwise_matrix3 = lmatrix_create(2, 2, 4);
    ASSERT_EQ(mem_calloc_ints(&model->col_cursor, 6, __FILE__, __LINE__), 0);
    // `row_nz_count` points at the fourth int of the block owned by `col_cursor`. It must never be
    // freed by itself, and it has to be cleared together with its owner or it would dangle.
    model->row_nz_count = model->col_cursor + 3;
  }

  // Creates the table and stores the single name "x1" with value 0. A failed ASSERT leaves only
  // this helper, not the calling test, and the built flag is then not set because it is written
  // last.
  void build_name_table(NameHashTable *table, int32_t *built) {
    ASSERT_EQ(hashtabl_create(table, &table->names, &table->text, 4), 0);
    ASSERT_EQ(hashtabl_insert(table, "x1", 0, &table->names, &table->text), 0);
    if (built) *built = 1;
  }

  SolverEnv *env = nullptr;
  SolverModel *model = nullptr;
};

TEST_F(FreeTest, SolverMemoryGoesAndTheChildLeavesTheList) {
  add_solver_work();
  build_name_table(&model->con_hash, &model->con_hash_built);
  EXPECT_EQ(listed(), 2);
  ZKfreeSolverMemory(model);
  EXPECT_EQ(model->child_model, nullptr);
  EXPECT_EQ(listed(), 1);
  // New models go to the head of the list, so the child stood in front of its parent. Its removal
  // has to move the list head, not just unlink an inner node.
  EXPECT_EQ(env->model_list->model, model);
  EXPECT_EQ(model->simplex_work, nullptr);
  EXPECT_EQ(model->presolve_stack, nullptr);
  EXPECT_EQ(model->barrier_task, nullptr);
  EXPECT_EQ(model->rowwise_matrix1, nullptr);
  EXPECT_EQ(model->rowwise_matrix3, nullptr);
  EXPECT_EQ(model->col_cursor, nullptr);
  EXPECT_EQ(model->row_nz_count, nullptr);
  EXPECT_EQ(model->con_hash_built, 0);
  EXPECT_EQ(model->con_hash.names, nullptr);
  // The second call finds the pointers already null. It must not take the remaining model off the
  // list.
  ZKfreeSolverMemory(model);
  EXPECT_EQ(listed(), 1);
}

TEST_F(FreeTest, EveryFreeingExportTwiceIsHarmless) {
  // The counts are declared before the three solution records are allocated, because the
  // allocators receive nothing but the model.
  set_declared_counts(model, {.rows = 2, .cols = 2});
  add_solver_work();
  build_name_table(&model->var_hash, &model->var_hash_built);
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  ASSERT_EQ(model_alloc_gopsolution(model), 0);
  using Export = void (*)(SolverModel *);
  const Export exports[] = {ZKfreeSolverMemory, ZKfreeSolutionMemory, ZKfreeMIPSolutionMemory,
                            ZKfreeGOPSolutionMemory, ZKfreeHashMemory};
  // Five exports run three times each: once with data to release, once with nothing left, and once
  // without a model. As they share one model, the later exports also run after the earlier ones
  // have released their part.
  for (Export free_memory : exports) {
    free_memory(model);
    free_memory(model);
    free_memory(nullptr);
  }
  EXPECT_EQ(model->lp_solution, nullptr);
  EXPECT_EQ(model->mip_solution, nullptr);
  EXPECT_EQ(model->gop_solution, nullptr);
  EXPECT_EQ(model->var_hash_built, 0);
  EXPECT_EQ(model->status, 13);  // the model data stay as they were
}

TEST_F(FreeTest, ReleasedNameTableCanBeBuiltAgain) {
  build_name_table(&model->var_hash, &model->var_hash_built);
  ZKfreeHashMemory(model);
  // A released table must look like the one in a new model, whose cursor is also -1. A leftover
  // count or cursor would refer to nodes that are gone once the table is created again.
  EXPECT_EQ(model->var_hash.num_names, 0);
  EXPECT_EQ(model->var_hash.cursor_node, -1);
  build_name_table(&model->var_hash, &model->var_hash_built);
  // The stored value is 0, so the variable starts at -1 to show that the lookup really wrote it.
  int32_t value = -1;
  EXPECT_EQ(hashtabl_find(&model->var_hash, "x1", &value), 0);
  EXPECT_EQ(value, 0);
}

// The counter lives outside the fixture because the callback is a plain function without a user
// data argument. A test that uses it has to reset it first.
int delete_calls = 0;
void count_delete_task(void **task, ExternalSolverTable *) {
  ++delete_calls;
  *task = nullptr;
}

TEST_F(FreeTest, ExternalTaskGoesThroughTheTableThatMadeIt) {
  ASSERT_EQ(mem_calloc_record(&env->ext_solver), 0);
  env->ext_solver->delete_task = count_delete_task;
  int task = 0;
  // The task is the address of a local int, so it may only go to the table's `delete_task`;
  // releasing it with an ordinary free would corrupt memory. On the second release the slot is
  // null and the count stays at 1.
  model->ext_solver_task = &task;
  delete_calls = 0;
  model_free_solver_work(model);
  EXPECT_EQ(delete_calls, 1);
  EXPECT_EQ(model->ext_solver_task, nullptr);
  model_free_solver_work(model);
  EXPECT_EQ(delete_calls, 1);
}

// The releases go from narrow to wide, and after the first three a neighbour is checked to be
// still there. `col_cursor` and the row-wise matrices belong to different functions, despite the
// similar names; `model_free_solver_work` then takes the simplex work and the barrier task.
TEST_F(FreeTest, PartialReleasesTouchOnlyTheirShare) {
  add_solver_work();
  model_free_child_and_presolve(model);
  EXPECT_EQ(model->child_model, nullptr);
  EXPECT_EQ(model->presolve_stack, nullptr);
  EXPECT_NE(model->simplex_work, nullptr);
  model_free_rowwise_data(model);
  EXPECT_EQ(model->col_cursor, nullptr);
  EXPECT_NE(model->rowwise_matrix1, nullptr);
  model_free_rowwise_matrices(model);
  EXPECT_EQ(model->rowwise_matrix1, nullptr);
  EXPECT_NE(model->simplex_work, nullptr);
  model_free_solver_work(model);
  EXPECT_EQ(model->simplex_work, nullptr);
  EXPECT_EQ(model->barrier_task, nullptr);
}

TEST_F(FreeTest, NameDataGoesAndCountsStay) {
  set_declared_counts(model, {.cols = 2});
  ASSERT_EQ(mem_calloc_bytes(&model->title, 6, __FILE__, __LINE__), 0);
  ASSERT_EQ(mem_calloc_bytes(&model->varname_text, 6, __FILE__, __LINE__), 0);
  ASSERT_EQ(mem_calloc_ints(&model->varname_offsets, 3, __FILE__, __LINE__), 0);
  ASSERT_EQ(mem_calloc_ptrs(&model->varname_ptrs, 2, __FILE__, __LINE__), 0);
  ASSERT_EQ(mem_calloc_bytes(&model->stagename_text, 6, __FILE__, __LINE__), 0);
  model->varname_capacity = 6;
  build_name_table(&model->var_hash, &model->var_hash_built);
  EXPECT_EQ(ZKfreeNameData(model), 0);
  EXPECT_EQ(model->title, nullptr);
  EXPECT_EQ(model->varname_text, nullptr);
  EXPECT_EQ(model->varname_offsets, nullptr);
  EXPECT_EQ(model->varname_ptrs, nullptr);
  EXPECT_EQ(model->stagename_text, nullptr);
  EXPECT_EQ(model->num_cols, 2);
  EXPECT_EQ(model->varname_capacity, 6);
  EXPECT_EQ(model->var_hash_built, 1);  // the table keeps its own copies
  // Releasing names twice succeeds, but a null model is reported as an error, unlike in the void
  // exports above, which simply return.
  EXPECT_EQ(ZKfreeNameData(model), 0);
  EXPECT_EQ(ZKfreeNameData(nullptr), ZKERR_NULL_POINTER);
}

TEST_F(FreeTest, CompactionClosesGapsAndDropsEmptyBlocks) {
  // Block lengths 3, 0 and 2 start at 0, 10 and 20. A coefficient is ten times its old position,
  // so it shows where a term came from: the terms at 20 and 21 move to 3 and 4 and still read 200
  // and 201. Row and aux values move with their block into slot 1.
  build_gapped_quadratic(model, {3, 0, 2}, {0, 10, 20}, 22);
  model_compact_qcdata(model);
  EXPECT_EQ(model->qc_num_blocks, 2);
  EXPECT_EQ(model->qc_nz, 5);
  EXPECT_EQ(model->qc_block_start[0], 0);
  EXPECT_EQ(model->qc_block_start[1], 3);
  EXPECT_EQ(model->qc_block_len[0], 3);
  EXPECT_EQ(model->qc_block_len[1], 2);
  EXPECT_EQ(model->qc_block_row[1], 2);
  EXPECT_EQ(model->qc_block_aux[1], 12);
  EXPECT_EQ(model->qc_term_coef[3], 200.0);
  EXPECT_EQ(model->qc_term_coef[4], 201.0);
  EXPECT_EQ(model->qc_term_row[4], 2);
  EXPECT_EQ(model->qc_has_gaps, 0);
  EXPECT_EQ(model->qc_cone_state, 0);
  // The row-to-block map follows: row 1 has no block any more, row 2 is in block 2 (1-based).
  EXPECT_EQ(model->qc_row_block[1], 1);
  // The map is indexed by row plus one, and 0 means that the row has no block.
  EXPECT_EQ(model->qc_row_block[2], 0);
  EXPECT_EQ(model->qc_row_block[3], 2);
}

TEST_F(FreeTest, CompactionOfBlocksStoredOutOfOrderKeepsEveryTerm) {
  // The first block lies at 10 and the second at 0. Copying in block order would write terms 10
  // and 11 over 0 and 1 before those were moved. The result is therefore ordered by old position:
  // 0, 1, 100, 101.
  build_gapped_quadratic(model, {2, 2}, {10, 0}, 12);
  model_compact_qcdata(model);
  EXPECT_EQ(model->qc_nz, 4);
  EXPECT_EQ(model->qc_block_start[0], 0);
  EXPECT_EQ(model->qc_block_start[1], 2);
  EXPECT_EQ(model->qc_term_coef[0], 0.0);
  EXPECT_EQ(model->qc_term_coef[1], 1.0);
  EXPECT_EQ(model->qc_term_coef[2], 100.0);
  EXPECT_EQ(model->qc_term_coef[3], 101.0);
}

TEST_F(FreeTest, CompactionWithoutBlocksEmptiesTheCounts) {
  build_gapped_quadratic(model, {}, {}, 4);
  model_compact_qcdata(model);
  EXPECT_EQ(model->qc_nz, 0);
  EXPECT_EQ(model->qc_num_blocks, 0);
  EXPECT_EQ(model->qc_has_gaps, 0);
}

TEST_F(FreeTest, QuadraticDataReleaseTakesEveryArray) {
  build_gapped_quadratic(model, {1, 1}, {0, 1}, 2);
  // The work array and `rowwise_matrix2` are added by hand to check that they go with the
  // quadratic data; the solver work helper sets only matrices 1 and 3.
  ASSERT_EQ(mem_calloc_doubles(&model->qc_work, 2, __FILE__, __LINE__), 0);
  model->rowwise_matrix2 = lmatrix_create(1, 1, 1);
  model_free_qcdata(model);
  EXPECT_EQ(model->qc_block_len, nullptr);
  EXPECT_EQ(model->qc_block_start, nullptr);
  EXPECT_EQ(model->qc_row_block, nullptr);
  EXPECT_EQ(model->qc_term_coef, nullptr);
  EXPECT_EQ(model->qc_work, nullptr);
  EXPECT_EQ(model->rowwise_matrix2, nullptr);
}

}  // namespace
