// Environments, tasks and parameters of the interior-point layer.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ext/barrier/barrier.h"
#include "ext/barrier/barrier_testing.h"

namespace {

// A task may outlive the environment it was made in. The calls run in an order a caller could
// plausibly use, and the two refused or repeated steps show which orders matter: BRT_initenv must
// come before BRT_maketask, while the deletes may come either way round.
TEST(BarrierEnv, MakeInitTaskAndDeleteInAnyOrder) {
  BRTenv_t env = nullptr;
  ASSERT_EQ(BRT_makeenv(&env, nullptr, nullptr, nullptr, nullptr), BRT_RES_OK);
  ASSERT_NE(env, nullptr);
  BRTtask_t task = nullptr;
  EXPECT_EQ(BRT_maketask(env, 1, 1, &task), BRT_RES_ERR_ENV_NOT_INIT);
  EXPECT_EQ(task, nullptr);
  ASSERT_EQ(BRT_initenv(env), BRT_RES_OK);
  ASSERT_EQ(BRT_maketask(env, 1, 1, &task), BRT_RES_OK);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(BRT_deleteenv(&env), BRT_RES_OK);
  EXPECT_EQ(env, nullptr);
  double value = 0;
  // The environment handle is already null here, so this read shows that the task still answers by
  // itself.
  EXPECT_EQ(BRT_getnadouparam(task, "BRT_DPAR_INTPNT_TOL_PFEAS", &value), BRT_RES_OK);
  EXPECT_EQ(BRT_deletetask(&task), BRT_RES_OK);
  EXPECT_EQ(task, nullptr);
  // The first delete set the handle to null, so repeating it passes a pointer to a null handle,
  // which counts as success.
  EXPECT_EQ(BRT_deletetask(&task), BRT_RES_OK);
  EXPECT_EQ(BRT_deleteenv(&env), BRT_RES_OK);
  EXPECT_EQ(BRT_deleteenv(nullptr), BRT_RES_OK);
}

TEST(BarrierEnv, MissingArgumentsAreRefused) {
  EXPECT_EQ(BRT_makeenv(nullptr, nullptr, nullptr, nullptr, nullptr), BRT_RES_ERR_NULL_POINTER);
  EXPECT_EQ(BRT_initenv(nullptr), BRT_RES_ERR_NULL_ENV);
  EXPECT_EQ(BRT_putexitfunc(nullptr, nullptr, nullptr), BRT_RES_ERR_NULL_ENV);
  EXPECT_EQ(BRT_linkfunctoenvstream(nullptr, 1, nullptr, nullptr), BRT_RES_ERR_NULL_ENV);
  // The handle starts as a non-null dummy, so finding it null afterwards proves that the refused
  // call cleared it.
  BRTtask_t task = reinterpret_cast<BRTtask_t>(&task);
  EXPECT_EQ(BRT_maketask(nullptr, 1, 1, &task), BRT_RES_ERR_NULL_ENV);
  EXPECT_EQ(task, nullptr);
  double value = 0;
  EXPECT_EQ(BRT_getnadouparam(nullptr, "BRT_DPAR_BASIS_TOL_S", &value), BRT_RES_ERR_NULL_TASK);
}

TEST(BarrierEnv, StreamNumbersOutsideTheFourAreRefused) {
  BRTenv_t env = nullptr;
  ASSERT_EQ(BRT_makeenv(&env, nullptr, nullptr, nullptr, nullptr), BRT_RES_OK);
  EXPECT_EQ(BRT_linkfunctoenvstream(env, 1, nullptr, nullptr), BRT_RES_OK);
  EXPECT_EQ(BRT_linkfunctoenvstream(env, 2, nullptr, nullptr), BRT_RES_OK);
  // Both refused numbers sit just outside the range 0 to 3: 4 is one past its end and -1 one
  // before its start.
  EXPECT_EQ(BRT_linkfunctoenvstream(env, 4, nullptr, nullptr), BRT_RES_ERR_STREAM);
  EXPECT_EQ(BRT_linkfunctoenvstream(env, -1, nullptr, nullptr), BRT_RES_ERR_STREAM);
  BRT_deleteenv(&env);
}

TEST(BarrierEnv, SwitchedOffLayerMakesNoEnvironment) {
  barrier_set_available(false);
  BRTenv_t env = reinterpret_cast<BRTenv_t>(&env);
  EXPECT_EQ(BRT_makeenv(&env, nullptr, nullptr, nullptr, nullptr), BRT_RES_ERR_LICENSE);
  EXPECT_EQ(env, nullptr);
  // The switch takes no environment, so its state carries over to later tests in the same process.
  // The checks above are EXPECTs, which let a failing test still reach this line.
  barrier_set_available(true);
  EXPECT_EQ(BRT_makeenv(&env, nullptr, nullptr, nullptr, nullptr), BRT_RES_OK);
  BRT_deleteenv(&env);
}

// Passed as the user pointer to both callbacks; live counts blocks handed out and not yet
// returned.
struct CountingHeap {
  int live = 0;
  bool refuse = false;
};

void *counting_malloc(void *usrptr, size_t size) {
  auto *heap = static_cast<CountingHeap *>(usrptr);
  // Refusing before the count is raised keeps live equal to the blocks really handed out.
  if (heap->refuse) return nullptr;
  ++heap->live;
  return std::malloc(size);
}

void counting_free(void *usrptr, void *block) {
  --static_cast<CountingHeap *>(usrptr)->live;
  std::free(block);
}

TEST(BarrierEnv, CallerAllocatorServesEnvironmentAndTasks) {
  CountingHeap heap;
  BRTenv_t env = nullptr;
  ASSERT_EQ(BRT_makeenv(&env, &heap, counting_malloc, counting_free, nullptr), BRT_RES_OK);
  BRT_initenv(env);
  BRTtask_t task = nullptr;
  ASSERT_EQ(BRT_maketask(env, 3, 4, &task), BRT_RES_OK);
  // One block each for the environment and the task, whatever the task's sizes of 3 and 4.
  EXPECT_EQ(heap.live, 2);
  heap.refuse = true;
  BRTtask_t second = nullptr;
  EXPECT_EQ(BRT_maketask(env, 1, 1, &second), BRT_RES_ERR_SPACE);
  EXPECT_EQ(second, nullptr);
  BRT_deletetask(&task);
  BRT_deleteenv(&env);
  // Zero shows that both deletes gave their blocks back through counting_free, even with new
  // requests still refused.
  EXPECT_EQ(heap.live, 0);
}

TEST(BarrierParams, NamedDoubleParametersAnswerTheLayerDefaults) {
  BRTenv_t env = nullptr;
  BRT_makeenv(&env, nullptr, nullptr, nullptr, nullptr);
  BRT_initenv(env);
  BRTtask_t task = nullptr;
  ASSERT_EQ(BRT_maketask(env, 1, 1, &task), BRT_RES_OK);
  const struct {
    const char *name;
    double value;
  } cases[] = {
      {"BRT_DPAR_INTPNT_TOL_PFEAS", 1e-8},   {"BRT_DPAR_INTPNT_TOL_REL_STEP", 0.9999},
      {"BRT_DPAR_INTPNT_TOL_PSAFE", 1.0},    {"BRT_DPAR_INTPNT_TOL_MU_RED", 1e-16},
      {"BRT_DPAR_BASIS_REL_TOL_S", 1e-12},   {"BRT_DPAR_BASIS_TOL_S", 1e-6},
      {"BRT_DPAR_SIM_LU_TOL_REL_PIV", 0.01},
  };
  for (const auto &c : cases) {
    // No expected default is -1, so a call that reports success without writing the value fails
    // the comparison.
    double value = -1;
    EXPECT_EQ(BRT_getnadouparam(task, c.name, &value), BRT_RES_OK) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
  double untouched = 42;
  EXPECT_EQ(BRT_getnadouparam(task, "BRT_DPAR_NO_SUCH_THING", &untouched), BRT_RES_ERR_PARAM_NAME);
  // The same name in capitals is accepted above, so lookup is case-sensitive.
  EXPECT_EQ(BRT_getnadouparam(task, "brt_dpar_basis_tol_s", &untouched), BRT_RES_ERR_PARAM_NAME);
  EXPECT_EQ(untouched, 42);
  EXPECT_EQ(BRT_getnadouparam(task, nullptr, &untouched), BRT_RES_ERR_NULL_POINTER);
  BRT_deletetask(&task);
  BRT_deleteenv(&env);
}

TEST(BarrierEnv, NegativeTaskSizesAreRefused) {
  BRTenv_t env = nullptr;
  BRT_makeenv(&env, nullptr, nullptr, nullptr, nullptr);
  // Without this step the call would be refused for the uninitialised environment, not for its
  // size.
  BRT_initenv(env);
  BRTtask_t task = nullptr;
  EXPECT_EQ(BRT_maketask(env, -1, 1, &task), BRT_RES_ERR_INDEX);
  EXPECT_EQ(task, nullptr);
  BRT_deleteenv(&env);
}

}  // namespace
