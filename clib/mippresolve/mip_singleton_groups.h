// Columns whose only active row is one and the same row are parallel by construction: each is a
// single coefficient there. The row pass hands the unfixed single-row columns of a row to
// mipdup_singleton_column_groups (through the context's group merge), which merges integer pairs
// of ratio +-1 and equal cost and fixes dominated ones, and merges continuous columns of equal
// cost per unit of coefficient (eliminating a merged column whose bounds its equation implies),
// pushes continuous columns to the bound their cost prefers while the row can still be met
// whatever its other terms do, and fixes dominated continuous columns.
//
// The fixings are cost-based: they keep one optimum, not every one; a run that asks for further
// solutions solves again with the exclusion rows, whose presolve sees them. A dominated column
// whose target bound is infinite only shows that the model is unbounded if it is feasible: it is
// left alone, so that the verdict is the search's.
#ifndef PRESOLVE_MIP_SINGLETON_GROUPS_H
#define PRESOLVE_MIP_SINGLETON_GROUPS_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_merged_columns.h"
#include "presolve/lp_presolve_context.h"

// The n columns of `list` (rearranged: the integer ones first) that sit in one row: those with
// exactly one active row and no nonlinear part are treated, the integer ones by
// mipdup_merge_singleton_integers, the continuous ones by mipdup_merge_singleton_continuous with
// the `capacity` sort records of `records` (null and 0: the continuous columns are left). Returns
// 0, 1 something changed, 2 a merged column was eliminated through its equation (the row is
// deleted), or 3 out of memory.
int mipdup_singleton_column_groups(MipPresolveContext *ctx, PresolveStack *stack,
                                   const MipPresolveTolerances *settings,
                                   PresolveCounters *counters, int n, int *list, ColumnKey *records,
                                   int capacity);

// The same through the context's group merge: the sort records are its own.
int mipdup_merge_singleton_groups(MipPresolveContext *ctx, PresolveStack *stack,
                                  const MipPresolveTolerances *settings, PresolveCounters *counters,
                                  int count, int *list);

// The n integer single-row columns of one row (`list`; a fixed column moves to its end): pairs
// of coefficient ratio +-1 and equal cost merge (not two of range 1), and of a pair of ratio +-1
// the one a partner can replace at a lower cost is fixed where the row implies the bound the
// partner would need. Returns 0, 1 or 3.
int mipdup_merge_singleton_integers(MipPresolveContext *ctx, PresolveStack *stack,
                                    const MipPresolveTolerances *settings,
                                    PresolveCounters *counters, int n, int *list);

// The n continuous single-row columns of one row (`list`), sorted into `records` (at least n of
// `capacity`, else nothing is done): merges of equal cost per unit, the one-row dual fixing and
// the dominance fixings. Returns 0, 1, 2 (a merged column was eliminated through its equation)
// or 3.
int mipdup_merge_singleton_continuous(MipPresolveContext *ctx, PresolveStack *stack,
                                      const MipPresolveTolerances *settings,
                                      PresolveCounters *counters, int n, const int *list,
                                      ColumnKey *records, int capacity);

// The one-row dual fixing over the n sorted records of continuous single-row columns of one
// inequality row: from the cheapest per unit of the row on (never the last), each column with a
// key of 0 or less goes to the bound its cost prefers while the row still holds with every other
// term at its worst; when the group alone already leaves no such room, the row's other continuous
// columns get the bounds it implies and the fixing is tried once more. Returns 0, 1 a column
// was fixed and removed, or 3.
int mipdup_singleton_dual_fix(MipPresolveContext *ctx, PresolveStack *stack,
                              const MipPresolveTolerances *settings, PresolveCounters *counters,
                              int n, const ColumnKey *records);

#endif
