// The BLAS thread count during a solve: one thread in every route unless the barrier's thread
// parameter asks for more, and the caller's count back after the solve.
#include <cblas.h>
#include <gtest/gtest.h>

#include <set>

#include "model/solution_records.h"
#include "tests/support/tiny_lp.h"

namespace {

struct Counts {
  std::set<int> simplex;  // counts seen at the simplex locations
  std::set<int> barrier;  // and at the barrier's
};

int record(SolverModel *model, int location, void *data) {
  auto *counts = static_cast<Counts *>(data);
  // The report after the solve comes from outside the solver's run.
  if (model->lp_solution->final_report != 0) return 0;
  if (location == 0 || location == 1) counts->simplex.insert(openblas_get_num_threads());
  if (location == 2) counts->barrier.insert(openblas_get_num_threads());
  return 0;
}

struct SolveThreads : ModelFixture {};

TEST_F(SolveThreads, ASolveRunsOnTheThreadsItAsksForAndGivesTheCallersCountBack) {
  if (openblas_get_parallel() == 0) GTEST_SKIP() << "this OpenBLAS runs on one thread by build";
  struct Case {
    int method;
    int barrier_threads;
    std::set<int> simplex, barrier;
  } cases[] = {
      {1, 1, {1}, {}},
      {2, 1, {1}, {}},
      {3, 1, {}, {1}},
      {3, 2, {}, {2}},
  };
  const int before = openblas_get_num_threads();
  for (const Case &c : cases) {
    int error = 0;
    SolverModel *m = ZKcreateModel(env, &error);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(load_tiny_lp(m, random_lp(60, 80, 7)), 0);
    ASSERT_EQ(ZKsetModelIntParameter(m, ZK_IPARAM_LP_PRELEVEL, 0), 0);
    ASSERT_EQ(ZKsetModelIntParameter(m, ZK_IPARAM_IPM_NUM_THREADS, c.barrier_threads), 0);
    ASSERT_EQ(ZKsetModelIntParameter(m, ZK_IPARAM_SOLVER_IPMSOL, 1), 0);
    ASSERT_EQ(ZKsetModelDouParameter(m, ZK_DPARAM_CALLBACKFREQ, 0), 0);
    Counts counts;
    ASSERT_EQ(ZKsetCallback(m, record, &counts), 0);
    openblas_set_num_threads(3);
    EXPECT_EQ(ZKoptimize(m, c.method, nullptr), 0) << c.method;
    EXPECT_EQ(openblas_get_num_threads(), 3) << c.method;
    EXPECT_EQ(counts.simplex, c.simplex) << c.method;
    EXPECT_EQ(counts.barrier, c.barrier) << c.method << " " << c.barrier_threads;
    ZKdeleteModel(&m);
  }
  openblas_set_num_threads(before);
}

}  // namespace
