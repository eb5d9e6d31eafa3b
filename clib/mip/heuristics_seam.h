// Where the primal heuristics meet the search. The search calls these slots and nothing else of
// the heuristics; a heuristic sets its slot here (the member initialiser is the registration) and
// keeps its working data behind `data`, which it creates at set-up and which bandb_free_context
// hands to `release`. A missing slot is skipped by its caller, which is the search of today.
//
// Every point a heuristic finds goes to bandb_new_incumbent (incumbent.h), the one road to the
// incumbent: it checks the point against the model's bounds, integrality and rows before it takes
// it, so a heuristic never stores a solution itself. Whether an offer improved the incumbent is
// read from the cutoff (BnbIncumbentState::incumbent_obj) before and after it; the counter
// new_incumbent_pending counts offers the open nodes were not pruned against and never tells a
// caller that its own offer succeeded.
//
// The names of the heuristics and the small solvers, one per routine, whatever a description of
// a caller calls them (seams.md lists the other names and the arguments). The small solvers are
// the driver's own paths, declared in their headers:
//   knapsolve_solve_root              few_row_solver.h, before the root relaxation
//   knapsolve_detect_linking_columns  linking_columns.h, when the search goes on
//   knapsolve_enumerate               enumeration_search.h, solver type 2 and the tree
//   knapsolve_knapsack                knapsack_solver.h, the cut generators
//   knapsolve_solve_by_submip         the block solve over the linking columns after the root
//                                     (linking_enumeration.h)
// Each heuristic keeps the argument list of its own description and is reached through a slot
// here once its call place is built:
//   bnbround_round_relaxation         the slots round_relaxation and round_point below
//                                     (rounding_driver.h)
//   bnbheu_root_reduced_cost_search   the root passes and the root cut heuristic pass
//   bnbheu_bigm_heuristic             the first root heuristic of a linear model
//   bnbheu_root_pump                  the root pump, when the big-M heuristic found nothing
//   bnbheu_objective_pump             the objective pump after the root pump
//   bnbheu_submip_resolve             the re-solve in place of the tree search
//   bnbheu_objective_level_search     the tree search's objective levels
//   bnbheu_switched_parameter_submip  the tree search's sub-MIP with switched settings
//   bnbheu_solve_restricted_submip    the fixing heuristics' closing sub-MIP
//   bnbheu_fixing_driver              the root cut rounds' fixing heuristics
//   bnbheu_shift_heuristic            the root cut rounds' repair heuristic (shift_heuristic.h)
//   bnbheu_enumerate_fractional       the slot enumerate_fractional below (fractional_enumeration.h)
#ifndef MIP_HEURISTICS_SEAM_H
#define MIP_HEURISTICS_SEAM_H

#include <vector>

#include "mip/fractional_enumeration.h"
#include "mip/probe_closure.h"
#include "mip/rounding_driver.h"

struct MipBnbContext;

struct HeuristicsSeam {
  void *data = nullptr;                   // the heuristics' working data, not the search's
  void (*release)(void *data) = nullptr;  // frees `data`; null when there is nothing to free
  // The most integer columns the fix-and-solve worker's dives may fix, kept across the fixing
  // driver's calls (the worker lowers it after a fruitless sub-MIP); -1 until the driver's
  // first call sets it to the integer columns.
  int fix_limit = -1;
  // The end of the running heuristic's budget on the solve's wall clock, in seconds since the
  // solve began, -1 while none runs under one: the fixing driver sets it for its stages, and
  // every sub-MIP started before it passes takes no more than what is left of it
  // (submip_time_left), whatever its work budget still allows.
  double wall_deadline = -1;
  // The implication graph the fixing bookkeeping follows from a fixed binary
  // (bnbheu_propagate_fixing), and its walk's list: measured by the fix-and-solve worker at its
  // entry bounds, which its fixings only narrow, so what the walk fixes holds; without clique
  // sides outside a worker's run.
  SetRowGraph fixing_graph;
  std::vector<int> fixing_walk;

  // Enumeration of the fractional columns at the current node (mode > 0: from the root of the
  // tree or of the current block; arg 1: the relaxation is solved again after each cut, as the
  // cut rounds want). Returns the number of cuts it added (non-zero when it changed the model);
  // *error receives 0 or an error, *outcome 1 when it settled the node, -1 when it left it
  // unsolved.
  int (*enumerate_fractional)(MipBnbContext *ctx, int *error, int *outcome, int mode,
                              int arg) = bnbheu_enumerate_fractional_slot;

  // Called once by the driver when the row data is refreshed before the root, while
  // BnbSettings::relaxation_rounding is on: gives the column data what the rounding reads (its
  // column classes). Returns 0 or an error.
  int (*prepare_rounding)(MipBnbContext *ctx) = bnbround_classify_columns;

  // Rounding of the relaxation point in the snapshot, whose fractional integer columns are the
  // first num_candidates of ipdata.int_fractional_list: after the root relaxation (max_hard
  // kRoundingEffortRoot), in the root node loop and at tree nodes (kRoundingEffortNodes), while
  // bnbround_wanted holds (BnbSettings::relaxation_rounding, off by default).
  // *found is 1 when its point became the incumbent (offered without a node: the open nodes
  // are pruned by the caller's ordinary road). Returns 0 or the incumbent update's error.
  int (*round_relaxation)(MipBnbContext *ctx, int num_candidates, int max_hard,
                          int *found) = bnbround_round_snapshot;

  // Rounding of a fractional point the branching solved beside the node (a strong-branching
  // child, a tentative solve of the branching step: node_round_trial_point) over its fractional
  // integer columns `candidates` (max_hard kRoundingEffortNodes), under the same switch as
  // round_relaxation. *found as there. Returns 0 or the incumbent update's error.
  int (*round_point)(MipBnbContext *ctx, const double *point, double point_objective,
                     int num_candidates, const int *candidates, int max_hard,
                     int *found) = bnbround_round_point;
};

#endif
