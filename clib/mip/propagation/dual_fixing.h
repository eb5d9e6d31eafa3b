// Dual fixing of a column: when raising (lowering) the column can only violate rows, or none,
// and the objective prefers it small (large), some optimal solution has it at its lower (upper)
// bound. Rows marked redundant (they can never be violated within the current bounds) do not
// count. A column without objective takes its direction from its first row, and is left alone
// when the literal its fixing would make true has an edge in the conflict graph, so that two
// such fixings never contradict an implication between them. Columns of nonlinear rows, and
// columns whose rows are held as equalities or are quadratic, are never fixed.
#ifndef MIP_DUAL_FIXING_H
#define MIP_DUAL_FIXING_H

#include "mip/context/bnb_context.h"
#include "mipdata/conflict_graph.h"

// +1 when column x may be fixed at its lower bound, -1 at its upper bound, 0 when no fixing
// follows. redundant_rows (may be null): per row, above 0 for a row that can never be violated.
int bandb_dual_fix_direction(const MipBnbContext *ctx, int x, const int *redundant_rows,
                             const ConflictGraph *graph);

#endif
