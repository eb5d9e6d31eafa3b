// The services of the search driver around the root: what a relaxation status means for the
// solve, the global best bound and its publication, the current bound and the time allowance of
// sub-steps, the preparation and the restore of the working model, the bounds that variable-bound
// rows let relax, and the root node loop that alternates preprocessing, re-solves and rounding.
//
// Every value in the internal minimising sense (s = lpdata.obj_sign) unless said otherwise.
#ifndef MIP_ROOT_BOOKKEEPING_H
#define MIP_ROOT_BOOKKEEPING_H

#include "mip/analysis/row_data.h"
#include "mip/context/best_bound.h"
#include "mip/context/search_outcome.h"
#include "mip/context/search_stop.h"

struct MipBnbContext;

// Interprets relaxation status `status` (root: the root relaxation, whose solution also starts
// the bound and the objective analysis). *error receives the error the status stands for. A
// solved relaxation fills the snapshot and raises the best bound. Returns 1 (usable), -1 (the
// node is settled: infeasible, unbounded, failed or interrupted) or -2 (a failure after which
// the working model was restored).
int bandb_relaxation_outcome(MipBnbContext *ctx, int status, int root, int *error);

// The objective over the current box with the columns where a and b agree fixed at that value.
double bandb_objective_bound(const MipBnbContext *ctx, const double *a, const double *b);

// Mode 1: the model's upper bound of a column that a two-entry row bounds through a binary is
// relaxed just beyond the bound the row implies (the row keeps it), so the relaxation does not
// see the same limit twice. Mode 0: rows flagged to become equalities that such a binary
// controls lose the flag. Returns 1 when something changed, else 0.
int bandb_relax_linked_bounds(MipBnbContext *ctx, int mode);

// Puts the working model back as set-up found it: bounds, right-hand sides and row types (when
// the data keep copies, i.e. the solve runs on the caller's own model) and the rows turned into
// equalities. Returns 0 or the error of a model change.
int bandb_restore_model(MipBnbContext *ctx);

// Settles the root: optimal with the incumbent (status 1, the bound published at the incumbent),
// else infeasible; end reason finished.
void bandb_settle_root(MipBnbContext *ctx);

// The bound an infeasible root pass leaves: the incumbent's, or the user cutoff's. 0 or the
// error of the bound update.
int bandb_close_on_infeasible(MipBnbContext *ctx);

// True when a column of the snapshot's point lies more than c outside its global bounds.
bool bandb_point_outside_bounds(const MipBnbContext *ctx, double c);

// The root passes: node fixing, probing, preprocessing and re-solves until they stop paying off.
// `extra_passes` beyond the first, `first_time` records and fixes on the first pass, `changed`
// the relaxation changed before the call. Returns 1 when the root is settled or *error is set,
// else 0.
int bandb_root_node_loop(MipBnbContext *ctx, int extra_passes, int first_time, int changed,
                         int *error);

#endif
