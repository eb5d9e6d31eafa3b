// Bound propagation through the rows of the working model while the search prepares a node: the
// integer bounds each row's activity sums imply, the link records and minimum levels, the
// lifting of integer equality rows and the multiple rule, repeated while they find something
// (at most eleven rounds), each productive round closed by the row test that proves a row
// infeasible from its activity bounds. Around it stand the small appliers the node code calls:
// the partners of a fixed set-packing binary and the integer bound arrays pushed back into the
// model.
//
// The driver changes only the integer bounds of the BbIpData and the activity sums of the
// BbLpData (they always move together); the caller decides where the changes are kept. At a tree
// node bandb_node_propagate keeps them as change records of the node (int_tightening_records.h),
// so that the search undoes them when it leaves the node's subtree. The double bounds the sums
// were built with are the global bounds: a continuous bound a node tightened is not in the sums,
// which only makes them looser.
#ifndef MIP_NODE_BOUND_PROPAGATION_H
#define MIP_NODE_BOUND_PROPAGATION_H

#include "mip/analysis/int_multiple_rule.h"
#include "mip/context/bnb_context.h"
#include "mip/propagation/propagator_family.h"

// Proves a row infeasible from its activity bounds. tol is the feasibility tolerance, zt the
// zero threshold; a row whose verdict rests on inexact sums is recomputed first, and a row
// outside the exact classes (set rows, covering rows, unit rows) is only declared infeasible when
// it stays so at the tolerance scaled by its size, max(|rhs|, largest coefficient). redundant
// (optional, one int per row) receives 1 for a row that can never be violated, else 0. Returns
// 0, -1 for an infeasible row of an exact class, otherwise -1 - i for the first infeasible row
// i.
int bandb_check_row_activities(MipBnbContext *ctx, BbLpData *lp, double tol, double zt,
                               int *redundant, const double *lower, const double *upper);

// Where a propagation starts and what it may use besides the context.
struct BoundPropagationInput {
  // The integer columns whose bounds changed before the call: only the columns sharing a row
  // with them are examined in the first round, later rounds follow the columns changed in the
  // round before. seed_count < 0 examines every integer column in every round.
  const int *seed_cols = nullptr;
  int seed_count = -1;
  // The binary column the caller just fixed (-1 none), and the integer bounds by position before
  // the caller's change (may be null): fixed binaries have their conflict-graph implications
  // followed through the propagator family's walk when bit 0x80 of prelevel_tree is set.
  int fixed_column = -1;
  const int *prev_lower = nullptr;
  const int *prev_upper = nullptr;
  // The double bounds of every column the activity sums were built with (the walk writes the
  // bounds it fixes at the root into them).
  double *lower = nullptr;
  double *upper = nullptr;
  const MultipleRules *rules = nullptr;  // may be null
};

// The scratch one propagation needs; sized once per solve (bandb_size_propagation_work), never
// grown inside a call.
struct BoundPropagationWork {
  std::vector<int> marks;        // per column: -1 another block, 1 implications followed, 0 free
  std::vector<int> listed;       // per column: 1 when queued for the current round
  std::vector<int> row_seen;     // per row: 1 when its columns were queued this round
  std::vector<int> queue;        // the columns of the current round
  std::vector<int> changed;      // the columns changed in the current round
  std::vector<int> round_lower;  // integer bounds by position at the start of the round
  std::vector<int> round_upper;
  std::vector<int> walk;  // the implication walk's queue
};

// Sizes the scratch for the context's columns, rows and integer columns. Returns 0 or 2001.
int bandb_size_propagation_work(const MipBnbContext *ctx, BoundPropagationWork *w);

// The propagation. *changes receives the fixings the passes report. Returns 1 when any bound
// changed, 0 when nothing did, negative when the node is infeasible (-1, or -1 - i from the row
// test for row i); the bounds changed before an infeasibility was found stay changed.
int bandb_propagate_bounds(MipBnbContext *ctx, const BoundPropagationInput &in,
                           BoundPropagationWork *w, int *changes);

// Fixes the other binaries of every set-packing row (classes 3, 6 and 15) that binary column j,
// now fixed, makes binding. Each fixing is recorded at the current node (globally at the root,
// int_tightening_records.h) and entered in new_lower / new_upper (by integer position, may be
// null); with bit 0x80 of prelevel_tree its implications are followed through the propagation
// seam's walk. Returns the columns fixed, -1 when a row holds two active literals (the node is
// infeasible); an error of the recording (2001, 2015) goes to *error with the count so far.
int bandb_fix_gub_partners(int j, MipBnbContext *ctx, int *work, int *new_lower, int *new_upper,
                           int *error);

// Copies the integer bounds of the positions in the list (the first int_col_count) into lower /
// upper. The compaction leaves the removed positions in the integer arrays beyond the count, so a
// copy of the whole arrays would overrun scratch sized by the count.
void bandb_copy_int_bounds(const BbIpData &ip, int *lower, int *upper);

// Pushes the integer bounds new_lower / new_upper (by integer position) into the BbLpData and
// the integer arrays, and with to_model into the working model. With both buffers (int_count
// entries each) and to_model the model gets one call per side; otherwise one call per column.
// The global bounds are not touched. Returns 0 or 2015 when the model refused a change.
int bandb_apply_int_bounds(MipBnbContext *ctx, const int *new_lower, const int *new_upper,
                           int *int_buffer, double *double_buffer, int to_model);

// Hands the continuous bounds back after a trial: every continuous column whose global bound is
// looser than lower / upper (the bounds the BbLpData was last told of) gets it back there, the
// row data told. Bounds are only loosened. Nothing happens when lower is null.
void bandb_sync_continuous_bounds(MipBnbContext *ctx, double *lower, double *upper);

// Rounds inward the bounds of the continuous columns whose values are integral (col_flags 0x8)
// where lower / upper differ from the reference bounds ref_lower / ref_upper, to the next whole
// number inside; a bound less than max(1e-5, feas_tol) past a whole number is left alone. The row
// data are told; with to_model the reference bounds and the working model follow. Returns 1 when a
// bound changed, else 0, or 2015 when the model refused a change.
int bandb_round_integral_continuous_bounds(MipBnbContext *ctx, double *lower, double *upper,
                                           double *ref_lower, double *ref_upper, int to_model);

// Propagates the changes that made `node` (its own change and fixings, and those of the
// auxiliary nodes just above it) and keeps what it finds as change records of the node. Returns
// the bounds tightened, -1 when the node is infeasible (nothing is kept then), 0 with *error set
// (2001, 2015) when it could not finish.
int bandb_node_propagate(MipBnbContext *ctx, int node, int *error);

// The same as a member of the propagator family, on call.node, with call.error.
int bandb_node_propagate_run(const MipView &view, PropagatorCall &call);

#endif
