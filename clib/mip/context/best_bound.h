// The search's best bound (internal minimising sense, BnbBoundState::best_bound): raised from a
// relaxation or from the open nodes, never lowered, and published in the solution records and to
// the progress callback.
//
// Published bound rule, with b in the internal sense and s the objective sign: submip_mode 0
// writes s min(b, bound_limit), mode 1 nothing, mode 2 or more b s. The caller's model receives
// the same value when the solve is not a sub-MIP or its mode is 2 or more.
#ifndef MIP_BEST_BOUND_H
#define MIP_BEST_BOUND_H

struct MipBnbContext;

// Raises the best bound to x (never lowers it; capped by bound_limit), publishes it with the
// counters and runs the progress callback (location word 11 when forced, else 9). `point` (may
// be null) is the relaxation point that gave x. Returns 0, 2023 (the callback asked to stop) or
// 2017 (time limit `time_limit`, -1 none). The same bound again without `force` returns at once.
// The plain two-argument form of tree_bounds.h raises without publishing.
int bandb_update_best_bound(MipBnbContext *ctx, double x, const double *point, double time_limit,
                            int objective_cuts, int force);

// The bound of the active block in block mode, else the best bound.
double bandb_current_bound(const MipBnbContext *ctx);

// Writes the bound v (model sense) into the MIP solution records.
void bandb_publish_best_bound(MipBnbContext *ctx, double v);

// Raises the best bound to the smallest bound of the open nodes (per block in block mode; the
// bound never falls), publishes it with the counters and runs the progress callback.
void bandb_refresh_best_bound(MipBnbContext *ctx);

#endif
