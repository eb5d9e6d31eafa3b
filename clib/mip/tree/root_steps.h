// The driver's steps at the root after the root cuts: the root passes (node fixing, one root node
// step of preprocessing, probing and re-solve, until a pass stops paying), the plain re-solve of
// a root whose point left its bounds, the attempt to settle a small binary model at once by
// enumeration, the marking of rows forced by on/off links before the tree, and the decision to
// solve the reduced model again as a sub-MIP (a restart) instead of searching the tree.
//
// The steps that settle the root return 1 (the driver stops and reports the outcome and end
// reason they left), 0 when the search goes on. Values in the internal minimising sense.
#ifndef MIP_ROOT_STEPS_H
#define MIP_ROOT_STEPS_H

#include "mip/context/restart_test.h"

struct MipBnbContext;

// One root pass: node preprocessing at the root (afresh when *round is 0), root probing when it
// changed something, the re-solve of the relaxation when either changed it, then the integral
// point taken as the solution, the rounding of a fractional one, and with an incumbent or a
// cutoff the reduced-cost data and node fixing. Advances *round. *error receives 0 or an error.
int bandb_root_node_step(MipBnbContext *ctx, int *round, int *error);

// The root relaxation solved again, with the same follow-up as the root node step (no
// preprocessing, no fixing; the reduced-cost data are recorded).
int bandb_root_resolve_step(MipBnbContext *ctx, int *error);

// Settles a small model of unit-range integer columns by enumeration within a short allowance
// (at most a second's worth of enumeration nodes): only without a cutoff or incumbent, with solver type 0, and when the
// time left is not between 0 and 10 seconds; every unit-range integer column must be locked one
// way (column class 3 or 4), or there are fewer than 100 of them and fewer than 100 rows. An allowance used up, or the solve's time limit hit
// inside it, is no error.
int bandb_root_enumeration(MipBnbContext *ctx, int *error);

// Flags the rows whose open columns are all switched by pure on/off links and pushed one way
// against the row's sense (kRowForcingLinks, bound_links.h) with the bounds the root left.
// Returns the row count, 0 without links.
int bandb_mark_linked_rows(MipBnbContext *ctx);

// Asked by the node outcome of a top-level tree search after a new incumbent (after_incumbent 1)
// or an integer-feasible node (0): 1 when the rest of the tree is worth replacing by one sub-MIP
// of the remaining problem, as more than half of the integer columns are fixed by the global
// bounds and the search solved fewer than 1000 relaxations itself (its heuristics' sub-MIPs not
// counted). After an incumbent: a gap above 0.0005, more than 50 columns fixed and fewer than
// 1000 open nodes; after an integer-feasible node: a gap above 0.1 to the cutoff and fewer than
// 1000 or more than 5000 open nodes; or, outside any sub-MIP, when `node` is the root with at
// most one open node, more than a fifth of the integer columns fixed by the global bounds, at
// least six not fixed at the root's own bounds and a gap above 1e-5. Never with
// BnbSettings::tree_restart off, blocks, the sparse integer mode, restart_disabled or
// resolve_request set, in a heuristic sub-MIP, or beyond the nesting limit.
int bandb_tree_restart_wanted(MipBnbContext *ctx, int after_incumbent, int node);

// The root passes before the tree: up to two root node steps, the second with node fixing first
// when there is an incumbent or a cutoff, while the cutoff improves and a restart would not pay.
// Skipped in a sub-MIP of mode 0 or 1. Returns 1 when the root is settled (or *error is set),
// else 0.
int bandb_root_passes(MipBnbContext *ctx, int *error);

// Before the root cut rounds, outside sub-MIPs and at a heuristic level above 10: the reduced-cost
// fix-and-solve heuristic (while BnbSettings::reduced_cost_search is on). Returns 1 when it
// settled the root (or *error is set), else 0.
int bandb_root_cut_heuristic_pass(MipBnbContext *ctx, int *error);

#endif
