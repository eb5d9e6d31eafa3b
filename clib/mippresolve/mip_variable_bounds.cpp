// The variable-bound pass (mippresolve/mip_variable_bounds.h).
#include "mippresolve/mip_variable_bounds.h"

#include <algorithm>
#include <cmath>

#include "mippresolve/mip_bound_row_aggregation.h"
#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_pass_loop.h"
#include "mippresolve/mip_records.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "mippresolve/mip_space_requests.h"
#include "presolve/presolve_matrix.h"

namespace {

constexpr double kIntTol = 1e-6;       // how close to the next whole number a bound rounds up
constexpr double kLargestValue = 2e9;  // int bounds cannot hold a value beyond
constexpr int kFixedLinkTag = 102;     // names the removal of a link's fixed integer
constexpr int kRoomRetries = 3;        // sweeps after the first that made room for merges
constexpr double kImpliedLimit = 1e6;  // implied bounds of unbounded columns beyond are not set

// A row with exactly two live entries: P's coefficient t and its partner x with coefficient q.
struct TwoColumnRow {
  int row = -1;
  int partner = -1;
  double t = 0, q = 0;
};

struct Pass {
  MipPresolveContext *ctx;
  PresolveStack *stack;
  PresolveCounters *counters;
  const MipPresolveTolerances &tol;
  double zero_tol, feas_tol;
  std::vector<uint8_t> &done;
  MipForcingPairWork *pairs;  // null: no forcing pairs
  MipVariableBoundWork *work;
  MipVariableBoundOptions options;
};

bool usable_row(const Pass &s, int i) {
  const BbLpData *lp = s.ctx->lp;
  return !mippresl_row_deleted(lp, i) && !mippresl_row_excluded(lp, i) && !s.done[i];
}

// Fills *out when row i holds column P and exactly one other live column.
bool two_column_row(const MipPresolveContext *ctx, int i, int P, TwoColumnRow *out) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  int live = 0;
  TwoColumnRow r;
  r.row = i;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[k] < 0) continue;
    if (++live > 2) return false;
    if (k == P) {
      r.t = rw->value[p];
    } else {
      r.partner = k;
      r.q = rw->value[p];
    }
  }
  if (live != 2 || r.partner < 0 || r.t == 0.0) return false;
  *out = r;
  return true;
}

double row_coefficient(const MipPresolveContext *ctx, int i, int j) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (rw->index[p] == j) return rw->value[p];
  return 0;
}

// The least and greatest activity of row i over its live columns other than a and b; a side
// with an infinite contribution is not finite.
struct Activity {
  double lo = 0, up = 0;
  bool lo_finite = true, up_finite = true;
};

Activity activity_without(const MipPresolveContext *ctx, int i, int a, int b) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  Activity act;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    const double v = rw->value[p];
    if (k == a || k == b || v == 0.0 || ctx->col_status[k] < 0) continue;
    const BbColumnBounds cb = mippresl_column_bounds(ctx, k);
    const bool low_finite = v > 0 ? cb.lo_finite : cb.up_finite;
    const bool high_finite = v > 0 ? cb.up_finite : cb.lo_finite;
    act.lo_finite = act.lo_finite && low_finite;
    act.up_finite = act.up_finite && high_finite;
    if (low_finite) act.lo += v * (v > 0 ? cb.lo : cb.up);
    if (high_finite) act.up += v * (v > 0 ? cb.up : cb.lo);
  }
  return act;
}

// The whole number within the feasibility tolerance of v that lies in [lo, up], if any (v
// within the int range).
bool attainable(double v, int64_t lo, int64_t up, double feas_tol, int64_t *w) {
  const double r = std::round(v);
  if (std::fabs(v - r) > feas_tol) return false;
  *w = static_cast<int64_t>(r);
  return *w >= lo && *w <= up;
}

// Fixes integer column z (integer index kz) at w and removes it.
int fix_and_remove(const Pass &s, int z, int kz, int w) {
  MipPresolveContext *ctx = s.ctx;
  if (ctx->ip->int_lower[kz] != w) mippresl_set_int_lower(ctx, z, kz, w);
  if (ctx->ip->int_upper[kz] != w) mippresl_set_int_upper(ctx, z, kz, w);
  return mippresl_remove_fixed_column(ctx, s.stack, z, s.counters, 0, kFixedLinkTag) ? 1 : 3;
}

// The binary–integer link of the equation t P + q z = b: z is b / q at P = 0 and (b - t) / q
// at P = 1, so it keeps only those of the two values that are whole and within its bounds.
int link_binary_integer(const Pass &s, const TwoColumnRow &r) {
  MipPresolveContext *ctx = s.ctx;
  const int z = r.partner, kz = mippresl_integer_index(ctx, z);
  if (kz < 0 || mippresl_column_nonlinear(ctx->lp, z)) return 0;
  const int64_t L = ctx->ip->int_lower[kz], U = ctx->ip->int_upper[kz];
  if (U - L < 2) return 0;
  // The int bounds decide only where they hold z's bounds and its two values: beyond the int
  // range they stand in for bounds they cannot hold (z in [-3e10, -1e10] at -1.17e10 was called
  // infeasible).
  const BbColumnBounds held = mippresl_held_bounds(ctx, z), ints = mippresl_column_bounds(ctx, z);
  if (held.lo_finite != ints.lo_finite || held.up_finite != ints.up_finite) return 0;
  const double b = ctx->rhs[r.row];
  if (std::fabs(b / r.q) > kLargestValue || std::fabs((b - r.t) / r.q) > kLargestValue) return 0;
  int64_t w0 = 0, w1 = 0;
  const bool at0 = attainable(b / r.q, L, U, s.feas_tol, &w0);
  const bool at1 = attainable((b - r.t) / r.q, L, U, s.feas_tol, &w1);
  if (!at0 && !at1) return -1;
  s.done[r.row] = 1;
  bblpdata_mark_stale(ctx->lp, r.row);
  if (!at0 || !at1) return fix_and_remove(s, z, kz, static_cast<int>(at0 ? w0 : w1));
  const int lo = static_cast<int>(std::min(w0, w1)), hi = static_cast<int>(std::max(w0, w1));
  const bool moved = lo > L || hi < U;
  if (lo > L) mippresl_set_int_lower(ctx, z, kz, lo);
  if (hi < U) mippresl_set_int_upper(ctx, z, kz, hi);
  if (hi - lo < 2) return moved ? 1 : 0;
  return mippresl_transform_column(ctx, s.stack, z, lo, hi - lo) == 0 ? 1 : 3;
}

// A binary in a single two-column inequality whose right-hand side is its coefficient there is
// complemented, which leaves the row with a right-hand side of 0. Returns 0, 1 or 3.
int complement_binary(const Pass &s, int P, const TwoColumnRow &r) {
  MipPresolveContext *ctx = s.ctx;
  const double b = ctx->rhs[r.row];
  if (ctx->lp->row_sense[r.row] == kSenseEqual || mippresl_column_nonlinear(ctx->lp, P) ||
      std::fabs(b) <= s.feas_tol || std::fabs(b - r.t) >= s.zero_tol)
    return 0;
  return mippresl_transform_column(ctx, s.stack, P, 1, -1) == 0 ? 1 : 3;
}

// Row r reads x <= ub(x) P with lb(x) = 0: P = 0 forces x = 0. Only a right-hand side of exactly
// 0 says so; a row of 1e-12 leaves x that much room.
bool variable_upper_bound(const Pass &s, const TwoColumnRow &r) {
  const MipPresolveContext *ctx = s.ctx;
  const int sense = ctx->lp->row_sense[r.row];
  if (sense == kSenseEqual || sense == kSenseFree) return false;
  if (ctx->rhs[r.row] != 0.0 || r.t * sense >= 0 || r.q * sense <= 0) return false;
  const BbColumnBounds xb = mippresl_column_bounds(ctx, r.partner);
  return xb.lo == 0.0 && xb.up_finite && std::fabs(r.t / r.q + xb.up) < s.zero_tol;
}

// The most x can be in row r2 with P = 1, when P and x push r2 the same way and the rest of r2
// has a finite activity on the side that matters; never below 0, the value x takes at P = 0.
bool bound_at_one(const Pass &s, int r2, int P, int x, double *value) {
  const MipPresolveContext *ctx = s.ctx;
  const int sense = ctx->lp->row_sense[r2];
  if (sense != kSenseLess && sense != kSenseGreater) return false;
  const double aP = row_coefficient(ctx, r2, P), ax = row_coefficient(ctx, r2, x);
  if (aP * sense <= 0 || ax * sense <= 0) return false;
  const Activity rest = activity_without(ctx, r2, P, x);
  if (sense == kSenseLess ? !rest.lo_finite : !rest.up_finite) return false;
  const double other = sense == kSenseLess ? rest.lo : rest.up;
  *value = std::max(0.0, (ctx->rhs[r2] - other - aP) / ax);
  return true;
}

// Lowers ub(x) to `value` when that gains at least one unit or fixes x at 0. True when it did.
bool lower_upper_bound(const Pass &s, int x, double value) {
  MipPresolveContext *ctx = s.ctx;
  const BbColumnBounds xb = mippresl_column_bounds(ctx, x);
  if (!(value < xb.up) || (value > xb.up - 1 && value != 0.0)) return false;
  const int kx = mippresl_integer_index(ctx, x);
  if (kx < 0) {
    mippresl_set_upper(ctx, x, value);
    return true;
  }
  const double w = std::floor(value + kIntTol);
  if (!(w < xb.up)) return false;
  mippresl_set_int_upper(ctx, x, kx, static_cast<int>(w));
  return true;
}

// The one column h of a >= row r2 holding x whose term leaves the row's greatest activity
// infinite, when h is continuous, gets the bound its rows imply on that side (below 1e6 in
// magnitude). True when a bound moved.
bool bound_unbounded_column(const Pass &s, int r2, int x) {
  MipPresolveContext *ctx = s.ctx;
  if (ctx->lp->row_sense[r2] != kSenseGreater || row_coefficient(ctx, r2, x) == 0.0) return false;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  int h = -1, infinite = 0;
  double ch = 0;
  for (int p = rw->start[r2]; p < rw->start[r2 + 1]; ++p) {
    const int k = rw->index[p];
    const double v = rw->value[p];
    if (v == 0.0 || ctx->col_status[k] < 0) continue;
    const BbColumnBounds cb = mippresl_column_bounds(ctx, k);
    if (v > 0 ? cb.up_finite : cb.lo_finite) continue;
    if (++infinite > 1) return false;
    h = k;
    ch = v;
  }
  if (h < 0 || mippresl_integer_index(ctx, h) >= 0) return false;
  double lo = 0, up = 0;
  const int found = mippresl_implied_column_bounds(ctx->lp, ctx->ip, ctx->lower, ctx->upper,
                                                   ctx->rhs, h, nullptr, &lo, &up);
  if (ch > 0 && (found & kImpliedUpper) && up < kImpliedLimit) {
    mippresl_set_upper(ctx, h, up);
    return true;
  }
  if (ch < 0 && (found & kImpliedLower) && lo > -kImpliedLimit) {
    mippresl_set_lower(ctx, h, lo);
    return true;
  }
  return false;
}

// The variable upper bound x <= ub(x) P of row r lowers ub(x) through P's other rows; with its
// switch a row where that does not apply may bound its one unbounded column instead.
bool tighten_through_rows(const Pass &s, int P, const TwoColumnRow &r) {
  if (!variable_upper_bound(s, r)) return false;
  const SparseMatrix *cw = s.ctx->lp->col_matrix;
  bool moved = false;
  TwoColumnRow other;
  for (int p = cw->start[P]; p < cw->start[P + 1]; ++p) {
    const int r2 = cw->index[p];
    if (r2 == r.row || cw->value[p] == 0.0 || !usable_row(s, r2)) continue;
    if (two_column_row(s.ctx, r2, P, &other)) continue;
    double value = 0;
    if (bound_at_one(s, r2, P, r.partner, &value))
      moved = lower_upper_bound(s, r.partner, value) || moved;
    else if (s.options.bound_unbounded_columns)
      moved = bound_unbounded_column(s, r2, r.partner) || moved;
  }
  return moved;
}

// The variable upper bounds of P among its two-column rows, one per column, none of a column an
// aggregation filter dropped.
std::vector<MipVubEntry> &variable_upper_bounds(const Pass &s,
                                                const std::vector<TwoColumnRow> &rows) {
  std::vector<MipVubEntry> &list = s.work->bounds;
  list.clear();
  for (const TwoColumnRow &r : rows) {
    if (s.work->col_marks[r.partner] || !variable_upper_bound(s, r)) continue;
    bool listed = false;
    for (const MipVubEntry &e : list) listed = listed || e.col == r.partner;
    if (!listed) list.push_back({r.row, r.partner, mippresl_column_bounds(s.ctx, r.partner).up});
  }
  return list;
}

// The two-column rows of binary P, in column order (rows the link used up are left out).
void two_column_rows(const Pass &s, int P, std::vector<TwoColumnRow> *rows) {
  const SparseMatrix *cw = s.ctx->lp->col_matrix;
  rows->clear();
  TwoColumnRow r;
  for (int p = cw->start[P]; p < cw->start[P + 1]; ++p) {
    const int i = cw->index[p];
    if (cw->value[p] != 0.0 && usable_row(s, i) && two_column_row(s.ctx, i, P, &r))
      rows->push_back(r);
  }
}

int combine(int outcome, int r) {
  if (outcome < 0 || outcome > 2) return outcome;
  if (r < 0 || r > 2) return r;
  return std::max(outcome, r);
}

// The steps for binary P: the links of its two-column equations, then the complement of a
// single two-column inequality and the bounds its variable upper bounds give.
int visit_binary(const Pass &s, int P, std::vector<TwoColumnRow> *rows) {
  two_column_rows(s, P, rows);
  int result = 0;
  for (const TwoColumnRow &r : *rows) {
    if (s.ctx->lp->row_sense[r.row] != kSenseEqual || s.done[r.row]) continue;
    result = combine(result, link_binary_integer(s, r));
    if (result < 0 || result > 2) return result;
  }
  if (s.ctx->col_status[P] < 2) return result;
  if (s.options.switched_columns &&
      mippre_take_out_switched_columns(s.ctx, s.counters, s.tol, P, &s.done, &s.work->switched))
    return combine(result, 1);
  if (s.pairs && mippre_forcing_row_pairs(s.ctx, s.counters, P, &s.done, s.pairs))
    return combine(result, 1);
  two_column_rows(s, P, rows);
  if (s.options.aggregate &&
      mippre_aggregate_variable_upper_bounds(s.ctx, s.counters, P, &variable_upper_bounds(s, *rows),
                                             &s.done, &s.work->col_marks)) {
    s.work->aggregated = true;
    return combine(result, 1);
  }
  if (rows->size() == 1) {
    result = combine(result, complement_binary(s, P, rows->front()));
    if (result > 2) return result;
    two_column_rows(s, P, rows);
  }
  for (const TwoColumnRow &r : *rows)
    if (tighten_through_rows(s, P, r)) result = combine(result, 1);
  return result;
}

// A two-column inequality t P + q y (sense) b of continuous P and a binary y that reads
// P >= r y (b = 0) or P >= r (1 - y) (b = q), r = |q / t|; false for any other row.
bool variable_lower_bound(const Pass &s, const TwoColumnRow &r, MipVlbRecord *out) {
  const MipPresolveContext *ctx = s.ctx;
  const int sense = ctx->lp->row_sense[r.row];
  const int y = r.partner;
  if ((sense != kSenseLess && sense != kSenseGreater) || sense * r.t >= 0) return false;
  if (!mippresl_unit_binary(ctx, y) || mippresl_column_nonlinear(ctx->lp, y)) return false;
  const double b = ctx->rhs[r.row];
  const bool plain = sense * r.q > 0 && std::fabs(b) <= s.zero_tol;
  const bool complemented = sense * r.q < 0 && std::fabs(b - r.q) <= s.zero_tol;
  if (!plain && !complemented) return false;
  *out = {y, r.row, std::fabs(r.q / r.t), complemented};
  return true;
}

// The variable lower bounds of continuous P, one per binary, merged when there are two or more.
int visit_continuous(const Pass &s, int P) {
  const SparseMatrix *cw = s.ctx->lp->col_matrix;
  std::vector<MipVlbRecord> &records = s.work->lower_bounds;
  records.clear();
  TwoColumnRow r;
  MipVlbRecord record;
  for (int p = cw->start[P]; p < cw->start[P + 1]; ++p) {
    const int i = lmatrix_plain_index(cw->index[p]);
    if (cw->value[p] == 0.0 || !usable_row(s, i) || !two_column_row(s.ctx, i, P, &r)) continue;
    if (!variable_lower_bound(s, r, &record)) continue;
    bool listed = false;
    for (const MipVlbRecord &e : records) listed = listed || e.col == record.col;
    if (!listed) records.push_back(record);
  }
  return mippre_merge_variable_lower_bounds(s.ctx, s.counters, s.tol, P, &records, &s.done,
                                            &s.work->merge);
}

// Row r of general integer P reads P <= ub(P) c: c = 0 holds P at 0 (lb(P) >= 0).
bool switch_row(const Pass &s, const TwoColumnRow &r, double ub) {
  const int sense = s.ctx->lp->row_sense[r.row];
  if (sense != kSenseLess && sense != kSenseGreater) return false;
  return s.ctx->rhs[r.row] == 0.0 && sense * r.t > 0 && sense * r.q < 0 &&
         std::fabs(ub + r.q / r.t) < s.zero_tol;
}

bool unit(double v, double tol) {
  return std::fabs(std::fabs(v) - 1) < tol;
}

// Row r of P reads P <= d (or P = d) for an integer d.
bool follower_row(const Pass &s, const TwoColumnRow &r) {
  const int sense = s.ctx->lp->row_sense[r.row];
  if (sense == kSenseFree || std::fabs(s.ctx->rhs[r.row]) >= s.zero_tol) return false;
  if (!unit(r.t, s.zero_tol) || !unit(r.q, s.zero_tol) || r.t * r.q >= 0) return false;
  const int orient = sense != kSenseEqual ? sense : (r.t < 0 ? -1 : 1);
  return orient * r.t > 0 && mippresl_integer_index(s.ctx, r.partner) >= 0;
}

// A row of P and exactly two other live columns, all three integer.
struct ThreeColumnRow {
  int row = -1;
  double t = 0;
  int col[2] = {-1, -1};
  double coef[2] = {0, 0};
};

bool integer_triple(const MipPresolveContext *ctx, int i, int P, ThreeColumnRow *out) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  ThreeColumnRow r;
  r.row = i;
  int others = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[k] < 0) continue;
    if (mippresl_integer_index(ctx, k) < 0) return false;
    if (k == P) {
      r.t = rw->value[p];
      continue;
    }
    if (others == 2) return false;
    r.col[others] = k;
    r.coef[others++] = rw->value[p];
  }
  if (others != 2 || r.t == 0.0) return false;
  *out = r;
  return true;
}

// Sorts the usable rows of general integer P into its switch rows, its follower rows and its
// rows of three integers.
void collect_integer_rows(const Pass &s, int P, double ub) {
  MipVariableBoundWork &w = *s.work;
  w.switch_rows.clear();
  w.follower_rows.clear();
  w.triple_rows.clear();
  const SparseMatrix *cw = s.ctx->lp->col_matrix;
  TwoColumnRow r;
  ThreeColumnRow triple;
  for (int p = cw->start[P]; p < cw->start[P + 1]; ++p) {
    const int i = lmatrix_plain_index(cw->index[p]);
    if (cw->value[p] == 0.0 || !usable_row(s, i)) continue;
    if (two_column_row(s.ctx, i, P, &r)) {
      if (switch_row(s, r, ub)) w.switch_rows.push_back({i, r.partner});
      if (follower_row(s, r)) w.follower_rows.push_back({i, r.partner});
    } else if (integer_triple(s.ctx, i, P, &triple)) {
      w.triple_rows.push_back(i);
    }
  }
}

const MipColumnRow *row_of(const std::vector<MipColumnRow> &rows, int col) {
  for (const MipColumnRow &e : rows)
    if (e.col == col) return &e;
  return nullptr;
}

// Row r, with c at index a of its pair and d at the other, reads d <= P + q (1 - c) (an
// inequality) or d = P + q (1 - c) once oriented.
bool follows_while_on(const Pass &s, const ThreeColumnRow &r, int a) {
  const int sense = s.ctx->lp->row_sense[r.row];
  if (sense == kSenseFree) return false;
  const int orient = sense < 0 || (sense == kSenseEqual && r.t > 0) ? -1 : 1;
  return std::fabs(orient * r.t + 1) < s.zero_tol &&
         std::fabs(orient * r.coef[1 - a] - 1) < s.zero_tol &&
         std::fabs(s.ctx->rhs[r.row] - r.coef[a]) < s.feas_tol;
}

// Every row of d but `row` and `follower` is an inequality that raising d can violate.
bool pushed_down_elsewhere(const Pass &s, int d, int row, int follower) {
  const BbLpData *lp = s.ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[d]; p < cw->start[d + 1]; ++p) {
    const int i = lmatrix_plain_index(cw->index[p]);
    if (i == row || i == follower || cw->value[p] == 0.0 || mippresl_row_deleted(lp, i)) continue;
    const int sense = lp->row_sense[i];
    if (mippresl_row_excluded(lp, i) || (sense != kSenseLess && sense != kSenseGreater) ||
        sense * cw->value[p] <= 0)
      return false;
  }
  return true;
}

// d = P at some optimum: nothing but the follower row keeps d from moving down to P (the
// objective and d's other rows favour a lower d, the row d <= P + q (1 - c) holds at d = P with
// q >= 0), and lb(d) <= lb(P) lets d reach every value of P.
bool follower_meets_column(const Pass &s, int P, const ThreeColumnRow &r, int d, int follower) {
  const MipPresolveContext *ctx = s.ctx;
  const BbLpData *lp = ctx->lp;
  const int sense = lp->row_sense[r.row], follower_sense = lp->row_sense[follower];
  const double b = ctx->rhs[r.row];
  const bool holds_at_equal =
      sense == kSenseEqual ? std::fabs(b) < s.feas_tol : b * sense > -s.feas_tol;
  return lp->obj_sense * ctx->costs[d] > -s.zero_tol &&
         (follower_sense == kSenseLess || follower_sense == kSenseGreater) && holds_at_equal &&
         ctx->lower[d] <= ctx->lower[P] && !mippresl_column_nonlinear(lp, d) &&
         pushed_down_elsewhere(s, d, r.row, follower);
}

// P leaves the integer list (the integer columns after it move up one place in every array kept
// by integer position) and its rows that are not variable-bound or nonlinear rows become mixed.
void drop_integrality(const Pass &s, int P) {
  MipPresolveContext *ctx = s.ctx;
  BbIpData &ip = *ctx->ip;
  const int q = ip.int_map[P], end = ip.int_col_count;
  mippresl_for_each_integer_array(ctx, [&](auto *values, size_t size, int stride) {
    const size_t last = static_cast<size_t>(end) * stride;
    if (!values || size < last) return;
    std::rotate(values + static_cast<size_t>(q) * stride,
                values + static_cast<size_t>(q + 1) * stride, values + last);
  });
  --ip.int_col_count;
  for (int r = q; r < ip.int_col_count; ++r) ip.int_map[ip.int_col_list[r]] = r;
  ip.int_map[P] = -1;
  if (ctx->implied_int) ctx->implied_int[P] = 0;
  --s.counters->int_cols;
  ctx->changed = 1;
  BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[P]; p < cw->start[P + 1]; ++p) {
    const int i = lmatrix_plain_index(cw->index[p]);
    const int cls = static_cast<unsigned char>(lp->row_class[i]);
    if (!mippresl_row_deleted(lp, i) && cls != kRowVariableBound && cls != kRowNonlinearTerms)
      lp->row_class[i] = static_cast<char>(kRowMixed);
  }
}

// General integer P >= 0 with a switch row P <= ub(P) c, a follower row P <= d and a row of
// three integers d <= P + q (1 - c): the follower row becomes an equation when some optimum
// has d = P; else, with c binary, P is 0 or d at every feasible point and loses its
// integrality. At most one such row acts for P.
int visit_general_integer(const Pass &s, int P) {
  MipPresolveContext *ctx = s.ctx;
  const int k = mippresl_integer_index(ctx, P);
  const BbColumnBounds pb = mippresl_column_bounds(ctx, P);
  if (mippresl_column_nonlinear(ctx->lp, P) || ctx->ip->int_lower[k] < 0 || !pb.up_finite) return 0;
  collect_integer_rows(s, P, pb.up);
  const MipVariableBoundWork &w = *s.work;
  if (w.switch_rows.empty() || w.follower_rows.empty()) return 0;
  ThreeColumnRow r;
  for (int i : w.triple_rows) {
    if (!integer_triple(ctx, i, P, &r)) continue;
    for (int a = 0; a < 2; ++a) {
      const int c = r.col[a], d = r.col[1 - a];
      const MipColumnRow *follower = row_of(w.follower_rows, d);
      if (!row_of(w.switch_rows, c) || !follower || !follows_while_on(s, r, a)) continue;
      if (follower_meets_column(s, P, r, d, follower->row)) {
        mipgub_make_equation(ctx, follower->row);
        s.done[follower->row] = 1;
        return 1;
      }
      if (!mippresl_unit_binary(ctx, c)) continue;
      drop_integrality(s, P);
      return 1;
    }
  }
  return 0;
}

// Entries dropped by the forcing pairs leave both copies; entries an aggregation or a merge moved
// in the column-wise copy reach the row-wise one, and each column lists its rows in order again.
bool rebuild_matrices(MipPresolveContext *ctx, const MipVariableBoundWork &work) {
  BbLpData *lp = ctx->lp;
  const bool moved = work.aggregated || work.merge.rewritten;
  if (work.pairs.dropped == 0 && !moved) return true;
  if (!mippresl_compact_columns(lp, ctx->col_status, 1)) return false;
  return !moved || presolve_rebuild_colwise(lp);
}

int sweep(MipPresolveContext *ctx, PresolveStack *stack, const MipPresolveTolerances &tol,
          PresolveCounters *counters, const MipVariableBoundOptions &options,
          MipVariableBoundWork *work) {
  BbLpData *lp = ctx->lp;
  work->row_done.assign(static_cast<size_t>(lp->row_count), 0);
  mippre_forcing_pairs_begin(ctx, &work->pairs);
  mippre_vlb_merge_begin(ctx, &work->merge);
  work->col_marks.assign(static_cast<size_t>(lp->col_count), 0);
  work->switched.assign(static_cast<size_t>(lp->col_count), 0);
  work->aggregated = false;
  Pass s{ctx,          stack,        counters,       tol,
         tol.zero_tol, tol.feas_tol, work->row_done, options.forcing_pairs ? &work->pairs : nullptr,
         work,         options};
  std::vector<TwoColumnRow> rows;
  int result = 0;
  for (int P = 0; P < lp->col_count; ++P) {
    // The matrices still drop the entries the sweep took out before it stops.
    if (const int stop =
            mippre_stop_check(counters->model, counters->start, counters->time_limit)) {
      result = stop;
      break;
    }
    if (ctx->col_status[P] < 2 || work->col_marks[P]) continue;
    if (mippresl_unit_binary(ctx, P))
      result = combine(result, visit_binary(s, P, &rows));
    else if (mippresl_integer_index(ctx, P) < 0) {
      if (options.merge_lower_bounds) result = combine(result, visit_continuous(s, P));
    } else if (options.general_integers) {
      result = combine(result, visit_general_integer(s, P));
    }
    if (result < 0 || result > 2) return result;
  }
  return rebuild_matrices(ctx, *work) ? result : 3;
}

// Lends the context the work's request array for one call when the context has none.
struct RequestArray {
  MipPresolveContext *ctx;
  bool lent;
  RequestArray(MipPresolveContext *c, MipVariableBoundWork *work)
      : ctx(c), lent(c->col_requests == nullptr) {
    if (!lent) return;
    work->col_requests.assign(static_cast<size_t>(c->lp->col_count), 0);
    c->col_requests = work->col_requests.data();
  }
  ~RequestArray() {
    if (lent) ctx->col_requests = nullptr;
  }
};

}  // namespace

int mippre_variable_bound_pass(MipPresolveContext *ctx, PresolveStack *stack,
                               const MipPresolveTolerances *settings, PresolveCounters *counters,
                               const MipVariableBoundOptions &options, MipVariableBoundWork *work) {
  const MipPresolveTolerances defaults;
  const MipPresolveTolerances &tol = settings ? *settings : defaults;
  const RequestArray requests(ctx, work);
  int result = sweep(ctx, stack, tol, counters, options, work);
  // Each repeat needs room granted for the requests of the sweep before; the count is capped, so
  // that a column whose room keeps running out cannot hold the loop.
  for (int retry = 0; retry < kRoomRetries && ctx->space_pending > 0; ++retry) {
    if (result < 0 || result > 2 || !mippresl_apply_space_requests(ctx)) break;
    result = combine(result, sweep(ctx, stack, tol, counters, options, work));
  }
  if (ctx->space_pending > 0) mippresl_discard_space_requests(ctx);
  if (options.aggregate_bound_rows && result >= 0 && result <= 2)
    result =
        combine(result, mippre_aggregate_bound_rows(ctx, counters, tol, &work->bound_row_marks));
  return result;
}
