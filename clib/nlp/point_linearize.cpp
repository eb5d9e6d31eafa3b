// The linearization of a nonlinear model at a point. The evaluation routine is told of a new
// point on its first call only, so that a routine that caches per point does its work once.
#include "nlp/point_linearize.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "model/log_callbacks.h"
#include "model/model_free.h"
#include "model/modify.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/sparse_matrix_model.h"
#include "nlp/eval_routines.h"
#include "zunka.h"

namespace {

constexpr int kValueAndDerivatives = 3;
constexpr double kLargeDerivative = 1e-4;

// The derivatives stored, as the caller wants to hear of them.
class DerivativeStats {
 public:
  DerivativeStats(double *max_abs, int *count_large)
      : max_abs_(max_abs), count_large_(count_large) {
    if (max_abs_) *max_abs_ = 0.0;
    if (count_large_) *count_large_ = 0;
  }
  void add(double d) {
    const double a = std::fabs(d);
    if (max_abs_) *max_abs_ = std::max(*max_abs_, a);
    if (count_large_ && a > kLargeDerivative) ++*count_large_;
  }

 private:
  double *max_abs_;
  int *count_large_;
};

// The four status words of the stored solution, which the cost update would mark changed.
struct StatusWords {
  explicit StatusWords(const LpSolution *sol) {
    if (!sol) return;
    basis = sol->basis_status;
    primal = sol->primal_status;
    dual = sol->dual_status;
    model = sol->model_status;
  }
  void restore(LpSolution *sol) const {
    if (!sol) return;
    sol->basis_status = basis;
    sol->primal_status = primal;
    sol->dual_status = dual;
    sol->model_status = model;
  }
  int32_t basis = 0, primal = 0, dual = 0, model = 0;
};

// The costs of the nonlinear objective columns become the objective's derivatives at x.
// Returns the error of the cost update (0 when the evaluation failed and nothing was changed).
int linearize_objective(SolverModel *model, FdeRoutine routine, void *data, const double *x,
                        int *new_point, int *eval_errors, double *deriv, int *index,
                        DerivativeStats *stats) {
  const int k = model->nlp_obj_cols ? model->nlp_obj_nz : 0;
  if (k <= 0) return 0;
  std::copy(model->nlp_obj_cols, model->nlp_obj_cols + k, index);
  int failed = 0;
  double value = 0.0;
  routine(model, data, 0, -1, kValueAndDerivatives, x, *new_point, index, k, &value, deriv,
          &failed);
  *new_point = 0;
  *eval_errors += failed;
  int rc = 0;
  if (failed == 0) {
    // The list ascends, so index[t] >= t: compacting in increasing t reads before it writes.
    for (int t = 0; t < k; ++t) {
      deriv[t] = deriv[index[t]];
      stats->add(deriv[t]);
    }
    // The update is not a change of the problem the stored solution answers.
    LpSolution *kept = model->lp_solution;
    model->lp_solution = nullptr;
    rc = modify_objective(model, k, index, deriv);
    model->lp_solution = kept;
  }
  std::fill(index, index + k, 0);
  return rc;
}

// The slot in column c's storage of its nonlinear entry in row i, or -1. cursor[c] is where the
// search of the column's list starts; a row further back in the list is found by a second search
// of the whole list, which leaves the cursor where it stopped.
int nonlinear_slot(const SolverModel *model, int c, int i, int *cursor) {
  const int first = model->nlp_col_begin[c];
  const int len = model->nlp_col_len[c];
  const auto row_at = [&](int k) {
    return model->a_rows[model->col_begin[c] + model->nlp_slot_pos[first + k]];
  };
  for (int k = cursor[c]; k < len; ++k)
    if (row_at(k) == i) return model->col_begin[c] + model->nlp_slot_pos[first + k];
  int k = 0;
  while (k < len && row_at(k) != i) ++k;
  cursor[c] = k;
  return k < len ? model->col_begin[c] + model->nlp_slot_pos[first + k] : -1;
}

// The coefficients at the nonlinear positions of every nonlinear row become its derivatives.
void linearize_rows(SolverModel *model, FdeRoutine routine, void *data, const SparseMatrix *pattern,
                    const double *x, int *new_point, double *deriv, int *cursor,
                    DerivativeStats *stats) {
  const int m = std::min(model->num_rows, pattern->num_vectors);
  for (int i = 0; i < m; ++i) {
    const int begin = pattern->start[i];
    const int len = pattern->start[i + 1] - begin;
    if (len <= 0) continue;
    const int *cols = pattern->index + begin;
    for (int t = 0; t < len; ++t) deriv[cols[t]] = 0.0;
    int failed = 0;
    double value = 0.0;
    routine(model, data, 0, i, kValueAndDerivatives, x, *new_point, cols, len, &value, deriv,
            &failed);
    *new_point = 0;
    for (int t = 0; t < len; ++t) {
      const int c = cols[t];
      const int slot = nonlinear_slot(model, c, i, cursor);
      if (slot < 0) {
        model_forward_log_line(model, "\n fault in cal of J \n");
        continue;
      }
      if (failed != 0) continue;
      model->a_values[slot] = deriv[c];
      stats->add(deriv[c]);
    }
  }
}

}  // namespace

int ctrylle_linearize(SolverModel *model, const double *x, LpSolution *work_from, int *eval_errors,
                      double *deriv_work, int *index_work, double *max_abs, int *count_large) {
  return ctrylle_linearize_by(model, model_fde_routine(model), model->funcalc_cb_data, x, work_from,
                              eval_errors, deriv_work, index_work, max_abs, count_large);
}

int ctrylle_linearize_by(SolverModel *model, FdeRoutine routine, void *data, const double *x,
                         LpSolution *work_from, int *eval_errors, double *deriv_work,
                         int *index_work, double *max_abs, int *count_large) {
  DerivativeStats stats(max_abs, count_large);
  if (model->qc_nz > 0) return 0;
  const StatusWords words(model->lp_solution);
  *eval_errors = 0;
  int rc = 0;
  const int n = model->num_cols;
  if (routine) {
    if (!model->rowwise_matrix1) model->rowwise_matrix1 = lmatrix_nlp_pattern(model, 0);
    const SparseMatrix *pattern = model->rowwise_matrix1;
    if (pattern || model->num_rows == 0) {
      double *deriv = work_from ? work_from->x : deriv_work;
      int *index = work_from ? work_from->col_basis : index_work;
      std::fill(deriv, deriv + n, 0.0);
      std::fill(index, index + n, 0);
      int new_point = 1;
      rc = linearize_objective(model, routine, data, x, &new_point, eval_errors, deriv, index,
                               &stats);
      if (pattern)
        linearize_rows(model, routine, data, pattern, x, &new_point, deriv, index, &stats);
    }
  }
  words.restore(model->lp_solution);
  model_free_solver_work(model);
  return rc;
}
