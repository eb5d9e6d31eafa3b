// Normal equations of the interior-point solver: sparse factor and dense-column correction
// (see normal_equations.h).
#include "ext/barrier/normal_equations.h"

#include <algorithm>
#include <cmath>

#include "ext/barrier/cholesky_factor.h"

namespace barrier {
namespace {

// A column is dense when it has many more entries than the average and a sizeable share of
// the rows; the correction costs one extra solve per dense column, so their number is capped.
std::vector<int> find_dense_columns(const SparseColumns &a) {
  std::vector<int> dense;
  const int m = a.num_rows, n = a.num_cols;
  if (m < 50 || n == 0) return dense;
  const double average = static_cast<double>(a.index.size()) / n;
  const double threshold = std::max({10.0 * average, 0.2 * m, 30.0});
  for (int j = 0; j < n; ++j)
    if (a.start[j + 1] - a.start[j] > threshold) dense.push_back(j);
  if (dense.size() > 100 || dense.size() * 2 > static_cast<size_t>(n)) dense.clear();
  return dense;
}

std::vector<int> complement(const std::vector<int> &dense, int n) {
  std::vector<int> cols;
  size_t next = 0;
  for (int j = 0; j < n; ++j) {
    if (next < dense.size() && dense[next] == j) {
      ++next;
      continue;
    }
    cols.push_back(j);
  }
  return cols;
}

// Dense Cholesky of the k x k matrix in `k` (by columns) in place; false if not positive.
bool dense_cholesky(std::vector<double> &k, int size) {
  for (int j = 0; j < size; ++j) {
    double diag = k[j * size + j];
    for (int p = 0; p < j; ++p) diag -= k[p * size + j] * k[p * size + j];
    if (!(diag > 0.0)) return false;
    diag = std::sqrt(diag);
    k[j * size + j] = diag;
    for (int i = j + 1; i < size; ++i) {
      double v = k[j * size + i];
      for (int p = 0; p < j; ++p) v -= k[p * size + i] * k[p * size + j];
      k[j * size + i] = v / diag;
    }
  }
  return true;
}

// Solves L L' x = x with the lower factor stored as in dense_cholesky (entry (i, j) at j*size+i).
void dense_solve(const std::vector<double> &l, int size, std::vector<double> &x) {
  for (int i = 0; i < size; ++i) {
    double v = x[i];
    for (int p = 0; p < i; ++p) v -= l[p * size + i] * x[p];
    x[i] = v / l[i * size + i];
  }
  for (int i = size - 1; i >= 0; --i) {
    double v = x[i];
    for (int p = i + 1; p < size; ++p) v -= l[i * size + p] * x[p];
    x[i] = v / l[i * size + i];
  }
}

double max_abs(const std::vector<double> &v) {
  double m = 0.0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

// The first regularisation tried: of the row-scaled matrix, whose diagonal is 1, or as a share
// of the largest diagonal entry of the unscaled one.
constexpr double kRowShareRegularisation = 1e-14;
constexpr double kLargestShareRegularisation = 1e-15;

}  // namespace

NormalEquations::NormalEquations(const SparseColumns &a, int threads, bool scale_rows)
    : a_(a), scale_rows_(scale_rows) {
  dense_ = find_dense_columns(a);
  chol_ = make_cholesky_factor(a, complement(dense_, a.num_cols), threads);
}

NormalEquations::~NormalEquations() = default;

bool NormalEquations::ready() const {
  return chol_ != nullptr;
}

double NormalEquations::factor_flops() const {
  return chol_->factor_flops();
}

bool NormalEquations::factor(const std::vector<double> &d) {
  d_ = d;
  const int m = a_.num_rows;
  std::vector<double> scaled(a_.value.size());
  std::vector<double> diag(m, 0.0);
  for (int j = 0; j < a_.num_cols; ++j) {
    const double root = std::sqrt(d[j]);
    for (int p = a_.start[j]; p < a_.start[j + 1]; ++p) {
      scaled[p] = a_.value[p] * root;
      diag[a_.index[p]] += scaled[p] * scaled[p];
    }
  }
  set_row_scale(diag);
  for (size_t p = 0; p < scaled.size(); ++p) scaled[p] *= row_scale_[a_.index[p]];
  for (int attempt = 0; attempt < 8; ++attempt, beta_ *= 100.0) {
    if (!chol_->factor(scaled, beta_)) continue;
    if (factor_dense_correction()) return true;
  }
  return false;
}

// With rows scaled, the factor is of S M S with S = diag(M)^-1/2, so that the regularisation
// is the same share of every row: near the optimum the diagonal of M spans twenty orders of
// magnitude, and one beta sized to its largest entry swamps the small rows, where the
// refinement then cannot bring the residual down. Without, S = I and beta is sized to the
// largest entry.
void NormalEquations::set_row_scale(const std::vector<double> &diag) {
  const int m = a_.num_rows;
  row_scale_.assign(m, 1.0);
  if (!scale_rows_) {
    beta_ = kLargestShareRegularisation * std::max(1.0, max_abs(diag));
    return;
  }
  for (int i = 0; i < m; ++i)
    if (diag[i] > 0.0) row_scale_[i] = 1.0 / std::sqrt(diag[i]);
  beta_ = kRowShareRegularisation;
}

bool NormalEquations::factor_dense_correction() {
  const int m = a_.num_rows, k = num_dense_columns();
  z_.assign(static_cast<size_t>(m) * k, 0.0);
  k_chol_.assign(static_cast<size_t>(k) * k, 0.0);
  std::vector<double> u(m);
  for (int l = 0; l < k; ++l) {
    const int j = dense_[l];
    std::fill(u.begin(), u.end(), 0.0);
    const double root = std::sqrt(d_[j]);
    for (int p = a_.start[j]; p < a_.start[j + 1]; ++p) u[a_.index[p]] = a_.value[p] * root;
    if (!solve_sparse(u)) return false;
    std::copy(u.begin(), u.end(), z_.begin() + static_cast<size_t>(l) * m);
  }
  for (int l = 0; l < k; ++l) {
    const int j = dense_[l];
    const double root = std::sqrt(d_[j]);
    for (int r = 0; r < k; ++r) {
      double dot = 0.0;
      for (int p = a_.start[j]; p < a_.start[j + 1]; ++p)
        dot += a_.value[p] * root * z_[static_cast<size_t>(r) * m + a_.index[p]];
      k_chol_[static_cast<size_t>(r) * k + l] = dot + (r == l ? 1.0 : 0.0);
    }
  }
  return dense_cholesky(k_chol_, k);
}

bool NormalEquations::solve_sparse(std::vector<double> &x) const {
  for (size_t i = 0; i < x.size(); ++i) x[i] *= row_scale_[i];
  const bool solved = chol_->solve(x);
  for (size_t i = 0; i < x.size(); ++i) x[i] *= row_scale_[i];
  return solved;
}

void NormalEquations::solve(const std::vector<double> &rhs, std::vector<double> &x) const {
  x = rhs;
  solve_sparse(x);
  const int m = a_.num_rows, k = num_dense_columns();
  if (k == 0) return;
  std::vector<double> t(k, 0.0);
  for (int l = 0; l < k; ++l) {
    const int j = dense_[l];
    const double root = std::sqrt(d_[j]);
    for (int p = a_.start[j]; p < a_.start[j + 1]; ++p) t[l] += a_.value[p] * root * x[a_.index[p]];
  }
  dense_solve(k_chol_, k, t);
  for (int l = 0; l < k; ++l)
    for (int i = 0; i < m; ++i) x[i] -= z_[static_cast<size_t>(l) * m + i] * t[l];
}

}  // namespace barrier
