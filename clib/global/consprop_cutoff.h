// The objective cutoff of one box of the global search: the box is narrowed by the cutoff that
// the incumbent sets on the objective and by the linear entries of the rows, sweep after sweep,
// in its own arrays. The coefficients come from the caller: the objective's coefficient of each
// variable and the coefficient of each entry of the relaxed model's column-wise matrix.
#ifndef GLOBAL_CONSPROP_CUTOFF_H
#define GLOBAL_CONSPROP_CUTOFF_H

#include "zunka.h"

struct SolverModel;
struct GopBoxList;

// `relax` is the relaxed model (its variable table receives the box at every sweep, its column
// bounds and point at the end), `parent` the model whose progress callback runs, `box` slot 0 of
// a holder over the first box->nvars variables of the table. `incumbent` holds sense times the
// best objective value (1e30 when none); sense 1 minimizes, -1 maximizes. Variables narrower than
// `min_width` are not tightened; `extended` also marks variables whose bounds moved
// significantly. At most 101 sweeps run. Returns 0 (with *infeasible 1 when the box holds no
// feasible point; the box then holds what the sweeps reached), 2001, 2023 when the user
// stopped, a code of gopbbman_snap_box_point, or 2010 without relax, box, incumbent or
// infeasible.
int consprop_objective_cutoff(SolverModel *relax, SolverModel *parent, GopBoxList *box,
                              const double *obj_coef, const double *entry_coef, double sense,
                              const double *incumbent, int *infeasible, double min_width,
                              PackedTimeStamp start, int extended);

#endif
