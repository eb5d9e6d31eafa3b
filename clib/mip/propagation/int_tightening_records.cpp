// Recording of integer-bound tightenings and the implication walk (see int_tightening_records.h).
#include "mip/propagation/int_tightening_records.h"

#include <algorithm>

#include "mip/context/bnb_context.h"
#include "mip/context/node_pool.h"
#include "mip/nodes/node_changes.h"
#include "mip/propagation/bound_change_nodes.h"
#include "mipdata/bblpdata_activity.h"

namespace {

constexpr int kOutOfMemory = 2001;

bool at_root(const MipBnbContext *ctx, int node) {
  return node < 0 || node == ctx->tree.root_node || ctx->tree.pool.nodes[node].parent == -1;
}

bool is_global_binary(const MipBnbContext *ctx, int j) {
  return ctx->node.col_lower[j] == 0 && ctx->node.col_upper[j] == 1;
}

void flag_tightened(MipBnbContext *ctx, int p) {
  if (p < static_cast<int>(ctx->ipdata.int_stat_flags.size()))
    ctx->ipdata.int_stat_flags[p] |= kIntBranched;
}

// Moves the integer bound of column j (position p) to `value` for the whole solve; the double
// bounds given follow.
int apply_globally(MipBnbContext *ctx, int p, int j, bool is_lower, int value, double *lower,
                   double *upper) {
  const int old = is_lower ? ctx->ipdata.int_lower[p] : ctx->ipdata.int_upper[p];
  BnbChangeRecord rec{double(old), double(value), j, 0,
                      is_lower ? kChangeIntLower : kChangeIntUpper};
  int infeasible = 0;
  const int rc = is_lower ? node_tighten_int_lower(&rec, ctx, 0, 1, &infeasible)
                          : node_tighten_int_upper(&rec, ctx, 0, 1, &infeasible);
  if (rc) return rc;
  if (is_lower && lower) lower[j] = ctx->ipdata.int_lower[p];
  if (!is_lower && upper) upper[j] = ctx->ipdata.int_upper[p];
  if (ctx->ipdata.int_lower[p] == ctx->ipdata.int_upper[p]) ++ctx->branch.fix_events;
  return 0;
}

// Pushes a fixing entry (code j: fix to 1, ~j: fix to 0) onto the node's list and applies it
// when the node is the current one. *recorded tells whether an entry could be made.
int push_fixing(MipBnbContext *ctx, int node, int code, bool *recorded) {
  BnbNodePool &pool = ctx->tree.pool;
  int e = -1;
  *recorded = false;
  if (node_pool_alloc_bin(&pool, &e)) return kOutOfMemory;
  pool.bins[e] = BnbBinNode{code, pool.nodes[node].fix_head};
  pool.nodes[node].fix_head = e;
  *recorded = true;
  if (node != ctx->tree.cur_node) return 0;
  int infeasible = 0, redundant = 0;
  return node_apply_bin_entry(e, ctx, 0, 0, &infeasible, &redundant);
}

// A change of column j's bound to `value` held by a new auxiliary node above `node` (or by the
// node's own record when it already moves that bound). *made receives the node now holding it,
// -1 when none could be allocated.
int insert_change_node(MipBnbContext *ctx, int node, bool is_lower, int j, int value, int *made) {
  const int parent_before = ctx->tree.pool.nodes[node].parent;
  int out = node;
  const int rc = node_new_bound_change(ctx, node, is_lower ? 0 : 1, j, value, &out, 1, 0,
                                       node == ctx->tree.cur_node, 1, -1e30);
  const int parent_after = ctx->tree.pool.nodes[node].parent;
  *made = rc == kOutOfMemory ? -1 : parent_after != parent_before ? parent_after : node;
  return rc == kOutOfMemory ? 0 : rc;
}

// One side of a tightening below the root.
int record_in_tree(MipBnbContext *ctx, int p, int j, bool is_lower, const IntBoundRequest &req,
                   const IntRecordTarget &t, int *result) {
  flag_tightened(ctx, p);
  const double margin = ctx->settings.inttol;
  const bool beats =
      is_lower ? req.new_int > req.reference + margin : req.new_int < req.reference - margin;
  if (t.strict && !beats) return 0;
  if (is_global_binary(ctx, j)) {
    bool recorded = false;
    const int rc = push_fixing(ctx, t.node, is_lower ? j : ~j, &recorded);
    if (rc == kOutOfMemory) return 0;
    if (recorded) *result = std::max(*result, 1);
    return rc;
  }
  int *node_of = is_lower ? t.lower_node_of : t.upper_node_of;
  if (!node_of) return 0;
  if (node_of[p]) {
    BnbChangeRecord &rec = ctx->tree.pool.nodes[node_of[p] - 1].change;
    rec.value = req.new_int;
    if (t.node == ctx->tree.cur_node) {
      int infeasible = 0;
      if (int rc = node_apply_change(&rec, ctx, 0, 0, &infeasible)) return rc;
    }
  } else {
    int made = -1;
    if (int rc = insert_change_node(ctx, t.node, is_lower, j, req.new_int, &made)) return rc;
    if (made < 0) return 0;
    ctx->tree.pool.nodes[made].branch_frac = t.branch_frac;
    node_of[p] = made + 1;
  }
  *result = beats ? std::max(*result + 1, 2) : std::max(*result, 1);
  return 0;
}

int record_side(MipBnbContext *ctx, int p, int j, bool is_lower, const IntBoundRequest &req,
                const IntRecordTarget &t, int *result) {
  const bool tighter = is_lower ? req.new_int > req.old_int : req.new_int < req.old_int;
  if (!req.found || !(!req.old_finite || tighter)) return 0;
  if (!at_root(ctx, t.node)) return record_in_tree(ctx, p, j, is_lower, req, t, result);
  if (int rc = apply_globally(ctx, p, j, is_lower, req.new_int, t.lower, t.upper)) return rc;
  *result = std::max(*result, 1);
  return 0;
}

// Fixes free 0-1 column d (position pd) to 1 or 0 as the walk found it.
int fix_implied(MipBnbContext *ctx, int node, int pd, int d, bool to_one, double *lower,
                double *upper, const ImplicationOutputs &out) {
  BbIpData &ip = ctx->ipdata;
  const int value = to_one ? ip.int_upper[pd] : ip.int_lower[pd];
  if (node == kWalkInArrays) {
    if (to_one)
      bblpdata_int_lower_changed(&ctx->lpdata, d, ip.int_lower[pd], value), ip.int_lower[pd] = value;
    else
      bblpdata_int_upper_changed(&ctx->lpdata, d, ip.int_upper[pd], value), ip.int_upper[pd] = value;
    return 0;
  }
  if (at_root(ctx, node)) {
    if (int rc = apply_globally(ctx, pd, d, to_one, value, lower, upper)) return rc;
    if (to_one && upper) upper[d] = ctx->ipdata.int_upper[pd];
    if (!to_one && lower) lower[d] = ctx->ipdata.int_lower[pd];
    if (out.listed && out.listed_count) out.listed[(*out.listed_count)++] = d;
    if (out.int_lower) out.int_lower[pd] = ctx->ipdata.int_lower[pd];
    if (out.int_upper) out.int_upper[pd] = ctx->ipdata.int_upper[pd];
    return 0;
  }
  flag_tightened(ctx, pd);
  if (is_global_binary(ctx, d)) {
    bool recorded = false;
    return push_fixing(ctx, node, to_one ? d : ~d, &recorded);
  }
  int made = -1;
  if (int rc = insert_change_node(ctx, node, to_one, d, value, &made)) return rc;
  return made < 0 ? kOutOfMemory : 0;
}

// A neighbour d already fixed contradicts the walk when the literal m forbids its value; a
// fixing as old as the global bounds is not examined.
bool contradicts(const MipBnbContext *ctx, int m, int d, int pd, int ncols) {
  const double gl = ctx->node.col_lower[d];
  if (gl == ctx->node.col_upper[d]) return false;
  const int fixed = ctx->ipdata.int_lower[pd];
  return m == d ? fixed > static_cast<int>(gl) : m == d + ncols && fixed == static_cast<int>(gl);
}

}  // namespace

int bandb_record_int_tightening(MipBnbContext *ctx, int p, int j, const IntBoundRequest &lower,
                                const IntBoundRequest &upper, const IntRecordTarget &target,
                                int *result) {
  if (int rc = record_side(ctx, p, j, true, lower, target, result)) return rc;
  return record_side(ctx, p, j, false, upper, target, result);
}

int bandb_propagate_implications(MipBnbContext *ctx, const ConflictGraph *graph, int j, int *queue,
                                 int node, int *count, double *lower, double *upper,
                                 const ImplicationOutputs &out) {
  *count = 0;
  if (out.listed_count) *out.listed_count = 0;
  const int p = bnb_int_index(ctx, j);
  const std::vector<int> &il = ctx->ipdata.int_lower, &iu = ctx->ipdata.int_upper;
  if (p < 0 || il[p] != iu[p] || !queue || !graph) return 0;
  // The graph numbers the literals over its own columns; columns added after it was made have
  // none.
  const int ncols = graph->n;
  int tail = 0;
  queue[tail++] = j;
  for (int head = 0; head < tail; ++head) {
    const int c = queue[head];
    const int pc = c < ncols ? bnb_int_index(ctx, c) : -1;
    if (pc < 0 || il[pc] != iu[pc] || (il[pc] != 0 && il[pc] != 1)) continue;
    const int literal = il[pc] == 1 ? c : c + ncols;
    int slot = -1;
    const int *next = nullptr, *target = nullptr;
    bnbgraph_adjacency(graph, literal, &slot, &next, &target);
    for (; slot >= 0; slot = next[slot]) {
      const int m = target[slot];
      const int d = m >= ncols ? m - ncols : m;
      const int pd = d < ctx->lpdata.col_count ? bnb_int_index(ctx, d) : -1;
      if (pd < 0) continue;
      if (il[pd] == iu[pd]) {
        if (contradicts(ctx, m, d, pd, ncols)) {
          *count = -1;
          return 0;
        }
        continue;
      }
      if (il[pd] != 0 || iu[pd] != 1) continue;
      if (int rc = fix_implied(ctx, node, pd, d, m == d + ncols, lower, upper, out)) return rc;
      ++*count;
      queue[tail++] = d;
    }
  }
  return 0;
}
