#include "mip/cuts/tableau_cut_terms.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/cut_strengthen.h"
#include "model/cut_pool.h"

namespace {

// +1 for a <= cut, -1 for a >= cut, as divbandb_drop_bound_terms reads its sense.
double drop_sign(int32_t sense) {
  return sense < 0 ? -1.0 : 1.0;
}

// Bounds at or beyond these magnitudes read as absent.
constexpr double kNoBound = 1e28;
constexpr double kInfinite = 1e30;

// Shifts column j of entry coef to its lower bound (reflecting it when it has an upper bound
// only); returns its range, or -1 when the column has no finite bound.
double shift_column(int32_t j, double *lower, const double *upper, double *x, double *coef,
                    double *rhs) {
  double upper_value = upper[j];
  if (lower[j] == 0) return upper_value;
  if (lower[j] <= -kNoBound) {
    if (!(upper[j] < kNoBound && lower[j] <= -kInfinite)) return -1;
    lower[j] = -upper[j];
    x[j] = -x[j];
    *coef = -*coef;
    upper_value = kInfinite;
  }
  *rhs -= *coef * lower[j];
  return upper_value >= kNoBound ? kInfinite : upper_value - lower[j];
}

// The slack room of model row r, or of pool cut r - m; sets *greater for a >= row.
double slack_range(const MipBnbContext *ctx, int32_t r, bool *greater) {
  const BbLpData &lp = ctx->lpdata;
  if (r >= lp.row_count) {
    const int cut = r - lp.row_count;
    char sense = 0;
    cutpool_get_cut(ctx->model, cut, nullptr, &sense, nullptr, nullptr, nullptr, nullptr, nullptr);
    *greater = sense == 'G';
    return cutpool_get_slack_bound(ctx->model, cut);
  }
  *greater = lp.row_sense[r] < 0;
  return cutgen_row_slack_width(ctx, r);
}

// The column of the variable upper bound of column j usable for moving a term to it: its index,
// or -1; *complemented for a bound by the complement of a binary, *level the bound's factor.
int32_t usable_vub_column(const MipBnbContext *ctx, const SeparationWorkspace *ws, int32_t j,
                          bool *complemented, double *level) {
  const int32_t n = ctx->lpdata.col_count;
  const int code = ws->vub_link[j];
  const bool scaled = (ws->col_marks[j] & kColMarkScaledBound) != 0;
  const double capacity = sepwork_vub_capacity(*ws, j);
  if (code <= 0 || ws->lower[j] != 0 || !(scaled || capacity < 1e8)) return -1;
  *complemented = code > n;
  const int32_t g = *complemented ? code - n - 1 : code - 1;
  if (g >= n || ws->lower[g] != 0 || !(ws->upper[g] == 1 || scaled)) return -1;
  *level = scaled ? ws->vub_coef[j] : capacity;
  return g;
}

// State of one substitution pass over a cut.
struct SmallTerms {
  const MipBnbContext *ctx;
  SeparationWorkspace *ws;
  int32_t *idx;
  double *coefs, *rhs;
  const double *x;
  double sign, tau;
};

// Moves the term of entry k (column j, coefficient a) to column g: x_j <= level * y with y = x_g
// or 1 - x_g.
void move_to_vub_column(SmallTerms *t, int32_t k, int32_t g, bool complemented, double level) {
  int *pos = t->ws->col_scratch;
  const double moved = t->coefs[k] * level;
  if (complemented) *t->rhs -= moved;
  const double g_coef = complemented ? -moved : moved;
  if (pos[g] == 0) {
    pos[t->idx[k]] = 0;
    t->idx[k] = g;
    t->coefs[k] = g_coef;
    pos[g] = k + 1;
    return;
  }
  t->coefs[k] = 0;
  t->coefs[pos[g] - 1] += g_coef;
}

// Handles the tiny coefficient of entry k; returns whether it changed.
bool substitute_term(SmallTerms *t, int32_t k) {
  const SeparationWorkspace *ws = t->ws;
  const int32_t j = t->idx[k];
  const double a = t->coefs[k], h = t->sign * a, xj = t->x[j];
  const double lo = ws->lower[j], up = ws->upper[j];
  if (h > 0) {
    if (!(lo >= -1000 && (xj - lo) * h <= t->tau)) return false;
    *t->rhs -= a * lo;
    t->coefs[k] = 0;
    return true;
  }
  bool complemented = false;
  double level = 0;
  const int32_t g = usable_vub_column(t->ctx, ws, j, &complemented, &level);
  if (g >= 0) {
    const double y = complemented ? 1 - t->x[g] : t->x[g];
    const double loss = -(y * up - xj) * h;
    if (loss <= t->tau || (std::fabs(a) < 1e-8 && loss <= 0.001)) {
      move_to_vub_column(t, k, g, complemented, level);
      return true;
    }
  }
  if (!(up <= 1000 && -h * (up - xj) <= t->tau)) return false;
  *t->rhs -= a * up;
  t->coefs[k] = 0;
  return true;
}

}  // namespace

int32_t divbandb_substitute_small_terms(const MipBnbContext *ctx, SeparationWorkspace *ws,
                                        int32_t sense, double *rhs, int32_t count, int32_t *idx,
                                        double *coefs, const double *x, double violation) {
  const int32_t n = ctx->lpdata.col_count;
  double smallest = 1e300, largest = 0;
  for (int32_t k = 0; k < count; ++k) {
    if (coefs[k] == 0) continue;
    smallest = std::min(smallest, std::fabs(coefs[k]));
    largest = std::max(largest, std::fabs(coefs[k]));
  }
  const double tiny = std::min(9.999999999999999e-6, 1e-6 * largest);
  if (!(smallest < tiny)) return 0;
  int *pos = ws->col_scratch;
  for (int32_t k = 0; k < count; ++k)
    if (idx[k] < n) pos[idx[k]] = k + 1;
  SmallTerms t{ctx, ws, idx, coefs, rhs, x, drop_sign(sense), std::min(1e-4, violation / 1000)};
  int32_t changed = 0;
  for (int32_t k = 0; k < count; ++k) {
    const double magnitude = std::fabs(coefs[k]);
    if (idx[k] < n && magnitude > 0 && magnitude < tiny && substitute_term(&t, k)) ++changed;
  }
  for (int32_t k = 0; k < count; ++k)
    if (idx[k] < n) pos[idx[k]] = 0;
  return changed;
}

int32_t divbandb_shift_to_bounds(const MipBnbContext *ctx, double *lower, const double *upper,
                                 double *x, double *ranges, double *rhs, int32_t count,
                                 const int32_t *idx, double *coefs, int32_t negate, int32_t n) {
  int32_t result = 1;
  for (int32_t k = 0; k < count; ++k) {
    double range = 0;
    if (idx[k] < n) {
      range = shift_column(idx[k], lower, upper, x, &coefs[k], rhs);
      if (range < 0) {
        range = 0;
        result = 0;
      }
    } else {
      bool greater = false;
      range = slack_range(ctx, idx[k] - n, &greater);
      if (negate && greater) coefs[k] = -coefs[k];
    }
    if (ranges) ranges[k] = range;
  }
  return result;
}

void divbandb_cut_efficacy(int32_t count, int32_t sense, const double *coefs, double rhs,
                           const double *x, const double *lower, const double *upper,
                           const int32_t *idx, double *result) {
  const double sign = sense > 0 ? 1.0 : -1.0;
  double scale = 1e-6, activity = 0;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t j = idx[k];
    const double a = coefs[k];
    activity += a * x[j];
    const double toward = sign * a;
    const bool can_move = (toward > 0 && x[j] > lower[j]) || (toward < 0 && x[j] < upper[j]);
    if (can_move) scale = std::max(scale, std::fabs(a));
  }
  double value = activity - rhs;
  if (scale > 1e-6) value /= scale;
  *result = sense > 0 ? value : -value;
}

void divbandb_drop_bound_terms(const MipBnbContext *ctx, int32_t sense, double *rhs, int32_t count,
                               const int32_t *idx, double *coefs, const double *x,
                               const double *lower, const double *upper,
                               const double *reduced_costs) {
  const double sign = drop_sign(sense);
  const int32_t ncols = ctx->lpdata.col_count;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t j = idx[k];
    const double a = coefs[k];
    if (j >= ncols || a == 0) continue;
    const double toward = sign * a;
    if (toward > 0 && x[j] == 0 && lower[j] == 0 && (!reduced_costs || reduced_costs[j] <= 1e-6)) {
      coefs[k] = 0;
    } else if (toward < 0 && x[j] == 1 && upper[j] == 1 &&
               (!reduced_costs || reduced_costs[j] >= -1e-6)) {
      *rhs -= a;
      coefs[k] = 0;
    }
  }
}
