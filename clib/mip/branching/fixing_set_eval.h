// Whether a group of nearly integral binaries can be rounded at once: node_try_fixing_set picks
// the least fractional free binaries among the branching candidates, fixes each to its nearer
// integer and solves the relaxation with all these fixings (node_eval_fixing_set). When that
// relaxation is infeasible the list is shrunk to a smaller set that is still infeasible, and the
// caller gets it as a conflict: in every point of the node that beats the cutoff at least one of
// these fixings is reversed.
//
// The shrinking reads the certificate of the infeasible relaxation: the primal simplex method
// ends its first phase on a basis whose infeasibilities, priced through the transposed basis,
// give row multipliers y (a phase-one price vector) under which no point of the bounds meets the
// rows. The certificate is checked on the working model's rows, cut rows and bounds
// (simplex/infeasibility_proof.h) before anything is dropped; a fixing is undone and moved to the
// end of the list only when the check still holds with that fixing's bound released to the
// node's, so no fixing the certificate uses is ever dropped, and an inconclusive certificate
// drops nothing. The fixing the certificate leans on least (smallest phase-one reduced cost) is
// the one a repeated reduction tries to drop when the check keeps every fixing; the next solve
// judges that trial.
//
// The evaluator is a member of the child-evaluation family (strong_child_eval.h): the working
// model, the integer arrays and the activity sums are the node's again on return; only the order
// of the list and the undone count tell what happened.
#ifndef MIP_FIXING_SET_EVAL_H
#define MIP_FIXING_SET_EVAL_H

#include <vector>

#include "mip/branching/tentative_child.h"

struct BranchingCall;
struct MipView;
struct MipBnbContext;

// Fixing-list entries: c fixes column c to 0, ~c fixes it to 1.
inline int fixing_column(int entry) {
  return entry >= 0 ? entry : ~entry;
}

// The scratch of the conflict analysis, beside the tentative solves' scratch; sized once.
struct FixingSetScratch {
  TentativeScratch tentative;
  std::vector<double> phase1;                // per basis position, then the row multipliers
  std::vector<double> reduced;               // per column: the phase-one reduced cost
  std::vector<double> col_lower, col_upper;  // per column: the bounds the certificate is read on
  std::vector<double> row_lower, row_upper;  // per row and cut row
  std::vector<int> col_length;               // per column: its entries in rows and cut rows
  std::vector<double> pair_dist;             // per candidate: the distance to its nearer integer
  std::vector<int> pair_col;
};

// Sizes the scratch for the working model as it stands (its rows and the pool's cuts). 0 or 2001.
int node_fixing_set_size_scratch(MipBnbContext *ctx, FixingSetScratch *s);

// Mode of the conflict reduction: 0 none (the fixings are propagated first), 1 one pass without
// a re-solve, 2 passes with re-solves and a trial drop of the weakest needed fixing when a pass
// drops nothing.
constexpr int kFixingSetPropagate = 0;
constexpr int kFixingSetOnePass = 1;
constexpr int kFixingSetRepeat = 2;

// Evaluates the `len` fixings of `list`. *undone receives the fixings at the end of the list
// that are not part of the conflict; *child_obj the relaxation's objective (model sense) when it
// was solved; *frac_count its fractional count; *solved 1 once a relaxation was solved; *err
// 2001, 2015, 2016 or 2023. Returns the verdict codes of strong_child_eval.h: 1 integral (offered
// as an incumbent), 0 fractional, 2 a bound only, -1 infeasible or cut off, -2 unreliable, -3
// stop, -4 the evaluation's own time budget.
int node_eval_fixing_set(MipBnbContext *ctx, int len, int *list, int *undone, double *child_obj,
                         int *frac_count, int *solved, int *err, int mode, FixingSetScratch *s);

// Picks and evaluates a fixing set among the candidates (cand_count columns, values in x by
// column), other than exclude_col: the free binaries nearest to an integer, taken while their
// distances add up to at most 0.49 and no more than max(10, n / 2) + 1 of the n qualifying ones,
// each fixed to its nearer integer (0 at 0.5). The node's basis (node, or -1 for the top node) is
// loaded again after a solve. *list_len receives the fixings (with -1: the conflict's size).
// Returns 0 when fewer than two qualified, 1 when the set was solved and is not infeasible, -1
// infeasible or cut off, or the evaluator's negative verdicts.
int node_try_fixing_set(MipBnbContext *ctx, int *list_len, int *list, int exclude_col,
                        int cand_count, const int *cand_cols, const double *x, int mode,
                        double *child_obj, int node, int *err, FixingSetScratch *s);

// The family's member (branching_family.h): node_try_fixing_set over the call's candidates
// (found: a conflict).
int fixset_try_run(const MipView &view, BranchingCall &call);

#endif
