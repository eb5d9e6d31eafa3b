// Environments, tasks and parameters of the interior-point layer.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ext/barrier/barrier.h"
#include "ext/barrier/barrier_testing.h"

namespace {

TEST(BarrierEnv, MakeInitTaskAndDeleteInAnyOrder) {
  MSKenv_t env = nullptr;
  ASSERT_EQ(MSK_makeenv(&env, nullptr, nullptr, nullptr, nullptr), MSK_RES_OK);
  ASSERT_NE(env, nullptr);
  MSKtask_t task = nullptr;
  EXPECT_EQ(MSK_maketask(env, 1, 1, &task), MSK_RES_ERR_ENV_NOT_INIT);
  EXPECT_EQ(task, nullptr);
  ASSERT_EQ(MSK_initenv(env), MSK_RES_OK);
  ASSERT_EQ(MSK_maketask(env, 1, 1, &task), MSK_RES_OK);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(MSK_deleteenv(&env), MSK_RES_OK);
  EXPECT_EQ(env, nullptr);
  double value = 0;
  EXPECT_EQ(MSK_getnadouparam(task, "MSK_DPAR_INTPNT_TOL_PFEAS", &value), MSK_RES_OK);
  EXPECT_EQ(MSK_deletetask(&task), MSK_RES_OK);
  EXPECT_EQ(task, nullptr);
  EXPECT_EQ(MSK_deletetask(&task), MSK_RES_OK);
  EXPECT_EQ(MSK_deleteenv(&env), MSK_RES_OK);
  EXPECT_EQ(MSK_deleteenv(nullptr), MSK_RES_OK);
}

TEST(BarrierEnv, MissingArgumentsAreRefused) {
  EXPECT_EQ(MSK_makeenv(nullptr, nullptr, nullptr, nullptr, nullptr), MSK_RES_ERR_NULL_POINTER);
  EXPECT_EQ(MSK_initenv(nullptr), MSK_RES_ERR_NULL_ENV);
  EXPECT_EQ(MSK_putexitfunc(nullptr, nullptr, nullptr), MSK_RES_ERR_NULL_ENV);
  EXPECT_EQ(MSK_linkfunctoenvstream(nullptr, 1, nullptr, nullptr), MSK_RES_ERR_NULL_ENV);
  MSKtask_t task = reinterpret_cast<MSKtask_t>(&task);
  EXPECT_EQ(MSK_maketask(nullptr, 1, 1, &task), MSK_RES_ERR_NULL_ENV);
  EXPECT_EQ(task, nullptr);
  double value = 0;
  EXPECT_EQ(MSK_getnadouparam(nullptr, "MSK_DPAR_BASIS_TOL_S", &value), MSK_RES_ERR_NULL_TASK);
}

TEST(BarrierEnv, StreamNumbersOutsideTheFourAreRefused) {
  MSKenv_t env = nullptr;
  ASSERT_EQ(MSK_makeenv(&env, nullptr, nullptr, nullptr, nullptr), MSK_RES_OK);
  EXPECT_EQ(MSK_linkfunctoenvstream(env, 1, nullptr, nullptr), MSK_RES_OK);
  EXPECT_EQ(MSK_linkfunctoenvstream(env, 2, nullptr, nullptr), MSK_RES_OK);
  EXPECT_EQ(MSK_linkfunctoenvstream(env, 4, nullptr, nullptr), MSK_RES_ERR_STREAM);
  EXPECT_EQ(MSK_linkfunctoenvstream(env, -1, nullptr, nullptr), MSK_RES_ERR_STREAM);
  MSK_deleteenv(&env);
}

TEST(BarrierEnv, SwitchedOffLayerMakesNoEnvironment) {
  barrier_set_available(false);
  MSKenv_t env = reinterpret_cast<MSKenv_t>(&env);
  EXPECT_EQ(MSK_makeenv(&env, nullptr, nullptr, nullptr, nullptr), MSK_RES_ERR_LICENSE);
  EXPECT_EQ(env, nullptr);
  barrier_set_available(true);
  EXPECT_EQ(MSK_makeenv(&env, nullptr, nullptr, nullptr, nullptr), MSK_RES_OK);
  MSK_deleteenv(&env);
}

struct CountingHeap {
  int live = 0;
  bool refuse = false;
};

void *counting_malloc(void *usrptr, size_t size) {
  auto *heap = static_cast<CountingHeap *>(usrptr);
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
  MSKenv_t env = nullptr;
  ASSERT_EQ(MSK_makeenv(&env, &heap, counting_malloc, counting_free, nullptr), MSK_RES_OK);
  MSK_initenv(env);
  MSKtask_t task = nullptr;
  ASSERT_EQ(MSK_maketask(env, 3, 4, &task), MSK_RES_OK);
  EXPECT_EQ(heap.live, 2);
  heap.refuse = true;
  MSKtask_t second = nullptr;
  EXPECT_EQ(MSK_maketask(env, 1, 1, &second), MSK_RES_ERR_SPACE);
  EXPECT_EQ(second, nullptr);
  MSK_deletetask(&task);
  MSK_deleteenv(&env);
  EXPECT_EQ(heap.live, 0);
}

TEST(BarrierParams, NamedDoubleParametersAnswerTheLayerDefaults) {
  MSKenv_t env = nullptr;
  MSK_makeenv(&env, nullptr, nullptr, nullptr, nullptr);
  MSK_initenv(env);
  MSKtask_t task = nullptr;
  ASSERT_EQ(MSK_maketask(env, 1, 1, &task), MSK_RES_OK);
  const struct {
    const char *name;
    double value;
  } cases[] = {
      {"MSK_DPAR_INTPNT_TOL_PFEAS", 1e-8},   {"MSK_DPAR_INTPNT_TOL_REL_STEP", 0.9999},
      {"MSK_DPAR_INTPNT_TOL_PSAFE", 1.0},    {"MSK_DPAR_INTPNT_TOL_MU_RED", 1e-16},
      {"MSK_DPAR_BASIS_REL_TOL_S", 1e-12},   {"MSK_DPAR_BASIS_TOL_S", 1e-6},
      {"MSK_DPAR_SIM_LU_TOL_REL_PIV", 0.01},
  };
  for (const auto &c : cases) {
    double value = -1;
    EXPECT_EQ(MSK_getnadouparam(task, c.name, &value), MSK_RES_OK) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
  double untouched = 42;
  EXPECT_EQ(MSK_getnadouparam(task, "MSK_DPAR_NO_SUCH_THING", &untouched), MSK_RES_ERR_PARAM_NAME);
  EXPECT_EQ(MSK_getnadouparam(task, "msk_dpar_basis_tol_s", &untouched), MSK_RES_ERR_PARAM_NAME);
  EXPECT_EQ(untouched, 42);
  EXPECT_EQ(MSK_getnadouparam(task, nullptr, &untouched), MSK_RES_ERR_NULL_POINTER);
  MSK_deletetask(&task);
  MSK_deleteenv(&env);
}

TEST(BarrierEnv, NegativeTaskSizesAreRefused) {
  MSKenv_t env = nullptr;
  MSK_makeenv(&env, nullptr, nullptr, nullptr, nullptr);
  MSK_initenv(env);
  MSKtask_t task = nullptr;
  EXPECT_EQ(MSK_maketask(env, -1, 1, &task), MSK_RES_ERR_INDEX);
  EXPECT_EQ(task, nullptr);
  MSK_deleteenv(&env);
}

}  // namespace
