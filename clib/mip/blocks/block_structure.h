// The independent blocks the tree search works through: built by the few-row solver from the
// blocks it leaves open, and completed at the root once the relaxation has given the columns
// that belong to no block (those of blocks without integer columns) their values.
#ifndef MIP_BLOCK_STRUCTURE_H
#define MIP_BLOCK_STRUCTURE_H

#include <vector>

struct MipBnbContext;

// Makes every list of `open_blocks` (the columns of one open block each, in block order) a block
// of the search: the block of each column, the column lists, the composed point (the fixed
// columns at their value), and per block no part, no bound, no cutoff and no nodes; no block is
// active. Columns in no list (fixed, or of a block without integer columns) belong to no block.
// Fewer than two lists build nothing. Returns 0, or 2001 (nothing built).
int knapsolve_build_block_structure(MipBnbContext *ctx,
                                    const std::vector<std::vector<int>> &open_blocks);

// At the root, with x its relaxation's point: every unfixed column in no block is fixed at its
// value (clamped to its bounds) in the search and the model, and the composed point takes it;
// the objective of the columns in no block becomes the fixed objective part; each block's bound
// rises to its part of the objective at x. Nothing without blocks. Returns 0 or the error of the
// bound change.
int bandb_settle_columns_outside_blocks(MipBnbContext *ctx, const double *x);

#endif
