// Where integer tightenings are kept: globally at the root, as a fixing entry or one shared
// auxiliary node below it (an auxiliary node is no root), nothing in strict mode for a bound
// that does not beat its reference; and the implication walk over the conflict graph: transitive
// fixings that every feasible point keeps (the enumeration oracle), contradictions, fixings older
// than the walk, and the activity sums equal to a recompute after every change.
#include "mip/propagation/int_tightening_records.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/mip/tree_fixture.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

// x0..x4 binary, x5 integer in [0, 10].
// r0: x0 + x1 + x2 <= 1;  r1: x3 - x0 >= 0;  r2: x3 + x4 <= 1;  r3: x5 + 3 x0 <= 12.
DenseLp packing_model() {
  return DenseLp{{{1, 1, 1, 0, 0, 0}, {-1, 0, 0, 1, 0, 0}, {0, 0, 0, 1, 1, 0}, {3, 0, 0, 0, 0, 1}},
                 "LGLL",
                 {1, 0, 1, 12},
                 {0, 0, 0, 0, 0, 0},
                 {0, 0, 0, 0, 0, 0},
                 {1, 1, 1, 1, 1, 10},
                 1,
                 "BBBBBI"};
}

// The conflict graph of the rows: x0-x1, x0-x2, x1-x2 (r0), x0 with x3 = 0 (r1), x3-x4 (r2).
ConflictGraph *packing_graph(int n) {
  ConflictGraph *g = bnbgraph_create(n, 16);
  for (auto [u, v] : {std::pair{0, 1}, {0, 2}, {1, 2}, {0, 3 + n}, {3, 4}})
    EXPECT_EQ(bnbgraph_add_edge(g, u, v, 1, 0), 1);
  return g;
}

struct RecordsTest : TreeFixture {
  int root = -1, child = -1;

  // A root and one child below it, the child current.
  void make_tree() {
    root = add_node(-1);
    child = add_node(root);
    ctx.tree.root_node = root;
    ctx.tree.cur_node = child;
    ctx.tree.last_node = child;
  }

  // The activity sums of every row equal a recompute from the current bounds.
  void expect_sums_fresh() {
    BbLpData copy = ctx.lpdata;
    recompute(&copy);
    for (int i = 0; i < ctx.lpdata.row_count; ++i) {
      if (ctx.lpdata.row_flags[i] & kRowStale) continue;
      EXPECT_EQ(ctx.lpdata.min_finite[i], copy.min_finite[i]) << i;
      EXPECT_EQ(ctx.lpdata.max_finite[i], copy.max_finite[i]) << i;
      EXPECT_NEAR(ctx.lpdata.min_residual[i], copy.min_residual[i], 1e-9) << i;
      EXPECT_NEAR(ctx.lpdata.max_residual[i], copy.max_residual[i], 1e-9) << i;
    }
    copy.col_matrix = copy.row_matrix = copy.full_col_matrix = nullptr;
  }

  static IntBoundRequest raise(int old, int value, double reference) {
    return IntBoundRequest{1, true, double(old), reference, old, value};
  }
};

TEST_F(RecordsTest, AtTheRootATighteningIsGlobal) {
  build(packing_model());
  make_tree();
  for (int node : {-1, root}) {
    const int before = ctx.tree.pool.used;
    std::vector<double> lower = ctx.node.col_lower;
    IntRecordTarget t;
    t.node = node;
    t.lower = lower.data();
    int result = 0;
    const int old = ctx.ipdata.int_lower[int_pos(5)];
    ASSERT_EQ(bandb_record_int_tightening(&ctx, int_pos(5), 5, raise(old, old + 2, old + 2),
                                          IntBoundRequest{}, t, &result),
              0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ctx.ipdata.int_lower[int_pos(5)], old + 2);
    EXPECT_EQ(model->lower[5], old + 2);
    EXPECT_EQ(lower[5], old + 2);
    EXPECT_EQ(ctx.tree.pool.used, before) << "no node for a global change";
    expect_sums_fresh();
  }
}

TEST_F(RecordsTest, TwoTighteningsBelowTheRootShareOneAuxiliaryNode) {
  build(packing_model());
  make_tree();
  std::vector<int> lower_node_of(ctx.ipdata.int_col_count, 0);
  std::vector<int> upper_node_of(ctx.ipdata.int_col_count, 0);
  IntRecordTarget t;
  t.node = child;
  t.lower_node_of = lower_node_of.data();
  t.upper_node_of = upper_node_of.data();
  int result = 0;
  const int p = int_pos(5);
  ASSERT_EQ(bandb_record_int_tightening(&ctx, p, 5, raise(0, 2, 1.5), {}, t, &result), 0);
  ASSERT_EQ(bandb_record_int_tightening(&ctx, p, 5, raise(2, 4, 3.7), {}, t, &result), 0);
  ASSERT_NE(lower_node_of[p], 0);
  const int aux = lower_node_of[p] - 1;
  EXPECT_EQ(ctx.tree.pool.nodes[child].parent, aux);
  EXPECT_EQ(ctx.tree.pool.nodes[aux].parent, root);
  EXPECT_TRUE(ctx.tree.pool.nodes[aux].flags & kNodeAuxiliary);
  const BnbChangeRecord &rec = ctx.tree.pool.nodes[aux].change;
  EXPECT_EQ(rec.kind, kChangeIntLower);
  EXPECT_EQ(rec.index, 5);
  EXPECT_EQ(rec.old, 0) << "the first old value";
  EXPECT_EQ(rec.value, 4) << "the last new value";
  EXPECT_EQ(ctx.ipdata.int_lower[p], 4);
  EXPECT_EQ(model->lower[5], 4);
  EXPECT_EQ(ctx.node.col_lower[5], 0) << "the global bound stays";
  EXPECT_EQ(result, 3);
  expect_sums_fresh();
}

TEST_F(RecordsTest, A01ColumnBelowTheRootGetsAFixingEntry) {
  build(packing_model());
  make_tree();
  const int before = ctx.tree.pool.used;
  IntRecordTarget t;
  t.node = child;
  int result = 0;
  const IntBoundRequest lower_to_zero{1, true, 1, 0.2, 1, 0};
  ASSERT_EQ(bandb_record_int_tightening(&ctx, int_pos(4), 4, {}, lower_to_zero, t, &result), 0);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ctx.tree.pool.used, before) << "never a node for a 0-1 column";
  const int e = ctx.tree.pool.nodes[child].fix_head;
  ASSERT_GE(e, 0);
  EXPECT_EQ(ctx.tree.pool.bins[e].code, ~4);
  EXPECT_EQ(ctx.ipdata.int_upper[int_pos(4)], 0);
  EXPECT_EQ(model->upper[4], 0);
  EXPECT_EQ(ctx.node.col_upper[4], 1);
  expect_sums_fresh();
}

// A tightening found at an auxiliary node below the root holds in its subtree only: it is kept
// in the tree, never in the global bounds.
TEST_F(RecordsTest, AnAuxiliaryNodeBelowTheRootIsNoRoot) {
  build(packing_model());
  make_tree();
  ctx.tree.pool.nodes[child].flags |= kNodeAuxiliary;
  IntRecordTarget t;
  t.node = child;
  int result = 0;
  const IntBoundRequest lower_to_zero{1, true, 1, 0.2, 1, 0};
  ASSERT_EQ(bandb_record_int_tightening(&ctx, int_pos(4), 4, {}, lower_to_zero, t, &result), 0);
  EXPECT_GE(ctx.tree.pool.nodes[child].fix_head, 0);
  EXPECT_EQ(ctx.node.col_upper[4], 1);
}

TEST_F(RecordsTest, StrictModeKeepsOnlyBoundsThatBeatTheirReference) {
  build(packing_model());
  make_tree();
  std::vector<int> lower_node_of(ctx.ipdata.int_col_count, 0);
  IntRecordTarget t;
  t.node = child;
  t.strict = 1;
  t.lower_node_of = lower_node_of.data();
  const int p = int_pos(5);
  for (double reference : {2.0, 1.5}) {
    int result = 0;
    ASSERT_EQ(bandb_record_int_tightening(&ctx, p, 5, raise(0, 2, reference), {}, t, &result), 0);
    EXPECT_TRUE(ctx.ipdata.int_stat_flags[p] & 0x10) << reference;
    EXPECT_EQ(result, reference == 2.0 ? 0 : 2) << reference;
    EXPECT_EQ(ctx.ipdata.int_lower[p], reference == 2.0 ? 0 : 2) << reference;
  }
}

// Fixes binary x0 at 1 globally and walks.
TEST_F(RecordsTest, TheWalkFixesTransitivelyAndEveryFixingHolds) {
  const DenseLp lp = packing_model();
  build(lp);
  ConflictGraph *g = packing_graph(6);
  IntRecordTarget t;
  t.lower = ctx.node.col_lower.data();
  int result = 0;
  ASSERT_EQ(bandb_record_int_tightening(&ctx, int_pos(0), 0, raise(0, 1, 1), {}, t, &result), 0);
  std::vector<int> queue(6), listed(6), count_out(1);
  ImplicationOutputs out;
  out.listed = listed.data();
  out.listed_count = count_out.data();
  int count = 0;
  ASSERT_EQ(bandb_propagate_implications(&ctx, g, 0, queue.data(), -1, &count,
                                         ctx.node.col_lower.data(), ctx.node.col_upper.data(), out),
            0);
  // x1 = x2 = 0 from r0, x3 = 1 from r1, then x4 = 0 from r2.
  EXPECT_EQ(count, 4);
  EXPECT_EQ(count_out[0], 4);
  const int expect_lo[] = {1, 0, 0, 1, 0}, expect_up[] = {1, 0, 0, 1, 0};
  std::vector<double> fixed_lo = lp.lower, fixed_up = lp.upper;
  fixed_lo[0] = 1;
  for (int j = 1; j < 5; ++j) {
    EXPECT_EQ(ctx.ipdata.int_lower[int_pos(j)], expect_lo[j]) << j;
    EXPECT_EQ(ctx.ipdata.int_upper[int_pos(j)], expect_up[j]) << j;
    EXPECT_EQ(ctx.node.col_lower[j], expect_lo[j]) << j;
    EXPECT_EQ(model->upper[j], expect_up[j]) << j;
    const OracleCut fix{{j}, {1}, 'E', double(expect_lo[j])};
    const OracleVerdict v = oracle_check_cut(lp, fix, fixed_lo, fixed_up);
    EXPECT_TRUE(v.error.empty() && v.valid) << j << " " << v.error;
  }
  expect_sums_fresh();
  bnbgraph_free(&g);
}

// A graph made before column x5 was added numbers the literals over five columns: column 3 at 0
// is node 5 + 3 there. The walk reads it so and fixes what the rows imply, no contradiction.
TEST_F(RecordsTest, TheWalkNumbersLiteralsOverTheGraphsOwnColumns) {
  build(packing_model());
  ConflictGraph *g = packing_graph(5);
  ctx.ipdata.int_lower[int_pos(0)] = 1;
  std::vector<int> queue(6);
  int count = 0;
  ASSERT_EQ(bandb_propagate_implications(&ctx, g, 0, queue.data(), -1, &count,
                                         ctx.node.col_lower.data(), ctx.node.col_upper.data(), {}),
            0);
  EXPECT_EQ(count, 4);
  const int expect[] = {1, 0, 0, 1, 0};
  for (int j = 1; j < 5; ++j) EXPECT_EQ(ctx.ipdata.int_upper[int_pos(j)], expect[j]) << j;
  // A walk from column 5, which the graph does not know, implies nothing.
  ctx.ipdata.int_upper[int_pos(5)] = ctx.ipdata.int_lower[int_pos(5)];
  ASSERT_EQ(bandb_propagate_implications(&ctx, g, 5, queue.data(), -1, &count,
                                         ctx.node.col_lower.data(), ctx.node.col_upper.data(), {}),
            0);
  EXPECT_EQ(count, 0);
  bnbgraph_free(&g);
}

// x1 fixed at 1 at this node while x0 = 1 forbids it: a contradiction. The same fixing made
// before the walk in the global bounds as well is no contradiction.
struct ContradictionTest : RecordsTest {
  int walk_with_x1_fixed(bool in_global_bounds) {
    build(packing_model());
    make_tree();
    ConflictGraph *g = packing_graph(6);
    if (in_global_bounds) ctx.node.col_lower[1] = 1;
    ctx.ipdata.int_lower[int_pos(1)] = 1;
    ctx.ipdata.int_lower[int_pos(0)] = 1;
    std::vector<int> queue(6);
    int count = 0;
    EXPECT_EQ(
        bandb_propagate_implications(&ctx, g, 0, queue.data(), child, &count,
                                     ctx.node.col_lower.data(), ctx.node.col_upper.data(), {}),
        0);
    bnbgraph_free(&g);
    return count;
  }
};

TEST_F(ContradictionTest, ANewerFixingContradicts) {
  EXPECT_EQ(walk_with_x1_fixed(false), -1);
}

TEST_F(ContradictionTest, AFixingOlderThanTheWalkDoesNot) {
  EXPECT_GE(walk_with_x1_fixed(true), 0);
}

TEST_F(RecordsTest, BelowTheRootTheWalkFixesOnTheNodesList) {
  build(packing_model());
  make_tree();
  ConflictGraph *g = packing_graph(6);
  IntRecordTarget t;
  t.node = child;
  int result = 0;
  ASSERT_EQ(bandb_record_int_tightening(&ctx, int_pos(0), 0, raise(0, 1, 1), {}, t, &result), 0);
  std::vector<int> queue(6);
  int count = 0;
  ASSERT_EQ(bandb_propagate_implications(&ctx, g, 0, queue.data(), child, &count,
                                         ctx.node.col_lower.data(), ctx.node.col_upper.data(), {}),
            0);
  EXPECT_EQ(count, 4);
  int entries = 0;
  for (int e = ctx.tree.pool.nodes[child].fix_head; e >= 0; e = ctx.tree.pool.bins[e].next)
    ++entries;
  EXPECT_EQ(entries, 5) << "x0 and the four it implies";
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(ctx.node.col_lower[j], 0) << j;
    EXPECT_EQ(ctx.node.col_upper[j], 1) << j;
  }
  expect_sums_fresh();
  bnbgraph_free(&g);
}

}  // namespace
