// Reduced-cost fixing for a node's subtree, from the node's own relaxation: with relaxation value
// v, cutoff z and the reduced cost r of an integer column at a bound, every point of the subtree
// with the column k steps away from that bound has an objective of at least v + |r| k, so the
// steps beyond (z - v) / |r| can go. A safety factor f <= 1 on |r| (smaller for small relative
// gaps and a relaxation whose duals are not quite feasible) and a margin on the gap, growing with
// the objective's norm, keep the noise of the duals from cutting off a point better than z.
//
// In a set-packing row, a column at the side that leaves the row's literal on (its reduced cost
// pushing it there) has to leave that side before another column of the row can turn its literal
// on: the other column's step also costs that reduced cost, once per such column.
//
// The integer tightenings are kept where they hold (int_tightening_records.h): at the root
// globally, below it as fixing entries of the node for 0-1 columns, and otherwise in the records
// of the node's compacted path (path_compaction.h: the path's own branching on that bound takes
// the new value; what both sides of the path's branching ancestor share was lifted to it first)
// or in a change-only node inserted above the node. Before it the
// integer bounds the rows and the cutoff imply for the column (the propagator family's implied
// bounds, with bit 0x2 of settings.prelevel_tree) are asked for; the column keeps
// the tighter of those and the reduced-cost bounds on each side. A semicontinuous integer column
// at 0 (semicont_levels.h), or one a binary switches (column_links.h), reads the new bounds with
// its level: one that must leave 0 takes at least the level, one that cannot reach it stays at 0.
//
// The column links price more steps: a binary switching a column moves that column by at least
// the link's weight, so the column's reduced cost times the weight prices the binary's step
// when larger. A continuous column that only both its switching literals together let leave 0
// stays at 0 when moving both costs more than the gap (a real upper bound 0, kept as the integer
// ones are); one held at its upper bound that cannot fall to 0 within the gap keeps its first
// literal on when that literal is a column at 1 (the column rises to at least 1).
#ifndef MIP_SUBTREE_REDCOST_FIXING_H
#define MIP_SUBTREE_REDCOST_FIXING_H

#include "mip/propagation/propagator_family.h"

struct MipBnbContext;

// The fixing at `node` (the current node; the root or -1: for the whole solve) from the
// relaxation the snapshot holds (its objective and point) with reduced costs `dj` of that solve
// (model sense). A column's reduced cost counts only while the point sits at the bound it
// points at. Runs while settings.subtree_redcost_fixing is on, settings.redcost_fix_cutoff_tree
// > 0, a cutoff exists, and the model has no independent blocks and no nonconvex part. *count
// receives the tightenings made (also added to stats.subtree_fixings). Borrows work.work_i
// (2 x integers + 2 x rows + 2 x columns ints, and 2 x integers more for the lift of the
// compacted path to its branching ancestor, which is skipped without them) and the first rows
// doubles of work.work_d.
// Returns 0, or 2015 when the working model refused a change (the tightenings made so far stay
// recorded).
int bandb_subtree_fixing_from_costs(MipBnbContext *ctx, const double *dj, int *count, int node);

// The same with the reduced costs the working model holds from its last solve, which the node
// outcome runs (the snapshot of a tree node keeps no reduced costs); nothing is done when that
// solve is not the snapshot's. Borrows rows + columns doubles of work.work_d.
int bandb_subtree_reduced_cost_fixing(MipBnbContext *ctx, int *count, int node);

// The same as a member of the propagator family at call.node: the tightenings made are its
// changes, the result 0 or 2015.
int bandb_subtree_fixing_run(const MipView &view, PropagatorCall &call);

#endif
