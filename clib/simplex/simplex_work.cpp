// The simplex work record: building it from a model, releasing it, storing its solution into the
// model's continuous solution, and the small services other parts ask of it.
#include "simplex/simplex_work.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/timestamp.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "simplex/lp_interface.h"
#include "simplex/simplex_patch.h"
#include "simplex/simplex_settings.h"

namespace {

// ---- Making the record --------------------------------------------------------------------

// Sizes every array, zero-filled (the ray's arrays wait for an unbounded run, the heading for a
// supplied basis). Throws std::bad_alloc when the heap refuses.
void size_arrays(SimplexWork *w) {
  w->status.resize(w->num_vars);
  w->basic.resize(w->num_rows);
  w->negated.resize(w->num_cols);
  w->moved_cols.reserve(w->num_cols);
}

// One pass over the columns: a column is held negated when only its upper bound is finite, and
// rests nonbasic where its bounds allow; every slack is basic in its own row. A usable basis of
// the solution replaces these statuses afterwards.
void mark_columns_and_slack_basis(SimplexWork *w) {
  const double inf = w->infinity;
  for (int32_t j = 0; j < w->num_cols; ++j) {
    double lower, upper;
    simplex_model_bounds(w, j, &lower, &upper);
    const bool negated = lower <= -inf && upper < inf;
    w->negated[j] = negated ? 1 : 0;
    w->status[j] = negated ? simplex_resting_status(-upper, -lower, inf)
                           : simplex_resting_status(lower, upper, inf);
  }
  for (int32_t i = 0; i < w->num_rows; ++i) {
    w->status[w->num_cols + i] = i;
    w->basic[i] = w->num_cols + i;
  }
}

// A nonbasic code of the continuous solution's scale (-1 lower, -2 upper, -3 free, -4
// superbasic) for work variable v, fitted to the bounds the variable has.
int32_t status_from_solution(const SimplexWork *w, int32_t v, int32_t code) {
  const double inf = w->infinity;
  const bool negated = v < w->num_cols && w->negated[v];
  if (negated && (code == -1 || code == -2)) code = -3 - code;
  double lower, upper;
  simplex_var_bounds(w, v, &lower, &upper);
  if (lower == upper) return kWorkFixed;
  if (code == -1 && lower > -inf) return kWorkAtLower;
  if (code == -2 && upper < inf) return kWorkAtUpper;
  return simplex_resting_status(lower, upper, inf);
}

// Takes the basis of the model's continuous solution as the starting basis when it is usable
// (a basic optimal or loaded basis with exactly one basic variable per row).
bool install_solution_basis(SimplexWork *w, const SolverModel *model) {
  const LpSolution *sol = model->lp_solution;
  if (!sol ||
      (sol->basis_status != kSolStatusBasicOptimal && sol->basis_status != kSolStatusDataChanged))
    return false;
  if (!sol->col_basis || !sol->row_basis || sol->cols_held != w->num_cols ||
      sol->rows_held < w->num_rows)
    return false;
  int32_t basics = 0;
  for (int32_t j = 0; j < w->num_cols; ++j) basics += sol->col_basis[j] >= 0;
  for (int32_t i = 0; i < w->num_rows; ++i) basics += sol->row_basis[i] >= 0;
  if (basics != w->num_rows) return false;
  int32_t position = 0;
  for (int32_t v = 0; v < w->num_vars; ++v) {
    int32_t code = v < w->num_cols ? sol->col_basis[v] : sol->row_basis[v - w->num_cols];
    if (code >= 0) {
      w->basic[position] = v;
      w->status[v] = position++;
    } else {
      w->status[v] = status_from_solution(w, v, code);
    }
  }
  return true;
}

void fill_record(SimplexWork *w, const SolverModel *model, const SimplexSettings &settings) {
  w->model = model;
  w->infinity = settings.infinity;
  w->bound_infinity = settings.bound_infinity;
  w->obj_scale = 1.0;
  w->sense = model->obj_sense < 0 ? -1 : 1;
  w->zero_tol = settings.matrix_zero_tol;
  mark_columns_and_slack_basis(w);
  install_solution_basis(w, model);
  w->basis_state = kWorkBasisNotFactored;
  w->ray_entering = -1;
}

// ---- Storing the solution -----------------------------------------------------------------

// The continuous solution's code of work variable v (its basic position, or -1 lower, -2 upper,
// -3 free; a fixed variable reads as resting at its lower bound).
int32_t solution_code(const SimplexWork *w, int32_t v) {
  int32_t code = w->status[v];
  if (code >= 0) return code;
  if (code == kWorkFixed) return -1;
  if (v < w->num_cols && w->negated[v] && (code == kWorkAtLower || code == kWorkAtUpper))
    return -3 - code;
  return code;
}

}  // namespace

int simplex_build_work(SolverModel *model, const SimplexSettings &settings) {
  SimplexWork *w = nullptr;
  try {
    w = new SimplexWork{};
    w->num_cols = model->num_cols;
    w->num_rows = model->num_rows;
    w->num_vars = w->num_cols + w->num_rows;
    size_arrays(w);
  } catch (const std::bad_alloc &) {
    delete w;
    return ZKERR_OUT_OF_MEMORY;
  }
  fill_record(w, model, settings);
  model_attach_simplex_work(model, w, &kSimplexWorkHooks);
  return 0;
}

void simplex_free_work(SimplexWork *w) {
  if (!w) return;
  lpi_free(w->lpi);
  delete w;
}

namespace {

// Copies the model's data without its free rows into `c`, when those are at least a quarter of
// the rows or of the entries.
void make_check_copy(const SolverModel *model, SimplexWork::CheckCopy *c) {
  const int32_t n = model->num_cols, m = model->num_rows;
  c->free_row.resize(static_cast<size_t>(m));
  c->kept_rows.clear();
  c->free_rows.clear();
  for (int32_t i = 0; i < m; ++i) {
    c->free_row[i] = lp_row_is_free(model, i) ? 1 : 0;
    (c->free_row[i] ? c->free_rows : c->kept_rows).push_back(i);
  }
  int64_t entries = 0, free_entries = 0;
  for (int32_t j = 0; j < n; ++j) {
    const int32_t begin = model->col_begin[j];
    for (int32_t k = begin; k < begin + model->col_len[j]; ++k)
      free_entries += c->free_row[model->a_rows[k]];
    entries += model->col_len[j];
  }
  c->num_nz = model->num_nz;
  c->valid = true;
  c->worth = !c->free_rows.empty() &&
             (4 * c->free_rows.size() >= static_cast<size_t>(m) || 4 * free_entries >= entries);
  if (!c->worth) {
    c->begin = {};
    c->len = {};
    c->rows = {};
    c->values = {};
    c->kept_rows = {};
    c->free_rows = {};
    return;
  }
  c->begin.resize(static_cast<size_t>(n));
  c->len.resize(static_cast<size_t>(n));
  // One slot to spare: every entry is written and kept when its row has a side, since a test
  // per entry among a search's cuts, free or not, is mispredicted often enough to cost more
  // than the writes.
  const size_t kept = static_cast<size_t>(entries - free_entries);
  c->rows.resize(kept + 1);
  c->values.resize(kept + 1);
  int32_t next = 0;
  for (int32_t j = 0; j < n; ++j) {
    c->begin[j] = next;
    const int32_t begin = model->col_begin[j];
    for (int32_t k = begin; k < begin + model->col_len[j]; ++k) {
      const int32_t i = model->a_rows[k];
      c->rows[next] = i;
      c->values[next] = model->a_values[k];
      next += 1 - c->free_row[i];
    }
    c->len[j] = next - c->begin[j];
  }
  c->rows.resize(kept);
  c->values.resize(kept);
}

}  // namespace

bool simplex_check_columns(const SolverModel *model, CheckColumns *out) {
  SimplexWork *w = model->simplex_work;
  if (!w || w->num_rows != model->num_rows || w->num_cols != model->num_cols) return false;
  SimplexWork::CheckCopy &c = w->check_copy;
  if (!c.valid || c.num_nz != model->num_nz ||
      c.free_row.size() != static_cast<size_t>(model->num_rows)) {
    c.valid = false;
    try {
      make_check_copy(model, &c);
    } catch (const std::bad_alloc &) {
      c = SimplexWork::CheckCopy{};
      return false;
    }
  }
  if (!c.worth) return false;
  *out = CheckColumns{c.begin.data(),
                      c.len.data(),
                      c.rows.data(),
                      c.values.data(),
                      c.kept_rows.data(),
                      static_cast<int32_t>(c.kept_rows.size()),
                      c.free_rows.data(),
                      static_cast<int32_t>(c.free_rows.size())};
  return true;
}

void putsolution(SolverModel *model) {
  SimplexWork *w = model->simplex_work;
  LpSolution *sol = model->lp_solution;
  if (!w || !sol || !w->lpi || !lpi_has_problem(w->lpi)) return;
  const int32_t n = w->num_cols, m = w->num_rows;
  lpi_get_solution(w->lpi, sol->x, sol->slacks, sol->y, sol->dj);
  // The arrays are read through locals, so that a store into one is not taken to move the others
  // (each loop then runs on several entries at once).
  double *slacks = sol->slacks, *y = sol->y, *dj = sol->dj;
  const double *rhs = w->model->rhs;
  if (rhs) {
    for (int32_t i = 0; i < m; ++i) slacks[i] = rhs[i] - slacks[i];
  } else {
    for (int32_t i = 0; i < m; ++i) slacks[i] = 0.0 - slacks[i];
  }
  // The engine solved the minimised problem; duals and reduced costs belong to the model's sense
  // (a product by 1 changes no value).
  const int32_t sense = w->sense;
  if (sense != 1) {
    for (int32_t i = 0; i < m; ++i) y[i] *= sense;
    for (int32_t j = 0; j < n; ++j) dj[j] *= sense;
  }
  // A basic variable's code is its position.
  const int32_t *status = w->status.data();
  int32_t *row_basis = sol->row_basis, *col_basis = sol->col_basis;
  for (int32_t i = 0; i < m; ++i) {
    const int32_t code = status[n + i];
    row_basis[i] = code >= 0 ? code : solution_code(w, n + i);
  }
  for (int32_t j = 0; j < n; ++j) {
    const int32_t code = status[j];
    col_basis[j] = code >= 0 ? code : solution_code(w, j);
  }
}

void simplex_restart_clock(SolverModel *model) {
  PackedTimeStamp now = tstamp_now();
  if (model->lp_solution) model->lp_solution->start = now;
  if (model->simplex_work) model->simplex_work->start = now;
}

int advanced_basis_is_factored(SolverModel *model) {
  const SimplexWork *w = model ? model->simplex_work : nullptr;
  if (!w || w->basis_invalid || w->basis_state != kWorkBasisFactored || !w->lpi) return 0;
  return lpi_is_factored(w->lpi) ? 1 : 0;
}
