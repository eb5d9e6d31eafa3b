// The thread counts of the BLAS and of the OpenMP run time under the library's solvers.
//
// Threaded OpenBLAS makes the simplex's LAPACK calls and the barrier's supernodal Cholesky many
// times slower at our sizes (and takes every core of a loaded machine), so a solve holds it to
// the count it asks for, one unless a parameter asks for more, and gives the caller's setting
// back when it ends. OpenBLAS's count is one value for the whole process: solves that overlap
// (nested, or on other threads) share one scope, the first to begin saves the caller's count and
// the last to end restores it. The OpenMP count (CHOLMOD's parallel loops) belongs to the
// calling thread and is set and restored per scope, when an OpenMP run time is loaded.
//
// OpenBLAS's pool of workers, started when OpenBLAS is loaded, spins for a while after it starts
// and after each call that used it: the library stops an idle pool when it is loaded and when a
// single-threaded scope begins outside any other, and gives counts back without starting it
// again; a later threaded call, the caller's or a scope's that asks for more threads, starts it.
// As before a fork, no threaded BLAS call of the caller may run at that moment.
#ifndef CORE_BLAS_THREADS_H
#define CORE_BLAS_THREADS_H

// Stops OpenBLAS's pool of workers when it runs (nothing for a build without one).
void blas_release_idle_threads();

class BlasThreadScope {
 public:
  explicit BlasThreadScope(int threads = 1);
  ~BlasThreadScope();
  BlasThreadScope(const BlasThreadScope &) = delete;
  BlasThreadScope &operator=(const BlasThreadScope &) = delete;

 private:
  int blas_before_;  // the count this scope found, when it changed it inside another scope
  int omp_before_;   // the calling thread's OpenMP count, or 0 without an OpenMP run time
};

#endif
