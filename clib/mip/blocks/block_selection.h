// The choice of the block the tree search works on while the model falls apart into
// independent blocks (each with its own heap, root node and bound): stay with the active block
// while it has work and no solution, or while held nodes wait; otherwise move to another block
// with open nodes, switching the working model's column bounds and the tree's pool cuts to it.
#ifndef MIP_BLOCK_SELECTION_H
#define MIP_BLOCK_SELECTION_H

#include <vector>

struct MipBnbContext;

// The column bounds the selection switches between: at the start of the tree search
// (start_lower, start_upper) and the per-block bounds saved when a block was left (saved_lower,
// saved_upper, initially the same values); one entry per column. switch_branches holds the
// branch count at the last switch (initially the count at the search's start).
struct BlockBounds {
  double *start_lower, *start_upper, *saved_lower, *saved_upper;
  int *switch_branches;
};

// The four bound arrays the tree search keeps for the selection, filled at its entry with the
// current bounds (an integer column's integer bound where finite), and the branch count then.
struct BlockBoundArrays {
  std::vector<double> start_lower, start_upper, saved_lower, saved_upper;
  int switch_branches = 0;
  BlockBounds view() {
    return {start_lower.data(), start_upper.data(), saved_lower.data(), saved_upper.data(),
            &switch_branches};
  }
};

// Fills `arrays` at the tree search's entry. Returns 0 or 2001.
int bandb_block_bounds_start(MipBnbContext *ctx, BlockBoundArrays *arrays);

// The root of the tree being searched: the active block's root in block mode, else the root.
int bandb_search_root(const MipBnbContext *ctx);

// Runs at the start of every turn of the tree search and before a node pick when the active
// block's heap is empty. *active is 1 when a block with work is active (possibly after a switch;
// the active block is kept while held nodes wait), 0 when the search has no work left: the
// active block has no open nodes and no solution, or no block has open nodes. Returns 0, or the
// error of the integer-bound flush, the path move or a bound change (2001, 2015).
int bandb_block_preselect(MipBnbContext *ctx, const BlockBounds &bounds, int *active);

#endif
