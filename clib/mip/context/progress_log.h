// The progress log of the branch and bound: every call publishes the counters and the bound into
// the MIP solution records (so queries and the progress callback see them), runs the model's
// callback dispatcher, and at a print level above 0 writes one row of the progress table to the
// model's log callback, with the two header lines before every 25th call (counted whether
// printed or not).
//
// Columns: branches, open nodes, relaxations solved, best bound, best integer value, relative
// gap, elapsed seconds, seconds spent in relaxations. A cut-pass row starts with "C(" and the
// pass number and its cuts; a feasibility-pump row shows the pump's sum in place of branches and
// nodes. The last column tags where an incumbent came from ("(*K)", "(*FP)", ...) and, for a
// sub-MIP measured against its parent's bound, carries a "-" inside the parenthesis.
#ifndef MIP_PROGRESS_LOG_H
#define MIP_PROGRESS_LOG_H

struct MipBnbContext;
struct SolverModel;

// Kinds of row.
constexpr int kProgressPlain = 0;
constexpr int kProgressIncumbent = 1;           // tagged by the source below
constexpr int kProgressHeuristicIncumbent = 2;  // tagged "(*H) "

// Sources of an incumbent (row kind 1) and of rows from other routines.
constexpr int kSourceKnapsack = 2;
constexpr int kSourceStrongBranch = 3;
constexpr int kSourceSearch = 4;
constexpr int kSourceTree = 5;
constexpr int kSourceCuts = 6;
constexpr int kSourceAdvancedHeuristic = 7;
constexpr int kSourceAdvancedBranching = 8;
constexpr int kSourceSetEnumeration = 9;
constexpr int kSourceSubBranchAndBound = 10;
constexpr int kSourceAdvancedHeuristicInteger = 11;
constexpr int kSourceFeasibilityPump = 12;
constexpr int kSourceCategorizing = 20;

// Publishes the counters, runs the dispatcher with `callback_time_limit` (seconds, -1 none) and
// writes a row of `row_kind`. Returns 0. Does nothing when the solve is neither a sub-MIP nor
// has integer columns.
int bandb_progress_log(MipBnbContext *ctx, int row_kind, double callback_time_limit, int source);

// Writes relaxations solved, branches, iteration totals, the node count and the seconds left of
// the optimality allowance into the model's MIP solution record (nothing without one).
void bandb_publish_counters(const MipBnbContext *ctx, SolverModel *model, double seconds_left);

#endif
