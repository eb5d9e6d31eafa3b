// Folding the current node into its only child: the bounds the model holds afterwards, and the
// bounds a later path switch gives back and applies again. A child's change that restricts
// nothing (x1 <= 1 on a 0/1 column, as a split at a bound makes) must not become a fixing; a
// real one becomes a fixing entry; a branched child hands its children up; changes on general
// columns, and a child's change on the column of the node's own change, are not folded.
#include <gtest/gtest.h>

#include <vector>

#include "mip/node_changes.h"
#include "mip/node_outcome.h"
#include "mip/tree_path.h"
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
    ctx.root_node = root;
    ctx.cur_node = root;
  }

  // Moves the working model to `node` and makes it current.
  void go(int node) {
    ASSERT_EQ(node_switch_path(ctx.cur_node, node, &ctx, nullptr), 0);
    ctx.cur_node = node;
  }

  Bounds model_bounds() const {
    return Bounds{std::vector<double>(model->lower, model->lower + 4),
                  std::vector<double>(model->upper, model->upper + 4)};
  }

  // A finished node below `parent` (branched, its own relaxation solved).
  int finished(int parent, BnbChangeRecord change) {
    const int n = add_node(parent, change);
    ctx.pool.nodes[n].flags |= kNodeAuxiliary;
    return n;
  }

  // An open leaf waiting in the dive list.
  int open_leaf(int parent, BnbChangeRecord change) {
    const int n = add_node(parent, change);
    ctx.pool.nodes[n].flags |= kNodeInDive;
    ctx.dive_list[0][ctx.dive_count[0]++] = n;
    return n;
  }

  std::vector<int> fixings(int node) const {
    std::vector<int> codes;
    for (int e = ctx.pool.nodes[node].fix_head; e >= 0; e = ctx.pool.bins[e].next)
      codes.push_back(ctx.pool.bins[e].code);
    return codes;
  }
};

const Bounds kGlobal{{0, 0, 0, 0}, {1, 1, 1, 5}};

TEST_F(SingleChildTest, OpenChildTakesThePlaceOfTheNode) {
  struct Case {
    const char *what;
    BnbChangeRecord child_change;
    std::vector<int> child_fixings;  // the folded child's list
    Bounds at_child;                 // model bounds at the child, after folding and on re-entry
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
    const int child = open_leaf(node, c.child_change);
    go(node);
    ASSERT_EQ(bandb_absorb_single_child(&ctx, node), 0) << c.what;
    EXPECT_EQ(ctx.cur_node, child) << c.what;
    const BnbNode &k = ctx.pool.nodes[child];
    EXPECT_EQ(k.parent, root) << c.what;
    EXPECT_EQ(k.change.kind, kChangeIntUpper) << c.what;
    EXPECT_EQ(k.change.index, 0) << c.what;
    EXPECT_EQ(ctx.pool.nodes[root].child0, child) << c.what;
    EXPECT_EQ(fixings(child), c.child_fixings) << c.what;
    EXPECT_EQ(ctx.dive_list[0][0], child) << c.what;
    EXPECT_EQ(model_bounds(), c.at_child) << c.what;
    go(root);
    EXPECT_EQ(model_bounds(), kGlobal) << c.what;
    go(child);
    EXPECT_EQ(model_bounds(), c.at_child) << c.what;
  }
}

TEST_F(SingleChildTest, BranchedChildHandsItsChildrenUp) {
  const int node = finished(root, int_upper(0, 0, 1));
  const int child = finished(node, int_upper(2, 0, 1));
  const int down = open_leaf(child, int_upper(1, 0, 1));
  const int up = open_leaf(child, int_lower(1, 1, 0));
  go(node);
  ASSERT_EQ(bandb_absorb_single_child(&ctx, node), 0);
  EXPECT_EQ(ctx.cur_node, node);
  const BnbNode &n = ctx.pool.nodes[node];
  EXPECT_EQ(n.flags & (kNodeChild0 | kNodeChild1), kNodeChild0 | kNodeChild1);
  EXPECT_EQ(ctx.pool.nodes[down].parent, node);
  EXPECT_EQ(ctx.pool.nodes[up].parent, node);
  EXPECT_EQ(fixings(node), std::vector<int>{~2});
  const Bounds at_node{{0, 0, 0, 0}, {0, 1, 0, 5}};
  EXPECT_EQ(model_bounds(), at_node);
  go(up);
  EXPECT_EQ(model_bounds(), (Bounds{{0, 1, 0, 0}, {0, 1, 0, 5}}));
  go(root);
  EXPECT_EQ(model_bounds(), kGlobal);
  go(node);
  EXPECT_EQ(model_bounds(), at_node);
}

TEST_F(SingleChildTest, ChangesThatCannotBeFoldedLeaveTheTreeAsItIs) {
  struct Case {
    const char *what;
    BnbChangeRecord node_change, child_change;
  };
  // x3 <= 1 makes x3 a 0/1 column at the node only; an entry for x3 <= 0, applied before the
  // node's own change, would give back x3 <= 1 instead of x3 <= 5 when the path is left.
  const Case cases[] = {
      {"general column", int_upper(0, 0, 1), int_upper(3, 2, 5)},
      {"the node's own column", int_upper(3, 1, 5), int_upper(3, 0, 1)},
      {"a real bound change", int_upper(0, 0, 1), {1, 0.5, 1, 0, kChangeUpper}},
  };
  for (const Case &c : cases) {
    fresh();
    const int node = finished(root, c.node_change);
    const int child = open_leaf(node, c.child_change);
    go(node);
    const Bounds before = model_bounds();
    ASSERT_EQ(bandb_absorb_single_child(&ctx, node), 0) << c.what;
    EXPECT_EQ(ctx.cur_node, node) << c.what;
    EXPECT_EQ(ctx.pool.nodes[child].parent, node) << c.what;
    EXPECT_EQ(ctx.pool.nodes[node].child0, child) << c.what;
    EXPECT_TRUE(fixings(node).empty()) << c.what;
    EXPECT_EQ(model_bounds(), before) << c.what;
  }
  // The root, a node that is not current and a node with two children stay too.
  fresh();
  const int node = finished(root, int_upper(0, 0, 1));
  open_leaf(node, int_upper(1, 0, 1));
  ASSERT_EQ(bandb_absorb_single_child(&ctx, root), 0);
  ASSERT_EQ(bandb_absorb_single_child(&ctx, node), 0);
  EXPECT_EQ(ctx.pool.nodes[root].child0, node);
  go(node);
  open_leaf(node, int_lower(1, 1, 0));
  ASSERT_EQ(bandb_absorb_single_child(&ctx, node), 0);
  EXPECT_EQ(ctx.cur_node, node);
  EXPECT_TRUE(fixings(node).empty());
}

}  // namespace
