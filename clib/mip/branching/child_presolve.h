// A new child of a variable split presolved before it is ever solved: the working model moves
// into the child, the child's branching change is propagated through the rows and the integer
// bounds are tightened by reduced costs (the root's, and those the branching decision kept from
// the node's own relaxation), and what was found is written into the tree at the child, so that
// it holds whenever the child or its subtree is entered. The model then moves back. A child the
// presolve proves infeasible is reported to the caller, which takes it out of the tree.
//
// Tightenings are recorded only when a pass of the node's own reduced costs was productive: the
// propagation alone repeats what the child's own node work finds when it is processed, and then
// serves only as an infeasibility test. Reduced-cost tightenings keep every point that beats the
// cutoff, as reduced-cost fixing does.
#ifndef MIP_CHILD_PRESOLVE_H
#define MIP_CHILD_PRESOLVE_H

struct BranchingCall;
struct MipView;
struct MipBnbContext;

// Records at `node` (the current node) every integer bound of the integer arrays' positions
// that moved from (lo_before, up_before) to (lo_after, up_after): a 0/1 column as an entry of the
// node's fixing list, another integer in the node's own record when it moves that bound, else in
// a change-only node inserted above the node; each is applied to the working model at once.
// `work` holds 2 ints per integer position. Returns the tightenings recorded, or -2 when the
// working model refused one.
int node_record_tightenings(MipBnbContext *ctx, int node, const int *lo_before,
                            const int *up_before, const int *lo_after, const int *up_after,
                            int *work);

// The presolve of `child` with at least one pass (at most `passes` productive ones). `work`
// holds 8 ints per integer position. Returns the tightenings recorded (>= 0; 0 also when the
// move into the child found it infeasible on the way or failed), -1 when the child is
// infeasible, -2 when the working model refused a change (the caller ends the solve). The
// working model stands at its node again on return.
int node_child_presolve(MipBnbContext *ctx, int child, int passes, int *work);

// The family's member (branching_family.h): the presolve of child call.node (found and used: the
// child was tightened or proved infeasible).
int childpre_presolve_run(const MipView &view, BranchingCall &call);

#endif
