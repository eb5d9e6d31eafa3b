// The pair reductions of the MIP presolve from the conflict graph (the pass logged "sgc"). For
// every binary column x with edges in the graph, what the graph says about x and each binary
// neighbour y (which literals of y each value of x forbids) is compared with the rows that hold
// both columns, and turned into fixed columns, relations y = x or y = 1 - x (substituted out at
// the end of the pass), rows reduced to the two-literal clause of x and y, dropped or tightened
// coefficients, fixings forced by clique rows and clique rows extended by the literal of x.
//
// Every reduction is valid for the model the graph describes: a row is only replaced by one that
// agrees with it on every point the graph's edges allow, and that is at least as strong, so the
// edges stay valid too. An edge that a clique row of the model states itself is taken out of the
// graph. Fixings push their records; relations are substituted by mipeli_substitute_columns.
//
// Relation flags of a neighbour y, one bit per edge between a literal of x and one of y:
// 2 x = 1 with y = 1 (x + y <= 1), 4 x = 1 with y = 0 (x <= y), 8 x = 0 with y = 1 (y <= x),
// 16 x = 0 with y = 0 (x + y >= 1).
#ifndef MIP_PAIR_REDUCTIONS_H
#define MIP_PAIR_REDUCTIONS_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

constexpr int kPairEdgeBoth = 2;     // x = 1 with y = 1
constexpr int kPairEdgeImplies = 4;  // x = 1 with y = 0
constexpr int kPairEdgeImplied = 8;  // x = 0 with y = 1
constexpr int kPairEdgeEither = 16;  // x = 0 with y = 0

// The presolve level bit of the pass (off by default: on the public MIPLIB files, once the
// presolve's graph held the probing edges, bell5 took 15323 nodes instead of 6423 and lseu 5623
// instead of 3785 for the same optima, the sub-MIPs' presolves acting on it as well).
constexpr int kMipLevelGraphPairs = 0x20000000;

// Relations derived in one call beyond this many are not substituted.
constexpr int kPairRelationLimit = 250;

// Tags of the fixings on the stack's call-site trail.
constexpr int kPairFixingTag = 430;
constexpr int kCliqueWithoutXTag = 431;
constexpr int kImplicationFixingTag = 432;

// The pass. With `refresh`, mipgub_refresh_lp_data runs first. Returns 0 nothing changed, 1
// something changed, -1 the model is infeasible, 3 out of memory (a record or a copy found no
// room); changes made before a final result stay.
int mipgub_pair_reductions(MipPresolveContext *ctx, PresolveStack *stack,
                           const MipPresolveTolerances *settings, PresolveCounters *counters,
                           int refresh);

// Leaves only x and y of row `row`: every other live entry is taken at the value that makes its
// literal (sign = orientation times coefficient) false, which moves into the right-hand side, and
// becomes 0 in both copies; the row's activity data are recomputed. Returns the row's stored
// length.
int mipgub_reduce_row_to_pair(MipPresolveContext *ctx, PresolveCounters *counters, int row, int x,
                              int y, int orientation);

// Sets the first nonzero entry of `column` in the row-wise copy of `row` to `value` and flags the
// row stale; a value of 0 takes the entry out (term and nonzero counts, the column's active
// rows). Nothing happens when the row holds no such entry. The column-wise entry is the caller's.
void mipgub_set_row_coefficient(int column, int row, MipPresolveContext *ctx,
                                PresolveCounters *counters, double value);

// Turns `row` into a x + c y <= r of class 3 in both copies: every other live entry goes, the
// row's activity data are recomputed.
void mipgub_rewrite_pair_row(MipPresolveContext *ctx, PresolveCounters *counters, int row, int x,
                             int y, double a, double c, double r);

#endif
