// Two-term rows over one column pair: the rows of a column x that hold exactly two live terms,
// grouped by their other column y. Two such rows over the same pair are either parallel
// (relative to each row's largest coefficient), and then one is deleted, two opposite
// inequalities that meet become one equation, or the pair shows the model infeasible; or they
// are two inequalities of which one holds every point the other does once both columns are
// shifted to their finite lower bounds, and that one is deleted. Rows carry no postsolve
// records: the kept row holds every point the deleted one did.
#ifndef PRESOLVE_MIP_TWO_TERM_ROWS_H
#define PRESOLVE_MIP_TWO_TERM_ROWS_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"

// The pairs of two-term rows of column x. `work` (len ints) holds the list of (row, other column)
// pairs; without `marks` its first col_count entries are the per-column counters and the list
// follows them. `row_pos` (optional, one int per row) lets the routine walk y's column instead
// of the list when that is shorter; `marks` (optional, one int per column) holds the counters.
// Every counter and position touched is zero again on return. Nothing happens when x has fewer
// than two active rows or len is below col_count + 1000. Returns 1 when a row was deleted or
// made an equation, 0 when nothing changed, and the complement ~r of a row when two rows admit
// no common point (the model is infeasible).
int mipdup_duplicate_doubleton_rows(MipPresolveContext *ctx, int x,
                                    const MipPresolveTolerances *settings,
                                    PresolveCounters *counters, int *work, int len, int *row_pos,
                                    int *marks);

// The context hook `merge_doubleton_rows` over the routine above (the bound outputs are unread):
// 1 changed, 0 nothing, -1 infeasible.
int mipdup_merge_doubleton_rows(MipPresolveContext *ctx, PresolveStack *stack,
                                const MipPresolveTolerances *settings, PresolveCounters *counters,
                                int x, double *lower_out, double *upper_out, int *work,
                                int work_length);

#endif
