// Fixing-chain and row-split children (see fixing_chain.h).
#include "mip/branching/fixing_chain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "mip/branching/branch_children.h"
#include "mip/branching/fixing_set_eval.h"
#include "mip/context/bnb_context.h"
#include "mip/context/branch_data.h"
#include "mip/context/node_heap.h"
#include "mip/context/node_pool.h"
#include "model/solver_model.h"

namespace {

constexpr int kOutOfMemory = 2001;
constexpr int kFracCountMax = 32767;
constexpr double kInfeasibleReversal = 1e30;
constexpr int kRowLinkEnd = 0x20;

// The reference points into the pool's node array, so the code here fetches it again after a node
// allocation instead of holding it across one.
BnbNode &at(MipBnbContext *ctx, int node) {
  return ctx->tree.pool.nodes[node];
}

bool block_mode(const MipBnbContext *ctx) {
  return ctx->blocks.block_count > 0;
}

bool is_top_node(const MipBnbContext *ctx, int node) {
  if (block_mode(ctx) && ctx->blocks.cur_block >= 0 &&
      ctx->blocks.cur_block < static_cast<int>(ctx->blocks.block_root.size()))
    return node == ctx->blocks.block_root[ctx->blocks.cur_block];
  return node == ctx->tree.root_node;
}

// A new node below `parent`, linked as its next live child; not yet open.
int new_node(MipBnbContext *ctx, int parent, int frac_count, int *out) {
  int c = -1;
  if (node_pool_alloc(&ctx->tree.pool, &c)) return kOutOfMemory;
  node_init(&ctx->tree.pool, c, parent, at(ctx, parent).depth + 1);
  BnbNode &p = at(ctx, parent);
  // The first call for a parent fills child0 and the next child1, so call order decides which
  // child comes first; a third call would overwrite child1.
  if (!(p.flags & kNodeChild0)) {
    p.child0 = c;
    p.flags |= kNodeChild0;
  } else {
    p.child1 = c;
    p.flags |= kNodeChild1;
  }
  BnbNode &n = at(ctx, c);
  n.frac_count = static_cast<int16_t>(std::clamp(frac_count, 0, kFracCountMax));
  n.branch_frac = 0.5f;
  *out = c;
  return 0;
}

void add_basis_ref(MipBnbContext *ctx, int node) {
  const int slot = at(ctx, node).basis_slot;
  if (!ctx->structure.nonlinear && slot != -1)
    node_basis_store_addref(&ctx->tree.basis_store, slot);
}

// An open child: counted, placed by the dive test (or in the heap) and holding its basis.
int open_child(MipBnbContext *ctx, int node, bool to_heap) {
  ++ctx->tree.open_count;
  add_basis_ref(ctx, node);
  return node_place_child(ctx, node, to_heap);
}

bool place_in_heap(const MipBnbContext *ctx, int parent) {
  return node_children_to_heap(ctx, parent) || ctx->tree.dive_count[0] > 2;
}

// The change of the child that applies fixing `entry`, or reverses it.
BnbChangeRecord fixing_change(int entry, bool reverse) {
  const int c = fixing_column(entry);
  // Entry 7 means column 7 to 0, so applying it gives an upper-bound change and reversing it a
  // lower-bound change; ~7 swaps the two.
  const bool to_one = (entry < 0) != reverse;
  return to_one ? BnbChangeRecord{0, 1, c, 0, kChangeIntLower}
                : BnbChangeRecord{1, 0, c, 0, kChangeIntUpper};
}

// The fixing-list code of an entry: code c fixes c to 1, ~c fixes it to 0.
int fixing_code(int entry) {
  // Entry 5 (column 5 to 0) becomes code -6, and entry -6 (column 5 to 1) becomes code 5.
  return ~entry;
}

int push_code(MipBnbContext *ctx, int node, int code) {
  int e = -1;
  if (node_pool_alloc_bin(&ctx->tree.pool, &e)) return kOutOfMemory;
  ctx->tree.pool.bins[e] = BnbBinNode{code, at(ctx, node).fix_head};
  at(ctx, node).fix_head = e;
  return 0;
}

// A reversing child's estimate from the objective e its reversal was measured at.
void set_reversal_estimate(MipBnbContext *ctx, int node, double e, double parent_obj) {
  if (!block_mode(ctx)) at(ctx, node).estimate = static_cast<float>(std::fabs(e - parent_obj));
}

bool free_binary(const MipBnbContext *ctx, int c) {
  const int p = bnb_int_index(ctx, c);
  return p >= 0 && ctx->ipdata.int_lower[p] == 0 && ctx->ipdata.int_upper[p] == 1;
}

}  // namespace

bool node_row_may_become_equality(const MipBnbContext *ctx, int row) {
  const int sense = ctx->lpdata.row_sense[row];
  const bool model_equality =
      ctx->model && ctx->model->con_types && ctx->model->con_types[row] == 'E';
  // A row the model declares 'E' is refused even when its working sense is an inequality; without
  // con_types only the sense and the flag decide.
  return (sense == kSenseLess || sense == kSenseGreater) && !(row_flags(ctx, row) & kRowLinkEnd) &&
         !model_equality;
}

namespace {

// Fixing list of a row-split child: the free binaries of the list, and the row marker.
int push_split_list(MipBnbContext *ctx, int node, int n, const int *list, int row) {
  const int ncols = ctx->lpdata.col_count;
  for (int k = 0; k < n; ++k) {
    const int entry = list[k];
    if (entry >= ncols) {
      // With 100 columns and row 7 only the marker 107 is taken, and it is pushed uncomplemented
      // so that it stays above the column codes; another row's marker is skipped.
      if (entry - ncols == row && node_row_may_become_equality(ctx, row))
        if (int rc = push_code(ctx, node, entry)) return rc;
      continue;
    }
    if (!free_binary(ctx, fixing_column(entry))) continue;
    if (int rc = push_code(ctx, node, fixing_code(entry))) return rc;
  }
  return 0;
}

}  // namespace

int node_create_fixing_chain(MipBnbContext *ctx, int node, int frac_count, int n, int *list,
                             double all_estimate, double *estimates, double parent_obj) {
  if (n < 1) return 0;
  const bool heap = place_in_heap(ctx, node);
  if (!is_top_node(ctx, node)) at(ctx, node).basis_slot = -1;
  int d = -1, b = -1;
  if (int rc = new_node(ctx, node, frac_count, &d)) return rc;
  if (int rc = new_node(ctx, node, frac_count, &b)) return rc;
  at(ctx, node).flags |= kNodeChild0 | kNodeChild1;
  {
    BnbNode &dn = at(ctx, d);
    // D applies at least the fixings that relaxation held, so its objective bounds D too. obj_sign
    // brings it to the bound's sense, and the maximum never lowers the bound D already has.
    dn.bound = std::max(dn.bound, ctx->lpdata.obj_sign * all_estimate);
    dn.estimate = static_cast<float>(std::fabs(all_estimate - parent_obj));
    dn.change = fixing_change(list[0], false);
    BnbNode &bn = at(ctx, b);
    bn.flags |= kNodeAuxiliary;
    bn.estimate = 0;
    bn.change = BnbChangeRecord{0, 0, 0, 0, kChangeNone};
  }
  // list[0] already sits in D's change record. The rest must be pushed before the reordering
  // below, which can move another fixing to the front: one would then be applied twice and one
  // lost.
  for (int k = 1; k < n; ++k)
    if (int rc = push_code(ctx, d, fixing_code(list[k]))) return rc;
  if (int rc = open_child(ctx, d, heap)) return rc;
  // The infeasible reversals go to the back: they get no child.
  int finite = n;
  // Walking from the back means the entry swapped into k was already tested. Estimates 5, 1e30, 7
  // become 5, 7, 1e30 with finite = 2, and the list moves in step.
  for (int k = n - 1; k >= 0; --k) {
    if (std::fabs(estimates[k]) < kInfeasibleReversal) continue;
    --finite;
    std::swap(list[k], list[finite]);
    std::swap(estimates[k], estimates[finite]);
  }
  // With no reversal left only D is open; B stays an auxiliary node that is neither opened nor
  // counted.
  if (finite == 0) return 0;
  if (finite == 1) {
    BnbNode &bn = at(ctx, b);
    bn.flags &= static_cast<uint8_t>(~kNodeAuxiliary);
    bn.change = fixing_change(list[0], true);
    set_reversal_estimate(ctx, b, estimates[0], parent_obj);
    return open_child(ctx, b, true);
  }
  int q = b;
  // Each placeholder q gets a reversing child r and a successor p, which on the last step is
  // itself a reversing child. With finite = 3, B holds the reversal of list[0] and a placeholder,
  // and that one holds those of list[1] and list[2].
  for (int i = 0; i + 1 < finite; ++i) {
    int r = -1, p = -1;
    if (int rc = new_node(ctx, q, frac_count, &r)) return rc;
    if (int rc = new_node(ctx, q, frac_count, &p)) return rc;
    // q is never opened and so adds no basis reference; it must not go on naming a slot.
    at(ctx, q).basis_slot = -1;
    at(ctx, r).change = fixing_change(list[i], true);
    set_reversal_estimate(ctx, r, estimates[i], parent_obj);
    if (int rc = open_child(ctx, r, true)) return rc;
    if (i + 2 < finite) {
      at(ctx, p).flags |= kNodeAuxiliary;
      at(ctx, p).estimate = 0;
    } else {
      at(ctx, p).change = fixing_change(list[finite - 1], true);
      set_reversal_estimate(ctx, p, estimates[finite - 1], parent_obj);
      if (int rc = open_child(ctx, p, true)) return rc;
    }
    q = p;
  }
  return 0;
}

int node_create_row_split(MipBnbContext *ctx, int node, int frac_count, int n1, int n2,
                          const int *list1, const int *list2, double parent_obj, int row) {
  const bool heap = place_in_heap(ctx, node);
  int s = -1, t = -1;
  if (int rc = new_node(ctx, node, frac_count, &s)) return rc;
  if (int rc = new_node(ctx, node, frac_count, &t)) return rc;
  if (!is_top_node(ctx, node)) at(ctx, node).basis_slot = -1;
  const int m = ctx->lpdata.row_count;
  for (const int c : {s, t}) {
    BnbNode &cn = at(ctx, c);
    cn.estimate = 0;
    // The code's range tells the children apart: with 50 rows and row 7, S stores -8 and T stores
    // -58. S's codes run from -m to -1 and T's from -2m to -m - 1.
    cn.change = BnbChangeRecord{0, 0, c == s ? ~row : ~row - m, 0, kChangeFixingsOnly};
  }
  if (!block_mode(ctx))
    at(ctx, s).bound = std::max(at(ctx, s).bound, ctx->lpdata.obj_sign * parent_obj);
  if (int rc = push_split_list(ctx, s, n2, list2, row)) return rc;
  if (int rc = push_split_list(ctx, t, n1, list1, row)) return rc;
  // Decided once, before opening S can change the counts, so both children get the same setting:
  // without room for two more dive entries, both go to the heap.
  const bool both_heap = heap || ctx->tree.dive_count[0] + 2 > kDiveListLength;
  if (int rc = open_child(ctx, s, both_heap)) return rc;
  return open_child(ctx, t, both_heap);
}
