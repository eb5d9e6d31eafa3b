// The calculation exports: a model's objective value, row values and first derivatives at a
// point the caller gives, computed the way the solvers see the model. A row or objective with
// nonlinear parts is evaluated by the caller's routines when they are installed, else by the
// model's evaluation routine (the instruction lists' one or ZKsetFDECallback's), so that a model
// given as instruction lists and the same model given through user routines answer alike.
#include <vector>

#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/solver_model.h"
#include "nlp/eval_routines.h"
#include "nlp/nlp_eval.h"
#include "zunka.h"

namespace {

constexpr int kValueMode = 1;
constexpr int kDerivativeMode = 2;

bool row_is_nonlinear(const SolverModel *model, int row) {
  return model->nlp_nz > 0 && model->nlp_row_count && model->nlp_row_count[row] != 0;
}

// Row `row`'s matrix coefficient in column j, 0 when the column has no entry there.
double coefficient(const SolverModel *model, int row, int j) {
  const int begin = model->col_begin[j];
  for (int k = begin; k < begin + model->col_len[j]; ++k)
    if (model->a_rows[k] == row) return model->a_values[k];
  return 0.0;
}

// The derivatives of `row` (-1 the objective) in the listed columns, from the model's
// evaluation routine: the linear coefficients first, then what the routine writes for the
// columns it serves. ZKERR_NUMERIC_INSTABILITY when the routine failed.
int routine_derivatives(SolverModel *model, FdeRoutine routine, int row, const double *x, int count,
                        const int *columns, double *gradient) {
  std::vector<double> dense(model->num_cols, 0.0);
  for (int k = 0; k < count; ++k) {
    const int j = columns[k];
    dense[j] = row < 0 ? (model->obj_coef ? model->obj_coef[j] : 0.0) : coefficient(model, row, j);
  }
  int failed = 0;
  double value = 0.0;
  routine(model, model->funcalc_cb_data, 0, row, kDerivativeMode, x, 1, columns, count, &value,
          dense.data(), &failed);
  for (int k = 0; k < count; ++k) gradient[k] = dense[columns[k]];
  return failed == 0 ? 0 : ZKERR_NUMERIC_INSTABILITY;
}

// The derivatives of the quadratic and linear part: Q x plus the costs or coefficients.
void quadratic_derivatives(const SolverModel *model, int row, const double *x, int count,
                           const int *columns, double *gradient) {
  std::vector<double> dense(model->num_cols, 0.0);
  if (model->qc_nz > 0 && model->qc_block_len) {
    for (int b = 0; b < model->qc_num_blocks; ++b) {
      if (model->qc_block_row[b] != row) continue;
      const int first = model->qc_block_start[b];
      for (int t = first; t < first + model->qc_block_len[b]; ++t) {
        const int p = model->qc_term_col1[t], q = model->qc_term_col2[t];
        const double v = model->qc_term_coef[t];
        dense[p] += v * x[q];
        if (p != q) dense[q] += v * x[p];
      }
    }
  }
  for (int k = 0; k < count; ++k) {
    const int j = columns[k];
    const double linear =
        row < 0 ? (model->obj_coef ? model->obj_coef[j] : 0.0) : coefficient(model, row, j);
    gradient[k] = linear + dense[j];
  }
}

// The derivatives of `row` (-1 the objective) in the listed (checked) columns.
int derivatives(SolverModel *model, int row, const double *x, int count, const int *columns,
                double *gradient) {
  const auto user = reinterpret_cast<GradcalcRoutine>(model->gradcalc_cb);
  if (user)
    return user(model, model->gradcalc_cb_data, row, x, model->lower, model->upper, 1, count,
                columns, gradient) == 0
               ? 0
               : ZKERR_NUMERIC_INSTABILITY;
  const bool nonlinear = row < 0 ? model->nlp_obj_nz > 0 : row_is_nonlinear(model, row);
  if (!nonlinear) {
    quadratic_derivatives(model, row, x, count, columns, gradient);
    return 0;
  }
  const FdeRoutine routine = model_fde_routine(model);
  if (!routine) return ZKERR_INFO_NOT_AVAILABLE;
  return routine_derivatives(model, routine, row, x, count, columns, gradient);
}

int check_columns(const SolverModel *model, int count, const int *columns) {
  for (int k = 0; k < count; ++k)
    if (columns[k] < 0 || columns[k] >= model->num_cols) return ZKERR_COLUMN_INDEX_OUT_OF_RANGE;
  return 0;
}

// 1/2 x'Qx of the quadratic terms of `row` (a pair p < q stands for v x_p x_q).
double quadratic_value(const SolverModel *model, int row, const double *x) {
  double sum = 0.0;
  if (model->qc_nz <= 0 || !model->qc_block_len) return sum;
  for (int b = 0; b < model->qc_num_blocks; ++b) {
    if (model->qc_block_row[b] != row) continue;
    const int first = model->qc_block_start[b];
    for (int t = first; t < first + model->qc_block_len[b]; ++t) {
      const int p = model->qc_term_col1[t], q = model->qc_term_col2[t];
      sum += (p == q ? 0.5 : 1.0) * model->qc_term_coef[t] * x[p] * x[q];
    }
  }
  return sum;
}

// The value of one constraint row at x, without its right-hand side.
int row_value(SolverModel *model, int row, const double *x, double *value) {
  const auto user = reinterpret_cast<FuncalcRoutine>(model->user_funcalc_cb);
  double v = 0.0;
  if (user) {
    if (user(model, model->user_funcalc_cb_data, row, x, -1, 0.0, &v, nullptr) != 0)
      return ZKERR_NUMERIC_INSTABILITY;
  } else if (row_is_nonlinear(model, row)) {
    const FdeRoutine routine = model_fde_routine(model);
    if (!routine) return ZKERR_INFO_NOT_AVAILABLE;
    int failed = 0;
    routine(model, model->funcalc_cb_data, 0, row, kValueMode, x, 1, nullptr, 0, &v, nullptr,
            &failed);
    if (failed != 0) return ZKERR_NUMERIC_INSTABILITY;
  } else {
    for (int j = 0; j < model->num_cols; ++j) v += coefficient(model, row, j) * x[j];
    v += quadratic_value(model, row, x);
  }
  *value = v;
  return 0;
}

}  // namespace

int nlpeval_calc_objective(SolverModel *model, const double *x, double *value) {
  if (value) *value = 0.0;
  if (!model_is_valid(model) || !x || !value) return ZKERR_NULL_POINTER;
  int failures = 0;
  *value = nlpeval_objective(model, x, &failures);
  return failures > 0 ? ZKERR_NUMERIC_INSTABILITY : 0;
}

extern "C" ZK_API int ZKcalcObjFunc(SolverModel *model, const double *x, double *value) {
  return zk_boundary([&]() -> int { return nlpeval_calc_objective(model, x, value); });
}

extern "C" ZK_API int ZKcalcConFunc(SolverModel *model, int row, const double *x, double *value) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    if (row >= model->num_rows) return ZKERR_ROW_INDEX_OUT_OF_RANGE;
    if (!x || !value) return ZKERR_NULL_POINTER;
    if (row >= 0) {
      *value = 0.0;
      return row_value(model, row, x, value);
    }
    int failures = 0;
    nlpeval_row_slacks(model, x, value, &failures, 0, 0);
    return failures > 0 ? ZKERR_NUMERIC_INSTABILITY : 0;
  });
}

extern "C" ZK_API int ZKcalcConGrad(SolverModel *model, int row, const double *x, int count,
                                    const int *columns, double *gradient) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    if (count <= 0 || row < 0 || row >= model->num_rows) return ZKERR_ROW_INDEX_OUT_OF_RANGE;
    if (!x || !columns || !gradient) return ZKERR_NULL_POINTER;
    ZK_CALL(check_columns(model, count, columns));
    return derivatives(model, row, x, count, columns, gradient);
  });
}

extern "C" ZK_API int ZKcalcObjGrad(SolverModel *model, const double *x, int count,
                                    const int *columns, double *gradient) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    if (count <= 0) return ZKERR_INPUT_OUT_OF_RANGE;
    if (!x || !columns || !gradient) return ZKERR_NULL_POINTER;
    ZK_CALL(check_columns(model, count, columns));
    return derivatives(model, -1, x, count, columns, gradient);
  });
}
