// Parallel columns switched by binaries, in the "sob" pass of the MIP presolve (level bit
// 0x4000000, off by default). A switch row holds a continuous column x and a binary y that has
// no other row: x <= U y, or x <= U (1 - y), x's lower bound 0 and its upper bound u at most U,
// so that x may leave 0 only while its switch literal (y, or 1 - y) is on. Continuous columns
// with exactly one switch row that are parallel over all their other rows (the same rows, each
// coefficient r times the first column's, r > 0), cost r times less, have the same switch cost
// per literal and the same bound u / r, act only through their sum X = x_1 + x_2 / r_2 + ...
// and the number Y of switch literals on: three or more of them become the first column, of
// upper bound k u, whose switch, now an integer in [0, k] counting the literals on, meets
// X <= u Y. The merge record (kind 14) lets the postsolve hand X out to the columns in turn,
// each with its literal on, within their bounds. Before the merge, a switched column parallel
// to a continuous column without a switch (the same rows, coefficients r > 0 times its own) is
// fixed by cost dominance: at 0 when it costs more per unit moved and the other column's upper
// bound does not bind; at its upper bound u when it costs d less per unit, the other column's
// lower bound does not bind and its switch literal costs at most u d / r (moving onto it from 0
// turns the literal on, so a cheaper column alone does not justify it). Two switched members a
// and b of one pattern, both able to leave 0, b's bound taking all of a, get the conflict-graph
// edge "not (a's literal on and b's off)" when moving a onto b and swapping the literals lowers
// the objective at every value of a (b's literal costs less than a's by more than a's cheaper
// unit cost, if it is cheaper, can make up): no optimal point is then cut off.
#ifndef PRESOLVE_MIP_SWITCHED_PARALLEL_COLUMNS_H
#define PRESOLVE_MIP_SWITCHED_PARALLEL_COLUMNS_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The pass runs only with more switch rows than this.
constexpr int kSwitchRowsNeeded = 10;
// The fewest columns merged into one.
constexpr int kSwitchedMergeSize = 3;

// The pass over every switch row. `settings` null: the defaults. Returns 0 nothing changed, 1
// columns were fixed or merged or edges added, 3 out of memory.
int mipdup_pass_switched_columns(MipPresolveContext *ctx, PresolveStack *stack,
                                 const MipPresolveTolerances *settings, PresolveCounters *counters);

#endif
