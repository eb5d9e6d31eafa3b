// The threaded AVL tree: balance after insertions and deletions, threads and walks, replacement
// rules, failures of the creator's routines, and a long random run checked against std::set.
#include "core/avl_tree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <vector>

namespace {

// Items are heap records; the key is the first field, the payload tells copies apart.
struct Item {
  int key;
  int payload;
};

// Counters and failure switches of the routines handed to the tree.
struct Routines {
  int live_blocks = 0;
  int live_items = 0;
  int fail_alloc_at = -1;  // the allocation with this number (from 0) fails
  // Counts refused requests too, so setting fail_alloc_at to the current value makes the very next
  // request fail.
  int allocs = 0;
  bool fail_copy = false;
  // These addresses are only compared with node pointers saved earlier; the memory behind them is
  // gone.
  std::vector<const void *> freed_blocks;
};
// The tree's routines take no context argument, so their counters have to be global; SetUp resets
// them for each test.
Routines g_routines;

int compare_ints(const void *a, const void *b) {
  const int x = *static_cast<const int *>(a), y = *static_cast<const int *>(b);
  // Comparing instead of subtracting keeps the sign right for distant keys, where x - y could
  // overflow.
  return x < y ? -1 : (x > y ? 1 : 0);
}
const void *key_of_item(const void *item) {
  // The result has to point to an int, because compare_ints reads both of its arguments as ints
  // and the tests pass plain ints to avl_find and avl_delete.
  return &static_cast<const Item *>(item)->key;
}
void *copy_item(const void *item) {
  // The failure comes before the count, so live_items covers only copies that exist.
  if (g_routines.fail_copy) return nullptr;
  ++g_routines.live_items;
  return new Item(*static_cast<const Item *>(item));
}
void free_item(void *item) {
  --g_routines.live_items;
  delete static_cast<Item *>(item);
}
void *assign_item(void *destination, const void *item) {
  *static_cast<Item *>(destination) = *static_cast<const Item *>(item);
  return destination;
}
void *allocate(size_t size) {
  // The number is compared before it is increased. With allocs at 4 and fail_alloc_at at 4 this
  // request is refused and the next one succeeds; -1 never matches, as the count starts at 0.
  if (g_routines.allocs++ == g_routines.fail_alloc_at) return nullptr;
  ++g_routines.live_blocks;
  return std::malloc(size);
}
void release(void *memory) {
  --g_routines.live_blocks;
  g_routines.freed_blocks.push_back(memory);
  std::free(memory);
}

int key_of_node(const AvlNode *node) {
  return static_cast<const Item *>(node->item)->key;
}

// Checks order, balances and threads of the subtree at node; returns its height. prev and next
// are the in-order neighbours outside the subtree (the header at either end).
int check_subtree(const AvlNode *node, const AvlNode *prev, const AvlNode *next) {
  int left_height = 0, right_height = 0;
  // A nonzero tag marks a real child. With a zero tag the link is a thread to the in-order
  // neighbour, and following it as a child would lead back up the tree.
  if (node->left_tag) {
    EXPECT_LT(key_of_node(node->left), key_of_node(node));
    // Going left, this node becomes the upper neighbour: the right thread of the largest key in
    // the left subtree must lead back here.
    left_height = check_subtree(node->left, prev, node);
  } else {
    EXPECT_EQ(node->left, prev) << "left thread of " << key_of_node(node);
  }
  if (node->right_tag) {
    EXPECT_GT(key_of_node(node->right), key_of_node(node));
    right_height = check_subtree(node->right, node, next);
  } else {
    EXPECT_EQ(node->right, next) << "right thread of " << key_of_node(node);
  }
  EXPECT_EQ(node->balance, left_height - right_height) << "balance of " << key_of_node(node);
  return 1 + std::max(left_height, right_height);
}

// Height of a valid tree (0 when empty), after checking every invariant.
int checked_height(const AvlTree *tree) {
  const AvlNode *header = avl_head(tree);
  // The header is its own right child, even in an empty tree. The root hangs from its left link.
  EXPECT_EQ(header->right, header);
  EXPECT_EQ(header->right_tag, 1);
  if (!header->left_tag) {
    EXPECT_EQ(header->left, header);
    return 0;
  }
  // The header bounds both ends, so the left thread of the smallest key and the right thread of
  // the largest must both point to it.
  return check_subtree(header->left, header, header);
}

std::vector<int> walk_forward(const AvlTree *tree) {
  std::vector<int> keys;
  // Starting from the header gives the smallest key, and stepping past the largest gives null, not
  // the header.
  for (AvlNode *n = avl_next(avl_head(tree)); n; n = avl_next(n)) keys.push_back(key_of_node(n));
  return keys;
}

std::vector<int> walk_backward(const AvlTree *tree) {
  std::vector<int> keys;
  for (AvlNode *n = avl_prev(avl_head(tree)); n; n = avl_prev(n)) keys.push_back(key_of_node(n));
  return keys;
}

class AvlTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset has to come before avl_create, because the tree's own blocks are counted as well.
    g_routines = Routines{};
    tree_ =
        avl_create(compare_ints, key_of_item, copy_item, free_item, assign_item, allocate, release);
    ASSERT_NE(tree_, nullptr);
  }
  void TearDown() override {
    // Destroying the tree first lets the zero counts below catch leaked nodes, items and header in
    // every test. The pointer is null when creation failed in SetUp.
    if (tree_) avl_destroy(tree_);
    EXPECT_EQ(g_routines.live_blocks, 0);
    EXPECT_EQ(g_routines.live_items, 0);
  }
  AvlNode *insert(int key, int payload = 0, int replace = 0) {
    // The tree stores the copy made by copy_item, so this local item may go out of scope.
    Item item{key, payload};
    return avl_insert(tree_, &item, replace);
  }
  void insert_all(std::initializer_list<int> keys) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    for (int k : keys) ASSERT_NE(insert(k), nullptr);
  }
  AvlTree *tree_ = nullptr;
};

TEST_F(AvlTreeTest, IncreasingKeysGiveAPerfectlyBalancedTree) {
  insert_all({1, 2, 3, 4, 5, 6, 7});
  // Seven keys just fill three levels, 1 + 2 + 4. Without rotations this order would give a chain
  // of height 7.
  EXPECT_EQ(checked_height(tree_), 3);
  EXPECT_EQ(key_of_node(avl_head(tree_)->left), 4);
  EXPECT_EQ(walk_forward(tree_), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(key_of_node(avl_prev(avl_head(tree_))), 7);
  EXPECT_EQ(avl_count(tree_), 7);
}

// Each order forces one of the four rotations at the root of a three-node tree.
TEST_F(AvlTreeTest, EveryRotationKeepsOrderBalanceAndThreads) {
  // In turn these need a single left, a single right, a right-left and a left-right rotation. Key
  // 2 must end up as the root each time.
  const std::vector<std::vector<int>> orders = {{1, 2, 3}, {3, 2, 1}, {1, 3, 2}, {3, 1, 2}};
  for (const auto &order : orders) {
    avl_clear(tree_);
    for (int k : order) insert(k);
    EXPECT_EQ(checked_height(tree_), 2);
    EXPECT_EQ(key_of_node(avl_head(tree_)->left), 2);
    EXPECT_EQ(walk_backward(tree_), (std::vector<int>{3, 2, 1}));
  }
}

TEST_F(AvlTreeTest, FindGivesTheNodeOrNull) {
  insert_all({5, 3, 8});
  int key = 3;
  AvlNode *node = avl_find(tree_, &key);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(key_of_node(node), 3);
  key = 4;
  EXPECT_EQ(avl_find(tree_, &key), nullptr);
  avl_clear(tree_);
  key = 5;
  EXPECT_EQ(avl_find(tree_, &key), nullptr);
}

TEST_F(AvlTreeTest, ExistingKeyIsKeptUnlessReplaceIsAsked) {
  AvlNode *first = insert(1, 10);
  const int blocks = g_routines.live_blocks;
  // A non-null result does not mean that something was inserted: for a known key the existing node
  // comes back and the new item is ignored.
  EXPECT_EQ(insert(1, 20), first);
  EXPECT_EQ(static_cast<Item *>(first->item)->payload, 10);
  EXPECT_EQ(g_routines.live_items, 1);
  EXPECT_EQ(avl_count(tree_), 1);

  EXPECT_EQ(insert(1, 30, 1), first);
  EXPECT_EQ(static_cast<Item *>(first->item)->payload, 30);
  // Replacing makes one copy and frees one, and the node is reused, so both counts stay as they
  // were.
  EXPECT_EQ(g_routines.live_items, 1);
  EXPECT_EQ(g_routines.live_blocks, blocks);

  g_routines.fail_copy = true;
  EXPECT_EQ(insert(1, 40, 1), nullptr);
  // The old payload survives a failed copy, so the new copy has to exist before the old item is
  // given up.
  EXPECT_EQ(static_cast<Item *>(first->item)->payload, 30);
}

TEST_F(AvlTreeTest, FailedCopyOrNodeLeavesTheTreeUnchanged) {
  insert_all({1, 2});
  g_routines.fail_copy = true;
  EXPECT_EQ(insert(3), nullptr);
  g_routines.fail_copy = false;
  // Now the copy succeeds and the node is refused. The copy must then be freed, or the item count
  // in TearDown would not reach zero.
  g_routines.fail_alloc_at = g_routines.allocs;
  EXPECT_EQ(insert(3), nullptr);
  EXPECT_EQ(avl_count(tree_), 2);
  EXPECT_EQ(walk_forward(tree_), (std::vector<int>{1, 2}));
  checked_height(tree_);
}

TEST_F(AvlTreeTest, CreateGivesNullWhenMemoryRunsOut) {
  // Creation takes two blocks, the record and the header. Round 0 refuses the first; round 1
  // refuses the second, and the first must then be released.
  for (int fail_at = 0; fail_at < 2; ++fail_at) {
    const int live = g_routines.live_blocks;
    g_routines.fail_alloc_at = g_routines.allocs + fail_at;
    EXPECT_EQ(
        avl_create(compare_ints, key_of_item, copy_item, free_item, assign_item, allocate, release),
        nullptr);
    EXPECT_EQ(g_routines.live_blocks, live);
  }
}

TEST_F(AvlTreeTest, DeletingTheOnlyItemLeavesAnEmptyTree) {
  insert(1);
  int key = 1;
  EXPECT_EQ(avl_delete(tree_, &key), 1);
  EXPECT_EQ(avl_count(tree_), 0);
  EXPECT_EQ(avl_head(tree_)->left, avl_head(tree_));
  EXPECT_EQ(avl_head(tree_)->left_tag, 0);
  EXPECT_EQ(avl_next(avl_head(tree_)), nullptr);
  EXPECT_EQ(avl_prev(avl_head(tree_)), nullptr);
  EXPECT_EQ(avl_delete(tree_, &key), 0);
}

TEST_F(AvlTreeTest, DeletingTheRootMovesTheSuccessorItemIntoIt) {
  AvlNode *root = insert(2);
  insert(1);
  AvlNode *three = insert(3);
  int key = 2;
  // Forgets earlier releases, so the list holds just what the deletion frees.
  g_routines.freed_blocks.clear();
  EXPECT_EQ(avl_delete(tree_, &key), 1);
  // The root node stays and takes over item 3, while the node that held 3 is freed. A node pointer
  // kept across a deletion may therefore carry another key or be dangling.
  EXPECT_EQ(avl_head(tree_)->left, root);
  EXPECT_EQ(key_of_node(root), 3);
  EXPECT_EQ(g_routines.freed_blocks, (std::vector<const void *>{three}));
  EXPECT_EQ(walk_forward(tree_), (std::vector<int>{1, 3}));
  checked_height(tree_);
}

TEST_F(AvlTreeTest, DeletingALeftHeavyNodeMovesThePredecessorItemIntoIt) {
  AvlNode *root = insert(2);
  AvlNode *one = insert(1);
  int key = 2;
  g_routines.freed_blocks.clear();
  EXPECT_EQ(avl_delete(tree_, &key), 1);
  // With a left child only, the balance is 1 and the replacement comes from the left, so the node
  // of key 1 is the one released.
  EXPECT_EQ(key_of_node(root), 1);
  EXPECT_EQ(g_routines.freed_blocks, (std::vector<const void *>{one}));
  EXPECT_EQ(checked_height(tree_), 1);
}

TEST_F(AvlTreeTest, DeletionsRebalanceUpThePath) {
  // A Fibonacci-shaped tree: removing 12 forces rotations at two levels.
  insert_all({8, 5, 11, 3, 7, 10, 12, 2, 4, 6, 9, 1});
  int key = 12;
  // Without 12, node 11 has a left side of height 2 and nothing on the right, so 10 takes its
  // place. That side shrinks from 3 to 2 against 4 on the left, so the root rotates too and 5
  // replaces 8.
  EXPECT_EQ(avl_delete(tree_, &key), 1);
  checked_height(tree_);
  EXPECT_EQ(walk_forward(tree_), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  for (int k : {5, 8, 1, 4}) {
    EXPECT_EQ(avl_delete(tree_, &k), 1);
    checked_height(tree_);
  }
  EXPECT_EQ(walk_forward(tree_), (std::vector<int>{2, 3, 6, 7, 9, 10, 11}));
}

TEST_F(AvlTreeTest, ReplaceItemNeedsTheSameKey) {
  AvlNode *node = insert(4, 1);
  Item other{5, 2}, same{4, 3};
  // The result is 2 for a different key or for the header, 1 when the copy fails and 0 on success.
  // Only success changes the stored item.
  EXPECT_EQ(avl_replace_item(tree_, node, &other), 2);
  EXPECT_EQ(avl_replace_item(tree_, avl_head(tree_), &same), 2);
  EXPECT_EQ(static_cast<Item *>(node->item)->payload, 1);
  g_routines.fail_copy = true;
  EXPECT_EQ(avl_replace_item(tree_, node, &same), 1);
  EXPECT_EQ(static_cast<Item *>(node->item)->payload, 1);
  g_routines.fail_copy = false;
  EXPECT_EQ(avl_replace_item(tree_, node, &same), 0);
  EXPECT_EQ(static_cast<Item *>(node->item)->payload, 3);
  EXPECT_EQ(g_routines.live_items, 1);
}

TEST_F(AvlTreeTest, CopyOutUsesTheAssignRoutine) {
  AvlNode *node = insert(6, 60);
  Item out{0, 0};
  // The assign routine writes into the caller's record and allocates nothing, so the result is the
  // destination itself.
  EXPECT_EQ(avl_copy_out(tree_, node, &out), &out);
  EXPECT_EQ(out.key, 6);
  EXPECT_EQ(out.payload, 60);
}

TEST_F(AvlTreeTest, ClearReleasesEverythingAndKeepsTheTreeUsable) {
  insert_all({3, 1, 2});
  avl_clear(tree_);
  EXPECT_EQ(avl_count(tree_), 0);
  EXPECT_EQ(g_routines.live_items, 0);
  EXPECT_EQ(g_routines.live_blocks, 2);  // the record and the header
  insert(9);
  EXPECT_EQ(walk_forward(tree_), (std::vector<int>{9}));
}

TEST_F(AvlTreeTest, WalksAcceptNull) {
  EXPECT_EQ(avl_next(nullptr), nullptr);
  EXPECT_EQ(avl_prev(nullptr), nullptr);
}

TEST_F(AvlTreeTest, RandomOperationsAgreeWithStdSet) {
  // The fixed seed makes a failure repeatable. With 4000 possible keys and two insertions per
  // deletion, the tree settles near 2670 keys, so repeated insertions and deletions of absent keys
  // are both frequent.
  const unsigned seed = 20240611;
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> key_of(0, 3999);
  std::uniform_int_distribution<int> action(0, 2);
  std::set<int> expected;
  for (int step = 0; step < 100000; ++step) {
    int key = key_of(rng);
    switch (action(rng)) {
      case 0:
      case 1: {
        AvlNode *node = insert(key);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(key_of_node(node), key);
        expected.insert(key);
        break;
      }
      default:
        // The set's erase returns 0 or 1, the same as avl_delete for an absent or a present key.
        ASSERT_EQ(avl_delete(tree_, &key), static_cast<int>(expected.erase(key)))
            << "seed " << seed << " step " << step << " key " << key;
    }
    ASSERT_EQ(avl_count(tree_), static_cast<int>(expected.size()));
    // The full check visits every node, so it runs on 20 of the steps and once more after the
    // loop; the count is compared at each step.
    if (step % 5000 == 0) {
      checked_height(tree_);
      ASSERT_EQ(walk_forward(tree_), std::vector<int>(expected.begin(), expected.end()))
          << "seed " << seed << " step " << step;
    }
  }
  checked_height(tree_);
  EXPECT_EQ(walk_forward(tree_), std::vector<int>(expected.begin(), expected.end()));
  std::vector<int> backward(expected.rbegin(), expected.rend());
  EXPECT_EQ(walk_backward(tree_), backward);
}

}  // namespace
