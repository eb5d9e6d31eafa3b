// The BLAS thread scope: a solve's count inside, the caller's count back afterwards, however the
// scopes nest or overlap on other threads.
#include "core/blas_threads.h"

#include <cblas.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The library meets OpenMP through CHOLMOD; this program does not link it, so it loads the run
// time itself before any scope looks for it.
void *const g_openmp = dlopen("libgomp.so.1", RTLD_NOW | RTLD_GLOBAL);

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
  auto get = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_get_max_threads"));
  auto set = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
  ASSERT_NE(g_openmp, nullptr);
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

}  // namespace
