#include "mippresolve/mip_reduced_eval.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "core/alloc.h"
#include "core/error_path.h"
#include "mippresolve/mip_postsolve.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"
#include "presolve/lp_reduced_eval.h"
#include "presolve/presolve_stack.h"
#include "zunka.h"

namespace {

constexpr int kModeValue = 1;
constexpr int kModeBoth = 3;

// Header of the int block: reduced rows, reduced columns, whether the point last seen expanded
// whole.
constexpr int kHeaderInts = 3;

// The routines' arrays inside the stack's blocks (n the caller's columns, nr and m the reduced
// columns and rows). Ints: the header, the row map, the column map, the translated variable list.
// Doubles: the expanded point, the presolved bounds, the caller's gradient, the expanded
// direction (n each); the point and direction last seen and the cost shifts (nr each); the linear
// residuals and the right-hand side shifts (m each).
struct EvalState {
  int32_t *header;
  int32_t *row_map, *col_map, *var_list;
  double *point, *lower, *upper, *gradient, *direction;
  double *saved_x, *saved_dir, *cost_shift;
  double *residual, *row_shift;
};

int64_t int_count(int m, int nr) {
  return kHeaderInts + int64_t{m} + 2 * int64_t{nr};
}

int64_t double_count(int n, int m, int nr) {
  return 5 * int64_t{n} + 3 * int64_t{nr} + 2 * int64_t{m};
}

EvalState state_of(const PresolveStack *stack) {
  int32_t *ints = stack->back_maps;
  const int m = ints[0], nr = ints[1], n = stack->orig_ncols;
  EvalState s{};
  s.header = ints;
  s.row_map = ints + kHeaderInts;
  s.col_map = s.row_map + m;
  s.var_list = s.col_map + nr;
  double *p = stack->eval_work;
  const auto take = [&p](int count) {
    double *at = p;
    p += count;
    return at;
  };
  s.point = take(n);
  s.lower = take(n);
  s.upper = take(n);
  s.gradient = take(n);
  s.direction = take(n);
  s.saved_x = take(nr);
  s.saved_dir = take(nr);
  s.cost_shift = take(nr);
  s.residual = take(m);
  s.row_shift = take(m);
  return s;
}

bool same_values(const double *a, const double *b, int n) {
  return std::equal(a, a + n, b);
}

bool is_reduced_model(const SolverModel *m) {
  return m->funcalc_cb == reinterpret_cast<ModelRoutine>(mippre_reduced_funcalc);
}

// A caller that is itself a reduced model evaluates through its own stack: its copies of the
// presolved bounds take the bounds this presolve found for its columns.
void pass_bounds_on(const PresolveStack *stack, const EvalState &s) {
  SolverModel *caller = stack->model;
  if (!is_reduced_model(caller)) return;
  const auto *outer = static_cast<const PresolveStack *>(caller->funcalc_cb_data);
  const EvalState o = state_of(outer);
  for (int k = 0; k < o.header[1] && k < stack->orig_ncols; ++k) {
    if (o.col_map[k] >= outer->orig_ncols) continue;
    o.lower[o.col_map[k]] = s.lower[k];
    o.upper[o.col_map[k]] = s.upper[k];
  }
}

int column_end(const SolverModel *m, int j) {
  return m->col_len ? m->col_begin[j] + m->col_len[j] : m->col_begin[j + 1];
}

// The linear residuals of the reduced rows at x. A working copy of the reduced model that holds
// more rows or columns (cuts) than it was built with keeps the routines: its rows past the
// reduced ones are evaluated when asked (activity()).
void linear_residuals(const SolverModel *model, const EvalState &s, const double *x) {
  const int m = s.header[0], n = std::min(s.header[1], model->num_cols);
  std::copy(model->rhs, model->rhs + m, s.residual);
  for (int j = 0; j < n; ++j)
    for (int p = model->col_begin[j]; p < column_end(model, j); ++p)
      if (model->a_rows[p] < m) s.residual[model->a_rows[p]] -= model->a_values[p] * x[j];
}

double activity(const SolverModel *model, int r, const double *x) {
  double v = 0;
  for (int j = 0; j < model->num_cols; ++j)
    for (int p = model->col_begin[j]; p < column_end(model, j); ++p)
      if (model->a_rows[p] == r) v += model->a_values[p] * x[j];
  return v;
}

// A new point: kept, its linear residuals computed and its caller's point expanded.
void take_point(SolverModel *reduced, const PresolveStack *stack, const EvalState &s,
                const double *x) {
  std::copy(x, x + s.header[1], s.saved_x);
  linear_residuals(reduced, s, x);
  s.header[2] = mippre_postsolve(*stack, nullptr, s.point, x) == 0;
  pass_bounds_on(stack, s);
}

// Whether x is not the point last seen (or the caller says so): then it is taken.
bool refresh_point(SolverModel *reduced, const PresolveStack *stack, const EvalState &s,
                   const double *x, int new_point) {
  if (!new_point && same_values(x, s.saved_x, s.header[1])) return false;
  take_point(reduced, stack, s, x);
  return true;
}

// The coefficient of reduced column j in row i (-1 the objective).
double linear_coefficient(const SolverModel *reduced, int i, int j) {
  if (i < 0) return reduced->obj_coef[j];
  for (int p = reduced->col_begin[j]; p < column_end(reduced, j); ++p)
    if (reduced->a_rows[p] == i) return reduced->a_values[p];
  return 0.0;
}

bool is_linear(const SolverModel *reduced, const EvalState &s, int r) {
  if (r < 0) return reduced->nlp_obj_nz == 0;
  return r >= s.header[0] || !reduced->nlp_row_count || reduced->nlp_row_count[r] <= 0;
}

double linear_value(SolverModel *reduced, const EvalState &s, int r, const double *x) {
  if (r < 0) return nlpeval_objective(reduced, x, nullptr) - reduced->obj_const;
  return r < s.header[0] ? reduced->rhs[r] - s.residual[r] : activity(reduced, r, x);
}

// A row or objective of the reduced model without nonlinear entries, from its own data.
void evaluate_linear(SolverModel *reduced, const EvalState &s, int base, int r, int mode,
                     const double *x, const int *vars, int count, double *value, double *gradient) {
  if (mode == kModeValue || mode == kModeBoth) *value = linear_value(reduced, s, r, x);
  for (int k = 0; k < count; ++k)
    gradient[vars[k] - base] = linear_coefficient(reduced, r, vars[k] - base);
}

// While the caller's routine runs for the reduced model: the caller's LP solution link is
// detached and its bounds are the presolved ones. Put back on every way out; an error code the
// routine left on the caller moves to the reduced model.
class CallerScope {
 public:
  CallerScope(SolverModel *reduced, SolverModel *caller, const EvalState &s)
      : reduced_(reduced),
        caller_(caller),
        solution_(caller->lp_solution),
        lower_(caller->lower),
        upper_(caller->upper) {
    caller->lp_solution = nullptr;
    caller->lower = s.lower;
    caller->upper = s.upper;
  }
  CallerScope(const CallerScope &) = delete;
  CallerScope &operator=(const CallerScope &) = delete;
  ~CallerScope() {
    caller_->lp_solution = solution_;
    caller_->lower = lower_;
    caller_->upper = upper_;
    if (caller_->last_solve_error != 0) {
      reduced_->last_solve_error = caller_->last_solve_error;
      caller_->last_solve_error = 0;
    }
  }

 private:
  SolverModel *reduced_;
  SolverModel *caller_;
  LpSolution *solution_;
  double *lower_;
  double *upper_;
};

// The caller's column of reduced column j; -1 for a column the caller does not have (one the
// presolve added, or one a working copy of the reduced model appended).
int caller_column(const PresolveStack *stack, const EvalState &s, int j) {
  return j < s.header[1] && s.col_map[j] < stack->orig_ncols ? s.col_map[j] : -1;
}

// The listed reduced variables in the caller's columns (into s.var_list); a column the presolve
// added is linear wherever it stands and takes its own coefficient at once. Returns the count.
int translate_list(const SolverModel *reduced, const PresolveStack *stack, const EvalState &s,
                   int base, int r, const int *vars, int count, double *gradient) {
  int listed = 0;
  for (int k = 0; k < count; ++k) {
    const int j = vars[k] - base;
    if (caller_column(stack, s, j) >= 0 && listed < s.header[1])
      s.var_list[listed++] = s.col_map[j];
    else
      gradient[j] = linear_coefficient(reduced, r, j);
  }
  return listed;
}

}  // namespace

int mippre_reduced_funcalc(SolverModel *model, void *data, int base, int row, int mode,
                           const double *x, int new_point, const int *vars, int count,
                           double *value, double *gradient, int *failed) {
  const auto *stack = static_cast<const PresolveStack *>(data);
  const EvalState s = state_of(stack);
  SolverModel *caller = stack->model;
  if (mode == kModeValue || !vars || !gradient) count = 0;
  const int r = row - base;
  new_point = refresh_point(model, stack, s, x, new_point) ? 1 : 0;
  if (is_linear(model, s, r)) {
    evaluate_linear(model, s, base, r, mode, x, vars, count, value, gradient);
    return 0;
  }
  const auto routine = reinterpret_cast<FdeRoutine>(caller->funcalc_cb);
  // Functions of a partly expanded point would pass for the reduced model's values.
  if (!routine || s.header[2] == 0) {
    ++*failed;
    return 0;
  }
  const int listed = translate_list(model, stack, s, base, r, vars, count, gradient);
  const int caller_row = r < 0 ? -1 : s.row_map[r];
  int rc = 0;
  {
    const CallerScope scope(model, caller, s);
    rc = routine(caller, caller->funcalc_cb_data, 0, caller_row, mode, s.point, new_point,
                 s.var_list, listed, value, s.gradient, failed);
  }
  for (int k = 0; k < count; ++k) {
    const int j = vars[k] - base;
    if (caller_column(stack, s, j) >= 0)
      gradient[j] = s.gradient[s.col_map[j]] + (r < 0 ? s.cost_shift[j] : 0.0);
  }
  if (mode == kModeValue || mode == kModeBoth)
    *value += r < 0 ? caller->obj_const - model->obj_const : -s.row_shift[r];
  return rc;
}

int mippre_reduced_hesscalc(SolverModel *model, void *data, int row, const double *x,
                            const double *direction, const double *, const double *, int new_point,
                            int count, const int *index, double *values) {
  const auto *stack = static_cast<const PresolveStack *>(data);
  const EvalState s = state_of(stack);
  SolverModel *caller = stack->model;
  const auto routine = reinterpret_cast<HessdccalcRoutine>(caller->hessdc_cb);
  if (!routine) return 1;
  const int nr = s.header[1];
  if (count > nr) return 1;
  // A row past the reduced ones (a cut of a working copy) is linear.
  if (row >= s.header[0]) {
    std::fill(values, values + count, 0.0);
    return 0;
  }
  // A column the caller does not have (one the presolve added) has no second derivatives: the
  // caller is asked about its first column in its place, and its entries are zero.
  for (int k = 0; k < count; ++k) s.var_list[k] = std::max(caller_column(stack, s, index[k]), 0);
  const bool moved = refresh_point(model, stack, s, x, new_point);
  if (moved || !same_values(direction, s.saved_dir, nr)) {
    std::copy(direction, direction + nr, s.saved_dir);
    std::fill(s.direction, s.direction + stack->orig_ncols, 0.0);
    for (int k = 0; k < nr; ++k)
      if (caller_column(stack, s, k) >= 0) s.direction[s.col_map[k]] = direction[k];
    new_point = 1;
  }
  if (s.header[2] == 0) return 1;
  const int caller_row = row < 0 ? row : s.row_map[row];
  int rc = 0;
  {
    const CallerScope scope(model, caller, s);
    rc = routine(caller, caller->hessdc_cb_data, caller_row, s.point, s.direction, s.lower, s.upper,
                 new_point, count, s.var_list, values);
  }
  for (int k = 0; k < count; ++k)
    if (caller_column(stack, s, index[k]) < 0) values[k] = 0.0;
  return rc;
}

namespace {

int allocate_state(PresolveStack *stack, int m, int nr) {
  std::free(stack->back_maps);
  std::free(stack->eval_work);
  stack->back_maps = nullptr;
  stack->eval_work = nullptr;
  if (mem_detail::new_block(&stack->back_maps, static_cast<uint64_t>(int_count(m, nr)),
                            MemInit::kZeroed) != 0 ||
      mem_detail::new_block(&stack->eval_work,
                            static_cast<uint64_t>(double_count(stack->orig_ncols, m, nr)) + 1,
                            MemInit::kZeroed) != 0)
    return ZKERR_OUT_OF_MEMORY;
  stack->back_maps[0] = m;
  stack->back_maps[1] = nr;
  return 0;
}

}  // namespace

int mippre_install_reduced_evaluation(SolverModel *reduced, PresolveStack *stack,
                                      const std::vector<int> &row_new,
                                      const std::vector<int> &row_orig,
                                      const std::vector<int> &col_orig, const double *lower,
                                      const double *upper) {
  SolverModel *caller = stack->model;
  ZK_CALL(genpre_load_nonlinear_structure(reduced, caller, stack, row_new, col_orig));
  if (reduced->nlp_nz == 0 && reduced->nlp_obj_nz == 0) return 0;
  const int m = static_cast<int>(row_orig.size()), nr = static_cast<int>(col_orig.size());
  ZK_CALL(allocate_state(stack, m, nr));
  const EvalState s = state_of(stack);
  std::copy(row_orig.begin(), row_orig.end(), s.row_map);
  std::copy(col_orig.begin(), col_orig.end(), s.col_map);
  const int n = stack->orig_ncols;
  std::copy(lower, lower + n, s.lower);
  std::copy(upper, upper + n, s.upper);
  // A reduced row's function is the caller's less what the presolve moved into its right-hand
  // side; only the caller's own rows reach the caller's routine.
  for (int r = 0; r < m; ++r)
    s.row_shift[r] =
        row_orig[r] < caller->num_rows ? caller->rhs[row_orig[r]] - reduced->rhs[r] : 0;
  // A linear column substituted out leaves its cost on the columns of its equation: the
  // caller's objective derivatives miss that share. Taken now, before a solver stores
  // derivatives in the costs of nonlinear columns.
  for (int k = 0; k < nr; ++k)
    if (col_orig[k] < n) s.cost_shift[k] = reduced->obj_coef[k] - caller->obj_coef[col_orig[k]];
  // No point seen yet: a NaN equals nothing.
  std::fill(s.saved_x, s.saved_x + nr, std::numeric_limits<double>::quiet_NaN());
  std::fill(s.saved_dir, s.saved_dir + nr, std::numeric_limits<double>::quiet_NaN());
  reduced->funcalc_cb = reinterpret_cast<ModelRoutine>(mippre_reduced_funcalc);
  reduced->funcalc_cb_data = stack;
  if (caller->hessdc_cb) {
    reduced->hessdc_cb = reinterpret_cast<ModelRoutine>(mippre_reduced_hesscalc);
    reduced->hessdc_cb_data = stack;
  }
  return 0;
}
