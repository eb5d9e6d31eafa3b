// The bound tightening pass of the MIP presolve: integer columns take the rounded bounds their
// rows imply, continuous columns whose implied bounds meet are fixed, and a continuous column tied
// to a binary or an integer column by one of its rows takes its implied bounds (the other
// continuous columns keep theirs: a looser bound costs the search nothing there, while an implied
// one can only repeat a row). Columns whose bounds meet are removed and the rows they leave go
// through the row step after a column change. The rounds repeat while the integer bounds or a
// continuous upper bound move, at most 11 times; then, when they changed something or other
// passes did since the last call, the dual bound pass (mippresolve/mip_dual_bounds.h) runs up to
// three times, in alternating column order, while it finds something. Under a cutoff the integer
// bounds also come from the objective row c.x + constant <= cutoff (>= when maximising), read over
// the presolve's current costs.
//
// Result codes follow mippresolve/mip_removal.h.
#ifndef PRESOLVE_MIP_BOUND_TIGHTENING_H
#define PRESOLVE_MIP_BOUND_TIGHTENING_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

struct MipBoundTighteningRequest {
  // The scratch of the row step and of the reductions it calls: at least twice the column count.
  int *work = nullptr;
  int work_length = 0;
  // Other passes took something out since the last call: the dual bound pass runs after the
  // rounds even when they moved nothing.
  int cleanup_pending = 1;
  // Set when, in the last round, a continuous column without a tie to an integer had an implied
  // bound tighter than its own by more than the feasibility tolerance (not applied). May be null.
  int *tightening_left = nullptr;
  // Non-zero: only solutions whose objective (the model's sense) is no worse than `cutoff` are
  // wanted, and the integer bounds may cut off the others.
  int use_cutoff = 0;
  double cutoff = 0;
};

// Returns 0 nothing changed, 1 bounds moved, columns went or the dual bound pass changed
// something, -1 infeasible, 3 out of memory, or a final result of the row step or of the dual
// bound pass.
int mippre_tighten_bounds(MipPresolveContext *ctx, PresolveStack *stack,
                          const MipPresolveTolerances *settings, PresolveCounters *counters,
                          const MipBoundTighteningRequest &request);

#endif
