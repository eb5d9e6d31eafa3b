// Fixing by the knapsack bounds of a model of one row (see the header for the argument).
#include "mippresolve/mip_knapsack_fixing.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"

namespace {

// The one live row, or -1 when there is none or more than one.
int only_live_row(const BbLpData *lp) {
  int found = -1;
  for (int i = 0; i < lp->row_count; ++i) {
    if (mippresl_row_deleted(lp, i)) continue;
    if (found >= 0) return -1;
    found = i;
  }
  return found;
}

// The row as a knapsack: its items and capacity. False when a column does not qualify.
bool read_knapsack(const MipPresolveContext *ctx, int i, std::vector<MipKnapsackItem> *items,
                   double *capacity) {
  const BbLpData *lp = ctx->lp;
  const double p = lp->row_sense[i] == kSenseLess ? 1.0 : -1.0;
  const double sigma = lp->obj_sense;
  double g = p * ctx->rhs[i];
  items->clear();
  const SparseMatrix *rw = lp->row_matrix;
  for (int e = rw->start[i]; e < rw->start[i + 1]; ++e) {
    const int j = rw->index[e];
    const double h = p * rw->value[e];
    if (h == 0.0 || ctx->col_status[j] < 0) continue;
    const int k = mippresl_integer_index(ctx, j);
    if (k < 0 || ctx->ip->int_lower[k] <= kIntLowerInfinite) return false;
    const double lower = ctx->ip->int_lower[k], upper = ctx->ip->int_upper[k];
    const bool complemented = h < 0;
    if (complemented && upper >= kIntUpperInfinite) return false;
    g -= h * (complemented ? upper : lower);
    const double value = -sigma * ctx->costs[j];
    items->push_back({j, complemented, std::fabs(h), complemented ? -value : value,
                      upper >= kIntUpperInfinite ? kActivityInfinity : upper - lower});
  }
  *capacity = g;
  return true;
}

// The relaxation over the items in order of value per weight: its value, the critical item's
// position (items.size() when every gaining item fits) and its ratio (0 then).
struct Relaxation {
  double value = 0;
  size_t critical = 0;
  double beta = 0;
};

Relaxation relax(const std::vector<MipKnapsackItem> &items, double capacity) {
  Relaxation lp;
  double w = capacity;
  for (lp.critical = 0; lp.critical < items.size(); ++lp.critical) {
    const MipKnapsackItem &it = items[lp.critical];
    if (it.value <= 0) break;
    if (it.weight * it.range > w) {
      lp.beta = it.value / it.weight;
      lp.value += lp.beta * w;
      return lp;
    }
    lp.value += it.value * it.range;
    w -= it.weight * it.range;
  }
  lp.critical = items.size();
  return lp;
}

// The greedy point in the same order (gaining items only, as many whole units as fit): its value
// and each item's units.
double greedy(const std::vector<MipKnapsackItem> &items, double capacity,
              std::vector<double> *units) {
  const double eps = 1e-9 * (1 + std::fabs(capacity));
  double w = capacity, total = 0;
  units->assign(items.size(), 0.0);
  for (size_t k = 0; k < items.size() && items[k].value > 0; ++k) {
    const MipKnapsackItem &it = items[k];
    const double a = std::min(it.range, std::floor((w + eps) / it.weight));
    if (a <= 0) continue;
    (*units)[k] = a;
    w -= a * it.weight;
    total += a * it.value;
  }
  return total;
}

// Fixes item `it` with y at `y`. 1, or 0 when the removal could not be recorded.
int fix_item(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
             const MipKnapsackItem &it, double y, int tag) {
  const int j = it.col, k = mippresl_integer_index(ctx, j);
  BbIpData *ip = ctx->ip;
  const int v = static_cast<int>(it.complemented ? ip->int_upper[k] - y : ip->int_lower[k] + y);
  if (ip->int_lower[k] != v) mippresl_set_int_lower(ctx, j, k, v);
  if (ip->int_upper[k] != v) mippresl_set_int_upper(ctx, j, k, v);
  ctx->lower[j] = ctx->upper[j] = v;
  return mippresl_remove_fixed_column(ctx, stack, j, counters, 0, tag);
}

}  // namespace

int mippre_single_row_knapsack(MipPresolveContext *ctx, PresolveStack *stack,
                               PresolveCounters *counters, std::vector<MipKnapsackItem> *items) {
  const BbLpData *lp = ctx->lp;
  if (lp->has_nonlinear || lp->quad_terms > 0 || counters->rows != 1 || !ctx->ip) return 0;
  const int i = only_live_row(lp);
  if (i < 0 || (lp->row_sense[i] != kSenseLess && lp->row_sense[i] != kSenseGreater)) return 0;
  double capacity = 0;
  if (!read_knapsack(ctx, i, items, &capacity) || items->empty() || capacity < 0) return 0;
  std::sort(items->begin(), items->end(), [](const MipKnapsackItem &a, const MipKnapsackItem &b) {
    return a.value * b.weight > b.value * a.weight;
  });
  const Relaxation lp_bound = relax(*items, capacity);
  std::vector<double> units;
  const double best = greedy(*items, capacity, &units);
  const double margin = 1e-7 * (1 + std::fabs(best));
  int fixed = 0;
  for (size_t k = 0; k < items->size(); ++k) {
    const MipKnapsackItem &it = (*items)[k];
    int tag = 0;
    double y = 0;
    if (k < lp_bound.critical && lp_bound.critical < items->size() &&
        best > lp_bound.value - it.value + lp_bound.beta * it.weight + margin) {
      tag = kKnapsackPackedTag;
      y = it.range;
    } else if (k > lp_bound.critical && units[k] == 0 &&
               best > lp_bound.value + it.value - lp_bound.beta * it.weight + margin) {
      tag = kKnapsackEmptyTag;
    }
    if (tag == 0) continue;
    if (!fix_item(ctx, stack, counters, it, y, tag)) return kPassNoMemory;
    fixed = 1;
  }
  return fixed;
}
