// The row cut methods and the cut former: the shift of the row, the method order, the scoring
// and strengthening of each method's cut and the way back to the row's own columns.
#include "mip/cuts/row_cut_methods.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/coefficient_cut.h"
#include "mip/cuts/cut_acceptance.h"
#include "mip/cuts/cut_strengthen.h"
#include "mip/cuts/gcd_cut.h"
#include "mip/cuts/knapsack_cover_cuts.h"
#include "mip/cuts/lifted_cover_cut.h"
#include "mip/cuts/mir_cut.h"
#include "mip/cuts/mir_scaled_cut.h"
#include "mip/cuts/rounding_cut_former.h"
#include "mip/cuts/row_relaxation.h"
#include "model/cut_pool.h"

namespace {

constexpr double kInfinite = 1e30;
constexpr double kBoundInfinity = 1e28;
// A row of +-1 integer coefficients with a right-hand side beyond this gives no cut.
constexpr double kHugeRhs = 1e8;
// Column flag of BbLpData: the column takes integral values although it is not integer.
constexpr int kColIntegerLike = 0x8;
// The bits that may stay on for a row without integer entries.
constexpr int kContinuousRowBits = kRowCutBitGomory | kRowCutBitCoefficient | kRowCutBitMir;
// The rounding cut after the coefficient and divisor cuts runs when their last score is at
// most this.
constexpr double kWeakScore = 0.5;
// How near a bound an entry counts as at it for the coefficient cut.
constexpr double kCoefficientNearBound = 0.01;
// The strengthening runs on cuts scoring above this share of the least score.
constexpr double kStrengthenShare = 0.25;

bool is_integer_entry(const MipBnbContext *ctx, int v) {
  const std::vector<int> &map = ctx->ipdata.int_map;
  return v < static_cast<int>(map.size()) && map[v] >= 0;
}

bool is_integer_like(const MipBnbContext *ctx, int v, int ncols) {
  if (is_integer_entry(ctx, v)) return true;
  const std::vector<int> &flags = ctx->lpdata.col_flags;
  return v < ncols && v < static_cast<int>(flags.size()) && (flags[v] & kColIntegerLike);
}

// Whether the slack entry v (at or beyond ncols) is stored with the opposite sign: the slack of
// a row of negative sense, or of a pool cut of sense 'G'.
bool is_greater_slack(MipBnbContext *ctx, int v, int ncols) {
  const int i = v - ncols, m = ctx->lpdata.row_count;
  if (i < m) return ctx->lpdata.row_sense[i] < 0;
  const int cut = i - m;
  char sense = 'L';
  cutpool_get_senses(ctx->model, 1, &cut, &sense);
  return sense == 'G';
}

double slack_range(MipBnbContext *ctx, int i) {
  const BbLpData &lp = ctx->lpdata;
  const int m = lp.row_count;
  if (i >= m) return cutpool_get_slack_bound(ctx->model, i - m);
  if (lp.row_sense[i] == kSenseEqual || (lp.row_flags[i] & kRowTight)) return 0;
  const std::vector<double> &cap = ctx->structure.row_slack_cap;
  return i < static_cast<int>(cap.size()) ? cap[i] : kInfinite;
}

// The row of one call: what the shift changes and restores.
struct MethodRow {
  MipBnbContext *ctx;
  double *coefs, *x, *lower;
  const double *upper;
  const int *cols;
  double *ranges;
  int count, ncols;
};

// A column entry that the shift complemented: its range is unbounded while its upper bound is
// finite.
bool was_complemented(const MethodRow &r, int k) {
  const int j = r.cols[k];
  return j < r.ncols && r.ranges[k] >= kBoundInfinity && r.upper[j] < kBoundInfinity;
}

// Undoes the complementing and the slack signs over the first `done` entries.
void restore_row(const MethodRow &r, int done) {
  for (int k = 0; k < done; ++k) {
    const int j = r.cols[k];
    if (j >= r.ncols) {
      if (is_greater_slack(r.ctx, j, r.ncols)) r.coefs[k] = -r.coefs[k];
    } else if (was_complemented(r, k)) {
      r.lower[j] = -kInfinite;
      r.x[j] = -r.x[j];
      r.coefs[k] = -r.coefs[k];
    }
  }
}

// Shifts the row to the lower bounds: ranges, complemented columns, slack signs, the shifted
// right-hand side. False (with everything restored) on a column without a finite bound, and on a
// shift through terms beyond kRowCutTermLimit: the shifted right-hand side then keeps its fraction
// only to the rounding of those terms (3e10 + 1/3 - 3e10 came out 0.33333206), and the rounding
// methods, dividing by that fraction, formed a cut that took the optimum off by a whole unit.
bool shift_row(const MethodRow &r, double *rhs) {
  double largest = std::fabs(*rhs);
  for (int k = 0; k < r.count; ++k) {
    const int j = r.cols[k];
    if (j >= r.ncols) {
      r.ranges[k] = slack_range(r.ctx, j - r.ncols);
      if (is_greater_slack(r.ctx, j, r.ncols)) r.coefs[k] = -r.coefs[k];
      continue;
    }
    const double l = r.lower[j], u = r.upper[j];
    if ((l <= -kBoundInfinity && u >= kBoundInfinity) || (l > -kInfinite && l <= -kBoundInfinity)) {
      restore_row(r, k);
      return false;
    }
    if (l <= -kInfinite) {
      r.lower[j] = -u;
      r.x[j] = -r.x[j];
      r.coefs[k] = -r.coefs[k];
      r.ranges[k] = kInfinite;
    } else {
      r.ranges[k] = u >= kBoundInfinity ? kInfinite : u - l;
    }
    *rhs -= r.coefs[k] * r.lower[j];
    largest = std::max(largest, std::fabs(r.coefs[k] * r.lower[j]));
  }
  if (largest > kRowCutTermLimit) {
    restore_row(r, r.count);
    return false;
  }
  return true;
}

// The counts that decide which methods run.
struct RowCounts {
  int switched = 0;        // S: continuous columns switched on and off by one binary
  int not_zero_one = 0;    // N: continuous entries and integer entries of range other than 1
  int integers = 0;        // I
  int non_unit_coefs = 0;  // U: integer entries whose coefficient is not +-1
};

bool is_switched(const SeparationWorkspace *ws, int j) {
  if (!ws || !ws->vub_link || !ws->vlb_link) return false;
  if (ws->vub_link[j] <= 0 || ws->vub_link[j] != ws->vlb_link[j]) return false;
  return !(ws->col_marks && (ws->col_marks[j] & kColMarkScaledBound));
}

RowCounts count_entries(const MethodRow &r, int sense, const SeparationWorkspace *ws) {
  RowCounts c;
  for (int k = 0; k < r.count; ++k) {
    const int j = r.cols[k];
    const bool integer = is_integer_entry(r.ctx, j);
    const bool integral = is_integer_like(r.ctx, j, r.ncols);
    if (!integral && j < r.ncols && r.lower[j] == 0 && is_switched(ws, j) && r.coefs[k] * sense > 0)
      ++c.switched;
    if (!integral || r.ranges[k] != 1) ++c.not_zero_one;
    if (integer) {
      ++c.integers;
      if (std::fabs(r.coefs[k]) != 1) ++c.non_unit_coefs;
    }
  }
  return c;
}

// The cut of method `method` over the shifted row, into buffers->cut.
struct MethodCut {
  int sense = 0;
  double rhs = 0;
  double score = 0;       // the lifted cover's own score
  bool from_mir = false;  // the complemented rounding made it (not the integer-scaled one)
};

const char *method_tag(int method) {
  switch (method) {
    case kRowCutLiftedCover:
      return "LIFT";
    case kRowCutGomory:
      return "GMRY";
    case kRowCutCoefficient:
      return "COFR";
    case kRowCutGcd:
      return "GCDC";
    case kRowCutMir:
      return "MIGC";
    default:
      return "LATC";
  }
}

MethodCut run_method(const FormerRow &row, RowCutBuffers *b, double tol, double small_tol,
                     MipBnbContext *ctx, int method, SeparationWorkspace *ws) {
  MethodCut m;
  const int n = row.count;
  const int ncols = ctx->lpdata.col_count;
  const double zero_tol = ctx->settings.zero_tol;
  switch (method) {
    case kRowCutLiftedCover:
      if (n <= b->room - n)
        divbandb_lifted_cover_cut(ctx, row.rhs, n, row.cols, row.coefs, b->cut, &m.rhs, &m.sense,
                                  row.x, row.slack_values, row.lower, b->ranges, &m.score, b->ints,
                                  b->work, b->int_room, b->work_room, row.direction, ncols,
                                  small_tol, tol);
      break;
    case kRowCutGomory:
      divbandb_form_rounding_cut(ctx, ws, n, row.coefs, row.x, row.slack_values, row.lower, row.rhs,
                                 row.direction, b->ranges, b->cut, &m.rhs, row.cols, &m.sense,
                                 small_tol, tol, b->work, b->work_room, 0, 0);
      break;
    case kRowCutCoefficient:
      divbandb_coefficient_cut(ctx, n, row.coefs, row.x, row.slack_values, row.lower, row.rhs,
                               row.direction, b->ranges, b->cut, &m.rhs, row.cols, &m.sense, ws,
                               kCoefficientNearBound, b->ints, b->int_room, row.col_gub);
      break;
    case kRowCutGcd:
      divbandb_gcd_cut(ctx, n, row.coefs, row.rhs, row.direction, b->ranges, b->cut, &m.rhs,
                       row.cols, &m.sense, row.x, row.slack_values, row.lower, b->ints,
                       b->int_room);
      break;
    case kRowCutMir:
      divbandb_mir_scaled_cut(ctx, ws, b->ints, row.x, row.slack_values, row.lower, row.rhs, n,
                              row.cols, row.coefs, b->cut, &m.rhs, &m.sense, b->ranges, b->int_room,
                              tol, small_tol);
      if (m.sense == 0) {
        divbandb_mir_cut(n, row.rhs, row.cols, row.coefs, b->cut, row.x, row.slack_values,
                         row.lower, b->ranges, &m.rhs, &m.sense, b->work, b->work_room, b->ints,
                         b->int_room, ncols, zero_tol, ctx->cuts.bound_round_tol, ctx, ws);
        m.from_mir = m.sense != 0;
      }
      break;
    case kRowCutLattice:
      divbandb_lattice_cut(&m.sense);
      break;
    default:
      break;
  }
  return m;
}

double score_cut(const FormerRow &row, const RowCutBuffers &b, const MethodCut &m,
                 const double *slacks, MipBnbContext *ctx) {
  double score = 0;
  divbandb_cut_violation(row.count, m.sense, b.cut, m.rhs, row.x, slacks, row.lower, row.upper,
                         row.cols, &score, 1, 1, ctx);
  return score;
}

// Whether the former strengthens the cut of `method` at `score`.
bool wants_strengthening(int method, const MethodCut &m, double score, double tol) {
  switch (method) {
    case kRowCutGomory:
      return score > tol;
    case kRowCutMir:
      return m.from_mir && score > kStrengthenShare * tol;
    case kRowCutLattice:
      return false;
    default:
      return score > kStrengthenShare * tol;
  }
}

}  // namespace

void divbandb_lattice_cut(int *cut_sense) {
  *cut_sense = 0;
}

int divbandb_form_row_cut(const FormerRow &row, RowCutBuffers *buffers, double tol,
                          double small_tol, MipBnbContext *ctx, CutCandidate *best, int method,
                          double *score, SeparationWorkspace *sepwork) {
  *score = 0;
  if (method < kRowCutLiftedCover || method > kRowCutLattice) return 0;
  std::fill(buffers->cut, buffers->cut + row.count, 0.0);
  MethodCut m = run_method(row, buffers, tol, small_tol, ctx, method, sepwork);
  if (m.sense == 0) return 0;
  double s = score_cut(row, *buffers, m, row.slack_values, ctx);
  const char *tag = method_tag(method);
  if (wants_strengthening(method, m, s, tol) &&
      cutgen_strengthen_cut(row.count, buffers->cut, row.x, row.slack_values, buffers->ranges,
                            &m.rhs, row.cols, m.sense, small_tol, tag, ctx, sepwork, 0))
    s = score_cut(row, *buffers, m, nullptr, ctx);
  *score = s;
  if (!(s > 0)) return 0;
  return cutgen_check_cut(best, m.sense, row.count, row.cols, buffers->cut, m.rhs, tag, s, tol,
                          ctx->settings.zero_tol, ctx->settings.inttol, row.lower, row.upper, row.x,
                          buffers->ranges, ctx->lpdata.col_count, 0, ctx);
}

const int *divbandb_gub_groups(const MipBnbContext *ctx, int flags) {
  const std::vector<int> &groups = ctx->branch.col_pack_row;
  if (!(flags & kRowCutBitGubGroups) || groups.empty() ||
      static_cast<int>(groups.size()) < ctx->lpdata.col_count)
    return nullptr;
  return groups.data();
}

int divbandb_row_cut_methods(int sense, double *coefs, double *x, const double *slack_values,
                             double rhs, int count, const int *cols, double *lower,
                             const double *upper, RowCutBuffers *buffers, int flags, double tol,
                             double small_tol, int n, MipBnbContext *ctx, CutCandidate *best,
                             int kind, int stop_after_rounding, int row,
                             SeparationWorkspace *sepwork) {
  buffers->cover_rc = 0;
  bool covered = false;
  if ((flags & kRowCutBitCovers) && best && count != 0 && buffers->cover && sepwork) {
    const double score_before = best->score;
    const int sense_before = best->sense;
    buffers->cover_rc = cutgen_knapsack_cover_cuts(
        ctx, sepwork, x, count, sense > 0 ? 1 : -1, rhs, cols, coefs, buffers->cover, small_tol,
        tol, best, row, knapsolve_knapsack,
        (flags & kRowCutBitDirectCovers) ? buffers->direct_covers : nullptr);
    covered = best->sense != sense_before || best->score != score_before;
    if (buffers->cover_rc != 0) return covered ? 1 : 0;
  }
  if (buffers->room < count) return covered ? 1 : 0;
  const int ncols = n < 0 ? ctx->lpdata.col_count : n;
  const MethodRow r{ctx, coefs, x, lower, upper, cols, buffers->ranges, count, ncols};
  double shifted_rhs = rhs;
  if (!shift_row(r, &shifted_rhs)) return covered ? 1 : 0;
  const RowCounts c = count_entries(r, sense, sepwork);
  bool proceed = true;
  if (c.integers == 0) {
    if (c.switched == 0 || !(flags & kContinuousRowBits)) proceed = false;
    flags &= kContinuousRowBits;
  }
  if (c.non_unit_coefs == 0 && std::fabs(shifted_rhs) > kHugeRhs) proceed = false;
  bool stored = false;
  if (proceed && best) {
    FormerRow fr;
    fr.direction = sense > 0 ? 1 : -1;
    fr.coefs = coefs;
    fr.x = x;
    fr.slack_values = slack_values;
    fr.lower = lower;
    fr.upper = upper;
    fr.rhs = shifted_rhs;
    fr.count = count;
    fr.cols = const_cast<int *>(cols);
    fr.kind = kind;
    fr.row = row;
    fr.col_gub = divbandb_gub_groups(ctx, flags);
    double last = 0;
    const auto form = [&](int method, int direction) {
      FormerRow m = fr;
      m.direction = direction;
      const bool got =
          divbandb_form_row_cut(m, buffers, tol, small_tol, ctx, best, method, &last, sepwork) != 0;
      stored = stored || got;
      return got;
    };
    if (c.not_zero_one == 0 && (flags & kRowCutBitCovers)) form(kRowCutLiftedCover, fr.direction);
    if ((flags & kRowCutBitLattice) && kind != 0) form(kRowCutLattice, 0);
    bool rounded = false;
    if (flags & kRowCutBitGomory) rounded = form(kRowCutGomory, fr.direction);
    if ((flags & kRowCutBitMir) && kind == 2 && !rounded) rounded = form(kRowCutMir, fr.direction);
    if (!stop_after_rounding || !rounded) {
      if (flags & kRowCutBitCoefficient) form(kRowCutCoefficient, fr.direction);
      if (flags & kRowCutBitGcd) form(kRowCutGcd, fr.direction);
    }
    if ((flags & kRowCutBitMir) && kind == 1 && (!stored || last <= kWeakScore))
      form(kRowCutMir, fr.direction);
  }
  restore_row(r, count);
  if (!stored) return covered ? 1 : 0;
  std::copy(cols, cols + count, best->cols);
  double cut_rhs = best->rhs;
  divbandb_shift_row_bounds(ncols, ctx->lpdata.row_count, lower, upper, &cut_rhs, count, best->cols,
                            best->coefs, ctx->lpdata.row_sense.data(), ctx->model);
  best->rhs = cut_rhs;
  return 1;
}
