// Bound tightening of the global bounds at the root, after root relaxation solves: the passes
// run in a fixed order on working copies of the bounds (first the continuous columns' bounds
// from the root's reduced costs, node_fixing.h) and repeat while they make progress: activity
// tightening of the continuous columns (the objective between the best bound and the
// cutoff counts as a row), each call followed by the bounds from the rows of quadratic blocks
// that are sums of squares (cone_row_tightening.h), the row test with the redundant-row marks,
// the integer bound tightening pass (which also runs its dual section), when the integer pass
// finds nothing the bounds from rows over switched columns of one set-packing row
// (pack_link_tightening.h) and, when those find nothing, the root's dual reductions, the rounding
// of the bounds of continuous columns that keep integral values (into the working model at once),
// and in the first turn, with an incumbent, the cutoff bounds on columns that drive several
// objective columns (cutoff_pair_tightening.h); then, on a working model that is not the caller's
// own, the coefficient tightening (coefficient_tightening.h). The result is then written back:
// integer bounds and fixed continuous columns into the working model and the global bounds, a clear
// tightening of a continuous bound into the global bounds only (the relaxation keeps its bound,
// which is only weaker), a smaller one undone in the row data; then every inequality row's
// largest slack and the cut pool's slack bounds.
//
// Bit 0x2 of settings.prelevel_tree enables it, bit 0x8 the coefficient tightening, bit 0x20 the
// dual reductions (of the integer pass and the root's own), which are left out while independent
// blocks hold stored parts; the search runs it only while settings.root_tightening is on.
#ifndef MIP_ROOT_TIGHTENING_H
#define MIP_ROOT_TIGHTENING_H

#include "mip/propagation/propagator_family.h"

struct MipBnbContext;

// One run at the root (no node current). A model with nonlinear terms takes part when it is
// convex and those terms are quadratic terms or cones (its objective then gives only the cutoff
// side, and the dual reductions are left out); one with general nonlinear functions is left
// alone. Returns -1 when the root is proved infeasible (the write-back still runs), 1 when a
// bound changed that the relaxation must take into account, 0 otherwise; *error receives 2001
// when memory runs out and 2015 when the working model refuses a change (the run then stops
// with 0), else 0.
int bandb_root_tighten_bounds(MipBnbContext *ctx, int *error);

// The same as a member of the propagator family, with call.error (a run that changed bounds
// counts as one change).
int bandb_root_tighten_bounds_run(const MipView &view, PropagatorCall &call);

#endif
