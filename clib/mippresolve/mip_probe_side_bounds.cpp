// The bounds of a column read over the snapshot after a probe, and its merge into a
// variable-upper-bound row of the probed binary.
#include "mippresolve/mip_probe_side_bounds.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_probe_insert.h"
#include "mippresolve/mip_probe_steps.h"
#include "mippresolve/mip_records.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"

namespace {

constexpr double kLargeBound = 1e8;
constexpr double kMergeLimit = 1e6;
constexpr int kTagSnapshotFixed = 300;

int row_class(const BbLpData &lp, int r) {
  return static_cast<unsigned char>(lp.row_class[r]);
}

bool live_entry(const MipPresolveContext *ctx, const SparseMatrix *m, int p) {
  return m->value[p] != 0 && ctx->col_status[lmatrix_plain_index(m->index[p])] >= 0;
}

// The bounds k's rows imply over the snapshot arrays; a bound stays infinite when a row's other
// columns reach an infinite bound.
void snapshot_implied_bounds(const MipPresolveContext *ctx, const ProbeSideRows &side, int k,
                             double *implied_lower, double *implied_upper) {
  const BbLpData &lp = *ctx->lp;
  const SparseMatrix *cw = lp.col_matrix, *rw = lp.row_matrix;
  *implied_lower = -kStoredInfinity;
  *implied_upper = kStoredInfinity;
  for (int e = cw->start[k]; e < cw->start[k + 1]; ++e) {
    const int r = lmatrix_plain_index(cw->index[e]);
    const double a = cw->value[e];
    const int s = lp.row_sense[r];
    if (a == 0 || (lp.row_flags[r] & (kRowIgnored | kRowNonlinear)) || s == kSenseFree) continue;
    double min_rest = 0, max_rest = 0;
    bool min_finite = true, max_finite = true;
    for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
      if (!live_entry(ctx, rw, p)) continue;
      const int j = lmatrix_plain_index(rw->index[p]);
      if (j == k) continue;
      const double c = rw->value[p], lo = side.lower_work[j], up = side.upper_work[j];
      const double at_min = c > 0 ? lo : up, at_max = c > 0 ? up : lo;
      if (std::fabs(at_min) >= kActivityInfinity)
        min_finite = false;
      else
        min_rest += c * at_min;
      if (std::fabs(at_max) >= kActivityInfinity)
        max_finite = false;
      else
        max_rest += c * at_max;
    }
    const double rhs = ctx->rhs[r];
    // a x_k <= rhs - min_rest (less-or-equal and equality rows), >= rhs - max_rest (greater).
    if (s != kSenseGreater && min_finite) {
      const double v = (rhs - min_rest) / a;
      if (a > 0) *implied_upper = std::min(*implied_upper, v);
      if (a < 0) *implied_lower = std::max(*implied_lower, v);
    }
    if (s != kSenseLess && max_finite) {
      const double v = (rhs - max_rest) / a;
      if (a > 0) *implied_lower = std::max(*implied_lower, v);
      if (a < 0) *implied_upper = std::min(*implied_upper, v);
    }
  }
}

// Step 3: k's snapshot bounds from its rows. 1 k was fixed and removed, 3 out of memory, else 0.
int tighten_snapshot(MipPresolveContext *ctx, PresolveCounters *counters,
                     const MipPresolveTolerances &tol, const ProbeSideRows &side, int k) {
  const double t = std::max(1e-8, tol.feas_tol);
  double L = 0, U = 0;
  snapshot_implied_bounds(ctx, side, k, &L, &U);
  const bool integer = mippresl_integer_index(ctx, k) >= 0;
  double &lw = side.lower_work[k], &uw = side.upper_work[k];
  bool found = false;
  if (U < kLargeBound && U < uw && U > lw - t) {
    // An integer bound rounds down only within the rounding slack.
    const double v = integer ? std::floor(U + tol.rounding_slack) : U;
    if (v < uw) {
      mipprobe_set_upper(ctx, k, std::max(v, lw));
      uw = ctx->upper[k];
      found = true;
    }
  }
  if (std::fabs(L) < kLargeBound && L > lw && L < uw + t) {
    const double v = integer ? std::ceil(L - tol.rounding_slack) : L;
    if (v > lw) {
      mipprobe_set_lower(ctx, k, std::min(v, uw));
      lw = ctx->lower[k];
      found = true;
    }
  }
  if (!found || std::fabs(uw - lw) >= t / 10) return 0;
  if (!integer) {
    mipprobe_set_upper(ctx, k, lw);
    uw = lw;
    return mippresl_remove_column_at_value(ctx, ctx->stack, k, counters) ? 1 : 3;
  }
  return mippresl_remove_fixed_column(ctx, ctx->stack, k, counters, 0, kTagSnapshotFixed) ? 1 : 3;
}

int entry_in_column(const SparseMatrix *cw, int j, int r) {
  for (int q = cw->start[j]; q < cw->start[j + 1]; ++q)
    if (lmatrix_plain_index(cw->index[q]) == r && cw->value[q] != 0) return q;
  return -1;
}

// The position of column j's entry in row r of the row-wise copy.
int row_entry_position(const BbLpData &lp, int r, int j) {
  const SparseMatrix *rw = lp.row_matrix;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p)
    if (lmatrix_plain_index(rw->index[p]) == j && rw->value[p] != 0) return p;
  return -1;
}

// Writes v as column j's coefficient in row r (row-wise position p) in both copies.
void write_coef(BbLpData *lp, int r, int p, double v) {
  const int j = lmatrix_plain_index(lp->row_matrix->index[p]);
  lp->row_matrix->value[p] = v;
  const int q = entry_in_column(lp->col_matrix, j, r);
  if (q >= 0) lp->col_matrix->value[q] = v;
}

// Joins k into row r with coefficient x once r's coefficients are rewritten by `rewrite`; false
// (nothing changed) when the copies lack room.
template <typename Rewrite>
bool join_row(MipPresolveContext *ctx, PresolveCounters *counters, int k, int r, double x,
              Rewrite rewrite) {
  if (!mipprobe_reserve_entries(ctx, k, &r, 1)) return false;
  rewrite();
  mipprobe_insert_entry(ctx, k, r, x);
  ++ctx->col_status[k];
  ++counters->nnz;
  bblpdata_mark_stale(ctx->lp, r);
  mippresl_refresh_row(ctx, r);
  return true;
}

// Step 5: k in [0, h], fixed at 0 by the side, joins a row of j. 2 joined, 0 not.
int merge_into_row(MipPresolveContext *ctx, PresolveCounters *counters,
                   const MipPresolveTolerances &tol, const ProbeSideRows &side, int k) {
  BbLpData *lp = ctx->lp;
  const int j = side.k;
  const double t = std::max(1e-8, tol.feas_tol), h = side.upper_work[k];
  const SparseMatrix *cw = lp->col_matrix;
  std::vector<int> rows;
  for (int e = cw->start[j]; e < cw->start[j + 1]; ++e)
    if (cw->value[e] != 0) rows.push_back(lmatrix_plain_index(cw->index[e]));
  for (int r : rows) {
    const int s = lp->row_sense[r];
    if (mippresl_row_deleted(lp, r) || s == kSenseEqual || s == kSenseFree) continue;
    const SparseMatrix *rw = lp->row_matrix;
    int pj = -1, pq = -1, others = 0;
    for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
      if (!live_entry(ctx, rw, p)) continue;
      if (lmatrix_plain_index(rw->index[p]) == j) {
        pj = p;
      } else {
        pq = p;
        ++others;
      }
    }
    if (pj < 0) continue;
    const double X = s > 0 ? 1 : -1, R = rw->value[pj];
    if (std::max(std::fabs(R), h) >= kMergeLimit) continue;
    const int cls = row_class(*lp, r);
    if (cls == kRowVariableBound && others == 1 && std::fabs(ctx->rhs[r]) < t &&
        side.tightening_mode > 1 && side.side == kProbeDownSide) {
      const int q = lmatrix_plain_index(rw->index[pq]);
      const double Q = rw->value[pq];
      if (!(R * X < 0 && Q * X > 0 && std::fabs(R / Q + side.upper_work[q]) < t)) continue;
      // x_q <= u_q x_j scaled by Q becomes x_q + x_k <= (u_q + h) x_j.
      const bool joined = join_row(ctx, counters, k, r, X, [&] {
        const double m = std::fabs(Q);
        const int qj = row_entry_position(*lp, r, j), qq = row_entry_position(*lp, r, q);
        write_coef(lp, r, qq, Q / m);
        write_coef(lp, r, qj, R / m + (R < 0 ? -h : h));
        ctx->rhs[r] /= m;
        lp->row_class[r] = kRowBinarySwitch;
      });
      if (joined) return 2;
    } else if (cls == kRowBinarySwitchTight) {
      const double sigma = R * X;
      const bool up = side.side == kProbeUpSide;
      if (!((sigma > 0 && up) || (sigma < 0 && !up))) continue;
      const bool joined = join_row(ctx, counters, k, r, X, [&] {
        write_coef(lp, r, row_entry_position(*lp, r, j), R + (R < 0 ? -h : h));
        if (up) ctx->rhs[r] += h * X;
      });
      if (joined) return 2;
    }
  }
  return 0;
}

bool one_of(int c, std::initializer_list<int> list) {
  return std::find(list.begin(), list.end(), c) != list.end();
}

// Whether binary q's implication recorded for the side bears on a row in which sense times its
// coefficient is sigma.
bool bears_on(uint8_t bits, double sigma, bool up) {
  if (up) return ((bits & kImplUpAtZero) && sigma < 0) || ((bits & kImplUpAtOne) && sigma > 0);
  return ((bits & kImplDownAtZero) && sigma < 0) || ((bits & kImplDownAtOne) && sigma > 0);
}

// Whether switch row r of k holds another binary whose implication for the side bears on it.
bool implied_binary(const MipPresolveContext *ctx, const ProbeSideRows &side, int k, int r) {
  const BbLpData &lp = *ctx->lp;
  const SparseMatrix *rw = lp.row_matrix;
  const bool up = side.side == kProbeUpSide;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
    const int q = lmatrix_plain_index(rw->index[p]);
    if (q == side.k || q == k || !live_entry(ctx, rw, p) || !mippresl_unit_binary(ctx, q)) continue;
    if (bears_on(side.implication_bits[q], lp.row_sense[r] * rw->value[p], up)) return true;
  }
  return false;
}

// Step 2: the scan of k's rows. False when a row stops it: a row that holds j, a row already
// marked for the side, or a switch row that another binary's implication bears on (marked for
// the side and listed).
bool rows_leave_merge(const MipPresolveContext *ctx, const ProbeSideRows &side, int k) {
  const BbLpData &lp = *ctx->lp;
  const SparseMatrix *cw = lp.col_matrix;
  const int bit = side.side == kProbeUpSide ? kProbeUpSideMark : kProbeDownSideMark;
  for (int e = cw->start[k]; e < cw->start[k + 1]; ++e) {
    const int r = lmatrix_plain_index(cw->index[e]);
    if (cw->value[e] == 0 || mippresl_row_deleted(&lp, r)) continue;
    const int cls = row_class(lp, r);
    if (!one_of(cls, {1, 2, 3, 6, 7, 12, 14, 15, 19, 20, 21, 23, 26, 27})) continue;
    if (row_entry_position(lp, r, side.k) >= 0) return false;
    if (side.row_marks && (side.row_marks[r] & bit)) return false;
    if (!one_of(cls, {7, 12, 19, 20, 21, 27}) || !side.implication_bits ||
        !implied_binary(ctx, side, k, r))
      continue;
    if (side.row_marks) {
      if (side.row_marks[r] == 0) side.row_list[(*side.row_count)++] = r;
      side.row_marks[r] |= bit;
    }
    return false;
  }
  return true;
}

// Step 4: k, which the side fixes at its snapshot upper bound u in (1, 1e5), becomes u - x', which
// the side fixes at 0. False when the record could not be pushed.
bool complement_at_upper(MipPresolveContext *ctx, const ProbeSideRows &side, int k) {
  const double u = side.upper_work[k];
  if (mippresl_transform_column(ctx, ctx->stack, k, u, -1) != 0) return false;
  side.lower_work[k] = ctx->lower[k];
  side.upper_work[k] = ctx->upper[k];
  return true;
}

}  // namespace

int mipprobe_apply_side_bounds(MipPresolveContext *ctx, PresolveCounters *counters,
                               const MipPresolveTolerances &tol, const ProbeSideRows &side, int k,
                               double side_lower, double side_upper, int pass_flags,
                               bool *complemented) {
  *complemented = false;
  const double lw = side.lower_work[k], uw = side.upper_work[k];
  const double t = std::max(1e-8, tol.feas_tol);
  if (ctx->col_status[k] < 0 || side.lo != 0 || side.hi != 1 || lw == uw ||
      (side_lower == lw && side_upper == uw) || side_lower != side_upper)
    return 0;
  const double v = side_lower;
  const BbLpData &lp = *ctx->lp;
  if (ctx->col_status[k] == 1) {
    // A column of one row takes part only through a row of j.
    const SparseMatrix *cw = lp.col_matrix;
    for (int e = cw->start[k]; e < cw->start[k + 1]; ++e) {
      const int r = lmatrix_plain_index(cw->index[e]);
      if (cw->value[e] == 0 || mippresl_row_deleted(&lp, r)) continue;
      if (row_entry_position(lp, r, side.k) < 0) return 0;
    }
  }
  if (lw < v && v < uw && uw - lw != 1) {
    const int r = tighten_snapshot(ctx, counters, tol, side, k);
    if (r != 0) return r;
  }
  if ((pass_flags & kProbeMergeBounds) == 0 || !rows_leave_merge(ctx, side, k)) return 0;
  // The complement serves only the merge, so it is made only when a merge may follow.
  const double lk = side.lower_work[k], uk = side.upper_work[k];
  if (v > t && lk > -1e5 && 1 < uk && uk < 1e5 && std::fabs(uk - v) < t &&
      !mippresl_column_nonlinear(&lp, k)) {
    if (!complement_at_upper(ctx, side, k)) return 3;
    *complemented = true;
    side_upper = side.lower_work[k];
  }
  const bool integer = mippresl_integer_index(ctx, k) >= 0;
  const double h = side.upper_work[k];
  if (ctx->col_status[side.k] == 1 || std::fabs(side.lower_work[k]) > tol.zero_tol ||
      h >= kStoredInfinity || (integer && h - side.lower_work[k] <= 1.1) ||
      std::fabs(side_upper) >= t || mipprobe_free_slots(lp.col_matrix) < 1 ||
      mipprobe_free_slots(lp.row_matrix) < 1)
    return 0;
  return merge_into_row(ctx, counters, tol, side, k);
}
