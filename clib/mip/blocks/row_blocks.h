// The independent blocks of columns and rows of the branch-and-bound model under given bounds:
// two unfixed columns share a block when a row that takes part joins them.
#ifndef MIP_ROW_BLOCKS_H
#define MIP_ROW_BLOCKS_H

struct MipBnbContext;

// Labels the blocks of the context's BbLpData under lower/upper. labels receives ncols column
// labels (block number from 1, -1 for a column with lower equal to upper), then nrows row
// labels (block number, 0 for a free row, an excluded row or a row without unfixed columns),
// then the number of rows of each block; it holds ncols + nrows + ncols entries. scratch holds
// scratch_len ints, at least 2 nrows. excluded_rows (may be null): a non-zero entry leaves the
// row out. Returns the number of blocks; 0 when the scratch is short or the model is nonlinear.
int knapsolve_find_blocks(MipBnbContext *ctx, int *labels, int *scratch, int scratch_len,
                          const double *lower, const double *upper, const int *excluded_rows);

#endif
