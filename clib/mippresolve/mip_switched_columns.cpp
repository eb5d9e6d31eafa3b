// The columns a binary switches, taken out of its switch rows (mippresolve/mip_switched_columns.h).
#include "mippresolve/mip_switched_columns.h"

#include <cmath>

#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "mippresolve/mip_vub_aggregation.h"

namespace {

// For one binary P, walks P's rows for those that force their other columns to 0 at P = 0, then
// deletes such a column from P's other inequalities where P = 1 already leaves slack, folding its
// upper bound into P's coefficient. The shared struct refers to the caller's mark vectors, so
// marks set through a const reference reach the caller and persist after the call. A marked row is
// neither changed again nor used as a forcing row.
struct Step {
  MipPresolveContext *ctx;
  PresolveCounters *counters;
  const MipPresolveTolerances &tol;
  int P;
  std::vector<uint8_t> &row_done, &col_done;
};

bool usable_inequality(const Step &s, int i) {
  const BbLpData *lp = s.ctx->lp;
  const int sense = lp->row_sense[i];
  return !mippresl_row_deleted(lp, i) && !mippresl_row_excluded(lp, i) && !s.row_done[i] &&
         (sense == kSenseLess || sense == kSenseGreater);
}

// Returns 0 when j has no entry in row i, which the caller's test D >= 0 then rejects.
double coefficient(const MipPresolveContext *ctx, int i, int j) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (rw->index[p] == j && rw->value[p] != 0.0) return rw->value[p];
  return 0;
}

// Row F reads sum a_k z_k + D P <= 0 oriented, D < 0, every a_k > 0 over columns of lower bound
// 0: P = 0 forces them all to 0.
bool forces_at_zero(const Step &s, int F) {
  const MipPresolveContext *ctx = s.ctx;
  const int sense = ctx->lp->row_sense[F];
  if (!usable_inequality(s, F) || ctx->rhs[F] != 0.0) return false;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  bool others = false;
  for (int p = rw->start[F]; p < rw->start[F + 1]; ++p) {
    const int k = rw->index[p];
    const double a = sense * rw->value[p];
    if (a == 0.0 || ctx->col_status[k] < 0) continue;
    if (k == s.P) {
      if (a >= 0) return false;
      continue;
    }
    const BbColumnBounds b = mippresl_column_bounds(ctx, k);
    if (a < 0 || !b.lo_finite || b.lo != 0.0) return false;
    others = true;
  }
  // False when P stands alone, as the row then forces no column.
  return others;
}

// Row r (oriented, P's coefficient D < 0) leaves every point slack at P = 1: the greatest value
// of its other terms is at most rhs - D.
bool slack_at_one(const Step &s, int r, double D) {
  const MipPresolveContext *ctx = s.ctx;
  const int sense = ctx->lp->row_sense[r];
  const SparseMatrix *rw = ctx->lp->row_matrix;
  // With c in [0, 4], w in [0, 5] and 2c + w - 10P <= 3, the sum is 8 + 5 = 13, and 3 + 10 = 13
  // admits it.
  double most = 0;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
    const int k = rw->index[p];
    const double a = sense * rw->value[p];
    if (a == 0.0 || ctx->col_status[k] < 0 || k == s.P) continue;
    const BbColumnBounds b = mippresl_column_bounds(ctx, k);
    // An infinite bound in the growing direction leaves the sum unlimited, so slack cannot be
    // shown.
    if (!(a > 0 ? b.up_finite : b.lo_finite)) return false;
    most += a * (a > 0 ? b.up : b.lo);
  }
  return most <= sense * ctx->rhs[r] - D + s.tol.feas_tol;
}

bool row_empty(const MipPresolveContext *ctx, int i) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (rw->value[p] != 0.0 && ctx->col_status[rw->index[p]] >= 0) return false;
  return true;
}

// c leaves row r and P's oriented coefficient D becomes D + a_c ub(c).
void take_out(const Step &s, int r, int c, double a_c, double D) {
  MipPresolveContext *ctx = s.ctx;
  BbLpData *lp = ctx->lp;
  const int sense = lp->row_sense[r];
  mippre_set_row_entry(lp, r, c, 0.0);
  --ctx->col_status[c];
  --s.counters->nnz;
  // In 2c + w - 10P <= 3 with c at most 4, this gives -10 + 8 = -2, leaving w - 2P <= 3: still w
  // <= 3 at P = 0, and w <= 5 at P = 1.
  const double moved = D + a_c * mippresl_column_bounds(ctx, c).up;
  if (std::fabs(moved) < s.tol.zero_tol) {
    mippre_set_row_entry(lp, r, s.P, 0.0);
    --ctx->col_status[s.P];
    --s.counters->nnz;
  } else {
    mippre_set_row_entry(lp, r, s.P, sense * moved);
  }
  bblpdata_mark_stale(lp, r);
  s.row_done[r] = 1;
  // An emptied row held only c and P, so the slack test bounded the moved coefficient by the
  // right-hand side plus the tolerance; as that coefficient is about 0, the row holds within
  // tolerances and can go.
  if (row_empty(ctx, r))
    mippresl_delete_row(r, ctx, s.counters, 0, 0, nullptr, nullptr, nullptr, 0);
}

// Takes column c, which F forces to 0 at P = 0, out of P's other rows that only repeat it.
bool take_out_of_rows(const Step &s, int F, int c) {
  const MipPresolveContext *ctx = s.ctx;
  const BbColumnBounds cb = mippresl_column_bounds(ctx, c);
  // The upper bound enters P's new coefficient, so it must be finite; the lower bound 0 was
  // checked on F.
  if (!cb.up_finite || mippresl_column_nonlinear(ctx->lp, c)) return false;
  const SparseMatrix *cw = ctx->lp->col_matrix;
  bool changed = false;
  for (int p = cw->start[c]; p < cw->start[c + 1]; ++p) {
    const int r = lmatrix_plain_index(cw->index[p]);
    // F must keep c, since the argument for removing c elsewhere rests on it.
    if (r == F || cw->value[p] == 0.0 || !usable_inequality(s, r)) continue;
    const int sense = ctx->lp->row_sense[r];
    const double a_c = sense * cw->value[p], D = sense * coefficient(ctx, r, s.P);
    if (a_c <= 0 || D >= 0 || !slack_at_one(s, r, D)) continue;
    take_out(s, r, c, a_c, D);
    changed = true;
  }
  return changed;
}

}  // namespace

int mippre_take_out_switched_columns(MipPresolveContext *ctx, PresolveCounters *counters,
                                     const MipPresolveTolerances &tol, int P,
                                     std::vector<uint8_t> *row_done,
                                     std::vector<uint8_t> *col_done) {
  const Step s{ctx, counters, tol, P, *row_done, *col_done};
  const SparseMatrix *cw = ctx->lp->col_matrix, *rw = ctx->lp->row_matrix;
  bool changed = false;
  for (int q = cw->start[P]; q < cw->start[P + 1]; ++q) {
    const int F = lmatrix_plain_index(cw->index[q]);
    if (cw->value[q] == 0.0 || !forces_at_zero(s, F)) continue;
    bool used = false;
    for (int p = rw->start[F]; p < rw->start[F + 1]; ++p) {
      const int c = rw->index[p];
      // A count below 2 means c has no live row besides F to leave.
      if (c == P || rw->value[p] == 0.0 || ctx->col_status[c] < 2 || s.col_done[c]) continue;
      if (!take_out_of_rows(s, F, c)) continue;
      s.col_done[c] = 1;
      used = true;
    }
    // Marked only after the loop, so F can serve several columns; from then on no later forcing
    // row can alter the coefficients those removals rely on.
    if (used) s.row_done[F] = 1;
    changed = changed || used;
  }
  return changed ? 1 : 0;
}
