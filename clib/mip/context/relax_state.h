// The relaxation of one branch-and-bound solve: the snapshot of its last solution, the choice of
// method and its scaling state, the accuracy verdict of the last solve, the root solve's time,
// rows and iterations, and the root reduced costs kept for fixing. The relaxation solve, its
// method choice and its accuracy checks own it.
#ifndef MIP_RELAX_STATE_H
#define MIP_RELAX_STATE_H

#include <vector>

#include "dispatch/solve_request.h"
#include "mip/context/relaxation_snapshot.h"
#include "zunka.h"

// Who asks for the relaxation (BnbRelaxState::solve_phase). The root's first relaxation starts
// from a fresh solver state; its re-solves (the root passes and cut rounds) and the tree's
// relaxations start from the basis the model holds. Phase 3 marks the tree after the current
// node was deleted.
constexpr int kSolvePhaseRootFirst = 0;
constexpr int kSolvePhaseRootResolve = 1;
constexpr int kSolvePhaseTree = 2;

struct BnbRelaxState {
  // The settings of the next relaxation solve: the run's request, changed by the method choice,
  // the limits and the cutoff of each solve as the search goes on.
  SolveRequest request;
  RelaxationSnapshot snapshot;
  int dj_tag = 0;
  int solve_phase = 0;

  // Settings and counters of the relaxation method choice.
  int topopt = 0;
  int reopt = 0;
  int topopt_dual_pref = 2;
  int reopt_dual_pref = 2;
  double obj_norm = 0;
  double switchfac_sim_ipm_iter = -1;
  int nnz_count = 0;
  int link_bin_count = 0;
  int link_bin_split = 0;
  std::vector<int> link_columns;  // the linking columns the few-row path found
  int scale_state = 0;  // 0 start, 1 after a scaled solve, 2 scaling off for good

  // The last relaxation solve as its accuracy checks judged it.
  int last_relax_method = 0;        // method of the last ZKoptimize call
  int relax_valid = 0;              // 4 once a relaxation was solved to optimality
  double relax_violation = 0;       // largest primal violation of the last solution
  double relax_dual_infeas = 0;     // its dual violation
  double relax_dual_bound = -1e30;  // objective bound from its reduced costs
  int relax_dual_bound_invalid = 0;
  int numerics_mode = 0;  // 0 normal, 1 scaling level 2, 2 scaling off and fresh solver memory
  int counter_a = 0, counter_b = 0, counter_c = 0;
  int rcfix_pending = 0, rcfix_pending2 = 0;  // reduced-cost fixing waits for a solved relaxation

  // Bookkeeping of the relaxation solve across calls. relax_solves counts every call (never
  // reset), relax_flagged the calls that found the relaxation below its reference bound.
  int relax_calls = 0;
  int relax_solves = 0;
  int relax_flagged = 0;
  double relax_primal_objective = 0, relax_dual_objective = 0;
  int root_solve_tag = -1;
  // The method that solved the root's first relaxation, after a concurrent race or a switch-over
  // to the barrier: 1 primal, 2 dual, 3 barrier, 4 nonlinear; -1 until then.
  int root_lp_method = -1;
  // The root relaxation's solve time and rows; later the longest solve seen while a
  // switch-over to the barrier is armed.
  PackedTimeStamp root_relax_time = {};
  int root_rows = 0;
  // Iterations of the root solve; root_simplex_iterations is -1 after a barrier root and grows
  // with every switch-over stop.
  int root_simplex_iterations = 0, root_barrier_iterations = 0, root_nlp_iterations = 0;
  int fp_running = 0;      // the feasibility pump runs: a switch-over stop leaves the root count
  int switchover_off = 0;  // no switch-over limits at all

  // The root's reduced costs and the objective they were taken at, for reduced-cost fixing.
  std::vector<double> root_reduced_costs;
  int root_reduced_costs_valid = 0;
  double root_objective_for_fixing = -1e30;
};

// While one lives, relaxation solves run unscaled from a fresh solver state, so that the rows
// hold to the tolerance in the model's own units, as the candidate check measures them; the
// scaling choice of the search comes back when it ends.
class UnscaledRelaxation {
 public:
  explicit UnscaledRelaxation(BnbRelaxState &relax)
      : relax_(relax), scale_state_(relax.scale_state) {
    relax.scale_state = 2;
    relax.relax_valid = 0;
  }
  ~UnscaledRelaxation() { relax_.scale_state = scale_state_; }
  UnscaledRelaxation(const UnscaledRelaxation &) = delete;
  UnscaledRelaxation &operator=(const UnscaledRelaxation &) = delete;

 private:
  BnbRelaxState &relax_;
  int scale_state_;
};

#endif
