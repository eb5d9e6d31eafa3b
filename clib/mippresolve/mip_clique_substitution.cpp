// Shortening a packing row by an equation whose literals it holds almost all of.
#include "mippresolve/mip_clique_substitution.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_clique_fixing.h"
#include "mippresolve/mip_clique_rows.h"
#include "mippresolve/mip_gub_rows.h"
#include "mippresolve/mip_reduction_support.h"

namespace {

bool live_entry(const MipPresolveContext *ctx, int j, double a) {
  return a != 0.0 && ctx->col_status[j] >= 0;
}

void clear_row_marks(const MipPresolveContext *ctx, int i, int *marks) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) marks[rw->index[p]] = 0;
}

// The positions of E's live entries outside R (their columns do not carry R's mark), in *outside;
// false when a column R holds carries E's literal complemented.
bool scan_equation(const MipPresolveContext *ctx, const MipEqualityClique &in, int *outside,
                   int *inside) {
  const int orient = mipgub_row_orientation(ctx->lp, in.e_row);
  *outside = *inside = 0;
  for (int k = 0; k < in.count; ++k) {
    const int j = in.cols[k];
    if (!live_entry(ctx, j, in.coefs[k])) continue;
    if (in.marks[j] != in.mark) {
      in.work[(*outside)++] = k;
      continue;
    }
    const int s = orient * in.coefs[k] > 0 ? 1 : -1;
    if (s * in.signs[k] < 0) return false;
    ++*inside;
  }
  return true;
}

// Whether R's marked entries are exactly E's marked columns with the same literals, and both
// rows are packing rows as they stand.
bool rows_agree(const MipPresolveContext *ctx, const MipEqualityClique &in, int inside) {
  std::vector<GubLiteral> e_lits, r_lits;
  if (!mipgub_row_literals(ctx, in.e_row, false, &e_lits) ||
      !mipgub_row_literals(ctx, in.r_row, false, &r_lits))
    return false;
  std::vector<int> sign_in_e(static_cast<size_t>(ctx->lp->col_count), 0);
  for (const GubLiteral &l : e_lits) sign_in_e[l.col] = l.sign;
  int marked = 0;
  for (const GubLiteral &l : r_lits) {
    if (in.marks[l.col] != in.mark) continue;
    if (sign_in_e[l.col] != l.sign) return false;
    ++marked;
  }
  return marked == inside;
}

// Zeroes R's marked entries in the row-wise copy (and in the column-wise one outside row-only
// mode), handing the slots in row-only mode to the literals of E outside R.
void replace_shared_entries(MipPresolveContext *ctx, PresolveCounters *counters,
                            const MipEqualityClique &in, int outside, double h) {
  BbLpData *lp = ctx->lp;
  SparseMatrix *rw = lp->row_matrix;
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = rw->start[in.r_row]; p < rw->start[in.r_row + 1]; ++p) {
    const int j = rw->index[p];
    if (!live_entry(ctx, j, rw->value[p]) || in.marks[j] != in.mark) continue;
    --ctx->col_status[j];
    if (!in.row_only) {
      for (int q = cw->start[j]; q < cw->start[j + 1]; ++q)
        if (cw->index[q] == in.r_row && cw->value[q] != 0.0) cw->value[q] = 0.0;
    }
    if (in.row_only && outside > 0) {
      const int k = in.work[--outside];
      rw->index[p] = in.cols[k];
      rw->value[p] = -h * in.coefs[k];
      ++ctx->col_status[in.cols[k]];
      continue;
    }
    rw->value[p] = 0.0;
    if (counters) --counters->nnz;
  }
}

// Puts R's live entries first, ordered by column, and clears the slots after them.
void sort_row(const MipPresolveContext *ctx, int i) {
  SparseMatrix *rw = ctx->lp->row_matrix;
  std::vector<std::pair<int, double>> live;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (live_entry(ctx, rw->index[p], rw->value[p])) live.push_back({rw->index[p], rw->value[p]});
  std::sort(live.begin(), live.end());
  int p = rw->start[i];
  for (const auto &[j, v] : live) {
    rw->index[p] = j;
    rw->value[p++] = v;
  }
  for (; p < rw->start[i + 1]; ++p) {
    rw->index[p] = 0;
    rw->value[p] = 0.0;
  }
}

// Adds the one literal of E outside R to R through both copies, with the coefficient of R - E.
bool add_outside_literal(MipPresolveContext *ctx, PresolveCounters *counters,
                         const MipEqualityClique &in, double h) {
  const int k = in.work[0];
  const int j = in.cols[k];
  const double coef = -h * in.coefs[k];
  const int orient = mipgub_row_orientation(ctx->lp, in.r_row);
  // The extension writes orient for x_j and -orient for 1 - x_j, the latter moving the
  // right-hand side, which is put back: R - E keeps E's constant apart.
  int literal = orient * coef > 0 ? j : ~j;
  const double rhs = ctx->rhs[in.r_row];
  if (!mipgub_extend_clique_row(ctx, in.r_row, nullptr, &literal, 1, counters, nullptr))
    return false;
  ctx->rhs[in.r_row] = rhs;
  return true;
}

}  // namespace

void mipgub_substitute_equality_clique(MipPresolveContext *ctx, PresolveCounters *counters,
                                       const MipEqualityClique &in, MipEqualityCliqueOutcome *out) {
  BbLpData *lp = ctx->lp;
  const int a = in.shared;
  const bool tried = lp->row_sense[in.e_row] == kSenseEqual && in.live - a < std::max(2, a / 2) &&
                     in.count > 0 && a > 2;
  int outside = 0, inside = 0;
  if (tried && scan_equation(ctx, in, &outside, &inside) && in.count > 2 &&
      outside <= std::max(1, a - 3) && rows_agree(ctx, in, inside)) {
    out->matched = 1;
    const SparseMatrix *rw = lp->row_matrix;
    const int stored = rw->start[in.r_row + 1] - rw->start[in.r_row];
    const double h = mipgub_row_orientation(lp, in.e_row) * mipgub_row_orientation(lp, in.r_row);
    const bool rewrite = in.row_only || (outside == 1 && stored <= a + 1 &&
                                         add_outside_literal(ctx, counters, in, h));
    if (rewrite) {
      if (!in.direct) in.candidate_rows[in.candidate] = -1 - in.r_row - lp->row_count;
      replace_shared_entries(ctx, counters, in, in.row_only ? outside : 0, h);
      ctx->rhs[in.r_row] -= h * ctx->rhs[in.e_row];
      lp->row_class[in.r_row] = kRowInteger;
      sort_row(ctx, in.r_row);
      bblpdata_mark_stale(lp, in.r_row);
      mippresl_refresh_row(ctx, in.r_row);
      out->rewritten = 1;
      out->code = kSubstitutedCliqueCode;
    }
  }
  if (tried) clear_row_marks(ctx, in.r_row, in.marks);
  for (int k = 0; k < in.count; ++k) in.marks[in.cols[k]] = 0;
}
