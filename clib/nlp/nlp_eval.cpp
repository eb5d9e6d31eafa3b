// Finite-difference gradients of a model whose rows the caller's function routine computes.
//
// Only the variables in which a row is nonlinear get a difference quotient: the candidates of a
// constraint row are its vector of the model's nonlinear pattern, those of the objective the
// model's list of nonlinear objective columns (both ascending). Each call evaluates the row once
// at x and then once (forward) or twice (central) per candidate, moving x[j] alone, so that a
// routine which caches per point can use the `changed` argument it receives.
#include "nlp/nlp_eval.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "model/solver_model.h"
#include "model/sparse_matrix_model.h"
#include "nlp/nlp_params.h"
#include "zunka.h"

namespace {

constexpr int kForwardDifference = 1;
constexpr int kCentralDifference = 3;

// The point's evaluations of one row through the caller's function routine; each failure is
// counted.
class RowFunction {
 public:
  RowFunction(SolverModel *model, int row, int *failures)
      : model_(model),
        routine_(reinterpret_cast<FuncalcRoutine>(model->user_funcalc_cb)),
        row_(row),
        failures_(failures) {}

  // The value at x; `changed` and `base_value` tell the routine how x differs from the last
  // point it saw. False (and one failure counted) when the evaluation failed.
  bool evaluate(const double *x, int changed, double base_value, double *value) {
    *value = 0.0;
    if (routine_ && routine_(model_, model_->user_funcalc_cb_data, row_, x, changed, base_value,
                             value, nullptr) == 0)
      return true;
    ++*failures_;
    return false;
  }

  // The value with x[j] moved to x[j] + h; x[j] is restored afterwards.
  bool evaluate_moved(double *x, int j, double h, double *value) {
    const double old = x[j];
    x[j] = old + h;
    const bool ok = evaluate(x, j, old, value);
    x[j] = old;
    return ok;
  }

 private:
  SolverModel *model_;
  FuncalcRoutine routine_;
  int row_;
  int *failures_;
};

// Looks columns up in an ascending candidate list; a cursor after the previous match makes a
// run of ascending look-ups linear.
class CandidateList {
 public:
  CandidateList(const int *cols, int len) : cols_(cols), len_(len) {}

  bool contains(int j) {
    int k = cursor_;
    while (k < len_ && cols_[k] < j) ++k;
    if (k < len_ && cols_[k] == j) {
      cursor_ = k + 1;
      return true;
    }
    for (k = 0; k < cursor_ && k < len_; ++k) {
      if (cols_[k] == j) return true;
    }
    return false;
  }

 private:
  const int *cols_;
  int len_;
  int cursor_ = 0;
};

// The forward step h would pass the upper bound: step back by h, or, when that passes the lower
// bound too, as far as the bounds allow on their wider side, so the routine is never asked
// about a point outside them.
double backward_or_widest_step(double h, double xj, double lower, double upper) {
  const double room_down = xj - lower;
  const double room_up = upper - xj;
  if (room_down >= h) return -h;
  return room_down > room_up ? -room_down : room_up;
}

// The difference quotient of `f` in variable j, or false when an evaluation failed.
bool difference_quotient(RowFunction *f, double f0, double *x, int j, double lower, double upper,
                         int kind, double step, double *derivative) {
  if (kind == kForwardDifference) {
    double h = std::max(0.1 * step, step * std::fabs(x[j]));
    if (h > upper - x[j]) h = backward_or_widest_step(h, x[j], lower, upper);
    double f1 = 0.0;
    if (!f->evaluate_moved(x, j, h, &f1)) return false;
    *derivative = (f1 - f0) / h;
    return true;
  }
  const double h = std::max(0.1 * step, step * std::fabs(x[j]) / 5.0);
  double f_plus = f0;
  double f_minus = f0;
  int sides = 0;
  bool ok = true;
  if (x[j] + h <= upper) {
    ok = f->evaluate_moved(x, j, h, &f_plus);
    ++sides;
  }
  if (x[j] - h >= lower) {
    ok = f->evaluate_moved(x, j, -h, &f_minus) && ok;
    ++sides;
  }
  if (!ok) return false;
  *derivative = (f_plus - f_minus) / (sides == 2 ? 2.0 * h : h);
  return true;
}

// Whether constraint row r is marked nonlinear.
bool is_nonlinear_row(const SolverModel *model, int r) {
  return model->nlp_row_count == nullptr || model->nlp_row_count[r] != 0;
}

// The model's nonlinear pattern, built and kept on first use; NULL when it cannot be built.
const SparseMatrix *nonlinear_pattern(SolverModel *model) {
  if (!model->rowwise_matrix1) model->rowwise_matrix1 = lmatrix_nlp_pattern(model, 0);
  return model->rowwise_matrix1;
}

// The slot in column j's storage of its nonlinear entry in row r, or -1.
int nonlinear_slot(const SolverModel *model, int j, int r) {
  if (!model->nlp_col_begin || !model->nlp_col_len || !model->nlp_slot_pos) return -1;
  const int first = model->nlp_col_begin[j];
  for (int k = 0; k < model->nlp_col_len[j]; ++k) {
    const int slot = model->col_begin[j] + model->nlp_slot_pos[first + k];
    if (model->a_rows[slot] == r) return slot;
  }
  return -1;
}

struct FdRequest {
  SolverModel *model;
  double *x;
  const double *lower;
  const double *upper;
  double *gradient;
  int count;
  const int *columns;
  int base;
  int row;
};

// The derivative of the row in candidate variable j, written to gradient[j] unless an
// evaluation fails.
void candidate_derivative(const FdRequest &q, RowFunction *f, double f0, int j) {
  const NlpParamBlock *params = q.model->nlp_params;
  if (q.lower[j] >= q.upper[j] || (q.row >= 0 && !is_nonlinear_row(q.model, q.row))) {
    q.gradient[j] = 0.0;
    return;
  }
  const int kind =
      params->nlp_deriv_difftype == kCentralDifference ? kCentralDifference : kForwardDifference;
  double derivative = 0.0;
  if (difference_quotient(f, f0, q.x, j, q.lower[j], q.upper[j], kind, params->nlp_pstep_finitediff,
                          &derivative))
    q.gradient[j] = derivative;
}

bool is_column(const SolverModel *model, int j) {
  return j >= 0 && j < model->num_cols;
}

// Candidates from an ascending list (a pattern vector or the nonlinear objective columns).
void differences_over_list(const FdRequest &q, RowFunction *f, double f0, const int *cols,
                           int len) {
  CandidateList candidates(cols, len);
  for (int i = 0; i < q.count; ++i) {
    const int j = q.columns[i] - q.base;
    if (is_column(q.model, j) && candidates.contains(j)) candidate_derivative(q, f, f0, j);
  }
}

// Candidates from the columns' own nonlinear entries, when the pattern cannot be built. The
// derivative found is also kept as the entry's coefficient; a linear row takes the coefficient.
void differences_over_entries(const FdRequest &q, RowFunction *f, double f0) {
  for (int i = 0; i < q.count; ++i) {
    const int j = q.columns[i] - q.base;
    if (!is_column(q.model, j)) continue;
    const int slot = nonlinear_slot(q.model, j, q.row);
    if (slot < 0) continue;
    if (is_nonlinear_row(q.model, q.row))
      candidate_derivative(q, f, f0, j);
    else
      q.gradient[j] = q.model->a_values[slot];
    q.model->a_values[slot] = q.gradient[j];
  }
}

}  // namespace

void nlpeval_fd_gradient(SolverModel *model, int new_point, int row_base, double *x,
                         const double *lower, const double *upper, double *gradient, int count,
                         const int *columns, int row_plus_one, int *failures) {
  const int row = row_plus_one - 1 - row_base;
  RowFunction f(model, row, failures);
  double f0 = 0.0;
  f.evaluate(x, new_point ? -1 : model->num_cols, 0.0, &f0);
  if (!columns || count <= 0 || row < -1 || row >= model->num_rows) return;
  const FdRequest q{model, x, lower, upper, gradient, count, columns, row_base, row};
  if (row < 0) {
    differences_over_list(q, &f, f0, model->nlp_obj_cols,
                          model->nlp_obj_cols ? model->nlp_obj_nz : 0);
    return;
  }
  const SparseMatrix *pattern = nonlinear_pattern(model);
  if (!pattern) {
    differences_over_entries(q, &f, f0);
    return;
  }
  if (row >= pattern->num_vectors) return;
  const int begin = pattern->start[row];
  differences_over_list(q, &f, f0, pattern->index + begin, pattern->start[row + 1] - begin);
}
