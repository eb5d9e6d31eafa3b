// Binaries of two cover rows whose literal other literals can stand in for.
#include "presolve/mip_cover_dual_fixing.h"

#include <algorithm>
#include <vector>

#include "core/sparse_matrix.h"
#include "presolve/lp_presolve.h"
#include "presolve/mip_clique_fixing.h"
#include "presolve/mip_gub_rows.h"
#include "presolve/mip_reduction_support.h"

namespace {

double zero_tol(const MipPresolveTolerances *settings) {
  return settings ? settings->zero_tol : MipPresolveTolerances{}.zero_tol;
}

// The objective's cost of turning on the literal of sign `sign` of column j.
double literal_cost(const MipPresolveContext *ctx, int j, int sign) {
  return sign * ctx->lp->obj_sense * ctx->costs[j];
}

// The two live rows of column j, or false.
bool two_rows(const MipPresolveContext *ctx, int j, int *rows) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  int count = 0;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    if (cw->value[p] == 0.0 || mippresl_row_deleted(ctx->lp, cw->index[p])) continue;
    if (count == 2) return false;
    rows[count++] = cw->index[p];
  }
  return count == 2;
}

// A literal that may stand in for x's in a cover row: free to turn on, and what that costs (its
// gains count as nothing).
struct StandIn {
  int col;
  int sign;
  double cost;
};

std::vector<StandIn> stand_ins(const MipPresolveContext *ctx, const ColumnLocks &locks,
                               const std::vector<GubLiteral> &literals, int x) {
  std::vector<StandIn> out;
  for (const GubLiteral &l : literals) {
    if (l.col == x || mippresl_column_nonlinear(ctx->lp, l.col)) continue;
    if ((l.sign > 0 ? locks.up[l.col] : locks.down[l.col]) != 0) continue;
    out.push_back({l.col, l.sign, std::max(0.0, literal_cost(ctx, l.col, l.sign))});
  }
  std::sort(out.begin(), out.end(),
            [](const StandIn &a, const StandIn &b) { return a.cost < b.cost; });
  return out;
}

int sign_of(const std::vector<GubLiteral> &literals, int j) {
  for (const GubLiteral &l : literals)
    if (l.col == j) return l.sign;
  return 0;
}

// The least cost of covering both rows without x: one literal of both, or one of each on two
// columns; a negative value when there is no way.
double cover_cost(const std::vector<StandIn> &first, const std::vector<StandIn> &second) {
  double best = -1;
  const auto take = [&best](double c) { best = best < 0 ? c : std::min(best, c); };
  for (const StandIn &a : first) {
    for (const StandIn &b : second) {
      if (a.col == b.col) {
        if (a.sign == b.sign) take(a.cost);
        continue;
      }
      // Both lists are ordered by cost: the first pair of two columns is the cheapest for a.
      take(a.cost + b.cost);
      break;
    }
  }
  return best;
}

}  // namespace

int mipdup_fix_two_cover_binaries(MipPresolveContext *ctx, PresolveStack *stack,
                                  const MipPresolveTolerances *settings, PresolveCounters *counters,
                                  const ColumnLocks &locks) {
  const BbIpData *ip = ctx->ip;
  const double tol = zero_tol(settings);
  std::vector<GubLiteral> first, second;
  int outcome = kPassNoChange;
  for (int q = 0; q < ip->int_col_count; ++q) {
    const int x = ip->int_col_list[q];
    int rows[2];
    if (ctx->col_status[x] != 2 || !mippresl_unit_binary(ctx, x) ||
        mippresl_column_nonlinear(ctx->lp, x) || !two_rows(ctx, x, rows))
      continue;
    if (!mipgub_row_literals(ctx, rows[0], true, &first) ||
        !mipgub_row_literals(ctx, rows[1], true, &second))
      continue;
    const int sign = sign_of(first, x);
    if (sign == 0 || sign_of(second, x) != sign) continue;
    const double own = literal_cost(ctx, x, sign);
    const double others =
        cover_cost(stand_ins(ctx, locks, first, x), stand_ins(ctx, locks, second, x));
    if (others < 0 || others > own + tol) continue;
    if (!mipgub_fix_binary(ctx, stack, counters, x, sign > 0 ? 0 : 1, 0, kCoverDualFixingTag))
      return kPassNoMemory;
    outcome = kPassChanged;
  }
  return outcome;
}
