// The branching step at a node once its column is chosen: before the plain split on the column,
// the richer splits that may replace or refine it are tried near the top of the tree, and after
// it the new children are presolved.
//
//  - Objective-group row (objective_group_rows.h): the signed sum of a group of columns of one
//    cost magnitude, fractional at the node, is tried as the split; both sides are solved. The
//    node is split on the row (the split on the column may follow inside one side), or, when one
//    side fails, the row holds at the node with the other side (at the root as an ordinary cut,
//    below it through a node inserted above) and the split on the column follows.
//  - Literal set (literal_set_branching.h): literals whose move off their bounds costs more,
//    by the node's reduced costs (at the root the recorded ones), than the split on the column
//    are branched as a whole: one child holds them all at their bounds (and the split on the
//    column follows inside it unless the column is one of them), the other holds the row "at
//    least one leaves its bound" in its subtree.
//  - Fixing set (fixing_set_eval.h): when the branching column is nearly integral (or at the
//    root when the candidates are), the least fractional free binaries are fixed together and
//    solved. A set proven infeasible becomes the row "at least one of these fixings is reversed":
//    at the root an active cut for the whole solve, and the root is solved again; below it the
//    node's single child holds it in its subtree, and the split on the column follows inside.
//  - Row dive (row_dive.h): a binary column of a set-packing row whose plain split promises
//    little is branched on the row instead, by the fixings a dive along the row found.
//  - Child presolve (child_presolve.h): a child whose strong-branching bound rose above the
//    node's is presolved before it is solved; an infeasible one leaves the tree.
//  - Set-packing split (packing_branching.h), under branching rule 2 when the split made both
//    children, linked no column and presolved nothing: the child in which the column's literal
//    in a set-packing row is 0 is split again on the row.
//
// In block mode, for nonlinear models and in light sub-MIPs only the split on the column and the
// child presolve are made.
#ifndef MIP_BRANCH_STEP_H
#define MIP_BRANCH_STEP_H

struct MipBnbContext;
struct SbOutcome;
struct RcCandidateList;

// What the branching decision hands the step.
struct BranchStepCall {
  int node = -1;
  int cand_count = 0;            // the node's candidates
  const int *cand_cols = nullptr;
  const double *x = nullptr;     // the node relaxation's point, by column
  double frac_sum = 0;           // sum over the candidates of min(f, 1 - f)
  int frac_count = 0;            // fractional integer columns: the children's count
  int column = -1, floor = 0;    // the branching column and its split value
  double frac = 0;
  double objective = 0;          // the node relaxation's objective, model sense
  const SbOutcome *outcome = nullptr;
  const RcCandidateList *rc_list = nullptr;  // the node's reduced costs, when built
  int reprocess = 0;  // out: the node is to be solved again instead of being branched
};

// The step. Returns 0, 2001, 2015, or an error of the tentative solves (2016, 2023).
int node_branching_step(MipBnbContext *ctx, BranchStepCall *call);

#endif
