// Fixing integer columns from reduced costs against the cutoff. A relaxation with objective z
// and reduced costs d (internal, minimising sense after the objective sign) bounds every point
// of its box by z + sum d_j (x_j - bound_j), with bound_j the lower bound for d_j > 0 and the
// upper bound for d_j < 0; a point that is to beat the cutoff F therefore moves column j at most
// (F - z) / |d_j| away from that bound. A column that cannot move at all is fixed, one that can
// move a few steps has its range shortened. A safety factor below 1, smaller for small gaps,
// and a margin that grows with the objective's norm keep inexact reduced costs from cutting off
// a point that beats the cutoff.
//
// Node fixing at the root state adds the implied-range step (bit 0x2 of settings.prelevel_tree,
// while settings.root_tightening is on, as the root tightening it belongs with): a column the
// reduced costs let move but do not fix gets the range its rows and the objective under the
// cutoff imply (implied_int_bounds.h), for the whole solve; a column at 0
// with a semi-continuous level (semicont_levels.h) that must leave 0 takes at least its level,
// and one that cannot reach its level stays at 0.
//
// The fixings hold wherever the relaxation's box holds: found at the root they change the
// working model for the whole solve, found below the root they become change records of the
// current node (int_tightening_records.h), which the search undoes when it leaves the subtree.
#ifndef MIP_NODE_FIXING_H
#define MIP_NODE_FIXING_H

#include "mip/propagation/propagator_family.h"

struct MipBnbContext;

// Reduced-cost fixing at the current node (the root when no node is current) from objective
// bound `bound` (internal sense) and reduced costs `dj` (one per column, the model's sense).
// Does nothing without an incumbent or a cutoff setting. Returns the bounds changed; a change the
// working model refuses ends the pass: *error receives 2015 and the result is 0 (the row data
// and the model may then disagree on that bound, so the caller ends with the error), else
// *error is 0.
int bandb_reduced_cost_fixing(MipBnbContext *ctx, double bound, const double *dj, int *error);

// Node fixing on the root's reduced costs (kept when the root relaxation was solved), as
// bandb_reduced_cost_fixing, with the implied-range step while the working model holds the
// global bounds, for the whole solve: between tree nodes (the working model at the last node)
// the model moves to the root for it and back. mode is the caller's (0 root passes, 1 tree).
// With independent blocks only the block pass runs, at the root for every block or at the active
// block's root for that block: each block that holds a part and that the recorded relaxation
// separates fixes its columns from its own gap (its part less its share of the relaxation's
// bound). In mode 1, while settings.root_tightening is on and the
// model holds no change of the root node of its own, the fixings are followed by the lower link
// rows and the upper bounds the root's row duals give the partners of binaries
// (dual_link_bounds.h), the root bound
// tightening on the new global bounds, and the fixings from the reduced costs the last branched
// node saved, where they bound the global box (saved_relaxation.h); and when the way back no
// longer fits the new bounds from some node down, that node's subtree (which holds the last
// node) is deleted and the model stands at the node's parent, the current node then. Returns
// the bounds changed (one more for a tightening that changed bounds), -1 when the tightening
// proves the remaining problem infeasible; *error receives 2001 or 2015 when the move between
// the node and the root, a fixing or the tightening fails (the result is then 0 and the working
// model may stand at neither node), else 0. With settings.compact_int_columns on (off by
// default), a pass outside the root passes' mode then compacts the integer positions
// (int_compaction.h); its 2001 is the pass's error.
int bandb_node_fixing(MipBnbContext *ctx, int mode, int *error);

// The two as members of the propagator family: node fixing with call.mode, reduced-cost fixing
// with call.bound and call.dj; both with call.error.
int bandb_node_fixing_run(const MipView &view, PropagatorCall &call);
int bandb_reduced_cost_fixing_run(const MipView &view, PropagatorCall &call);

// The same argument for the continuous columns at the root, on working bounds lower and upper
// (the row data follows): from the root's reduced costs, a column that a point beating the
// cutoff can move only part of its range away from its bound gets the bound at that distance,
// with a wider margin (a factor of 0.85 to 0.99 by the gap) since no rounding absorbs errors.
// Returns the bounds changed.
int bandb_redcost_tighten_continuous(MipBnbContext *ctx, double *lower, double *upper);

#endif
