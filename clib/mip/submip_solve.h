// The sub-MIP solve: a complete, smaller branch-and-bound solve that a running solve starts on a
// model (as a rule its own working model, with some bounds changed): presolved when asked, with
// its own context (its own generator, settings and cut pool), lowered effort, the outcome and
// best point left in the model's MipSolution and the work counters handed back.
//
// The sub-MIP shares no mutable state with the solve that starts it. Its settings come by value:
// the block its caller hands it (SubMipSettings::params), of which the settings it switches
// (cutoff, node selection, heuristic level, cut share) go into a copy the set-up reads; it never
// reads or writes the model's parameter blocks for them. Its problem is its own too
// (submip_problem.h): a copy of the model's own rows and its columns with the bounds they have
// when the sub-MIP starts, or those of the shape its caller gives (submip_shape.h), the rows it is
// lent, its MIP callback and a cut pool of its own. The
// model is only read while the sub-MIP runs; its record receives the sub-MIP's result at the end.
#ifndef MIP_SUBMIP_SOLVE_H
#define MIP_SUBMIP_SOLVE_H

#include "mip/mip_params.h"
#include "zunka.h"

struct BnbSettings;
struct MipDebugSolution;
struct ConflictGraph;
struct SolverModel;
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
MipParamBlock bnbsolve_submip_params(const MipParamBlock &model_params, const SubMipSettings &s,
                                     double parent_bound, int sense);

// The heuristic level h of a presolved sub-MIP (n0 columns, k0 integers before the presolve, n1
// and k1 after) lowered by d: 2 with h above 4 and many integers kept (n1 < 10 k1) or the model
// shrunk to a tenth, or with more integers than before, else 1; by 2 d when the search runs on
// the model itself (same_model). Levels of 1 and below stay.
int bnbsolve_submip_heuristic_level(int h, int n0, int k0, int n1, int k1, bool same_model);

// The effort of a heuristic sub-MIP (mode 0 or 1): strong branching down to a third of its level
// plus one (at most 1 on a nonlinear model), its candidates likewise, at most 20 root cut passes
// and 2 passes without improvement, at most one tree reordering level, the root and tree cuts off
// when cuts_in_heuristics is 0 (a few families off at -1), and an optimality tolerance of 1e-8.
void bnbsolve_submip_lower_effort(BnbSettings *s, int cuts_in_heuristics, bool is_nonlinear);

// Solves `model` (which must carry a MipSolution) as a sub-MIP, on its own copy of the model.
// The MipSolution receives the status (1 optimal, 3 infeasible, 5 feasible), objective, point,
// bound and counters; the copy's record, which the search and its callbacks see, is one level
// deeper (submip_depth) than the model's. Rows lent by the record are rows of the copy.
// Returns 0, 2001,
// 2017 (time limit before the search, or the time or work limit hit), 2023 (stop asked by the
// progress callback), or the error of the presolve, set-up, search or postsolve.
int bnbsolve_solve_submip(SolverModel *model, SubMipSettings *settings, SubMipCounters *counters,
                          SubMipReport *report, char *message_buffer);

#endif
