// The independent blocks of one branch-and-bound solve (block_count 0: none): each block's root,
// bound, stored part and cutoff, its state and columns, the block of every column and the point
// composed of the blocks' parts. The few-row solver finds them (block_structure.h), the tree
// set-up gives each its root and heap; the tree search works one block at a time, and every
// candidate point is offered block by block (independent_blocks.h).
#ifndef MIP_BLOCK_STATE_H
#define MIP_BLOCK_STATE_H

#include <vector>

// States of a block (block_status).
constexpr int kBlockNoPart = 0;   // no integer-feasible part of the block seen yet
constexpr int kBlockHasPart = 3;  // a feasible part is stored
constexpr int kBlockClosed = 4;   // its part is proven optimal: never replaced

struct BnbBlockState {
  int block_count = 0;
  int cur_block = -1;
  // The pool's cut count when the tree began to search the blocks one at a time: the cuts from
  // this position on were made inside one block's search.
  int first_block_cut = 0;
  std::vector<int> block_root;
  // Per block: the bound (minimising sense), the objective of the stored part (the model's
  // sense; obj_sign x 1e30 without one) and the cutoff a new part must beat (minimising sense).
  std::vector<double> block_best_bound, block_inc_obj, block_cutoff;
  std::vector<int> block_status;
  std::vector<int> col_block;  // block number + 1 of every column, -1 for a column in no block
  double block_obj_const = 0;
  // The columns of all blocks in one list; block b runs from block_column_end[b - 1] (0 for the
  // first) to block_column_end[b].
  std::vector<int> block_columns, block_column_end;
  std::vector<double> block_solution;  // the composed point: fixed columns at their value
  std::vector<int> block_node_count;   // per block: the nodes searched in it
  double block_objective = 0;          // objective of the last complete composed point
  int block_first_part_count = 0;      // blocks that received their first part
  // The relaxations solved and the nodes searched when a complete point was last considered.
  int complete_offer_lp_count = 0, complete_offer_node_count = 0;
};

// The objective part of block b at x (costs and x over the working model's columns), the
// model's sense: what a node's bound counts while the search works inside block b.
inline double block_part_value(const BnbBlockState &bl, int b, const double *cost,
                               const double *x) {
  double value = 0;
  for (int q = b == 0 ? 0 : bl.block_column_end[b - 1]; q < bl.block_column_end[b]; ++q)
    value += cost[bl.block_columns[q]] * x[bl.block_columns[q]];
  return value;
}

#endif
