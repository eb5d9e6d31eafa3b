// Coefficient strengthening by implication: the rows of one literal's column, their slack with
// the literal at 0 and the shift of that slack onto the probed column.
#include "mippresolve/mip_probe_clique_strengthening.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_probe_insert.h"
#include "mippresolve/mip_probe_steps.h"
#include "mippresolve/mip_reduction_support.h"

namespace {

// A shift of at most this share of the nonzeros' growth since the pass started may add entries.
constexpr double kGrowthLimit = 1.25;
// A new entry needs this many free slots in the column-wise copy.
constexpr int kColumnSlack = 3;

int row_class(const BbLpData &lp, int r) {
  return static_cast<unsigned char>(lp.row_class[r]);
}

bool one_of(int c, std::initializer_list<int> list) {
  return std::find(list.begin(), list.end(), c) != list.end();
}

int row_entry(const SparseMatrix *rw, int r, int j) {
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p)
    if (lmatrix_plain_index(rw->index[p]) == j && rw->value[p] != 0) return p;
  return -1;
}

int column_entry(const SparseMatrix *cw, int j, int r) {
  for (int q = cw->start[j]; q < cw->start[j + 1]; ++q)
    if (lmatrix_plain_index(cw->index[q]) == r && cw->value[q] != 0) return q;
  return -1;
}

double coefficient(const BbLpData &lp, int r, int j) {
  const int p = row_entry(lp.row_matrix, r, j);
  return p < 0 ? 0 : lp.row_matrix->value[p];
}

// Writes v as column j's coefficient in row r in both copies.
void write_coef(BbLpData *lp, int r, int j, double v) {
  const int p = row_entry(lp->row_matrix, r, j), q = column_entry(lp->col_matrix, j, r);
  if (p >= 0) lp->row_matrix->value[p] = v;
  if (q >= 0) lp->col_matrix->value[q] = v;
}

void recompute(MipPresolveContext *ctx, int r) {
  bblpdata_mark_stale(ctx->lp, r);
  mippresl_refresh_row(ctx, r);
}

struct Deltas {
  double w, k, rhs;
};

// Takes column j's entry out of row r.
void drop_entry(const ProbeImplicationShift &s, int r, int j) {
  MipPresolveContext *ctx = s.ctx;
  write_coef(ctx->lp, r, j, 0);
  --s.counters->nnz;
  if (--ctx->col_status[j] <= 1) *s.request_flags |= kProbeWantsSingletons;
  *s.entries_moved = 1;
}

// The row's sums read afresh after a change, and what the change leaves to the row pass.
void settle_row(const ProbeImplicationShift &s, int r) {
  MipPresolveContext *ctx = s.ctx;
  BbLpData *lp = ctx->lp;
  const SparseMatrix *rw = lp->row_matrix;
  bool integral = true;
  std::vector<double> &max_coef = s.state->row_max_coef;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
    const double a = rw->value[p];
    if (a == 0 || ctx->col_status[lmatrix_plain_index(rw->index[p])] < 0) continue;
    integral = integral && a == std::round(a);
    if (r < static_cast<int>(max_coef.size())) max_coef[r] = std::max(max_coef[r], std::fabs(a));
  }
  if (!integral) lp->row_flags[r] &= ~kRowIntegralCoefs;
  recompute(ctx, r);
  if (lp->term_count[r] - std::abs(lp->row_sense[r]) <= 1) *s.request_flags |= kProbeWantsRowPass;
}

// The class of row r once k joined it: a set packing row whose literal of w gave way to one of k
// of the same weight stays one; any other row no longer keeps its unit coefficients.
int class_after_join(int cls, double old_w, double dk, bool w_left) {
  if (w_left && std::fabs(old_w) == 1 && std::fabs(dk) == 1 &&
      one_of(cls, {kRowUnitBinary, kRowSetPacking, kRowSetPackingReversed}))
    return cls;
  if (cls == kRowOddBinaryForcing || cls == kRowBinaryKnapsack) return kRowBinaryKnapsack;
  return kRowMixed;
}

// k joins row r with coefficient d.k, the right-hand side moving by d.rhs; w's coefficient
// becomes a_w + d.w (its entry leaves when that is zero). False when the copies lack room
// (nothing changed).
bool join_with_shift(const ProbeImplicationShift &s, int w, int r, double a_w, const Deltas &d,
                     bool w_leaves) {
  MipPresolveContext *ctx = s.ctx;
  BbLpData *lp = ctx->lp;
  const int k = s.side.k;
  if (!mipprobe_reserve_entries(ctx, k, &r, 1)) return false;
  const int cls = row_class(*lp, r);
  if (w_leaves)
    drop_entry(s, r, w);
  else
    write_coef(lp, r, w, a_w + d.w);
  ctx->rhs[r] += d.rhs;
  mipprobe_insert_entry(ctx, k, r, d.k);
  ++ctx->col_status[k];
  ++s.counters->nnz;
  lp->row_class[r] = static_cast<char>(class_after_join(cls, a_w, d.k, w_leaves));
  *s.entries_moved = 1;
  settle_row(s, r);
  return true;
}

// Moves d.w off w's coefficient and d.k onto k's in row r, the right-hand side by d.rhs.
// 0 nothing, 1 coefficients changed, 2 k joined the row.
int shift_pair(const ProbeImplicationShift &s, int w, int r, const Deltas &d) {
  MipPresolveContext *ctx = s.ctx;
  BbLpData *lp = ctx->lp;
  const int k = s.side.k;
  if (lp->term_count[r] - std::abs(lp->row_sense[r]) <= 1) return 0;
  const double a_w = coefficient(*lp, r, w), a_k = coefficient(*lp, r, k);
  if (a_w == 0 || std::min(1e-4, 1e-6 * std::fabs(a_w)) > std::fabs(d.w)) return 0;
  if (a_k != 0 && std::min(1e-4, 1e-6 * std::fabs(a_k)) > std::fabs(d.k)) return 0;
  const double v = std::fabs(a_w + d.w), c = std::max(100 * s.tol.feas_tol, 1e-5);
  const double zero = s.tol.zero_tol;
  const int col_room = mipprobe_free_slots(lp->col_matrix);
  if (a_k == 0) {
    if (std::fabs(d.k) <= c || col_room <= kColumnSlack) return 0;
    if (v <= zero) return join_with_shift(s, w, r, a_w, d, true) ? 2 : 0;
    const bool may_grow = mipprobe_free_slots(lp->row_matrix) >= 1 &&
                          s.state->probe_nnz * kGrowthLimit > s.counters->nnz && v > c &&
                          !one_of(row_class(*lp, r), {kRowBinarySwitch, kRowVariableBound,
                                                      kRowBinarySwitchTight, kRowBinarySwitchWeak});
    return may_grow && join_with_shift(s, w, r, a_w, d, false) ? 2 : 0;
  }
  const double b = std::fabs(a_k + d.k);
  // A coefficient either leaves, stays clear of zero, or does not shrink.
  if (!(v <= zero || v > c || v >= std::fabs(a_w)) || !(b <= zero || b > c || b >= std::fabs(a_k)))
    return 0;
  const int cls = row_class(*lp, r);
  for (const auto &[j, value] : {std::pair{w, a_w + d.w}, std::pair{k, a_k + d.k}}) {
    if (std::fabs(value) < zero)
      drop_entry(s, r, j);
    else
      write_coef(lp, r, j, value);
  }
  ctx->rhs[r] += d.rhs;
  if (cls != kRowBinaryKnapsack && cls != kRowVariableBound) lp->row_class[r] = kRowMixed;
  settle_row(s, r);
  return 1;
}

// The slack of row r under the side's bounds with w's literal at 0 (w's coefficient e), when r
// is tight and that slack is worth moving; 0 otherwise. Negative for a greater-or-equal row.
double slack_without_literal(const ProbeImplicationShift &s, int r, double e, bool complemented) {
  const BbLpData &lp = *s.ctx->lp;
  const double tol = s.tol.feas_tol;
  const int t = lp.term_count[r];
  if (lp.row_sense[r] == kSenseLess) {
    if (lp.max_finite[r] != t - 1 || lp.max_residual[r] > tol) return 0;
    const double sigma = lp.max_residual[r] + std::max(e, 0.0) - (complemented ? e : 0);
    return sigma > tol ? sigma : 0;
  }
  if (lp.min_finite[r] != t - 1 || lp.min_residual[r] < -tol) return 0;
  const double sigma = lp.min_residual[r] + std::min(e, 0.0) - (complemented ? e : 0);
  return sigma < -tol ? sigma : 0;
}

// The deltas that move slack sigma from w onto k. The row stays as it was where w's literal is
// 1; where it is 0 and k takes the side's value the row asks for the side's slack.
Deltas deltas(const ProbeImplicationShift &s, double sigma, bool complemented) {
  const bool up = s.side.side == kProbeUpSide;
  Deltas d;
  d.w = complemented ? sigma : -sigma;
  d.k = up ? sigma : -sigma;
  d.rhs = 0;
  if (up && complemented) d.rhs = sigma;
  if (!up && !complemented) d.rhs = -sigma;
  return d;
}

bool usable_row(const MipPresolveContext *ctx, int r) {
  const BbLpData &lp = *ctx->lp;
  const int s = lp.row_sense[r];
  return !mippresl_row_deleted(&lp, r) && !mippresl_row_excluded(&lp, r) &&
         (s == kSenseLess || s == kSenseGreater);
}

}  // namespace

int mipprobe_strengthen_by_implication(const ProbeImplicationShift &shift, int w, int skip_row,
                                       bool complemented) {
  MipPresolveContext *ctx = shift.ctx;
  const BbLpData &lp = *ctx->lp;
  const SparseMatrix *cw = lp.col_matrix;
  // w's rows are listed first: a shift that adds k's entry may move the column's storage.
  std::vector<int> rows;
  for (int q = cw->start[w]; q < cw->start[w + 1]; ++q) {
    const int r = lmatrix_plain_index(cw->index[q]);
    if (cw->value[q] != 0 && r != skip_row) rows.push_back(r);
  }
  int result = 0;
  for (int r : rows) {
    if (!usable_row(ctx, r)) continue;
    const double e = coefficient(lp, r, w);
    const double o = lp.row_sense[r] == kSenseLess ? 1 : -1;
    if (e == 0 || (e * o > 0) == complemented) continue;  // the literal uses up no room in r
    if ((lp.row_flags[r] & kRowStale) || !bblpdata_row_sums_exact(lp, r)) recompute(ctx, r);
    const double sigma = slack_without_literal(shift, r, e, complemented);
    if (sigma == 0) continue;
    if (shift.side.tightening_mode == 0) {
      shift.state->info[shift.side.k].flags |= kProbeTightenLater;
      return 0;
    }
    result = std::max(result, shift_pair(shift, w, r, deltas(shift, sigma, complemented)));
  }
  return result;
}
