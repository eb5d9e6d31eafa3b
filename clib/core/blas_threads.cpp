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

// OpenBLAS starts its pool of workers when it is loaded, and after every call that used them the
// workers spin for a while before they sleep: on a small solve that is most of the process's
// processor time for nothing. Its pool is reached through the object that holds the count
// routines the library was linked with (it keeps no other handle): the routine that stops the
// workers (OpenBLAS's own before every fork), the flag of a running pool and the count read by
// openblas_get_num_threads. A threaded call starts the pool again, and so does
// openblas_set_num_threads, which is why a count is given back to a stopped pool by its variable.
struct BlasPool {
  int (*stop)() = nullptr;
  volatile int *running = nullptr;
  volatile int *count = nullptr;
};

// A symbol of the loaded object that holds `address`, or null.
void *symbol_beside(const void *address, const char *name) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || !info.dli_fname) return nullptr;
  void *handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  return handle ? dlsym(handle, name) : nullptr;  // the object stays loaded: no dlclose
}

const BlasPool &blas_pool() {
  static const BlasPool pool = [] {
    const void *linked = reinterpret_cast<const void *>(&openblas_set_num_threads);
    BlasPool p;
    p.stop = reinterpret_cast<int (*)()>(symbol_beside(linked, "blas_thread_shutdown_"));
    p.running = static_cast<volatile int *>(symbol_beside(linked, "blas_server_avail"));
    p.count = static_cast<volatile int *>(symbol_beside(linked, "blas_cpu_number"));
    // A build without its own pool (serial, or threaded by OpenMP) has none of them.
    return p.stop && p.running && p.count ? p : BlasPool{};
  }();
  return pool;
}

bool pool_stopped(const BlasPool &pool) {
  return pool.running && *pool.running == 0;
}

// Sets OpenBLAS's count without starting a stopped pool: a count above one starts it only when a
// call wants the workers.
void set_blas_count(int threads) {
  const BlasPool &pool = blas_pool();
  if (pool_stopped(pool))
    *pool.count = threads;
  else
    openblas_set_num_threads(threads);
}

// The OpenMP run time's count routines, when one is loaded (CHOLMOD brings it, loaded privately:
// the run time is found by its name among the loaded objects, not in the global scope).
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

// The dependencies that bring the run time are loaded only when first needed, so a run time not
// found yet is looked for again by a later scope; once found it is kept. A look-up is repeated
// only after the loader has loaded something since the last one that failed.
OmpCalls omp() {
  static std::atomic<int (*)()> found_get{nullptr};
  static std::atomic<void (*)(int)> found_set{nullptr};
  static std::atomic<unsigned long long> missed_at{~0ULL};
  OmpCalls c{found_get.load(), found_set.load()};
  if (c.get && c.set) return c;
  const unsigned long long loaded = loaded_objects();
  if (loaded == missed_at.load()) return OmpCalls{};
  void *runtime = dlopen("libgomp.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (runtime) {
    c.get = reinterpret_cast<int (*)()>(dlsym(runtime, "omp_get_max_threads"));
    c.set = reinterpret_cast<void (*)(int)>(dlsym(runtime, "omp_set_num_threads"));
  }
  if (!c.get || !c.set) {
    missed_at.store(loaded);
    return OmpCalls{};
  }
  found_set.store(c.set);
  found_get.store(c.get);
  return c;
}

}  // namespace

void blas_release_idle_threads() {
  const BlasPool &pool = blas_pool();
  if (pool.stop && *pool.running) pool.stop();
}

namespace {

// The pool OpenBLAS started when it was loaded, before the library: stopped as the library is
// loaded, as the solves run OpenBLAS single-threaded.
[[maybe_unused]] const bool g_loaded_pool_stopped = (blas_release_idle_threads(), true);

}  // namespace

BlasThreadScope::BlasThreadScope(int threads) : blas_before_(0), omp_before_(0) {
  threads = std::max(1, threads);
  {
    SharedCount &s = shared();
    std::lock_guard<std::mutex> hold(s.lock);
    const int current = openblas_get_num_threads();
    if (s.depth++ == 0) {
      s.caller = current;
      if (threads == 1) blas_release_idle_threads();
    } else if (current != threads) {
      blas_before_ = current;
    }
    if (current != threads) set_blas_count(threads);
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
  if (restore > 0 && openblas_get_num_threads() != restore) set_blas_count(restore);
}
