// Patches of the simplex work by the modifiers (see simplex_patch.h).
#include "simplex/simplex_patch.h"

#include <cmath>

#include "core/param_blocks.h"
#include "model/solver_model.h"
#include "simplex/simplex_work.h"

namespace {

// The work's form of a model bound: infinite beyond the simplex's bound infinity.
double work_lower(const SolverModel *model, const SimplexWork *w, double value) {
  return value <= -model->lp_params->lp_bndinf ? -w->infinity : value;
}
double work_upper(const SolverModel *model, const SimplexWork *w, double value) {
  return value >= model->lp_params->lp_bndinf ? w->infinity : value;
}

bool is_free(const SimplexWork *w, int32_t v) {
  return w->lower[v] <= -w->infinity && w->upper[v] >= w->infinity;
}

// The work's nonbasic status of column j after its bounds changed, from its code in the
// continuous solution (the model's orientation: a negated column rests at the other bound).
int32_t nonbasic_status(const SimplexWork *w, int32_t j, int32_t code) {
  if (is_free(w, j)) return kWorkFree;
  if (w->lower[j] == w->upper[j]) return kWorkFixed;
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
  const bool upper_nearer =
      w->upper[j] < w->infinity && std::fabs(w->upper[j]) < std::fabs(w->lower[j]);
  return upper_nearer ? kWorkAtUpper : kWorkAtLower;
}

void set_column_status(SimplexWork *w, int32_t j, int32_t code) {
  if (code >= 0 || w->status[j] >= 0) return;  // a basic column stays basic
  w->status[j] = nonbasic_status(w, j, code);
  if (w->heading[j] < 0) w->heading[j] = w->status[j];
}

// Holds column j as its negative: bounds [-upper, infinity], cost negated (the mark negates its
// vector).
void negate_column(SimplexWork *w, int32_t j) {
  w->lower[j] = -w->upper[j];
  w->upper[j] = w->infinity;
  w->cost[j] = -w->cost[j];
  w->negated[j] = 1;
}

// The slack of a row of each type: bounds, coefficient in its row, status when nonbasic.
struct SlackForm {
  bool lower_infinite;
  bool upper_infinite;
  double sigma;
  int32_t nonbasic;
};

SlackForm slack_form(char type) {
  switch (type) {
    case 'E':
      return {false, false, 1.0, kWorkFixed};
    case 'G':
      return {false, true, -1.0, kWorkAtLower};
    case 'N':
      return {true, true, 1.0, kWorkFree};
    default:
      return {false, true, 1.0, kWorkAtLower};
  }
}

// The slack's entry in the work's row copy of row i, searched from the row's end (the slack is
// the last entry of its row when the row copy is built).
void set_slack_in_row_copy(SimplexWork *w, int32_t i, double value) {
  if (w->row_start.empty() || w->row_count.empty() || w->row_col.empty() || w->row_value.empty())
    return;
  const int32_t slack = w->num_cols + i;
  for (int32_t e = w->row_start[i] + w->row_count[i] - 1; e >= w->row_start[i]; --e) {
    if (w->row_col[e] != slack) continue;
    w->row_value[e] = value;
    return;
  }
}

}  // namespace

void simplex_patch_lower(SolverModel *model, int32_t j, double value, int32_t code) {
  SimplexWork *w = model->simplex_work;
  if (!w || j >= w->num_cols) return;
  const double old_lower = w->lower[j], old_upper = w->upper[j];
  const double lower = work_lower(model, w, value);
  if (w->negated[j]) {
    w->upper[j] = -lower;
  } else {
    w->lower[j] = lower;
    if (lower <= -w->infinity && w->upper[j] < w->infinity) negate_column(w, j);
  }
  if (w->lower[j] != old_lower || w->upper[j] != old_upper) set_column_status(w, j, code);
}

bool simplex_patch_upper(SolverModel *model, int32_t j, double value, int32_t code) {
  SimplexWork *w = model->simplex_work;
  if (!w || j >= w->num_cols) return true;
  const double old_lower = w->lower[j], old_upper = w->upper[j];
  const double upper = work_upper(model, w, value);
  if (w->negated[j])
    w->lower[j] = -upper;
  else
    w->upper[j] = upper;
  if (w->lower[j] != old_lower || w->upper[j] != old_upper) set_column_status(w, j, code);
  return !(w->negated[j] && w->lower[j] <= -w->infinity);
}

void simplex_patch_bounds_done(SolverModel *model) {
  if (model->simplex_work) model->simplex_work->data_changed = 1;
}

void simplex_patch_rhs(SolverModel *model, int32_t i, double value) {
  SimplexWork *w = model->simplex_work;
  if (!w || i >= w->num_rows) return;
  w->rhs[i] = value;
  w->data_changed = w->rhs_changed = 1;
}

void simplex_patch_rows_done(SolverModel *model) {
  if (model->simplex_work) model->simplex_work->data_changed = model->simplex_work->rhs_changed = 1;
}

void simplex_patch_cost(SolverModel *model, int32_t j, double value) {
  SimplexWork *w = model->simplex_work;
  if (!w || j >= w->num_cols) return;
  double cost = w->obj_scale * value * w->sense;
  w->cost[j] = w->negated[j] ? -cost : cost;
  w->data_changed = 1;
}

void simplex_patch_row_type(SolverModel *model, int32_t i, char old_type, char new_type) {
  SimplexWork *w = model->simplex_work;
  if (!w || i >= w->num_rows) return;
  const int32_t v = w->num_cols + i;
  const SlackForm form = slack_form(new_type);
  w->lower[v] = form.lower_infinite ? -w->infinity : 0.0;
  w->upper[v] = form.upper_infinite ? w->infinity : 0.0;
  w->sigma[i] = form.sigma;
  if (new_type == 'G')
    set_slack_in_row_copy(w, i, -1.0);
  else if (old_type == 'G')
    set_slack_in_row_copy(w, i, 1.0);
  if (w->status[v] < 0) {
    w->status[v] = form.nonbasic;
    if (w->heading[v] < 0) w->heading[v] = form.nonbasic;
  }
  w->data_changed = w->rhs_changed = 1;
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
    .patch_bounds_done = simplex_patch_bounds_done,
    .patch_rhs = simplex_patch_rhs,
    .patch_cost = simplex_patch_cost,
    .patch_rows_done = simplex_patch_rows_done,
    .patch_row_type = simplex_patch_row_type,
};
