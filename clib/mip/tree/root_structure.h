// The root structure analysis of a mixed-integer solve: what the search reads off the model as a
// whole once the root relaxation is solved, before any cut round.
//
// In this order, for a model with integer columns:
//  - the rows are counted by class into the MIP solution's row-class counters (GUB, GLB, plant
//    location, disaggregation, SB, integer knapsack, knapsack, nonlinear, continuous; also in the
//    caller's model) and, at print level 3 and above with a log callback, reported as
//    "Constraints stat:" with the general knapsack, integer invariant and mixed rows besides; a
//    sub-MIP counts and prints nothing;
//  - the row-structure scan (row_structure_scan.h) lists the rows by class; its full-integer
//    rows (each holding every integer column) become the front of ctx->branch.special_rows,
//    special_rows_pack_first their number;
//  - a continuous column the scan proves integral at every feasible point gets column flag
//    kColIntegralValued and its bounds rounded inward to whole values (a bound at most
//    min(0.01, max(inttol, 1e-8)) off a whole value takes that value);
//  - the variable-bound links (bound_links.h) and the flow columns they retype (root_classes.h);
//  - the network test (bandb_detect_network_structure) sets ctx->branch.use_partner_filter;
//  - the objective's step, grid and lattice (objective_step.h);
//  - with a positive grid, the knapsack root heuristic (knapsack_root_heuristic.h);
//  - the mixed-row test (bandb_mark_mixed_rows) sets ctx->branch.mixed_rows_ok.
// Every part runs once per solve; nothing here is repeated at a node.
#ifndef MIP_ROOT_STRUCTURE_H
#define MIP_ROOT_STRUCTURE_H

struct MipBnbContext;

// Runs the analysis. Returns 0, 2001 when the scan's or the links' arrays cannot be had, 2015 when
// a bound change of an implied integral column fails, or the knapsack root heuristic's result.
int bandb_analyze_root_structure(MipBnbContext *ctx);

// 1 when the linear model has the form of a network with switched arcs: every row of class 12
// (one binary y, one other column x) reads s a_x x + s a_y y <= s rest with s a_x > 0 and either
// s a_y < 0 and rest 0 or s a_y > 0 and rest = a_y (x switched off by y or by its complement),
// x at lower bound 0, and |a_y / a_x| whole or not below x's upper bound; every other row has a
// whole, non-negative right-hand side (negated for a >= row); every continuous column, and every
// general integer column, has lower bound 0, exactly two entries of magnitude 1 outside the
// switching rows and an upper bound that is infinite or whole (at most 1e8); every binary lies
// in switching rows only. Else 0. With integral data the flows of such a network take whole
// values at some optimum, not at every feasible point, so no column is flagged integral-valued.
int bandb_detect_network_structure(MipBnbContext *ctx);

// 1 when every 0-1 column meets the set-partitioning rows (equality rows of class 3 or 15) and
// the inequality rows only in the patterns the mixed-row search handles, else 0 (also when the
// model has no such equality row). Class-9 rows that their single continuous column of class 3
// or 4 can always satisfy (binaries counted once per set-packing row of col_pack_row) get row
// flag kRowAlwaysSatisfiable first and are left out of the test.
int bandb_mark_mixed_rows(MipBnbContext *ctx);

#endif
