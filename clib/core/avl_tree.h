// The library's ordered set: a height-balanced (AVL) binary search tree with threaded nodes, so
// that an in-order walk needs neither recursion nor a stack. The tree never looks inside its
// items: the creator supplies the routines that compare keys, take an item's key, copy an item
// into the tree, release a stored item, copy an item out, and allocate and release the tree's own
// memory. Infeasibility analysis keeps candidate rows and columns in such trees, and the
// instruction-file reader keeps its names in one.
//
// A tree belongs to one thread at a time; finds and walks may run together only while nobody
// inserts or deletes.
#ifndef CORE_AVL_TREE_H
#define CORE_AVL_TREE_H

#include <cstddef>

// Negative, 0 or positive as key a orders before, equal to or after key b.
typedef int (*AvlCompareFn)(const void *a, const void *b);
// The key of an item (the item itself when items are their own keys).
typedef const void *(*AvlKeyOfFn)(const void *item);
// The item the tree stores for a given one: a fresh copy or the same pointer; null on failure.
typedef void *(*AvlCopyFn)(const void *item);
// Releases an item that copy returned.
typedef void (*AvlFreeItemFn)(void *item);
// Copies an item's contents into caller storage; returns the destination.
typedef void *(*AvlAssignFn)(void *destination, const void *item);
// Memory for the tree record and its nodes; null when none is left.
typedef void *(*AvlAllocFn)(size_t size);
// Releases memory that the allocation routine gave.
typedef void (*AvlFreeFn)(void *memory);

// One node. A link whose tag is 1 is a child; with tag 0 it is a thread to the in-order
// predecessor (left) or successor (right). The header node carries no item: its left link is the
// root (tag 1), or the header itself (tag 0) in an empty tree; its right link is always the header
// itself with tag 1. The first node's left thread and the last node's right thread lead to the
// header.
struct AvlNode {
  void *item;
  AvlNode *left;
  AvlNode *right;
  signed char balance;  // height of the left subtree minus height of the right one
  unsigned char left_tag;
  unsigned char right_tag;
};

struct AvlTree {
  AvlNode *header;
  AvlCompareFn compare;
  AvlKeyOfFn key_of;
  AvlCopyFn copy;
  AvlFreeItemFn free_item;
  AvlAssignFn assign;
  AvlAllocFn allocate;
  AvlFreeFn free;
  int count;
};

// A new empty tree holding the given routines, or null when the record or the header cannot be
// allocated.
AvlTree *avl_create(AvlCompareFn compare, AvlKeyOfFn key_of, AvlCopyFn copy,
                    AvlFreeItemFn free_item, AvlAssignFn assign, AvlAllocFn allocate,
                    AvlFreeFn free);

// Inserts copy(item). When an item with the same key is stored already, returns its node and
// stores nothing, unless replace is nonzero: then copy(item) replaces the old item (which is
// freed). Returns the node holding the key, or null when a node or the copy cannot be had (the
// tree is then unchanged).
AvlNode *avl_insert(AvlTree *tree, const void *item, int replace);

// Removes the item whose key equals key (passed unchanged as compare's first argument). Returns 1
// when one was removed, 0 when there was none. The node that held the key may stay in the tree
// holding its in-order neighbour's item, so node pointers kept by callers may change meaning.
int avl_delete(AvlTree *tree, const void *key);

// The node whose item has the given key, or null.
AvlNode *avl_find(const AvlTree *tree, const void *key);

// The header node, where walks start: avl_next of it is the first node, avl_prev the last.
AvlNode *avl_head(const AvlTree *tree);

// In-order successor / predecessor of a node; null past either end or for a null node.
AvlNode *avl_next(const AvlNode *node);
AvlNode *avl_prev(const AvlNode *node);

// Number of items.
int avl_count(const AvlTree *tree);

// Releases every item and node; the tree stays usable and empty.
void avl_clear(AvlTree *tree);

// Releases every item and node, the header and the record.
void avl_destroy(AvlTree *tree);

// Replaces the item of node by copy(item) when their keys are equal. Returns 0 when replaced, 1
// when the copy failed (the old item stays), 2 when refused (header node or a different key).
int avl_replace_item(AvlTree *tree, AvlNode *node, const void *item);

// Copies the node's item into destination through the tree's assign routine; returns what it
// returns.
void *avl_copy_out(const AvlTree *tree, const AvlNode *node, void *destination);

#endif
