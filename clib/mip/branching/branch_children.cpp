// Child creation for variable and row branching (see branch_children.h).
#include "mip/branching/branch_children.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/blocks/independent_blocks.h"
#include "mip/context/bnb_context.h"
#include "mip/context/branch_data.h"
#include "mip/context/node_heap.h"
#include "mip/context/node_pool.h"
#include "mip/nodes/tree_path.h"
#include "model/solver_model.h"

namespace {

constexpr int kOutOfMemory = 2001;
constexpr int kModelRefused = 2015;
constexpr int kFracCountMax = 32767;
// Column flags of the BbLpData read here.
constexpr int kColNonlinearRow = 0x10;
constexpr int kColLinkTarget = 0x80;  // the continuous column a single-coefficient row bounds
constexpr int kColSingleRowLink = 0x100;
// Row flags of the BbLpData read here.
constexpr int kRowLinkEnd = 0x20;
constexpr int kRowOrientNegative = 0x80;
constexpr int kRowOrientPositive = 0x100;

// The reference points into the pool's node array, so the methods below hand on indexes and fetch
// references only after the allocations they need are done. Keep that order when adding an
// allocation, since a reference would dangle if the array moved.
BnbNode &node_at(MipBnbContext *ctx, int node) {
  return ctx->tree.pool.nodes[node];
}

// Node records hold the count in 16 bits. Without the clamp a count of 40000 would wrap to -25536;
// here it is stored as 32767, and a negative count as 0.
int16_t capped_count(int count) {
  return static_cast<int16_t>(std::clamp(count, 0, kFracCountMax));
}

uint8_t &int_flags(MipBnbContext *ctx, int k) {
  return ctx->ipdata.int_stat_flags[k];
}

// Accepts any k, including the negative index bnb_int_index gives for a column that is not
// integer, and does nothing when k lies outside the flag table.
void mark_branched(MipBnbContext *ctx, int k) {
  if (k >= 0 && k < static_cast<int>(ctx->ipdata.int_stat_flags.size()))
    int_flags(ctx, k) |= kIntBranched;
}

// Prefers the dense working objective and falls back to the model's array for columns past its
// end. With neither present the coefficient counts as 0. The value is raw: callers apply obj_sign
// themselves.
double objective_coef(const MipBnbContext *ctx, int j) {
  const auto &dense = ctx->lpdata.obj_dense;
  if (j < static_cast<int>(dense.size())) return dense[j];
  return ctx->model && ctx->model->obj_coef ? ctx->model->obj_coef[j] : 0.0;
}

}  // namespace

// Links a new node under `parent` but places it nowhere: the caller must then either place it in
// the dive list or a heap, or consume it. The first call fills child0 and the next child1, so a
// parent takes at most two calls, and the order of calls decides which child is which.
int node_new_child(MipBnbContext *ctx, int parent, int *out) {
  int c = -1;
  if (node_pool_alloc(&ctx->tree.pool, &c)) return kOutOfMemory;
  node_init(&ctx->tree.pool, c, parent, node_at(ctx, parent).depth + 1);
  BnbNode &p = node_at(ctx, parent);
  if (!(p.flags & kNodeChild0)) {
    p.child0 = c;
    p.flags |= kNodeChild0;
  } else {
    p.child1 = c;
    p.flags |= kNodeChild1;
  }
  // The child shares a stored basis by slot number, so it takes its own reference.
  // node_consume_child gives that reference back under the same two conditions; change both tests
  // together or the counts drift apart.
  const int slot = node_at(ctx, c).basis_slot;
  if (!ctx->structure.nonlinear && slot != -1)
    node_basis_store_addref(&ctx->tree.basis_store, slot);
  ++ctx->tree.open_count;
  *out = c;
  return 0;
}

namespace {

// While a block is being worked on, its nodes live in that block's own heap. The choice depends on
// cur_block at the time of the call, so a child must be removed under the same current block it
// was inserted under.
NodeHeap *child_heap(MipBnbContext *ctx) {
  if (ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0 &&
      ctx->blocks.cur_block < static_cast<int>(ctx->tree.block_heaps.size()))
    return &ctx->tree.block_heaps[ctx->blocks.cur_block];
  return &ctx->tree.open_heap;
}

// The dive test: the children of `parent` go to the heap when the parent's bound lies beyond
// the dive limit while no incumbent exists and the limit is above the best bound.
bool children_to_heap(const MipBnbContext *ctx, int parent) {
  // A cutoff can only loosen the limit, never tighten it; obj_sign brings it to the sign the node
  // bounds use. Example: limit 100, block offset 20, parent bound 85 and best bound 60 give 105 >
  // 100 and 100 > 60, so the children go to the heap unless mip_status is 3.
  double lim = ctx->branch.dive_obj_limit;
  if (ctx->incumbent.usecutoffobj)
    lim = std::max(lim, ctx->incumbent.cutoffobj * ctx->lpdata.obj_sign);
  const double off = bandb_block_objective_offset(ctx);
  return lim < off + ctx->tree.pool.nodes[parent].bound && lim > ctx->bounds.best_bound &&
         ctx->outcome.mip_status != 3;
}

// Places `children` (in order), to the heap when asked or when the dive list lacks the room.
int place_children(MipBnbContext *ctx, const int *children, int n, bool to_heap) {
  // Room is checked for the whole group at once, so siblings are never split between the dive list
  // and the heap. With one free slot and two children, both go to the heap.
  const bool heap = to_heap || ctx->tree.dive_count[0] + n > kDiveListLength;
  for (int k = 0; k < n; ++k)
    if (int rc = node_place_child(ctx, children[k], heap)) return rc;
  return 0;
}

}  // namespace

// Retires a child that was created but not placed: it touches neither dive list nor heap, so a
// placed child needs node_unplace_child instead. The node stays in the tree as an auxiliary one,
// its change record still on the path to whatever lies below it.
void node_consume_child(MipBnbContext *ctx, int child) {
  BnbNode &c = node_at(ctx, child);
  c.flags |= kNodeAuxiliary;
  if (!ctx->structure.nonlinear && c.basis_slot != -1)
    node_basis_store_release(&ctx->tree.basis_store, c.basis_slot);
  --ctx->tree.open_count;
}

namespace {

// Inserts an auxiliary node with `change` above `child`. Returns 1, or -1 without memory.
int insert_change_above(MipBnbContext *ctx, int child, const BnbChangeRecord &change) {
  int n = -1;
  if (node_pool_alloc(&ctx->tree.pool, &n)) return -1;
  BnbNode &nn = node_at(ctx, n);
  // node_init comes first because the flags and the change record set below must be the final
  // ones. The new node takes the child's own depth, so the extra bound change does not make the
  // tree look deeper.
  node_init(&ctx->tree.pool, n, -1, node_at(ctx, child).depth);
  nn.flags = kNodeAuxiliary;
  nn.change = change;
  node_insert_parent(child, n, ctx, 0);
  return 1;
}

// The continuous column y a single-coefficient row u links to the branching column, with
// q = |a / h|; false when the row has none.
bool link_target(const MipBnbContext *ctx, int column, int u, int *y, double *q) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  if (!rows || !rows->value || u >= rows->num_vectors) return false;
  double a = 0, h = 0;
  *y = -1;
  // One pass collects both coefficients: a of the branching column and h of the first column
  // flagged as a link target. With a = -12 and h = 4, q is 3. The h == 0 test after the loop keeps
  // the division defined.
  for (int k = rows->start[u]; k < rows->start[u + 1]; ++k) {
    const int j = lmatrix_plain_index(rows->index[k]);
    if (j == column) a = rows->value[k];
    if (*y < 0 && (col_flags(ctx, j) & kColLinkTarget)) {
      *y = j;
      h = rows->value[k];
    }
  }
  if (*y < 0 || h == 0) return false;
  *q = std::fabs(a / h);
  return true;
}

// The bound a single-coefficient row u implies for its continuous column y when the branching
// column moves to the side of `child`. The bound is kept exactly: rounded to single precision
// it could lie inside the valid range (the spacing of floats exceeds 1e-6 from 16 on) and cut
// off feasible points. Returns as node_add_linked_fixing.
int link_through_row(MipBnbContext *ctx, int column, int u, int child) {
  int y = -1;
  double q = 0;
  if (!link_target(ctx, column, u, &y, &q)) return 0;
  // Goes on only when y is still unbounded on at least one side at this node.
  if (!(ctx->node.col_lower[y] <= -1e30 || ctx->node.col_upper[y] >= 1e30)) return 0;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  double h = 0;
  for (int k = rows->start[u]; k < rows->start[u + 1]; ++k)
    if (lmatrix_plain_index(rows->index[k]) == y) h = rows->value[k];
  const int rf = row_flags(ctx, u);
  // The sign of h together with the row's orientation flag decides which side of y is bounded;
  // each other combination falls to the lower side.
  const bool upper_side =
      (h < 0 && (rf & kRowOrientNegative)) || (h > 0 && (rf & kRowOrientPositive));
  BnbChangeRecord change{};
  change.index = y;
  if (upper_side) {
    if (ctx->model->upper[y] < 1e30) return 0;
    // Example: a = 10, h = -2 and a node lower bound of 0 for y give q = 5 and t = 5, recorded as
    // an upper bound going from 1e30 to 5. A result of 1e8 or more is dropped and no node is
    // inserted.
    const double t = std::max(ctx->node.col_lower[y] + q, 0.0);
    if (t >= 1e8) return 0;
    change.kind = kChangeUpper;
    change.old = 1e30;
    change.value = t;
  } else {
    if (ctx->model->lower[y] > -1e30) return 0;
    const double t = std::min(ctx->node.col_upper[y] + q, 0.0);
    if (t <= -1e8) return 0;
    change.kind = kChangeLower;
    change.old = -1e30;
    change.value = t;
  }
  return insert_change_above(ctx, child, change);
}

// The limits lie just inside the 32-bit range and the comparison is strict, so an upper bound of
// 2147483645 already counts as unbounded while 2147483644 passes.
bool finite_int_range(const MipBnbContext *ctx, int column) {
  return ctx->node.col_lower[column] > -2147483646.0 && ctx->node.col_upper[column] < 2147483645.0;
}

// Raises a child's bound to what strong branching found, when that is clearly more.
void raise_bound(BnbNode &child, int done, double obj, double incumbent) {
  // The threshold grows with the distance to the incumbent. For a child bound of 100 and an
  // incumbent of 150 it is 51 * 0.001 = 0.051, so an objective of 100.02 is ignored and 100.1
  // becomes the new bound.
  if (done && obj - child.bound > (std::fabs(child.bound - incumbent) + 1) * 0.001)
    child.bound = std::max(child.bound, obj);
}

}  // namespace

// Holds each unfixed integer column of the row at the bound that minimises its term: the lower
// bound for a coefficient >= 0, the upper one otherwise. Example: columns 4, 7, 9, all 0..1, with
// coefficients 2, -1, 3: column 4 goes into l's own change record as upper bound 0, column 7 is
// listed as 7 (held at 1) and column 9 as ~9 (held at 0).
int node_hold_row_at_minimum(MipBnbContext *ctx, int parent, int l, int n, const int *cols,
                             const double *coefs) {
  bool first = true;
  for (int t = 0; t < n; ++t) {
    const int c = cols[t];
    const int k = bnb_int_index(ctx, c);
    if (k < 0 || ctx->ipdata.int_lower[k] == ctx->ipdata.int_upper[k]) continue;
    mark_branched(ctx, k);
    const bool down = coefs[t] >= 0;
    BnbChangeRecord change{};
    change.index = c;
    change.kind = down ? kChangeIntUpper : kChangeIntLower;
    change.old = down ? ctx->ipdata.int_upper[k] : ctx->ipdata.int_lower[k];
    change.value = down ? ctx->ipdata.int_lower[k] : ctx->ipdata.int_upper[k];
    const float est = 0.5f * (down ? pscost_down(ctx, k) : pscost_up(ctx, k));
    // The first column replaces the row change that l carried. That loses nothing when the row's
    // side equals its minimum activity, because fixing the columns there already satisfies the
    // row.
    if (first) {
      BnbNode &ln = node_at(ctx, l);
      ln.change = change;
      ln.branch_frac = 0.5f;
      ln.estimate = est;
      first = false;
    } else if (ctx->node.col_lower[c] != 0 || ctx->node.col_upper[c] != 1) {
      // A column that is not 0..1 at this node needs a full change record, so it gets an auxiliary
      // node spliced between the parent and its child0. This reaches l only if l is that child0,
      // which is why node_create_row_children creates l first.
      int m = -1;
      if (node_pool_alloc(&ctx->tree.pool, &m)) return kOutOfMemory;
      node_init(&ctx->tree.pool, m, parent, node_at(ctx, parent).depth + 1);
      BnbNode &mn = node_at(ctx, m);
      BnbNode &p = node_at(ctx, parent);
      mn.basis_slot = -1;
      mn.flags = kNodeAuxiliary | kNodeChild0;
      mn.branch_frac = 0.5f;
      mn.change = change;
      mn.child0 = p.child0;
      node_at(ctx, p.child0).parent = m;
      p.child0 = m;
    } else {
      int e = -1;
      if (node_pool_alloc_bin(&ctx->tree.pool, &e)) return kOutOfMemory;
      BnbNode &ln = node_at(ctx, l);
      // Binary fixings form a linked list headed by fix_head, newest first. The sign of the entry
      // carries the value, so no bounds have to be stored.
      ctx->tree.pool.bins[e] = BnbBinNode{coefs[t] < 0 ? c : ~c, ln.fix_head};
      ln.fix_head = e;
    }
  }
  return 0;
}

bool node_children_to_heap(const MipBnbContext *ctx, int parent) {
  return children_to_heap(ctx, parent);
}

// Does not fail on a full dive list: the child then goes to the heap even when `to_heap` is false.
int node_place_child(MipBnbContext *ctx, int child, bool to_heap) {
  if (!to_heap && ctx->tree.dive_count[0] < kDiveListLength) {
    node_at(ctx, child).flags |= kNodeInDive;
    ctx->tree.dive_list[0][ctx->tree.dive_count[0]++] = child;
    return 0;
  }
  return heap_insert(child_heap(ctx), child, &ctx->tree.pool) ? kOutOfMemory : 0;
}

int node_unplace_child(MipBnbContext *ctx, int child) {
  BnbNode &c = node_at(ctx, child);
  if (c.flags & kNodeInDive) {
    int *list = ctx->tree.dive_list[0];
    int &n = ctx->tree.dive_count[0];
    for (int k = 0; k < n; ++k)
      if (list[k] == child) {
        // The last entry fills the gap, so removal does not keep the order of the dive list.
        list[k] = list[--n];
        break;
      }
    c.flags &= static_cast<uint8_t>(~kNodeInDive);
  } else if (heap_remove(child_heap(ctx), child, &ctx->tree.pool)) {
    return kOutOfMemory;
  }
  node_at(ctx, child).flags |= kNodeAuxiliary;
  --ctx->tree.open_count;
  return 0;
}

// Creates the up child, then the down child, places both, and last tries a linked fixing above one
// of them. A column that is not integer returns 0 with no child created, so 0 alone does not prove
// that the node was branched.
int node_create_var_children(MipBnbContext *ctx, int node, int count, int column, double floor,
                             double frac, const SbOutcome *outcome, int *linked_out) {
  const int k = bnb_int_index(ctx, column);
  if (k < 0) return 0;
  const int lo = ctx->ipdata.int_lower[k], hi = ctx->ipdata.int_upper[k];
  int u = -1, d = -1;
  // A fixed column gives one child whose record restates the current bound, so the tree gains a
  // level without any change to the problem.
  if (lo == hi) {
    if (int rc = node_new_child(ctx, node, &u)) return rc;
    BnbNode &un = node_at(ctx, u);
    un.change = BnbChangeRecord{double(lo), double(lo), column, 0, kChangeIntLower};
    un.estimate = static_cast<float>(std::fabs(1 - frac) * pscost_up(ctx, k));
    un.frac_count = capped_count(count);
    mark_branched(ctx, k);
    return place_children(ctx, &u, 1, false);
  }
  if (int rc = node_new_child(ctx, node, &u)) return rc;
  if (int rc = node_new_child(ctx, node, &d)) return rc;
  BnbNode &un = node_at(ctx, u);
  BnbNode &dn = node_at(ctx, d);
  un.frac_count = dn.frac_count = capped_count(count);
  // Without an incumbent the threshold in raise_bound would be scaled by 1e30 and mean nothing.
  // With independent blocks active the bounds are left alone as well.
  if (outcome && ctx->incumbent.incumbent_obj < 1e30 && ctx->blocks.block_count == 0) {
    raise_bound(un, outcome->up_done, outcome->up_obj, ctx->incumbent.incumbent_obj);
    raise_bound(dn, outcome->down_done, outcome->down_obj, ctx->incumbent.incumbent_obj);
  }
  if (outcome && outcome->down_done) dn.frac_count = capped_count(outcome->down_count);
  if (outcome && outcome->up_done) un.frac_count = capped_count(outcome->up_count);
  un.estimate = static_cast<float>(std::fabs(1 - frac) * pscost_up(ctx, k));
  dn.estimate = static_cast<float>(std::fabs(frac) * pscost_down(ctx, k));
  mark_branched(ctx, k);
  un.change = BnbChangeRecord{double(lo), 0, column, 0, kChangeIntLower};
  dn.change = BnbChangeRecord{double(hi), 0, column, 0, kChangeIntUpper};
  // A negative frac means the value lies below `floor`: floor 3 and frac -0.3 (2.7) give up >= 3
  // and down <= 2. Otherwise floor 3 and frac 0.4 (3.4) give up >= 4 and down <= 3. The lo < floor
  // test keeps floor - 1 from falling below the column's lower bound.
  if (frac < 0 && lo < floor) {
    dn.branch_frac = static_cast<float>(std::fabs(frac));
    un.branch_frac = static_cast<float>(1 - std::fabs(frac));
    un.change.value = floor;
    dn.change.value = floor - 1;
  } else {
    un.branch_frac = static_cast<float>(frac);
    dn.branch_frac = static_cast<float>(1 - frac);
    un.change.value = floor + 1;
    dn.change.value = floor;
  }
  const int children[2] = {u, d};
  if (int rc = place_children(ctx, children, 2, children_to_heap(ctx, node))) return rc;
  const int cf = col_flags(ctx, column);
  const bool linkable = (cf & kColSingleRowLink && std::fabs(objective_coef(ctx, column)) > 1e-5) ||
                        (!ctx->branch.col_partner.empty() &&
                         ctx->branch.col_partner[column] > 2 * ctx->lpdata.col_count);
  if (linked_out && finite_int_range(ctx, column) && !ctx->lpdata.col_flags.empty() && linkable &&
      !(cf & kColNonlinearRow) && node_add_linked_fixing(ctx, column, u, d) != 0)
    *linked_out = 1;
  return 0;
}

// Returns 1 when a node was inserted above one child, 0 when nothing applied, -1 without memory. A
// partner entry is tried first and, if usable, ends the search; otherwise the column's rows are
// scanned for a single row to link through.
int node_add_linked_fixing(MipBnbContext *ctx, int column, int up_child, int down_child) {
  const int n = ctx->lpdata.col_count;
  if (!ctx->branch.col_partner.empty() && bnb_int_index(ctx, column) >= 0) {
    const int code = ctx->branch.col_partner[column];
    const int m = std::abs(code);
    // A code beyond 2n in size names column |code| - 2n - 1, and its sign picks the child. With n
    // = 10, code -24 gives w = 3 and raises the lower bound of column 3 from 0 to 1 above the down
    // child.
    const int w = m - 2 * n - 1;
    if (m > 2 * n && w < n && bnb_int_index(ctx, w) >= 0 &&
        ctx->ipdata.int_lower[bnb_int_index(ctx, w)] == 0) {
      const BnbChangeRecord change{0, 1, w, 0, kChangeIntLower};
      return insert_change_above(ctx, code > 0 ? up_child : down_child, change);
    }
  }
  const int cf = col_flags(ctx, column);
  if (!(cf & kColSingleRowLink) || !finite_int_range(ctx, column) || (cf & kColNonlinearRow))
    return 0;
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  if (!cols || !cols->value || column >= cols->num_vectors) return 0;
  int pos_row = -1, neg_row = -1;
  bool pos_many = false, neg_many = false;
  for (int t = cols->start[column]; t < cols->start[column + 1]; ++t) {
    const double a = cols->value[t];
    if (a == 0) continue;
    const int i = lmatrix_plain_index(cols->index[t]);
    if (i >= ctx->lpdata.row_count) continue;
    const int s = ctx->lpdata.row_sense[i];
    const int rf = row_flags(ctx, i);
    if (rf & kRowLinkEnd) return 0;
    // An equality without an orientation flag restricts both directions, so no one-sided link can
    // be drawn and the whole attempt ends. Free rows restrict nothing and are passed over.
    if (s == kSenseEqual && !(rf & (kRowOrientNegative | kRowOrientPositive))) return 0;
    if (s == kSenseFree) continue;
    // An orientation flag overrides the row's sense; without one the sense itself serves as the
    // sign.
    const int orient = (rf & kRowOrientNegative) ? -1 : (rf & kRowOrientPositive) ? 1 : s;
    if (a * orient > 0) {
      pos_many = pos_row >= 0;
      if (pos_row < 0) pos_row = i;
    } else {
      neg_many = neg_row >= 0;
      if (neg_row < 0) neg_row = i;
    }
  }
  // The sign of the objective picks the side: a positive g uses the only negative row and the up
  // child, a negative g the only positive row and the down child. A second row on the chosen side,
  // or a g near zero, yields no link.
  const double g = ctx->lpdata.obj_sign * objective_coef(ctx, column);
  const int both = kRowOrientNegative | kRowOrientPositive;
  if (g > 1e-6 && neg_row >= 0 && !neg_many && (row_flags(ctx, neg_row) & both))
    return link_through_row(ctx, column, neg_row, up_child);
  if (g <= -1e-6 && pos_row >= 0 && !pos_many)
    return link_through_row(ctx, column, pos_row, down_child);
  return 0;
}

// Builds the row saying that at least one literal has moved off its bound; ~c stands for column c
// moving down from its upper bound. For literals 3 and ~5 on 0..1 columns the row is x3 - x5 >= 0,
// as rhs = 1 + 0 - 1. Returns 1 with the cut's index, or 0 and -1 when the row could not be added.
int node_add_branch_row(MipBnbContext *ctx, int n, const int *literals, int *columns_out,
                        double *coefs_out, int *cut_out, int special_flag, int special_column,
                        double special_coef) {
  *cut_out = -1;
  double rhs = 1;
  for (int t = 0; t < n; ++t) {
    const bool positive = literals[t] >= 0;
    const int c = positive ? literals[t] : ~literals[t];
    double a = special_flag && c == special_column ? special_coef : 1.0;
    if (!positive) a = -a;
    columns_out[t] = c;
    coefs_out[t] = a;
    const int k = bnb_int_index(ctx, c);
    if (k >= 0) rhs += a * (positive ? ctx->ipdata.int_lower[k] : ctx->ipdata.int_upper[k]);
  }
  const BnbCutRowOps &ops = ctx->cuts.cut_ops;
  int cut = -1;
  if (n < 1 || !ops.add_cut ||
      ops.add_cut(ops.pool, n, columns_out, coefs_out, 'G', rhs, "BRANCH", &cut) != 1)
    return 0;
  if (ops.set_flags) ops.set_flags(ops.pool, cut, kCutFlagBranch);
  if (ops.deactivate) ops.deactivate(ops.pool, cut);
  *cut_out = cut;
  return 1;
}

int node_create_row_children(MipBnbContext *ctx, int node, int cut, int count, int to_heap,
                             double rhs_l, double rhs_g, double obj_l, double obj_g, int consume_l,
                             int consume_g, int equal_l, int equal_g, int min_activity_check,
                             int *child_l_out, int *child_g_out) {
  *child_l_out = *child_g_out = -1;
  // The row's sides are whole: a fractional side would lose the points between it and the
  // whole value the node record can hold.
  if (rhs_l != std::trunc(rhs_l) || rhs_g != std::trunc(rhs_g)) return kModelRefused;
  // Nothing has been allocated before this point, so a refused row leaves the tree unchanged and
  // both output indexes at -1.
  int l = -1, g = -1;
  if (int rc = node_new_child(ctx, node, &l)) return rc;
  if (int rc = node_new_child(ctx, node, &g)) return rc;
  const double s = ctx->lpdata.obj_sign;
  // Change records number cut rows after the model's rows: with 200 rows, cut 3 is row 203.
  const int row = ctx->lpdata.row_count + cut;
  {
    BnbNode &ln = node_at(ctx, l);
    BnbNode &gn = node_at(ctx, g);
    const double pb = node_at(ctx, node).bound;
    ln.bound = std::max(pb, obj_l * s);
    gn.bound = std::max(pb, obj_g * s);
    ln.frac_count = gn.frac_count = capped_count(count);
    ln.change = BnbChangeRecord{0, rhs_l, row, 0, equal_l ? kChangeCutEq : kChangeCutLe};
    gn.change = BnbChangeRecord{0, rhs_g, row, 0, equal_g ? kChangeCutEq : kChangeCutGe};
  }
  *child_l_out = l;
  *child_g_out = g;
  int n = 0;
  const int *cols = nullptr;
  const double *coefs = nullptr;
  if (min_activity_check && ctx->cuts.cut_ops.get_cut)
    ctx->cuts.cut_ops.get_cut(ctx->cuts.cut_ops.pool, cut, &n, &cols, &coefs);
  if (n > 0) {
    double act = 0;
    for (int t = 0; t < n; ++t) {
      const int k = bnb_int_index(ctx, cols[t]);
      if (k < 0) continue;
      // Sums the smallest value each integer term can take. Coefficients 1 and -1 on 0..1 columns
      // give 0 - 1 = -1; if rhs_l is also -1, only one setting of those columns satisfies the row,
      // and it is fixed directly.
      act += coefs[t] * (coefs[t] > 0 ? ctx->ipdata.int_lower[k] : ctx->ipdata.int_upper[k]);
    }
    if (std::fabs(act - rhs_l) < ctx->settings.zero_tol)
      if (int rc = node_hold_row_at_minimum(ctx, node, l, n, cols, coefs)) return rc;
  }
  // The order matters in the dive list, where l ends up behind g. Consumed children are left out
  // of the placement, yet their indexes are still returned to the caller.
  const int order[2] = {g, l};
  const int consumed[2] = {consume_g, consume_l};
  std::vector<int> open;
  for (int t = 0; t < 2; ++t) {
    if (consumed[t])
      node_consume_child(ctx, order[t]);
    else
      open.push_back(order[t]);
  }
  return place_children(ctx, open.data(), static_cast<int>(open.size()), to_heap != 0);
}

// Puts an auxiliary node carrying only a row-type change above `node`. It copies depth, bound and
// estimate so that it reads like the node it precedes, and it is not added to open_count because
// it is never explored itself.
int node_insert_row_node(MipBnbContext *ctx, int node, int cut, int count, int *node_out) {
  *node_out = -1;
  int r = -1;
  if (node_pool_alloc(&ctx->tree.pool, &r)) return kOutOfMemory;
  const BnbNode &a = node_at(ctx, node);
  BnbNode &rn = node_at(ctx, r);
  rn.depth = a.depth;
  rn.bound = a.bound;
  rn.estimate = a.estimate;
  rn.basis_slot = a.basis_slot;
  rn.frac_count = capped_count(count);
  rn.branch_frac = 0;
  rn.flags = kNodeAuxiliary;
  rn.flags2 = 0;
  rn.child1 = -1;
  rn.change = BnbChangeRecord{0, 0, ctx->lpdata.row_count + cut, 0, kChangeRowType};
  node_insert_parent(node, r, ctx, 0);
  *node_out = r;
  return 0;
}
