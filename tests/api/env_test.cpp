// Environments: defaults of a new environment, the barrier library's part in creation, deletion
// with models still in it, the exit routine, and creation under allocation refusals.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "barlink/barrier_env.h"
#include "barlink/barrier_params.h"
#include "core/param_blocks.h"
#include "ext/barrier/barrier_testing.h"
#include "mip/context/mip_params.h"
#include "model/external_solver.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "simplex/simplex_patch.h"
#include "simplex/simplex_work.h"
#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

// Follows an environment from creation through its callbacks to deletion, and creation again under
// refused allocations. Most tests take their environment from new_env, whose error word starts at
// -1 so that a 0 proves creation wrote it, and give it back through ZKdeleteEnv, which also clears
// the handle. The barrier layer and the heap are switched by scoped objects, so these must exist
// before the call they are to affect. Tests of the external solver install a hand-made table whose
// user_data leads back to the test's own record.
SolverEnv *new_env() {
  int error = -1;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  EXPECT_EQ(error, 0);
  return env;
}

// Counts by walking the links; an environment without models has a NULL head and gives 0.
int list_length(const SolverEnv *env) {
  int count = 0;
  for (const ModelListNode *node = env->model_list; node; node = node->next) ++count;
  return count;
}

// Switches the barrier layer off for one test.
struct NoBarrierLibrary {
  // The switch is global, so the object must be declared before the environment is created. The
  // destructor turns the layer on again even when a failed ASSERT leaves the test early.
  NoBarrierLibrary() { barrier_set_available(false); }
  ~NoBarrierLibrary() { barrier_set_available(true); }
};

TEST(EnvCreate, NewEnvironmentHoldsItsDefaults) {
  SolverEnv *env = new_env();
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(env->infinity, 1e30);
  // The limit lives in its own allocation, reached through a pointer, unlike infinity beside it.
  EXPECT_EQ(*env->time_limit, -1.0);
  // Environment-only parameters in id order 701 to 707.
  const EnvParamBlock &p = *env->env_params;
  EXPECT_EQ(p.first_integer, 5);     // 701
  EXPECT_EQ(p.first_double, -1e30);  // 702
  EXPECT_EQ(p.second_integer, -1);   // 703
  EXPECT_EQ(p.second_double, 1e-6);  // 704
  EXPECT_EQ(p.switch_flag, 0);       // 705
  EXPECT_EQ(p.third_integer, 100);   // 706
  EXPECT_EQ(p.third_double, 1e-7);   // 707
  EXPECT_EQ(env->model_list, nullptr);
  EXPECT_EQ(env->lock_ready, 1);
  EXPECT_NE(env->errors.offsets, nullptr);
  EXPECT_EQ(env->log_cb, nullptr);
  EXPECT_EQ(env->exit_cb, nullptr);
  EXPECT_EQ(env->java_handles[2][99], nullptr);
  EXPECT_EQ(ZKdeleteEnv(&env), 0);
  EXPECT_EQ(env, nullptr);
}

TEST(EnvCreate, ErrorTextsComeFromTheEnvironmentTable) {
  SolverEnv *env = new_env();
  char text[140];
  EXPECT_EQ(ZKgetErrorMessage(env, 2010, text), 0);
  EXPECT_STREQ(text, "Illegal NULL pointer as argument.");
  ZKdeleteEnv(&env);
}

TEST(EnvCreate, BothCreatorsBuildTheSameEnvironmentWhateverTheirTexts) {
  int error1 = -1, error2 = -1;
  float number = 3.5f;
  SolverEnv *a = ZKcreateEnvProdCode(&error1, "product", "code", &number);
  SolverEnv *b = ZKcreateEnv(&error2, "some text");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(error1, 0);
  EXPECT_EQ(error2, 0);
  // memcmp also compares padding bytes, so the blocks must match byte for byte and not just field
  // by field.
  EXPECT_EQ(std::memcmp(a->lp_params, b->lp_params, sizeof(LpParamBlock)), 0);
  EXPECT_EQ(std::memcmp(a->mip_params, b->mip_params, sizeof(MipParamBlock)), 0);
  EXPECT_EQ(std::memcmp(a->env_params, b->env_params, sizeof(EnvParamBlock)), 0);
  EXPECT_EQ(a->infinity, b->infinity);
  ZKdeleteEnv(&a);
  ZKdeleteEnv(&b);
}

// The error word is required: without it both creators return NULL, as there is nowhere to report
// a failure.
TEST(EnvCreate, WithoutAnErrorWordNothingIsCreated) {
  EXPECT_EQ(ZKcreateEnv(nullptr, nullptr), nullptr);
  EXPECT_EQ(ZKcreateEnvProdCode(nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST(EnvBarrier, LibraryValuesWithBasisTolerancesForcedTo1e7) {
  SolverEnv *env = new_env();
  ASSERT_NE(env->barrier_env, nullptr);
  const BarrierParamBlock &bar = *env->barrier_params;
  // Values the barrier layer answers (its own defaults), not the fallbacks.
  EXPECT_EQ(bar.ipm_tol_pfeas, 1e-8);
  // These values tell the two sources apart: the layer answers 0.9999 here where the fallback is
  // 0.995, and 1e-16 below where the fallback is 1e-8.
  EXPECT_EQ(bar.ipm_tol_rel_step, 0.9999);
  EXPECT_EQ(bar.ipm_tol_mu_red, 1e-16);
  EXPECT_EQ(bar.ipm_bi_lu_tol_rel_piv, 0.01);
  // The layer's own basis tolerances are 1e-6; the environment always takes 1e-7.
  EXPECT_EQ(bar.ipm_basis_tol_s, 1e-7);
  EXPECT_EQ(bar.ipm_basis_tol_x, 1e-7);
  EXPECT_EQ(bar.ipm_max_iterations, 1000);
  EXPECT_EQ(bar.ipm_off_col_trh, 40);
  EXPECT_EQ(bar.ipm_check_convexity, 1);
  // The layer offers no simplex task, so no external LP solver is installed.
  EXPECT_EQ(env->ext_solver, nullptr);
  ZKdeleteEnv(&env);
}

TEST(EnvBarrier, WithoutTheLibraryTheFallbacksApply) {
  NoBarrierLibrary off;
  SolverEnv *env = new_env();
  ASSERT_NE(env, nullptr);
  // Creation still succeeds without the layer; the missing barrier environment is the sign that
  // the fallbacks were used.
  EXPECT_EQ(env->barrier_env, nullptr);
  EXPECT_EQ(env->ext_solver, nullptr);
  const BarrierParamBlock &bar = *env->barrier_params;
  const struct {
    double value, fallback;
  } cases[] = {
      {bar.ipm_tol_infeas, 1e-8},       {bar.ipm_co_tol_infeas, 1e-8},
      {bar.ipm_tol_path, 1e-8},         {bar.ipm_tol_pfeas, 1e-10},
      {bar.ipm_co_tol_pfeas, 1e-8},     {bar.ipm_tol_rel_step, 0.995},
      {bar.ipm_tol_psafe, 1.0},         {bar.ipm_tol_dfeas, 1e-10},
      {bar.ipm_co_tol_dfeas, 1e-10},    {bar.ipm_tol_dsafe, 1.0},
      {bar.ipm_tol_mu_red, 1e-8},       {bar.ipm_co_tol_mu_red, 1e-8},
      {bar.ipm_basis_rel_tol_s, 1e-12}, {bar.ipm_bi_lu_tol_rel_piv, 0.9999},
      {bar.ipm_basis_tol_s, 1e-7},      {bar.ipm_basis_tol_x, 1e-7},
  };
  // The number printed is the position in the table, read row by row: case 5 is ipm_tol_rel_step.
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(cases[i].value, cases[i].fallback) << "case " << i;
  EXPECT_EQ(ZKdeleteEnv(&env), 0);
}

TEST(EnvBarrier, DefaultsHelperFillsAnyBlockAsCreationDoes) {
  SolverEnv *env = new_env();
  BarrierParamBlock block;
  // Copying the whole block first makes padding and untouched fields equal, so the memcmp below
  // depends on the fields cleared next.
  std::memcpy(&block, env->barrier_params, sizeof block);
  // Zero differs from each default, so a field the helper skipped would show as a difference.
  block.ipm_tol_infeas = block.ipm_tol_mu_red = block.ipm_basis_tol_x = 0;
  block.ipm_max_iterations = block.ipm_check_convexity = 0;
  EXPECT_EQ(env_get_barrier_defaults(env, &block), 0);
  EXPECT_EQ(std::memcmp(&block, env->barrier_params, sizeof block), 0);
  ZKdeleteEnv(&env);
}

// Records the order in which the external solver's task-delete routine sees the models, and how
// many models are listed at each call.
struct DeletionOrder : ::testing::Test {
  // The test stores each model as its own task, so the task pointer tells which model is being
  // released. The list is counted during the call, while the environment record is still readable.
  static void delete_task(void **task, ExternalSolverTable *table) {
    auto *self = static_cast<DeletionOrder *>(table->user_data);
    auto *model = static_cast<SolverModel *>(*task);
    self->order.push_back(model);
    self->listed.push_back(list_length(self->env));
    // While the work of all models is released the task is made again at once, so that the
    // deletions that follow release it once more and show their order.
    *task = self->order.size() <= 3 ? model : nullptr;
  }
  // Counts calls, so that a table released twice during deletion would be noticed.
  static void release(void **user_data) { static_cast<DeletionOrder *>(*user_data)->released++; }

  void SetUp() override {
    env = new_env();
    // The record comes zeroed, so slots that are not filled below stay NULL.
    ASSERT_EQ(mem_calloc_record(&env->ext_solver), 0);
    env->ext_solver->delete_task = delete_task;
    env->ext_solver->release = release;
    env->ext_solver->user_data = this;
  }

  SolverEnv *env = nullptr;
  std::vector<SolverModel *> order;
  std::vector<int> listed;
  int released = 0;
};

TEST_F(DeletionOrder, WorkOfAllModelsGoesFirstThenModelsNewestFirst) {
  int error = 0;
  SolverModel *m1 = ZKcreateModel(env, &error);
  SolverModel *m2 = ZKcreateModel(env, &error);
  SolverModel *m3 = ZKcreateModel(env, &error);
  for (SolverModel *m : {m1, m2, m3}) {
    // The task is the model itself, which is what delete_task casts back.
    m->ext_solver_task = m;
    model_attach_simplex_work(m, new SimplexWork{}, &kSimplexWorkHooks);
  }
  // Deletion clears the handle it is given. A copy is passed because delete_task still reads the
  // fixture's env while the deletion runs.
  SolverEnv *deleted = env;
  EXPECT_EQ(ZKdeleteEnv(&deleted), 0);
  EXPECT_EQ(deleted, nullptr);
  // The first three calls come from releasing the work, newest model first. Each of them sets the
  // task again, so deleting the models themselves gives the same order once more.
  std::vector<SolverModel *> expected = {m3, m2, m1, m3, m2, m1};
  EXPECT_EQ(order, expected);
  // All three are listed while their work is released; then each is unlisted as it goes.
  std::vector<int> expected_listed = {3, 3, 3, 2, 1, 0};
  EXPECT_EQ(listed, expected_listed);
  EXPECT_EQ(released, 1);
}

TEST(EnvDelete, NullPointerOrPointerToNullGives2010) {
  EXPECT_EQ(ZKdeleteEnv(nullptr), ZKERR_NULL_POINTER);
  // The address is valid here and the handle behind it is NULL; both forms must be refused.
  SolverEnv *none = nullptr;
  EXPECT_EQ(ZKdeleteEnv(&none), ZKERR_NULL_POINTER);
}

TEST(EnvDelete, EmptyEnvironmentWithoutBarrierLibrary) {
  NoBarrierLibrary off;
  SolverEnv *env = new_env();
  EXPECT_EQ(ZKdeleteEnv(&env), 0);
  EXPECT_EQ(env, nullptr);
}

TEST(EnvCopyInfinity, CopiesOrRefusesNull) {
  SolverEnv *a = new_env();
  SolverEnv *b = new_env();
  // Differs from the default 1e30 that b starts with, so the copy is visible.
  a->infinity = 1e20;
  EXPECT_EQ(env_copy_infinity(a, b), 0);
  EXPECT_EQ(b->infinity, 1e20);
  EXPECT_EQ(env_copy_infinity(nullptr, b), ZKERR_NULL_POINTER);
  EXPECT_EQ(env_copy_infinity(a, nullptr), ZKERR_NULL_POINTER);
  ZKdeleteEnv(&a);
  ZKdeleteEnv(&b);
}

TEST(EnvHelpers, TimeLimitAndEnvironmentParameterBlocks) {
  double *limit = nullptr;
  ASSERT_EQ(env_alloc_time_limit(nullptr, &limit), 0);
  EXPECT_EQ(*limit, -1.0);
  // The helpers hand ownership to the caller, who releases the blocks with free.
  std::free(limit);
  EnvParamBlock *block = nullptr;
  ASSERT_EQ(env_alloc_env_params(&block), 0);
  EXPECT_EQ(block->third_integer, 100);
  std::free(block);
  // Refuses the very next allocation. limit still holds the address freed above, so the NULL
  // checked below proves that the failing helper overwrote it.
  RefusingHeap refuse(1);
  EXPECT_EQ(env_alloc_time_limit(nullptr, &limit), ZKERR_OUT_OF_MEMORY);
  EXPECT_EQ(limit, nullptr);
}

struct ExitCall {
  int calls = 0;
  std::string file, message;
  int line = 0;
};

// Copies the texts into strings, so the record does not depend on how long the caller's pointers
// stay valid.
void record_exit(void *data, const char *file, int line, const char *message) {
  auto *call = static_cast<ExitCall *>(data);
  ++call->calls;
  call->file = file;
  call->line = line;
  call->message = message;
}

TEST(EnvExit, NullEnvironmentGives2010) {
  EXPECT_EQ(ZKsetEnvExitFunc(nullptr, record_exit, nullptr), ZKERR_NULL_POINTER);
}

TEST(EnvExit, FatalBarrierErrorReachesTheCallersRoutine) {
  SolverEnv *env = new_env();
  ExitCall call;
  EXPECT_EQ(ZKsetEnvExitFunc(env, record_exit, &call), 0);
  env_barrier_exit(env, "solve.c", 42, "out of order");
  EXPECT_EQ(call.calls, 1);
  EXPECT_EQ(call.file, "solve.c");
  EXPECT_EQ(call.line, 42);
  EXPECT_EQ(call.message, "out of order");
  // A NULL routine is accepted and removes the one installed before, even though data is still
  // given.
  EXPECT_EQ(ZKsetEnvExitFunc(env, nullptr, &call), 0);
  EXPECT_EQ(env->exit_cb, nullptr);
  ZKdeleteEnv(&env);
}

// The handle is kept with each text so that the test can check which object the log call was made
// for.
int collect_env_line(void *handle, const char *text, void *data) {
  auto *lines = static_cast<std::vector<std::pair<void *, std::string>> *>(data);
  lines->emplace_back(handle, text);
  return 0;
}

TEST(EnvExit, WithoutARoutineTheNoticeGoesToTheLogAndTheProcessGoesOn) {
  SolverEnv *env = new_env();
  std::vector<std::pair<void *, std::string>> lines;
  ZKsetEnvLogfunc(env, collect_env_line, &lines);
  env_barrier_exit(env, "solve.c", 1, "fatal");
  // The notice arrives as two log calls. The file, line and message given to env_barrier_exit do
  // not appear in them.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, env);
  EXPECT_EQ(lines[0].second, "\nFatal error in BARRIER method ");
  EXPECT_EQ(lines[1].second, "\nContact your system provider ");
  ZKdeleteEnv(&env);
}

struct ExitHandOver {
  int calls = 0;
  ExitCallback routine = nullptr;
  void *data = nullptr;
};

// Returns a nonzero value on purpose visible to the caller: ZKsetEnvExitFunc must still return 0
// in the test below.
int hand_over_exit(SolverEnv *, void *user_data, ExitCallback routine, void *data) {
  auto *seen = static_cast<ExitHandOver *>(user_data);
  ++seen->calls;
  seen->routine = routine;
  seen->data = data;
  return 7;
}

TEST(EnvExit, InstalledExternalSolverReceivesTheRoutine) {
  SolverEnv *env = new_env();
  ExitHandOver seen;
  // The zeroed record has no set_exit slot yet, so the first call below has nothing to hand the
  // routine to.
  ASSERT_EQ(mem_calloc_record(&env->ext_solver), 0);
  env->ext_solver->user_data = &seen;
  EXPECT_EQ(ZKsetEnvExitFunc(env, record_exit, &seen), 0);  // no exit slot: only stored
  EXPECT_EQ(seen.calls, 0);
  env->ext_solver->set_exit = hand_over_exit;
  ExitCall call;
  EXPECT_EQ(ZKsetEnvExitFunc(env, record_exit, &call), 0);
  EXPECT_EQ(seen.calls, 1);
  // The solver must receive the caller's own routine and data pointer, not a wrapper around them.
  EXPECT_EQ(seen.routine, record_exit);
  EXPECT_EQ(seen.data, &call);
  ZKdeleteEnv(&env);
}

// Creation with allocation `nth` refused (and, when persistent, every one after it): either an
// environment or 2001 with nothing left behind (LeakSanitizer checks the latter).
bool create_with_refusal(int nth, bool persistent) {
  // A value that is neither success nor 2001, so a creation that forgot to set the word fails in
  // both branches below.
  int error = -1;
  SolverEnv *env = nullptr;
  {
    // The inner scope ends the refusals before the checks and the deletion, which then run on the
    // normal heap.
    RefusingHeap refuse(nth, persistent);
    env = ZKcreateEnv(&error, nullptr);
  }
  if (!env) {
    EXPECT_EQ(error, ZKERR_OUT_OF_MEMORY) << "refused allocation " << nth;
    return false;
  }
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ZKdeleteEnv(&env), 0);
  return true;
}

TEST(EnvCreate, EveryRefusedAllocationGives2001AndLeavesNothing) {
  int requests = 0;
  {
    // The limit is far beyond what creation asks for, so nothing is refused and the object just
    // counts.
    RefusingHeap count(1 << 30);
    SolverEnv *env = new_env();
    // Read before the deletion, so that requests made while deleting would not enter the count.
    requests = RefusingHeap::requests();
    ZKdeleteEnv(&env);
  }
  ASSERT_GE(requests, 10);  // the record, the lock, the error texts and the parameter blocks
  int failures = 0;
  for (int nth = 1; nth <= requests; ++nth) {
    // The result is ignored: with a single refusal, creation may fail cleanly or go on without the
    // part that was refused.
    create_with_refusal(nth, false);
    // Once memory stays exhausted from request nth on, creation must fail. With 12 requests, nth
    // runs from 1 to 12 and failures must reach 12.
    failures += create_with_refusal(nth, true) ? 0 : 1;
  }
  EXPECT_EQ(failures, requests);
}

}  // namespace
