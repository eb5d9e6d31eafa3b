// The evaluation routines of the LP presolve's reduced model of a nonlinear model.
#include "presolve/lp_reduced_eval.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/load_parts.h"
#include "model/query_model.h"
#include "model/solver_model.h"
#include "presolve/lp_postsolve.h"
#include "presolve/presolve_stack.h"
#include "zunka.h"

namespace {

constexpr int kModeValue = 1;
constexpr int kModeGradient = 2;
constexpr int kModeBoth = 3;

// Header of the int block: reduced rows, reduced columns, whether the cached point expanded
// whole, whether the function routine's caller vouches for its new-point flag.
constexpr int kHeaderInts = 4;

// The routines' arrays inside the stack's blocks. Ints: the header, the row back-map, the column
// back-map, the translated index list. Doubles: the expanded point, the replay's row slacks, row
// duals and reduced costs, the original's gradient, the point and direction caches, the
// expanded direction, the reduced rows' residuals and the shifts of their right-hand sides, the
// shifts of the reduced columns' costs, and what the original's routine answered for its
// objective at the expanded point (the answers: the point's number, counted up from 1 as the
// point is expanded, the number at which the value was answered and the value; the derivatives
// by column, each with the number of the point it was answered at).
struct EvalArrays {
  int32_t *header;
  int32_t *row_back, *col_back, *index;
  double *x, *s, *y, *d, *gradient;
  double *point_cache, *vector_cache, *vector;
  double *residual, *row_shift, *cost_shift;
  double *answers, *objective_gradient, *gradient_point;
};

// The slots of EvalArrays::answers.
constexpr int kAnswerPoint = 0;
constexpr int kAnswerValuePoint = 1;
constexpr int kAnswerValue = 2;
constexpr int kAnswerSlots = 3;

int64_t int_count(int m, int n) {
  return kHeaderInts + int64_t{m} + 2 * int64_t{n} + 1;
}

int64_t double_count(int orig_m, int orig_n, int m, int n) {
  return 7 * int64_t{orig_n} + 2 * int64_t{orig_m} + 3 * int64_t{n} + 2 * int64_t{m} + kAnswerSlots;
}

EvalArrays eval_arrays(const PresolveStack *stack) {
  int32_t *ints = stack->back_maps;
  const int m = ints[0], n = ints[1];
  const int orig_n = stack->orig_ncols, orig_m = stack->orig_nrows;
  EvalArrays a{};
  a.header = ints;
  a.row_back = ints + kHeaderInts;
  a.col_back = a.row_back + m;
  a.index = a.col_back + n;
  double *p = stack->eval_work;
  const auto take = [&p](int64_t count) {
    double *at = p;
    p += count;
    return at;
  };
  a.x = take(orig_n);
  a.s = take(orig_m);
  a.y = take(orig_m);
  a.d = take(orig_n);
  a.gradient = take(orig_n);
  a.point_cache = take(n);
  a.vector_cache = take(n);
  a.vector = take(orig_n);
  a.residual = take(m);
  a.row_shift = take(m);
  a.cost_shift = take(n);
  a.answers = take(kAnswerSlots);
  a.objective_gradient = take(orig_n);
  a.gradient_point = take(orig_n);
  return a;
}

template <typename Routine>
Routine routine_of(ModelRoutine slot) {
  return reinterpret_cast<Routine>(slot);
}

bool same_values(const double *a, const double *b, int n) {
  return std::equal(a, a + n, b);
}

int column_end(const SolverModel *m, int j) {
  return m->col_len ? m->col_begin[j] + m->col_len[j] : m->col_begin[j + 1];
}

// The reduced rows' residuals at x from their linear data: a reduced model of a nonlinear model
// holds no quadratic terms.
void linear_residuals(const SolverModel *reduced, const double *x, double *residual) {
  std::copy(reduced->rhs, reduced->rhs + reduced->num_rows, residual);
  for (int j = 0; j < reduced->num_cols; ++j)
    for (int p = reduced->col_begin[j]; p < column_end(reduced, j); ++p)
      residual[reduced->a_rows[p]] -= reduced->a_values[p] * x[j];
}

// A new point: cached, its residuals computed and its original point expanded.
void take_point(SolverModel *reduced, const PresolveStack *stack, const EvalArrays &a,
                const double *x) {
  std::copy(x, x + reduced->num_cols, a.point_cache);
  linear_residuals(reduced, x, a.residual);
  a.header[2] = genpre_expand_point(stack, stack->model, a.x, x, a.residual);
  a.answers[kAnswerPoint] += 1.0;
}

// Notes what the original's routine answered for its objective at the expanded point: the value
// as the routine gave it (mode 1 or 3), the derivatives of the columns listed in a.index.
void note_objective(const EvalArrays &a, int mode, double value, int listed, int failures) {
  if (failures > 0) return;
  const double point = a.answers[kAnswerPoint];
  if (mode == kModeValue || mode == kModeBoth) {
    a.answers[kAnswerValuePoint] = point;
    a.answers[kAnswerValue] = value;
  }
  for (int k = 0; k < listed; ++k) {
    const int j = a.index[k];
    a.objective_gradient[j] = a.gradient[j];
    a.gradient_point[j] = point;
  }
}

// Whether x (the original's columns) is the expanded point the answers were given at.
bool at_answered_point(const PresolveStack *stack, const EvalArrays &a, const double *x) {
  const size_t n = static_cast<size_t>(stack->orig_ncols);
  return a.header[2] != 0 && a.answers[kAnswerPoint] > 0 &&
         (n == 0 || std::memcmp(x, a.x, n * sizeof(double)) == 0);
}

// Whether x is not the cached point (or the caller says so): then it is taken. A caller that
// vouches for its flag (`flag_vouched`) is believed when it says the point is not new.
bool refresh_point(SolverModel *reduced, const PresolveStack *stack, const EvalArrays &a,
                   const double *x, int new_point, bool flag_vouched = false) {
  if (!new_point && (flag_vouched || same_values(x, a.point_cache, reduced->num_cols)))
    return false;
  take_point(reduced, stack, a, x);
  return true;
}

// The coefficient of reduced column j in row i (-1 the objective).
double linear_coefficient(const SolverModel *reduced, int i, int j) {
  if (i < 0) return reduced->obj_coef[j];
  for (int p = reduced->col_begin[j]; p < column_end(reduced, j); ++p)
    if (reduced->a_rows[p] == i) return reduced->a_values[p];
  return 0.0;
}

bool is_linear(const SolverModel *reduced, int r) {
  if (r < 0) return reduced->nlp_obj_nz == 0;
  return !reduced->nlp_row_count || reduced->nlp_row_count[r] <= 0;
}

// A row or objective of the reduced model without nonlinear entries, from its own data.
void evaluate_linear(const SolverModel *reduced, const EvalArrays &a, int base, int r, int mode,
                     const double *x, const int *vars, int count, double *value, double *gradient) {
  if (mode == kModeValue || mode == kModeBoth) {
    if (r >= 0) {
      *value = reduced->rhs[r] - a.residual[r];
    } else {
      double v = 0.0;
      for (int j = 0; j < reduced->num_cols; ++j) v += reduced->obj_coef[j] * x[j];
      *value = v;
    }
  }
  for (int k = 0; k < count; ++k)
    gradient[vars[k] - base] = linear_coefficient(reduced, r, vars[k] - base);
}

}  // namespace

bool genpre_can_evaluate(const SolverModel *original) {
  return original->funcalc_cb != nullptr;
}

bool genpre_fold_nonlinear_objective(SolverModel *original, const double *removed_values,
                                     const std::vector<int> &col_new, double *constant) {
  const int32_t *cols = original->nlp_obj_cols;
  const int count = original->nlp_obj_nz;
  if (count == 0 || std::any_of(cols, cols + count, [&](int j) { return col_new[j] >= 0; }))
    return true;
  std::vector<double> x(original->num_cols, 0.0);
  for (int k = 0; k < count; ++k) x[cols[k]] = removed_values[cols[k]];
  const auto routine = routine_of<FdeRoutine>(original->funcalc_cb);
  double value = 0.0;
  int failed = 0;
  routine(original, original->funcalc_cb_data, 0, -1, kModeValue, x.data(), 1, nullptr, 0, &value,
          nullptr, &failed);
  if (failed != 0) return false;
  *constant += value;
  return true;
}

int genpre_expand_point(const PresolveStack *stack, const SolverModel *original, double *x,
                        const double *reduced_x, const double *reduced_s) {
  const EvalArrays a = eval_arrays(stack);
  const OriginalVectors out{x, a.s, a.y, a.d, nullptr, nullptr};
  const ReducedVectors in{reduced_x, reduced_s, nullptr, nullptr, nullptr, nullptr};
  return genpre_replay_stack(stack, original, out, in);
}

int genpre_eval_callback(SolverModel *model, void *data, int base, int row, int mode,
                         const double *x, int new_point, const int *vars, int count, double *value,
                         double *gradient, int *failed) {
  const auto *stack = static_cast<const PresolveStack *>(data);
  const EvalArrays a = eval_arrays(stack);
  SolverModel *original = stack->model;
  const bool wants_gradient =
      (mode == kModeGradient || mode == kModeBoth) && vars && count > 0 && gradient;
  if (!wants_gradient) count = 0;
  const int r = row - base;
  new_point = refresh_point(model, stack, a, x, new_point, a.header[3] != 0) ? 1 : 0;
  if (is_linear(model, r)) {
    evaluate_linear(model, a, base, r, mode, x, vars, count, value, gradient);
    return 0;
  }
  const auto routine = routine_of<FdeRoutine>(original->funcalc_cb);
  // Functions of a partly expanded point would pass for the reduced model's values.
  if (!routine || a.header[2] == 0) {
    ++*failed;
    return 0;
  }
  // Appended slack columns are linear wherever they appear: the original knows only its own.
  int listed = 0;
  for (int k = 0; k < count; ++k) {
    const int j = vars[k] - base;
    if (a.col_back[j] < stack->orig_ncols)
      a.index[listed++] = a.col_back[j];
    else
      gradient[j] = linear_coefficient(model, r, j);
  }
  const int orig_row = r < 0 ? -1 : a.row_back[r];
  const int failures_before = *failed;
  const int rc = routine(original, original->funcalc_cb_data, 0, orig_row, mode, a.x, new_point,
                         a.index, listed, value, a.gradient, failed);
  if (orig_row < 0)
    note_objective(a, mode, value ? *value : 0.0, listed, *failed - failures_before);
  for (int k = 0; k < count; ++k) {
    const int j = vars[k] - base, orig = a.col_back[j];
    if (orig >= stack->orig_ncols) continue;
    gradient[j] = a.gradient[orig] + (r < 0 ? a.cost_shift[j] : 0.0);
  }
  if (mode == kModeValue || mode == kModeBoth)
    *value += r < 0 ? original->obj_const - model->obj_const : -a.row_shift[r];
  return rc;
}

int genpre_hessian_callback(SolverModel *model, void *data, int row, const double *x,
                            const double *direction, const double *, const double *, int new_point,
                            int count, const int *index, double *values) {
  const auto *stack = static_cast<const PresolveStack *>(data);
  const EvalArrays a = eval_arrays(stack);
  SolverModel *original = stack->model;
  const auto routine = routine_of<HessdccalcRoutine>(original->hessdc_cb);
  if (!routine) return 1;
  // Appended slack columns have no second derivatives: the original is asked about its first
  // column in their place, and their entries are zero.
  for (int k = 0; k < count; ++k) {
    const int orig = a.col_back[index[k]];
    a.index[k] = orig < stack->orig_ncols ? orig : 0;
  }
  const int n = model->num_cols;
  const bool moved = refresh_point(model, stack, a, x, new_point);
  if (moved || !same_values(direction, a.vector_cache, n)) {
    std::copy(direction, direction + n, a.vector_cache);
    std::fill(a.vector, a.vector + stack->orig_ncols, 0.0);
    for (int k = 0; k < n; ++k)
      if (a.col_back[k] < stack->orig_ncols) a.vector[a.col_back[k]] = direction[k];
    new_point = 1;
  }
  if (a.header[2] == 0) return 1;
  const int orig_row = row < 0 ? row : a.row_back[row];
  const int rc = routine(original, original->hessdc_cb_data, orig_row, a.x, a.vector,
                         original->lower, original->upper, new_point, count, a.index, values);
  for (int k = 0; k < count; ++k)
    if (a.col_back[index[k]] >= stack->orig_ncols) values[k] = 0.0;
  return rc;
}

ReducedEvaluation genpre_reduced_evaluation(const SolverModel *reduced) {
  if (reduced->funcalc_cb != reinterpret_cast<ModelRoutine>(genpre_eval_callback)) return {};
  const auto *stack = static_cast<const PresolveStack *>(reduced->funcalc_cb_data);
  const EvalArrays a = eval_arrays(stack);
  return {stack->model, a.row_back, a.col_back, stack->orig_ncols};
}

bool genpre_vouch_point_flags(SolverModel *reduced, bool vouched) {
  if (reduced->funcalc_cb != reinterpret_cast<ModelRoutine>(genpre_eval_callback)) return false;
  int32_t &flag =
      eval_arrays(static_cast<const PresolveStack *>(reduced->funcalc_cb_data)).header[3];
  const bool before = flag != 0;
  flag = vouched;
  return before;
}

const double *genpre_original_point(SolverModel *reduced, const double *x) {
  const auto *stack = static_cast<const PresolveStack *>(reduced->funcalc_cb_data);
  const EvalArrays a = eval_arrays(stack);
  refresh_point(reduced, stack, a, x, 0);
  return a.header[2] != 0 ? a.x : nullptr;
}

bool genpre_answered_objective(const PresolveStack *stack, const double *x, double *value) {
  if (!stack->back_maps || !stack->eval_work) return false;
  const EvalArrays a = eval_arrays(stack);
  if (!at_answered_point(stack, a, x) || a.answers[kAnswerValuePoint] != a.answers[kAnswerPoint])
    return false;
  *value = a.answers[kAnswerValue];
  return true;
}

bool genpre_answered_objective_gradient(const PresolveStack *stack, const double *x,
                                        const int *cols, int count, double *gradient) {
  if (!stack->back_maps || !stack->eval_work) return false;
  const EvalArrays a = eval_arrays(stack);
  if (!at_answered_point(stack, a, x)) return false;
  const double point = a.answers[kAnswerPoint];
  for (int k = 0; k < count; ++k)
    if (a.gradient_point[cols[k]] != point) return false;
  for (int k = 0; k < count; ++k) gradient[cols[k]] = a.objective_gradient[cols[k]];
  return true;
}

int genpre_load_nonlinear_structure(SolverModel *reduced, SolverModel *original,
                                    const PresolveStack *stack, const std::vector<int> &row_new,
                                    const std::vector<int> &col_orig) {
  const int n = static_cast<int>(col_orig.size());
  std::vector<int> begins, counts, rows, found(std::max(original->num_rows, 1)), obj_cols;
  std::vector<int> col_new(stack->orig_ncols, -1);
  for (int k = 0; k < n; ++k) {
    const int j = col_orig[k];
    begins.push_back(static_cast<int>(rows.size()));
    int count = 0;
    if (j < stack->orig_ncols) {
      col_new[j] = k;
      ZK_CALL(query_nlp_column(original, j, &count, found.data(), nullptr));
    }
    for (int t = 0; t < count; ++t)
      if (row_new[found[t]] >= 0) rows.push_back(row_new[found[t]]);
    counts.push_back(static_cast<int>(rows.size()) - begins.back());
  }
  for (int t = 0; t < original->nlp_obj_nz; ++t)
    if (col_new[original->nlp_obj_cols[t]] >= 0)
      obj_cols.push_back(col_new[original->nlp_obj_cols[t]]);
  if (rows.empty() && obj_cols.empty()) return 0;
  rows.push_back(0);  // never empty, so that the loader gets an array
  ZK_CALL(load_nlp_data(reduced, begins.data(), counts.data(), nullptr, rows.data(),
                        static_cast<int>(obj_cols.size()), obj_cols.data(), nullptr));
  reduced->lp_params->nlp_convex = original->lp_params->nlp_convex;
  return 0;
}

namespace {

int allocate_arrays(PresolveStack *stack, int m, int n) {
  std::free(stack->back_maps);
  std::free(stack->eval_work);
  stack->back_maps = nullptr;
  stack->eval_work = nullptr;
  if (mem_detail::new_block(&stack->back_maps, static_cast<uint64_t>(int_count(m, n)),
                            MemInit::kZeroed) != 0 ||
      mem_detail::new_block(
          &stack->eval_work,
          static_cast<uint64_t>(double_count(stack->orig_nrows, stack->orig_ncols, m, n)) + 1,
          MemInit::kZeroed) != 0)
    return ZKERR_OUT_OF_MEMORY;
  stack->back_maps[0] = m;
  stack->back_maps[1] = n;
  return 0;
}

}  // namespace

int genpre_install_evaluation(SolverModel *reduced, SolverModel *original, PresolveStack *stack,
                              const std::vector<int> &row_new, const std::vector<int> &row_orig,
                              const std::vector<int> &col_orig) {
  const int m = static_cast<int>(row_orig.size()), n = static_cast<int>(col_orig.size());
  ZK_CALL(genpre_load_nonlinear_structure(reduced, original, stack, row_new, col_orig));
  ZK_CALL(allocate_arrays(stack, m, n));
  const EvalArrays a = eval_arrays(stack);
  std::copy(row_orig.begin(), row_orig.end(), a.row_back);
  std::copy(col_orig.begin(), col_orig.end(), a.col_back);
  for (int k = 0; k < m; ++k) a.row_shift[k] = original->rhs[row_orig[k]] - reduced->rhs[k];
  // An elimination moves the cost of an eliminated column onto the columns of its equation. The
  // shifts are taken now: the solvers store derivatives in the costs of nonlinear columns.
  for (int k = 0; k < n; ++k)
    if (col_orig[k] < stack->orig_ncols)
      a.cost_shift[k] = reduced->obj_coef[k] - original->obj_coef[col_orig[k]];
  // No point is cached yet: a NaN equals nothing.
  std::fill(a.point_cache, a.point_cache + n, std::numeric_limits<double>::quiet_NaN());
  std::fill(a.vector_cache, a.vector_cache + n, std::numeric_limits<double>::quiet_NaN());
  reduced->funcalc_cb = reinterpret_cast<ModelRoutine>(genpre_eval_callback);
  reduced->funcalc_cb_data = stack;
  if (original->hessdc_cb) {
    reduced->hessdc_cb = reinterpret_cast<ModelRoutine>(genpre_hessian_callback);
    reduced->hessdc_cb_data = stack;
  }
  return 0;
}
