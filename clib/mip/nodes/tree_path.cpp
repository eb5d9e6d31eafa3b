// Path switching through the common ancestor, tree edits and node deletion.
#include "mip/nodes/tree_path.h"

#include <algorithm>
#include <new>

#include "mip/context/bnb_context.h"
#include "mip/nodes/node_changes.h"
#include "mip/nodes/node_order.h"

namespace {

// Keeps the tree's links and the working model in step while the search moves between nodes,
// reshapes the tree or deletes parts of it. A path switch finds the common ancestor, undoes one
// side and applies the other. Pruning deletes a subtree and then its childless ancestors; the
// subtree deletion hands single nodes to node_remove, children first. The path switch and the
// subtree deletion both keep their node list in ctx->tree.int_work, so neither may run inside the
// other's loop.
BnbNode &at(MipBnbContext *ctx, int node) {
  return ctx->tree.pool.nodes[node];
}

// Makes the 4-byte work buffer hold at least `n` entries. Returns 0 or 2001.
int reserve_int_work(MipBnbContext *ctx, size_t n) {
  if (ctx->tree.int_work.size() >= n) return 0;
  try {
    // Growing by at least 1000 entries spares the deletion stack, which asks for one more entry at
    // a time, a resize on nearly each push. The entries already held survive the resize.
    ctx->tree.int_work.resize(std::max(n, ctx->tree.int_work.size() + 1000));
  } catch (const std::bad_alloc &) {
    return 2001;
  }
  return 0;
}

// Same-depth ancestors of `a` (a itself first) climb one step at a time.
bool same_depth_parent(MipBnbContext *ctx, int a) {
  const int p = at(ctx, a).parent;
  return p >= 0 && at(ctx, p).depth == at(ctx, a).depth;
}

// The lowest common ancestor of from and to, with the steps each side climbs; -1 when the two
// lie in different trees.
int common_ancestor(MipBnbContext *ctx, int from, int to, int *steps_from, int *steps_to) {
  int p = from, q = to;
  *steps_from = *steps_to = 0;
  while (p != q) {
    if (p < 0 || q < 0) return -1;
    const int dp = at(ctx, p).depth, dq = at(ctx, q).depth;
    // The deeper side climbs alone until the depths agree: from depth 5 against depth 3, only p
    // moves, usually two steps.
    if (dp != dq) {
      int &side = dp > dq ? p : q;
      int &steps = dp > dq ? *steps_from : *steps_to;
      side = at(ctx, side).parent;
      ++steps;
      continue;
    }
    // Equal depths: the chains of same-depth ancestors (inserted change-only parents) may meet.
    int k = 0;
    // Compares each pair from the two chains. If m was inserted above a at a's depth, a and m meet
    // at k = 1, l = 0; climbing both sides at once would pass m and give a higher ancestor.
    for (int a = p;; a = at(ctx, a).parent, ++k) {
      int l = 0;
      for (int b = q;; b = at(ctx, b).parent, ++l) {
        if (a == b) {
          *steps_from += k;
          *steps_to += l;
          return a;
        }
        if (!same_depth_parent(ctx, b)) break;
      }
      if (!same_depth_parent(ctx, a)) break;
    }
    while (same_depth_parent(ctx, p)) {
      p = at(ctx, p).parent;
      ++*steps_from;
    }
    while (same_depth_parent(ctx, q)) {
      q = at(ctx, q).parent;
      ++*steps_to;
    }
    // The chains at this depth share no node, so both sides leave it together. Two separate roots
    // of equal depth both become -1 here, which ends the loop and returns -1.
    p = at(ctx, p).parent;
    q = at(ctx, q).parent;
    ++*steps_from;
    ++*steps_to;
  }
  return p;
}

// Tells whether the node's own integer change left its column with upper below lower. Equal bounds
// only fix the column and do not count.
bool crossed(MipBnbContext *ctx, int node) {
  const BnbChangeRecord &c = at(ctx, node).change;
  if (c.kind != kChangeIntUpper && c.kind != kChangeIntLower) return false;
  const int p = bnb_int_index(ctx, c.index);
  return p >= 0 && ctx->ipdata.int_upper[p] < ctx->ipdata.int_lower[p];
}

// Clears the parent's live link to `node`. false when the parent does not hold it.
bool unlink_from_parent(MipBnbContext *ctx, int node) {
  // Only the parent's side is cleared. The node keeps its parent field, which node_remove still
  // needs to move cur_node up.
  const int p = at(ctx, node).parent;
  if (p < 0) return true;
  BnbNode &pn = at(ctx, p);
  if ((pn.flags & kNodeChild0) && pn.child0 == node) {
    pn.child0 = -1;
    pn.flags &= static_cast<uint8_t>(~kNodeChild0);
    return true;
  }
  if ((pn.flags & kNodeChild1) && pn.child1 == node) {
    pn.child1 = -1;
    pn.flags &= static_cast<uint8_t>(~kNodeChild1);
    return true;
  }
  return false;
}

bool remove_from_dive(MipBnbContext *ctx, int node) {
  for (int list = 0; list < 2; ++list) {
    int *items = ctx->tree.dive_list[list];
    int &count = ctx->tree.dive_count[list];
    for (int i = 0; i < count; ++i) {
      if (items[i] != node) continue;
      // The last entry fills the gap, so the list order is not kept: removing 7 from 7, 9, 4
      // leaves 4, 9.
      items[i] = items[--count];
      return true;
    }
  }
  return false;
}

// Sets the downward link only; the caller must set the child's parent.
void set_child(BnbNode &p, int slot, int child) {
  if (slot == 0) {
    p.child0 = child;
    p.flags |= kNodeChild0;
  } else {
    p.child1 = child;
    p.flags |= kNodeChild1;
  }
}

bool is_tree_root(const MipBnbContext *ctx, int node) {
  if (ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0)
    return node == ctx->blocks.block_root[ctx->blocks.cur_block];
  return node == ctx->tree.root_node;
}

}  // namespace

int node_switch_path(int from, int to, MipBnbContext *ctx, int *out) {
  if (out) *out = -1;
  if (from < 0 || to < 0 || from == to) return node_flush_int_bounds(ctx);
  int steps_from = 0, steps_to = 0;
  const int ancestor = common_ancestor(ctx, from, to, &steps_from, &steps_to);
  if (ancestor < 0) return 2015;
  // Reserved before the first undo, so running out of memory here leaves the model at `from`.
  if (reserve_int_work(ctx, static_cast<size_t>(std::max(steps_from, steps_to)) + 1)) return 2001;
  for (int n = from; n != ancestor; n = at(ctx, n).parent) {
    const int rc = node_undo(n, ctx, 1, 1, 1);
    if (rc) return rc;
  }
  int count = 0;
  // Collected from the bottom up and taken from the end, so that changes are applied from the
  // ancestor downwards.
  for (int n = to; n != ancestor; n = at(ctx, n).parent) ctx->tree.int_work[count++] = n;
  while (count > 0) {
    const int n = ctx->tree.int_work[--count];
    int infeasible = 0;
    const int rc = node_apply(n, ctx, 1, 1, 1, &infeasible);
    if (rc) return rc;
    // Only the topmost infeasible node is recorded. The nodes below it are still applied, so the
    // model does arrive at `to`.
    if (out && *out == -1 && (infeasible != 0 || crossed(ctx, n))) *out = n;
  }
  return node_flush_int_bounds(ctx);
}

void node_insert_parent(int node, int np, MipBnbContext *ctx, int merge) {
  BnbNode &n = at(ctx, node);
  BnbNode &p = at(ctx, np);
  const int former = n.parent;
  p.parent = former;
  n.parent = np;
  BnbChangeRecord &a = n.change, &b = p.change;
  if (merge > 0 && a.index == b.index && a.kind == b.kind &&
      (a.kind == kChangeIntUpper || a.kind == kChangeIntLower)) {
    const bool upper = a.kind == kChangeIntUpper;
    // For upper bounds with node 10 to 4 and parent 10 to 6, the parent becomes 10 to 4 and the
    // node 4 to 4. Keeping the wider old value lets undoing the parent restore 10.
    b.old = upper ? std::max(a.old, b.old) : std::min(a.old, b.old);
    const double v = upper ? std::min(a.value, b.value) : std::max(a.value, b.value);
    b.value = v;
    a.value = a.old = v;
  }
  if (former >= 0) {
    BnbNode &f = at(ctx, former);
    if ((f.flags & kNodeChild0) && f.child0 == node)
      f.child0 = np;
    else if ((f.flags & kNodeChild1) && f.child1 == node)
      f.child1 = np;
  }
  // Slot 0 is overwritten, so np must not hold a live child there.
  p.child0 = node;
  p.flags |= kNodeChild0;
  p.bound = n.bound;
}

// Overwrites both links of `to`, which must therefore have no live children of its own.
void node_move_children(int from, int to, MipBnbContext *ctx) {
  BnbNode &f = at(ctx, from);
  BnbNode &t = at(ctx, to);
  t.child0 = f.child0;
  t.child1 = f.child1;
  const uint8_t bits[2] = {kNodeChild0, kNodeChild1};
  int32_t *links[2] = {&f.child0, &f.child1};
  for (int k = 0; k < 2; ++k) {
    if (f.flags & bits[k]) {
      at(ctx, *links[k]).parent = to;
      t.flags |= bits[k];
      f.flags &= static_cast<uint8_t>(~bits[k]);
      *links[k] = -1;
    } else {
      t.flags &= static_cast<uint8_t>(~bits[k]);
    }
  }
}

int node_splice_out(int node, MipBnbContext *ctx) {
  BnbNode &n = at(ctx, node);
  const int parent = n.parent;
  if (parent < 0) return 0;
  BnbNode &p = at(ctx, parent);
  const bool held0 = (p.flags & kNodeChild0) && p.child0 == node;
  const bool held1 = !held0 && (p.flags & kNodeChild1) && p.child1 == node;
  if (!held0 && !held1) return 0;
  const bool live0 = n.flags & kNodeChild0, live1 = n.flags & kNodeChild1;
  const bool parent_full = (p.flags & kNodeChild0) && (p.flags & kNodeChild1);
  // A sibling and two children would need three slots, and a parent has two. Nothing has been
  // changed yet at this point.
  if (live0 && live1 && parent_full) return 0;
  unlink_from_parent(ctx, node);
  const int held = held0 ? 0 : 1;
  // One live child takes the slot that held the node; two take both slots of the parent, which
  // held only this node (the check above).
  if (live0 && live1) {
    set_child(p, 0, n.child0);
    set_child(p, 1, n.child1);
  } else if (live0 || live1) {
    set_child(p, held, live0 ? n.child0 : n.child1);
  }
  if (live0) at(ctx, n.child0).parent = parent;
  if (live1) at(ctx, n.child1).parent = parent;
  n.child0 = n.child1 = -1;
  n.flags &= static_cast<uint8_t>(~(kNodeChild0 | kNodeChild1));
  // The node's change record and fixing list stay with it; a caller that still needs them below
  // must move them itself.
  n.parent = -1;
  return 1;
}

void node_move_fixings(int from, int to, MipBnbContext *ctx) {
  BnbNode &f = at(ctx, from);
  if (f.fix_head < 0) return;
  BnbNode &t = at(ctx, to);
  if (t.fix_head < 0) {
    t.fix_head = f.fix_head;
  } else {
    int last = t.fix_head;
    while (ctx->tree.pool.bins[last].next >= 0) last = ctx->tree.pool.bins[last].next;
    // The bins are relinked, not copied, so `from` must give up its head afterwards or two nodes
    // would own the same list.
    ctx->tree.pool.bins[last].next = f.fix_head;
  }
  f.fix_head = -1;
}

// Expects a node already unlinked from its parent and without live children, as
// node_delete_subtree arranges; it does not touch the links of other nodes.
int node_remove(int node, MipBnbContext *ctx) {
  BnbNode &n = at(ctx, node);
  bool was_open = false;
  if (n.flags & kNodeInHeap) {
    const int rc = heap_remove(bandb_active_heap(ctx), node, &ctx->tree.pool);
    if (rc) return rc;
    --ctx->tree.open_count;
    was_open = true;
  } else if (n.flags & kNodeInDive) {
    if (!remove_from_dive(ctx, node)) return 2015;
    n.flags &= static_cast<uint8_t>(~kNodeInDive);
    --ctx->tree.open_count;
    was_open = true;
  }
  if (was_open && n.basis_slot >= 0) {
    // The reference is given up before the slot is offered back, because the slot is freed only
    // once its count has reached zero.
    node_basis_store_release(&ctx->tree.basis_store, n.basis_slot);
    bandb_node_free_basis_slot(ctx, node);
  }
  // The undo and the step to the parent both read the node, so they come before its release.
  if (node == ctx->tree.cur_node) {
    const int rc = node_undo(node, ctx, 1, 1, 1);
    if (rc) return rc;
    ctx->relax.solve_phase = 3;
    ctx->tree.cur_node = at(ctx, node).parent;
  }
  node_pool_release(&ctx->tree.pool, node);
  return 0;
}

int node_delete_subtree(int node, MipBnbContext *ctx) {
  if (!unlink_from_parent(ctx, node)) return 2015;
  int top = 0;
  if (reserve_int_work(ctx, 1)) return 2001;
  ctx->tree.int_work[top++] = node;
  // The top node stays on the stack until its children are gone: A with children B and C is
  // handled as B, C, A. If cur_node lies in the subtree, it thus climbs through parents that still
  // exist, each undone in turn.
  while (top > 0) {
    BnbNode &t = at(ctx, ctx->tree.int_work[top - 1]);
    const uint8_t live = t.flags & (kNodeChild0 | kNodeChild1);
    if (live) {
      if (reserve_int_work(ctx, static_cast<size_t>(top) + 1)) return 2001;
      BnbNode &held = at(ctx, ctx->tree.int_work[top - 1]);
      const bool first = held.flags & kNodeChild0;
      const int child = first ? held.child0 : held.child1;
      if (at(ctx, child).parent != ctx->tree.int_work[top - 1]) return 2015;
      // Clearing the link as the child is pushed makes the next visit to this node go on to the
      // other child or remove it.
      held.flags &= static_cast<uint8_t>(~(first ? kNodeChild0 : kNodeChild1));
      (first ? held.child0 : held.child1) = -1;
      ctx->tree.int_work[top++] = child;
      continue;
    }
    const int rc = node_remove(ctx->tree.int_work[--top], ctx);
    if (rc) return rc;
  }
  return 0;
}

int node_prune_path(int node, MipBnbContext *ctx) {
  for (;;) {
    // Read first, since the deletion frees the node.
    const int parent = at(ctx, node).parent;
    const int rc = node_delete_subtree(node, ctx);
    if (rc) return rc;
    // The root stays even when childless. Only ancestors are tested, so a call on the root itself
    // does delete it.
    if (parent < 0 || is_tree_root(ctx, parent)) return 0;
    if (at(ctx, parent).flags & (kNodeChild0 | kNodeChild1)) return 0;
    node = parent;
  }
}

int node_mark_benign(NodeHeap *heap, int node, BnbNodePool *pool) {
  // Set before the insertion, because the heap's comparators read the flag to place the node.
  pool->nodes[node].flags |= kNodeBenign;
  return heap_insert(heap, node, pool) ? 2001 : 0;
}

void bandb_node_free_basis_slot(MipBnbContext *ctx, int node) {
  BnbNode &n = at(ctx, node);
  if (n.basis_slot < 0) return;
  if (node_basis_store_refcount(&ctx->tree.basis_store, n.basis_slot) <= 0)
    node_basis_store_free_slot(&ctx->tree.basis_store, n.basis_slot);
  // The node forgets its slot even when others still refer to it; the slot then stays in the store
  // for them.
  n.basis_slot = -1;
}
