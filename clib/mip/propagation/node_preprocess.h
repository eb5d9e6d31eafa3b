// Node preprocessing: after a node's relaxation was solved, the node is strengthened without
// branching. Set-row probing puts every free member of a set-packing row (classes 3 and 15) on
// its off side and propagates; when that is infeasible, some member must be on and the row
// becomes an equality; a set row that another one contains at the node leaves the model, below
// the root for the subtree, at the root for the rest of the solve (probe_containment.h). Column probing then tries the most promising
// fractional integer columns on both sides of their relaxation value: a binary at 1 and at 0, a
// general integer above and below its value, followed by a search that pushes a bound on in
// doubling steps while the trials stay infeasible. An infeasible side fixes or tightens the column;
// when both sides of a binary propagate, the bounds valid on both sides are kept (probe_merge.h),
// the continuous ones from the single-row bounds of the probed column's rows, and with bit 0x20
// of the root cut level the trials' implications the point violates become cuts
// (probe_implication_cuts.h). A
// side of a binary whose box cannot beat the cutoff by the recorded reduced costs counts as
// infeasible (probe_objective_test.h), and at the root a feasible side raises the recorded cost
// of its side. With bit 0x80 a pass builds the implication graph of the
// node's clique rows (probe_closure.h): every trial of a binary and every set-row trial follows
// it before the row propagation, a binary fixed for good (or by the merge) has the binaries it
// excludes fixed with it, and a binary candidate whose two values each exclude another candidate
// is left to their probes. A binary fixed for good fixes, with bit 0x2, the other binaries of the
// set rows it binds.
//
// Every trial starts from the node's integer bounds and is undone before the next one. What a
// pass keeps holds exactly where it was found: at the root it changes the working model for the
// whole solve (a row made an equality is flagged kRowTight, a row taken out kRowDroppedAtNode,
// which the end of the solve turns back);
// below the root each change is a change record of the current node (a fixing entry, an
// auxiliary node for a general integer, a fixing entry that makes a row an equality), so that the
// search undoes it when it leaves the node's subtree.
//
// The pass runs while bit 0x4 of settings.prelevel_tree is set, on a linear model with its
// row-wise copy and activity sums. Its work is bounded: at most max(50, min(1000, n / 10))
// candidates (200 in a sub-MIP), the set rows likewise by m, and the stall test that ends the
// probing when 100 candidates in a row fixed nothing (bit 0x400 lifts the stall tests). Every 50
// candidates it runs the progress callback and tests the time limit, so that the solve stops at
// its limit inside a long pass. Its scratch is the propagation seam's data
// (node_propagation_data.h), sized at the first pass.
#ifndef MIP_NODE_PREPROCESS_H
#define MIP_NODE_PREPROCESS_H

#include "mip/propagation/propagator_family.h"

struct MipBnbContext;

// One pass at the current node (the root when no node is current), on the relaxation kept in
// the snapshot. `pass` counts the passes made at this node before (a later pass skips the
// columns and set rows an earlier pass at the same node probed); `first_pass` starts the node's
// count afresh. Returns 0 or an error (2001, 2015; 2017 when the time limit ran out, 2023 when
// the user stopped the solve); nothing is kept of a pass that failed half-way but what it had
// recorded.
int bandb_node_preprocess(MipBnbContext *ctx, int pass, int first_pass, NodePreprocessOutcome *out);

// Probing at the root passes: one more pass of node preprocessing at the root. Returns non-zero
// when it changed bounds or rows, -1 when it proved the root infeasible; *error 2001, 2015, 2017
// or 2023.
int bandb_root_probing(MipBnbContext *ctx, int *error);

// The two as members of the propagator family: node preprocessing with call.pass,
// call.first_pass and the report in call.outcome; root probing with call.error.
int bandb_node_preprocess_run(const MipView &view, PropagatorCall &call);
int bandb_root_probing_run(const MipView &view, PropagatorCall &call);

#endif
