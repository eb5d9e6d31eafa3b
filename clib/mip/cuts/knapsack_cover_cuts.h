// Knapsack cover cuts from one row: the row is relaxed to a 0/1 knapsack over its binary columns,
// a cover of least cost at the current point is looked for (greedy, or the knapsack routine of
// knapsack_solver.h when few items are left), and the cover becomes a lifted extended cover
// inequality (knapsack_cover_lifting.h), a weight inequality or a (1,2)-configuration
// inequality (knapsack_cover_variants.h). The inequality goes to the caller's CutCandidate
// through cutgen_check_cut with the tag "COV"; the record's owner adds the best candidate.
#ifndef MIP_KNAPSACK_COVER_CUTS_H
#define MIP_KNAPSACK_COVER_CUTS_H

#include "mip/cuts/knapsack_cover_items.h"
#include "mip/small_solvers/knapsack_solver.h"

struct CutCandidate;
struct MipBnbContext;
struct SeparationWorkspace;

// Separates the row sum coefs[k] v_idx[k] <= rhs (sense >= 0) or >= rhs (sense < 0) of n entries
// at the point x within the workspace's bounds. An index below the column count names a column;
// n_cols + i the slack of model row i, n_cols + m + k that of pool cut k, both as the raw slack
// of their row (in [0, width] for a <= row or an equation, in [-width, 0] for a >= row). Columns
// that are not binary, fixed columns and slacks are moved into the right-hand side at the bound
// that keeps the knapsack a relaxation; a bound beyond 1e28 (a lower bound) or 1e8 (an upper
// bound or a slack width) where one is needed gives no cut.
//  - scratch: the round's buffer (a row of n entries needs 4n + 2(n + 100) ints and
//    9n + 3(n + 100) doubles plus the knapsack routine's 2n + 100 of each; less gives no cut).
//  - delta: the cut tolerance (cuts.cut_small_tol); min_violation: the least violation offered.
//  - source_row: the model row the entries come from, or -1 (the packing-row improvement passes
//    it by).
//  - solve: the knapsack routine.
//  - direct: null, or the way straight to the pool that every cover inequality then takes
//    (the record sees none of them).
// Returns 0, or the nonzero return code of a knapsack solve (2001, 2017, 2023 ...), which ends
// the work on the row; any other failure of the solve gives no cut and 0.
int cutgen_knapsack_cover_cuts(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x, int n,
                               int sense, double rhs, const int *idx, const double *coefs,
                               CutWorkBuffer *scratch, double delta, double min_violation,
                               CutCandidate *rec, int source_row,
                               CoverKnapsackSolve solve = knapsolve_knapsack,
                               const CoverDirectAdd *direct = nullptr);

// The least-cost cover search over the fractional items [0, items.front) of s for the target v:
// a set of weight at least v of least total cost t. Items the search proves useless are set
// aside (knapsack_set_aside). Sets in_cover of the items found and *cost, *status (-1 none, -2 a
// single item, -3 the only item left, -4 greedy, 3 rounded, 1 solved by the knapsack routine)
// and *solve_rc (the knapsack routine's return code, 0 when it was not called). Returns 0 when a
// cover was found, else nonzero.
int cutgen_find_cover(MipBnbContext *ctx, KnapsackScratch *s, const KnapsackTolerances &tol,
                      double target, double *cost, int *status, int *solve_rc);

#endif
