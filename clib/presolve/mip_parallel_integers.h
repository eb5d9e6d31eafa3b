// The integer side of the duplicate-column pass: dominance among integer columns of one
// pattern (over set packing rows and pairwise) and the merge of parallel integer columns.
//
// Stand-ins until those reductions are built: they keep every integer column as it is, so the
// pass treats only the continuous members of its groups.
#ifndef PRESOLVE_MIP_PARALLEL_INTEGERS_H
#define PRESOLVE_MIP_PARALLEL_INTEGERS_H

#include "presolve/lp_presolve_context.h"
#include "presolve/mip_parallel_groups.h"
#include "presolve/mip_presolve_context.h"

// Fixes integer columns of one pattern (`*count` of them in `list`) that a parallel partner
// dominates over set packing rows, dropping them from the list. Stand-in: returns 0.
int mipdup_setpack_dominated_columns(MipPresolveContext *ctx, PresolveStack *stack,
                                     const MipPresolveTolerances *settings,
                                     PresolveCounters *counters, int *count, int *list);

// Merges or fixes parallel integer columns of one pattern (n of them in `list`, `room` int space
// after it); `prior_calls` counts the earlier calls of the pass. Stand-in: returns 0.
int mipdup_merge_integer_columns(MipPresolveContext *ctx, PresolveStack *stack,
                                 const MipPresolveTolerances *settings, PresolveCounters *counters,
                                 int n, int *list, int *room, int prior_calls,
                                 const MipDuplicateWork &work);

#endif
