// The integer solve of a model whose matrix falls apart into independent blocks: each block
// becomes a model of its own in the same environment, is solved alone, and the block solutions
// are put together into the solution of the given model.
#ifndef MIP_BLOCK_DECOMPOSITION_H
#define MIP_BLOCK_DECOMPOSITION_H

#include <string>

#include "zunka.h"

struct MipModelEdits;

// The integer solve the blocks are handed to (the exported entry's, or a test's).
using BlockMipSolve = int (*)(SolverModel *model, int *status);

// Runs the route ZK_IPARAM_DECOMPOSITION_TYPE names: 2 the block-by-block solve below, 3 the
// solve of the blocks joined by copies of their linking columns (linked_blocks.h); every other
// type does nothing. The blocks are solved with edits.solve_mip. *solved is 1 when the route
// returned 0 and left a MIP status other than 12, and the caller then takes the model as
// solved; otherwise it goes on with the ordinary search.
int bnbsolve_try_decomposition(SolverModel *model, const MipModelEdits &edits, int *solved);
// Whether the model's ZK_IPARAM_DECOMPOSITION_TYPE names one of the routes above.
bool bnbsolve_asks_decomposition(SolverModel *model);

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
// quadratic, conic or nonlinear data), 2025 (block or keep_linking out of range), 2015 (the
// gathered rows or columns differ from the structure's counts: found before the model changed),
// 2001, or the code of a load. The block model gets the model's title and its objective,
// right-hand-side, range and bound names, and its structure record's source_block is `block`.
int bnbdec_load_block(SolverModel *model, SolverModel *block_model, int block, int keep_linking);

// The loader of the linked route: the linking columns first (with keep_linking 1), then the
// block's own, each group in the model's order, and every row and column with the name it has
// in the model. Also 2009 when the model lacks row or column names or block 0 holds rows.
int bnbdec_load_block_named(SolverModel *model, SolverModel *block_model, int block,
                            int keep_linking);

// The given model's progress and log routines and parameter blocks on a model made from it, with
// the decomposition and the cutoff switched off there and the MIP time limit cut to what is left
// of the given model's since `start`. The made model solves a part of the given one in its place:
// its parent is the given model, whose handle the routines it calls get (routine_handle.h). It
// gets no MIP routine: its points are a block's, not points of the given model's columns.
void bnbdec_hand_over(SolverModel *model, SolverModel *block_model, const PackedTimeStamp &start);

// A line of the decomposition routes to the model's log callback, when `on` and one is set.
void bnbdec_log_line(SolverModel *model, bool on, const std::string &text);

// The closing lines of a decomposition route by the model's MIP status (`talk`: print level 1
// or more); a feasible point's infeasibility lines are written with any log callback.
void bnbdec_report(SolverModel *model, bool talk, int rc);

#endif
