// Variable branching on hand-made trees: the children of a split and where they go, linked
// fixings, BRANCH rows and row children, bound-change nodes, pseudo-cost learning and the
// scores that pick a candidate, candidate groups and the plain branching decision.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mip/branching/branch_children.h"
#include "mip/branching/branch_decision.h"
#include "mip/branching/branch_groups.h"
#include "mip/branching/pseudo_costs.h"
#include "mip/nodes/node_order.h"
#include "mip/propagation/bound_change_nodes.h"
#include "tests/mip/tree_fixture.h"
#include "tests/mip_aid/search_context.h"

namespace {

// x0 binary, x1 in [0, 5], x2 in [-5, 5], x3 in [0, 30] integers, x4 continuous in [0, 100];
// one row x0 + x1 + x2 + x3 + x4 <= 100, costs 1, 2, 3, 4, 0. Integer positions: x0 0, x1 1,
// x2 2, x3 3.
DenseLp branching_lp() {
  DenseLp lp{{{1, 1, 1, 1, 1}},  "L", {100},  {1, 2, 3, 4, 0}, {0, 0, -5, 0, 0},
             {1, 5, 5, 30, 100}, 1,   "BIIIC"};
  return lp;
}

int by_bound(const BnbNode &l, const BnbNode &r, const BnbNodePool &) {
  return l.bound < r.bound;
}

struct BranchingTest : TreeFixture {
  int root = -1;
  int l_out = -1, g_out = -1, l2 = -1, g2 = -1;

  void SetUp() override {
    TreeFixture::SetUp();
    build(branching_lp());
    ASSERT_EQ(heap_init(&ctx.tree.open_heap, by_bound, nullptr, 0), 0);
    root = add_node(-1);
    ctx.tree.root_node = root;
    ctx.tree.pool.nodes[root].bound = 10;
    ctx.branch.pscost_up_last.assign(2 * ctx.ipdata.int_col_count, -1);
    ctx.branch.pscost_down_last.assign(2 * ctx.ipdata.int_col_count, -1);
    ctx.settings.pseudo_cost_down =
        1;  // the default rule's weights of the larger and smaller score
    ctx.settings.pseudo_cost_up = 6.25;
    ctx.lpdata.col_flags.resize(6, 0);
    ctx.lpdata.row_class.resize(2, 0);
  }
  BnbNode &node(int i) { return ctx.tree.pool.nodes[i]; }
  int up_child(int parent) { return node(parent).child0; }
  int down_child(int parent) { return node(parent).child1; }
  bool in_heap(int i) { return node(i).flags & kNodeInHeap; }
  bool in_dive(int i) { return node(i).flags & kNodeInDive; }
  // A child of `parent` with an integer change of column j, bound b and fraction f.
  int child(int parent, uint8_t kind, int j, double b, float f) {
    const int c = add_node(parent, BnbChangeRecord{0, 0, j, 0, kind});
    node(c).bound = b;
    node(c).branch_frac = f;
    return c;
  }
};

TEST_F(BranchingTest, VariableSplitValuesAndPlacement) {
  // x1 = 2.3: up child x1 >= 3, down child x1 <= 2, both to the dive list.
  ASSERT_EQ(node_create_var_children(&ctx, root, 7, 1, 2, 0.3, nullptr, nullptr), 0);
  const int u = up_child(root), d = down_child(root);
  EXPECT_EQ(node(u).change.kind, kChangeIntLower);
  EXPECT_EQ(node(u).change.value, 3);
  EXPECT_EQ(node(u).change.old, 0);
  EXPECT_EQ(node(d).change.kind, kChangeIntUpper);
  EXPECT_EQ(node(d).change.value, 2);
  EXPECT_EQ(node(d).change.old, 5);
  EXPECT_FLOAT_EQ(node(u).branch_frac, 0.3f);
  EXPECT_FLOAT_EQ(node(d).branch_frac, 0.7f);
  EXPECT_EQ(node(u).frac_count, 7);
  EXPECT_EQ(ctx.tree.open_count, 2);
  EXPECT_TRUE(in_dive(u) && in_dive(d));
  EXPECT_EQ(ctx.tree.dive_count[0], 2);
  EXPECT_TRUE(ctx.ipdata.int_stat_flags[1] & kIntBranched);
  // Estimates: distance times the direction's pseudo-cost.
  EXPECT_FLOAT_EQ(node(u).estimate, 0.7f * bnb_pscost_up(&ctx, 1));
  EXPECT_FLOAT_EQ(node(d).estimate, 0.3f * bnb_pscost_down(&ctx, 1));
  // With three entries in the dive list the next two children go to the heap.
  ctx.tree.dive_count[0] = 3;
  ASSERT_EQ(node_create_var_children(&ctx, u, 40000, 3, 4, 0.5, nullptr, nullptr), 0);
  EXPECT_TRUE(in_heap(up_child(u)) && in_heap(down_child(u)));
  EXPECT_EQ(node(up_child(u)).frac_count, 32767);
}

TEST_F(BranchingTest, ChildrenHoldTheParentsBasis) {
  ASSERT_EQ(node_basis_store_init(&ctx.tree.basis_store, 4, 5, 1, 0), 0);
  const int slot = node_basis_store_alloc_slot(&ctx.tree.basis_store, 2, 0);
  ASSERT_GE(slot, 0);
  const int a = add_node(root);
  node(a).basis_slot = slot;
  ASSERT_EQ(node_create_var_children(&ctx, a, 1, 1, 2, 0.5, nullptr, nullptr), 0);
  EXPECT_EQ(node_basis_store_refcount(&ctx.tree.basis_store, slot), 2);
  EXPECT_EQ(node(up_child(a)).basis_slot, slot);
  // A consumed row child gives its reference back; the branched node, not a top node, keeps
  // no slot of its own.
  const int u = up_child(a);
  ASSERT_EQ(node_create_row_children(&ctx, u, 0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, &l_out, &g_out),
            0);
  EXPECT_EQ(node_basis_store_refcount(&ctx.tree.basis_store, slot), 3);
  ASSERT_EQ(node_create_children(&ctx, a, 1, 3, 1, 0.5, nullptr), 0);
  EXPECT_EQ(node(a).basis_slot, -1);
  // Nonlinear relaxations keep no bases: no references.
  ctx.structure.nonlinear = 1;
  node(root).basis_slot = slot;
  const int before = node_basis_store_refcount(&ctx.tree.basis_store, slot);
  ASSERT_EQ(node_create_children(&ctx, root, 1, 3, 1, 0.5, nullptr), 0);
  EXPECT_EQ(node_basis_store_refcount(&ctx.tree.basis_store, slot), before);
  EXPECT_EQ(node(root).basis_slot, slot);  // the root keeps its slot
}

TEST_F(BranchingTest, NegativeFractionBelowTheFloorMovesBothValuesDown) {
  // x2 = -2.3 held as floor -2, frac -0.3: up child x2 >= -2, down child x2 <= -3.
  ASSERT_EQ(node_create_var_children(&ctx, root, 1, 2, -2, -0.3, nullptr, nullptr), 0);
  EXPECT_EQ(node(up_child(root)).change.value, -2);
  EXPECT_EQ(node(down_child(root)).change.value, -3);
  EXPECT_FLOAT_EQ(node(down_child(root)).branch_frac, 0.3f);
  EXPECT_FLOAT_EQ(node(up_child(root)).branch_frac, 0.7f);
}

TEST_F(BranchingTest, FixedColumnGetsOneChildThatChangesNothing) {
  ctx.ipdata.int_lower[1] = ctx.ipdata.int_upper[1] = 2;
  ASSERT_EQ(node_create_var_children(&ctx, root, 3, 1, 2, 0.2, nullptr, nullptr), 0);
  const int u = up_child(root);
  EXPECT_FALSE(node(root).flags & kNodeChild1);
  EXPECT_EQ(node(u).change.kind, kChangeIntLower);
  EXPECT_EQ(node(u).change.old, 2);
  EXPECT_EQ(node(u).change.value, 2);
  EXPECT_TRUE(in_dive(u));
  EXPECT_EQ(ctx.tree.open_count, 1);
  // A full dive list sends the single child to the heap.
  ctx.tree.dive_count[0] = 4;
  ASSERT_EQ(node_create_var_children(&ctx, u, 3, 1, 2, 0.2, nullptr, nullptr), 0);
  EXPECT_TRUE(in_heap(up_child(u)));
}

TEST_F(BranchingTest, StrongBranchingOutcomeRaisesChildBoundsOnlyClearly) {
  struct Case {
    const char *what;
    double incumbent;
    int blocks;
    double up_obj;
    double expected_up;
  };
  // Parent bound 10, incumbent 20: a raise must exceed (10 + 1) x 0.001 = 0.011.
  const Case cases[] = {
      {"small raise", 20, 0, 10.005, 10}, {"clear raise", 20, 0, 10.02, 10.02},
      {"lower outcome", 20, 0, 9, 10},    {"no incumbent", 1e30, 0, 12, 10},
      {"block mode", 20, 1, 12, 10},
  };
  for (const Case &c : cases) {
    ctx.incumbent.incumbent_obj = c.incumbent;
    ctx.blocks.block_count = c.blocks;
    SbOutcome outcome;
    outcome.up_done = 1;
    outcome.up_obj = c.up_obj;
    outcome.up_count = 4;
    outcome.down_done = 1;
    outcome.down_obj = 10;
    outcome.down_count = 40000;
    ctx.tree.dive_count[0] = 0;
    ASSERT_EQ(node_create_var_children(&ctx, root, 9, 1, 2, 0.5, &outcome, nullptr), 0) << c.what;
    const int u = up_child(root), d = down_child(root);
    EXPECT_DOUBLE_EQ(node(u).bound, c.expected_up) << c.what;
    EXPECT_EQ(node(d).bound, 10) << c.what;
    EXPECT_EQ(node(u).frac_count, 4) << c.what;
    EXPECT_EQ(node(d).frac_count, 32767) << c.what;
    node(root).flags &= static_cast<uint8_t>(~(kNodeChild0 | kNodeChild1));
  }
}

TEST_F(BranchingTest, DiveTestSendsChildrenOfPoorNodesToTheHeap) {
  ctx.branch.dive_obj_limit = 5;  // below the parent's bound 10, above the best bound
  ctx.bounds.best_bound = 1;
  ASSERT_EQ(node_create_var_children(&ctx, root, 1, 1, 2, 0.5, nullptr, nullptr), 0);
  EXPECT_TRUE(in_heap(up_child(root)) && in_heap(down_child(root)));
}

TEST_F(BranchingTest, LinkCodeInsertsTheImpliedLowerBoundAboveTheUpChild) {
  // Column x0 at 1 needs x1 >= 1: code 2n + 1 + 1 on x0 (n = 5).
  ctx.branch.col_partner.assign(5, 0);
  ctx.branch.col_partner[0] = 2 * 5 + 1 + 1;
  int linked = 0;
  ASSERT_EQ(node_create_var_children(&ctx, root, 1, 0, 0, 0.5, nullptr, &linked), 0);
  EXPECT_EQ(linked, 1);
  const int inserted = up_child(root);
  EXPECT_TRUE(node(inserted).flags & kNodeAuxiliary);
  EXPECT_EQ(node(inserted).change.kind, kChangeIntLower);
  EXPECT_EQ(node(inserted).change.index, 1);
  EXPECT_EQ(node(inserted).change.value, 1);
  const int u = node(inserted).child0;
  EXPECT_EQ(node(u).parent, inserted);
  EXPECT_EQ(node(u).change.index, 0);
  // A negative code puts it above the down child; without linked_out nothing is tried.
  ctx.branch.col_partner[0] = -(2 * 5 + 1 + 1);
  ASSERT_EQ(node_create_var_children(&ctx, u, 1, 0, 0, 0.5, nullptr, nullptr), 0);
  EXPECT_EQ(node(down_child(u)).change.index, 0);
  EXPECT_EQ(node_add_linked_fixing(&ctx, 0, up_child(u), down_child(u)), 1);
  EXPECT_EQ(node(node(u).child1).change.index, 1);
}

// min x0  s.t.  2 x0 - y <= 0 (r0, oriented negative);  x0 binary, y continuous and unbounded
// above. Branching x0 up, the row implies a bound on y that the node above the up child holds.
using LinkedFixingTest = TreeFixture;

TEST_F(LinkedFixingTest, BoundThroughASingleRowIsKeptExactly) {
  build(DenseLp{{{2, -1}}, "L", {0}, {1, 0}, {0, 0}, {1, 1e30}, 1, "BC"});
  ASSERT_EQ(heap_init(&ctx.tree.open_heap, by_bound, nullptr, 0), 0);
  ctx.lpdata.col_flags.resize(3, 0);
  ctx.lpdata.row_flags.resize(2, 0);
  ctx.lpdata.col_flags[0] |= 0x100;
  ctx.lpdata.col_flags[1] |= 0x80;
  ctx.lpdata.row_flags[0] |= 0x80;
  ctx.node.col_lower[1] = 1e7 + 0.3;  // beyond the reach of single precision
  const int root = add_node(-1);
  int linked = 0;
  ASSERT_EQ(node_create_var_children(&ctx, root, 1, 0, 0, 0.5, nullptr, &linked), 0);
  EXPECT_EQ(linked, 1);
  const BnbNode &n = ctx.tree.pool.nodes[ctx.tree.pool.nodes[root].child0];
  EXPECT_TRUE(n.flags & kNodeAuxiliary);
  EXPECT_EQ(n.change.kind, kChangeUpper);
  EXPECT_EQ(n.change.index, 1);
  EXPECT_EQ(n.change.value, 1e7 + 0.3 + 2);
}

// A cut pool that records the offered row.
struct FakePool {
  std::vector<int> cols;
  std::vector<double> coefs;
  char sense = 0;
  double rhs = 0;
  int flags = 0, active = 1;
};
int fake_add(void *pool, int n, const int *cols, const double *coefs, char sense, double rhs,
             const char *, int *cut) {
  auto *p = static_cast<FakePool *>(pool);
  p->cols.assign(cols, cols + n);
  p->coefs.assign(coefs, coefs + n);
  p->sense = sense;
  p->rhs = rhs;
  *cut = 0;
  return 1;
}
int fake_flags(void *pool, int, int flags) {
  static_cast<FakePool *>(pool)->flags = flags;
  return 0;
}
int fake_deactivate(void *pool, int) {
  static_cast<FakePool *>(pool)->active = 0;
  return 0;
}
void fake_get(void *pool, int, int *count, const int **cols, const double **coefs) {
  auto *p = static_cast<FakePool *>(pool);
  *count = static_cast<int>(p->cols.size());
  *cols = p->cols.data();
  *coefs = p->coefs.data();
}

TEST_F(BranchingTest, BranchRowsAreAddedInactive) {
  FakePool pool;
  ctx.cuts.cut_ops.pool = &pool;
  std::vector<int> cols(2);
  std::vector<double> coefs(2);
  int cut = 5;
  // Without literals nothing reaches the pool.
  EXPECT_EQ(node_add_branch_row(&ctx, 0, nullptr, cols.data(), coefs.data(), &cut, 0, 0, 0), 0);
  EXPECT_EQ(cut, -1);
  // Without a pool's add routine neither.
  const int literals[] = {0, ~1};
  EXPECT_EQ(node_add_branch_row(&ctx, 2, literals, cols.data(), coefs.data(), &cut, 0, 0, 0), 0);
  ctx.cuts.cut_ops.add_cut = fake_add;
  ctx.cuts.cut_ops.set_flags = fake_flags;
  ctx.cuts.cut_ops.deactivate = fake_deactivate;
  // x0 - x1 >= 1 + 0 - 5: at least one literal leaves its bound.
  EXPECT_EQ(node_add_branch_row(&ctx, 2, literals, cols.data(), coefs.data(), &cut, 0, 0, 0), 1);
  EXPECT_EQ(cut, 0);
  EXPECT_EQ(pool.cols, (std::vector<int>{0, 1}));
  EXPECT_EQ(pool.coefs, (std::vector<double>{1, -1}));
  EXPECT_EQ(pool.sense, 'G');
  EXPECT_EQ(pool.rhs, -4);
  EXPECT_EQ(pool.flags, kCutFlagBranch);
  EXPECT_EQ(pool.active, 0);
}

TEST_F(BranchingTest, RowChildren) {
  ASSERT_EQ(
      node_create_row_children(&ctx, root, 2, 3, 0, 4, 5, 11, 9, 0, 0, 0, 1, 0, &l_out, &g_out), 0);
  EXPECT_EQ(node(l_out).change.kind, kChangeCutLe);
  EXPECT_EQ(node(l_out).change.index, 1 + 2);  // rows then cuts
  EXPECT_EQ(node(l_out).change.value, 4);
  EXPECT_EQ(node(g_out).change.kind, kChangeCutEq);
  EXPECT_EQ(node(g_out).change.value, 5);
  EXPECT_EQ(node(l_out).bound, 11);
  EXPECT_EQ(node(g_out).bound, 10);  // the objective 9 is below the parent's bound
  EXPECT_TRUE(in_dive(l_out) && in_dive(g_out));
  EXPECT_EQ(ctx.tree.dive_list[0][0], g_out);  // G placed first
  EXPECT_EQ(ctx.tree.open_count, 2);
  // A consumed side leaves the open set.
  ASSERT_EQ(node_create_row_children(&ctx, l_out, 2, 3, 1, 4, 5, 0, 0, 1, 0, 0, 0, 0, &l2, &g2), 0);
  EXPECT_TRUE(node(l2).flags & kNodeAuxiliary);
  EXPECT_TRUE(in_heap(g2));
  EXPECT_EQ(ctx.tree.open_count, 3);
}

TEST_F(BranchingTest, RowSidesThatAreNotWholeAreRefused) {
  // A side kept as 4 for 4.7 would drop every point with the row between 4 and 4.7.
  const double sides[][2] = {{4.7, 5}, {4, 5.2}, {-0.5, 1}};
  for (const auto &side : sides) {
    EXPECT_EQ(node_create_row_children(&ctx, root, 2, 3, 0, side[0], side[1], 0, 0, 0, 0, 0, 0, 0,
                                       &l_out, &g_out),
              2015);
    EXPECT_EQ(l_out, -1);
    EXPECT_EQ(g_out, -1);
    EXPECT_EQ(ctx.tree.open_count, 0);
  }
}

TEST_F(BranchingTest, RowAtItsMinimumActivityBecomesFixings) {
  // Cut x1 + x0 + x3 with minimum activity 0: the L side at 0 fixes every column at its lower
  // bound: x1 on L's own record, x0 on its fixing list, x3 on a node inserted above L.
  FakePool pool;
  pool.cols = {1, 0, 3};
  pool.coefs = {1, 1, 1};
  ctx.cuts.cut_ops.pool = &pool;
  ctx.cuts.cut_ops.get_cut = fake_get;
  ASSERT_EQ(
      node_create_row_children(&ctx, root, 0, 3, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, &l_out, &g_out), 0);
  const BnbNode &l = node(l_out);
  EXPECT_EQ(l.change.kind, kChangeIntUpper);
  EXPECT_EQ(l.change.index, 1);
  EXPECT_EQ(l.change.value, 0);
  EXPECT_EQ(l.change.old, 5);
  ASSERT_GE(l.fix_head, 0);
  EXPECT_EQ(ctx.tree.pool.bins[l.fix_head].code, ~0);
  const int m = l.parent;
  ASSERT_NE(m, root);
  EXPECT_EQ(node(m).parent, root);
  EXPECT_EQ(node(root).child0, m);
  EXPECT_EQ(node(m).change.index, 3);
  EXPECT_EQ(node(m).change.value, 0);
  EXPECT_TRUE(node(m).flags & kNodeAuxiliary);
  EXPECT_EQ(node(g_out).change.kind, kChangeCutGe);
}

TEST_F(BranchingTest, RowNodeInsertedAtARootBecomesTheSubtreeRoot) {
  int n = -1;
  ASSERT_EQ(node_insert_row_node(&ctx, root, 4, 2, &n), 0);
  EXPECT_EQ(node(n).parent, -1);
  EXPECT_EQ(node(root).parent, n);
  EXPECT_EQ(node(n).child0, root);
  EXPECT_EQ(node(n).change.kind, kChangeRowType);
  EXPECT_EQ(node(n).change.index, 1 + 4);
  EXPECT_EQ(node(n).depth, node(root).depth);
  EXPECT_EQ(ctx.tree.open_count, 0);
  // Below a node the parent's link follows.
  const int c = add_node(root);
  ASSERT_EQ(node_insert_row_node(&ctx, c, 4, 2, &n), 0);
  EXPECT_EQ(node(root).child0, n);
  EXPECT_EQ(node(c).parent, n);
}

TEST_F(BranchingTest, BoundChangeNodes) {
  const int a = add_node(root, int_upper(1, 4, 5));
  node(a).basis_slot = 7;
  // A child takes the node's basis slot and becomes the current node.
  int out = -1;
  ASSERT_EQ(node_new_bound_change(&ctx, a, 0, 3, 2, &out, 0, 1, 0, 0, 0), 0);
  EXPECT_EQ(node(out).parent, a);
  EXPECT_EQ(node(out).basis_slot, 7);
  EXPECT_EQ(node(a).basis_slot, -1);
  EXPECT_EQ(node(out).depth, node(a).depth + 1);
  EXPECT_EQ(node(out).change.kind, kChangeIntLower);
  EXPECT_EQ(node(out).change.old, 0);
  EXPECT_EQ(node(out).change.value, 2);
  EXPECT_EQ(ctx.tree.cur_node, out);
  EXPECT_EQ(ctx.tree.last_node, a);
  // Inserting above a node that already lowers x1's upper bound rewrites that record.
  const int used = ctx.tree.pool.used;
  ASSERT_EQ(node_new_bound_change(&ctx, a, 1, 1, 3, &out, 0, 0, 0, 1, 0), 0);
  EXPECT_EQ(ctx.tree.pool.used, used);
  EXPECT_EQ(out, a);
  EXPECT_EQ(node(a).change.value, 3);
  EXPECT_EQ(node(a).change.old, 5);
  // Another column: a node inserted above a, a still standing for itself.
  ASSERT_EQ(node_new_bound_change(&ctx, a, 1, 2, 1, &out, 0, 0, 0, 1, 0), 0);
  EXPECT_EQ(out, a);
  const int above = node(a).parent;
  EXPECT_EQ(node(above).parent, root);
  EXPECT_EQ(node(above).change.index, 2);
  EXPECT_EQ(node(above).change.kind, kChangeIntUpper);
  EXPECT_EQ(ctx.tree.last_node, above);
  // Detached: parent -2, depth 0, the given bound.
  ASSERT_EQ(node_new_bound_change(&ctx, -1, 1, 3, 10, &out, 0, 0, 0, 0, 42.5), 0);
  EXPECT_EQ(node(out).parent, -2);
  EXPECT_EQ(node(out).depth, 0);
  EXPECT_EQ(node(out).bound, 42.5);
  EXPECT_TRUE(node(out).flags & kNodeAuxiliary);
}

// The cutoff implies x0 >= 1 and x3 <= 20.
int implied_bounds(const MipView &, PropagatorCall &call) {
  if (call.column == 0) call.implied_lower = 1;
  if (call.column == 3) call.implied_upper = 20;
  return call.column == 0 ? 1 : call.column == 3 ? 2 : 0;
}

TEST_F(BranchingTest, ImpliedBoundsAtTheRootAreGlobal) {
  ctx.propagation.slot(PropagatorId::kImpliedIntBounds) = implied_bounds;
  const int cols[] = {0, 1, 3};
  const int used = ctx.tree.pool.used, bins_free = ctx.tree.pool.bin_free_count;
  EXPECT_EQ(node_tighten_implied_bounds(&ctx, -1, -1, 3, cols, nullptr), 2);
  EXPECT_EQ(ctx.node.col_lower[0], 1);
  EXPECT_EQ(ctx.node.col_upper[3], 20);
  EXPECT_EQ(ctx.ipdata.int_upper[3], 20);
  EXPECT_EQ(ctx.tree.pool.used - ctx.tree.pool.free_count,
            used);  // nothing left behind in the tree
  EXPECT_EQ(ctx.tree.pool.bin_free_count, bins_free + 1);
  EXPECT_EQ(node(root).fix_head, -1);
}

TEST_F(BranchingTest, ImpliedBoundsAtANodeStayThere) {
  ctx.propagation.slot(PropagatorId::kImpliedIntBounds) = implied_bounds;
  const int a = add_node(root, int_upper(1, 4, 5));
  const int cols[] = {0, 3};
  EXPECT_EQ(node_tighten_implied_bounds(&ctx, a, -1, 2, cols, nullptr), 2);
  EXPECT_EQ(ctx.node.col_lower[0], 0);
  ASSERT_GE(node(a).fix_head, 0);
  EXPECT_EQ(ctx.tree.pool.bins[node(a).fix_head].code, 0);
  EXPECT_EQ(node(node(a).parent).change.index, 3);
  EXPECT_EQ(ctx.node.col_upper[3], 30);
}

TEST_F(BranchingTest, CommonBoundsOfBothChildren) {
  const int a = add_node(root);
  const int pos[] = {1, 3};
  const int bounds[] = {0, 5, 2, 25};  // x1 not tighter; x3 in [2, 25]
  int err = 0;
  EXPECT_EQ(node_sb_tighten_common(&ctx, 2, pos, bounds, a, nullptr, &err), 2);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(ctx.ipdata.int_lower[3], 2);
  EXPECT_EQ(ctx.ipdata.int_upper[3], 25);
  EXPECT_EQ(ctx.ipdata.int_lower[1], 0);
  EXPECT_EQ(ctx.ipdata.int_upper[1], 5);
}

TEST_F(BranchingTest, RootFixingFromStrongBranching) {
  int fixing = -1;
  ASSERT_EQ(node_new_bound_change(&ctx, -1, 1, 3, 0, &fixing, 0, 0, 0, 0, -1e30), 0);
  int cand[] = {1, 3};
  int count = 2, eliminated = 0;
  int error = -1;
  EXPECT_EQ(node_sb_fix_root(&ctx, 3, 1, 2, &count, &eliminated, cand, &fixing, 0, 0, nullptr,
                             nullptr, 0, &error),
            0);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(fixing, -1);
  EXPECT_EQ(ctx.node.col_upper[3], 0);
  EXPECT_EQ(ctx.branch.fix_events, 1);
  EXPECT_EQ(count, 2);
}

int refusing_fixing(const MipView &, PropagatorCall &call) {
  call.error = 2015;
  return 0;
}

// A reduced-cost fixing the working model refused is the strong-branching fixing's error; the
// fixing node is released all the same.
TEST_F(BranchingTest, RootFixingReportsARefusedReducedCostFixing) {
  int fixing = -1;
  ASSERT_EQ(node_new_bound_change(&ctx, -1, 1, 3, 0, &fixing, 0, 0, 0, 0, -1e30), 0);
  int cand[] = {1, 3};
  int count = 2, eliminated = 0, error = 0;
  const std::vector<double> rc(ctx.lpdata.col_count, 1);
  ctx.propagation.slot(PropagatorId::kReducedCostFixing) = refusing_fixing;
  node_sb_fix_root(&ctx, 3, 1, 2, &count, &eliminated, cand, &fixing, 1, 0, rc.data(), nullptr, 0,
                   &error);
  EXPECT_EQ(error, 2015);
  EXPECT_EQ(fixing, -1);
}

// What the reduced-cost fixing was last asked with: its objective bound and its reduced costs.
struct FixingAsked {
  int calls = 0;
  double bound = 0;
  const double *dj = nullptr;
};
FixingAsked g_fixing_asked;

int recording_fixing(const MipView &, PropagatorCall &call) {
  ++g_fixing_asked.calls;
  g_fixing_asked.bound = call.bound;
  g_fixing_asked.dj = call.dj;
  return 0;
}

// After a cut-off child the kept relaxation's reduced costs fix from that relaxation's own value
// in the internal (minimising) sense; a bound taken anywhere else (0 for a relaxation below 0)
// fixes columns a better point needs. Reduced costs that are not dual feasible fix nothing.
TEST_F(BranchingTest, RootFixingAfterACutOffChildUsesTheKeptRelaxationValue) {
  struct Case {
    double obj_sign, relaxation, dinf;
    int calls;
    double bound;
  };
  const Case cases[] = {
      {1, -5, 0, 1, -5},    // a minimisation whose relaxation lies below 0
      {1, 7, 0, 1, 7},      // and above it
      {-1, 5, 0, 1, -5},    // a maximisation: the internal sense turns the value
      {1, -5, 1e-3, 0, 0},  // the duals are not feasible
  };
  ctx.propagation.slot(PropagatorId::kReducedCostFixing) = recording_fixing;
  ctx.settings.feas_tol = 1e-6;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.relaxation);
    g_fixing_asked = FixingAsked{};
    ctx.lpdata.obj_sign = c.obj_sign;
    ctx.relax.snapshot.obj = c.relaxation;
    ctx.relax.snapshot.dinf = c.dinf;
    ctx.relax.snapshot.dj.assign(ctx.lpdata.col_count, 1);
    int fixing = -1;
    ASSERT_EQ(node_new_bound_change(&ctx, -1, 1, 3, 20, &fixing, 0, 0, 0, 0, -1e30), 0);
    int cand[] = {1, 3};
    int count = 2, eliminated = 0, error = 0;
    node_sb_fix_root(&ctx, 3, 1, 2, &count, &eliminated, cand, &fixing, 0, 0, nullptr, nullptr, 1,
                     &error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(g_fixing_asked.calls, c.calls);
    if (c.calls > 0) {
      EXPECT_DOUBLE_EQ(g_fixing_asked.bound, c.bound);
      EXPECT_EQ(g_fixing_asked.dj, ctx.relax.snapshot.dj.data());
    }
  }
}

TEST_F(BranchingTest, PseudoCostLearning) {
  float &up = bnb_pscost_up(&ctx, 1);
  float &down = bnb_pscost_down(&ctx, 1);
  up = 3;
  // First up observation: (12 - 10) / 0.25 = 8 replaces the start value.
  node_update_branch_scores(child(root, kChangeIntLower, 1, 12, 0.25f), &ctx, 0);
  EXPECT_FLOAT_EQ(up, 8);
  EXPECT_TRUE(ctx.ipdata.int_stat_flags[1] & kIntUpObserved);
  // Later ones average with weight 0.5: (11 - 10) / 0.5 = 2 gives 5.
  node_update_branch_scores(child(root, kChangeIntLower, 1, 11, 0.5f), &ctx, 0);
  EXPECT_FLOAT_EQ(up, 5);
  EXPECT_FLOAT_EQ(ctx.branch.pscost_up_last[2], 8);
  EXPECT_FLOAT_EQ(ctx.branch.pscost_up_last[3], 2);
  // A child better than its parent counts 0.
  down = 4;
  node_update_branch_scores(child(root, kChangeIntUpper, 1, 9.5, 0.5f), &ctx, 0);
  EXPECT_FLOAT_EQ(down, 0);
  // An infeasible first observation teaches nothing without a reference objective.
  const float x3_up = bnb_pscost_up(&ctx, 3);
  node_update_branch_scores(child(root, kChangeIntLower, 3, 1e30, 0.5f), &ctx, -1);
  EXPECT_FLOAT_EQ(bnb_pscost_up(&ctx, 3), x3_up);
  // The root has no parent: nothing.
  node_update_branch_scores(root, &ctx, 0);
}

// A branch child whose degradation was measured counts toward the trust of its direction's
// pseudo-cost as a strong-branching child does; a cut-off child of a direction observed before
// only raises the pseudo-cost, and a first one without a reference objective teaches nothing:
// neither counts.
TEST_F(BranchingTest, MeasuredBranchChildrenCountTowardTrust) {
  node_update_branch_scores(child(root, kChangeIntLower, 1, 12, 0.25f), &ctx, 0);
  node_update_branch_scores(child(root, kChangeIntLower, 1, 11, 0.5f), &ctx, 0);
  node_update_branch_scores(child(root, kChangeIntUpper, 1, 10.5, 0.5f), &ctx, 0);
  EXPECT_EQ(bnb_sb_count_up(&ctx, 1), 2);
  EXPECT_EQ(bnb_sb_count_down(&ctx, 1), 1);
  node_update_branch_scores(child(root, kChangeIntLower, 1, 1e30, 0.5f), &ctx, -1);
  EXPECT_EQ(bnb_sb_count_up(&ctx, 1), 2);
  node_update_branch_scores(child(root, kChangeIntLower, 3, 1e30, 0.5f), &ctx, -1);
  EXPECT_EQ(bnb_sb_count_up(&ctx, 3), 0);
  node_update_branch_scores(root, &ctx, 0);
  EXPECT_EQ(bnb_sb_count_up(&ctx, 1), 2);
  EXPECT_EQ(bnb_sb_count_down(&ctx, 1), 1);
}

TEST_F(BranchingTest, SetPackingSideScores) {
  // Row 0 has slot 0; side a is index -1 - 0, side b index -1 - (rows + 0).
  ctx.branch.row_pack_slot = {1};
  ctx.branch.pack_flags.assign(1, 0);
  ctx.branch.pack_score_a.assign(1, 7);
  ctx.branch.pack_score_b.assign(1, 7);
  const auto side = [&](int index, double bound, int outcome) {
    const int c = add_node(root, BnbChangeRecord{0, 0, index, 0, kChangeFixingsOnly});
    node(c).bound = bound;
    node_update_branch_scores(c, &ctx, outcome);
  };
  side(-1, 13, 0);  // first observation of side a: the step itself, uncapped
  EXPECT_FLOAT_EQ(ctx.branch.pack_score_a[0], 3);
  side(-1, 11, 0);  // then averaged: 0.5 x 3 + 0.5 x 1
  EXPECT_FLOAT_EQ(ctx.branch.pack_score_a[0], 2);
  side(-1 - 1, 1e30, -1);  // an infeasible first observation of side b without reference
  EXPECT_FLOAT_EQ(ctx.branch.pack_score_b[0], 7);
  EXPECT_EQ(ctx.branch.pack_flags[0], 1);
  side(-1 - 1, 9, 0);  // a better child counts 0
  EXPECT_FLOAT_EQ(ctx.branch.pack_score_b[0], 0);
  EXPECT_EQ(ctx.branch.pack_flags[0], 3);
}

TEST_F(BranchingTest, FirstObservationIsCappedByTheGap) {
  // Incumbent 10.5, best bound 10.4: cap 1000 x 0.1 = 100; the parent lies 0.5 from the
  // incumbent (more than 1 % of 11.5), so t = 100 x 2 / 0.5 / 0.25 = 1600, capped at 100.
  ctx.outcome.mip_status = 3;
  ctx.incumbent.incumbent_obj = 10.5;
  ctx.bounds.best_bound = 10.4;
  node_update_branch_scores(child(root, kChangeIntLower, 1, 12, 0.25f), &ctx, 0);
  EXPECT_FLOAT_EQ(bnb_pscost_up(&ctx, 1), 100);
}

TEST_F(BranchingTest, InfeasibleChildOfANarrowColumnDoubles) {
  struct Case {
    int column;
    float expected;
  };
  // Observed before, pseudo-cost 4, infeasible child of bound 10, no reference objective:
  // e = 10 / 10 + 1 = 2, (0.5 x (2 + 4)) = 3, doubled for a range of at most 20.
  const Case cases[] = {{0, 6}, {1, 6}, {3, 3}};  // x3 has range 30
  for (const Case &c : cases) {
    ctx.ipdata.int_stat_flags[c.column] |= kIntUpObserved;
    bnb_pscost_up(&ctx, c.column) = 4;
    node_update_branch_scores(child(root, kChangeIntLower, c.column, 10, 0.5f), &ctx, -1);
    EXPECT_FLOAT_EQ(bnb_pscost_up(&ctx, c.column), c.expected) << c.column;
  }
  ctx.ipdata.int_upper[1] = 21;  // range 21: no doubling
  bnb_pscost_up(&ctx, 1) = 4;
  node_update_branch_scores(child(root, kChangeIntLower, 1, 10, 0.5f), &ctx, -1);
  EXPECT_FLOAT_EQ(bnb_pscost_up(&ctx, 1), 3);
}

TEST_F(BranchingTest, MostFractionalPick) {
  ctx.settings.branchrule = 2;
  const int cols[] = {1, 3};
  const int floors[] = {0, 0};
  // 0.50 against 0.48: within 5 %, the larger score decides.
  bnb_pscost_up(&ctx, 1) = bnb_pscost_down(&ctx, 1) = 1;
  bnb_pscost_up(&ctx, 3) = bnb_pscost_down(&ctx, 3) = 10;
  const double close[] = {0.5, 0.48};
  EXPECT_EQ(node_pick_by_pscost(&ctx, 2, cols, close, floors, nullptr, 0, 0), 1);
  bnb_pscost_up(&ctx, 3) = bnb_pscost_down(&ctx, 3) = 0.1f;
  EXPECT_EQ(node_pick_by_pscost(&ctx, 2, cols, close, floors, nullptr, 0, 0), 0);
  // 0.5 against 0.3: the fraction decides whatever the scores.
  bnb_pscost_up(&ctx, 3) = bnb_pscost_down(&ctx, 3) = 100;
  const double apart[] = {0.5, 0.3};
  EXPECT_EQ(node_pick_by_pscost(&ctx, 2, cols, apart, floors, nullptr, 0, 0), 0);
  EXPECT_EQ(node_pick_by_pscost(&ctx, 0, cols, apart, floors, nullptr, 0, 0), -1);
}

TEST_F(BranchingTest, PseudoCostPickScores) {
  ctx.settings.pseudo_cost_down = 6.25 / 6.25;  // the default rule's weights a = 1, b = 6.25
  ctx.settings.pseudo_cost_up = 6.25;
  const int cols[] = {1, 3};
  const int floors[] = {2, 2};
  const double fracs[] = {0.5, 0.5};
  // x1 down 0.5 x 2, up 0.5 x 1: its smaller score wins over x3's.
  bnb_pscost_down(&ctx, 1) = 2;
  bnb_pscost_up(&ctx, 1) = 1;
  bnb_pscost_down(&ctx, 3) = 8;
  bnb_pscost_up(&ctx, 3) = 0.01f;
  EXPECT_EQ(node_pick_by_pscost(&ctx, 2, cols, fracs, floors, nullptr, 0, 3), 0);
  // Equal scores: a later binary beats an earlier general integer.
  const int tie_cols[] = {1, 0};
  const int tie_floors[] = {0, 0};
  ctx.ipdata.int_upper[1] = 1;
  bnb_pscost_down(&ctx, 0) = bnb_pscost_down(&ctx, 1) = 2;
  bnb_pscost_up(&ctx, 0) = bnb_pscost_up(&ctx, 1) = 2;
  EXPECT_EQ(node_pick_by_pscost(&ctx, 2, tie_cols, fracs, tie_floors, nullptr, 0, 3), 1);
  // A reference far from a candidate's value multiplies its score (x0 at 0.5 vs reference 1).
  std::vector<double> reference = {1, 0.5, 0, 0, 0};
  bnb_pscost_down(&ctx, 0) = bnb_pscost_up(&ctx, 0) = 1;
  EXPECT_EQ(node_pick_by_pscost(&ctx, 2, tie_cols, fracs, tie_floors, reference.data(), 0, 3), 1);
}

TEST_F(BranchingTest, RankingOrdersBestFirstAndKeepsTheHead) {
  ctx.settings.pseudo_cost_down = 1;
  ctx.settings.pseudo_cost_up = 6.25;
  const int cols[] = {0, 1, 3};
  const int floors[] = {0, 1, 1};
  const double fracs[] = {0.5, 0.5, 0.5};
  bnb_pscost_down(&ctx, 0) = bnb_pscost_up(&ctx, 0) = 1;
  bnb_pscost_down(&ctx, 1) = bnb_pscost_up(&ctx, 1) = 9;
  bnb_pscost_down(&ctx, 3) = bnb_pscost_up(&ctx, 3) = 3;
  std::vector<int> order(3, -1);
  node_rank_candidates(&ctx, 3, cols, fracs, floors, 0, 0, 0, order.data());
  EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
  node_rank_candidates(&ctx, 3, cols, fracs, floors, 0, 0, 1, order.data());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(BranchingTest, FallbackSplitValues) {
  struct Case {
    double lb, ub, split;
  };
  const double minus = -kFallbackInfinity, plus = kFallbackInfinity;
  // Finite ranges are halved, the wide ones too: a general integer in [-1e6, 0] split next to 0
  // lost one value per level, and a tree whose relaxations kept failing never ended. Bounds
  // beyond the int range are halved as doubles, and beside an infinite side the distance from 0
  // doubles: a lower bound of 134217811 under an upper one of 1e10 rose by 2 per level.
  const Case cases[] = {{0, 10, 5},
                        {3, 4, 3},
                        {-1000000, 0, -500000},
                        {-2000000, 3000000, 500000},
                        {0, 3000000, 1500000},
                        {1e10, 3e10, 2e10},
                        {-3e10, -1e10 - 1, -2e10 - 1},
                        {134217811, 1e10, 5067108905},
                        {minus, plus, 0},
                        {0, plus, 1},
                        {-5, plus, 0},
                        {134217811, plus, 268435622},
                        {minus, 0, -1},
                        {minus, -10, -20},
                        {minus, 7, 0}};
  for (const Case &c : cases)
    EXPECT_EQ(bnb_fallback_split_value(c.lb, c.ub), c.split) << c.lb << " " << c.ub;
}

TEST_F(BranchingTest, FallbackBranchingWithoutARelaxation) {
  bnb_pscost_down(&ctx, 3) = bnb_pscost_up(&ctx, 3) = 50;
  ctx.ipdata.int_upper[3] = 10;
  const int a = add_node(root);
  ASSERT_EQ(node_pick_branch_by_scores(a, &ctx), 0);
  EXPECT_TRUE(node(a).flags & kNodeAuxiliary);
  EXPECT_EQ(node(down_child(a)).change.value, 5);
  EXPECT_EQ(node(up_child(a)).change.value, 6);
  EXPECT_EQ(node(up_child(a)).change.index, 3);
  // Every column fixed: no branching.
  for (int k = 0; k < ctx.ipdata.int_col_count; ++k)
    ctx.ipdata.int_upper[k] = ctx.ipdata.int_lower[k];
  const int b = add_node(root);
  ASSERT_EQ(node_pick_branch_by_scores(b, &ctx), 0);
  EXPECT_FALSE(node(b).flags & kNodeChild0);
  // Beyond the int range the int bounds are infinite and the node's bounds hold the column: it
  // is split inside them, and fixed by them it is no candidate. Split at its int lower bound of
  // 134217811 instead, x3 = 1e10 was split for ever, 2 values a level.
  ctx.ipdata.int_lower[3] = 134217811;
  ctx.ipdata.int_upper[3] = kIntPlusInfinity;
  ctx.model->lower[3] = 1e10;
  ctx.model->upper[3] = 3e10;
  const int c = add_node(root);
  ASSERT_EQ(node_pick_branch_by_scores(c, &ctx), 0);
  EXPECT_EQ(node(down_child(c)).change.value, 2e10);
  EXPECT_EQ(node(up_child(c)).change.value, 2e10 + 1);
  ctx.model->upper[3] = 1e10;
  const int d = add_node(root);
  ASSERT_EQ(node_pick_branch_by_scores(d, &ctx), 0);
  EXPECT_FALSE(node(d).flags & kNodeChild0);
}

TEST_F(BranchingTest, ImpliedLowerTargetsFormAFrontGroup) {
  int cols[] = {1, 3, 0};
  double fracs[] = {0.5, 0.5, 0.5};
  int floors[] = {0, 0, 0};
  // x3 is the target of a record that can still raise it: it is set aside.
  ctx.branch.implied_lower_list.push_back(ImpliedLowerRecord{0, 3, -1, -1, 2});
  ctx.branch.implied_lower_of.assign(5, 0);
  ctx.branch.implied_lower_of[3] = 1;
  ctx.lpdata.col_flags[3] |= 0x2000;
  EXPECT_EQ(node_select_candidate_group(&ctx, 3, cols, fracs, floors), 2);
  EXPECT_EQ(cols[0], 3);
  // When every candidate qualifies there is no front group.
  ctx.branch.implied_lower_list.push_back(ImpliedLowerRecord{0, 1, -1, -1, 2});
  ctx.branch.implied_lower_list.push_back(ImpliedLowerRecord{1, 0, -1, -1, 2});
  ctx.branch.implied_lower_of[1] = 2;
  ctx.branch.implied_lower_of[0] = 3;
  ctx.lpdata.col_flags[1] |= 0x2000;
  ctx.lpdata.col_flags[0] |= 0x2000;
  EXPECT_EQ(node_select_candidate_group(&ctx, 3, cols, fracs, floors), 3);
}

TEST_F(BranchingTest, PriorityGroup) {
  int cols[] = {0, 1, 3};
  double fracs[] = {0.5, 0.4, 0.3};
  int floors[] = {0, 0, 0};
  ctx.settings.branch_prio = 2;
  ctx.branch.col_priority = {1, 5, 0, 5, 0};
  EXPECT_EQ(node_select_candidate_group(&ctx, 3, cols, fracs, floors), 2);
  EXPECT_EQ(cols[1] + cols[2], 1 + 3);
  // All of the first entry's priority: no narrowing.
  ctx.branch.col_priority = {5, 5, 0, 5, 0};
  EXPECT_EQ(node_select_candidate_group(&ctx, 3, cols, fracs, floors), 3);
}

// A set-packing row over x0, x1, x3 (class 3) listed for the filter.
struct PackTest : BranchingTest {
  void SetUp() override {
    BranchingTest::SetUp();
    ctx.branch.special_rows = {0};
    ctx.branch.special_rows_pack_count = 1;
    ctx.lpdata.row_class[0] = 3;
    ctx.branch.col_pack_row.assign(5, 0);
    ctx.relax.snapshot.x.assign(5, 0);
  }
};

TEST_F(PackTest, SetPackingFilterDropsOnlyBehindAClearWinner) {
  int cols[] = {0, 1, 3};
  double fracs[] = {0.89, 0.05, 0.06};
  int floors[] = {0, 0, 0};
  ctx.relax.snapshot.x = {0.89, 0.05, 0, 0.06, 0};
  EXPECT_EQ(node_filter_pack_rows(&ctx, 3, cols, floors, fracs, ctx.relax.snapshot.x.data()), 0);
  ctx.relax.snapshot.x[0] = 0.9;
  EXPECT_EQ(node_filter_pack_rows(&ctx, 3, cols, floors, fracs, ctx.relax.snapshot.x.data()), 1);
  EXPECT_EQ(cols[2], 0);
  for (int m : ctx.work.col_mark) EXPECT_EQ(m, 0);
}

TEST_F(PackTest, SlotsWithOneCandidateAreNotListed) {
  ctx.branch.pack_slot_rows = {0};
  ctx.branch.row_pack_slot = {1};
  ctx.branch.col_pack_row = {1, 1, 0, 1, 0};
  ctx.relax.snapshot.dj.assign(5, 0);
  const int one[] = {1};
  const double one_frac[] = {0.4};
  node_pack_row_stats(&ctx, 1, one, one_frac);
  EXPECT_EQ(ctx.branch.pack_stats[0].count, 1);
  EXPECT_TRUE(ctx.branch.pack_cand_slots.empty());
  const int two[] = {1, 3};
  const double two_frac[] = {0.4, 0.7};
  node_pack_row_stats(&ctx, 2, two, two_frac);
  EXPECT_EQ(ctx.branch.pack_stats[0].count, 2);
  EXPECT_FLOAT_EQ(ctx.branch.pack_stats[0].attraction, 0.7f);
  EXPECT_EQ(ctx.branch.pack_stats[0].free_count, 2);  // the unfixed integers x0 and x2
  ASSERT_EQ(ctx.branch.pack_cand_slots.size(), 1u);
  EXPECT_EQ(ctx.branch.col_cand_pos[3], 2);
}

TEST_F(BranchingTest, DecisionWithOneCandidateSplitsOnIt) {
  ctx.relax.snapshot.x = {0, 2.5, 0, 30, 0};  // x3 at its upper bound leaves the list
  ctx.relax.snapshot.obj = 10;
  const int cand[] = {1, 3};
  int reprocess = -1, infeasible = -1;
  ASSERT_EQ(node_select_branching(&ctx, root, cand, 2, &reprocess, &infeasible), 0);
  EXPECT_EQ(reprocess, 0);
  EXPECT_EQ(infeasible, 0);
  EXPECT_EQ(node(up_child(root)).change.index, 1);
  EXPECT_EQ(node(up_child(root)).change.value, 3);
  EXPECT_EQ(node(down_child(root)).change.value, 2);
  EXPECT_EQ(ctx.tree.pool.ref_bound, ctx.bounds.best_bound);
}

TEST_F(BranchingTest, StrongBranchingSwitch) {
  struct Case {
    const char *what;
    int level, depth, avg_iters, open, incumbent;
    int wanted, avg_after;
  };
  // 5 columns on 1 row: the budget is 250 iterations a child.
  const Case cases[] = {
      {"level 0 switches it off", 0, 0, 0, 0, 0, 0, 0},
      {"root", 1, 0, 0, 0, 1, 1, 0},
      {"below the level's depth", 2, 1, 0, 0, 1, 1, 0},
      {"at the level's depth", 2, 2, 0, 0, 1, 0, 0},
      {"few candidates without incumbent", 2, 5, 0, 0, 0, 1, 0},
      {"expensive children at depth 4", 5, 4, 300, 0, 1, 0, 150},
      {"expensive children at depth 3", 5, 3, 300, 0, 1, 1, 300},
      {"many open nodes", 2, 2, 0, 15000, 1, 1, 0},
  };
  for (const Case &c : cases) {
    ctx.settings.strong_branch_level = c.level;
    ctx.branch.sb_avg_iters = c.avg_iters;
    ctx.tree.open_count = c.open;
    ctx.outcome.mip_status = c.incumbent ? 3 : 0;
    const int level = node_strong_branching_level(&ctx, c.depth);
    EXPECT_EQ(node_strong_branching_wanted(&ctx, c.depth, 3, level), c.wanted) << c.what;
    EXPECT_EQ(ctx.branch.sb_avg_iters, c.avg_after) << c.what;
  }
}

TEST_F(BranchingTest, StrongBranchingBudgetFollowsTheLevelItIsGiven) {
  struct Case {
    const char *what;
    int ints, rows, cols, depth, level, top, mode, lps, open;
    int budget;
  };
  // Only the counts of the model's shape are read; s = 2 throughout.
  const Case cases[] = {
      {"pseudo-cost mode", 4, 1, 5, 4, 1, 0, 2, 0, 0, 4},
      {"root", 4, 1, 5, 0, 1, 1, 1, 0, 0, 50},
      {"small model", 4, 1, 5, 1, 1, 0, 1, 0, 0, 12},
      {"wide model near the top", 1200, 1, 1300, 4, 1, 0, 1, 0, 0, 50},
      // Rejected children leave level 0: the wide model no longer gets the wide budget.
      {"wide model at level 0", 1200, 1, 1300, 4, 0, 0, 1, 0, 0, 12},
      {"mostly continuous columns at level 0", 4, 1, 50, 0, 0, 0, 1, 0, 0, 6},
      {"mostly continuous columns at level 1", 4, 1, 50, 0, 1, 0, 1, 0, 0, 12},
      {"many relaxations a branch deep down", 4, 1, 5, 7, 1, 0, 1, 100, 0, 4},
      {"many relaxations a branch, many open nodes", 4, 1, 5, 4, 1, 0, 1, 100, 2000, 6},
  };
  for (const Case &c : cases) {
    SearchContext shape;
    shape.settings.strong_branch_level = 2;
    shape.ipdata.int_col_count = c.ints;
    shape.lpdata.row_count = c.rows;
    shape.lpdata.col_count = c.cols;
    shape.stats.lp_count = c.lps;
    shape.tree.open_count = c.open;
    EXPECT_EQ(node_strong_branching_budget(&shape, c.depth, c.top, c.mode, c.level), c.budget)
        << c.what;
  }
  // Past their quota the pseudo-cost mode's children are not solved; strong branching proper
  // keeps its budget.
  SearchContext spent;
  spent.settings.strong_branch_level = 2;
  spent.stats.node_solve_iters = 40000;
  spent.stats.sb_tree_child_iters = 70000;
  EXPECT_EQ(node_strong_branching_budget(&spent, 4, false, 2, 1), 0);
  EXPECT_EQ(node_strong_branching_budget(&spent, 0, true, 1, 1), 50);
  spent.stats.sb_tree_child_iters = 69000;
  EXPECT_EQ(node_strong_branching_budget(&spent, 4, false, 2, 1), 4);
}

TEST_F(BranchingTest, StrongBranchingKeepsBoundColumnsAndWidensSmallGroups) {
  ctx.relax.snapshot.x = {0, 2.5, 0, 30, 0};
  ctx.settings.strong_branch_level = 1;
  bnb_pscost_down(&ctx, 3) = bnb_pscost_up(&ctx, 3) = 1000;
  const int cand[] = {1, 3};
  int reprocess = -1, infeasible = -1;
  ASSERT_EQ(node_select_branching(&ctx, root, cand, 2, &reprocess, &infeasible), 0);
  EXPECT_EQ(node(up_child(root)).change.index, 3);  // x3 = 30 splits at 29 | 30
  EXPECT_EQ(node(down_child(root)).change.value, 29);
}

TEST_F(BranchingTest, DecisionPicksByPseudoCostAndResolvesWithoutCandidates) {
  ctx.relax.snapshot.x = {0.5, 2.5, 0, 7.5, 0};
  ctx.relax.snapshot.obj = 10;
  bnb_pscost_down(&ctx, 3) = bnb_pscost_up(&ctx, 3) = 40;
  const int cand[] = {0, 1, 3};
  int reprocess = -1, infeasible = -1;
  ASSERT_EQ(node_select_branching(&ctx, root, cand, 3, &reprocess, &infeasible), 0);
  EXPECT_EQ(node(up_child(root)).change.index, 3);
  // Nothing fractional left: solve again.
  const int a = add_node(root);
  ctx.relax.snapshot.x = {0, 2, 0, 7, 0};
  ASSERT_EQ(node_select_branching(&ctx, a, cand, 0, &reprocess, &infeasible), 0);
  EXPECT_EQ(reprocess, 1);
  EXPECT_FALSE(node(a).flags & kNodeChild0);
}

// The pseudo-cost mode of a light sub-MIP, which has no evaluation budget, still branches on the
// node's candidates by their pseudo-costs. Its group of candidates once came back empty: the
// node was sent to be solved again instead of branched, and a restricted sub-MIP took twenty
// times the branches of the same region solved on its own.
TEST_F(BranchingTest, PseudoCostModeWithoutBudgetStillBranches) {
  struct Case {
    const char *what;
    int is_submip, submip_mode;
  };
  const Case cases[] = {
      {"main search", 0, 0},
      {"light sub-MIP", 1, 1},
      {"full sub-MIP", 1, 2},
  };
  ctx.relax.snapshot.x = {0.5, 2.5, 0, 7.5, 0};
  ctx.relax.snapshot.obj = 10;
  bnb_pscost_down(&ctx, 3) = bnb_pscost_up(&ctx, 3) = 40;
  const int cand[] = {0, 1, 3};
  ctx.settings.branch_limit = -1;  // a search at its branch limit judges no candidate
  for (const Case &c : cases) {
    ctx.settings.is_submip = c.is_submip;
    ctx.settings.submip_mode = c.submip_mode;
    const int a = add_node(root);
    int reprocess = -1, infeasible = -1;
    ASSERT_EQ(node_select_branching(&ctx, a, cand, 3, &reprocess, &infeasible), 0) << c.what;
    EXPECT_EQ(reprocess, 0) << c.what;
    EXPECT_EQ(infeasible, 0) << c.what;
    ASSERT_TRUE(node(a).flags & kNodeChild0) << c.what;
    EXPECT_EQ(node(up_child(a)).change.index, 3) << c.what;
  }
}

}  // namespace
