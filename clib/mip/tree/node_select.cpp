// Next-node selection (see node_select.h).
#include "mip/tree/node_select.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>

#include "mip/context/bnb_context.h"
#include "mip/nodes/node_order.h"

namespace {

constexpr int kManyRecords = 100000;
constexpr double kInfinity = 1e30;

BnbNode &at(MipBnbContext *ctx, int node) {
  return ctx->tree.pool.nodes[node];
}

bool in_block(const MipBnbContext *ctx) {
  return ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0;
}

// The bound the held nodes are measured against: the active block's in block mode.
double reference_bound(const MipBnbContext *ctx) {
  return in_block(ctx) ? ctx->blocks.block_best_bound[ctx->blocks.cur_block]
                       : ctx->bounds.best_bound;
}

// The value a flush keeps the stack's nodes below: a hundredth of the way from the bound to the
// incumbent (the active block's stored part in block mode).
double flush_threshold(const MipBnbContext *ctx) {
  const double s = ctx->lpdata.obj_sign;
  const double target = in_block(ctx) ? ctx->blocks.block_inc_obj[ctx->blocks.cur_block]
                                      : ctx->incumbent.incumbent_user_obj;
  return 0.99 * reference_bound(ctx) + 0.01 * s * target;
}

bool better(MipBnbContext *ctx, int a, int b) {
  return ctx->tree.node_cmp(at(ctx, a), at(ctx, b), ctx->tree.pool) != 0;
}

int to_heap(MipBnbContext *ctx, int node) {
  at(ctx, node).flags &= static_cast<uint8_t>(~kNodeInDive);
  return heap_insert(bandb_active_heap(ctx), node, &ctx->tree.pool) ? ZKERR_OUT_OF_MEMORY : 0;
}

// Keeps the stack's first entry when it lies at the best bound and, with keep_last, its last
// entry; the others go to the heap, in order. At most two entries stay.
int thin_stack(MipBnbContext *ctx, bool keep_last) {
  int *stack = ctx->tree.dive_list[1];
  int &count = ctx->tree.dive_count[1];
  if (count == 0) return 0;
  const bool keep_first = std::fabs(at(ctx, stack[0]).bound - reference_bound(ctx)) <= 1e-7;
  int kept[kDiveListLength];
  int k = 0;
  for (int p = 0; p < count; ++p) {
    const bool keep = (p == 0 && keep_first) || (keep_last && p == count - 1 && p > 0);
    if (keep) {
      kept[k++] = stack[p];
    } else if (const int rc = to_heap(ctx, stack[p])) {
      return rc;
    }
  }
  for (int p = 0; p < k; ++p) stack[p] = kept[p];
  count = k;
  return 0;
}

void push_stack(MipBnbContext *ctx, int node) {
  at(ctx, node).flags |= kNodeInDive;
  ctx->tree.dive_list[1][ctx->tree.dive_count[1]++] = node;
}

// Sets node x aside: to the heap once many records were handed out, else onto the thinned
// stack.
int set_aside(MipBnbContext *ctx, int x) {
  if (ctx->tree.pool.used >= kManyRecords) return to_heap(ctx, x);
  if (const int rc = thin_stack(ctx, true)) return rc;
  push_stack(ctx, x);
  return 0;
}

// Sets two nodes aside together, the stack thinned to its kept first entry before.
int set_aside_pair(MipBnbContext *ctx, int a, int b) {
  if (ctx->tree.pool.used >= kManyRecords) {
    const int rc = to_heap(ctx, a);
    return rc ? rc : to_heap(ctx, b);
  }
  if (const int rc = thin_stack(ctx, false)) return rc;
  push_stack(ctx, a);
  push_stack(ctx, b);
  return 0;
}

// The set-row link of the column both children branch on, 0 when the rule does not apply.
int set_row_link(MipBnbContext *ctx, int a, int b) {
  const BnbChangeRecord &ca = at(ctx, a).change, &cb = at(ctx, b).change;
  const bool bound_kinds = (ca.kind == kChangeIntUpper || ca.kind == kChangeIntLower) &&
                           (cb.kind == kChangeIntUpper || cb.kind == kChangeIntLower);
  if (!bound_kinds || ca.index != cb.index || ca.index < 0 || ctx->settings.branchrule == 2)
    return 0;
  if (static_cast<int>(ctx->work.bin_work.size()) <= ca.index) return 0;
  const int link = ctx->work.bin_work[ca.index];
  return link != 0 && std::abs(link) <= ctx->lpdata.row_count ? link : 0;
}

// The choice among the dive list; *mark set when the chosen node's basis must be loaded.
int choose_from_dive(MipBnbContext *ctx, int *chosen, bool *mark) {
  int *d = ctx->tree.dive_list[0];
  int &count = ctx->tree.dive_count[0];
  if (count == 4) {
    const double b0 = at(ctx, d[0]).bound, b1 = at(ctx, d[1]).bound;
    const bool clear = better(ctx, d[0], d[1]) && better(ctx, d[0], d[2]) &&
                       better(ctx, d[0], d[3]) && std::fabs(b0 - b1) > 0.001 * std::fabs(b0);
    if (clear) {
      const bool drop_c2 = !better(ctx, d[2], d[3]);
      const int x = drop_c2 ? d[2] : d[3];
      if (drop_c2) d[2] = d[3];
      count = 3;
      if (const int rc = set_aside(ctx, x)) return rc;
    } else {
      const int x = d[0];
      d[0] = d[1], d[1] = d[2], d[2] = d[3];
      count = 3;
      if (const int rc = set_aside(ctx, x)) return rc;
    }
  }
  if (count == 3) {
    const BnbNode &n0 = at(ctx, d[0]), &n1 = at(ctx, d[1]);
    const double gap = std::fabs(n0.bound - n1.bound);
    bool clear = better(ctx, d[0], d[1]) && better(ctx, d[0], d[2]);
    if (clear && in_block(ctx))
      clear = gap > 0.001 * std::fabs(n0.bound);
    else if (clear && ctx->incumbent.incumbent_obj >= kInfinity)
      clear = gap > 0.001 * std::fabs(n0.bound) && n0.frac_count <= n1.frac_count + 5;
    else if (clear)
      clear = (gap > 0.5 * (std::fabs(n0.bound - ctx->incumbent.incumbent_obj) + 1) ||
               gap > 0.001 * std::fabs(n0.bound)) &&
              n0.frac_count <= n1.frac_count + 100;
    if (clear) {
      *chosen = d[0];
      count = 0;
      *mark = at(ctx, d[0]).basis_slot >= 0;
      return set_aside_pair(ctx, d[1], d[2]);
    }
    const int x = d[0];
    d[0] = d[1], d[1] = d[2];
    count = 2;
    if (const int rc = set_aside(ctx, x)) return rc;
    const int link = in_block(ctx) ? 0 : set_row_link(ctx, d[0], d[1]);
    int pick;
    if (link != 0) {
      const uint8_t want = link < 0 ? kChangeIntLower : kChangeIntUpper;
      pick = at(ctx, d[0]).change.kind == want ? 0 : 1;
    } else {
      pick = better(ctx, d[0], d[1]) ? 0 : 1;
    }
    *chosen = d[pick];
    d[0] = d[1 - pick];
    count = 1;
    return 0;
  }
  if (count == 2) {
    const int pick = better(ctx, d[0], d[1]) ? 0 : 1;
    *chosen = d[pick];
    d[0] = d[1 - pick];
    count = 1;
    return 0;
  }
  *chosen = d[0];
  count = 0;
  return 0;
}

// Flush: the dive list goes to the heap, and the stack keeps only the nodes well below the
// incumbent.
int flush_lists(MipBnbContext *ctx) {
  for (int k = 0; k < ctx->tree.dive_count[0]; ++k)
    if (const int rc = to_heap(ctx, ctx->tree.dive_list[0][k])) return rc;
  ctx->tree.dive_count[0] = 0;
  const double t = flush_threshold(ctx);
  int *stack = ctx->tree.dive_list[1];
  int kept = 0;
  for (int k = 0; k < ctx->tree.dive_count[1]; ++k) {
    if (at(ctx, stack[k]).bound >= t) {
      if (const int rc = to_heap(ctx, stack[k])) return rc;
    } else {
      stack[kept++] = stack[k];
    }
  }
  ctx->tree.dive_count[1] = kept;
  return 0;
}

}  // namespace

int bandb_select_next_node(MipBnbContext *ctx, int flush, int *load_basis) {
  *load_basis = 0;
  const int entry_valid = ctx->relax.relax_valid;
  ctx->relax.relax_valid = 0;
  ctx->tree.last_node = ctx->tree.cur_node;
  bool mark = false;
  int chosen = -1;
  if (!flush && ctx->tree.dive_count[0] > 0) {
    if (const int rc = choose_from_dive(ctx, &chosen, &mark)) return rc;
    ++ctx->tree.dive_steps;
  } else {
    if (flush)
      if (const int rc = flush_lists(ctx)) return rc;
    ctx->tree.dive_steps = 1;
    mark = true;
    if (ctx->tree.dive_count[1] > 0) {
      chosen = ctx->tree.dive_list[1][--ctx->tree.dive_count[1]];
    } else if (heap_pop(bandb_active_heap(ctx), &chosen, &ctx->tree.pool) != 0) {
      return ZKERR_OUT_OF_MEMORY;
    }
  }
  at(ctx, chosen).flags &= static_cast<uint8_t>(~kNodeInDive);
  ctx->tree.cur_node = chosen;
  const bool keep_current =
      (!mark && entry_valid == 4) ||
      (chosen == ctx->tree.root_node && (entry_valid == 1 || entry_valid == 2 || entry_valid == 4));
  if (keep_current)
    ctx->relax.relax_valid = 2;
  else
    *load_basis = 1;
  return 0;
}

int bandb_objective_gcd_test(MipBnbContext *ctx, double *gcd) {
  const double offset = ctx->bounds.obj_grid;
  if (!ctx->ipdata.obj_int_only || offset < 1 || offset != std::floor(offset)) return 0;
  const BbLpData &lp = ctx->lpdata;
  const long long stop = static_cast<long long>(ctx->bounds.obj_step + 0.001);
  long long g = -1;
  for (int k = 0; k < lp.obj_count; ++k) {
    const int j = lp.obj_index[k];
    const double c = std::fabs(lp.obj_value[k]);
    if (c <= ctx->settings.zero_tol) continue;
    const int p = bnb_int_index(ctx, j);
    const bool open = p >= 0 ? ctx->ipdata.int_lower[p] != ctx->ipdata.int_upper[p]
                             : ctx->node.col_lower[j] != ctx->node.col_upper[j];
    if (!open) continue;
    const long long v = static_cast<long long>(std::min(c, 9e18));
    g = g < 0 ? v : std::gcd(g, v);
    if (g <= stop) break;
  }
  *gcd = static_cast<double>(g > 0 ? g : 0);
  return offset < static_cast<double>(g) ? 1 : 0;
}
