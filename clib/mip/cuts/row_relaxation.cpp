// The relaxation of aggregated rows and the violation score of candidate cuts.
#include "mip/cuts/row_relaxation.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/cuts/rounding_cut_measures.h"
#include "model/cut_pool.h"

namespace {

// Bounds, slack widths and term ranges at or beyond this count as unbounded.
constexpr double kRelaxHuge = 1e8;
constexpr double kRelaxInfinity = 1e30;
// A tightened coefficient must move by more than this share of (|c| + 1).
constexpr double kChangeShare = 1e-4;
// Coefficients at or below this take no part in the score; the score's smallest divisor.
constexpr double kScoreNegligible = 1e-10;
constexpr double kScoreFloor = 1e-6;

// The row as the relaxation sees it: the context, the bounds and the point, the entries.
struct RelaxRow {
  MipBnbContext *ctx;
  const double *lower, *upper, *x, *slacks;
  int e;
  double D;
  const int *cols;
  double *coefs;
  int *col_state;
  int mode;
  double tol;
  int n, m;
};

bool is_marked_removed(const RelaxRow &row, int j) {
  return row.col_state && row.col_state[j] < 0;
}

void mark_removed(const RelaxRow &row, int j) {
  if (row.col_state) row.col_state[j] = -row.n - 2;
}

bool is_integer(const RelaxRow &row, int j) {
  const std::vector<int> &map = row.ctx->ipdata.int_map;
  return j < static_cast<int>(map.size()) && map[j] >= 0;
}

bool is_implied_integer(const RelaxRow &row, int j) {
  const std::vector<int> &flags = row.ctx->lpdata.col_flags;
  return j < static_cast<int>(flags.size()) && (flags[j] & kRoundingColIntegerLike);
}

// Whether column j moves from either bound in whole units: an integer column, or an
// integral-valued one with whole bounds.
bool moves_in_whole_steps(const RelaxRow &row, int j) {
  return is_integer(row, j) ||
         cut_integral_valued_usable(row.ctx->lpdata.col_flags, j, row.lower[j], row.upper[j],
                                    row.ctx->settings.zero_tol);
}

double slack_value(const double *slacks, int q) {
  return slacks ? std::fabs(slacks[q]) : 0.0;
}

// The width of model row q's slack: 0 for an equation or a tight row.
double slack_width(const MipBnbContext *ctx, int q) {
  const BbLpData &lp = ctx->lpdata;
  if (lp.row_sense[q] == kSenseEqual || (lp.row_flags[q] & kRowTight)) return 0;
  const std::vector<double> &cap = ctx->structure.row_slack_cap;
  return q < static_cast<int>(cap.size()) ? cap[q] : kRelaxInfinity;
}

// Whether the mode lets a term at value `distance` from its lower end go.
bool mode_allows(const RelaxRow &row, double distance) {
  return row.mode == 0 || (row.mode == 2 && distance < row.tol);
}

bool is_positive(const RelaxRow &row, double c) {
  return row.D * c > 0;
}

// Negates the stored coefficients of the slacks of rows with a negative sense (on entry and on
// exit), over the first `count` entries.
void flip_greater_slacks(const RelaxRow &row, int count) {
  for (int k = 0; k < count; ++k) {
    const int j = row.cols[k];
    if (j >= row.n && j < row.n + row.m && row.ctx->lpdata.row_sense[j - row.n] < 0)
      row.coefs[k] = -row.coefs[k];
  }
}

// Pass 1: *R becomes the right-hand side less the row's largest activity in its direction;
// unbounded terms that only add to the row are dropped. False to give up; *seen is the number
// of entries whose slack sign was turned.
bool bound_activity(const RelaxRow &row, double *r, double *R, int *removed, int *seen) {
  *R = *r;
  for (int k = 0; k < row.e; ++k) {
    const int j = row.cols[k];
    if (j >= row.n + row.m) return false;
    *seen = k + 1;
    if (j >= row.n) {
      const int q = j - row.n;
      if (row.ctx->lpdata.row_sense[q] < 0) row.coefs[k] = -row.coefs[k];
      const double c = row.coefs[k];
      if (c == 0 || !is_positive(row, c)) continue;
      const double u = slack_width(row.ctx, q);
      if (u >= kRelaxHuge) {
        if (!mode_allows(row, slack_value(row.slacks, q))) return false;
        row.coefs[k] = 0;
        *removed += 1;
      } else {
        *R -= c * u;
      }
      continue;
    }
    const double c = row.coefs[k];
    if (c == 0 || is_marked_removed(row, j)) continue;
    const double l = row.lower[j], u = row.upper[j];
    if (l > -kRelaxInfinity) *R -= c * l;
    if (is_positive(row, c)) {
      if (u >= kRelaxHuge) {
        const bool droppable = !is_integer(row, j) && !is_implied_integer(row, j) && l >= 0 &&
                               mode_allows(row, std::fabs(row.x[j] - l));
        if (!droppable) return false;
        *r -= c * l;
        row.coefs[k] = 0;
        mark_removed(row, j);
        *removed += 1;
      } else {
        *R -= l <= -kRelaxInfinity ? c * u : c * (u - l);
      }
    } else if (l <= -kRelaxInfinity) {
      return false;
    }
  }
  return true;
}

// Pass 2: terms that only add to the row and stand near their lower end go to the right-hand
// side at that end.
void drop_lower_end_terms(const RelaxRow &row, double *r, double *R, int *removed) {
  const double zero_tol = row.ctx->settings.zero_tol;
  for (int k = 0; k < row.e; ++k) {
    const int j = row.cols[k];
    const double c = row.coefs[k];
    if (c == 0) continue;
    if (j >= row.n) {
      const int q = j - row.n;
      if (is_positive(row, c) && mode_allows(row, slack_value(row.slacks, q))) {
        *R += c * slack_width(row.ctx, q);
        row.coefs[k] = 0;
        *removed += 1;
      }
      continue;
    }
    if (is_marked_removed(row, j) || !(std::fabs(c) > zero_tol)) continue;
    const double l = row.lower[j], u = row.upper[j];
    if (l == u) continue;
    const bool continuous = !is_integer(row, j) && !is_implied_integer(row, j);
    if (!is_positive(row, c) || l < 0 || !mode_allows(row, std::fabs(row.x[j] - l)) ||
        !(std::fabs((u - l) * c) < kRelaxHuge))
      continue;
    *r -= c * l;
    *R += (u - l) * c;
    row.coefs[k] = 0;
    if (continuous) {
      mark_removed(row, j);
      *removed += 1;
    }
  }
}

// The new value of a term whose coefficient in the row's direction is `value`, against the
// room M: 0 when the room is nearly 0, the room when it is clearly negative, else unchanged.
double tightened_value(const MipBnbContext *ctx, double M, double value) {
  if (M > -ctx->settings.zero_tol) return 0;
  if (M <= -ctx->cuts.bound_round_tol) return M;
  return value;
}

bool moves_enough(double c, double c_new) {
  return std::fabs(c_new - c) > (std::fabs(c) + 1) * kChangeShare;
}

// Pass 3: integer coefficients tightened against the room the largest activity leaves.
int tighten_integer_coefs(const RelaxRow &row, double *r, double *R) {
  const double zero_tol = row.ctx->settings.zero_tol;
  int changes = 0;
  for (int k = 0; k < row.e; ++k) {
    const int j = row.cols[k];
    double c = row.coefs[k];
    if (j >= row.n || c == 0) continue;
    if (!moves_in_whole_steps(row, j)) continue;
    const double l = row.lower[j], u = row.upper[j];
    if (!(std::fabs(c) > zero_tol) || l == u || !(l > -kRelaxInfinity) || is_marked_removed(row, j))
      continue;
    const double D = row.D;
    const double L = D * c;
    const double N = D * *R;
    if (L < 0 && -L > -N && N <= 0 && N > -kRelaxHuge) {
      const double c_new = D * tightened_value(row.ctx, N, L);
      if (moves_enough(c, c_new)) {
        if (l != 0) *r += l * (c_new - c);
        row.coefs[k] = c = c_new;
        ++changes;
      }
    }
    const double M = D * *R;
    if (u < kRelaxInfinity && D * c > 0 && D * c > -M && M < 0 && M > -kRelaxHuge) {
      const double c_new = -D * tightened_value(row.ctx, M, -D * c);
      if (moves_enough(c, c_new)) {
        const double S = (u - l) * (c - c_new);
        *R -= S;
        *r -= S;
        if (l != 0) *r -= (c - c_new) * l;
        row.coefs[k] = c_new;
        ++changes;
      }
    }
  }
  return changes;
}

}  // namespace

int divbandb_relax_tighten_row(MipBnbContext *ctx, const double *lower, const double *upper,
                               const double *x, const double *slacks, int e, double D,
                               const int *cols, double *coefs, double *rhs, int *col_state,
                               int *removed, int mode, double tol) {
  const RelaxRow row{ctx,
                     lower,
                     upper,
                     x,
                     slacks,
                     e,
                     D,
                     cols,
                     coefs,
                     col_state,
                     mode,
                     tol,
                     ctx->lpdata.col_count,
                     ctx->lpdata.row_count};
  *removed = 0;
  double R = 0;
  int seen = 0;
  if (!bound_activity(row, rhs, &R, removed, &seen)) {
    flip_greater_slacks(row, seen);
    return 0;
  }
  drop_lower_end_terms(row, rhs, &R, removed);
  const int changes = tighten_integer_coefs(row, rhs, &R);
  flip_greater_slacks(row, e);
  return changes + *removed;
}

namespace {

// Whether slack entry j (j >= n) belongs to a row or pool cut of sense >=.
bool is_greater_slack(MipBnbContext *ctx, int j) {
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  if (j < n + m) return ctx->lpdata.row_sense[j - n] < 0;
  const int k = j - n - m;
  char sense = 'L';
  cutpool_get_senses(ctx->model, 1, &k, &sense);
  return sense == 'G';
}

// The score of divbandb_cut_violation; with stored_signs a >= row's slack coefficient is read
// with its sign turned, as the weight of the slack's value.
double cut_violation(int e, int sense, const double *coefs, double rhs, const double *x,
                     const double *slacks, const double *lower, const double *upper,
                     const int *cols, int normalize, int shift, bool stored_signs,
                     MipBnbContext *ctx) {
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  const double t = sense < 0 ? -1.0 : 1.0;
  double act = -rhs, dmax = kScoreFloor, smax = kScoreFloor;
  int slack_entries = 0;
  for (int k = 0; k < e; ++k) {
    const int j = cols[k];
    const double a = stored_signs && j >= n && is_greater_slack(ctx, j) ? -coefs[k] : coefs[k];
    if (!(std::fabs(a) > kScoreNegligible)) continue;
    double v = 0, floor = 0, ceiling = kRelaxInfinity;
    if (j < n) {
      v = shift ? x[j] - lower[j] : x[j];
      floor = shift ? 0 : lower[j];
      ceiling = shift ? upper[j] - lower[j] : upper[j];
    } else {
      const double weight = j < n + m ? ctx->structure.row_max_coef[j - n]
                                      : cutpool_get_max_coef(ctx->model, j - n - m);
      v = slack_value(slacks, j - n);
      smax = std::max(smax, weight * std::fabs(a));
      ++slack_entries;
    }
    act += a * v;
    if ((t * a > 0 && v > floor) || (t * a < 0 && v < ceiling)) dmax = std::max(dmax, std::fabs(a));
  }
  if (normalize) {
    const double scale = slack_entries > 1 ? std::max(dmax, smax) : dmax;
    if (scale > kScoreFloor) act /= scale;
  }
  return sense > 0 ? act : -act;
}

}  // namespace

void divbandb_cut_violation(int e, int sense, const double *coefs, double rhs, const double *x,
                            const double *slacks, const double *lower, const double *upper,
                            const int *cols, double *score, int normalize, int shift,
                            MipBnbContext *ctx) {
  *score = cut_violation(e, sense, coefs, rhs, x, slacks, lower, upper, cols, normalize, shift,
                         false, ctx);
}

void divbandb_stored_cut_violation(int e, int sense, const double *coefs, double rhs,
                                   const double *x, const double *slacks, const double *lower,
                                   const double *upper, const int *cols, double *score,
                                   int normalize, int shift, MipBnbContext *ctx) {
  *score = cut_violation(e, sense, coefs, rhs, x, slacks, lower, upper, cols, normalize, shift,
                         true, ctx);
}
