// The model the start-point procedure works on (see nlp_start_point_work.h).
//
// The copy comes from model_copy_whole. A model loaded as arrays is copied entry for entry; one
// loaded as instruction lists is rebuilt from its lists, which puts its entries where the first
// load put them, and given the entries changed since. Either way the copy is used only when every column holds the same rows in the
// same order, with the same nonlinear entries: the procedure's linear programs then see the same
// matrix, and a nonlinear entry has the same place in both models. The values are then taken from
// the caller's model as they stand now (a coefficient at a nonlinear position holds the last
// linearization, not what the lists give).
#include "dispatch/nlp_start_point_work.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "dispatch/model_copy.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/start_point.h"
#include "zunka.h"

namespace {

int nonlinear_count(const SolverModel *model, int j) {
  return model->nlp_col_len ? model->nlp_col_len[j] : 0;
}

// The matrix slot of the k-th nonlinear entry of column j.
int nonlinear_slot(const SolverModel *model, int j, int k) {
  return model->col_begin[j] + model->nlp_slot_pos[model->nlp_col_begin[j] + k];
}

int objective_count(const SolverModel *model) {
  return model->nlp_obj_cols ? model->nlp_obj_nz : 0;
}

bool same_column(const SolverModel *a, const SolverModel *b, int j) {
  const int len = a->col_len[j];
  if (len != b->col_len[j] || nonlinear_count(a, j) != nonlinear_count(b, j)) return false;
  const int *rows_a = a->a_rows + a->col_begin[j], *rows_b = b->a_rows + b->col_begin[j];
  if (!std::equal(rows_a, rows_a + len, rows_b)) return false;
  for (int k = 0; k < nonlinear_count(a, j); ++k)
    if (nonlinear_slot(a, j, k) - a->col_begin[j] != nonlinear_slot(b, j, k) - b->col_begin[j])
      return false;
  return true;
}

// Whether b holds a's rows, columns and nonlinear entries in the same places.
bool same_places(const SolverModel *a, const SolverModel *b) {
  const int n = a->num_cols, m = a->num_rows;
  if (n != b->num_cols || m != b->num_rows || a->obj_sense != b->obj_sense ||
      a->qc_nz != b->qc_nz || objective_count(a) != objective_count(b))
    return false;
  if (m > 0 && !std::equal(a->con_types, a->con_types + m, b->con_types)) return false;
  for (int j = 0; j < n; ++j)
    if (!same_column(a, b, j)) return false;
  const int k = objective_count(a);
  return k == 0 || std::equal(a->nlp_obj_cols, a->nlp_obj_cols + k, b->nlp_obj_cols);
}

// The values of `from` as they stand, into `to` (same places), with `start` as its start point.
int take_values(const SolverModel *from, SolverModel *to, const double *start) {
  const int n = from->num_cols, m = from->num_rows;
  if (n > 0) {
    std::copy(from->obj_coef, from->obj_coef + n, to->obj_coef);
    std::copy(from->lower, from->lower + n, to->lower);
    std::copy(from->upper, from->upper + n, to->upper);
  }
  if (m > 0) std::copy(from->rhs, from->rhs + m, to->rhs);
  for (int j = 0; j < n; ++j) {
    const double *values = from->a_values + from->col_begin[j];
    std::copy(values, values + from->col_len[j], to->a_values + to->col_begin[j]);
  }
  to->obj_const = from->obj_const;
  if (from->time_limit && to->time_limit) *to->time_limit = *from->time_limit;
  to->callback_query_mode = from->callback_query_mode;
  to->last_callback_stamp = from->last_callback_stamp;
  to->last_callback_mono_ms = from->last_callback_mono_ms;
  if (!start) return load_start_point(to, nullptr);
  std::vector<double> point(start, start + n);
  return load_start_point(to, point.data());
}

}  // namespace

StartPointWork::~StartPointWork() {
  if (copy_) model_copy_discard(&copy_);
}

int StartPointWork::open(const double *start) {
  if (caller_->parent_model) return 0;
  int error = 0;
  SolverModel *copy = model_copy_whole(caller_, &error);
  // A model the copy routines cannot rebuild is worked on in place, as the procedure always could.
  if (!copy) return error == ZKERR_OUT_OF_MEMORY ? error : 0;
  if (!same_places(caller_, copy)) {
    model_copy_discard(&copy);
    return 0;
  }
  int rc = take_values(caller_, copy, start);
  if (rc == 0) rc = model_alloc_lpsolution(copy);
  if (rc != 0) {
    model_copy_discard(&copy);
    return rc;
  }
  copy->parent_model = caller_;
  // The copy solves in the caller's place: the user's routines get the caller's handle.
  copy->hands_parent_handle = 1;
  // The copy carries on from the caller's solution: the solve's start stamp, the counters and
  // the start values the procedure reads.
  std::swap(*caller_->lp_solution, *copy->lp_solution);
  copy_ = copy;
  return 0;
}

void StartPointWork::hand_back() {
  if (!copy_) return;
  SolverModel *from = copy_;
  SolverModel *to = caller_;
  // The copy's columns past the caller's are elastic columns that could not be deleted.
  for (int j = 0; j < to->num_cols && j < from->num_cols; ++j)
    for (int k = 0; k < nonlinear_count(to, j); ++k)
      to->a_values[nonlinear_slot(to, j, k)] = from->a_values[nonlinear_slot(from, j, k)];
  for (int t = 0; t < objective_count(to); ++t) {
    const int j = to->nlp_obj_cols[t];
    to->obj_coef[j] = from->obj_coef[j];
  }
  if (from->lp_solution) std::swap(*to->lp_solution, *from->lp_solution);
  model_copy_discard(&copy_);
}
