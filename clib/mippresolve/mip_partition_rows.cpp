// Cover and cardinality rows against set partitioning rows.
#include "mippresolve/mip_partition_rows.h"

#include <cmath>

#include "mippresolve/mip_clique_rows.h"
#include "mippresolve/mip_gub_rows.h"
#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"

namespace {

// Simplifies one row of binaries by comparing it with the set partitioning equations its clique
// cover touches. Both entry points read each touched equation as literals, look up which of them
// the row holds and with what sign, then delete the row, remove entries or substitute through the
// equation. Coefficients, right-hand side and the cover's shared counts must change together, with
// a row refresh after the last edit.
constexpr int kMinPartitionSize = 3;

// The literals of the partitioning row of list L, or false when L is a pair list or its row no
// longer reads as a clique equation.
bool partition_literals(const MipPresolveContext *ctx, const MipCliqueListIndex &index, int L,
                        std::vector<GubLiteral> *lits) {
  const int p = index.list_row[L];
  if (p < 0 || mippresl_row_deleted(ctx->lp, p) || !mipgub_row_is_equation(ctx->lp, p))
    return false;
  return mipgub_row_literals(ctx, p, false, lits);
}

// Entry k of the row under study for column j, or -1 when j is not an ungrouped member.
int entry_of(const MipGroupWork &w, int j) {
  // Ungrouped members are stored as the complement of their entry number: entry 0 is held as -1,
  // entry 4 as -5.
  const int pos = w.shared->position[j];
  return pos < 0 ? ~pos : -1;
}

// Takes column j's entry out of the row, with its value `x` moved into the right-hand side.
void remove_entry(MipGroupWork *w, const MipCliqueListIndex &index, int j, double a, double x) {
  const int r = w->cover->row;
  w->ctx->rhs[r] -= a * x;
  mipgub_cover_drop_column(w->ctx, index, w->shared, *w->cover, j);
  mipgub_set_entry(w->ctx, w->counters, r, j, 0.0);
}

struct Comparison {
  int opposite = 0, same = 0, outside = 0;
  GubLiteral missing{-1, 0};
};

}  // namespace

int mipgub_cover_vs_partition(MipGroupWork *w, const MipCliqueListIndex &index, int apply,
                              MipDeferredRows *deferred, int *changed) {
  MipPresolveContext *ctx = w->ctx;
  const int r = w->cover->row;
  if (!mipgub_is_cover_class(ctx->lp->row_class[r])) return 0;
  std::vector<GubLiteral> own, lits;
  if (!mipgub_row_literals(ctx, r, true, &own)) return 0;
  // A coefficient a stands for x_j when a * d is positive and for 1 - x_j otherwise.
  const int d = mipgub_literal_orientation(ctx->lp, r);
  for (int L : w->cover->touched) {
    const int count = w->shared->list_count[L];
    if (count < 1 || !partition_literals(ctx, index, L, &lits)) continue;
    const int e = static_cast<int>(lits.size());
    if (e < kMinPartitionSize || count + 1 < e) continue;
    Comparison c;
    for (const GubLiteral &l : lits) {
      const int k = entry_of(*w, l.col);
      if (k < 0) {
        ++c.outside;
        c.missing = l;
        continue;
      }
      const int sign = mipgub_entry_coef(ctx, *w->cover, k) * d > 0 ? 1 : -1;
      ++(sign == l.sign ? c.same : c.opposite);
    }
    // Two opposite literals give (1 - u) + (1 - v) >= 1, as u and v cannot both be 1; holding all
    // the literals gives a sum of exactly 1.
    if (c.opposite >= 2 || (c.opposite == 0 && c.outside == 0)) {
      mipgub_cover_clear(w->shared, w->cover);
      mippresl_delete_row(r, ctx, w->counters, 0, 0, nullptr, nullptr, nullptr, 0);
      return 2;
    }
    // With x1 + x2 + x3 = 1, the row (1 - x1) + x2 + y >= 1 loses x2: x2 = 1 forces x1 = 0, which
    // already satisfies the row.
    if (c.opposite == 1 && c.same > 0 && !apply) {
      for (const GubLiteral &l : lits) {
        const int k = entry_of(*w, l.col);
        if (k < 0) continue;
        const double a = mipgub_entry_coef(ctx, *w->cover, k);
        if ((a * d > 0 ? 1 : -1) == l.sign) remove_entry(w, index, l.col, a, l.sign > 0 ? 0 : 1);
      }
      mippresl_refresh_row(ctx, r);
      return 1;
    }
    if (c.opposite != 0 || c.outside != 1) continue;
    if (!apply) {
      // A row counts once however many equations mark it, and the walk goes on because a later
      // equation may still delete or shorten it.
      if (!deferred->marked[r]) ++deferred->count;
      deferred->marked[r] = 1;
      continue;
    }
    // The shared literals sum to 1 - missing: written as the missing complement.
    const double coef = -d * c.missing.sign;
    if (!mipgub_insert_row_entries(ctx, w->counters, r, 1, &c.missing.col, &coef)) return 0;
    // The subtraction of d below assumes a complement 1 - x_j with its constant; a complement that
    // is plain x_j has none, so d is added in advance.
    ctx->rhs[r] += c.missing.sign < 0 ? coef : 0.0;
    const SparseMatrix *rw = ctx->lp->row_matrix;
    std::vector<std::pair<int, double>> shared_entries;
    for (int p = rw->start[r]; p < rw->start[r + 1]; ++p)
      if (rw->value[p] != 0.0 && mipgub_literal_sign(lits, rw->index[p]) != 0 &&
          rw->index[p] != c.missing.col)
        shared_entries.push_back({rw->index[p], rw->value[p]});
    for (auto [j, a] : shared_entries) remove_entry(w, index, j, a, a * d > 0 ? 0.0 : 1.0);
    // For x1 + x2 + y >= 1 and x1 + x2 + x3 = 1, the right-hand side falls from 1 to 0 and the row
    // becomes y - x3 >= 0.
    ctx->rhs[r] -= d;
    mippresl_refresh_row(ctx, r);
    *changed = 1;
    return 0;
  }
  return 0;
}

int mipgub_cardinality_vs_partition(MipGroupWork *w, const MipCliqueListIndex &index, int apply,
                                    int *changed) {
  MipPresolveContext *ctx = w->ctx;
  const int r = w->cover->row;
  if (ctx->lp->row_class[r] != kRowUnitBinary) return 0;
  const double ztol = mipgub_group_tolerances(ctx).zero;
  std::vector<GubLiteral> lits;
  int result = 0;
  for (int L : w->cover->touched) {
    const int count = w->shared->list_count[L];
    if (count < 1 || !partition_literals(ctx, index, L, &lits)) continue;
    const int e = static_cast<int>(lits.size());
    if (count < e - 1) continue;
    const int p = index.list_row[L];
    int same = 0, outside = 0, missing = -1;
    for (const GubLiteral &l : lits) {
      const int k = entry_of(*w, l.col);
      if (k < 0) {
        ++outside;
        missing = l.col;
      } else if (mipgub_row_coefficient(ctx, p, l.col) * mipgub_entry_coef(ctx, *w->cover, k) > 0) {
        ++same;
      }
    }
    if (outside > 1) continue;
    // A missing literal enters only when every shared one cancels: e - 1 entries go and one comes,
    // a gain from three literals up.
    if (outside == 1 && (apply || e < kMinPartitionSize || (same != 0 && same != e - 1))) continue;
    const int shared_count = e - outside;
    // Adding a multiple of an equation keeps the feasible points. For x1 + x2 - x3 + y <= 1
    // against x1 + x2 + x3 = 1, same is 2 of 3, so h is -1 and the row becomes y - 2 x3 <= 0.
    const double h = 2 * same > shared_count ? -1.0 : 1.0;
    if (outside == 1) {
      const double coef = h * mipgub_row_coefficient(ctx, p, missing);
      if (!mipgub_insert_row_entries(ctx, w->counters, r, 1, &missing, &coef)) continue;
    }
    bool unit = true;
    for (const GubLiteral &l : lits) {
      if (l.col == missing) continue;
      const double c =
          h * mipgub_row_coefficient(ctx, p, l.col) + mipgub_row_coefficient(ctx, r, l.col);
      if (std::fabs(c) <= ztol) {
        mipgub_cover_drop_column(ctx, index, w->shared, *w->cover, l.col);
        mipgub_set_entry(ctx, w->counters, r, l.col, 0.0);
        continue;
      }
      mipgub_set_entry(ctx, w->counters, r, l.col, c);
      unit = unit && std::fabs(c) == 1.0;
    }
    ctx->rhs[r] += h * ctx->rhs[p];
    if (!unit) ctx->lp->row_class[r] = kRowBinaryKnapsack;
    mippresl_refresh_row(ctx, r);
    *changed = 1;
    // An entered literal is not added to the cover here, so the walk stops instead of going on
    // with lists that miss it.
    if (outside == 1 || mipgub_live_count(ctx->lp, r) == 1) return 2;
    result = 1;
    if (!unit || apply) return 1;
  }
  return result;
}
