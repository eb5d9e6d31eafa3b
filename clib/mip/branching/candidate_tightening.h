// Candidate bound tightening: before a node is branched, the integer bounds the rows and the
// cutoff imply for each of its branching candidates (the propagator family's implied bounds).
// A candidate whose column becomes fixed leaves the list, a tightened one may leave it too, and
// every tightening is kept where it holds: at the root (or the current block's root) in the
// global bounds, below it in the tree for the node's subtree (a 0-1 column on the node's fixing
// list, a general integer by a bound-change node; bound_change_nodes.h). The passes repeat
// until nothing changes; a last reduced-cost fixing round on the node's own relaxation may
// tighten further. The number of removed candidates tells the branching decision whether the
// node should be solved again instead of branched.
//
// Candidate lists hold (column, signed fractional part, integer part) per entry; an entry is
// removed by moving the last entry of its list into its place.
#ifndef MIP_CANDIDATE_TIGHTENING_H
#define MIP_CANDIDATE_TIGHTENING_H

struct BranchingCall;
struct MipView;
struct MipBnbContext;
struct RcRecord;

// Results besides the number of removed candidates.
constexpr int kTightenInfeasible = -1;    // the node holds no integer point
constexpr int kTightenOutOfMemory = -2;   // a node or a fixing entry could not be allocated
constexpr int kTightenModelRefused = -3;  // the working model refused a change (error 2015)

// Tightens the first list (positions 0 .. *first_count - 1) and, when second_count is not null,
// the second list (second_start .. second_start + *second_count - 1) of the same arrays, at
// `node` (the current node; -1 or a top node: globally), until a pass changes nothing. Returns
// the candidates removed, or kTightenInfeasible, kTightenOutOfMemory, kTightenModelRefused (of
// the last reduced-cost fixing round); the counts are updated.
// *asked becomes 1 when a pass over the first list changed something (or found the node
// infeasible); *keep_flag is cleared when the second list was processed or when the snapshot's
// point lies outside the tightened integer box (the node's relaxation value is then no longer
// the snapshot's, and no bound may be drawn through that point). work: room for one int
// per column, the queue of the implication walk of a fixed 0-1 column (null: no walk). rc: the
// reduced costs of the node's own relaxation with its objective as their bound (may be null or
// invalid); the last round fixes by them only while the snapshot's dual infeasibility is below
// min(1e-6, feas_tol).
int node_tighten_candidates(MipBnbContext *ctx, int *first_count, int second_start,
                            int *second_count, int *columns, double *fracs, int *floors,
                            int *keep_flag, int node, int *asked, int *work, const RcRecord *rc);

// One pass over one list of *n entries at `node` (-1: globally). Returns the entries removed,
// kTightenInfeasible or kTightenOutOfMemory; *n receives the new count. A single remaining entry
// is never removed by a range tightening: its integer part moves into the new range.
int node_tighten_candidate_list(MipBnbContext *ctx, int node, int *n, int *columns, double *fracs,
                                int *floors, int *work);

// The family's member (branching_family.h): node_tighten_candidates over the call's list (found
// and used: the candidates removed).
int cand_tighten_run(const MipView &view, BranchingCall &call);

#endif
