// Consequences of a side of a probe of a 0/1 column k through the set packing rows that hold
// k's false literal (the literal the side makes 0: 1 - x_k on the up side, x_k on the down side).
// On the other side that literal is 1, so every other literal of such a row is 0 there: a 0/1
// column the side fixed with its literal in the row false takes the same value on both sides and
// is fixed for good (its snapshot bounds take the value and it is removed with its record). Set
// packing rows in which a column fixed for good has its literal true then fix, for good, their
// other columns that the side fixed with false literals, and so on. Then the free columns of those
// rows strengthen their other rows by implication (mippresolve/mip_probe_clique_strengthening.h).
//
// Orientation of a row for reading literals: class 15 -1; classes 3 and 6 +1 for a row whose sense
// is not negative, -1 otherwise. In a class-6 row an entry of magnitude 1 counts only against
// entries of magnitude above 1.5.
#ifndef PRESOLVE_MIP_PROBE_CLIQUES_H
#define PRESOLVE_MIP_PROBE_CLIQUES_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_probe_implication_rows.h"
#include "mippresolve/mip_probe_types.h"
#include "presolve/lp_presolve_context.h"

// The side's changed columns, the scratch of the step and what it reports besides its result.
struct ProbeCliqueCall {
  const int *cols = nullptr;  // the columns the side changed
  int col_count = 0;
  int *row_marks = nullptr;  // per row, zeros on entry and on return
  int *col_marks = nullptr;  // per column, the same
  int list_capacity = 0;     // the free columns the strengthening may look at
  int *request_flags = nullptr;
  int fixed = 0;          // out: some column was fixed for good
  int entries_moved = 0;  // out: an entry left a row or k joined one
};

// With the side's bounds in place. The snapshot arrays of `side` receive the fixings. Returns 0
// nothing, 1 some column was fixed for good, 2 some coefficient was strengthened (columns may
// have been fixed too), 3 out of memory (a record could not be pushed; the fixings made stay).
int mipprobe_clique_consequences(MipPresolveContext *ctx, MipProbeState *state,
                                 const MipPresolveTolerances &tol, PresolveCounters *counters,
                                 const ProbeSideRows &side, ProbeCliqueCall *call);

#endif
