// The record-to-engine translation and back (see simplex_sync.h).
#include "simplex/simplex_sync.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/nlp_code.h"
#include "simplex/lp_interface.h"
#include "simplex/simplex_work.h"
#include "zunka.h"

namespace {

bool is_negated(const SimplexWork *w, int32_t j) {
  return w->negated[j] != 0;
}

// An engine status for a nonbasic variable resting at `at_upper` (else at its lower bound), fitted
// to the bounds it has in the engine.
LpiStatus nonbasic_in_engine(bool at_upper, bool free_code, double lower, double upper) {
  const bool has_lower = lower > -kLpiInfinity, has_upper = upper < kLpiInfinity;
  if (has_lower && has_upper && lower == upper) return LpiStatus::kFixed;
  if (free_code && !has_lower && !has_upper) return LpiStatus::kFree;
  if (at_upper)
    return has_upper ? LpiStatus::kAtUpper : has_lower ? LpiStatus::kAtLower : LpiStatus::kFree;
  return has_lower ? LpiStatus::kAtLower : has_upper ? LpiStatus::kAtUpper : LpiStatus::kFree;
}

// The codes the next run starts from: the caller's basis when one was supplied.
const int32_t *start_codes(const SimplexWork *w) {
  return w->supplied_basis ? w->heading.data() : w->status.data();
}

void statuses_for_engine(const SimplexWork *w, LpiStatus *cols, LpiStatus *rows) {
  const int32_t *start = start_codes(w);
  for (int32_t j = 0; j < w->num_cols; ++j) {
    int32_t code = start[j];
    if (code >= 0) {
      cols[j] = LpiStatus::kBasic;
      continue;
    }
    double lower, upper, cost;
    simplex_engine_column(w, j, &lower, &upper, &cost);
    // A negated column rests at the opposite bound of the model's variable.
    bool at_upper = (code == kWorkAtUpper) != is_negated(w, j);
    cols[j] = nonbasic_in_engine(at_upper, code == kWorkFree, lower, upper);
  }
  for (int32_t i = 0; i < w->num_rows; ++i) {
    int32_t code = start[w->num_cols + i];
    if (code >= 0) {
      rows[i] = LpiStatus::kBasic;
      continue;
    }
    double lower, upper;
    simplex_engine_row(w, i, &lower, &upper);
    // The slack at its lower bound puts the activity at the upper end when sigma is positive.
    bool slack_at_upper = code == kWorkAtUpper;
    bool at_upper = slack_at_upper != (simplex_sigma(w, i) > 0);
    rows[i] = nonbasic_in_engine(at_upper, code == kWorkFree, lower, upper);
  }
}

// The model's matrix as the engine takes it: the model's own arrays, unless entries at or below
// the record's zero tolerance must be left out (then a compact copy without them).
struct EngineMatrix {
  std::vector<int32_t> start, count, row;
  std::vector<double> value;
};

// Each column is read whole, without a test per entry, so that the compare runs on several
// entries at once: a search loads its relaxation thousands of times, with the cut rows' dense
// entries in the matrix.
bool has_dropped_entries(const SimplexWork *w, const SolverModel *model) {
  const double tolerance = w->zero_tol;
  for (int32_t j = 0; j < model->num_cols; ++j) {
    const double *a = model->a_values + model->col_begin[j];
    bool small = false;
    for (int32_t k = 0; k < model->col_len[j]; ++k) small |= std::fabs(a[k]) <= tolerance;
    if (small) return true;
  }
  return false;
}

void compact_matrix(const SimplexWork *w, const SolverModel *model, EngineMatrix *out) {
  const int32_t n = w->num_cols;
  out->start.resize(static_cast<size_t>(n) + 1);
  out->count.resize(n);
  for (int32_t j = 0; j < n; ++j) {
    out->start[j] = static_cast<int32_t>(out->row.size());
    simplex_for_column(w, model, j, [&](int32_t i, double a) {
      out->row.push_back(i);
      out->value.push_back(a);
    });
    out->count[j] = static_cast<int32_t>(out->row.size()) - out->start[j];
  }
  out->start[n] = static_cast<int32_t>(out->row.size());
}

// Whether the engine may read the model's matrix in place. The record is released before any
// change of a coefficient, and the model's storage is released with the record before it moves;
// only the nonlinear routes write derivatives into the matrix without that, so their models keep
// the engine's own copy.
bool lends_matrix(const SolverModel *model) {
  return model->nlp_nz == 0 && model->nlp_obj_nz == 0 && !model_has_nonlinear_code(model);
}

// A search solves the model again and again with a few bounds or rows changed between runs: a
// branch-and-bound's relaxations and the global optimizer's relaxation models.
bool is_re_solved(const SolverModel *model) {
  return model->search_relaxation != 0 || model->mip_active != 0 || model->relax_active != 0;
}

void push_column(SimplexWork *w, int32_t j) {
  double lower, upper, cost;
  simplex_engine_column(w, j, &lower, &upper, &cost);
  lpi_set_col_bounds(w->lpi, j, lower, upper);
  lpi_set_cost(w->lpi, j, cost);
}

// Every column after a cost change, else only those whose bounds moved: a search moves a few
// bounds between runs of a model with thousands of columns.
void push_columns(SimplexWork *w) {
  if (w->data_changed) {
    for (int32_t j = 0; j < w->num_cols; ++j) push_column(w, j);
    return;
  }
  for (int32_t j : w->moved_cols) push_column(w, j);
}

void push_rows(SimplexWork *w) {
  for (int32_t i = 0; i < w->num_rows; ++i) {
    double lower, upper;
    simplex_engine_row(w, i, &lower, &upper);
    lpi_set_row_bounds(w->lpi, i, lower, upper);
  }
}

void engine_column_of(const void *data, int32_t j, double *lower, double *upper, double *cost) {
  simplex_engine_column(static_cast<const SimplexWork *>(data), j, lower, upper, cost);
}

void engine_row_of(const void *data, int32_t i, double *lower, double *upper) {
  simplex_engine_row(static_cast<const SimplexWork *>(data), i, lower, upper);
}

// Loads the problem without bounds and costs, which the fill then writes into the engine's own
// arrays: no temporary copies of them beside the engine's.
int load_engine(SimplexWork *w, const SolverModel *model) {
  LpiProblem problem{w->num_rows,
                     w->num_cols,
                     model->col_begin,
                     model->col_len,
                     model->a_rows,
                     model->a_values,
                     nullptr,
                     nullptr,
                     nullptr,
                     nullptr,
                     nullptr,
                     lends_matrix(model),
                     is_re_solved(model)};
  EngineMatrix compact;
  if (has_dropped_entries(w, model)) {
    problem.lend_matrix = false;
    compact_matrix(w, model, &compact);
    problem.col_start = compact.start.data();
    problem.col_count = compact.count.data();
    problem.row_index = compact.row.data();
    problem.value = compact.value.data();
  }
  int rc = lpi_load(w->lpi, &problem);
  if (rc == 0) lpi_fill(w->lpi, engine_column_of, engine_row_of, w);
  return rc;
}

// The work's code for a variable the engine holds nonbasic.
int32_t nonbasic_in_work(const SimplexWork *w, int32_t v, LpiStatus status) {
  const double inf = w->infinity;
  double lower, upper;
  simplex_var_bounds(w, v, &lower, &upper);
  if (lower == upper) return kWorkFixed;
  bool at_upper;
  if (v < w->num_cols) {
    at_upper = (status == LpiStatus::kAtUpper) != is_negated(w, v);
  } else {
    // The activity at its upper end is the slack at its lower bound when sigma is positive.
    at_upper = (status == LpiStatus::kAtLower) == (simplex_sigma(w, v - w->num_cols) > 0);
  }
  if (status == LpiStatus::kFree && lower <= -inf && upper >= inf) return kWorkFree;
  if (at_upper && upper < inf) return kWorkAtUpper;
  if (lower > -inf) return kWorkAtLower;
  return upper < inf ? kWorkAtUpper : kWorkFree;
}

}  // namespace

void simplex_engine_row(const SimplexWork *w, int32_t i, double *lower, double *upper) {
  // a x = b - sigma * s.
  const double sigma = simplex_sigma(w, i), b = simplex_rhs(w, i);
  double s_lo, s_up;
  simplex_var_bounds(w, w->num_cols + i, &s_lo, &s_up);
  s_lo = simplex_engine_bound(w, s_lo);
  s_up = simplex_engine_bound(w, s_up);
  // The slack's bound that gives the row's lower bound, and the one that gives its upper bound.
  const double for_lower = sigma > 0 ? s_up : s_lo, for_upper = sigma > 0 ? s_lo : s_up;
  *lower = std::fabs(for_lower) >= kLpiInfinity ? -kLpiInfinity : b - sigma * for_lower;
  *upper = std::fabs(for_upper) >= kLpiInfinity ? kLpiInfinity : b - sigma * for_upper;
}

int simplex_sync_engine(SimplexWork *w, const SolverModel *model) {
  if (!w->lpi) {
    int rc = lpi_create(&w->lpi);
    if (rc != 0) return rc;
  }
  if (!lpi_has_problem(w->lpi)) {
    int rc = load_engine(w, model);
    if (rc != 0) return rc;
  } else {
    // A change of a row (right-hand side or type) raises rhs_changed, a cost change
    // data_changed and a bound change lists its column: the searches change bounds between most
    // runs, rows seldom.
    push_columns(w);
    if (w->rhs_changed) push_rows(w);
  }
  std::vector<LpiStatus> &cols = w->engine_col_status, &rows = w->engine_row_status;
  cols.resize(w->num_cols);
  rows.resize(w->num_rows);
  if (w->basis_invalid) {
    // A refused basis: start again from the slacks.
    for (int32_t j = 0; j < w->num_cols; ++j) {
      double lower, upper, cost;
      simplex_engine_column(w, j, &lower, &upper, &cost);
      cols[j] = nonbasic_in_engine(false, true, lower, upper);
    }
    std::fill(rows.begin(), rows.end(), LpiStatus::kBasic);
  } else {
    statuses_for_engine(w, cols.data(), rows.data());
  }
  lpi_set_basis(w->lpi, cols.data(), rows.data());
  w->data_changed = w->rhs_changed = 0;
  w->moved_cols.clear();
  w->supplied_basis = w->basis_invalid = 0;
  std::vector<int32_t>().swap(w->heading);  // the supplied basis is the engine's now
  return 0;
}

void simplex_read_back(SimplexWork *w) {
  const int32_t n = w->num_cols, m = w->num_rows;
  std::vector<LpiStatus> &cols = w->engine_col_status, &rows = w->engine_row_status;
  cols.resize(n);
  rows.resize(m);
  lpi_get_basis(w->lpi, cols.data(), rows.data());
  // A basic variable waits for its position under a code that is none (positions lie below m).
  const int32_t unplaced = w->num_vars;
  int32_t waiting = 0;  // variables the engine calls basic
  const auto take = [&](int32_t v, LpiStatus s) {
    if (s == LpiStatus::kBasic) {
      w->status[v] = unplaced;
      ++waiting;
    } else {
      w->status[v] = nonbasic_in_work(w, v, s);
    }
  };
  for (int32_t j = 0; j < n; ++j) take(j, cols[j]);
  for (int32_t i = 0; i < m; ++i) take(n + i, rows[i]);
  // Positions: the engine's pivot order when it holds a factorization, else variable order.
  if (lpi_get_basic_variables(w->lpi, w->basic.data()) == 0) {
    w->basis_state = kWorkBasisFactored;
  } else {
    int32_t position = 0;
    for (int32_t v = 0; v < w->num_vars && position < m; ++v)
      if (w->status[v] == unplaced) w->basic[position++] = v;
    while (position < m) {
      w->basic[position] = n + position;
      ++position;
    }
    w->basis_state = kWorkBasisNotFactored;
  }
  for (int32_t p = 0; p < m; ++p) {
    int32_t &code = w->status[w->basic[p]];
    if (code == unplaced) --waiting;
    code = p;
  }
  if (waiting == 0) return;  // every basic variable holds a position, as after nearly every run
  // A variable the engine calls basic that holds no position rests where it is.
  for (int32_t v = 0; v < w->num_vars; ++v)
    if (w->status[v] == unplaced) w->status[v] = nonbasic_in_work(w, v, LpiStatus::kSuperbasic);
}

void simplex_read_ray(SimplexWork *w, const SolverModel *model, bool unbounded) {
  w->ray_entering = -1;
  w->ray_count = 0;
  if (!unbounded) return;
  const int32_t n = w->num_cols, m = w->num_rows;
  w->ray_col.resize(n);
  if (lpi_get_unbounded_ray(w->lpi, w->ray_col.data()) != 0) return;
  w->ray_pos.resize(m);
  w->ray_value.resize(m);
  // The ray over every variable of the work: columns in the work's orientation, slacks from
  // a x + sigma * s = b staying satisfied.
  std::vector<double> direction(w->num_vars, 0.0);
  for (int32_t j = 0; j < n; ++j) {
    direction[j] = is_negated(w, j) ? -w->ray_col[j] : w->ray_col[j];
    simplex_for_column(w, model, j,
                       [&](int32_t i, double a) { direction[n + i] -= a * w->ray_col[j]; });
  }
  for (int32_t i = 0; i < m; ++i) direction[n + i] /= simplex_sigma(w, i);
  double largest = 0.0;
  for (int32_t v = 0; v < w->num_vars; ++v) {
    if (w->status[v] < 0 && std::fabs(direction[v]) > largest) {
      largest = std::fabs(direction[v]);
      w->ray_entering = v;
    }
  }
  if (w->ray_entering < 0) return;
  for (int32_t j = 0; j < n; ++j) w->ray_col[j] /= largest;
  for (int32_t p = 0; p < m; ++p) {
    double d = direction[w->basic[p]] / largest;
    if (std::fabs(d) <= 1e-12) continue;
    w->ray_pos[w->ray_count] = p;
    w->ray_value[w->ray_count++] = d;
  }
}
