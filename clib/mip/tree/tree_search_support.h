// Services around the node loop of the search: the progress line, the gap stop, the enumeration
// step of the node cut pass and the local-branching start.
#ifndef MIP_TREE_SEARCH_SUPPORT_H
#define MIP_TREE_SEARCH_SUPPORT_H

struct MipBnbContext;

// Once an incumbent exists: publishes counters and bound, runs the progress callback and writes
// one progress line to the model's log (with the column header before every 25th line).
// Returns 0.
int bandb_log_progress(MipBnbContext *ctx);

// Runs the gap test (gap_test.h) and settles the stop it calls for: no new incumbent within the
// last-solution time limit ends the search at the limit (returns 2017); met tolerances end it
// finished, logged at print level 2 and above, the outcome marked approximate when only the
// approximate rules were met (returns 0). *stop tells whether the search ends.
int bandb_settle_gap_stop(MipBnbContext *ctx, bool *stop);

// Runs the enumeration heuristic on the current node, the working model moved to the root
// first when mode > 0 (and back), and solves the node again when the heuristic changed the
// model: *outcome 1 infeasible, -1 failed; *error 2001, 2016, 2017 or 2023 from that solve, or
// the error of a path switch. Returns the heuristic's result.
int bandb_node_enum_step(MipBnbContext *ctx, int *error, int *outcome, int mode, int arg);

// At the start of the search under node-selection rule 4 or 6, with an incumbent (or a cutoff)
// whose objective the relaxation already reaches within 1e-5 relatively: the open-node heap is
// rebuilt in the bound order with the incumbent's box distance as its key, and the periodic order
// switches start as if they had left the bound order (state 5). True when the heap was rebuilt. A
// point far from the relaxation (a first heuristic point) leaves the order and its switches as
// they are when the point comes later. A failed allocation leaves the old heap.
bool bandb_local_branching_start(MipBnbContext *ctx);

#endif
