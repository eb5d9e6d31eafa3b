// The BLAS thread scope: a solve's count inside, the caller's count back afterwards, however the
// scopes nest or overlap on other threads.
#include "core/blas_threads.h"

#include <cblas.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The library meets OpenMP through CHOLMOD, which it loads privately; this program does not link
// the run time, so it loads it the same way before any scope looks for it.
void *const g_openmp = dlopen("libgomp.so.1", RTLD_NOW | RTLD_LOCAL);

// OpenBLAS's flag of a running pool of workers (null for a build without one).
const volatile int *const g_pool_running =
    static_cast<const int *>(dlsym(RTLD_DEFAULT, "blas_server_avail"));

// A serial build of OpenBLAS has one thread whatever count it is given: there is no count to hold.
bool blas_has_threads() { return openblas_get_parallel() != 0; }

// Sets a caller's count for the length of a test and puts the one before back.
class CallerCount {
 public:
  explicit CallerCount(int threads) : before_(openblas_get_num_threads()) {
    openblas_set_num_threads(threads);
  }
  ~CallerCount() { openblas_set_num_threads(before_); }

 private:
  int before_;
};

TEST(BlasThreadScope, HoldsTheCountInsideAndRestoresTheCallersAfterNestedScopes) {
  if (!blas_has_threads()) GTEST_SKIP() << "this OpenBLAS runs on one thread by build";
  CallerCount caller(3);
  {
    BlasThreadScope outer;
    EXPECT_EQ(openblas_get_num_threads(), 1);
    {
      BlasThreadScope asks_for_two(2);
      EXPECT_EQ(openblas_get_num_threads(), 2);
      {
        BlasThreadScope inner;
        EXPECT_EQ(openblas_get_num_threads(), 1);
      }
      EXPECT_EQ(openblas_get_num_threads(), 2);
    }
    EXPECT_EQ(openblas_get_num_threads(), 1);
    BlasThreadScope zero_means_one(0);
    EXPECT_EQ(openblas_get_num_threads(), 1);
  }
  EXPECT_EQ(openblas_get_num_threads(), 3);
}

TEST(BlasThreadScope, OverlappingScopesOnOtherThreadsGiveTheCallersCountBackOnce) {
  if (!blas_has_threads()) GTEST_SKIP() << "this OpenBLAS runs on one thread by build";
  CallerCount caller(3);
  std::atomic<int> inside{0};
  std::atomic<bool> release{false};
  auto solve = [&] {
    BlasThreadScope scope;
    inside.fetch_add(1);
    while (!release.load()) std::this_thread::yield();
  };
  std::thread first(solve);
  while (inside.load() < 1) std::this_thread::yield();
  std::thread second(solve);
  while (inside.load() < 2) std::this_thread::yield();
  EXPECT_EQ(openblas_get_num_threads(), 1);
  release.store(true);
  first.join();
  second.join();
  EXPECT_EQ(openblas_get_num_threads(), 3);
}

TEST(BlasThreadScope, TheCallingThreadsOpenMpCountIsHeldAndRestoredWhenARunTimeIsLoaded) {
  ASSERT_NE(g_openmp, nullptr);
  auto get = reinterpret_cast<int (*)()>(dlsym(g_openmp, "omp_get_max_threads"));
  auto set = reinterpret_cast<void (*)(int)>(dlsym(g_openmp, "omp_set_num_threads"));
  ASSERT_TRUE(get && set);
  const int before = get();
  set(3);
  {
    BlasThreadScope scope;
    EXPECT_EQ(get(), 1);
  }
  EXPECT_EQ(get(), 3);
  set(before);
}

// A pool of workers spins between calls: a single-threaded scope stops it and gives the caller's
// count back without starting it; the caller's next threaded call starts it as before.
TEST(BlasThreadScope, StopsOpenBlasIdlePoolAndLeavesItStoppedUntilAThreadedCallWantsIt) {
  if (!g_pool_running) GTEST_SKIP() << "this OpenBLAS has no pool of its own";
  CallerCount caller(4);
  const int n = 256;  // large enough for OpenBLAS to split the product between its workers
  std::vector<double> a(n * n, 1.0), c(n * n, 0.0);
  const auto product = [&] {
    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.0, a.data(), n, a.data(), n,
                0.0, c.data(), n);
  };
  product();
  ASSERT_NE(*g_pool_running, 0);
  {
    BlasThreadScope scope;
    EXPECT_EQ(*g_pool_running, 0);
    product();  // single-threaded inside
    EXPECT_EQ(*g_pool_running, 0);
    EXPECT_EQ(c[0], n);
  }
  EXPECT_EQ(openblas_get_num_threads(), 4);
  EXPECT_EQ(*g_pool_running, 0);
  product();
  EXPECT_NE(*g_pool_running, 0);
  EXPECT_EQ(c[n * n - 1], n);
}

}  // namespace
