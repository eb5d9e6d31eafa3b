// The bound candidates that the acceptance check of the cut code collects (one-column cuts) are
// applied to the working model after a separation round: integer bounds through the change
// records of the node code, continuous bounds with their snaps to a fixed value, the BbLpData
// told of every change, the residual right-hand sides rebuilt when a column became fixed and the
// per-row slack caps recomputed.
#ifndef MIP_BOUND_CANDIDATES_H
#define MIP_BOUND_CANDIDATES_H

#include "mip/context/cut_contract.h"

struct MipBnbContext;

// Applies rec's bound candidates (bound_cols: j a new upper bound, ~j a new lower bound).
// At the root (cuts.cut_node_depth 0) they are read against the global bounds (node.col_lower /
// col_upper, which the row activity sums were built with; the working model's upper bound of a
// column may lie beyond them where the linked-bound step relaxed it): every accepted change,
// continuous ones included, reaches the working model and the global bound copies, so the
// relaxation and the tree keep them, and the per-row slack caps are recomputed.
// Below the root a bound holds only in the node's subtree: the candidates are read against the
// node's bounds (the working model's, and the integer bounds for integer columns, which move only
// where they tighten), and each moved bound becomes a change of a node put above the current one
// (tree_path.h), which the search undoes when it leaves the subtree; the global copies, the row
// activity sums and the slack caps stay as they are, and no implications are followed.
// A binary fixed at the root has its implications followed through the propagator family's
// implications member with `probe_work` (room for n ints).
// `row_residual` (one per model row, or null) is rebuilt when a column became fixed: at the root
// from the global bounds, which the root's separators read beside it, below the root from the
// working model's.
// Returns -1 when the node is infeasible (crossing bounds, or a contradiction found by the
// implications, which ends the routine at once), -2 when the working model refused a change or
// the node pool had no room for one (the bounds not yet moved stay; the node is not infeasible
// for it), else bound_count plus the columns fixed by the candidates and by the implications.
int divbandb_apply_bound_candidates(MipBnbContext *ctx, const CutCandidate *rec,
                                    double *row_residual, int *probe_work);

#endif
