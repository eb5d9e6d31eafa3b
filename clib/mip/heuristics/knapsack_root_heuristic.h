// The knapsack root heuristic of a pure 0-1 model whose rows hold every column: each such row,
// solved on its own as a 0-1 knapsack, bounds the objective from below, and the rows' solutions
// together suggest a first incumbent.
//
// The rows are the first ctx->branch.special_rows_pack_first entries of
// ctx->branch.special_rows (the row-structure scan's full-integer rows). It runs only at the
// root of a linear model whose columns are all binaries, at most 1000 of them, while no
// incumbent and no cutoff exist.
//  - An equality row of class 1 or 2: the least objective over the 0-1 points that satisfy the
//    row on the side its weights fill (the row read as <= when some weight is positive, else as
//    >=) is a relaxation of the model, so its optimum raises the best bound. It is never a
//    cutoff: every point of the model lies at or above it, and a cutoff there would prune them.
//  - While primal heuristics are on (heu_level above 0), when every row of the model is listed
//    and of class 1 or 2 and every open column is locked in one direction only by the rows, each
//    row is solved as an inequality and the counts of the columns at 1 build a point: a column
//    that only down-locks (raising it never hurts a row) takes 1 when some row's solution took
//    it, any other when every row's did. A point that satisfies the rows is improved by flipping
//    columns in the order count descending, then score ascending, wherever no row becomes
//    violated, and offered as the incumbent (bandb_new_incumbent checks it again).
#ifndef MIP_KNAPSACK_ROOT_HEURISTIC_H
#define MIP_KNAPSACK_ROOT_HEURISTIC_H

struct MipBnbContext;

// Largest model the heuristic takes.
constexpr int kKnapsackRootMaxColumns = 1000;

// Runs the heuristic. *unused is set to 0. Returns 0, the knapsack solver's 2017 or 2023 (which
// ends the row loop), or the error of the bound publication or of the incumbent offer. Work
// arrays that cannot be had skip the heuristic (0).
int bandb_knapsack_root_heuristic(MipBnbContext *ctx, int *unused);

#endif
