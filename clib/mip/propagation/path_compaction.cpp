// Node path compaction (see path_compaction.h).
#include "mip/propagation/path_compaction.h"

#include <algorithm>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/nodes/node_changes.h"
#include "mip/nodes/tree_path.h"
#include "mip/propagation/int_tightening_records.h"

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

// A fixing entry that names a column (j fixes it to 1, ~j to 0), not a row or a local cut.
bool is_column_code(const MipBnbContext *ctx, int code) {
  const int n = ctx->lpdata.col_count;
  return code >= 0 ? code < n : ~code < n;
}

// Whether everything node r does can become a global bound.
bool promotable(MipBnbContext *ctx, int r) {
  const BnbNode &n = at(ctx, r);
  if (n.flags & (kNodeInHeap | kNodeInDive) || !(n.flags & (kNodeChild0 | kNodeChild1)))
    return false;
  const BnbChangeRecord &c = n.change;
  if (c.kind != kChangeNone &&
      (!is_bound_kind(c.kind) || c.index < 0 || node_tracked_int(ctx, c.index) < 0))
    return false;
  for (int e = n.fix_head; e >= 0; e = ctx->tree.pool.bins[e].next)
    if (!is_column_code(ctx, ctx->tree.pool.bins[e].code)) return false;
  return true;
}

// Raises the global lower bound (to_lower) or lowers the global upper bound of integer column j
// to v, with the integer bounds, activity sums and working model. Returns 0 or 2015.
int tighten_globally(MipBnbContext *ctx, int j, bool to_lower, int v) {
  const int p = node_tracked_int(ctx, j);
  if (p < 0) return 0;
  const int lo = ctx->ipdata.int_lower[p], up = ctx->ipdata.int_upper[p];
  IntBoundRequest lower, upper;
  if (to_lower && v > lo) lower = {1, true, double(lo), double(v), lo, v};
  if (!to_lower && v < up) upper = {1, true, double(up), double(v), up, v};
  IntRecordTarget target;
  target.node = -1;
  target.lower = ctx->node.col_lower.data();
  target.upper = ctx->node.col_upper.data();
  int result = 0;
  return bandb_record_int_tightening(ctx, p, j, lower, upper, target, &result);
}

// The fixing of entry `code` as a global bound (the working model stands at the root).
int fix_globally(MipBnbContext *ctx, int code) {
  const bool to_one = code >= 0;
  return tighten_globally(ctx, to_one ? code : ~code, to_one, to_one ? 1 : 0);
}

// r's fixings and change as global bounds, its children handed to the root, r removed.
int promote(MipBnbContext *ctx, int root, int r) {
  const BnbNode &n = at(ctx, r);
  for (int e = n.fix_head; e >= 0; e = ctx->tree.pool.bins[e].next)
    if (const int rc = fix_globally(ctx, ctx->tree.pool.bins[e].code)) return rc;
  const BnbChangeRecord c = n.change;
  if (c.kind != kChangeNone)
    if (const int rc = tighten_globally(ctx, c.index, c.kind == kChangeIntLower, int(c.value)))
      return rc;
  node_move_children(r, root, ctx);
  if (ctx->tree.last_node == r) ctx->tree.last_node = root;
  return node_remove(r, ctx);
}

// The mark array and integer position of a column's fixing entry: a fixing to 1 in the low
// marks, to 0 in the up marks; position -1 for an entry that names no tracked integer column.
struct FixingMark {
  int *marks;
  int p;
};

FixingMark fixing_mark(const MipBnbContext *ctx, int code, int *low_marks, int *up_marks) {
  if (!is_column_code(ctx, code)) return {nullptr, -1};
  return {code >= 0 ? low_marks : up_marks, node_tracked_int(ctx, code >= 0 ? code : ~code)};
}

// Takes entry e out of the node's list (prev: the entry before it, -1 at the head) and gives it
// back to the pool.
void release_entry(MipBnbContext *ctx, int node, int prev, int e) {
  BnbNodePool &pool = ctx->tree.pool;
  const int next = pool.bins[e].next;
  if (prev < 0)
    at(ctx, node).fix_head = next;
  else
    pool.bins[prev].next = next;
  node_pool_release_bin(&pool, e);
}

// Releases the node's entry with `code`, when it has one.
void release_code(MipBnbContext *ctx, int node, int code) {
  int prev = -1;
  for (int e = at(ctx, node).fix_head; e >= 0; prev = e, e = ctx->tree.pool.bins[e].next) {
    if (ctx->tree.pool.bins[e].code == code) {
      release_entry(ctx, node, prev, e);
      return;
    }
  }
}

// The child of d on the other side from d's descendant `node`.
int other_side(MipBnbContext *ctx, int node, int d) {
  int side = node;
  while (at(ctx, side).parent != d) side = at(ctx, side).parent;
  return at(ctx, d).child0 == side ? at(ctx, d).child1 : at(ctx, d).child0;
}

}  // namespace

void bandb_mark_node_fixings(MipBnbContext *ctx, int node, int *low_marks, int *up_marks) {
  int prev = -1;
  for (int e = at(ctx, node).fix_head; e >= 0;) {
    const int next = ctx->tree.pool.bins[e].next;
    const FixingMark f = fixing_mark(ctx, ctx->tree.pool.bins[e].code, low_marks, up_marks);
    if (f.p >= 0 && f.marks[f.p] != 0) {
      release_entry(ctx, node, prev, e);
    } else {
      if (f.p >= 0) f.marks[f.p] = node + 1;
      prev = e;
    }
    e = next;
  }
}

int bandb_hoist_common_fixings(MipBnbContext *ctx, int node, int target, int *low_marks,
                               int *up_marks) {
  BnbNodePool &pool = ctx->tree.pool;
  const bool global = at(ctx, target).parent < 0;
  int prev = -1;
  for (int e = at(ctx, node).fix_head; e >= 0;) {
    const int next = pool.bins[e].next;
    const int code = pool.bins[e].code;
    const FixingMark f = fixing_mark(ctx, code, low_marks, up_marks);
    if (f.p < 0 || f.marks[f.p] == 0) {
      prev = e;
      e = next;
      continue;
    }
    if (prev < 0)
      at(ctx, node).fix_head = next;
    else
      pool.bins[prev].next = next;
    if (global) {
      node_pool_release_bin(&pool, e);
      if (const int rc = fix_globally(ctx, code)) return rc;
    } else {
      pool.bins[e].next = at(ctx, target).fix_head;
      at(ctx, target).fix_head = e;
    }
    release_code(ctx, f.marks[f.p] - 1, code);
    f.marks[f.p] = 0;
    e = next;
  }
  return 0;
}

int bandb_hoist_fixings_to_branching_ancestor(MipBnbContext *ctx, int node, int *low_marks,
                                              int *up_marks) {
  const int d = bandb_branching_ancestor(ctx, node);
  if (d < 0 || !two_live(at(ctx, d)) ||
      (at(ctx, d).parent < 0 && ctx->tree.cur_node != ctx->tree.root_node))
    return 0;
  const int other = other_side(ctx, node, d);
  std::fill(low_marks, low_marks + ctx->ipdata.int_col_count, 0);
  std::fill(up_marks, up_marks + ctx->ipdata.int_col_count, 0);
  for (int n = node; n != d; n = at(ctx, n).parent)
    bandb_mark_node_fixings(ctx, n, low_marks, up_marks);
  for (int h = other;;) {
    if (const int rc = bandb_hoist_common_fixings(ctx, h, d, low_marks, up_marks)) return rc;
    if (two_live(at(ctx, h))) break;
    h = single_child(at(ctx, h));
    if (h < 0) break;
  }
  return 0;
}

namespace {

// Chain node h of d's other side (d below the root) branches a bound the path of `node` branches
// at t (the marks) to the same value from the same old value: the bound holds on both sides of d.
// t leaves the path (its fixings stay with its child) for the place above d, or into d's own
// record of that bound, and h's record becomes void (h leaves the tree when it has one live
// child). Every node keeps its state. Returns 0 or the node store's error.
int lift_branching(MipBnbContext *ctx, int node, int d, int h, const Marks &m) {
  const BnbChangeRecord c = at(ctx, h).change;
  if (!is_bound_kind(c.kind) || c.index < 0) return 0;
  const int q = node_tracked_int(ctx, c.index);
  int *marks = c.kind == kChangeIntUpper ? m.up : m.low;
  if (q < 0 || marks[q] == 0) return 0;
  const int t = marks[q] - 1;
  const BnbChangeRecord tc = at(ctx, t).change;
  if (t == node || t == ctx->tree.cur_node || tc.value != c.value || tc.old != c.old) return 0;
  const int l = single_child(at(ctx, t));
  if (l < 0 || two_live(at(ctx, t))) return 0;
  node_move_fixings(t, l, ctx);
  if (!node_splice_out(t, ctx)) return 0;
  if (ctx->tree.last_node == t) ctx->tree.last_node = l;
  marks[q] = 0;
  BnbChangeRecord &dc = at(ctx, d).change;
  if (dc.kind == tc.kind && dc.index == tc.index) {
    dc.value = tc.value;
    if (const int rc = node_remove(t, ctx)) return rc;
  } else {
    at(ctx, t).depth = at(ctx, d).depth;
    node_insert_parent(d, t, ctx, 0);
  }
  at(ctx, h).change.old = c.value;
  if (two_live(at(ctx, h))) return 0;
  return splice_chain_node(ctx, h, at(ctx, h).parent, single_child(at(ctx, h)));
}

}  // namespace

int bandb_lift_to_branching_ancestor(MipBnbContext *ctx, int node, int *low_marks, int *up_marks,
                                     int *fix_low, int *fix_up) {
  const int d = bandb_branching_ancestor(ctx, node);
  if (d < 0 || at(ctx, d).parent < 0 || !two_live(at(ctx, d))) return 0;
  const Marks m{low_marks, up_marks};
  for (int h = other_side(ctx, node, d); h >= 0;) {
    const BnbNode &hn = at(ctx, h);
    if (!(hn.flags & (kNodeChild0 | kNodeChild1))) break;
    const int next = two_live(hn) ? -1 : single_child(hn);
    if (const int rc = lift_branching(ctx, node, d, h, m)) return rc;
    h = next;
  }
  return bandb_hoist_fixings_to_branching_ancestor(ctx, node, fix_low, fix_up);
}

namespace {

// Chain node h of the root's other side branches a bound of a column whose same bound the path
// of `node` branches at t (the marks): every live node lies below t or below h, so the looser of
// the two bounds holds for the whole solve. Both records then start from it; a record left void
// leaves the tree (t only when it is not the node, h only when it has one live child). Returns
// 0 or the node store's or the model's error.
int merge_root_branching(MipBnbContext *ctx, int node, int h, const Marks &m) {
  const BnbChangeRecord c = at(ctx, h).change;
  if (!is_bound_kind(c.kind) || c.index < 0) return 0;
  const int q = node_tracked_int(ctx, c.index);
  const bool upper = c.kind == kChangeIntUpper;
  int *marks = upper ? m.up : m.low;
  if (q < 0 || marks[q] == 0) return 0;
  const int t = marks[q] - 1, j = c.index;
  const double tv = at(ctx, t).change.value;
  const double bound = upper ? std::min(ctx->node.col_upper[j], std::max(c.value, tv))
                             : std::max(ctx->node.col_lower[j], std::min(c.value, tv));
  if (const int rc = tighten_globally(ctx, j, !upper, static_cast<int>(bound))) return rc;
  at(ctx, h).change.old = bound;
  at(ctx, t).change.old = bound;
  if (bound == c.value && !two_live(at(ctx, h)))
    if (const int rc = splice_chain_node(ctx, h, at(ctx, h).parent, single_child(at(ctx, h))))
      return rc;
  if (bound != tv || t == node) return 0;
  marks[q] = 0;
  return splice_chain_node(ctx, t, at(ctx, t).parent, single_child(at(ctx, t)));
}

// With the model at the root: the branchings of the root's other side's chain of single children
// merge with those of the path of `node` (its marks, below the root's one split).
int merge_root_branchings(MipBnbContext *ctx, int node, const Marks &m) {
  for (int h = other_side(ctx, node, ctx->tree.root_node); h >= 0;) {
    const BnbNode &hn = at(ctx, h);
    if (!(hn.flags & (kNodeChild0 | kNodeChild1))) break;
    const int next = two_live(hn) ? -1 : single_child(hn);
    if (const int rc = merge_root_branching(ctx, node, h, m)) return rc;
    h = next;
  }
  return 0;
}

// The root's first split s: below it the chain of its first child is compacted, its branchings
// and the other child's chain's merge into global bounds, and the fixings common to both chains
// become global bounds.
int compact_below_first_split(MipBnbContext *ctx) {
  const int root = ctx->tree.root_node;
  if (!two_live(at(ctx, root))) return 0;
  int s = at(ctx, root).child0;
  while (!two_live(at(ctx, s)) && single_child(at(ctx, s)) >= 0) s = single_child(at(ctx, s));
  const size_t n = static_cast<size_t>(ctx->ipdata.int_col_count);
  std::vector<int> marks(2 * n);
  const int rc = bandb_compact_node_path(ctx, s, marks.data(), marks.data() + n, 0);
  if (rc) return rc < 0 ? 0 : rc;
  if (const int merged = merge_root_branchings(ctx, s, Marks{marks.data(), marks.data() + n}))
    return merged;
  return bandb_hoist_fixings_to_branching_ancestor(ctx, s, marks.data(), marks.data() + n);
}

}  // namespace

int bandb_promote_root_chain(MipBnbContext *ctx) {
  const int root = ctx->tree.root_node;
  if (root < 0 || ctx->blocks.block_count > 0) return 0;
  if (const int rc = node_flush_int_bounds(ctx)) return -rc;
  int promoted = 0;
  for (;;) {
    const BnbNode &t = at(ctx, root);
    if (two_live(t)) break;
    const int r = single_child(t);
    if (r < 0 || !promotable(ctx, r)) break;
    if (const int rc = promote(ctx, root, r)) return -rc;
    ++promoted;
  }
  if (const int rc = compact_below_first_split(ctx)) return -rc;
  if (const int rc = node_flush_int_bounds(ctx)) return -rc;
  return promoted;
}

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
