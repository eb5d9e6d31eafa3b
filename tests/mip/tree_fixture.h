// A branch-and-bound context over a small model, as the node store sees it: the model loaded
// from a dense LP, its branch-and-bound data with activity sums, the global bounds and an empty
// node pool. Used by the tests of the node store, the tree bounds and the tree set-up.
#ifndef TESTS_MIP_TREE_FIXTURE_H
#define TESTS_MIP_TREE_FIXTURE_H

#include <gtest/gtest.h>

#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/context/node_heap.h"
#include "mip/context/packed_basis.h"
#include "mip/context/relaxation_snapshot.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata.h"
#include "mipdata/row_classes.h"
#include "model/solver_model.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"

struct TreeFixture : ModelFixture {
  SearchContext ctx;

  void TearDown() override {
    release_propagation();
    heap_free(&ctx.tree.open_heap);
    node_basis_store_free(&ctx.tree.basis_store);
    bnb_snapshot_free(&ctx.relax.snapshot);
    bblpdata_free(&ctx.lpdata);
    bbipdata_free(&ctx.ipdata);
    ModelFixture::TearDown();
  }

  // Loads `lp` and builds the context over it with a pool of `capacity` nodes.
  void build(const DenseLp &lp, int capacity = 16) {
    ctx = SearchContext{};
    load_dense_lp(model, lp);
    ctx.model = model;
    ctx.relax.request = solve_request_of(model, 0);
    ASSERT_EQ(bblpdata_create(model, 1, 1, &ctx.lpdata, 0, 0, 0, 1e-9, 0, 0), 0);
    ASSERT_EQ(bblpdata_ensure_rowwise(&ctx.lpdata), 1);
    int not_integral = 0;
    ASSERT_EQ(
        bbipdata_create(model, &ctx.lpdata, 1, 0, 0, 1e-9, 1e-9, &ctx.ipdata, 1, &not_integral), 0);
    ctx.node.col_lower = lp.lower;
    ctx.node.col_upper = lp.upper;
    ctx.node.row_rhs = lp.rhs;
    ctx.node.pend_flags.assign(ctx.ipdata.int_col_count, 0);
    reset_activity();
    ASSERT_EQ(node_pool_init(&ctx.tree.pool, capacity, 0, 0, ctx.ipdata.bin_count, model), 0);
    ctx.tree.pool.int_index = ctx.ipdata.int_map.data();
    ctx.tree.pool.ctx = &ctx;
  }

  // The propagation seam's working data, made by the node work a test ran, belongs to the seam,
  // which bandb_free_context would release.
  void release_propagation() {
    if (ctx.propagation.release && ctx.propagation.data)
      ctx.propagation.release(ctx.propagation.data);
    ctx.propagation = NodePropagationSeam{};
  }

  // Classifies the rows over the context's integer data, as the solve does before its root.
  void classify_rows() {
    BbLpData &d = ctx.lpdata;
    BbRowClassInput in;
    in.model = model;
    in.int_map = ctx.ipdata.int_map.data();
    in.int_lower = ctx.ipdata.int_lower.data();
    in.int_upper = ctx.ipdata.int_upper.data();
    BbRowClassResult out;
    std::vector<double> bound_work(2 * d.col_count);
    in.bound_work = bound_work.data();
    ASSERT_EQ(bblpdata_classify_rows(&d, d.row_class.data(), in, &out), 0);
  }

  // Recomputes every row's activity sums from the context's bounds.
  void reset_activity() { recompute(&ctx.lpdata); }

  void recompute(BbLpData *data) {
    std::vector<double> work(ctx.node.row_rhs.size() + 1);
    ASSERT_EQ(bblpdata_reset_rows(data, model, work.data(), 0, ctx.node.col_lower.data(),
                                  ctx.node.col_upper.data(), ctx.ipdata.int_map.data(),
                                  ctx.ipdata.int_lower.data(), ctx.ipdata.int_upper.data()),
              1);
  }

  // A new node below `parent` (-1: a root) with the given change, linked as a live child.
  int add_node(int parent, BnbChangeRecord change = {0, 0, 0, 0, kChangeNone}) {
    int node = -1;
    EXPECT_EQ(node_pool_alloc(&ctx.tree.pool, &node), 0);
    node_init(&ctx.tree.pool, node, parent, parent < 0 ? 0 : ctx.tree.pool.nodes[parent].depth + 1);
    ctx.tree.pool.nodes[node].change = change;
    if (parent < 0) {
      ctx.tree.pool.nodes[node].bound = -1e30;
      return node;
    }
    BnbNode &p = ctx.tree.pool.nodes[parent];
    if (!(p.flags & kNodeChild0)) {
      p.child0 = node;
      p.flags |= kNodeChild0;
    } else {
      p.child1 = node;
      p.flags |= kNodeChild1;
    }
    return node;
  }

  // Adds a fixing entry with `code` to the node's list.
  void add_fixing(int node, int code) {
    int entry = -1;
    ASSERT_EQ(node_pool_alloc_bin(&ctx.tree.pool, &entry), 0);
    ctx.tree.pool.bins[entry] = BnbBinNode{code, ctx.tree.pool.nodes[node].fix_head};
    ctx.tree.pool.nodes[node].fix_head = entry;
  }

  int int_pos(int column) const { return ctx.ipdata.int_map[column]; }
};

inline BnbChangeRecord int_upper(int column, int value, int old = 2147483647) {
  return BnbChangeRecord{static_cast<double>(old), static_cast<double>(value), column, 0,
                         kChangeIntUpper};
}

inline BnbChangeRecord int_lower(int column, int value, int old = -2147483647 - 1) {
  return BnbChangeRecord{static_cast<double>(old), static_cast<double>(value), column, 0,
                         kChangeIntLower};
}

#endif
