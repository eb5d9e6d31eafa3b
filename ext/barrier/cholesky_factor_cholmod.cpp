// The sparse Cholesky interface over SuiteSparse CHOLMOD. CHOLMOD factors beta I + B B' for a
// column subset of an unsymmetric B itself, so the normal-equations product is never formed
// here. The library's barrier route holds OpenBLAS, which CHOLMOD's supernodal kernels call, to
// the barrier's thread count while it runs (clib/core/blas_threads.h).
#include <cholmod.h>

#include <algorithm>
#include <memory>

#include "ext/barrier/cholesky_factor.h"

namespace barrier {
namespace {

class CholmodFactor final : public CholeskyFactor {
 public:
  CholmodFactor() {
    cholmod_start(&common_);
    common_.print = 0;
    common_.error_handler = nullptr;
    common_.quick_return_if_not_posdef = 1;
  }
  ~CholmodFactor() override {
    if (factor_) cholmod_free_factor(&factor_, &common_);
    if (matrix_) cholmod_free_sparse(&matrix_, &common_);
    cholmod_finish(&common_);
  }
  CholmodFactor(const CholmodFactor &) = delete;
  CholmodFactor &operator=(const CholmodFactor &) = delete;

  bool analyse(const SparseColumns &b, const std::vector<int> &cols) {
    const size_t nnz = b.index.size();
    matrix_ = cholmod_allocate_sparse(b.num_rows, b.num_cols, std::max<size_t>(nnz, 1), 0, 1, 0,
                                      CHOLMOD_REAL, &common_);
    if (!matrix_) return false;
    std::copy(b.start.begin(), b.start.end(), static_cast<int *>(matrix_->p));
    std::copy(b.index.begin(), b.index.end(), static_cast<int *>(matrix_->i));
    cols_ = cols;
    factor_ = cholmod_analyze_p(matrix_, nullptr, cols_.data(), cols_.size(), &common_);
    return factor_ != nullptr;
  }

  bool factor(const std::vector<double> &value, double beta) override {
    std::copy(value.begin(), value.end(), static_cast<double *>(matrix_->x));
    double beta_pair[2] = {beta, 0.0};
    const int ok =
        cholmod_factorize_p(matrix_, beta_pair, cols_.data(), cols_.size(), factor_, &common_);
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
    cholmod_dense *sol = cholmod_solve(CHOLMOD_A, factor_, &rhs, &common_);
    if (!sol) return false;
    const double *values = static_cast<const double *>(sol->x);
    std::copy(values, values + x.size(), x.begin());
    cholmod_free_dense(&sol, &common_);
    return true;
  }

 private:
  mutable cholmod_common common_{};
  cholmod_sparse *matrix_ = nullptr;
  cholmod_factor *factor_ = nullptr;
  std::vector<int> cols_;
};

}  // namespace

std::unique_ptr<CholeskyFactor> make_cholesky_factor(const SparseColumns &b,
                                                     const std::vector<int> &cols) {
  auto made = std::make_unique<CholmodFactor>();
  if (!made->analyse(b, cols)) return nullptr;
  return made;
}

}  // namespace barrier
