// The model lifecycle: a new model's defaults and private parameter copies, the environment's
// model list, deletion, clearing, and creation under allocation refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "core/param_blocks.h"
#include "global/global_params.h"
#include "iis/iis_params.h"
#include "mip/context/mip_params.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "nlp/nlp_params.h"
#include "tests/support/model_access.h"
#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

struct ModelTest : ::testing::Test {
  void SetUp() override {
    int error = -1;
    env = ZKcreateEnv(&error, nullptr);
    ASSERT_NE(env, nullptr);
  }
  void TearDown() override { EXPECT_EQ(ZKdeleteEnv(&env), 0); }

  // A failed creation is recorded by EXPECT only, so the caller still receives the pointer, which
  // may then be null.
  SolverModel *create() {
    int error = -1;
    SolverModel *model = ZKcreateModel(env, &error);
    EXPECT_EQ(error, 0);
    return model;
  }

  // The models come back in list order, so comparing the vectors checks the order as well as the
  // membership.
  std::vector<SolverModel *> listed() const {
    std::vector<SolverModel *> models;
    for (const ModelListNode *node = env->model_list; node; node = node->next)
      models.push_back(node->model);
    return models;
  }

  SolverEnv *env = nullptr;
};

TEST_F(ModelTest, NewModelHasItsDefaults) {
  SolverModel *m = create();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->env, env);
  EXPECT_EQ(m->status, 13);
  EXPECT_EQ(m->obj_sense, 1);
  EXPECT_EQ(*m->time_limit, -1.0);
  EXPECT_EQ(m->string_lenlmt, 20);
  EXPECT_EQ(m->use_namedata, 1);
  EXPECT_EQ(m->set_mark, -1);
  EXPECT_EQ(m->instr_marker, -1);
  EXPECT_EQ(m->obj_print_mul, 1.0);
  // The minimum starts at 1e30 and the maximum at 0, which is an empty range: the minimum lies
  // above the maximum until a coefficient has been seen.
  EXPECT_EQ(m->instr_coef_min, 1e30);
  EXPECT_EQ(m->instr_coef_min_var, -2);
  EXPECT_EQ(m->instr_coef_max, 0.0);
  EXPECT_EQ(m->instr_coef_max_con, -2);
  EXPECT_EQ(m->gop_route_marker, -1);
  EXPECT_EQ(m->cut_pool_in_sync, 1);
  // These three records come with a new model, whereas the solution records stay null until
  // something allocates them.
  EXPECT_NE(m->cut_pool, nullptr);
  EXPECT_NE(m->solve_totals, nullptr);
  EXPECT_NE(m->model_stats, nullptr);
  EXPECT_EQ(m->query_state, 0);
  EXPECT_EQ(m->callback_query_mode, 0);
  for (double scratch : m->instr_scratch) EXPECT_EQ(scratch, 1.0);
  EXPECT_EQ(m->var_hash.cursor_node, -1);
  EXPECT_EQ(m->var_hash_built, 0);
  EXPECT_EQ(m->lp_solution, nullptr);
  EXPECT_GT(m->create_stamp.seconds, 0);  // wall clock since 1998
}

TEST_F(ModelTest, ParameterCopiesArePrivate) {
  *env->time_limit = 30.0;
  EXPECT_EQ(ZKsetEnvDouParameter(env, ZK_DPARAM_MIP_INTTOL, 1e-3), 0);
  // The model is created after the environment's values were changed, so it has to start with 30.0
  // and 1e-3 and not with the defaults. The blocks compare equal byte by byte but lie at different
  // addresses.
  SolverModel *m = create();
  EXPECT_EQ(*m->time_limit, 30.0);
  EXPECT_EQ(m->mip_params->mip_inttol, 1e-3);
  EXPECT_EQ(std::memcmp(m->lp_params, env->lp_params, sizeof(LpParamBlock)), 0);
  EXPECT_EQ(std::memcmp(m->gop_params, env->gop_params, sizeof(GopParamBlock)), 0);
  EXPECT_NE(m->lp_params, env->lp_params);
  // Later changes on either side stay there.
  *env->time_limit = 5.0;
  EXPECT_EQ(ZKsetEnvDouParameter(env, ZK_DPARAM_NLP_FEASTOL, 0.5), 0);
  EXPECT_EQ(ZKsetModelIntParameter(m, ZK_IPARAM_IIS_METHOD, 3), 0);
  EXPECT_EQ(*m->time_limit, 30.0);
  // The environment was set to 0.5 after the model was created, so the model still holds the value
  // it was created with, 1e-6.
  EXPECT_EQ(m->nlp_params->nlp_feastol, 1e-6);
  EXPECT_EQ(env->iis_params->iis_method, 0);
}

TEST_F(ModelTest, ListRunsNewestFirstAndDeletionKeepsTheOthers) {
  SolverModel *a = create();
  SolverModel *b = create();
  SolverModel *c = create();
  EXPECT_EQ(listed(), (std::vector<SolverModel *>{c, b, a}));
  // First the middle node goes, then the head. The two cases need different relinking: one changes
  // the next pointer of a neighbour, the other the list head in the environment.
  SolverModel *gone = b;
  EXPECT_EQ(ZKdeleteModel(&gone), 0);
  EXPECT_EQ(gone, nullptr);
  EXPECT_EQ(listed(), (std::vector<SolverModel *>{c, a}));
  gone = c;
  EXPECT_EQ(ZKdeleteModel(&gone), 0);
  EXPECT_EQ(listed(), (std::vector<SolverModel *>{a}));
}

TEST_F(ModelTest, DeletingNothingIsHarmless) {
  EXPECT_EQ(ZKdeleteModel(nullptr), 0);
  SolverModel *none = nullptr;
  EXPECT_EQ(ZKdeleteModel(&none), 0);
}

TEST_F(ModelTest, UnlistedModelIsRefusedAndLeftAlone) {
  SolverModel *m = create();
  // Another environment does not list this model.
  int error = 0;
  SolverEnv *other = ZKcreateEnv(&error, nullptr);
  SolverEnv *home = m->env;
  // Deletion looks the model up in the list of the environment it points to. That list is empty
  // here, so the call must fail before releasing anything, and it leaves the caller's pointer set.
  m->env = other;
  SolverModel *handle = m;
  EXPECT_EQ(ZKdeleteModel(&handle), ZKERR_INTERNAL_ERROR);
  EXPECT_EQ(handle, m);
  EXPECT_EQ(m->status, 13);
  // The pointer is restored before the other environment is deleted. The model never left its own
  // environment's list, and TearDown deletes it through there.
  m->env = home;
  ZKdeleteEnv(&other);
}

TEST_F(ModelTest, CreationRefusesMissingEnvironmentOrErrorWord) {
  int error = -1;
  EXPECT_EQ(ZKcreateModel(nullptr, &error), nullptr);
  EXPECT_EQ(error, ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKcreateModel(env, nullptr), nullptr);
  // Both refused calls must return before a model is linked into the list.
  EXPECT_EQ(env->model_list, nullptr);
}

TEST_F(ModelTest, RefusedAllocationLeavesNoTraceInTheEnvironment) {
  int requests = 0;
  {
    // The limit is far beyond what a creation needs, so nothing is refused and the heap only
    // counts. The count is read before the deletion, so it covers the creation alone.
    RefusingHeap count(1 << 30);
    SolverModel *m = create();
    requests = RefusingHeap::requests();
    ZKdeleteModel(&m);
  }
  ASSERT_GE(requests, 9);
  // Refuses the first allocation, then the second, and so on up to the last one counted, so
  // creation is stopped once at each allocation it makes. Whatever was already built has to be
  // undone and the list must stay empty.
  for (int nth = 1; nth <= requests; ++nth) {
    int error = -1;
    SolverModel *m = nullptr;
    {
      // The inner scope ends the refusal before the checks run, as the test framework may allocate
      // memory itself.
      RefusingHeap refuse(nth);
      m = ZKcreateModel(env, &error);
    }
    EXPECT_EQ(m, nullptr) << "refused allocation " << nth;
    EXPECT_EQ(error, ZKERR_OUT_OF_MEMORY);
    EXPECT_EQ(env->model_list, nullptr);
  }
}

int quiet_log(void *, const char *, void *) {
  return 0;
}
int quiet_progress(SolverModel *, int, void *) {
  return 0;
}

TEST_F(ModelTest, ClearingForReuseKeepsParametersAndCallbacks) {
  SolverModel *m = create();
  EXPECT_EQ(ZKsetModelDouParameter(m, ZK_DPARAM_MIP_INTTOL, 1e-4), 0);
  EXPECT_EQ(ZKsetModelDouParameter(m, ZK_DPARAM_SOLVER_TIMLMT, 12.0), 0);
  // The objective sense is set as a parameter, so clearing keeps -1 instead of going back to the
  // default 1.
  EXPECT_EQ(ZKsetModelIntParameter(m, ZK_IPARAM_OBJSENSE, -1), 0);
  int log_data = 0;
  ZKsetModelLogfunc(m, quiet_log, &log_data);
  ZKsetCallback(m, quiet_progress, nullptr);
  m->status = 14;
  set_declared_counts(m, {.rows = 3, .cols = 2});
  ASSERT_EQ(mem_calloc_doubles(&m->rhs, 3, __FILE__, __LINE__), 0);
  ASSERT_EQ(model_alloc_lpsolution(m), 0);
  // The address is kept to show that clearing leaves the same parameter block in place. A new
  // block with equal values would pass the value check but fail this one.
  MipParamBlock *mip = m->mip_params;
  EXPECT_EQ(model_clear(m, 1), 0);
  EXPECT_EQ(m->status, 13);
  EXPECT_EQ(m->num_rows, 0);
  EXPECT_EQ(m->rhs, nullptr);
  EXPECT_EQ(m->lp_solution, nullptr);
  EXPECT_EQ(m->env, env);
  EXPECT_EQ(m->mip_params, mip);
  EXPECT_EQ(m->mip_params->mip_inttol, 1e-4);
  EXPECT_EQ(*m->time_limit, 12.0);
  EXPECT_EQ(m->obj_sense, -1);
  EXPECT_EQ(m->user_log_cb, quiet_log);
  EXPECT_EQ(m->log_cb_data, &log_data);
  EXPECT_EQ(m->progress_cb, quiet_progress);
  EXPECT_NE(m->cut_pool, nullptr);
  EXPECT_NE(m->solve_totals, nullptr);
  EXPECT_NE(m->model_stats, nullptr);
  EXPECT_EQ(listed(), (std::vector<SolverModel *>{m}));
}

TEST_F(ModelTest, DeletionFreesEverythingTheModelHolds) {
  SolverModel *m = create();
  // The counts come first because most allocators below take only the model. The check on the
  // return code alone would not notice a block that was forgotten.
  set_declared_counts(m, {.rows = 4, .cols = 5, .cones = 1});
  ASSERT_EQ(model_alloc_lpsolution(m), 0);
  ASSERT_EQ(model_alloc_mipsolution(m), 0);
  ASSERT_EQ(model_alloc_gopsolution(m), 0);
  ASSERT_EQ(model_alloc_iis(m), 0);
  ASSERT_EQ(model_alloc_ius(m), 0);
  ASSERT_EQ(model_alloc_javahandles(m), 0);
  ASSERT_EQ(model_alloc_blockstruct(&m->block_structure, 4, 5), 0);
  ASSERT_EQ(mem_calloc_ints(&m->var_priorities, 5, __FILE__, __LINE__), 0);
  ASSERT_EQ(mem_calloc_doubles(&m->qc_term_coef, 5, __FILE__, __LINE__), 0);
  ASSERT_EQ(mem_calloc_ints(&m->linearz_arrays[1], 5, __FILE__, __LINE__), 0);
  ASSERT_EQ(mem_calloc_bytes(&m->title, 8, __FILE__, __LINE__), 0);
  // LeakSanitizer reports anything the deletion misses.
  EXPECT_EQ(ZKdeleteModel(&m), 0);
}

TEST_F(ModelTest, TenThousandModelsComeAndGo) {
  std::vector<SolverModel *> models;
  for (int i = 0; i < 10000; ++i) models.push_back(create());
  EXPECT_EQ(listed().size(), 10000u);
  // The model created last stands at the head, so the oldest one is at the end of the list. The
  // first deletion below has to pass 10000 nodes and the last one 5001.
  EXPECT_EQ(env->model_list->model, models.back());
  // Oldest first, the worst case for the list search.
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(ZKdeleteModel(&models[i]), 0);
  EXPECT_EQ(listed().size(), 5000u);
  // The environment deletes the rest.
}

// Four threads make 500 create and delete pairs each on one shared list, 2000 in total. Unguarded
// changes to the list could lose a node or leave one behind, and the final check would then find
// the list not empty.
TEST_F(ModelTest, ThreadsCreateAndDeleteModelsAtOnce) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this] {
      for (int i = 0; i < 500; ++i) {
        int error = -1;
        SolverModel *m = ZKcreateModel(env, &error);
        if (m) ZKdeleteModel(&m);
      }
    });
  }
  // The threads must have finished before the list head is read, and before TearDown deletes the
  // environment they use.
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(env->model_list, nullptr);
}

}  // namespace
