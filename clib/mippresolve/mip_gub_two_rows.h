// Binaries in exactly two rows (steps of the dual fixing rounds of the GUB list pass,
// mippresolve/mip_gub_list_pass.h). Neither pushes a record of its own: the rows they change are
// replaced by rows that keep an optimum (the first) or the same points (the second).
//
// A row raises binary j when a * sense > 0 (raising j moves the row towards its limit) and lowers
// it otherwise; the cost of j is obj_sense * cost, lower is better.
#ifndef PRESOLVE_MIP_GUB_TWO_ROWS_H
#define PRESOLVE_MIP_GUB_TWO_ROWS_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// A binary in one raising and one lowering inequality (no equation) can move, at no loss, in
// the direction its cost favours until the row that blocks that move is tight, so that row may
// be an equation: with both rows GUB rows, the raising row for a cost <= 0 and the lowering row
// otherwise (the column's lock class becomes 6, locked both ways); with only the raising row a
// GUB row and a cost <= 0, that row, handed to the two-entry equation reduction when it has two
// columns, or kept as an equation when the other row is a short knapsack or a set row; with
// only the lowering row a GUB row of two columns and a cost >= 0, that row to the two-entry
// reduction. `work` (work_length ints) is handed to that reduction when it holds the column
// count. Returns 0 nothing changed, 1 changed, or a final result of the reduction.
int mipgub_two_row_equalities(MipPresolveContext *ctx, PresolveStack *stack,
                              const MipPresolveTolerances *settings, PresolveCounters *counters,
                              int *work, int work_length);

// A listed binary j whose rows are a GUB equation E of three columns and one other row O, whose
// other two columns lie in more than two rows each, leaves O: E is substituted into O (O becomes
// class 9 and stale), so that j stays in E alone, where it acts as E's slack. Fewer than two such
// candidates change nothing. Accepted columns are moved to the front of the list (a column may
// be listed twice). Returns the number of substitutions; a candidate whose new entries find no
// room is left as it is.
int mipgub_substitute_by_gub_equality(MipPresolveContext *ctx, PresolveCounters *counters,
                                      int count, int *list);

#endif
