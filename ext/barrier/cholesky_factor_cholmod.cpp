// The sparse Cholesky interface over SuiteSparse CHOLMOD. CHOLMOD factors beta I + B B' for a
// column subset of an unsymmetric B itself, so the normal-equations product is never formed
// here. The library's barrier route holds OpenBLAS, which CHOLMOD's supernodal kernels call, to
// the barrier's thread count while it runs (clib/core/blas_threads.h).
//
// CHOLMOD is not linked: its header gives the types, and its routines are fetched from the
// library (by the SONAME of the one the build found) the first time a factor is made, so that a
// process that never runs the barrier never loads CHOLMOD and what it stands on (METIS, the AMD
// family, the OpenMP run time).
//
// CHOLMOD's supernodal factorization runs its assembly loops on a team of four OpenMP threads
// whatever OpenMP's thread count says (the team size is written into the library), and joins
// that team once per supernode. On a loaded machine each join waits for a member that is not
// running, and between joins the members spin in the run time's wait loop: one factorization of
// netlib dfl001 took anywhere from 0.1 s to 5.8 s. Neither the thread count nor OMP_NUM_THREADS
// bounds a team whose size is written in, and the thread limit can only be set from the
// environment; the nesting limit can be set from the program and belongs to the calling thread
// alone. So a factorization asked to run on one thread runs with that limit at zero levels of
// parallel teams, every team of the call has one member and no thread is started, and the
// thread's own limit comes back after the call. With more threads asked, dynamic teams bound
// every team by the cores the load leaves free (30-50 ms per factorization of dfl001 at the
// same load).
#include <cholmod.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>

#include "ext/barrier/cholesky_factor.h"
#include "platform/shared_object.h"

namespace barrier {
namespace {

// The CHOLMOD routines this file calls.
struct CholmodCalls {
  decltype(&cholmod_start) start = nullptr;
  decltype(&cholmod_finish) finish = nullptr;
  decltype(&cholmod_allocate_sparse) allocate_sparse = nullptr;
  decltype(&cholmod_free_sparse) free_sparse = nullptr;
  decltype(&cholmod_analyze_p) analyze_p = nullptr;
  decltype(&cholmod_factorize_p) factorize_p = nullptr;
  decltype(&cholmod_solve) solve = nullptr;
  decltype(&cholmod_free_factor) free_factor = nullptr;
  decltype(&cholmod_free_dense) free_dense = nullptr;
  // OpenMP's switch of dynamic teams and its nesting limit, from the run time CHOLMOD brings;
  // null when there is none.
  int (*omp_get_dynamic)() = nullptr;
  void (*omp_set_dynamic)(int) = nullptr;
  int (*omp_get_max_active_levels)() = nullptr;
  void (*omp_set_max_active_levels)(int) = nullptr;
  // Empty when every routine was found; otherwise which library is missing and why.
  std::string error;

  explicit CholmodCalls(SharedObject &library) {
    fetch(library, "cholmod_start", &start);
    fetch(library, "cholmod_finish", &finish);
    fetch(library, "cholmod_allocate_sparse", &allocate_sparse);
    fetch(library, "cholmod_free_sparse", &free_sparse);
    fetch(library, "cholmod_analyze_p", &analyze_p);
    fetch(library, "cholmod_factorize_p", &factorize_p);
    fetch(library, "cholmod_solve", &solve);
    fetch(library, "cholmod_free_factor", &free_factor);
    fetch(library, "cholmod_free_dense", &free_dense);
    std::string reason;
    omp_get_dynamic = library.function<int (*)()>("omp_get_dynamic", &reason);
    omp_set_dynamic = library.function<void (*)(int)>("omp_set_dynamic", &reason);
    omp_get_max_active_levels = library.function<int (*)()>("omp_get_max_active_levels", &reason);
    omp_set_max_active_levels =
        library.function<void (*)(int)>("omp_set_max_active_levels", &reason);
    if (!omp_get_dynamic || !omp_set_dynamic || !omp_get_max_active_levels ||
        !omp_set_max_active_levels)
      omp_get_dynamic = nullptr;
  }

  // Fetches one routine; after a first failure the rest are not looked for.
  template <class F>
  void fetch(SharedObject &library, const char *name, F *slot) {
    if (!error.empty()) return;
    std::string reason;
    *slot = library.function<F>(name, &reason);
    if (!*slot)
      error = "The sparse Cholesky library " ZK_CHOLMOD_SONAME " could not be loaded: " + reason;
  }
};

// Loaded on the first call, from whichever thread makes it; kept for the life of the process.
const CholmodCalls &cholmod() {
  static SharedObject library({ZK_CHOLMOD_SONAME});
  static const CholmodCalls calls(library);
  return calls;
}

// The OpenMP teams of the calling thread for as long as it lives: one member each for a single
// thread, dynamic teams for more; the thread's own settings come back after.
class TeamScope {
 public:
  TeamScope(const CholmodCalls &call, int threads) : call_(call) {
    if (!call_.omp_get_dynamic) return;
    dynamic_before_ = call_.omp_get_dynamic();
    levels_before_ = call_.omp_get_max_active_levels();
    if (threads <= 1)
      call_.omp_set_max_active_levels(0);
    else if (!dynamic_before_)
      call_.omp_set_dynamic(1);
  }
  ~TeamScope() {
    if (!call_.omp_get_dynamic) return;
    if (call_.omp_get_max_active_levels() != levels_before_)
      call_.omp_set_max_active_levels(levels_before_);
    if (call_.omp_get_dynamic() != dynamic_before_) call_.omp_set_dynamic(dynamic_before_);
  }
  TeamScope(const TeamScope &) = delete;
  TeamScope &operator=(const TeamScope &) = delete;

 private:
  const CholmodCalls &call_;
  int dynamic_before_ = 1;
  int levels_before_ = 0;
};

class CholmodFactor final : public CholeskyFactor {
 public:
  explicit CholmodFactor(int threads) : call_(cholmod()), threads_(threads) {
    call_.start(&common_);
    common_.print = 0;
    common_.error_handler = nullptr;
    common_.quick_return_if_not_posdef = 1;
  }
  ~CholmodFactor() override {
    if (factor_) call_.free_factor(&factor_, &common_);
    if (matrix_) call_.free_sparse(&matrix_, &common_);
    call_.finish(&common_);
  }
  CholmodFactor(const CholmodFactor &) = delete;
  CholmodFactor &operator=(const CholmodFactor &) = delete;

  bool analyse(const SparseColumns &b, const std::vector<int> &cols) {
    const size_t nnz = b.index.size();
    matrix_ = call_.allocate_sparse(b.num_rows, b.num_cols, std::max<size_t>(nnz, 1), 0, 1, 0,
                                    CHOLMOD_REAL, &common_);
    if (!matrix_) return false;
    std::copy(b.start.begin(), b.start.end(), static_cast<int *>(matrix_->p));
    std::copy(b.index.begin(), b.index.end(), static_cast<int *>(matrix_->i));
    cols_ = cols;
    const TeamScope teams(call_, threads_);
    factor_ = call_.analyze_p(matrix_, nullptr, cols_.data(), cols_.size(), &common_);
    flops_ = common_.fl;
    return factor_ != nullptr;
  }

  bool factor(const std::vector<double> &value, double beta) override {
    std::copy(value.begin(), value.end(), static_cast<double *>(matrix_->x));
    double beta_pair[2] = {beta, 0.0};
    const TeamScope teams(call_, threads_);
    const int ok =
        call_.factorize_p(matrix_, beta_pair, cols_.data(), cols_.size(), factor_, &common_);
    return ok && common_.status == CHOLMOD_OK && factor_->minor == factor_->n;
  }

  bool solve(std::vector<double> &x) const override {
    cholmod_dense rhs{};
    rhs.nrow = x.size();
    rhs.ncol = 1;
    rhs.nzmax = x.size();
    rhs.d = x.size();
    rhs.x = x.data();
    rhs.xtype = CHOLMOD_REAL;
    rhs.dtype = CHOLMOD_DOUBLE;
    cholmod_dense *sol = call_.solve(CHOLMOD_A, factor_, &rhs, &common_);
    if (!sol) return false;
    const double *values = static_cast<const double *>(sol->x);
    std::copy(values, values + x.size(), x.begin());
    call_.free_dense(&sol, &common_);
    return true;
  }

  double factor_flops() const override { return flops_; }

 private:
  const CholmodCalls &call_;
  const int threads_;
  mutable cholmod_common common_{};
  cholmod_sparse *matrix_ = nullptr;
  cholmod_factor *factor_ = nullptr;
  std::vector<int> cols_;
  double flops_ = 0.0;
};

// The calibration measures at most this many rows (about 70 million operations, milliseconds).
constexpr int kMaxCalibrationRows = 600;

// Rows of the calibration problem: its factorization takes about k^3 / 3 operations.
int calibration_rows(double flops) {
  return std::clamp(static_cast<int>(std::cbrt(3.0 * flops)), 100, kMaxCalibrationRows);
}

}  // namespace

double measure_factor_rate(double flops) {
  if (!cholesky_library_loaded(nullptr)) return 0.0;
  // B = [I e] with k rows: B B' + I = 2 I + e e' is dense, so its factor is one supernode, as the
  // large supernodes that dominate a fill-heavy factorization are.
  const int k = calibration_rows(flops);
  SparseColumns b;
  b.num_rows = k;
  b.num_cols = k + 1;
  for (int j = 0; j < k; ++j) {
    b.start.push_back(j);
    b.index.push_back(j);
  }
  b.start.push_back(k);
  for (int i = 0; i < k; ++i) b.index.push_back(i);
  b.start.push_back(2 * k);
  std::vector<int> cols(b.num_cols);
  std::iota(cols.begin(), cols.end(), 0);
  CholmodFactor calibration(1);
  if (!calibration.analyse(b, cols)) return 0.0;
  const std::vector<double> ones(b.index.size(), 1.0);
  // The faster of two runs: the first touches the factor's memory for the first time, and a
  // small dense factor runs below the rate of the large supernodes it stands for, so the faster
  // run is the nearer one.
  double fastest = 0.0;
  for (int run = 0; run < 2; ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (!calibration.factor(ones, 1.0)) return 0.0;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (run == 0 || took.count() < fastest) fastest = took.count();
  }
  return fastest > 0.0 ? calibration.factor_flops() / fastest : 0.0;
}

bool cholesky_library_loaded(std::string *why) {
  const CholmodCalls &calls = cholmod();
  if (why) *why = calls.error;
  return calls.error.empty();
}

std::unique_ptr<CholeskyFactor> make_cholesky_factor(const SparseColumns &b,
                                                     const std::vector<int> &cols, int threads) {
  if (!cholesky_library_loaded(nullptr)) return nullptr;
  auto made = std::make_unique<CholmodFactor>(threads);
  if (!made->analyse(b, cols)) return nullptr;
  return made;
}

}  // namespace barrier
