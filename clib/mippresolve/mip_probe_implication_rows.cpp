// Implication rows after a probe side: the scan of the row's moved and unmoved columns, the
// aggregated implication and its class.
#include "mippresolve/mip_probe_implication_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_probe_steps.h"
#include "mippresolve/mip_reduction_support.h"

namespace {

// A moved column's range must stay below this for the big-M to stay meaningful.
constexpr double kRangeLimit = 1e6;

struct Scan {
  int k_pos = -1;
  int moved = 0, moved_int = 0, unmoved = 0;
};

struct Rewrite {
  MipPresolveContext *ctx;
  MipProbeState *state;
  const MipPresolveTolerances &tol;
  PresolveCounters *counters;
  const ProbeSideRows &side;
  int i;
  bool less;  // a less-or-equal row, else greater-or-equal
};

bool live_entry(const MipPresolveContext *ctx, const SparseMatrix *rw, int p) {
  return rw->value[p] != 0 && ctx->col_status[lmatrix_plain_index(rw->index[p])] >= 0;
}

// Whether column j (coefficient a) was moved by the side: the bound on which it contributes most
// to the row's activity (less-or-equal row) or least (greater-or-equal row) is no longer the
// snapshot's.
bool moved(const Rewrite &w, int j, double a) {
  const MipPresolveContext *ctx = w.ctx;
  const bool upper_side = (a > 0) == w.less;
  return upper_side ? ctx->upper[j] != w.side.upper_work[j] : ctx->lower[j] != w.side.lower_work[j];
}

// A moved column qualifies when its snapshot range is finite and short and the side pushed it
// all the way to the bound where it contributes least.
bool pushed_to_least(const Rewrite &w, int j, double a) {
  const double L = w.side.lower_work[j], U = w.side.upper_work[j];
  const double tau = w.tol.zero_tol;
  if (!(U < kStoredInfinity && L > -kStoredInfinity && U - L < kRangeLimit)) return false;
  const bool down = (a > 0) == w.less;  // pushed down to its snapshot lower bound
  return down ? std::fabs(w.ctx->upper[j] - L) < tau : std::fabs(w.ctx->lower[j] - U) < tau;
}

// Scans row i; false when a moved column does not qualify.
bool scan(const Rewrite &w, Scan *s) {
  const SparseMatrix *rw = w.ctx->lp->row_matrix;
  for (int p = rw->start[w.i]; p < rw->start[w.i + 1]; ++p) {
    if (!live_entry(w.ctx, rw, p)) continue;
    const int j = lmatrix_plain_index(rw->index[p]);
    const double a = rw->value[p];
    if (j == w.side.k) {
      s->k_pos = p;
      continue;
    }
    if (!moved(w, j, a)) {
      ++s->unmoved;
      continue;
    }
    if (!pushed_to_least(w, j, a)) return false;
    ++s->moved;
    if (mippresl_integer_index(w.ctx, j) >= 0) ++s->moved_int;
  }
  return true;
}

// A greater-or-equal row must hold with k at its other value over the snapshot bounds.
bool ge_holds_at_other_value(const Rewrite &w) {
  const SparseMatrix *rw = w.ctx->lp->row_matrix;
  double m = w.ctx->rhs[w.i];
  for (int p = rw->start[w.i]; p < rw->start[w.i + 1]; ++p) {
    if (!live_entry(w.ctx, rw, p)) continue;
    const int j = lmatrix_plain_index(rw->index[p]);
    const double a = rw->value[p];
    if (j == w.side.k) {
      m -= a * (w.side.side == kProbeUpSide ? w.side.lo : w.side.hi);
      continue;
    }
    const double least = a > 0 ? w.side.lower_work[j] : w.side.upper_work[j];
    if (std::fabs(least) >= kStoredInfinity) return false;
    m -= a * least;
  }
  return m <= w.tol.zero_tol;
}

// The entry of row i in column j's list of the column-wise copy, or -1.
int column_entry(const SparseMatrix *cw, int j, int i) {
  for (int q = cw->start[j]; q < cw->start[j + 1]; ++q)
    if (lmatrix_plain_index(cw->index[q]) == i && cw->value[q] != 0) return q;
  return -1;
}

void write_entry(Rewrite *w, int p, double v) {
  BbLpData *lp = w->ctx->lp;
  const int j = lmatrix_plain_index(lp->row_matrix->index[p]);
  const int q = column_entry(lp->col_matrix, j, w->i);
  lp->row_matrix->value[p] = v;
  if (q >= 0) lp->col_matrix->value[q] = v;
  if (v != 0) return;
  --w->counters->nnz;
  --w->ctx->col_status[j];
}

// The row's new class: a row over 0/1 columns left with the moved columns and k only is a
// knapsack row, a set packing row when its literals sum to at most one; else an integer row.
int new_class(const Rewrite &w, int moved_binaries, double k_coef) {
  const BbLpData &lp = *w.ctx->lp;
  const int t = lp.term_count[w.i];
  if (w.side.lo != 0 || w.side.hi != 1 || t != moved_binaries + 2) return kRowInteger;
  if (std::fabs(k_coef) != 1) return kRowBinaryKnapsack;
  const SparseMatrix *rw = lp.row_matrix;
  double sum = 0;  // of the negative (less) or positive (greater) coefficients
  for (int p = rw->start[w.i]; p < rw->start[w.i + 1]; ++p) {
    if (!live_entry(w.ctx, rw, p)) continue;
    const double a = rw->value[p];
    if ((a < 0) == w.less) sum += a;
  }
  const double rhs = w.ctx->rhs[w.i];
  if (w.less) return rhs - sum == 1 ? kRowSetPacking : kRowBinaryKnapsack;
  return sum - rhs == 1 ? kRowSetPackingReversed : kRowBinaryKnapsack;
}

// Writes the implication: the moved columns' new coefficients, the unmoved ones removed, k's
// big-M R and the right-hand side from the constant B.
void rewrite(Rewrite *w, const Scan &s) {
  MipPresolveContext *ctx = w->ctx;
  BbLpData *lp = ctx->lp;
  const SparseMatrix *rw = lp->row_matrix;
  const bool integer = s.moved_int == s.moved;
  const double *L = w->side.lower_work, *U = w->side.upper_work;
  double R = 0, B = 0;
  int binaries = 0;
  for (int p = rw->start[w->i]; p < rw->start[w->i + 1]; ++p) {
    if (p == s.k_pos || !live_entry(ctx, rw, p)) continue;
    const int j = lmatrix_plain_index(rw->index[p]);
    const double a = rw->value[p];
    if (!moved(*w, j, a)) {
      write_entry(w, p, 0);
      continue;
    }
    // The bound the side pushed j to: where it contributes least to the row.
    const bool at_lower = (a > 0) == w->less;
    const double pushed = at_lower ? L[j] : U[j];
    if (integer) {
      const double unit = a > 0 ? 1 : -1;
      R += U[j] - L[j];
      B += unit * pushed;
      if (L[j] == 0 && U[j] == 1) ++binaries;
      write_entry(w, p, unit);
    } else {
      R += (U[j] - L[j]) * std::fabs(a);
      B += a * pushed;
    }
  }
  if (!integer) R *= 1.01;
  // Less-or-equal: the moved columns' distance from their pushed bounds is at most R (u - x_k)
  // on the up side, R (x_k - l) on the down side; the greater-or-equal row is its negation.
  const bool up = w->side.side == kProbeUpSide;
  const double sign = w->less ? 1 : -1;
  const double k_coef = up ? sign * R : -sign * R;
  const double rhs = B + (up ? w->side.hi : w->side.lo) * k_coef;
  write_entry(w, s.k_pos, k_coef);
  ctx->rhs[w->i] = rhs;
  std::vector<double> &max_coef = w->state->row_max_coef;
  if (w->i < static_cast<int>(max_coef.size()))
    max_coef[w->i] = std::max({max_coef[w->i], std::fabs(k_coef), 1.0});
  bblpdata_mark_stale(lp, w->i);
  mippresl_refresh_row(ctx, w->i);
  if (integer) {
    w->side.row_probe_bits[w->i] = 0;
    lp->row_class[w->i] = static_cast<char>(new_class(*w, binaries, k_coef));
    lp->row_flags[w->i] |= kRowIntegralCoefs;
    if (R != std::round(R)) lp->row_flags[w->i] &= ~kRowIntegralCoefs;
  } else {
    lp->row_class[w->i] = kRowMixed;
    lp->row_flags[w->i] &= ~kRowIntegralCoefs;
  }
}

int run(Rewrite *w) {
  const MipPresolveContext *ctx = w->ctx;
  const BbLpData &lp = *ctx->lp;
  const ProbeSideRows &side = w->side;
  const int i = w->i;
  const double tau = w->tol.zero_tol;
  const uint16_t bit = side.side == kProbeUpSide ? kRowRedundantAtLower : kRowRedundantAtUpper;
  if (int64_t{side.hi} - side.lo != 1 || (side.row_probe_bits[i] & bit) == 0) return 0;
  if (w->less && !(lp.term_count[i] == lp.max_finite[i] + 1 && lp.max_residual[i] >= -tau))
    return 0;
  if (!w->less && !(lp.term_count[i] == lp.min_finite[i] + 1 && lp.min_residual[i] <= tau))
    return 0;
  Scan s;
  if (!scan(*w, &s) || s.unmoved == 0 || s.moved == 0 || s.k_pos < 0) return 0;
  if (!w->less && !ge_holds_at_other_value(*w)) return 0;
  rewrite(w, s);
  return 1;
}

}  // namespace

int mipprobe_implication_row_le(MipPresolveContext *ctx, MipProbeState *state,
                                const MipPresolveTolerances &tol, PresolveCounters *counters,
                                const ProbeSideRows &side, int i) {
  Rewrite w{ctx, state, tol, counters, side, i, true};
  return run(&w);
}

int mipprobe_implication_row_ge(MipPresolveContext *ctx, MipProbeState *state,
                                const MipPresolveTolerances &tol, PresolveCounters *counters,
                                const ProbeSideRows &side, int i) {
  Rewrite w{ctx, state, tol, counters, side, i, false};
  return run(&w);
}
