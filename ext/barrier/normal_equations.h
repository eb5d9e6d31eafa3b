// The normal-equations system of the interior-point solver: M = A diag(d) A' + beta I for a
// fixed sparse pattern of A and a diagonal d that changes every iteration. The sparse part is
// factored by a sparse Cholesky; columns with many entries (dense columns) are left out of the
// factor and brought back by a low-rank correction, so that one dense column does not fill the
// whole factor. The solutions are not refined here: the caller refines them against the
// system the normal equations stand for, whose residual is the one that matters.
#ifndef EXT_BARRIER_NORMAL_EQUATIONS_H
#define EXT_BARRIER_NORMAL_EQUATIONS_H

#include <memory>
#include <vector>

namespace barrier {

// A sparse matrix stored by columns (zero-based).
struct SparseColumns {
  int num_rows = 0;
  int num_cols = 0;
  std::vector<int> start;  // num_cols + 1
  std::vector<int> index;
  std::vector<double> value;
};

class CholeskyFactor;  // the adapter around the sparse Cholesky library

class NormalEquations {
 public:
  // Analyses the pattern of `a` (kept by reference: it must outlive this object); the
  // factorizations run on `threads` threads. With `scale_rows` the factor is of the matrix
  // scaled to a unit diagonal, regularised by the same share in every row; without, the
  // regularisation is a share of the largest diagonal entry.
  NormalEquations(const SparseColumns &a, int threads, bool scale_rows);
  ~NormalEquations();
  NormalEquations(const NormalEquations &) = delete;
  NormalEquations &operator=(const NormalEquations &) = delete;

  // False when the analysis failed (out of memory, or the sparse Cholesky library could not be
  // loaded: cholesky_factor.h).
  bool ready() const;
  // Factors A diag(d) A' plus a small diagonal regularisation; false on failure.
  bool factor(const std::vector<double> &d);
  // Solves M x = rhs with the last factor (x may alias nothing).
  void solve(const std::vector<double> &rhs, std::vector<double> &x) const;
  int num_dense_columns() const { return static_cast<int>(dense_.size()); }
  // Floating-point operations of one sparse factorization (the analysis's count).
  double factor_flops() const;

 private:
  // Solves with the sparse factor alone, undoing the row scaling it was made with.
  bool solve_sparse(std::vector<double> &x) const;
  void set_row_scale(const std::vector<double> &diag);
  bool factor_dense_correction();

  const SparseColumns &a_;
  std::unique_ptr<CholeskyFactor> chol_;
  std::vector<int> dense_;  // columns kept out of the sparse factor
  std::vector<double> d_;
  const bool scale_rows_;
  std::vector<double> row_scale_;  // S of the factor of S M S
  double beta_ = 0.0;
  // Low-rank correction: Z = S^-1 U (m x k by columns), K = I + U'Z factored as L L'.
  std::vector<double> z_;
  std::vector<double> k_chol_;
};

}  // namespace barrier

#endif
