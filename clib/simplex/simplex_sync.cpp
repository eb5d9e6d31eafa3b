// The record-to-engine translation and back (see simplex_sync.h).
#include "simplex/simplex_sync.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "simplex/lp_interface.h"
#include "simplex/simplex_work.h"
#include "zunka.h"

namespace {

double engine_bound(const SimplexWork *w, double value) {
  if (value >= w->infinity) return kLpiInfinity;
  if (value <= -w->infinity) return -kLpiInfinity;
  return value;
}

double slack_sigma(const SimplexWork *w, int32_t i) {
  return w->vec_value[w->vec_start[w->num_cols + i]];
}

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

// The code the next run starts from: the caller's basis when one was supplied.
int32_t start_code(const SimplexWork *w, int32_t v) {
  return w->supplied_basis ? w->heading[v] : w->status[v];
}

void statuses_for_engine(const SimplexWork *w, LpiStatus *cols, LpiStatus *rows) {
  for (int32_t j = 0; j < w->num_cols; ++j) {
    int32_t code = start_code(w, j);
    double lower, upper, cost;
    simplex_engine_column(w, j, &lower, &upper, &cost);
    if (code >= 0) {
      cols[j] = LpiStatus::kBasic;
      continue;
    }
    // A negated column rests at the opposite bound of the model's variable.
    bool at_upper = (code == kWorkAtUpper) != is_negated(w, j);
    cols[j] = nonbasic_in_engine(at_upper, code == kWorkFree, lower, upper);
  }
  for (int32_t i = 0; i < w->num_rows; ++i) {
    int32_t code = start_code(w, w->num_cols + i);
    double lower, upper;
    simplex_engine_row(w, i, &lower, &upper);
    if (code >= 0) {
      rows[i] = LpiStatus::kBasic;
      continue;
    }
    // The slack at its lower bound puts the activity at the upper end when sigma is positive.
    bool slack_at_upper = code == kWorkAtUpper;
    bool at_upper = slack_at_upper != (slack_sigma(w, i) > 0);
    rows[i] = nonbasic_in_engine(at_upper, code == kWorkFree, lower, upper);
  }
}

int load_engine(SimplexWork *w) {
  const int32_t n = w->num_cols, m = w->num_rows;
  std::vector<double> col_lower(n), col_upper(n), cost(n), row_lower(m), row_upper(m), values;
  for (int32_t j = 0; j < n; ++j)
    simplex_engine_column(w, j, &col_lower[j], &col_upper[j], &cost[j]);
  for (int32_t i = 0; i < m; ++i) simplex_engine_row(w, i, &row_lower[i], &row_upper[i]);
  // The engine takes the model's orientation: negated columns' entries are turned back.
  values.assign(w->vec_value.begin(),
                w->vec_value.begin() + (n > 0 ? w->vec_start[n - 1] + w->vec_count[n - 1] : 0));
  for (int32_t k = 0; k < w->num_negated; ++k) {
    int32_t j = w->negated_list[k];
    for (int32_t e = w->vec_start[j]; e < w->vec_start[j] + w->vec_count[j]; ++e)
      values[e] = -values[e];
  }
  LpiProblem problem{m,
                     n,
                     w->vec_start.data(),
                     w->vec_count.data(),
                     w->vec_row.data(),
                     values.data(),
                     col_lower.data(),
                     col_upper.data(),
                     cost.data(),
                     row_lower.data(),
                     row_upper.data()};
  return lpi_load(w->lpi, &problem);
}

void push_changes(SimplexWork *w) {
  for (int32_t j = 0; j < w->num_cols; ++j) {
    double lower, upper, cost;
    simplex_engine_column(w, j, &lower, &upper, &cost);
    lpi_set_col_bounds(w->lpi, j, lower, upper);
    lpi_set_cost(w->lpi, j, cost);
  }
  for (int32_t i = 0; i < w->num_rows; ++i) {
    double lower, upper;
    simplex_engine_row(w, i, &lower, &upper);
    lpi_set_row_bounds(w->lpi, i, lower, upper);
  }
}

// The work's code for a variable the engine holds nonbasic.
int32_t nonbasic_in_work(const SimplexWork *w, int32_t v, LpiStatus status) {
  const double inf = w->infinity;
  const double lower = w->lower[v], upper = w->upper[v];
  if (lower == upper) return kWorkFixed;
  bool at_upper;
  if (v < w->num_cols) {
    at_upper = (status == LpiStatus::kAtUpper) != is_negated(w, v);
  } else {
    // The activity at its upper end is the slack at its lower bound when sigma is positive.
    at_upper = (status == LpiStatus::kAtLower) == (slack_sigma(w, v - w->num_cols) > 0);
  }
  if (status == LpiStatus::kFree && lower <= -inf && upper >= inf) return kWorkFree;
  if (at_upper && upper < inf) return kWorkAtUpper;
  if (lower > -inf) return kWorkAtLower;
  return upper < inf ? kWorkAtUpper : kWorkFree;
}

}  // namespace

void simplex_engine_column(const SimplexWork *w, int32_t j, double *lower, double *upper,
                           double *cost) {
  const double sign = is_negated(w, j) ? -1.0 : 1.0;
  double lo = engine_bound(w, w->lower[j]), up = engine_bound(w, w->upper[j]);
  *lower = is_negated(w, j) ? -up : lo;
  *upper = is_negated(w, j) ? -lo : up;
  *cost = sign * w->cost[j] / w->obj_scale;
}

void simplex_engine_row(const SimplexWork *w, int32_t i, double *lower, double *upper) {
  // a x = b - sigma * s.
  const int32_t v = w->num_cols + i;
  const double sigma = slack_sigma(w, i), b = w->rhs[i];
  const double s_lo = engine_bound(w, w->lower[v]), s_up = engine_bound(w, w->upper[v]);
  // The slack's bound that gives the row's lower bound, and the one that gives its upper bound.
  const double for_lower = sigma > 0 ? s_up : s_lo, for_upper = sigma > 0 ? s_lo : s_up;
  *lower = std::fabs(for_lower) >= kLpiInfinity ? -kLpiInfinity : b - sigma * for_lower;
  *upper = std::fabs(for_upper) >= kLpiInfinity ? kLpiInfinity : b - sigma * for_upper;
}

int simplex_sync_engine(SimplexWork *w) {
  if (!w->lpi) {
    int rc = lpi_create(&w->lpi);
    if (rc != 0) return rc;
  }
  if (!lpi_has_problem(w->lpi)) {
    int rc = load_engine(w);
    if (rc != 0) return rc;
  } else if (w->data_changed || w->rhs_changed) {
    push_changes(w);
  }
  std::vector<LpiStatus> cols(w->num_cols), rows(w->num_rows);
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
  w->supplied_basis = w->basis_invalid = 0;
  return 0;
}

void simplex_read_back(SimplexWork *w) {
  const int32_t n = w->num_cols, m = w->num_rows;
  std::vector<LpiStatus> cols(n), rows(m);
  lpi_get_basis(w->lpi, cols.data(), rows.data());
  auto engine_status = [&](int32_t v) { return v < n ? cols[v] : rows[v - n]; };
  for (int32_t v = 0; v < w->num_vars; ++v) {
    LpiStatus s = engine_status(v);
    w->status[v] = s == LpiStatus::kBasic ? 0 : nonbasic_in_work(w, v, s);
  }
  // Positions: the engine's pivot order when it holds a factorization, else variable order.
  if (lpi_get_basic_variables(w->lpi, w->basic.data()) == 0) {
    for (int32_t v = 0; v < w->num_vars; ++v)
      if (w->status[v] >= 0) w->status[v] = nonbasic_in_work(w, v, LpiStatus::kSuperbasic);
    w->basis_state = kWorkBasisFactored;
  } else {
    int32_t position = 0;
    for (int32_t v = 0; v < w->num_vars && position < m; ++v)
      if (w->status[v] >= 0) w->basic[position++] = v;
    while (position < m) {
      w->basic[position] = n + position;
      ++position;
    }
    w->basis_state = kWorkBasisNotFactored;
  }
  for (int32_t p = 0; p < m; ++p) w->status[w->basic[p]] = p;
  for (int32_t v = 0; v < w->num_vars; ++v) w->heading[v] = w->status[v];
}

void simplex_read_ray(SimplexWork *w, bool unbounded) {
  w->ray_entering = -1;
  w->ray_count = 0;
  if (!unbounded || lpi_get_unbounded_ray(w->lpi, w->ray_col.data()) != 0) return;
  const int32_t n = w->num_cols, m = w->num_rows;
  // The ray over every variable of the work: columns in the work's orientation, slacks from
  // a x + sigma * s = b staying satisfied.
  std::vector<double> direction(w->num_vars, 0.0);
  for (int32_t j = 0; j < n; ++j) {
    double d = is_negated(w, j) ? -w->ray_col[j] : w->ray_col[j];
    direction[j] = d;
    for (int32_t e = w->vec_start[j]; e < w->vec_start[j] + w->vec_count[j]; ++e)
      direction[n + w->vec_row[e]] -= w->vec_value[e] * d;
  }
  for (int32_t i = 0; i < m; ++i) direction[n + i] /= slack_sigma(w, i);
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
