// Consequences of a side of a probe of a 0/1 column k through the set packing rows that hold
// k's false literal (the literal the side makes 0: 1 - x_k on the up side, x_k on the down side).
// On the other side that literal is 1, so every other literal of such a row is 0 there: a 0/1
// column the side fixed with its literal in the row false takes the same value on both sides and
// is fixed for good (its snapshot bounds take the value and it is removed with its record). Set
// packing rows in which a column fixed for good has its literal true then fix, for good, their
// other columns that the side fixed with false literals, and so on.
//
// Orientation of a row for reading literals: class 15 -1; classes 3 and 6 +1 for a row whose sense
// is not negative, -1 otherwise. In a class-6 row an entry of magnitude 1 counts only against
// entries of magnitude above 1.5.
#ifndef PRESOLVE_MIP_PROBE_CLIQUES_H
#define PRESOLVE_MIP_PROBE_CLIQUES_H

#include "presolve/lp_presolve_context.h"
#include "presolve/mip_presolve_context.h"
#include "presolve/mip_probe_implication_rows.h"
#include "presolve/mip_probe_types.h"

// With the side's bounds in place; `cols` are the columns the side changed and `row_marks` a
// per-row scratch of zeros (zeros again on return). The snapshot arrays of `side` receive the
// fixings. Returns 0 nothing, 1 some column was fixed for good, 3 out of memory (a record could
// not be pushed; the fixings made stay).
int mipprobe_clique_consequences(MipPresolveContext *ctx, PresolveCounters *counters,
                                 const ProbeSideRows &side, const int *cols, int col_count,
                                 int *row_marks);

#endif
