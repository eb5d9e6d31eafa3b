// Holding OpenBLAS and OpenMP to a thread count for the length of a solve (see blas_threads.h).
#include "core/blas_threads.h"

#include <cblas.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

struct SharedCount {
  std::mutex lock;
  int depth = 0;   // scopes alive in the process
  int caller = 0;  // OpenBLAS's count when the first of them began
};

SharedCount &shared() {
  static SharedCount s;
  return s;
}

// The OpenMP run time's count routines, when one is loaded (our dependencies bring it, the
// library itself does not link it).
struct OmpCalls {
  int (*get)() = nullptr;
  void (*set)(int) = nullptr;
};

// The dynamic loader's count of the objects it has loaded so far (it only grows).
unsigned long long loaded_objects() {
  unsigned long long adds = 0;
  dl_iterate_phdr(
      [](dl_phdr_info *info, size_t, void *data) -> int {
        *static_cast<unsigned long long *>(data) = info->dlpi_adds;
        return 1;  // every entry carries the count: the first is enough
      },
      &adds);
  return adds;
}

// The dependencies that bring the run time (CHOLMOD) are loaded only when first needed, so a
// run time not found yet is looked for again by a later scope; once found it is kept. A look-up
// that fails walks every loaded object and is dear next to a small solve, so it is repeated only
// after the loader has loaded something since.
OmpCalls omp() {
  static std::atomic<int (*)()> found_get{nullptr};
  static std::atomic<void (*)(int)> found_set{nullptr};
  static std::atomic<unsigned long long> missed_at{~0ULL};
  OmpCalls c{found_get.load(), found_set.load()};
  if (c.get && c.set) return c;
  const unsigned long long loaded = loaded_objects();
  if (loaded == missed_at.load()) return OmpCalls{};
  c.get = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_get_max_threads"));
  c.set = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
  if (!c.get || !c.set) {
    missed_at.store(loaded);
    return OmpCalls{};
  }
  found_set.store(c.set);
  found_get.store(c.get);
  return c;
}

}  // namespace

BlasThreadScope::BlasThreadScope(int threads) : blas_before_(0), omp_before_(0) {
  threads = std::max(1, threads);
  {
    SharedCount &s = shared();
    std::lock_guard<std::mutex> hold(s.lock);
    const int current = openblas_get_num_threads();
    if (s.depth++ == 0)
      s.caller = current;
    else if (current != threads)
      blas_before_ = current;
    if (current != threads) openblas_set_num_threads(threads);
  }
  const OmpCalls calls = omp();
  if (calls.get) {
    omp_before_ = calls.get();
    if (omp_before_ != threads) calls.set(threads);
  }
}

BlasThreadScope::~BlasThreadScope() {
  // A run time loaded while the scope was open has no count of the caller's to give back.
  const OmpCalls calls = omp_before_ > 0 ? omp() : OmpCalls{};
  if (calls.get && calls.get() != omp_before_) calls.set(omp_before_);
  SharedCount &s = shared();
  std::lock_guard<std::mutex> hold(s.lock);
  const int restore = --s.depth == 0 ? s.caller : blas_before_;
  if (restore > 0 && openblas_get_num_threads() != restore) openblas_set_num_threads(restore);
}
