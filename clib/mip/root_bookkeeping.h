// The services of the search driver around the root: what a relaxation status means for the
// solve, the global best bound and its publication, the current bound and the time allowance of
// sub-steps, the preparation and the restore of the working model, the bounds that variable-bound
// rows let relax, and the root node loop that alternates preprocessing, re-solves and rounding.
//
// Every value in the internal minimising sense (s = lpdata.obj_sign) unless said otherwise.
#ifndef MIP_ROOT_BOOKKEEPING_H
#define MIP_ROOT_BOOKKEEPING_H

struct MipBnbContext;

// End reasons the driver leaves in the context.
constexpr int kEndFinished = 0;
constexpr int kEndLimit = 1;
constexpr int kEndInterrupt = 2;
constexpr int kEndUnfinished = 3;
constexpr int kEndNumerics = 5;
constexpr int kEndNotConvex = 6;
constexpr int kEndIterations = 7;
constexpr int kEndMethod = 8;

// Results of bandb_relaxation_outcome.
constexpr int kOutcomeUsable = 1;
constexpr int kOutcomeSettled = -1;
constexpr int kOutcomeRestored = -2;

// Interprets relaxation status `status` (root: the root relaxation, whose solution also starts
// the bound and the objective analysis). *error receives the error the status stands for. A
// solved relaxation fills the snapshot and raises the best bound. Returns 1 (usable), -1 (the
// node is settled: infeasible, unbounded, failed or interrupted) or -2 (a failure after which
// the working model was restored).
int bandb_relaxation_outcome(MipBnbContext *ctx, int status, int root, int *error);

// Raises the best bound to x (never lowers it; capped by bound_limit), publishes it with the
// counters and runs the progress callback (location word 11 when forced, else 9). `point` (may
// be null) is the relaxation point that gave x. Returns 0, 2023 (the callback asked to stop) or
// 2017 (time limit `time_limit`, -1 none). The same bound again without `force` returns at once.
// The plain two-argument form of tree_bounds.h raises without publishing.
int bandb_update_best_bound(MipBnbContext *ctx, double x, const double *point, double time_limit,
                            int objective_cuts, int force);

// The bound of the active block in block mode, else the best bound.
double bandb_current_bound(const MipBnbContext *ctx);

// The deadline of a sub-step with allowance A under the time limit L (seconds, -1 none), in
// seconds since the start of the solve: now plus A without a limit, else now plus
// max(0.1, min(L / 2, A)).
double bandb_time_budget(const MipBnbContext *ctx, double limit, double allowance);

// The objective over the current box with the columns where a and b agree fixed at that value.
double bandb_objective_bound(const MipBnbContext *ctx, const double *a, const double *b);

// Row activities from the global and integer bounds, and the row classes. 0 or 2015.
int bandb_refresh_row_data(MipBnbContext *ctx);

// The row-wise matrix of the working model in the branch-and-bound data. 0 or 2001.
int bandb_load_row_matrix(MipBnbContext *ctx);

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
