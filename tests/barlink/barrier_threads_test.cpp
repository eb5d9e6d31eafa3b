// The barrier's factorizations run on the threads the solve chooses, one by default, in a
// caller's environment without OpenMP variables: the process gains no thread while the barrier
// works (threads started by a factorization stay in the OpenMP run time's pool, so a count at
// each iteration sees them).
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "barlink/barrier_callback_info.h"
#include "model/solution_records.h"
#include "tests/support/public_lps.h"

namespace {

// The run time reads its variables when CHOLMOD first loads it: they are gone before any test.
const bool g_no_openmp_variables = [] {
  unsetenv("OMP_NUM_THREADS");
  unsetenv("OMP_THREAD_LIMIT");
  unsetenv("OMP_WAIT_POLICY");
  unsetenv("OMP_DYNAMIC");
  return true;
}();

int process_threads() {
  DIR *tasks = opendir("/proc/self/task");
  if (!tasks) return -1;
  int count = 0;
  while (const dirent *entry = readdir(tasks))
    if (entry->d_name[0] != '.') ++count;
  closedir(tasks);
  return count;
}

struct ThreadWatch {
  int most = 0;
  int iterations = 0;
};

int count_threads(SolverModel *, int location, void *data) {
  auto *watch = static_cast<ThreadWatch *>(data);
  if (location != 2) return 0;
  ++watch->iterations;
  const int now = process_threads();
  if (now > watch->most) watch->most = now;
  return 0;
}

struct BarrierThreads : PublicLpFixture {};

TEST_F(BarrierThreads, FactorizationsStartNoThreadBeyondTheSolvesCount) {
  ASSERT_TRUE(g_no_openmp_variables);
  ASSERT_EQ(std::getenv("OMP_THREAD_LIMIT"), nullptr);
  read("netlib/degen3.mps.gz");
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0.0), 0);
  ThreadWatch watch;
  ASSERT_EQ(ZKsetCallback(model, count_threads, &watch), 0);
  const int before = process_threads();
  ASSERT_GT(before, 0);
  ASSERT_EQ(ZKoptimize(model, 3, nullptr), 0);
  ASSERT_GT(watch.iterations, 2);
  EXPECT_EQ(watch.most, before);
  EXPECT_EQ(process_threads(), before);
}

}  // namespace
