// Cover row reductions of the MIP presolve (the pass logged "sg3"), over the cover rows of
// mippresolve/mip_gub_rows.h: inequalities that say that at least one of their literals is 1.
//
// For each short cover row p the cover rows that share its columns are compared with it:
// - a row with p's columns in which one literal is complemented resolves with p: with R the
//   literals they share, R + d >= 1 and R + (1 - d) >= 1 say R >= 1, which replaces both (with
//   R a single literal, that literal is fixed at 1);
// - a row that holds all of another's literals is implied by it and goes;
// - rows R + l_k >= 1 (k = 1..g-1) that share all of p's literals but one, d, go into p as
//   g R + d + l_1 + ... + l_(g-1) >= g (g times each literal of R), which holds for binaries
//   exactly when all those rows do; a row R + B >= 1 with b >= 2 literals new to them joins as
//   (g b + 1) R + b (d + l_1 + ...) + B >= g b + 1;
// - in the second sweep, when nothing else applied, a row R + l >= 1 and a row R + N >= 1 with
//   t >= 2 literals in N become the one row (t + 1) R + N + t l >= t + 1, which holds exactly
//   when both do.
// The rows written are class 2 rows in >= form; entries they gain take the slots of the rows
// deleted with them, and the pass rebuilds both copies when it changed something.
#ifndef PRESOLVE_MIP_COVER_ROWS_H
#define PRESOLVE_MIP_COVER_ROWS_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The tag of the fixings of resolved pairs on the stack's call-site trail.
constexpr int kCoverResolutionTag = 429;

// Cover rows with more entries than this are not compared.
constexpr int kCoverRowEntries = 20;

// The pass. The row classes must be current. Returns 2 when something changed, 0 when nothing
// did, -1 when the model is infeasible, 3 when a record or a rebuild found no room; changes made
// before a final result stay.
int mipgub_cover_row_pass(MipPresolveContext *ctx, PresolveStack *stack,
                          PresolveCounters *counters);

#endif
