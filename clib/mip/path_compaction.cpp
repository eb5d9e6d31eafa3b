// Node path compaction (see path_compaction.h).
#include "mip/path_compaction.h"

#include <algorithm>

#include "mip/bnb_context.h"
#include "mip/node_changes.h"
#include "mip/tree_path.h"

namespace {

constexpr int kInfeasiblePath = -1;
constexpr double kBoundSlack = 0.1;

BnbNode &at(MipBnbContext *ctx, int node) {
  return ctx->tree.pool.nodes[node];
}

bool two_live(const BnbNode &n) {
  return (n.flags & kNodeChild0) && (n.flags & kNodeChild1);
}

// The only live child of a node with one (-1 without).
int single_child(const BnbNode &n) {
  if (n.flags & kNodeChild1) return n.child1;
  return (n.flags & kNodeChild0) ? n.child0 : -1;
}

bool is_bound_kind(uint8_t kind) {
  return kind == kChangeIntUpper || kind == kChangeIntLower;
}

bool is_void(const BnbChangeRecord &c) {
  return c.kind == kChangeNone || (is_bound_kind(c.kind) && c.old == c.value);
}

void mark(int *marks, int p, int node) {
  if (marks && marks[p] == 0) marks[p] = node + 1;
}

// Takes chain node s (parent p, only live child l) out of the path: l takes its place below p
// and its fixing list. Returns 0 or the node store's error.
int splice_chain_node(MipBnbContext *ctx, int s, int p, int l) {
  BnbNode &pn = at(ctx, p);
  if ((pn.flags & kNodeChild0) && pn.child0 == s)
    pn.child0 = l;
  else if ((pn.flags & kNodeChild1) && pn.child1 == s)
    pn.child1 = l;
  at(ctx, l).parent = p;
  node_move_fixings(s, l, ctx);
  BnbNode &sn = at(ctx, s);
  sn.flags &= static_cast<uint8_t>(~(kNodeChild0 | kNodeChild1));
  sn.child0 = sn.child1 = -1;
  if (ctx->tree.last_node == s) ctx->tree.last_node = l;
  return node_remove(s, ctx);
}

// A void ancestor s with two live children whose parent p holds only it: p takes the children
// and the fixings.
int merge_into_parent(MipBnbContext *ctx, int s, int p) {
  node_move_children(s, p, ctx);
  node_move_fixings(s, p, ctx);
  if (ctx->tree.last_node == s) ctx->tree.last_node = p;
  return node_remove(s, ctx);
}

// A bound record of a column the node store does not track lies outside the global bounds.
bool contradicts_global(const MipBnbContext *ctx, const BnbChangeRecord &c) {
  if (c.kind == kChangeIntUpper) return ctx->node.col_lower[c.index] - kBoundSlack > c.value;
  return c.value > ctx->node.col_upper[c.index] + kBoundSlack;
}

// The fixing entry that stands for branching c on a binary of the global bounds, or 0 with
// *ok false when c is not such a branching.
int fixing_code(const MipBnbContext *ctx, const BnbChangeRecord &c, bool *ok) {
  const int j = c.index;
  *ok = ctx->node.col_lower[j] == 0 && ctx->node.col_upper[j] == 1 &&
        (c.kind == kChangeIntUpper ? c.value == 0 : c.value == 1);
  return c.kind == kChangeIntUpper ? ~j : j;
}

struct Marks {
  int *low;
  int *up;
};

// What becomes of chain ancestor s (one live child l, parent p) with a bound record on tracked
// integer position q: a binary's branching becomes an entry of l; a second branching of one
// direction on the column merges into the deeper one the marks name. Returns 0 or the node
// store's error.
int fold_bound_record(MipBnbContext *ctx, int s, int p, int l, int q, const Marks &m) {
  const BnbChangeRecord c = at(ctx, s).change;
  bool binary = false;
  const int code = fixing_code(ctx, c, &binary);
  int entry = -1;
  if (binary && node_pool_alloc_bin(&ctx->tree.pool, &entry) == 0) {
    ctx->tree.pool.bins[entry] = BnbBinNode{code, at(ctx, s).fix_head};
    at(ctx, s).fix_head = entry;
    return splice_chain_node(ctx, s, p, l);
  }
  int *marks = c.kind == kChangeIntUpper ? m.up : m.low;
  if (!marks) return 0;
  if (marks[q] == 0) {
    marks[q] = s + 1;
    return 0;
  }
  const int g = marks[q] - 1;
  if (const int rc = splice_chain_node(ctx, s, p, l)) return rc;
  BnbChangeRecord &deeper = at(ctx, g).change;
  deeper.old = c.old;
  deeper.value =
      c.kind == kChangeIntUpper ? std::min(c.value, deeper.value) : std::max(c.value, deeper.value);
  return 0;
}

// The walk's step at chain ancestor s (one live child, parent p). Returns 0 or the node store's
// error; *infeasible when s holds a record that empties an untracked column.
int compact_chain_node(MipBnbContext *ctx, int s, int p, const Marks &m, bool *infeasible) {
  const int l = single_child(at(ctx, s));
  const BnbChangeRecord &c = at(ctx, s).change;
  if (c.kind == kChangeNone) return splice_chain_node(ctx, s, p, l);
  if (!is_bound_kind(c.kind) || c.index < 0) return 0;
  const int q = node_tracked_int(ctx, c.index);
  if (q < 0 && contradicts_global(ctx, c)) {
    *infeasible = true;
    return 0;
  }
  if (q < 0 || c.old == c.value) return splice_chain_node(ctx, s, p, l);
  return fold_bound_record(ctx, s, p, l, q, m);
}

// The node and its chain of one-child ancestors below `top` take depth top's depth + 1.
void lift_depths(MipBnbContext *ctx, int node, int top) {
  const int depth = at(ctx, top).depth + 1;
  if (at(ctx, node).depth <= depth) return;
  for (int n = node; n >= 0 && n != top; n = at(ctx, n).parent) {
    if (n != node && two_live(at(ctx, n))) break;
    at(ctx, n).depth = depth;
  }
}

}  // namespace

int bandb_branching_ancestor(MipBnbContext *ctx, int node) {
  int c = at(ctx, node).parent;
  if (c < 0) return -1;
  while (!two_live(at(ctx, c)) && at(ctx, c).parent >= 0) c = at(ctx, c).parent;
  return c;
}

int bandb_compact_node_path(MipBnbContext *ctx, int node, int *low_marks, int *up_marks,
                            int fix_depth) {
  Marks m{nullptr, nullptr};
  if (low_marks && up_marks) {
    m = Marks{low_marks, up_marks};
    std::fill(low_marks, low_marks + ctx->ipdata.int_col_count, 0);
    std::fill(up_marks, up_marks + ctx->ipdata.int_col_count, 0);
    const BnbChangeRecord &own = at(ctx, node).change;
    const int q = is_bound_kind(own.kind) && own.index >= 0 ? node_tracked_int(ctx, own.index) : -1;
    if (q >= 0 && at(ctx, node).parent >= 0)
      mark(own.kind == kChangeIntUpper ? up_marks : low_marks, q, node);
  }
  int c = at(ctx, node).parent;
  while (c >= 0) {
    const int p = at(ctx, c).parent;
    if (p < 0 || c == ctx->tree.cur_node) break;
    if (two_live(at(ctx, c))) {
      if (!is_void(at(ctx, c).change) || two_live(at(ctx, p))) break;
      if (const int rc = merge_into_parent(ctx, c, p)) return rc;
      c = p;
      continue;
    }
    bool infeasible = false;
    if (const int rc = compact_chain_node(ctx, c, p, m, &infeasible)) return rc;
    if (infeasible) return kInfeasiblePath;
    c = p;
  }
  if (c >= 0 && fix_depth) lift_depths(ctx, node, c);
  return 0;
}
