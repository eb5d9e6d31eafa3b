// Cones after the MIP presolve removed some of their members: a cone whose members are all
// removed is checked and dropped, an open head whose cone is otherwise settled gets the bound the
// removed members imply, a removed head at 0 fixes the tail at 0, and a cone left partly removed
// gets its removed heads and nonzero tail members back as columns of their own (fixed, without
// entries or cost), so that the reduced model can keep it.
//
// Cones of type 'Q': x_1 >= sqrt(x_2^2 + ... + x_k^2); type 'R': 2 x_1 x_2 >= x_3^2 + ... + x_k^2
// with x_1, x_2 >= 0. A removed member's value is its lower bound.
#ifndef PRESOLVE_MIP_CONE_BOUNDS_H
#define PRESOLVE_MIP_CONE_BOUNDS_H

#include <cstdint>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"

struct SolverModel;

// Visits the cones of `model` (the model the context was built from) in index order;
// cone_keep[c] becomes 0 (the reduced model keeps cone c) or -1 (it drops it). A cone whose data
// cannot be read is kept. An integer column's bound is rounded with `int_tol`. Returns 1 when the
// working model changed, 0 when not, -1 (kPassInfeasible) when a cone cannot hold, kPassNoMemory
// when a removal or the compaction failed.
int mippre_cone_bounds(MipPresolveContext *ctx, SolverModel *model, PresolveCounters *counters,
                       int32_t *cone_keep, double int_tol);

#endif
