// The independent blocks of one branch-and-bound solve (block_count 0: none): each block's root,
// bound, incumbent objective, cutoff and status, and the block of every column. The tree set-up
// finds them; the tree search works one block at a time.
#ifndef MIP_BLOCK_STATE_H
#define MIP_BLOCK_STATE_H

#include <vector>

struct BnbBlockState {
  int block_count = 0;
  int cur_block = -1;
  std::vector<int> block_root;
  std::vector<double> block_best_bound, block_inc_obj, block_cutoff;
  std::vector<int> block_status;
  std::vector<int> col_block;  // block number + 1 of every column
  double block_obj_const = 0;
};

#endif
