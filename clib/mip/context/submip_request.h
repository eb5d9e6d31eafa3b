// The records of one sub-MIP request: what the starting search asks of the sub-MIP (its limits,
// cutoff, shape, lent rows and references), what the sub-MIP hands back (its work and the cause
// of its end) and how it ended. The search reaches the sub-MIP through its services
// (mip_view.h); these records are all a component needs to ask for one.
#ifndef MIP_SUBMIP_REQUEST_H
#define MIP_SUBMIP_REQUEST_H

#include "mip/context/mip_params.h"
#include "zunka.h"

struct ConflictGraph;
struct MipDebugSolution;
struct SubMipLentRows;
struct SubMipShape;

// The settings of one sub-MIP, filled by the caller. The solve writes back cutoff_flag and
// cutoff_objective only.
struct SubMipSettings {
  int mode = 0;  // 2: branch_limit and itr_limit replace the sub-MIP's limits
  double itr_limit = -1;
  int branch_limit = -1;
  double time_limit = -1;  // seconds of wall time, -1 none
  // Seconds on the work clock (work_clock.h), -1 none: the sub-MIP stops after that work as it
  // stops at its time limit (2017), the same on every run. Its iterations stay within itr_limit
  // as well when one is given.
  double work_limit = -1;
  double time_limit_copy = -1;
  int print_level = 0;
  int cutoff_flag = 0;  // 0 none, 1 cutoff given, 2 cutoff of a known solution; in and out
  double cutoff_objective = 1e30;  // model sense; in and out
  double parent_cutoff = 1e30;     // the starting solve's cutoff, minimising sense
  int parent_node_count = 0;
  int submip_mode = 0;             // 0 ordinary, 1 the bound is the parent's, 2 or more the larger
  int node_sel_switch = 0;         // non-zero: node-selection rule 4 may become 6
  MipCallback callback = nullptr;  // the MIP callback of the sub-MIP's own problem
  void *callback_data = nullptr;
  int node_limit = -1;  // active-node limit, -1 none
  double aopt_time_limit = -1, aopt_time_limit2 = -1, aopt_gap = 0;
  int presolve_level = 0;  // MIP presolve level, 0 none
  // The MIP parameter block the sub-MIP starts from: the starting search's own
  // (MipBnbContext::params) with the changes the caller made on its copy. The sub-MIP reads it
  // and never writes it; null: the model's block (only read).
  const MipParamBlock *params = nullptr;
  int heu_level = -1;  // heuristic level of the sub-MIP before its own lowering; -1: the block's
  // What the sub-MIP's gaps are measured against: 0 its incumbent (or the cutoff), 1 nothing
  // (every gap infinite: the search ends only when the tree is empty or a limit is hit), 2 or
  // more target_objective (model sense): the search ends once its bound shows that no point
  // beats the target by more than the tolerances. With a mode the cutoff record is the search's
  // cutoff as given, the model's own cutoff parameter is not taken.
  int solution_mode = 0;
  // The sub-MIP's in_fixing_driver (BnbSettings); -1: the calling search's.
  int in_fixing_driver = -1;
  double target_objective = 0;
  // Rows every point of the sub-MIP must satisfy besides the model's (submip_lent_rows.h); null:
  // none.
  const SubMipLentRows *lent_rows = nullptr;
  // The objective of the sub-MIP's own problem with its constant 0, one cost per column of the
  // model; null: the model's. Only read.
  const double *costs = nullptr;
  // The bounds, types and row senses of the sub-MIP's own problem in place of the model's
  // (submip_shape.h): a heuristic's fixings and the restricted sub-MIP's changes; null: the
  // model's. Only read.
  const SubMipShape *shape = nullptr;
  // The starting solve's conflict graph over the model's columns, or null: the sub-MIP's
  // presolve starts its own graph from it. Only read.
  const ConflictGraph *parent_graph = nullptr;
  // The starting search's debug solution (debug_solution.h), for a sub-MIP that searches the
  // search's remaining problem; null for the others (a heuristic's sub-MIP may cut it off).
  MipDebugSolution *debug = nullptr;
};

// The deepest sub-MIP nesting at which a sub-MIP may start another one.
constexpr int kSubMipNestingLimit = 3;

// The starting solve's counters and stop state, in and out: with submip_mode non-zero the
// counters seed the sub-MIP; after a solve they hold its totals. parent_bound (minimising sense)
// rises to the sub-MIP's best bound with submip_mode 2 or more.
struct SubMipCounters {
  int lp_count = 0, branch_count = 0;
  double sim_iters = 0, bar_iters = 0, nlp_iters = 0;
  double work_units = 0;  // on the work clock (work_clock.h)
  // The strong-branching children, their iterations and seconds (BnbSearchStats), so that a
  // search that went on in a sub-MIP (a restart) still shows its strong branching.
  long sb_children = 0;
  double sb_child_iters = 0, sb_child_seconds = 0;
  int stop_cause = -1;
  PackedTimeStamp last_incumbent_time = {};
  double parent_bound = -1e30;
};

// What the solve reports besides its result.
struct SubMipReport {
  int tolerance_stop = 0;      // ended on a user tolerance (outcome 5 or -5)
  int solved_in_presolve = 0;  // the presolve solved the model
};

// The settings the sub-MIP's set-up reads: the model's block with the record's heuristic level,
// cutoff and time limit, and best-first node selection (rule 4) switched to rule 6 when the
// record allows it and the cutoff lies more than 1 % (plus 0.01) away from the parent's bound
// (minimising sense; `sense` the objective sense), or there is no cutoff.

#endif
