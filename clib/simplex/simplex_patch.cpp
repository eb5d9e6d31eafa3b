// Patches of the simplex work by the modifiers (see simplex_patch.h).
#include "simplex/simplex_patch.h"

#include <cmath>
#include <vector>

#include "model/lp_solution_check.h"
#include "model/solver_model.h"
#include "simplex/lp_interface.h"
#include "simplex/simplex_work.h"

namespace {

// The work's nonbasic status of column j after its bounds changed, from its code in the
// continuous solution (the model's orientation: a negated column rests at the other bound).
int32_t nonbasic_status(const SimplexWork *w, int32_t j, int32_t code) {
  double lower, upper;
  simplex_var_bounds(w, j, &lower, &upper);
  if (lower <= -w->infinity && upper >= w->infinity) return kWorkFree;
  if (lower == upper) return kWorkFixed;
  const bool negated = w->negated[j] != 0;
  switch (code) {
    case -1:
      return negated ? kWorkAtUpper : kWorkAtLower;
    case -2:
      return negated ? kWorkAtLower : kWorkAtUpper;
    case -3:
      return kWorkFree;
    default:
      break;
  }
  const bool upper_nearer = upper < w->infinity && std::fabs(upper) < std::fabs(lower);
  return upper_nearer ? kWorkAtUpper : kWorkAtLower;
}

void set_column_status(SimplexWork *w, int32_t j, int32_t code) {
  if (code >= 0 || w->status[j] >= 0) return;  // a basic column stays basic
  w->status[j] = nonbasic_status(w, j, code);
  if (!w->heading.empty() && w->heading[j] < 0) w->heading[j] = w->status[j];
}

// Column j goes to the engine at the next run.
void mark_moved(SimplexWork *w, int32_t j) {
  if (w->moved_cols.size() < w->moved_cols.capacity())
    w->moved_cols.push_back(j);
  else
    w->data_changed = 1;
}

// The status of column j follows its bounds when they moved; `old_lower`/`old_upper` are its
// model bounds (work form) before the change, read with the orientation it had then.
void follow_bounds(SimplexWork *w, int32_t j, double old_lower, double old_upper, bool was_negated,
                   int32_t code) {
  const double before_lower = was_negated ? -old_upper : old_lower;
  const double before_upper = was_negated ? -old_lower : old_upper;
  double lower, upper;
  simplex_var_bounds(w, j, &lower, &upper);
  if (lower == before_lower && upper == before_upper) return;
  set_column_status(w, j, code);
  mark_moved(w, j);
}

// The nonbasic status of a row's slack of each type.
int32_t slack_status(char type) {
  switch (type) {
    case 'E':
      return kWorkFixed;
    case 'N':
      return kWorkFree;
    default:
      return kWorkAtLower;
  }
}

}  // namespace

void simplex_patch_lower(SolverModel *model, int32_t j, double old_value, int32_t code) {
  SimplexWork *w = model->simplex_work;
  if (!w || j >= w->num_cols) return;
  double lower, upper;
  simplex_model_bounds(w, j, &lower, &upper);
  const bool was_negated = w->negated[j] != 0;
  // Only an upper bound left: the work holds the column negated from now on.
  if (!was_negated && lower <= -w->infinity && upper < w->infinity) w->negated[j] = 1;
  follow_bounds(w, j, simplex_work_lower(w, old_value), upper, was_negated, code);
}

bool simplex_patch_upper(SolverModel *model, int32_t j, double old_value, int32_t code) {
  SimplexWork *w = model->simplex_work;
  if (!w || j >= w->num_cols) return true;
  double lower, upper;
  simplex_model_bounds(w, j, &lower, &upper);
  follow_bounds(w, j, lower, simplex_work_upper(w, old_value), w->negated[j] != 0, code);
  return !(w->negated[j] && upper >= w->infinity);  // a negated column lives on its upper bound
}

void simplex_patch_data_done(SolverModel *model) {
  if (model->simplex_work) model->simplex_work->data_changed = 1;
}

void simplex_patch_rows_done(SolverModel *model) {
  if (model->simplex_work) model->simplex_work->rhs_changed = 1;
}

void simplex_patch_row_type(SolverModel *model, int32_t i) {
  SimplexWork *w = model->simplex_work;
  if (!w) return;
  // The check's copy leaves out rows that were free when it was made: one that gets a side
  // makes it stale. A row that becomes free keeps its entries there, which is exact too.
  SimplexWork::CheckCopy &c = w->check_copy;
  if (c.valid && (static_cast<size_t>(i) >= c.free_row.size() ||
                  (c.free_row[i] != 0 && !lp_row_is_free(model, i))))
    c.valid = false;
  if (i >= w->num_rows) return;
  const int32_t v = w->num_cols + i;
  const int32_t nonbasic = slack_status(model->con_types[i]);
  if (w->status[v] < 0) {
    w->status[v] = nonbasic;
    if (!w->heading.empty() && w->heading[v] < 0) w->heading[v] = nonbasic;
  }
  w->rhs_changed = 1;
}

bool simplex_patch_entries(SolverModel *model, int32_t j, int32_t count, const int32_t *rows,
                           const double *old_values) {
  SimplexWork *w = model->simplex_work;
  if (!w) return true;
  if (j < 0 || j >= w->num_cols || count <= 0) return count <= 0;
  // The new values, read where the modifier wrote them.
  const int32_t begin = model->col_begin[j], end = begin + model->col_len[j];
  std::vector<double> values(static_cast<size_t>(count));
  int32_t at = begin;
  for (int32_t k = 0; k < count; ++k) {
    if (rows[k] < 0 || rows[k] >= w->num_rows) return false;
    if (!(std::fabs(old_values[k]) > w->zero_tol)) return false;
    if (at > begin && model->a_rows[at - 1] >= rows[k]) at = begin;
    while (at < end && model->a_rows[at] != rows[k]) ++at;
    if (at == end) return false;
    values[k] = model->a_values[at];
    if (!(std::fabs(values[k]) > w->zero_tol)) return false;
  }
  if (w->lpi && lpi_has_problem(w->lpi) &&
      !lpi_change_entries(w->lpi, j, count, rows, values.data()))
    return false;
  // What the engine held belongs to the matrix as it was.
  if (w->basis_state == kWorkBasisFactored) w->basis_state = kWorkBasisNotFactored;
  w->held_measure.valid = false;
  w->check_copy.valid = false;
  w->ray_entering = -1;
  w->ray_count = 0;
  w->farkas.clear();
  return true;
}

namespace {

void simplex_progress(const SimplexWork *w, SimplexProgress *out) {
  *out = {w->phase1_iters, w->phase2_iters, w->cur_pobj, w->cur_dobj, w->cur_pinf, w->cur_dinf};
}

}  // namespace

const SimplexWorkHooks kSimplexWorkHooks = {
    .release = simplex_free_work,
    .progress = simplex_progress,
    .patch_lower = simplex_patch_lower,
    .patch_upper = simplex_patch_upper,
    .patch_data_done = simplex_patch_data_done,
    .patch_rows_done = simplex_patch_rows_done,
    .patch_row_type = simplex_patch_row_type,
    .patch_entries = simplex_patch_entries,
};
