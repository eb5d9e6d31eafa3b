// The merge of the two trials of a binary in node probing. When the trial of binary p at 1 and
// the trial at 0 both propagated without a contradiction, every point of the node lies in one
// of the two trial boxes, so a column's lower bound may rise to the smaller of its two trial
// lower bounds and its upper bound fall to the larger of the two trial upper bounds.
// bandb_merge_probing_bounds runs after the trial at 1 in record mode (it lists every column the
// trial tightened with its trial bounds) and after the trial at 0 in merge mode (it applies the
// merged bounds and lists the implications of the two trials that the relaxation point violates,
// for the cuts of probe_implication_cuts.h).
//
// Where the merged bounds are kept: an integer column's bound goes through the tightening records
// (int_tightening_records.h): at the root for the whole solve, below it as a change of the tree
// that the search undoes when it leaves the node's subtree. A continuous column's merged bounds
// are applied only at the root, to the global bounds and the working model; below the root no
// change record holds them, so they are left out (the node keeps its looser bounds).
#ifndef MIP_PROBE_MERGE_H
#define MIP_PROBE_MERGE_H

#include "mip/propagation/probe_implication_cuts.h"

struct MipBnbContext;

// The columns the trial at 1 tightened, with their trial bounds (lower, upper) in `pairs`; the
// caller's arrays hold room for every column.
struct ProbeTrialList {
  int count = 0;
  int *cols = nullptr;
  double *pairs = nullptr;  // two per listed column
};

// Everything one call reads and writes besides the context.
struct ProbeMergeCall {
  ProbeTrialList *list = nullptr;
  // The caller's tentative continuous bounds (per column) that the trials tightened and the row
  // sums were built with; null when continuous columns take no part.
  double *tentative_lower = nullptr;
  double *tentative_upper = nullptr;
  // The integer bounds by position before the trials of p; the merge keeps them up to date with
  // the merged bounds, and the caller restores the integer arrays from them after each trial.
  int *snapshot_lower = nullptr;
  int *snapshot_upper = nullptr;
  // The auxiliary nodes of this probing pass per integer position (int_tightening_records.h;
  // zero before the pass); null: below the root only 0-1 columns keep their merged bounds.
  int *lower_node_of = nullptr;
  int *upper_node_of = nullptr;
  int *changes = nullptr;     // raised by the bounds the merge moved
  int probed = -1;            // p
  int record_mode = 0;        // non-zero: after the trial at 1; zero: after the trial at 0
  const double *x = nullptr;  // the node's relaxation point, one value per column
  ProbeImplication *implications = nullptr;
  int *implication_count = nullptr;
  int implication_capacity = 0;
  double threshold = kProbeCutViolation;
};

// One call of the merge (see above). In both modes it finally hands every continuous bound that
// the tentative arrays hold tighter than the global bounds back to the global bound, the row
// sums told. In merge mode the list keeps only the binaries whose upper bound the merge lowered.
// Returns 0, or 2015 when the working model refused a merged bound (the merge stops there).
int bandb_merge_probing_bounds(MipBnbContext *ctx, const ProbeMergeCall &call);

#endif
