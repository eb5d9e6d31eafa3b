// The search tree of one branch-and-bound solve: the node pool and its heaps, the dive lists,
// the current, last and root nodes, the packed node bases and the work buffers the node store
// borrows. The node store, the node selection and the tree search own it.
#ifndef MIP_TREE_STATE_H
#define MIP_TREE_STATE_H

#include <cstdint>
#include <vector>

#include "mip/context/node_heap.h"
#include "mip/context/node_pool.h"
#include "mip/context/packed_basis.h"

constexpr int kDiveListLength = 4;

struct BnbTreeState {
  BnbNodePool pool;
  NodeHeap open_heap;
  std::vector<NodeHeap> block_heaps;  // one per block in block mode
  NodeCmp node_cmp = nullptr;         // the comparator in force
  int saved_order = -1;               // order state saved by the active-node switch, -1 none
  int dive_list[2][kDiveListLength] = {};
  int dive_count[2] = {0, 0};
  int dive_steps = 0;   // consecutive dive steps
  int dive_starts = 0;  // dives started from the heap
  int cur_node = -1;
  int last_node = -1;
  int root_node = -1;
  int open_count = 0;
  int parent_open_count = 0;
  int node_capacity = 32000;
  int in_tree = 0;  // set once the tree search runs

  BasisPackStore basis_store;
  int basis_row_capacity = -1;
  std::vector<int> basis_cols, basis_rows;  // the statuses of a node basis on its way

  // Work buffers lent to the node store: 4-byte (`int_work`) and 8-byte (`int_work2`).
  std::vector<int32_t> int_work;
  std::vector<double> int_work2;

  // The scratch of the tree reordering after a pruned node (tree_reorder.h), sized at its first
  // call: the path it takes back, the integer bounds (by position) around a propagation and the
  // column bounds the propagation's sums work on.
  struct ReorderScratch {
    std::vector<int> path;
    std::vector<int> kept_lower, kept_upper;
    std::vector<double> copy_lower, copy_upper;
  } reorder;

  // 1 when every unfixed continuous column (and integer column of range 2 or more) is determined
  // by the rows once the unit-range integer columns are fixed, so that the enumeration can set
  // it at a leaf; taken at set-up.
  int continuous_determined = 0;
};

#endif
