// The integer side of the duplicate-column pass: the integer members of one pattern group split
// into proportional subgroups, whose members dominated over covering rows, by a parallel partner
// or by a pairwise rule are fixed (mippresolve/mip_integer_dominance.h), whose unit parts have their
// bound range shifted in whole steps (mippresolve/mip_parallel_groups.h), and whose members of ratio
// +-1 and equal cost are merged into one integer column (a kind-8 record with the integer mark).
//
// Two binaries merge only among more than ten alike: a merged column of range 2 is no longer a
// binary, which costs the cuts and the conflict graph more than the one column saves.
#ifndef PRESOLVE_MIP_PARALLEL_INTEGERS_H
#define PRESOLVE_MIP_PARALLEL_INTEGERS_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_integer_dominance.h"
#include "mippresolve/mip_parallel_groups.h"
#include "presolve/lp_presolve_context.h"

// Merges or fixes parallel integer columns of one pattern (n of them in `list`, rearranged;
// `room` n ints, the member list of the current subgroup); `prior_calls` counts the earlier calls
// of the pass (the pairwise rule runs only in the first). Returns 0, 1 something changed, or 3
// out of memory.
int mipdup_merge_integer_columns(MipPresolveContext *ctx, PresolveStack *stack,
                                 const MipPresolveTolerances *settings, PresolveCounters *counters,
                                 int n, int *list, int *room, int prior_calls,
                                 const MipDuplicateWork &work);

// Integer column g (coefficients and cost f times t's, f = +-1) merged into integer column t,
// which carries y = x_t + f x_g within whole bounds from now on: the record, the counters, the
// integer list (t leaves the binaries when its range grows, its rows then become class 9 unless
// 10, 16 or 24) and the sums of g's rows follow. 1, or 0 when the record could not be pushed
// (nothing changed).
int mipdup_merge_integer_pair(MipPresolveContext *ctx, PresolveStack *stack,
                              PresolveCounters *counters, int g, int t, double f);

#endif
