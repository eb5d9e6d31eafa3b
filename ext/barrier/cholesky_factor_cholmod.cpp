// The sparse Cholesky interface over SuiteSparse CHOLMOD. CHOLMOD factors beta I + B B' for a
// column subset of an unsymmetric B itself, so the normal-equations product is never formed
// here. The library's barrier route holds OpenBLAS, which CHOLMOD's supernodal kernels call, to
// the barrier's thread count while it runs (clib/core/blas_threads.h).
//
// CHOLMOD is not linked: its header gives the types, and its routines are fetched from the
// library (by the SONAME of the one the build found) the first time a factor is made, so that a
// process that never runs the barrier never loads CHOLMOD and what it stands on (METIS, the AMD
// family, the OpenMP run time).
#include <cholmod.h>

#include <algorithm>
#include <memory>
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

class CholmodFactor final : public CholeskyFactor {
 public:
  CholmodFactor() : call_(cholmod()) {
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
    factor_ = call_.analyze_p(matrix_, nullptr, cols_.data(), cols_.size(), &common_);
    return factor_ != nullptr;
  }

  bool factor(const std::vector<double> &value, double beta) override {
    std::copy(value.begin(), value.end(), static_cast<double *>(matrix_->x));
    double beta_pair[2] = {beta, 0.0};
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

 private:
  const CholmodCalls &call_;
  mutable cholmod_common common_{};
  cholmod_sparse *matrix_ = nullptr;
  cholmod_factor *factor_ = nullptr;
  std::vector<int> cols_;
};

}  // namespace

bool cholesky_library_loaded(std::string *why) {
  const CholmodCalls &calls = cholmod();
  if (why) *why = calls.error;
  return calls.error.empty();
}

std::unique_ptr<CholeskyFactor> make_cholesky_factor(const SparseColumns &b,
                                                     const std::vector<int> &cols) {
  if (!cholesky_library_loaded(nullptr)) return nullptr;
  auto made = std::make_unique<CholmodFactor>();
  if (!made->analyse(b, cols)) return nullptr;
  return made;
}

}  // namespace barrier
