// Services around the node loop of the search: the best bound recomputed from the open nodes,
// the progress line, the test of the user's optimality tolerances, the publication of a best
// bound in the model's MIP solution record, and the enumeration step of the node cut pass.
//
// Published bound rule, with b in the internal sense and s the objective sign: submip_mode 0
// writes s min(b, bound_limit), mode 1 nothing, mode 2 or more b s. The caller's model receives
// the same value when the solve is not a sub-MIP or its mode is 2 or more.
#ifndef MIP_TREE_SEARCH_SUPPORT_H
#define MIP_TREE_SEARCH_SUPPORT_H

struct MipBnbContext;

// Raises the best bound to the smallest bound of the open nodes (per block in block mode; the
// bound never falls), publishes it with the counters and runs the progress callback.
void bandb_refresh_best_bound(MipBnbContext *ctx);

// Once an incumbent exists: publishes counters and bound, runs the progress callback and writes
// one progress line to the model's log (with the column header before every 25th line).
// Returns 0.
int bandb_log_progress(MipBnbContext *ctx);

// 1 when the gap between the incumbent (or the cutoff) and the best bound already meets the
// model's ZK_DPARAM_MIP_RELOPTTOL or ZK_DPARAM_MIP_ABSOPTTOL (read on every call), else 0.
int bandb_user_tolerance_met(MipBnbContext *ctx);

// Runs the gap test (gap_test.h) and settles the stop it calls for: no new incumbent within the
// last-solution time limit ends the search at the limit (returns 2017); met tolerances end it
// finished, logged at print level 2 and above, the outcome marked approximate when only the
// approximate rules were met (returns 0). *stop tells whether the search ends.
int bandb_settle_gap_stop(MipBnbContext *ctx, bool *stop);

// Writes the bound v (model sense) into the MIP solution records.
void bandb_publish_best_bound(MipBnbContext *ctx, double v);

// Runs the enumeration heuristic on the current node, the working model moved to the root
// first when mode > 0 (and back), and solves the node again when the heuristic changed the
// model: *outcome 1 infeasible, -1 failed; *error 2001, 2016, 2017 or 2023 from that solve, or
// the error of a path switch. Returns the heuristic's result.
int bandb_node_enum_step(MipBnbContext *ctx, int *error, int *outcome, int mode, int arg);

#endif
