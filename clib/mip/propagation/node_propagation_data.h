// The working data the node-propagation seam keeps for the node slots (bound propagation at tree
// nodes and node preprocessing), created at the first call that needs it and kept to the end of
// the solve behind the seam's `data`, so that no node allocates.
#ifndef MIP_NODE_PROPAGATION_DATA_H
#define MIP_NODE_PROPAGATION_DATA_H

#include <new>
#include <vector>

#include "mip/analysis/int_multiple_rule.h"
#include "mip/propagation/node_bound_propagation.h"
#include "mip/propagation/probe_closure.h"
#include "mip/propagation/probe_implication_cuts.h"

struct MipBnbContext;

// Sets *v to n zeroed entries (none for a negative n): 0, or 2001 when memory runs out.
template <typename T>
int bandb_assign_zeroed(std::vector<T> *v, int n) {
  try {
    v->assign(static_cast<size_t>(n > 0 ? n : 0), T{});
  } catch (const std::bad_alloc &) {
    return 2001;
  }
  return 0;
}

// The scratch of node preprocessing (node_preprocess.h), sized by its first pass.
struct NodeProbeScratch {
  int sized = 0;
  std::vector<int> saved_lower, saved_upper;       // per integer position: bounds outside a trial
  std::vector<int> lower_node_of, upper_node_of;   // per integer position: the pass's aux nodes
  std::vector<int> candidates, seeds, trial_cols;  // per column
  std::vector<float> scores, fractions;            // per column
  std::vector<double> trial_pairs;                 // two per column
  std::vector<double> copy_lower, copy_upper;      // per column: the bounds the sums hold
  std::vector<int> probed_epoch;                   // per column: the epoch it was probed in
  std::vector<int> row_count, row_epoch;           // per row
  std::vector<int> member_marks;                   // per column: the containment test's marks
  std::vector<int> equal_epoch;                    // per row: the epoch it is an equation in
  // One epoch per node visit the passes work at (the node and the search's branch count).
  int epoch = 0;
  int epoch_node = -3;
  long long epoch_branch = -1;
  SetRowGraph graph;              // the pass's implication graph (probe_closure.h)
  std::vector<int> closure_list;  // per column: the implication walk's list
  std::vector<int> merged_cols;   // per column: the trial at 1's list, kept for the merge
  std::vector<int> listed_marks;  // per column: 1 for a column scored as a candidate
  // The implications of the pass's merged trials that the relaxation point violates.
  std::vector<ProbeImplication> implications;
};

struct NodePropagationData {
  BoundPropagationWork work;
  std::vector<int> seeds;  // per column at most one seed
  std::vector<int> prev_lower, prev_upper, found_lower, found_upper;
  std::vector<int> lower_node_of, upper_node_of;
  MultipleRules rules;
  NodeProbeScratch probe;
};

// The seam's data, created on the first call: null with *error 2001 when it cannot be made, null
// with *error 0 when another component holds the seam's data.
NodePropagationData *bandb_node_propagation_data(MipBnbContext *ctx, int *error);

#endif
