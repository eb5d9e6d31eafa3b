// Row dive branching: when the branching column is a binary of a set-packing row and neither
// child of its plain split promises progress, the node may be branched on the row instead.
// node_row_dive fixes binaries of the row one after another in the row's dive direction (the
// value that keeps the row slack), solving the relaxation after each round: binaries the round
// left fractional that sat at a bound in the node's point follow at once; otherwise the one
// nearest its dive value is tried against that direction, and when that trial is infeasible or
// expensive enough the dive direction is taken. The fixing sequence becomes children of the node
// (fixing_chain.h): a chain for two fixings, a split of the row otherwise.
//
// The dive is a member of the child-evaluation family (strong_child_eval.h): the working model,
// the integer arrays and the activity sums are the node's again when it returns, and the node's
// basis is loaded again after any solve. An integral trusted point a round finds is offered as a
// new incumbent and ends the dive.
#ifndef MIP_ROW_DIVE_H
#define MIP_ROW_DIVE_H

struct BranchingCall;
struct MipView;
struct MipBnbContext;
struct SbOutcome;
struct TentativeScratch;

struct RowDiveCall {
  int node = -1;
  int column = -1;        // the branching column
  double x = 0;           // its fractional value
  double parent_obj = 0;  // the node relaxation's objective, model sense
  const SbOutcome *outcome = nullptr;  // may be null
  int forced = 0;         // dive even when the split's children look decisive
};

// Decides whether the row dive is worth trying, dives and makes the children. Returns 3 when the
// children were made, else 0; *err receives 2001 or 2015 when making them failed, or an error
// of the dive's solves (2016, 2023).
int node_row_dive_branch(MipBnbContext *ctx, const RowDiveCall &call, int *err);

// The dive along `row` from the `*len` fixings of `list` (with their estimates in est, model
// sense) with `threshold` the degradation a reversal must cost to be taken as the dive's way.
// `list` and `est` need room for every free binary of the row. *child_obj receives the last
// solved round's objective (model sense), *frac_count its fractional count, *solved 1 once a
// relaxation was solved. Returns the verdict codes of strong_child_eval.h for the last solve.
int node_row_dive(MipBnbContext *ctx, int row, double parent_obj, double threshold, int *len,
                  int *list, double *est, double *child_obj, int *frac_count, int *solved,
                  int *err, TentativeScratch *s);

// The family's member (branching_family.h): node_row_dive_branch of call.row_dive (found and
// used: the children were made).
int rowdive_branch_run(const MipView &view, BranchingCall &call);

#endif
