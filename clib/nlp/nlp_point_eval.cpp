// Row activities and objective values of a model at a given point: the linear part from the
// matrix and costs, the quadratic terms (kept once per column pair, the smaller column first,
// so a pair i < j stands for q x_i x_j and a diagonal term for q x_i^2 / 2), and the rows with
// nonlinear parts through the evaluation routine the solvers call (eval_routines.h).
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/solver_env.h"
#include "model/solver_model.h"
#include "nlp/eval_routines.h"
#include "nlp/nlp_eval.h"
#include "nlp/nlp_params.h"

namespace {

constexpr int kValueMode = 1;

// 1/2 x'Qx of every quadratic block, added into `sums` indexed by row + 1 (0 the objective).
void add_quadratic_terms(const SolverModel *model, const double *x, std::vector<double> *sums) {
  if (model->qc_nz <= 0 || !model->qc_block_len) return;
  for (int32_t b = 0; b < model->qc_num_blocks; ++b) {
    const int32_t first = model->qc_block_start[b];
    double sum = 0.0;
    for (int32_t t = first; t < first + model->qc_block_len[b]; ++t) {
      const int32_t i = model->qc_term_col1[t], j = model->qc_term_col2[t];
      sum += (i == j ? 0.5 : 1.0) * model->qc_term_coef[t] * x[i] * x[j];
    }
    (*sums)[model->qc_block_row[b] + 1] += sum;
  }
}

bool is_nonlinear_row(const SolverModel *model, int32_t i) {
  return model->nlp_nz > 0 && model->nlp_row_count && model->nlp_row_count[i] != 0;
}

// The value of row `row` (-1 the objective) from the evaluation routine: false when the
// routine failed; *value then holds what the routine left there (0 when it wrote nothing).
bool routine_value(SolverModel *model, FdeRoutine routine, void *data, int32_t row, const double *x,
                   int new_point, double *value) {
  int failed = 0;
  *value = 0.0;
  routine(model, data, 0, row, kValueMode, x, new_point, nullptr, 0, value, nullptr, &failed);
  return failed == 0;
}

void count_failure(int *failures) {
  if (failures) ++*failures;
}

// 0.5 x'Qx of the quadratic block of `row` (-1 the objective), or 0 when it has none.
double quadratic_part(const SolverModel *model, const double *x, int32_t row) {
  std::vector<double> sums(model->num_rows + 1, 0.0);
  add_quadratic_terms(model, x, &sums);
  return sums[row + 1];
}

}  // namespace

void nlpeval_row_slacks(SolverModel *model, const double *x, double *slacks, int *failures,
                        int /*reserved*/, int skip_nonlinear) {
  if (failures) *failures = 0;
  const int32_t m = model->num_rows;
  std::vector<double> activity(m + 1, 0.0);  // indexed by row + 1
  for (int32_t j = 0; j < model->num_cols; ++j) {
    const int32_t begin = model->col_begin[j];
    for (int32_t k = begin; k < begin + model->col_len[j]; ++k)
      activity[model->a_rows[k] + 1] += model->a_values[k] * x[j];
  }
  add_quadratic_terms(model, x, &activity);
  const FdeRoutine routine = model_fde_routine(model);
  int new_point = 1;  // the routine may keep work per point: only its first call is told
  for (int32_t i = 0; i < m; ++i) {
    double value = activity[i + 1];
    if (!skip_nonlinear && is_nonlinear_row(model, i)) {
      if (!routine)
        count_failure(failures);
      else if (!routine_value(model, routine, model->funcalc_cb_data, i, x, new_point, &value))
        count_failure(failures);
      new_point = 0;
    }
    slacks[i] = (model->rhs ? model->rhs[i] : 0.0) - value;
  }
}

double nlpeval_objective(SolverModel *model, const double *x, int *failures) {
  return nlpeval_objective_by(model, model_fde_routine(model), model->funcalc_cb_data, x, failures);
}

double nlpeval_objective_by(SolverModel *model, FdeRoutine routine, void *data, const double *x,
                            int *failures) {
  if (failures) *failures = 0;
  if (model->nlp_obj_nz > 0) {
    double value = 0.0;
    if (routine) {
      if (!routine_value(model, routine, data, -1, x, 1, &value)) count_failure(failures);
      return model->obj_const + value;
    }
    count_failure(failures);
  }
  double value = model->obj_const + quadratic_part(model, x, -1);
  if (model->obj_coef)
    for (int32_t j = 0; j < model->num_cols; ++j) value += model->obj_coef[j] * x[j];
  return value;
}

double nlpeval_max_violation(const SolverModel *model, const double *slacks, int *count) {
  const double tol = model->nlp_params->nlp_feastol;
  double largest = 0.0;
  int violated = 0;
  for (int32_t i = 0; i < model->num_rows; ++i) {
    const double s = slacks[i];
    double v = 0.0;
    switch (model->con_types ? model->con_types[i] : 'N') {
      case 'E':
        v = std::fabs(s);
        break;
      case 'L':
        v = -s;
        break;
      case 'G':
        v = s;
        break;
      default:
        continue;
    }
    if (v > tol) ++violated;
    largest = std::max(largest, v);
  }
  if (count) *count = violated;
  return largest;
}

double nlpeval_dual_objective(SolverModel *model, const double *x, const double *y,
                              const double *dj, int *failures) {
  if (failures) *failures = 0;
  if (model_fde_routine(model) && model->nlp_obj_nz > 0) return 0.0;
  double d = model->obj_const;
  for (int32_t i = 0; i < model->num_rows; ++i) d += (model->rhs ? model->rhs[i] : 0.0) * y[i];
  for (int32_t j = 0; j < model->num_cols; ++j) {
    const double t = model->obj_sense == -1 ? -dj[j] : dj[j];
    if (t > 0 && model->lower[j] > -kSolverInfinity)
      d += dj[j] * model->lower[j];
    else if (t < 0 && model->upper[j] < kSolverInfinity)
      d += dj[j] * model->upper[j];
  }
  if (model->qc_nz > 0 && model->qc_block_len) {
    std::vector<double> sums(model->num_rows + 1, 0.0);
    add_quadratic_terms(model, x, &sums);
    d -= sums[0];
    for (int32_t i = 0; i < model->num_rows; ++i) d += y[i] * sums[i + 1];
  }
  return d;
}
