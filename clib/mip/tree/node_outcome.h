// What becomes of a node once its relaxation is solved: a stop code ends the search, an
// unbounded or failed relaxation sends the node back to the heap flagged benign, a cut-off or
// infeasible one ends it, and a solved one gets its bound and is pruned, accepted as an
// incumbent, or has its subtree's bounds cut by its own reduced costs (subtree_redcost_fixing.h,
// unless its relaxation is unreliable), stores its basis and is branched (the children going to
// the dive list).
#ifndef MIP_NODE_OUTCOME_H
#define MIP_NODE_OUTCOME_H

struct MipBnbContext;
struct NodeWorkResult;

// What the tree search hands over besides the relaxation status.
struct NodeFinishInput {
  int node = -1;
  int select_mode = 3;        // 5 for node-selection rule 6, 3 for rule 4
  double time_limit = -1;     // for the incumbent update
  double dive_reference = 0;  // the node's bound in the model's sense before its solve
  int forced_delete = -1;     // a node whose path conflicted: deleted with its ancestors
  int restart_allowed = 0;    // a top-level search: the outcome may ask for a restart
};

// The tree search's loop state that the outcome reads and writes.
struct NodeFinishState {
  int held_ninf = -1;     // clearly fractional count of the last branched node, -1 none
  int continue_dive = 0;  // the node is to be solved again (its bounds changed)
  int stop = 0;
  int flush_held = 0;  // both held lists ended empty
  int tree_done = 0;   // the remaining tree is proven empty
  int iteration = 0;   // reset when the node's point became the incumbent
  int restart_wanted = 0;  // the remaining problem is to be solved again as one sub-MIP
};

// Finishes the current node. *status is read and may be rewritten (20 for a benign node, 3 for a
// node left without children). `work` holds the candidate counts of the node work (its counts
// may change). Returns 0 or an error (2001, 2015, 2016, 2017, 2023, or a callee's).
int bandb_finish_node(MipBnbContext *ctx, int *status, NodeWorkResult *work,
                      const NodeFinishInput &in, NodeFinishState *state);

// Folds the current node (not a root) into its only live child while that child is branched:
// the child's fixings and its own change, as a fixing entry when it restricts something (a bound
// change on a 0/1 column), join the node's list, the child's children become the node's and the
// node takes the child's bound. It stops at two children or none, at an open child (folded once
// it is solved and branched), at a change of another kind, and at a bound change that is not on a
// 0/1 column or is on the column of the node's own change. The working model holds the current
// node's state afterwards. Returns 0 or an error of a model change (2015).
int bandb_absorb_single_child(MipBnbContext *ctx, int node);

// The sum over the integer columns of their integer ranges (the dive test's breadth measure).
double bandb_integer_range_sum(const MipBnbContext *ctx);

#endif
