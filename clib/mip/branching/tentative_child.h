// What the tentative solves of the branching step share (a fixing set judged as a whole, the
// rounds of a row dive): the working model's relaxation solved under a child's deadline with the
// cutoff, the solution read and judged, an integral trusted point offered as a new incumbent,
// and the verdict codes of the child evaluators (strong_child_eval.h) for every way the solve can
// end.
#ifndef MIP_TENTATIVE_CHILD_H
#define MIP_TENTATIVE_CHILD_H

#include <vector>

#include "mip/context/branch_state.h"

struct MipBnbContext;

// Sizes the scratch. Returns 0 or 2001.
int node_tentative_size_scratch(const MipBnbContext *ctx, TentativeScratch *s);

// The working model's relaxation solved with the cutoff, no iteration allowance and `deadline`
// (node_child_deadline). With `confirm`, an infeasible verdict is solved once more by the primal
// simplex method, which ends with the basis whose infeasibilities prove the verdict. Returns the
// relaxation status.
int node_tentative_solve(MipBnbContext *ctx, double deadline, int confirm, TentativeScratch *s);

// The rounding heuristic on the point x (objective `objective`, model sense) of a tentative solve
// whose integer columns are not all integral or whose rows are not held within the feasibility
// tolerance, while the search rounds its relaxations (bnbround_wanted): over its fractional
// integer columns, listed into frac_list (room for every integer position). Returns 0 or the
// incumbent update's error.
int node_round_trial_point(MipBnbContext *ctx, const double *x, double objective, int *frac_list);

// The verdict of a tentative solve that ended with `status`: for a solution (1, 2, 50) the point
// is read into s->x, its objective (model sense) into *child_obj and its fractional count into
// *frac_count; an integral point within the feasibility tolerance is offered as a new incumbent
// (verdict 1), any other point is rounded (node_round_trial_point). Otherwise 3 and 10 give -1, 4 and 20 -2, 2001 -3 (err), 2016 and 2023 0 (err),
// 2017 -4 when the deadline lay before the solve's time limit, else -3. An error of the incumbent
// update goes to *err.
int node_tentative_verdict(MipBnbContext *ctx, int status, int before_limit, double *child_obj,
                           int *frac_count, int *err, TentativeScratch *s);

// The integer bounds propagated through the rows from the changes of seed column `seed` (-1:
// every integer column) against the bounds prev_lower / prev_upper (by integer position) that
// held before them. Only the integer arrays and the activity sums change. Returns 1 when bounds
// moved, 0 when nothing did (or the model has no row data for it), -1 when a row cannot hold.
int node_tentative_propagate(MipBnbContext *ctx, int seed, const int *prev_lower,
                             const int *prev_upper);

// The integer bounds in s->cur_lower / s->cur_upper written into the integer arrays, the
// activity sums and the working model. Returns 0 or 2015.
int node_tentative_apply(MipBnbContext *ctx, TentativeScratch *s);

// The node's bounds (s->save_lower / s->save_upper) written back the same way; the current
// copies follow. Returns 0 or 2015.
int node_tentative_restore(MipBnbContext *ctx, TentativeScratch *s);

#endif
