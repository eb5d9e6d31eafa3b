// Strong branching: the branching candidates of a node judged by the relaxations of their two
// children before one is chosen. node_strong_branching walks the candidates in ranked order and
// evaluates the down and the up child of each selected one (strong_child_eval.h), each from the
// node's own basis, which it loads again after every solved child; while the walk lasts the
// node's simplex state is marked as a hot start, so that each child starts from the node's
// factorization instead of factorizing that basis again. It learns from every child:
// a pruned child fixes the candidate's column to the other side for the node's subtree (for the
// whole solve at the root), an integer-feasible child is offered as an incumbent, bounds both
// children imply hold for the node, and the degradations feed the pseudo-costs. A candidate whose
// pseudo-costs are trusted (observed often enough in both directions, by strong branching and by
// the branch children of the search) is not solved: its pseudo-cost estimates stand in for its
// children's degradations. The candidate with the best score is chosen; work rules and a test for
// a decisive candidate end the walk early.
//
// Bounds found below the root stay at the node itself (its fixing list, or a bound-change node
// inserted above it), so that the node keeps its place and the working model its state; the
// search's node loop solves the node again when the decision asks for it.
#ifndef MIP_STRONG_BRANCHING_H
#define MIP_STRONG_BRANCHING_H

#include "mip/branching/strong_child_eval.h"
#include "mip/context/bnb_context.h"

struct BranchingCall;
struct MipView;

// One call of node_strong_branching.
struct SbCall {
  // The candidates (rewritten in place; an eliminated candidate's column becomes -1 - column
  // during the walk, and the list is compacted at the end).
  int count = 0;
  int *cand_col = nullptr;
  double *cand_frac = nullptr;
  int *cand_int = nullptr;
  const RcRecord *rc = nullptr;  // the node's reduced costs (may be null or invalid)
  int budget = 0;                // the most candidates to evaluate
  int node = -1;                 // the current node; -1 at the root
  int may_tighten = 0;           // cleared whenever the node changed
  int mode = 1;                  // 1 strong branching proper, 2 the pseudo-cost mode
  int frac_base = 0;             // the node's fractional count
  int try_estimate = 1;          // the dual ratio-test estimates may pick before any child
  // When given, cleared and filled with every candidate whose two children were evaluated.
  std::vector<SbLogEntry> *log = nullptr;

  // Outputs.
  int status = 0;      // 1 the node's rows changed, 2 the node became infeasible or its choice void
  int eliminated = 0;  // candidates found fixed when the walk reached them
  int err = 0;         // 2001, 2015, 2016, 2023 or an error of the incumbent update
  int evaluated = 0;   // candidates whose children were evaluated
  long long child_iterations = 0;  // simplex iterations of the children
  SbOutcome outcome;
};

// What a solved child of a 0-1 column at the root teaches the root's reduced-cost data: moving
// the column off its bound (down_side 1: to 0, value 0; else to 1, value 1) costs at least the
// child's objective (model sense) against the recorded root objective; the recorded cost of that
// move is raised to it when the child is above the parent's objective.
void node_sb_update_root_redcost(MipBnbContext *ctx, int col, int down_side, int value,
                                 double parent_obj, double child_obj);

// The iterations of the strong-branching children below the root against their quota: half of the
// tree nodes' re-solve iterations, plus the root relaxation's own iterations (at least 50000) so
// that the top of the tree may learn before the nodes have spent much. Below half of the quota a
// candidate's pseudo-costs are trusted after seven_const observations per direction; from
// there the need falls in step with the share, to one observation each way at the quota, and
// beyond it the pseudo-cost mode of the walk is not run (node_strong_branching_budget): the
// pseudo-costs the walk feeds cost more than the nodes they are meant to save.
double node_sb_quota_share(const MipBnbContext *ctx);
int node_sb_reliability(const MipBnbContext *ctx);

// The walk (see above) at the search's view, whose services take an integral child's point.
// Returns the position of the chosen candidate in the compacted list, or -1 (none, or status not
// 0); call->count receives the candidates left.
int node_strong_branching(const MipView &view, SbCall *call);

// The family's members (branching_family.h), one per mode: the walk of call.strong (found: a
// candidate chosen).
int sb_strong_run(const MipView &view, BranchingCall &call);

#endif
