// Threaded AVL tree: insertion rebalances at the deepest node on the path that was out of balance
// (one single or double rotation at most); deletion records its path and rebalances on the way
// back up. Rotations keep the threads: a link that loses its child becomes a thread to the node's
// new in-order neighbour on that side.
#include "core/avl_tree.h"

namespace {

constexpr int kLeft = 0;
constexpr int kRight = 1;

// Path entries of a descent. An AVL tree whose count fits an int is at most 44 levels high, so
// this covers every tree the count can describe, without allocating during a delete.
constexpr int kMaxPath = 64;

AvlNode *&link(AvlNode *node, int dir) {
  return dir == kLeft ? node->left : node->right;
}
unsigned char &tag(AvlNode *node, int dir) {
  return dir == kLeft ? node->left_tag : node->right_tag;
}
// The balance change that one more level on side dir causes.
int weight(int dir) {
  return dir == kLeft ? 1 : -1;
}

bool is_empty(const AvlTree *tree) {
  return tree->header->left_tag == 0;
}

// Only the header's right link is a child link to the node itself; walks end when they reach it.
bool is_header(const AvlNode *node) {
  return node->right == node && node->right_tag;
}

int compare_key(const AvlTree *tree, const void *key, const AvlNode *node) {
  return tree->compare(key, tree->key_of(node->item));
}

// Rotates the subtree at y towards the side opposite dir; its child on side dir becomes the
// subtree's root and is returned. Balances are left to the caller.
AvlNode *rotate_single(AvlNode *y, int dir) {
  AvlNode *c = link(y, dir);
  if (tag(c, 1 - dir)) {
    link(y, dir) = link(c, 1 - dir);
  } else {
    tag(y, dir) = 0;  // y's link already points to c, now its in-order neighbour
  }
  link(c, 1 - dir) = y;
  tag(c, 1 - dir) = 1;
  return c;
}

// Double rotation of y, whose child c on side dir leans the other way: c's inner child x becomes
// the subtree's root. Sets the three balances and returns x.
AvlNode *rotate_double(AvlNode *y, int dir) {
  AvlNode *c = link(y, dir);
  AvlNode *x = link(c, 1 - dir);
  if (tag(x, dir)) {
    link(c, 1 - dir) = link(x, dir);
  } else {
    tag(c, 1 - dir) = 0;
  }
  link(x, dir) = c;
  tag(x, dir) = 1;
  if (tag(x, 1 - dir)) {
    link(y, dir) = link(x, 1 - dir);
  } else {
    link(y, dir) = x;  // y's neighbour is now x, not its former child c
    tag(y, dir) = 0;
  }
  link(x, 1 - dir) = y;
  tag(x, 1 - dir) = 1;
  const int w = weight(dir);
  c->balance = static_cast<signed char>(x->balance == -w ? w : 0);
  y->balance = static_cast<signed char>(x->balance == w ? -w : 0);
  x->balance = 0;
  return x;
}

// Rebalances y after an insertion made it two levels heavier on side dir; returns the new root of
// the subtree (whose height is then what it was before the insertion).
AvlNode *rebalance_grown(AvlNode *y, int dir) {
  AvlNode *c = link(y, dir);
  if (c->balance == weight(dir)) {
    AvlNode *root = rotate_single(y, dir);
    y->balance = 0;
    c->balance = 0;
    return root;
  }
  return rotate_double(y, dir);
}

// Rebalances y after a deletion left it two levels heavier on side dir. Returns the new root of
// the subtree; *shorter tells whether the subtree lost a level.
AvlNode *rebalance_shrunk(AvlNode *y, int dir, bool *shorter) {
  AvlNode *c = link(y, dir);
  const int w = weight(dir);
  if (c->balance == -w) {
    *shorter = true;
    return rotate_double(y, dir);
  }
  AvlNode *root = rotate_single(y, dir);
  if (c->balance == 0) {
    c->balance = static_cast<signed char>(-w);
    y->balance = static_cast<signed char>(w);
    *shorter = false;
  } else {
    c->balance = 0;
    y->balance = 0;
    *shorter = true;
  }
  return root;
}

// A leaf holding copy(item), or null when the node or the copy cannot be had.
AvlNode *make_node(AvlTree *tree, const void *item) {
  auto *node = static_cast<AvlNode *>(tree->allocate(sizeof(AvlNode)));
  if (!node) return nullptr;
  node->item = tree->copy(item);
  if (!node->item) {
    tree->free(node);
    return nullptr;
  }
  node->balance = 0;
  node->left_tag = 0;
  node->right_tag = 0;
  return node;
}

// Hangs the leaf node below parent on side dir, where parent had a thread: the leaf takes over
// that thread and threads back to its parent on the other side.
void attach_leaf(AvlNode *parent, int dir, AvlNode *node) {
  link(node, dir) = link(parent, dir);
  link(node, 1 - dir) = parent;
  link(parent, dir) = node;
  tag(parent, dir) = 1;
}

AvlNode *replace_equal(AvlTree *tree, AvlNode *node, const void *item, int replace) {
  if (!replace) return node;
  void *copy = tree->copy(item);
  if (!copy) return nullptr;
  tree->free_item(node->item);
  node->item = copy;
  return node;
}

// Unlinks node, which has at most one child, from parent's side dir. A single child takes its
// place (the child's outer thread, which led to node, is redirected to node's neighbour); a leaf
// leaves its own thread on that side in the parent.
void unlink_short_node(AvlNode *parent, int dir, AvlNode *node) {
  for (int side = kLeft; side <= kRight; ++side) {
    if (!tag(node, side)) continue;
    AvlNode *child = link(node, side);
    AvlNode *outer = child;
    while (tag(outer, 1 - side)) outer = link(outer, 1 - side);
    link(outer, 1 - side) = link(node, 1 - side);
    link(parent, dir) = child;
    return;
  }
  link(parent, dir) = link(node, dir);
  tag(parent, dir) = 0;
}

struct Path {
  AvlNode *nodes[kMaxPath];
  int dirs[kMaxPath];
  int depth = 0;

  void push(AvlNode *node, int dir) {
    nodes[depth] = node;
    dirs[depth] = dir;
    ++depth;
  }
};

// Walks back up a deletion path whose last subtree became one level shorter, adjusting balances
// and rotating where needed, until the height change is absorbed or the header is reached.
void rebalance_path(Path *path) {
  for (int k = path->depth - 1; k >= 1; --k) {
    AvlNode *y = path->nodes[k];
    const int dir = path->dirs[k];
    y->balance = static_cast<signed char>(y->balance - weight(dir));
    if (y->balance == 1 || y->balance == -1) return;
    if (y->balance == 0) continue;
    bool shorter = false;
    AvlNode *root = rebalance_shrunk(y, 1 - dir, &shorter);
    link(path->nodes[k - 1], path->dirs[k - 1]) = root;
    if (!shorter) return;
  }
}

// Pushes the path from node to its in-order neighbour inside its subtree on side dir (the
// rightmost node of the left subtree, or the leftmost of the right one) and returns that neighbour.
AvlNode *descend_to_neighbour(Path *path, AvlNode *node, int dir) {
  path->push(node, dir);
  AvlNode *q = link(node, dir);
  while (tag(q, 1 - dir)) {
    path->push(q, 1 - dir);
    q = link(q, 1 - dir);
  }
  return q;
}

}  // namespace

AvlTree *avl_create(AvlCompareFn compare, AvlKeyOfFn key_of, AvlCopyFn copy,
                    AvlFreeItemFn free_item, AvlAssignFn assign, AvlAllocFn allocate,
                    AvlFreeFn free) {
  auto *tree = static_cast<AvlTree *>(allocate(sizeof(AvlTree)));
  if (!tree) return nullptr;
  auto *header = static_cast<AvlNode *>(allocate(sizeof(AvlNode)));
  if (!header) {
    free(tree);
    return nullptr;
  }
  header->item = nullptr;
  header->balance = 0;
  header->left = header;
  header->left_tag = 0;
  header->right = header;
  header->right_tag = 1;
  *tree = AvlTree{header, compare, key_of, copy, free_item, assign, allocate, free, 0};
  return tree;
}

AvlNode *avl_find(const AvlTree *tree, const void *key) {
  if (is_empty(tree)) return nullptr;
  AvlNode *p = tree->header->left;
  for (;;) {
    const int r = compare_key(tree, key, p);
    if (r == 0) return p;
    const int dir = r < 0 ? kLeft : kRight;
    if (!tag(p, dir)) return nullptr;
    p = link(p, dir);
  }
}

AvlNode *avl_insert(AvlTree *tree, const void *item, int replace) {
  AvlNode *header = tree->header;
  const void *key = tree->key_of(item);
  // s is the rebalancing point (the deepest unbalanced node on the path, or the header), t its
  // parent; dirs records the direction taken at each level so the path is not compared twice.
  AvlNode *s = header;
  AvlNode *t = nullptr;
  int dirs[kMaxPath];
  int depth = 0;
  int s_depth = 0;
  AvlNode *p = header;
  int dir = kLeft;
  if (!is_empty(tree)) {
    for (AvlNode *q = header->left;; q = link(q, dir)) {
      if (q->balance != 0) {
        t = p;
        s = q;
        s_depth = depth;
      }
      const int r = compare_key(tree, key, q);
      if (r == 0) return replace_equal(tree, q, item, replace);
      p = q;
      dir = r < 0 ? kLeft : kRight;
      dirs[depth++] = dir;
      if (!tag(q, dir)) break;
    }
  }
  AvlNode *node = make_node(tree, item);
  if (!node) return nullptr;
  attach_leaf(p, dir, node);
  ++tree->count;

  header->balance = 0;
  const int s_dir = s == header ? kLeft : dirs[s_depth];
  int k = s == header ? 0 : s_depth + 1;
  for (AvlNode *q = link(s, s_dir); q != node; q = link(q, dirs[k++])) {
    q->balance = static_cast<signed char>(weight(dirs[k]));
  }
  if (s == header) return node;
  s->balance = static_cast<signed char>(s->balance + weight(s_dir));
  if (s->balance == 2 || s->balance == -2) {
    const int t_dir = s_depth == 0 ? kLeft : dirs[s_depth - 1];
    link(t, t_dir) = rebalance_grown(s, s_dir);
  }
  return node;
}

int avl_delete(AvlTree *tree, const void *key) {
  if (is_empty(tree)) return 0;
  AvlNode *header = tree->header;
  header->balance = 0;
  Path path;
  path.push(header, kLeft);
  AvlNode *found = header->left;
  for (;;) {
    const int r = compare_key(tree, key, found);
    if (r == 0) break;
    const int dir = r < 0 ? kLeft : kRight;
    if (!tag(found, dir)) return 0;
    path.push(found, dir);
    found = link(found, dir);
  }
  tree->free_item(found->item);

  // A node with two children (or a left-heavy one) hands its place to its in-order neighbour,
  // whose node is the one that leaves the tree.
  AvlNode *removed = found;
  if (found->balance == 1) {
    removed = descend_to_neighbour(&path, found, kLeft);
  } else if (found->right_tag) {
    removed = descend_to_neighbour(&path, found, kRight);
  }
  found->item = removed->item;
  unlink_short_node(path.nodes[path.depth - 1], path.dirs[path.depth - 1], removed);
  tree->free(removed);
  --tree->count;
  rebalance_path(&path);
  return 1;
}

AvlNode *avl_head(const AvlTree *tree) {
  return tree->header;
}

AvlNode *avl_next(const AvlNode *node) {
  if (!node) return nullptr;
  AvlNode *q = node->right;
  if (node->right_tag) {
    while (q->left_tag) q = q->left;
  }
  return is_header(q) ? nullptr : q;
}

AvlNode *avl_prev(const AvlNode *node) {
  if (!node) return nullptr;
  AvlNode *q = node->left;
  if (node->left_tag) {
    while (q->right_tag) q = q->right;
  }
  return is_header(q) ? nullptr : q;
}

int avl_count(const AvlTree *tree) {
  return tree->count;
}

namespace {

void free_all_nodes(AvlTree *tree) {
  AvlNode *node = avl_next(tree->header);
  while (node) {
    AvlNode *next = avl_next(node);
    tree->free_item(node->item);
    tree->free(node);
    node = next;
  }
}

}  // namespace

void avl_clear(AvlTree *tree) {
  free_all_nodes(tree);
  tree->header->left = tree->header;
  tree->header->left_tag = 0;
  tree->count = 0;
}

void avl_destroy(AvlTree *tree) {
  free_all_nodes(tree);
  tree->count = 0;
  AvlFreeFn release = tree->free;
  release(tree->header);
  release(tree);
}

int avl_replace_item(AvlTree *tree, AvlNode *node, const void *item) {
  if (node == tree->header) return 2;
  if (tree->compare(tree->key_of(node->item), tree->key_of(item)) != 0) return 2;
  void *copy = tree->copy(item);
  if (!copy) return 1;
  tree->free_item(node->item);
  node->item = copy;
  return 0;
}

void *avl_copy_out(const AvlTree *tree, const AvlNode *node, void *destination) {
  return tree->assign(destination, node->item);
}
