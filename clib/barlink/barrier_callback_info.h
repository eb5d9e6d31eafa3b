// What the barrier route tells a progress callback about the solve it is running.
#ifndef BARLINK_BARRIER_CALLBACK_INFO_H
#define BARLINK_BARRIER_CALLBACK_INFO_H

struct SolverModel;

// The current value of `item` (ZK_DINFO_POBJ, ZK_DINFO_DOBJ, ZK_DINFO_PINFEAS,
// ZK_DINFO_DINFEAS, ZK_IINFO_BAR_ITER, or ZK_IINFO_SIM_ITER for its simplex phase) of the
// barrier solve running on `model`, reported at `location` 2 or 3. Returns 0, or 2009 when no
// barrier solve runs on the model.
int barlink_get_callback_info(SolverModel *model, int location, int item, double *result);

#endif
