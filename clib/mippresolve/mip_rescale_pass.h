// The rescaling of the MIP presolve's first call, before the other reductions: continuous
// columns with a large lower bound are shifted to start at zero (or scaled by that bound when the
// shift would leave large coefficients times bounds), rows whose coefficients are all tiny are
// multiplied by a power of two, and coefficients too small to matter over their column's range
// are dropped. The column transformations are recorded (they change what the postsolve gives
// back); a scaled row or a dropped coefficient needs no record, as the columns' values keep
// their meaning.
#ifndef PRESOLVE_MIP_RESCALE_PASS_H
#define PRESOLVE_MIP_RESCALE_PASS_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// Returns 0 nothing changed, 1 columns transformed or rows scaled, 2 coefficients were dropped
// as well, 3 out of memory (the transformations and scalings made before stay). `settings` null:
// the defaults.
int mippre_rescale_pass(MipPresolveContext *ctx, PresolveStack *stack,
                        const MipPresolveTolerances *settings, PresolveCounters *counters);

#endif
