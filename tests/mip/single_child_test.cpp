// Folding the current node into its only (branched) child: the bounds the model holds afterwards,
// and the bounds a later path switch gives back and applies again. A child's change that
// restricts nothing (x1 <= 1 on a 0/1 column, as a split at a bound makes) must not become a
// fixing; a real one becomes a fixing entry; the child's children move up. Changes on general
// columns, a child's change on the column of the node's own change, and open children are not
// folded.
#include <gtest/gtest.h>

#include <vector>

#include "mip/nodes/node_changes.h"
#include "mip/nodes/tree_path.h"
#include "mip/tree/node_outcome.h"
#include "tests/mip/tree_fixture.h"

namespace {

// Binaries x0..x2 and x3 in [0, 5]: x0 + x1 + x2 + x3 <= 10.
DenseLp small_mip() {
  return DenseLp{{{1, 1, 1, 1}}, "L", {10}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 5}, 1, "BBBI"};
}

struct Bounds {
  std::vector<double> lower, upper;
  bool operator==(const Bounds &) const = default;
};

void PrintTo(const Bounds &b, std::ostream *os) {
  for (size_t j = 0; j < b.lower.size(); ++j) *os << " [" << b.lower[j] << "," << b.upper[j] << "]";
}

struct SingleChildTest : TreeFixture {
  int root = -1;

  void SetUp() override {
    TreeFixture::SetUp();
    build(small_mip());
    root = add_node(-1);
    ctx.tree.root_node = root;
    ctx.tree.cur_node = root;
  }

  // Moves the working model to `node` and makes it current.
  void go(int node) {
    ASSERT_EQ(node_switch_path(ctx.tree.cur_node, node, &ctx, nullptr), 0);
    ctx.tree.cur_node = node;
  }

  Bounds model_bounds() const {
    return Bounds{std::vector<double>(model->lower, model->lower + 4),
                  std::vector<double>(model->upper, model->upper + 4)};
  }

  // A finished node below `parent` (branched, its own relaxation solved).
  int finished(int parent, BnbChangeRecord change) {
    const int n = add_node(parent, change);
    ctx.tree.pool.nodes[n].flags |= kNodeAuxiliary;
    return n;
  }

  // An open leaf waiting in the dive list.
  int open_leaf(int parent, BnbChangeRecord change) {
    const int n = add_node(parent, change);
    ctx.tree.pool.nodes[n].flags |= kNodeInDive;
    ctx.tree.dive_list[0][ctx.tree.dive_count[0]++] = n;
    return n;
  }

  std::vector<int> fixings(int node) const {
    std::vector<int> codes;
    for (int e = ctx.tree.pool.nodes[node].fix_head; e >= 0; e = ctx.tree.pool.bins[e].next)
      codes.push_back(ctx.tree.pool.bins[e].code);
    return codes;
  }
};

const Bounds kGlobal{{0, 0, 0, 0}, {1, 1, 1, 5}};

// The node x0 <= 0 keeps one child, branched on x1 one way or another, with the children
// x2 <= 0 and x2 >= 1.
TEST_F(SingleChildTest, BranchedChildIsFoldedIntoTheNode) {
  struct Case {
    const char *what;
    BnbChangeRecord child_change;
    std::vector<int> fixings;  // the node's list afterwards
    Bounds at_node;            // model bounds at the node, after folding and on re-entry
  };
  const Case cases[] = {
      {"x1 <= 1 restricts nothing", int_upper(1, 1, 1), {}, {{0, 0, 0, 0}, {0, 1, 1, 5}}},
      {"x1 >= 0 restricts nothing", int_lower(1, 0, 0), {}, {{0, 0, 0, 0}, {0, 1, 1, 5}}},
      {"x1 >= 1 fixes x1 to 1", int_lower(1, 1, 0), {1}, {{0, 1, 0, 0}, {0, 1, 1, 5}}},
      {"x1 <= 0 fixes x1 to 0", int_upper(1, 0, 1), {~1}, {{0, 0, 0, 0}, {0, 0, 1, 5}}},
  };
  for (const Case &c : cases) {
    fresh();
    const int node = finished(root, int_upper(0, 0, 1));
    const int child = finished(node, c.child_change);
    ctx.tree.pool.nodes[node].bound = 3;
    ctx.tree.pool.nodes[child].bound = 4.5;
    const int down = open_leaf(child, int_upper(2, 0, 1));
    const int up = open_leaf(child, int_lower(2, 1, 0));
    go(node);
    ASSERT_EQ(bandb_absorb_single_child(&ctx, node), 0) << c.what;
    EXPECT_EQ(ctx.tree.cur_node, node) << c.what;
    const BnbNode &n = ctx.tree.pool.nodes[node];
    EXPECT_EQ(n.flags & (kNodeChild0 | kNodeChild1), kNodeChild0 | kNodeChild1) << c.what;
    EXPECT_EQ(ctx.tree.pool.nodes[down].parent, node) << c.what;
    EXPECT_EQ(ctx.tree.pool.nodes[up].parent, node) << c.what;
    EXPECT_EQ(n.bound, 4.5) << c.what;
    EXPECT_EQ(fixings(node), c.fixings) << c.what;
    EXPECT_EQ(model_bounds(), c.at_node) << c.what;
    go(up);
    Bounds at_up = c.at_node;
    at_up.lower[2] = 1;
    EXPECT_EQ(model_bounds(), at_up) << c.what;
    go(root);
    EXPECT_EQ(model_bounds(), kGlobal) << c.what;
    go(node);
    EXPECT_EQ(model_bounds(), c.at_node) << c.what;
  }
}

TEST_F(SingleChildTest, FoldingGoesOnDownAChainOfSingleChildren) {
  const int node = finished(root, int_upper(0, 0, 1));
  const int a = finished(node, int_lower(1, 1, 0));
  const int b = finished(a, int_upper(2, 0, 1));
  const int down = open_leaf(b, int_upper(3, 2, 5));
  const int up = open_leaf(b, int_lower(3, 3, 0));
  go(node);
  ASSERT_EQ(bandb_absorb_single_child(&ctx, node), 0);
  EXPECT_EQ(ctx.tree.pool.nodes[down].parent, node);
  EXPECT_EQ(ctx.tree.pool.nodes[up].parent, node);
  EXPECT_EQ(fixings(node), (std::vector<int>{1, ~2}));
  const Bounds at_node{{0, 1, 0, 0}, {0, 1, 0, 5}};
  EXPECT_EQ(model_bounds(), at_node);
  go(down);
  go(root);
  EXPECT_EQ(model_bounds(), kGlobal);
  go(node);
  EXPECT_EQ(model_bounds(), at_node);
}

TEST_F(SingleChildTest, ChildrenThatCannotBeFoldedStay) {
  struct Case {
    const char *what;
    BnbChangeRecord node_change, child_change;
    bool child_branched;
  };
  // x3 <= 1 makes x3 a 0/1 column at the node only; an entry for x3 <= 0, applied before the
  // node's own change, would give back x3 <= 1 instead of x3 <= 5 when the path is left.
  const Case cases[] = {
      {"general column", int_upper(0, 0, 1), int_upper(3, 2, 5), true},
      {"the node's own column", int_upper(3, 1, 5), int_upper(3, 0, 1), true},
      {"a real bound change", int_upper(0, 0, 1), {1, 0.5, 1, 0, kChangeUpper}, true},
      {"an open child", int_upper(0, 0, 1), int_upper(1, 0, 1), false},
  };
  for (const Case &c : cases) {
    fresh();
    const int node = finished(root, c.node_change);
    const int child =
        c.child_branched ? finished(node, c.child_change) : open_leaf(node, c.child_change);
    if (c.child_branched) {
      open_leaf(child, int_upper(2, 0, 1));
      open_leaf(child, int_lower(2, 1, 0));
    }
    go(node);
    const Bounds before = model_bounds();
    ASSERT_EQ(bandb_absorb_single_child(&ctx, node), 0) << c.what;
    EXPECT_EQ(ctx.tree.cur_node, node) << c.what;
    EXPECT_EQ(ctx.tree.pool.nodes[child].parent, node) << c.what;
    EXPECT_EQ(ctx.tree.pool.nodes[node].child0, child) << c.what;
    EXPECT_TRUE(fixings(node).empty()) << c.what;
    EXPECT_EQ(model_bounds(), before) << c.what;
  }
  // The root, a node that is not current and a node with two children stay too.
  fresh();
  const int node = finished(root, int_upper(0, 0, 1));
  const int child = finished(node, int_upper(1, 0, 1));
  open_leaf(child, int_upper(2, 0, 1));
  ASSERT_EQ(bandb_absorb_single_child(&ctx, root), 0);
  ASSERT_EQ(bandb_absorb_single_child(&ctx, node), 0);
  EXPECT_EQ(ctx.tree.pool.nodes[root].child0, node);
  EXPECT_EQ(ctx.tree.pool.nodes[node].child0, child);
  go(node);
  open_leaf(node, int_lower(1, 1, 0));
  ASSERT_EQ(bandb_absorb_single_child(&ctx, node), 0);
  EXPECT_EQ(ctx.tree.pool.nodes[child].parent, node);
  EXPECT_TRUE(fixings(node).empty());
}

}  // namespace
