// The start-point procedure of the local nonlinear solver (see nlp_start_point.h). A determined
// model is solved as one linear program over the model itself, its nonlinear coefficients set to
// 1 and the rows whose nonlinear columns are all fixed carrying their nonlinear value on the
// right-hand side; the defined columns follow by back-substitution. Any other nonlinear model
// keeps its start point.
#include "dispatch/nlp_start_point.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <numeric>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "core/sparse_matrix.h"
#include "dispatch/lp_subsolve.h"
#include "dispatch/nlp_infeasibility.h"
#include "dispatch/nlp_start_point_int.h"
#include "dispatch/nlp_start_point_work.h"
#include "model/model_free.h"
#include "model/modify.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/sparse_matrix_model.h"
#include "model/start_point.h"
#include "nlp/eval_routines.h"
#include "nlp/nlp_eval.h"
#include "nlp/nlp_params.h"
#include "nlp/point_linearize.h"
#include "zunka.h"

namespace {

// A derivative or objective value at or beyond it cannot serve the nonlinear library.
constexpr double kHuge = 1e20;

// The value of row i at x through the evaluation routine; false when it fails.
bool eval_row(SolverModel *model, int i, const double *x, double *value) {
  return ModelEvaluator(model, 0).value(i, x, true, value);
}

// The column edits installed by the exported layer.
std::atomic<const NlpColumnEdits *> g_column_edits{nullptr};

// What the elastic columns' addition and deletion must not touch, held aside for their span:
// the integer solution, the nonlinear row pattern, on deletion the start point, and the
// instruction lists. The lists never learn of the elastic columns: whether the exported layer
// mirrors an addition or a deletion into them depends on the solve the model is in (a
// multistart run mirrors additions but not deletions), and the procedure must give the code back
// exactly as it was. Their evaluation then reads the model columns alone.
class DetachedForColumnEdits {
 public:
  // Four fields of the model are set to null here and put back by the destructor, so the edit call
  // made during the object's life finds none of them through the model. The start point joins them
  // only with with_start, which the deletion passes.
  DetachedForColumnEdits(SolverModel *model, bool with_start)
      : model_(model),
        mip_(model->mip_solution),
        pattern_(model->rowwise_matrix1),
        code_(model->nlp_code),
        start_(with_start ? model->start_point : nullptr),
        with_start_(with_start) {
    model->mip_solution = nullptr;
    model->rowwise_matrix1 = nullptr;
    model->nlp_code = nullptr;
    if (with_start) model->start_point = nullptr;
  }
  // The three pointers go back unchanged. The start point goes through start_point_put_back
  // instead, because the number of columns may have changed in the meantime.
  ~DetachedForColumnEdits() {
    model_->mip_solution = mip_;
    model_->rowwise_matrix1 = pattern_;
    model_->nlp_code = code_;
    if (with_start_) start_point_put_back(model_, start_);
  }
  // A copy would put the same pointers back a second time, possibly over newer ones, so copying is
  // ruled out.
  DetachedForColumnEdits(const DetachedForColumnEdits &) = delete;
  DetachedForColumnEdits &operator=(const DetachedForColumnEdits &) = delete;

 private:
  SolverModel *model_;
  MipSolution *mip_;
  SparseMatrix *pattern_;
  NlpCode *code_;
  double *start_;
  bool with_start_;
};

// Work that the procedure's sub-solves leave in the model.
struct Release {
  SolverModel *model;
  // Runs when run_procedure returns, by whichever path, so early returns on errors release this
  // work too.
  ~Release() { model_free_child_and_presolve(model); }
};

}  // namespace

// The error code decides first; lp_status is read only when error is 0. Error 0 with LP status 5
// gives kStartPointNoVerdict, while a time limit error gives kStartPointTimeLimit whatever
// lp_status holds.
void ctrylle_map_status(int lp_status, int error, int *status) {
  switch (error) {
    case 0:
      break;
    case ZKERR_OUT_OF_MEMORY:
      *status = kStartPointOutOfMemory;
      return;
    case ZKERR_ITERATION_LIMIT:
      *status = kStartPointIterationLimit;
      return;
    case ZKERR_TIME_LIMIT:
      *status = kStartPointTimeLimit;
      return;
    case ZKERR_USER_INTERRUPT:
      *status = kStartPointInterrupted;
      return;
    // Numerical trouble maps to no verdict rather than to failure, so both solve paths go on to
    // look for a usable point instead of returning the error.
    case ZKERR_NUMERIC_INSTABILITY:
    case ZKERR_STEP_TOO_SMALL:
      *status = kStartPointNoVerdict;
      return;
    default:
      *status = kStartPointFailure;
      return;
  }
  switch (lp_status) {
    case 1:
    case 2:
    case 7:
      *status = kStartPointReady;
      break;
    case 5:
    case 12:
    case 14:
      *status = kStartPointNoVerdict;
      break;
    case 4:
      *status = kStartPointUnbounded;
      break;
    case 3:
    case 6:
    case 10:
      *status = kStartPointInfeasible;
      break;
    default:
      *status = kStartPointFailure;
      break;
  }
}

// Builds the per-column flags from two sources: a column with nonlinear entries in rows, and a
// column listed in the nonlinear objective. A column with both counts once in marked.
void mark_nlp(const SolverModel *model, NlpMarks *marks) {
  const int n = model->num_cols;
  marks->flags.assign(static_cast<size_t>(n) + 1, 0);
  marks->marked = 0;
  marks->nonlinear_rows = 0;
  for (int i = 0; i < model->num_rows; ++i)
    if (row_is_nonlinear(model, i)) ++marks->nonlinear_rows;
  const int k = model->nlp_obj_cols ? model->nlp_obj_nz : 0;
  std::vector<int> objective(model->nlp_obj_cols, model->nlp_obj_cols + k);
  // Sorting lets one index run along the list while j rises. With columns 5, 2, 2 the sorted list
  // is 2, 2, 5: column 2 matches the first entry, and at column 3 the loop skips both 2s.
  std::sort(objective.begin(), objective.end());
  size_t next = 0;
  for (int j = 0; j < n; ++j) {
    char flag = 0;
    if (model->nlp_col_len && model->nlp_col_len[j] > 0) flag |= kNonlinearInRow;
    while (next < objective.size() && objective[next] < j) ++next;
    if (next < objective.size() && objective[next] == j) flag |= kNonlinearInObjective;
    marks->flags[j] = flag;
    if (flag) ++marks->marked;
  }
}

// Peels off columns that one row can define. row_of_var holds -1 for a column that may not be
// defined, 0 for a candidate and row + 1 once defined; var_of_row holds 0 or column + 1. The last
// skip_last columns stay at -1.
void ctrylle_find_defined_vars(const SolverModel *model, int skip_last, const NlpMarks &marks,
                               DefinedVars *defined) {
  const int n = model->num_cols - skip_last;
  const int m = model->num_rows;
  const double infinite = model->nlp_params->nlp_infinite_bound;
  const double zero_tol = model->nlp_params->nlp_coef_zero_tol;
  defined->defining_rows.clear();
  defined->var_of_row.assign(m, 0);
  defined->row_of_var.assign(model->num_cols, -1);
  // A candidate is free in both directions and absent from the objective, so giving it whatever
  // value its row demands neither breaks a bound nor changes the cost.
  for (int j = 0; j < n; ++j)
    if (model->lower[j] <= -infinite && model->upper[j] >= infinite &&
        std::fabs(model->obj_coef[j]) < zero_tol && !(marks.flags[j] & kNonlinearInObjective))
      defined->row_of_var[j] = 0;
  int nonlinear_pairs = 0;
  // Passes repeat until one adds nothing, since each row taken may leave another column with a
  // single open row. Example: A is in row 0, B in rows 0 and 1. A takes row 0, after which only
  // row 1 remains for B, and defining_rows becomes 1, 2.
  for (bool added = true; added;) {
    added = false;
    for (int j = 0; j < n; ++j) {
      if (defined->row_of_var[j] != 0) continue;
      int found = -1;
      bool refused = false;
      for (int k = 0; k < model->col_len[j] && !refused; ++k) {
        const int r = model->a_rows[model->col_begin[j] + k];
        // Rows already taken are passed over before the test for nonlinear entries, so a column
        // may be nonlinear in a row that defines an earlier column.
        if (defined->var_of_row[r] != 0) continue;
        bool nonlinear_here = false;
        for_nonlinear_rows(model, j, [&](int row) { nonlinear_here |= row == r; });
        // Refuses a column with a second open row, or one that is nonlinear in the open row:
        // back-substitution divides by a constant coefficient, which a nonlinear entry does not
        // have.
        if (nonlinear_here || found >= 0)
          refused = true;
        else
          found = r;
      }
      if (refused || found < 0) continue;
      defined->defining_rows.push_back(found + 1);
      defined->row_of_var[j] = found + 1;
      defined->var_of_row[found] = j + 1;
      if (row_is_nonlinear(model, found)) ++nonlinear_pairs;
      added = true;
    }
  }
  // If all the pairs found lie in linear rows, the peeling is undone: the linear program handles
  // those rows itself, and the determined test below then sees an empty list.
  if (nonlinear_pairs == 0) {
    for (const int r : defined->defining_rows) {
      defined->row_of_var[defined->var_of_row[r - 1] - 1] = 0;
      defined->var_of_row[r - 1] = 0;
    }
    defined->defining_rows.clear();
  }
  std::vector<char> defining(m, 0);
  for (const int r : defined->defining_rows) defining[r - 1] = 1;
  defined->determined = 1;
  // The model stays determined if its open nonlinear columns are either defined or nonlinear in
  // defining rows alone. An open undefined column that is nonlinear in the objective or in another
  // row ends it. With no defining rows, one open nonlinear column is enough; with all of them
  // fixed, the model is determined.
  for (int j = 0; j < model->num_cols && defined->determined; ++j) {
    if (model->lower[j] >= model->upper[j] || marks.flags[j] == 0) continue;
    if (defined->defining_rows.empty() || defined->row_of_var[j] > 0) {
      if (defined->defining_rows.empty()) defined->determined = 0;
      continue;
    }
    bool outside = (marks.flags[j] & kNonlinearInObjective) != 0;
    for_nonlinear_rows(model, j, [&](int row) { outside |= !defining[row]; });
    if (outside) defined->determined = 0;
  }
}

// Gives the nonlinear entries a fixed coefficient for the linear program. nlp_slot_pos holds
// offsets within the column, so col_begin must be added to reach the entry in a_values. Models
// with qc_nz above 0 are left alone.
void ctrylle_unit_nonlinear_coefs(SolverModel *model) {
  if (model->qc_nz > 0) return;
  for (int j = 0; j < model->num_cols; ++j) {
    if (!model->nlp_col_len || model->nlp_col_len[j] == 0) continue;
    const int first = model->nlp_col_begin[j];
    for (int k = 0; k < model->nlp_col_len[j]; ++k)
      model->a_values[model->col_begin[j] + model->nlp_slot_pos[first + k]] = 1.0;
  }
}

// Computes the defined columns from the values already in x. The result is 0 on success, 1 when a
// column cannot be set, and r + 3 when row r fails to evaluate, which keeps row failures apart
// from 1. The return value reports only a failed load of the rows.
int ctrylle_back_substitute(SolverModel *model, double *row_value, double *x,
                            const DefinedVars &defined, int *result) {
  *result = 0;
  SparseMatrix *rows = lmatrix_load_model_rows(model, 0, 0, 1, 1e-16, 0);
  if (!rows && model->num_rows > 0) return ZKERR_OUT_OF_MEMORY;
  // The order must be the reverse of the peeling: a row may contain columns that were defined
  // after it. In the example of A and B, row 1 must give B before row 0 can give A.
  for (auto it = defined.defining_rows.rbegin(); it != defined.defining_rows.rend(); ++it) {
    const int r = *it - 1;
    const int j = defined.var_of_row[r] - 1;
    // With the column at 0 the row value is the part contributed by the others, and the column
    // follows from one division. For 2 x + rest = 10 with rest 4, row_value is -6 and x becomes 3.
    x[j] = 0.0;
    const bool nonlinear = row_is_nonlinear(model, r);
    if (nonlinear) {
      double value = 0.0;
      if (!eval_row(model, r, x, &value)) {
        *result = r + 3;
        break;
      }
      row_value[r] = value - model->rhs[r];
    } else {
      double sum = 0.0;
      for (int t = rows->start[r]; t < rows->start[r + 1]; ++t)
        sum += rows->value[t] * x[lmatrix_plain_index(rows->index[t])];
      row_value[r] = sum - model->rhs[r];
    }
    double a = 0.0;
    for (int k = 0; k < model->col_len[j]; ++k)
      if (model->a_rows[model->col_begin[j] + k] == r) a = model->a_values[model->col_begin[j] + k];
    // Without a coefficient in its row the column cannot be solved for. The break, unlike a
    // return, still reaches the release of rows below.
    if (a == 0.0) {
      *result = 1;
      break;
    }
    x[j] = -row_value[r] / a;
    const double lo = model->lower[j], up = model->upper[j];
    const double margin = std::min(1e-11, (up - lo) / 10);
    // A column beyond a bound ends the substitution when its row is linear. In a nonlinear row it
    // is brought back to the bound, less the margin, and the substitution goes on.
    if (x[j] > up) {
      if (!nonlinear) {
        *result = 1;
        break;
      }
      x[j] = up - margin;
    }
    if (x[j] < lo) {
      if (!nonlinear) {
        *result = 1;
        break;
      }
      x[j] = lo + margin;
    }
  }
  lmatrix_free(&rows);
  return 0;
}

// The defining row numbers are 1-based, hence r - 1. A defined column costs nothing and appears in
// no other row still open when it was chosen, so its row carries no price, and the column's value
// closes the row.
void ctrylle_clear_defining_rows(const DefinedVars &defined, double *duals, double *slacks) {
  for (const int r : defined.defining_rows) {
    duals[r - 1] = 0.0;
    slacks[r - 1] = 0.0;
  }
}

void ctrylle_install_column_edits(const NlpColumnEdits *edits) {
  g_column_edits.store(edits);
}

// An elastic column takes up the violation of its row. An L row with right-hand side 5 and value 7
// is met by its column of coefficient -1 at 2; an E row needs one column for each direction, and a
// free row gets none.
int ctrylle_add_elastic_vars(SolverModel *model, double penalty, int *added) {
  *added = 0;
  const NlpColumnEdits *edits = g_column_edits.load();
  if (model->num_rows == 0 || !edits) return 0;
  std::vector<int> rows;
  std::vector<double> values;
  auto add = [&](int i, double a) {
    rows.push_back(i);
    values.push_back(a);
  };
  for (int i = 0; i < model->num_rows; ++i) {
    if (!row_is_nonlinear(model, i)) continue;
    switch (model->con_types[i]) {
      case 'E':
        add(i, 1.0);
        add(i, -1.0);
        break;
      case 'L':
        add(i, -1.0);
        break;
      case 'G':
        add(i, 1.0);
        break;
      default:
        break;
    }
  }
  const int count = static_cast<int>(rows.size());
  if (count == 0) return 0;
  std::vector<int> begins(rows.size() + 1), lens(rows.size(), 1);
  std::iota(begins.begin(), begins.end(), 0);
  // objective_sign turns the cost against the direction of optimisation, so using an elastic
  // column is penalised in minimisation and maximisation alike.
  const std::vector<double> costs(rows.size(), std::fabs(penalty) * objective_sign(model));
  const std::vector<double> lower(rows.size(), 0.0), upper(rows.size(), 1e30);
  DetachedForColumnEdits detached(model, false);
  const int rc =
      edits->add_cols(model, count, nullptr, nullptr, begins.data(), lens.data(), values.data(),
                      rows.data(), costs.data(), lower.data(), upper.data());
  // The count is set only after a successful addition. The later deletion removes that many
  // columns from the end, so a count set too early would take the model's own columns.
  if (rc == 0) *added = count;
  return rc;
}

// Relies on the elastic columns still being the last ones: with 12 columns and a count of 3 it
// deletes columns 9, 10 and 11.
int ctrylle_delete_elastic_vars(SolverModel *model, int count) {
  const NlpColumnEdits *edits = g_column_edits.load();
  if (count <= 0 || !edits) return 0;
  std::vector<int> cols(static_cast<size_t>(count));
  std::iota(cols.begin(), cols.end(), model->num_cols - count);
  DetachedForColumnEdits detached(model, true);
  return edits->delete_cols(model, count, cols.data());
}

namespace {

// Moves x a margin into the bounds, checks that the model can be evaluated there and that its
// derivatives stay finite, moving x off its bounds when they do not; the point goes into the
// primal values, or the start point S comes back with status 2.
void final_check(SolverModel *model, std::vector<double> &x, const double *start, int *status) {
  LpSolution *sol = model->lp_solution;
  const int n = model->num_cols;
  const double *lo = model->lower, *up = model->upper;
  for (int j = 0; j < n; ++j) {
    // A value outside moves inside by 1, or to the middle of a narrow box. With bounds 0 and 10,
    // 12 becomes 9; with bounds 0 and 1 it becomes 0.5. A value exactly on a bound stays there.
    if (x[j] > up[j])
      x[j] = std::max(up[j] - 1, (up[j] + lo[j]) / 2);
    else if (x[j] < lo[j])
      x[j] = std::min(lo[j] + 1, (up[j] + lo[j]) / 2);
  }
  int failures = 0;
  const double f = nlpeval_objective(model, x.data(), &failures);
  if (failures != 0) return;
  nlpeval_row_slacks(model, x.data(), sol->slacks, &failures, 0, 0);
  if (failures != 0) return;
  std::vector<double> deriv(n);
  std::vector<int> index(n);
  double gmax = 0.0;
  auto linearize = [&] {
    int errors = 0;
    const int rc = ctrylle_linearize(model, x.data(), nullptr, &errors, deriv.data(), index.data(),
                                     &gmax, nullptr);
    return rc == 0 && errors == 0;
  };
  // Shifts the columns lying within 1e-4 of a bound, where functions such as logarithms or roots
  // may have unbounded derivatives. The shift is cut off at the opposite bound.
  auto move_off_bounds = [&](double step, bool both_sides) {
    for (int j = 0; j < n; ++j) {
      if (x[j] <= lo[j] + 1e-4) x[j] = std::min(x[j] + step, up[j]);
      if (both_sides && x[j] >= up[j] - 1e-4) x[j] = std::max(x[j] - step, lo[j]);
    }
  };
  bool usable = linearize();
  if (usable && (gmax >= kHuge || std::fabs(f) >= kHuge)) {
    // Huge derivatives call for a step of 1 from both bounds; a huge objective alone calls for
    // 0.1234 from the lower bounds. Only the derivatives are tested again afterwards.
    const bool derivatives_huge = gmax >= kHuge;
    move_off_bounds(derivatives_huge ? 1.0 : 0.1234, derivatives_huge);
    usable = linearize();
    if (usable && gmax >= kHuge) {
      move_off_bounds(1.0, true);
      usable = linearize();
    }
    // Derivatives that remain huge reject the point only if there is a start point to return in
    // its place.
    usable = usable && (gmax < kHuge || !start);
  }
  if (usable) {
    std::copy(x.begin(), x.end(), sol->x);
    return;
  }
  if (start) std::copy(start, start + n, sol->x);
  *status = kStartPointNotEvaluable;
}

// The determined model: one linear program and back-substitution.
int solve_determined(SolverModel *model, const NlpMarks &marks, const DefinedVars &defined,
                     const double *start, int *status, int *done, int *bad_row) {
  const int n = model->num_cols, m = model->num_rows;
  LpSolution *sol = model->lp_solution;
  ctrylle_unit_nonlinear_coefs(model);
  // Counts the open nonlinear columns per row. At 0 the nonlinear part of the row is a constant,
  // which can move to the right-hand side.
  std::vector<int> open_columns(m, 0);
  for (int j = 0; j < n; ++j)
    if (model->lower[j] != model->upper[j] && (marks.flags[j] & kNonlinearInRow))
      for_nonlinear_rows(model, j, [&](int row) { ++open_columns[row]; });
  std::vector<double> x(n, 0.0);
  // A row whose nonlinear columns are all fixed enters the linear program with its nonlinear
  // value moved to the right-hand side, in place of its unit coefficients times the fixed values.
  if (!model->rowwise_matrix1 && m > 0) model->rowwise_matrix1 = lmatrix_nlp_pattern(model, 0);
  const SparseMatrix *pattern = model->rowwise_matrix1;
  std::vector<int> changed;
  std::vector<double> kept_rhs, new_rhs;
  for (int i = 0; pattern && i < std::min(m, pattern->num_vectors); ++i) {
    if (!row_is_nonlinear(model, i) || open_columns[i] != 0) continue;
    double fixed_sum = 0.0;
    for (int t = pattern->start[i]; t < pattern->start[i + 1]; ++t) {
      const int c = lmatrix_plain_index(pattern->index[t]);
      x[c] = model->lower[c];
      fixed_sum += x[c];
    }
    double v = 0.0;
    const bool ok = eval_row(model, i, x.data(), &v);
    // The columns go back to 0 so that the next row is evaluated with its own fixed columns set
    // and nothing left over from this one.
    for (int t = pattern->start[i]; t < pattern->start[i + 1]; ++t)
      x[lmatrix_plain_index(pattern->index[t])] = 0.0;
    if (!ok) {
      *bad_row = i + 1;
      *status = kStartPointFailure;
      return 0;
    }
    // The linear program adds fixed_sum through the unit coefficients where the row really has v.
    // For x^2 + y = 10 with x fixed at 3, v is 9 and fixed_sum 3, so the right-hand side becomes 4
    // and 3 + y = 4 gives the correct y = 1.
    const double rhs = model->rhs[i] - v + fixed_sum;
    if (rhs == model->rhs[i]) continue;
    changed.push_back(i);
    kept_rhs.push_back(model->rhs[i]);
    new_rhs.push_back(rhs);
  }
  if (!changed.empty())
    ZK_CALL(modify_rhs(model, static_cast<int>(changed.size()), changed.data(), new_rhs.data()));
  for (int j = 0; j < n; ++j) x[j] = model->lower[j] == model->upper[j] ? model->lower[j] : 0.0;
  *done = 1;
  int lp_status = 0;
  const int rc = ctrylle_solve_lp(model, &lp_status, 0, 0, x.data(), nullptr, nullptr, 0, 0, 0);
  ctrylle_map_status(lp_status, rc, status);
  // The right-hand sides go back before the status is examined, so every exit below leaves the
  // model's own. lp_solution is null during the change, which keeps the solution just found out of
  // its reach through the model.
  if (!changed.empty()) {
    model->lp_solution = nullptr;
    const int restore =
        modify_rhs(model, static_cast<int>(changed.size()), changed.data(), kept_rhs.data());
    model->lp_solution = sol;
    if (restore != 0) return restore;
  }
  if (*status == kStartPointIterationLimit || *status == kStartPointFailure ||
      *status == kStartPointOutOfMemory || *status == kStartPointInterrupted ||
      *status == kStartPointTimeLimit)
    return rc;
  // These verdicts are final: done stays 1 and no point is prepared.
  if (*status == kStartPointUnbounded || *status == kStartPointInfeasible) return 0;
  if (!defined.defining_rows.empty()) {
    std::vector<double> row_value(m, 0.0);
    int result = 0;
    ZK_CALL(ctrylle_back_substitute(model, row_value.data(), x.data(), defined, &result));
    if (result != 0) {
      // Result r + 3 less 2 is the 1-based row number: a failure in row 4 arrives as 7 and gives
      // bad_row 5.
      if (result > 1) *bad_row = result - 2;
      *status = kStartPointFailure;
      return 0;
    }
    ctrylle_clear_defining_rows(defined, sol->y, sol->slacks);
  }
  if (*status == kStartPointReady) {
    std::copy(x.begin(), x.end(), sol->x);
    sol->primal_status = kSolStatusOptimal;
    // The slacks of the linear program belong to unit coefficients and shifted right-hand sides,
    // so they are computed again from the real model at the final point.
    nlpeval_row_slacks(model, sol->x, sol->slacks, nullptr, 0, 0);
    return 0;
  }
  *done = 0;
  *status = kStartPointReady;
  final_check(model, x, start, status);
  return 0;
}

// The elastic columns and the start point held aside while the elastic path runs: every way out
// deletes the columns and puts the start point back.
class ElasticScope {
 public:
  explicit ElasticScope(SolverModel *model) : model_(model), start_(model->start_point) {
    model->start_point = nullptr;
  }
  ~ElasticScope() { close(); }
  ElasticScope(const ElasticScope &) = delete;
  ElasticScope &operator=(const ElasticScope &) = delete;

  int *added() { return &added_; }
  // Returns 0 or the error of the deletion; a start point that no longer fits the model then goes.
  int close() {
    // close is called explicitly where its error matters and again by the destructor. The flag
    // keeps the second call from deleting another batch of columns off the end.
    if (closed_) return 0;
    closed_ = true;
    // The columns must go first: the start point belongs to the model without them.
    const int rc = ctrylle_delete_elastic_vars(model_, added_);
    if (rc == 0)
      start_point_put_back(model_, start_);
    else
      std::free(start_);
    return rc;
  }

 private:
  SolverModel *model_;
  double *start_;
  int added_ = 0;
  bool closed_ = false;
};

bool status_among(int status, std::initializer_list<int> among) {
  return std::find(among.begin(), among.end(), status) != among.end();
}

// Walks column j from x downhill in doubling steps (at most 100), away from the objective's
// growth; f follows the objective value.
void walk_downhill(SolverModel *model, std::vector<double> &x, int j, double step, double *f) {
  const double s = objective_sign(model);
  const double lo = model->lower[j], up = model->upper[j];
  const bool down = step < 0;
  // s times the objective falls as the point improves, for either direction of optimisation.
  // Without bounds, steps doubling from 0.2 bring a column from 0 past 1e20 after 69 steps, before
  // the limit of 100.
  for (int steps = 0; steps < 100 && s * *f > -1e30 && (down ? x[j] > -kHuge : x[j] < kHuge);
       ++steps) {
    double t = x[j] + step;
    // A step that would reach a finite bound is replaced by half the remaining distance. At 6.2
    // with upper bound 10 and step 6.4, the step becomes 1.9 and the column goes to 8.1.
    if (down && lo > -1e30 && t <= lo) {
      step = (lo - x[j]) / 2;
      t = x[j] + step;
    } else if (!down && up < 1e30 && t >= up) {
      step = (up - x[j]) / 2;
      t = x[j] + step;
    }
    const double kept = x[j];
    x[j] = t;
    int failures = 0;
    const double next = nlpeval_objective(model, x.data(), &failures);
    // A failed evaluation or a step without gain is taken back, so that x and f still describe the
    // same point when the walk ends.
    if (failures != 0 || s * next >= s * *f) {
      x[j] = kept;
      return;
    }
    step *= 2;
    *f = next;
  }
}

// A model without rows whose objective falls without bound along a column of steep gradient is
// unbounded: the verdict settles the solve.
void probe_unbounded(SolverModel *model, std::vector<double> &x, int *status, int *done) {
  const double s = objective_sign(model);
  int failures = 0;
  double f = nlpeval_objective(model, x.data(), &failures);
  if (failures != 0) return;
  auto settled = [&] {
    // An objective at or past -1e30, in the minimising sense, counts as unbounded. It is tested
    // before the walks and after each one.
    if (s * f > -1e30) return false;
    model->lp_solution->pobj = f;
    *done = 1;
    *status = kStartPointUnbounded;
    return true;
  };
  if (settled() || s * f >= 1e10) return;
  const int n = model->num_cols;
  std::vector<double> deriv(n);
  std::vector<int> index(n);
  int errors = 0;
  // Linearizing leaves the objective's gradient in obj_coef, where the loop reads it. This happens
  // once, before the walks, so the gradient is that of the initial point even after earlier
  // columns have moved.
  if (ctrylle_linearize(model, x.data(), nullptr, &errors, deriv.data(), index.data(), nullptr,
                        nullptr) != 0)
    return;
  for (int j = 0; j < n; ++j) {
    const double g = s * model->obj_coef[j];
    if (g > 1e5)
      walk_downhill(model, x, j, -0.2, &f);
    else if (g < -1e5)
      walk_downhill(model, x, j, 0.2, &f);
    else
      continue;
    if (settled()) return;
  }
}

// Any other nonlinear model: elastic columns on the nonlinear rows, the elastic linear program,
// the infeasibility reduction from the start point (or 1.333 everywhere), then the final check.
int solve_elastic(SolverModel *model, const NlpMarks &marks, const double *start, int attempt,
                  int *status, int *done) {
  const double penalty = model->nlp_params->nlp_elastic_penalty;
  const double bigm = model->lp_params->lp_bigm;
  const int m = model->num_rows;
  // Created before the columns are added, so that a failed addition also puts the start point
  // back.
  ElasticScope scope(model);
  ZK_CALL(ctrylle_add_elastic_vars(model, penalty, scope.added()));
  const int nA = *scope.added(), all = model->num_cols, n = all - nA;
  // The bounds are copied because the reduction rewrites those in the model as it widens its box,
  // while still needing the real ones.
  const std::vector<double> lo(model->lower, model->lower + all);
  const std::vector<double> up(model->upper, model->upper + all);
  std::vector<double> x(all, 0.0), y(all, 0.0), q(static_cast<size_t>(m) + 1, 0.0);
  int retry = 0;
  // The elastic linear program is skipped only when there is a start point and no linear row to
  // satisfy; y then stays at 0.
  if (!start || marks.nonlinear_rows < m) {
    int lp_status = 0;
    int rc = ctrylle_solve_lp(model, &lp_status, -1, nA, y.data(), nullptr, nullptr, 0, 0, 0);
    // Unbounded (4) or either (6): the model columns' costs drive it; solve for feasibility.
    if (rc == 0 && (lp_status == 4 || lp_status == 6)) {
      retry = 1;
      rc = ctrylle_solve_lp(model, &lp_status, -1, nA, y.data(), nullptr, nullptr, 0, 0, 1);
    }
    ctrylle_map_status(lp_status, rc, status);
    if (status_among(*status,
                     {kStartPointIterationLimit, kStartPointFailure, kStartPointOutOfMemory,
                      kStartPointInterrupted, kStartPointTimeLimit})) {
      // The limits, an interrupt and lack of memory settle the solve; a plain failure leaves done
      // at 0.
      if (*status != kStartPointFailure) *done = 1;
      const int closed = scope.close();
      return rc != 0 ? rc : closed;
    }
    // The elastic columns can absorb any violation of the nonlinear rows, so the conflict lies in
    // the linear rows and the bounds. The slacks of the nonlinear rows say nothing about it and
    // are cleared.
    if (*status == kStartPointInfeasible) {
      *done = 1;
      ZK_CALL(scope.close());
      for (int i = 0; i < m; ++i)
        if (row_is_nonlinear(model, i)) model->lp_solution->slacks[i] = 0.0;
      return rc;
    }
  }
  if (start)
    std::copy(start, start + n, x.begin());
  else
    std::fill(x.begin(), x.end(), 1.333);
  // std::clamp requires its lower limit not to exceed the upper one; the max guards against
  // crossed bounds, where the lower bound is then used.
  for (int j = 0; j < n; ++j) x[j] = std::clamp(x[j], lo[j], std::max(lo[j], up[j]));
  ZK_CALL(ctrylle_reduce_infeasibility(model, nA, 2, status, done, penalty, bigm, q.data(),
                                       x.data(), lo.data(), up.data(), y.data(), marks, attempt,
                                       &retry));
  if (m == 0) probe_unbounded(model, x, status, done);
  // The columns must be gone before the final check, which sizes its arrays and loops by the
  // model's current number of columns; x is cut to the same length below.
  ZK_CALL(scope.close());
  if (status_among(*status, {0, kStartPointNoVerdict, kStartPointIterationLimit, kStartPointFailure,
                             kStartPointReady})) {
    x.resize(n);
    final_check(model, x, start, status);
  }
  return 0;
}

}  // namespace

namespace {

int run_procedure(SolverModel *model, const double *start, int *status, int *done, int *bad_row,
                  int attempt) {
  Release release{model};
  NlpMarks marks;
  mark_nlp(model, &marks);
  DefinedVars defined;
  ctrylle_find_defined_vars(model, 0, marks, &defined);
  if (defined.determined)
    return solve_determined(model, marks, defined, start, status, done, bad_row);
  return solve_elastic(model, marks, start, attempt, status, done);
}

}  // namespace

int ctrylle_start_point(SolverModel *model, const double *start, int *status, int *done,
                        int *bad_row, int attempt) {
  *bad_row = 0;
  if (!model->lp_solution) ZK_CALL(model_alloc_lpsolution(model));
  *done = 0;
  *status = kStartPointFailure;
  const int objective_cols = model->nlp_obj_cols ? model->nlp_obj_nz : 0;
  // Without nonlinear entries there is nothing to start from: done is -1, which tells this case
  // apart from 0 and 1.
  if (objective_cols + model->nlp_nz == 0) {
    *done = -1;
    model_free_child_and_presolve(model);
    return 0;
  }
  StartPointWork work(model);
  ZK_CALL(work.open(start));
  // The error is kept rather than returned at once, so that hand_back runs after a failed
  // procedure too.
  const int rc = run_procedure(work.model(), start, status, done, bad_row, attempt);
  work.hand_back();
  return rc;
}
