// Dominance among integer columns of one sparsity pattern, found by the duplicate-column pass:
// a column is fixed where a partner in the same rows can always take its place at no higher
// cost. Three rules: over set packing and covering rows (the pattern's columns appear there as
// literals of one orientation), over the covering rows of a proportional subgroup (the costlier
// members go to their lower literal), and for one pair (binaries in packing rows, or general
// integers whose joint range a knapsack-like row cannot hold).
//
// Each rule fixes a column through its integer and double bounds and removes it without
// propagation. The fixings are cost-based: they keep one optimum, not every one; a run that asks
// for further solutions solves again with the exclusion rows, whose presolve sees them.
#ifndef PRESOLVE_MIP_INTEGER_DOMINANCE_H
#define PRESOLVE_MIP_INTEGER_DOMINANCE_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"

// Fixes integer column j at its lower (at_lower) or upper integer bound and removes it without
// propagation, a move that a dominating partner argues for (declared as a dual move). 1, or 0
// when the bound is infinite or the stack cannot grow (*no_memory set).
int mipdup_fix_integer_column(MipPresolveContext *ctx, PresolveStack *stack,
                              PresolveCounters *counters, int j, bool at_lower, bool *no_memory);

// The set packing rule on the `*count` integer columns of one pattern in `list`: every row of
// the pattern is a packing or covering row (classes 3, 4, 15, 22); of two binaries that appear
// as literals of one orientation in all of them, the costlier literal goes to 0 (kept when only
// inequality covering rows hold them and that literal has a negative cost). Stops after the first
// column that fixed anything. Returns 0, 1 (columns fixed; the list keeps the live ones and
// *count their number) or 3 out of memory.
int mipdup_setpack_dominated_columns(MipPresolveContext *ctx, PresolveStack *stack,
                                     const MipPresolveTolerances *settings,
                                     PresolveCounters *counters, int *count, int *list);

// The costlier members of a proportional subgroup (`*count` columns in `list`, the head first)
// whose head has covering rows (classes 4, 22) and no equality: the members whose covering
// literals and other rows all point one way are listed (as they are or complemented), and every
// listed member but the cheapest whose literal has a cost of 0 or more goes to its lower literal.
// Returns 0, 1 (the list keeps the live members, *count their number) or 3.
int mipdup_fix_costlier_columns(MipPresolveContext *ctx, PresolveStack *stack,
                                const MipPresolveTolerances *settings, PresolveCounters *counters,
                                int *count, int *list);

// The pairwise rule for integer columns g and t of one pattern: a binary pair where one uses at
// least as much of every row and costs at least as much, and a packing row keeps both literals
// from 1; or a general pair (finite bounds) whose joint range a row cannot hold, where the
// dominated column keeps only the units the row leaves once its partner took its fill. Returns 0
// (nothing fixed; a cut bound sets *changed), 1 (a column was fixed and removed, *changed set) or
// 3 out of memory.
int mipdup_dominate_integer_pair(int g, int t, MipPresolveContext *ctx, PresolveStack *stack,
                                 const MipPresolveTolerances *settings, PresolveCounters *counters,
                                 int *changed);

#endif
