// The integer solve of a model whose matrix falls apart into independent blocks: each block
// becomes a model of its own in the same environment, is solved alone, and the block solutions
// are put together into the solution of the given model.
#ifndef MIP_BLOCK_DECOMPOSITION_H
#define MIP_BLOCK_DECOMPOSITION_H

struct SolverModel;

// The integer solve the blocks are handed to (the exported entry's, or a test's).
using BlockMipSolve = int (*)(SolverModel *model, int *status);

// Runs the route ZK_IPARAM_DECOMPOSITION_TYPE names: 2 the block-by-block solve below; every
// other type (3, blocks joined by linking columns, included: it has no result to hand back)
// does nothing. *solved is 1 when the route returned 0 and left a MIP status other than 12, and
// the caller then takes the model as solved; otherwise it goes on with the ordinary search.
int bnbsolve_try_decomposition(SolverModel *model, BlockMipSolve solve, int *solved);

// Total decomposition (type 2). A model with quadratic, conic or nonlinear parts, with one block
// only, or with columns in no block is left to the ordinary search (0, status unchanged).
// Returns 0, 2010, 2040 (type not 2), 2009 (entries in the linking rows), 2001, or the code of
// a model query, a block load or a block solve (2017 and 2023 only before the last block).
int bnbdec_solve_total(SolverModel *model, int type, BlockMipSolve solve);

// Loads block `block` of the model's stored block structure into the empty `block_model`: the
// block's columns (with the linking columns of block 0 when keep_linking is 1) in the model's
// column order with costs, bounds, types, priorities and start point, and the block's rows in
// the order the columns first meet them. The block model's structure record maps back: its
// col_block holds the model's column of each column (the one's complement for a linking
// column), its row_block the model's row of each row. Returns 0, 2010, 2009 (no structure;
// quadratic, conic or nonlinear data), 2025 (block or keep_linking out of range), 2001, or the
// code of a load.
int bnbdec_load_block(SolverModel *model, SolverModel *block_model, int block, int keep_linking);

#endif
