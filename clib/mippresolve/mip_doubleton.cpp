// The doubleton reduction and the binary pair rule of the MIP presolve.
#include "mippresolve/mip_doubleton.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "mippresolve/mip_records.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "mippresolve/mip_row_tests.h"
#include "mippresolve/mip_singleton_columns.h"
#include "presolve/presolve_matrix.h"

namespace {

// x_d's coefficient may be at most this many times x_c's (plus one): dividing by a much smaller
// pivot would blow up the substituted row.
constexpr double kPivotRatio = 5.0;
// Integer pairs: beyond this the ratio or the quotient is not tested for wholeness.
constexpr double kWholeLimit = 1e8;
// A bound moved onto x_d beyond this magnitude is refused (it would be no bound worth having).
constexpr double kBoundLimit = 1e8;
// The search for whole multiples walks at most this many values of x_d.
constexpr int kMultipleSearch = 1000;
// With a second row, x_d's range after the move is kept below these unless x_c's own bounds
// (times ten) already allow it.
constexpr double kRangeLimit = 1000;
constexpr double kWideRange = 1e6;
// A bound beyond this counts as infinite for the range checks.
constexpr double kRangeInfinity = 1e28;
// Below this |f| the second row's sums are recomputed rather than trusted.
constexpr double kSmallPivot = 1e-4;
// The fill test of a written coefficient: f = kFillSmall t, F = kFillLarge.
constexpr double kFillSmall = 1000;
constexpr double kFillLarge = 100;
constexpr int kDoubletonFixTag = 506;
constexpr int kPairFixTag = 500;
constexpr int kPairOthersTag = 501;
constexpr int kPairOppositeTag = 502;

// Rows whose second entry of x_c may be written through x_d only when the pair's equation has
// right-hand side 0 and opposite signs (they tie a binary to a group).
bool binary_switch_class(int cls) {
  return cls == kRowOddBinaryForcing || cls == kRowBinarySwitch || cls == kRowBinarySwitchTight ||
         cls == kRowBinarySwitchWeak;
}

bool set_packing_class(int cls) {
  return cls == kRowSetPacking || cls == kRowSetPackingReversed;
}

// Whether z >= 0 is whole within t, rounding to the nearest whole number.
bool whole(double z, double t) {
  return std::fabs(std::trunc(z + 0.5) - z) <= t;
}

bool live_entry(const MipPresolveContext *ctx, int k, double a) {
  return a != 0.0 && ctx->col_status[k] >= 0;
}

// The live linear entries of row i (at most `capacity` of them are kept in cols and coefs);
// returns how many there are.
int linear_entries(const MipPresolveContext *ctx, int i, int *cols, double *coefs, int capacity) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  int count = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (!live_entry(ctx, k, rw->value[p]) || mippresl_column_nonlinear(ctx->lp, k)) continue;
    if (count < capacity) {
      cols[count] = k;
      coefs[count] = rw->value[p];
    }
    ++count;
  }
  return count;
}

bool two_entry_equation(const MipPresolveContext *ctx, int i) {
  const BbLpData *lp = ctx->lp;
  return lp->row_sense[i] == kSenseEqual && lp->term_count[i] == 2 &&
         !mippresl_row_deleted(lp, i) && !mippresl_row_excluded(lp, i);
}

struct Pair {
  int d = -1, c = -1;  // the kept and the eliminated column
  double e = 0, f = 0;
};

// The pair of row i: x_c is the first column of one active row, else the first of two.
bool choose_pair(const MipPresolveContext *ctx, int i, Pair *pair) {
  int cols[2];
  double coefs[2];
  if (linear_entries(ctx, i, cols, coefs, 2) != 2) return false;
  int c = -1;
  for (int rows = 1; rows <= 2 && c < 0; ++rows)
    for (int t = 0; t < 2 && c < 0; ++t)
      if (ctx->col_status[cols[t]] == rows) c = t;
  if (c < 0) return false;
  *pair = {cols[1 - c], cols[c], coefs[1 - c], coefs[c]};
  return true;
}

// Integer pair with x_c = +-o - (e/f) x_d, o whole and m = |e/f| not: x_c is whole exactly when
// m x_d is, so x_d's integer bounds move to the nearest such values. 1 when a bound moved, 0 when
// none did, -1 when no value of x_d qualifies.
int tighten_to_whole_multiples(MipPresolveContext *ctx, int d, double m, double b) {
  const int k = mippresl_integer_index(ctx, d);
  const int t = ctx->ip->int_lower[k], u = ctx->ip->int_upper[k];
  auto fits = [&](int64_t v) {
    const double z = static_cast<double>(v) * m;
    return std::fabs(z - std::round(z)) <= b;
  };
  bool changed = false;
  int64_t v = t;
  if (t >= 1) {
    if (u < t) return -1;
    const int64_t last = std::min<int64_t>(u, static_cast<int64_t>(t) + kMultipleSearch);
    while (v <= last && !fits(v)) ++v;
    // Past the search no claim is made: the lower bound stays where it is.
    if (v > last && last == u) return -1;
    if (v > last) v = t;
    if (v > t) {
      mippresl_set_int_lower(ctx, d, k, static_cast<int>(v));
      changed = true;
    }
  }
  if (u >= 1 && u < kMultipleSearch) {
    int64_t w = u;
    while (w > 0 && w >= v - 1 && !fits(w)) --w;
    if (w < v) return -1;
    if (w < u) {
      mippresl_set_int_upper(ctx, d, k, static_cast<int>(w));
      changed = true;
    }
  }
  return changed ? 1 : 0;
}

// The bounds x_c puts on x_d through e x_d = rhs - f x_c.
struct MovedBounds {
  bool has_lower = false, has_upper = false;
  double lower = 0, upper = 0;
};

MovedBounds moved_bounds(const MipPresolveContext *ctx, const Pair &p, double rhs) {
  const BbColumnBounds bc = mippresl_column_bounds(ctx, p.c);
  // From l_c: e x_d <= rhs - f l_c when f > 0 (>= when f < 0); from u_c the other way round.
  bool above_found = false, below_found = false;
  double above = 0, below = 0;  // bounds on e x_d
  if (bc.lo_finite) {
    (p.f > 0 ? above_found : below_found) = true;
    (p.f > 0 ? above : below) = rhs - p.f * bc.lo;
  }
  if (bc.up_finite) {
    (p.f > 0 ? below_found : above_found) = true;
    (p.f > 0 ? below : above) = rhs - p.f * bc.up;
  }
  MovedBounds mb;
  if (p.e > 0) {
    mb = {below_found, above_found, below / p.e, above / p.e};
  } else {
    mb = {above_found, below_found, above / p.e, below / p.e};
  }
  return mb;
}

// Step refusals that need no second row: a nonlinear x_d keeps its bounds, an integer x_d takes
// no bound beyond the limit on either side. Its moved bounds become int bounds: a lower bound of
// 9.8e11, cast, was undefined, came out as the least int and crossed the upper one, and a model
// with an optimum was called infeasible.
bool bounds_refused(const MipPresolveContext *ctx, const Pair &p, const MovedBounds &mb) {
  const double ld = ctx->lower[p.d], ud = ctx->upper[p.d];
  if (mippresl_column_nonlinear(ctx->lp, p.d) &&
      ((mb.has_lower && mb.lower > ld) || (mb.has_upper && mb.upper < ud)))
    return true;
  if (mippresl_integer_index(ctx, p.d) >= 0 &&
      ((mb.has_upper && std::fabs(mb.upper) > kBoundLimit) ||
       (mb.has_lower && std::fabs(mb.lower) > kBoundLimit)))
    return true;
  return false;
}

// x_c's other row and its coefficient there; false when it has none.
bool second_row(const MipPresolveContext *ctx, int c, int i, int *g, double *coef) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  for (int p = cw->start[c]; p < cw->start[c + 1]; ++p) {
    const int r = cw->index[p];
    if (r == i || cw->value[p] == 0.0 || mippresl_row_deleted(ctx->lp, r)) continue;
    *g = r;
    *coef = cw->value[p];
    return true;
  }
  return false;
}

double entry_in_row(const MipPresolveContext *ctx, int r, int j) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p)
    if (rw->index[p] == j) return rw->value[p];
  return 0.0;
}

double largest_live_coef(const MipPresolveContext *ctx, int r) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  double n = 0;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p)
    if (ctx->col_status[rw->index[p]] > 0) n = std::max(n, std::fabs(rw->value[p]));
  return n;
}

// The substitution into the second row G (x_c's coefficient I, x_d's Y, the written H).
struct SecondRow {
  int g = -1;
  double coef_c = 0, coef_d = 0, written = 0;
};

// Whether x_d's range after the move stays within what the second row can take.
bool range_refused(const MipPresolveContext *ctx, const Pair &p, const MovedBounds &mb) {
  const double ld = ctx->lower[p.d], ud = ctx->upper[p.d];
  const double lc = ctx->lower[p.c], uc = ctx->upper[p.c];
  const bool low = mb.has_lower || ld > -kRangeInfinity, high = mb.has_upper || ud < kRangeInfinity;
  if (low && high) {
    const double lo = mb.has_lower ? std::max(mb.lower, ld) : ld;
    const double hi = mb.has_upper ? std::min(mb.upper, ud) : ud;
    return hi - lo > kRangeLimit &&
           (std::max(ld, 10 * lc) > lo || hi > std::min(10 * uc, ud) || hi - lo > kWideRange);
  }
  if (ld <= -kRangeInfinity && mb.has_lower) return mb.lower < -kRangeLimit;
  if (ud >= kRangeInfinity && mb.has_upper) return mb.upper > kRangeLimit;
  return false;
}

// 1 with the second row filled in, 0 when the substitution there is refused, 2 when x_c has no
// second row.
int plan_second_row(const MipPresolveContext *ctx, const Pair &p, int i, const MovedBounds &mb,
                    const MipPresolveTolerances &tol, SecondRow *s) {
  if (ctx->col_status[p.c] != 2) return 2;
  const BbLpData *lp = ctx->lp;
  if (!second_row(ctx, p.c, i, &s->g, &s->coef_c) || mippresl_row_excluded(lp, s->g)) return 0;
  if (binary_switch_class(lp->row_class[s->g]) &&
      (std::fabs(ctx->rhs[i]) > tol.zero_tol || p.e * p.f > 0))
    return 0;
  s->coef_d = entry_in_row(ctx, s->g, p.d);
  s->written = s->coef_d - p.e * s->coef_c / p.f;
  if (std::fabs(s->written) < tol.zero_tol) s->written = 0;
  if (mippresl_fill_coef_test(s->written, largest_live_coef(ctx, s->g), tol.zero_tol,
                              kFillSmall * tol.zero_tol, kFillLarge, lp->term_count[s->g]) == 0)
    return 0;
  return range_refused(ctx, p, mb) ? 0 : 1;
}

// x_d takes the bounds x_c gives it (an integer x_d the whole values inside them).
void apply_moved_bounds(MipPresolveContext *ctx, int d, const MovedBounds &mb,
                        const MipPresolveTolerances &tol) {
  const int k = mippresl_integer_index(ctx, d);
  if (k < 0) {
    if (mb.has_lower && mb.lower > ctx->lower[d]) mippresl_set_lower(ctx, d, mb.lower);
    if (mb.has_upper && mb.upper < ctx->upper[d]) mippresl_set_upper(ctx, d, mb.upper);
    return;
  }
  const double b = std::max(10 * tol.rounding_slack, 1e-5);
  if (mb.has_lower) {
    const int v = static_cast<int>(std::ceil(mb.lower - b));
    if (v > ctx->ip->int_lower[k]) mippresl_set_int_lower(ctx, d, k, v);
  }
  if (mb.has_upper) {
    // The largest whole value not above the bound: -2.3 gives -3, so that x_c stays inside its
    // own bounds at every value x_d may take.
    const int v = static_cast<int>(std::floor(mb.upper + b));
    if (v < ctx->ip->int_upper[k]) mippresl_set_int_upper(ctx, d, k, v);
  }
}

// The counters lose the eliminated column c (its entries were counted out with its row).
void count_column_out(MipPresolveContext *ctx, PresolveCounters *counters, int c) {
  const bool integer = mippresl_integer_index(ctx, c) >= 0;
  const bool binary = ctx->binary_marks && ctx->binary_marks[c];
  if (ctx->binary_marks) ctx->binary_marks[c] = 0;
  if (!counters) return;
  --counters->cols;
  if (integer) --counters->int_cols;
  if (binary) --counters->bin_cols;
}

// Moves the entry at `at` of a sorted vector [begin, end) of indices to its place in the order.
void restore_order(int *index, double *value, int begin, int end, int at) {
  while (at > begin && index[at - 1] > index[at]) {
    std::swap(index[at - 1], index[at]);
    std::swap(value[at - 1], value[at]);
    --at;
  }
  while (at + 1 < end && index[at + 1] < index[at]) {
    std::swap(index[at + 1], index[at]);
    std::swap(value[at + 1], value[at]);
    ++at;
  }
}

int position_in(const SparseMatrix *m, int vec, int idx) {
  for (int p = m->start[vec]; p < m->start[vec + 1]; ++p)
    if (m->index[p] == idx) return p;
  return -1;
}

// Writes H into the matrices of row G in place of x_c's entry; x_d's entry of the deleted row i
// is reused when x_d was not in G.
void write_second_row_entries(MipPresolveContext *ctx, PresolveCounters *counters, const Pair &p,
                              int i, const SecondRow &s) {
  BbLpData *lp = ctx->lp;
  SparseMatrix *rw = lp->row_matrix, *cw = lp->col_matrix;
  const int g = s.g, d = p.d;
  const int pc_row = position_in(rw, g, p.c), pc_col = position_in(cw, p.c, g);
  if (pc_col >= 0) cw->value[pc_col] = 0.0;
  if (s.coef_d == 0.0) {
    if (pc_row >= 0) rw->value[pc_row] = 0.0;
    if (s.written == 0.0) {
      if (counters) --counters->nnz;
      return;
    }
    rw->index[pc_row] = d;
    rw->value[pc_row] = s.written;
    restore_order(rw->index, rw->value, rw->start[g], rw->start[g + 1], pc_row);
    const int pd_col = position_in(cw, d, i);
    cw->index[pd_col] = g;
    cw->value[pd_col] = s.written;
    restore_order(cw->index, cw->value, cw->start[d], cw->start[d + 1], pd_col);
    ++ctx->col_status[d];
    return;
  }
  if (pc_row >= 0) rw->value[pc_row] = 0.0;
  if (counters) --counters->nnz;
  rw->value[position_in(rw, g, d)] = s.written;
  cw->value[position_in(cw, d, g)] = s.written;
  if (s.written == 0.0) {
    --ctx->col_status[d];
    if (counters) --counters->nnz;
  }
}

// Row G after x_c = (rhs_i - e x_d) / f was put into it: right-hand side, sums and entries.
void substitute_second_row(MipPresolveContext *ctx, PresolveCounters *counters, const Pair &p,
                           int i, const SecondRow &s, const BbColumnBounds &bc) {
  BbLpData *lp = ctx->lp;
  const int g = s.g;
  const double shift = ctx->rhs[i] * s.coef_c / p.f;
  ctx->rhs[g] -= shift;
  lp->min_residual[g] -= shift;
  lp->max_residual[g] -= shift;
  const BbColumnBounds bd = mippresl_column_bounds(ctx, p.d);
  mippresl_activity_add_bounds(lp, g, s.coef_c, bc.lo, bc.up, bc.lo_finite, bc.up_finite);
  mippresl_activity_add_bounds(lp, g, s.coef_d, bd.lo, bd.up, bd.lo_finite, bd.up_finite);
  mippresl_activity_remove_bounds(lp, g, s.written, bd.lo, bd.up, bd.lo_finite, bd.up_finite);
  lp->row_flags[g] &= ~kRowIntegralCoefs;
  if (std::fabs(p.f) < kSmallPivot) bblpdata_mark_stale(lp, g);
  lp->row_class[g] = kRowMixed;
  write_second_row_entries(ctx, counters, p, i, s);
}

// x_c leaves with row i: its record, the row, the counters, its cost onto x_d.
int eliminate(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
              const Pair &p, int i, double *lower_out, double *upper_out) {
  BbLpData *lp = ctx->lp;
  const int int_flag = mippresl_integer_index(ctx, p.c) >= 0 ? 1 : 0;
  if (!mippresl_record_column_from_row(ctx, stack, ctx->costs, 0, i, p.c, p.f, counters, int_flag))
    return 3;
  mippresl_delete_row(i, ctx, counters, 0, 0, nullptr, nullptr, nullptr, 0);
  count_column_out(ctx, counters, p.c);
  mippresl_write_bounds(ctx, p.c, lower_out, upper_out);
  const double y = -ctx->costs[p.c] / p.f;
  if (y != 0.0) lp->obj_flags |= kRowStale;
  ctx->col_status[p.c] = -1;
  lp->obj_constant -= y * ctx->rhs[i];
  return 2;
}

// x_d after the elimination: removed when fixed, else merged with alike rows and handed to the
// singleton-column reduction when it is left in one row.
int finish_kept_column(MipPresolveContext *ctx, PresolveStack *stack,
                       const MipPresolveTolerances *settings, const MipPresolveTolerances &tol,
                       PresolveCounters *counters, int d, double *lower_out, double *upper_out,
                       int *work, int work_length) {
  const int k = mippresl_integer_index(ctx, d);
  if (k >= 0 && ctx->ip->int_lower[k] == ctx->ip->int_upper[k])
    return mippresl_remove_fixed_column(ctx, stack, d, counters, 0, kDoubletonFixTag) ? 2 : 3;
  if (k < 0 && std::fabs(ctx->lower[d] - ctx->upper[d]) < tol.zero_tol)
    return mippresl_remove_column_at_value(ctx, stack, d, counters) ? 2 : 3;
  if (!work) return 2;
  if (ctx->col_status[d] > 1 && ctx->merge_doubleton_rows) {
    const int merged = ctx->merge_doubleton_rows(ctx, stack, settings, counters, d, lower_out,
                                                 upper_out, work, work_length);
    if (merged < 0) return -1;
    if (merged > 2) return merged;
  }
  if (ctx->col_status[d] == 1) {
    const int result = mippresl_singleton_column(ctx, stack, settings, counters, 0, d, 1,
                                                 work_length, work, lower_out, upper_out);
    if (result < 0 || result > 2) return result;
  }
  return 2;
}

bool crossed(const MipPresolveContext *ctx, int d, const MipPresolveTolerances &tol) {
  const BbColumnBounds b = mippresl_column_bounds(ctx, d);
  return b.lo_finite && b.up_finite && b.lo > b.up + tol.feas_tol;
}

// --- the binary pair rule ---

// Fixes the unit binary k at its lower bound (at_lower) or at its upper bound, writes the outputs
// and removes it (following the fixing when the caller gave no outputs).
bool fix_binary_low(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                    int k, bool at_lower, double *lower_out, double *upper_out, int tag) {
  const int ik = mippresl_integer_index(ctx, k);
  if (at_lower)
    mippresl_set_int_upper(ctx, k, ik, ctx->ip->int_lower[ik]);
  else
    mippresl_set_int_lower(ctx, k, ik, ctx->ip->int_upper[ik]);
  mippresl_write_bounds(ctx, k, lower_out, upper_out);
  return mippresl_remove_fixed_column(ctx, stack, k, counters, lower_out ? 0 : 1, tag) != 0;
}

bool unit(double a, double t) {
  return std::fabs(std::fabs(a) - 1.0) <= t;
}

struct BinaryPair {
  int d = -1, c = -1;
  double e = 0, f = 0;  // coefficients times B
  double b = 1;         // B: -1 for a reversed set packing row
};

bool choose_binary_pair(const MipPresolveContext *ctx, int i, double t, BinaryPair *bp) {
  int cols[2];
  double coefs[2];
  if (linear_entries(ctx, i, cols, coefs, 2) != 2) return false;
  for (int s = 0; s < 2; ++s)
    if (!mippresl_unit_binary(ctx, cols[s]) || !unit(coefs[s], t)) return false;
  bp->b = ctx->lp->row_class[i] == kRowSetPackingReversed ? -1.0 : 1.0;
  const int first = ctx->col_status[cols[0]] <= ctx->col_status[cols[1]] ? 0 : 1;
  bp->d = cols[first];
  bp->c = cols[1 - first];
  bp->e = bp->b * coefs[first];
  bp->f = bp->b * coefs[1 - first];
  return true;
}

// Every other column of packing row r must sit where its literal is 0: fixed and removed.
// False when a removal could not push its record.
bool fix_other_literals(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                        int r, double a, const BinaryPair &bp, double *lower_out,
                        double *upper_out) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
    const int k = rw->index[p];
    const double coef = rw->value[p];
    if (k == bp.d || k == bp.c || !live_entry(ctx, k, coef)) continue;
    if (!fix_binary_low(ctx, stack, counters, k, coef * a > 0, lower_out, upper_out,
                        kPairOthersTag))
      return false;
  }
  return true;
}

// Whether row r, scaled by a, reads as a sum of literals bounded above: every live column a unit
// binary with a unit coefficient, and the row's sense a <= (or an equation) once scaled.
bool literal_row(const MipPresolveContext *ctx, int r, double a, double t) {
  const int sense = ctx->lp->row_sense[r];
  if (sense != kSenseEqual && sense != (a > 0 ? kSenseLess : kSenseGreater)) return false;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
    const int k = rw->index[p];
    if (!live_entry(ctx, k, rw->value[p])) continue;
    if (!mippresl_unit_binary(ctx, k) || !unit(rw->value[p], t)) return false;
  }
  return true;
}

// The right-hand side of row r (scaled by a) in literals: how many of its literals may be 1.
double literal_room(const MipPresolveContext *ctx, int r, double a) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  double room = a * ctx->rhs[r];
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p)
    if (live_entry(ctx, rw->index[p], rw->value[p]) && a * rw->value[p] < 0)
      room -= a * rw->value[p];
  return room;
}

// Packing row r (literals summing to at most 1) that holds both columns of the pair, whose
// literals sum to exactly 1. 1 changed, 0 not, 2 the pair's columns were fixed or r went (the
// caller stops), 3 out of memory, or a final result of the row deletion.
int pair_in_packing_row(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                        int r, double w, double E, const BinaryPair &bp,
                        const MipPresolveTolerances &tol, double *lower_out, double *upper_out,
                        int *work, int work_length) {
  const double a = ctx->lp->row_class[r] == kRowSetPackingReversed ? -1.0 : 1.0;
  if (!literal_row(ctx, r, a, tol.zero_tol)) return 0;
  const double wp = w * a * bp.e, F = E * a * bp.f;
  if (wp == 0.0 || F == 0.0) return 0;
  if ((wp > 0) == (F > 0)) {
    // r holds both literals of the pair (or both complements), which already sum to 1.
    if (!fix_other_literals(ctx, stack, counters, r, a, bp, lower_out, upper_out)) return 3;
    if (ctx->col_status[bp.d] < 0 || ctx->col_status[bp.c] < 0) return 2;
    // What is left of r is the pair's two literals with room for one: implied by row i.
    if (literal_room(ctx, r, a) >= 1 - tol.zero_tol) {
      const int result =
          mippresl_delete_row(r, ctx, counters, 1, work_length, work, nullptr, nullptr, 0);
      return result != 0 ? result : 2;
    }
    return 1;
  }
  // r holds one literal of the pair and the complement of the other, which equals the first:
  // that literal is 0 and its partner 1.
  const double sd = wp > 0 ? 1.0 : -1.0, sc = F > 0 ? 1.0 : -1.0;
  if (!fix_binary_low(ctx, stack, counters, bp.d, bp.e * sd > 0, lower_out, upper_out,
                      kPairOppositeTag))
    return 3;
  if (ctx->col_status[bp.c] >= 0 &&
      !fix_binary_low(ctx, stack, counters, bp.c, bp.f * sc > 0, lower_out, upper_out, kPairFixTag))
    return 3;
  return 2;
}

// The map of x_c's rows in the work list: row r holds x_c at work[r] - 1 of its column.
void mark_rows_of(const MipPresolveContext *ctx, int j, int *work, int value_base) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int r = cw->index[p];
    if (cw->value[p] == 0.0 || mippresl_row_deleted(ctx->lp, r)) continue;
    work[r] = value_base ? p - cw->start[j] + 1 : 0;
  }
}

// The pair cancels out of a row that is not a packing row: w/e times row i is taken from it.
void cancel_pair(MipPresolveContext *ctx, PresolveCounters *counters, int i, int r, int pd, int pc,
                 const BinaryPair &bp, double w) {
  BbLpData *lp = ctx->lp;
  SparseMatrix *rw = lp->row_matrix, *cw = lp->col_matrix;
  cw->value[pd] = 0.0;
  cw->value[pc] = 0.0;
  rw->value[position_in(rw, r, bp.d)] = 0.0;
  rw->value[position_in(rw, r, bp.c)] = 0.0;
  --ctx->col_status[bp.d];
  --ctx->col_status[bp.c];
  lp->term_count[r] -= 2;
  if (counters) counters->nnz -= 2;
  ctx->rhs[r] -= w / bp.e * bp.b * ctx->rhs[i];
  bblpdata_mark_stale(lp, r);
}

// Step through the other rows of x_d that also hold x_c.
int compare_pair_rows(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                      int i, const BinaryPair &bp, const MipPresolveTolerances &tol,
                      double *lower_out, double *upper_out, int *work, int work_length) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  mark_rows_of(ctx, bp.d, work, 0);
  mark_rows_of(ctx, bp.c, work, 1);
  bool changed = false;
  int result = 0;
  for (int p = cw->start[bp.d]; p < cw->start[bp.d + 1] && result == 0; ++p) {
    const int r = cw->index[p];
    const double w = cw->value[p];
    if (r == i || w == 0.0 || mippresl_row_deleted(ctx->lp, r) || work[r] == 0) continue;
    const int pc = cw->start[bp.c] + work[r] - 1;
    const double E = cw->value[pc];
    if (E == 0.0) continue;
    if (!set_packing_class(ctx->lp->row_class[r])) {
      if (std::fabs(bp.f * w / bp.e - E) > tol.zero_tol) continue;
      cancel_pair(ctx, counters, i, r, p, pc, bp, w);
      changed = true;
      continue;
    }
    const int step = pair_in_packing_row(ctx, stack, counters, r, w, E, bp, tol, lower_out,
                                         upper_out, work, work_length);
    if (step == 1) changed = true;
    if (step != 0 && step != 1) result = step;
  }
  if (result == 0 || result == 2) {
    // A processed row deletion may have used the work list; clear only what this call marked.
    mark_rows_of(ctx, bp.c, work, 0);
    mark_rows_of(ctx, bp.d, work, 0);
  }
  if (result == 2) return 1;
  if (result != 0) return result;
  return changed ? 1 : 0;
}

}  // namespace

int mippresl_binary_pair_row(MipPresolveContext *ctx, PresolveStack *stack,
                             const MipPresolveTolerances *settings, PresolveCounters *counters,
                             int i, double *lower_out, double *upper_out, int *work,
                             int work_length) {
  BbLpData *lp = ctx->lp;
  if (!work || work_length < lp->row_count || !two_entry_equation(ctx, i)) return 0;
  const MipPresolveTolerances tol = settings ? *settings : MipPresolveTolerances{};
  BinaryPair bp;
  if (!choose_binary_pair(ctx, i, tol.zero_tol, &bp)) return 0;
  // The literals' sum: x for a positive coefficient, 1 - x for a negative one.
  double g = bp.b * ctx->rhs[i];
  if (bp.e < 0) g -= bp.e;
  if (bp.f < 0) g -= bp.f;
  // Two literals sum to a value in 0..2 only.
  if (g < -tol.zero_tol || g > 2 + tol.zero_tol) return -1;
  if (g <= tol.zero_tol) {
    if (!fix_binary_low(ctx, stack, counters, bp.d, bp.e > 0, lower_out, upper_out, kPairFixTag) ||
        !fix_binary_low(ctx, stack, counters, bp.c, bp.f > 0, lower_out, upper_out, kPairFixTag))
      return 3;
    const int result =
        mippresl_delete_row(i, ctx, counters, 1, work_length, work, nullptr, nullptr, 0);
    return result != 0 ? result : 1;
  }
  if (std::fabs(g - 1) > tol.zero_tol) {
    lp->row_class[i] = kRowMixed;
    return 0;
  }
  return compare_pair_rows(ctx, stack, counters, i, bp, tol, lower_out, upper_out, work,
                           work_length);
}

int mippresl_doubleton_equation(MipPresolveContext *ctx, PresolveStack *stack,
                                const MipPresolveTolerances *settings, PresolveCounters *counters,
                                int i, double *lower_out, double *upper_out, int *work,
                                int work_length) {
  if (!two_entry_equation(ctx, i)) return 0;
  const MipPresolveTolerances tol = settings ? *settings : MipPresolveTolerances{};
  Pair p;
  if (!choose_pair(ctx, i, &p)) {
    if (!set_packing_class(ctx->lp->row_class[i])) return 0;
    return mippresl_binary_pair_row(ctx, stack, settings, counters, i, lower_out, upper_out, work,
                                    work_length);
  }
  if (std::fabs(p.e) > kPivotRatio * std::fabs(p.f) + 1) return 0;
  const double rhs = ctx->rhs[i];
  if (mippresl_integer_index(ctx, p.c) >= 0) {
    if (mippresl_integer_index(ctx, p.d) < 0) return 0;
    const double m = std::fabs(p.e / p.f), o = std::fabs(rhs / p.f);
    if (m > kWholeLimit || o > kWholeLimit || !whole(o, tol.zero_tol)) return 0;
    if (!whole(m, tol.zero_tol)) {
      const double b = std::max(10 * tol.rounding_slack, 1e-5);
      return tighten_to_whole_multiples(ctx, p.d, m, b);
    }
  }
  const MovedBounds mb = moved_bounds(ctx, p, rhs);
  if (bounds_refused(ctx, p, mb)) return 0;
  SecondRow second;
  const int plan = plan_second_row(ctx, p, i, mb, tol, &second);
  if (plan == 0) return 0;
  if ((mb.has_lower && mb.lower > ctx->lower[p.d] && mb.lower <= -kBoundLimit) ||
      (mb.has_upper && mb.upper < ctx->upper[p.d] && mb.upper >= kBoundLimit))
    return 0;
  const BbColumnBounds bc = mippresl_column_bounds(ctx, p.c);
  apply_moved_bounds(ctx, p.d, mb, tol);
  mippresl_write_bounds(ctx, p.d, lower_out, upper_out);
  const int eliminated = eliminate(ctx, stack, counters, p, i, lower_out, upper_out);
  if (eliminated != 2) return eliminated;
  if (plan == 1) substitute_second_row(ctx, counters, p, i, second, bc);
  if (crossed(ctx, p.d, tol)) return -1;
  return finish_kept_column(ctx, stack, settings, tol, counters, p.d, lower_out, upper_out, work,
                            work_length);
}
