// The choice of the block the tree search works on while the model falls apart into
// independent blocks (each with its own heap, root node and bound): stay with the active block
// while it has work and no solution, or while held nodes wait; otherwise move to another block
// with open nodes, switching the working model's column bounds and the tree's pool cuts to it.
#ifndef MIP_BLOCK_SELECTION_H
#define MIP_BLOCK_SELECTION_H

struct MipBnbContext;

// The column bounds the selection switches between: at the start of the tree search
// (start_lower, start_upper) and the per-block bounds saved when a block was left (saved_lower,
// saved_upper, initially the same values); one entry per column. switch_branches holds the
// branch count at the last switch (initially the count at the search's start).
struct BlockBounds {
  double *start_lower, *start_upper, *saved_lower, *saved_upper;
  int *switch_branches;
};

// Runs at the start of every turn of the tree search and before a node pick when the active
// block's heap is empty. *active is 1 when a block with work is active (possibly after a switch;
// the active block is kept while held nodes wait), 0 when the search has no work left: the
// active block has no open nodes and no solution, or no block has open nodes. Returns 0, or the
// error of the integer-bound flush, the path move or a bound change (2001, 2015).
int bandb_block_preselect(MipBnbContext *ctx, const BlockBounds &bounds, int *active);

#endif
