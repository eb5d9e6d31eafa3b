// The counters and clocks of one branch-and-bound solve that the progress line, the reports and
// the entry point read back: relaxations solved, branchings, nodes cut off, iterations by method
// and the times of the phases.
#ifndef MIP_SEARCH_STATS_H
#define MIP_SEARCH_STATS_H

#include "zunka.h"

struct BnbSearchStats {
  int lp_count = 0;
  int branch_count = 0;
  int cutoff_node_count = 0;
  int subtree_fixings = 0;     // bounds tightened by the subtree reduced-cost fixing
  int reorder_placements = 0;  // opposite decisions the tree reordering placed or made global
  int sb_bound_reorders = 0;   // strong-branching bounds placed above their node by it
  // Strong-branching children that bounded a partner slack (node_temp_partner_bound), and root
  // children whose implication learning fixed columns and solved them again.
  int sb_partner_bounds = 0, sb_child_learnings = 0;
  // Strong-branching children evaluated (each side of a candidate counts), their simplex
  // iterations and the seconds their evaluations took: what a child costs decides whether
  // strong branching pays.
  long sb_children = 0;
  double sb_child_iters = 0, sb_child_seconds = 0;
  // Simplex iterations of the tree nodes' own re-solves by the search loop: the measure of what
  // the strong-branching children below the root (sb_tree_child_iters) may spend
  // (node_sb_quota_share).
  double node_solve_iters = 0;
  double sb_tree_child_iters = 0;  // the iterations of the strong-branching children below the root
  int sb_child_edges = 0;   // conflict edges the root children learnt into the search's graph
  int sb_disagg_coefs = 0;  // row coefficients the root children's disaggregation changed
  int subtree_solves = 0;   // node subtrees solved as sub-MIPs (remaining_problem.h)
  int tree_cut_passes = 0;  // cut passes of the tree (node_cut_passes.h) run below the root
  // Steps of every enumeration search of the solve: the clock is read every hundred of them,
  // counted across calls because most calls take a handful of steps.
  long enumeration_steps = 0;
  // Boxes of the tree reordering proved worthless by the root's reduced costs, and the subtrees
  // it deleted because the box stayed worthless without the pruned node's own decision.
  int reorder_cost_proofs = 0, reorder_cost_deletions = 0;
  // Sub-MIPs of the reduced-cost fix-and-solve heuristic and the exclusion cuts it added
  // (reduced_cost_search.h), the raises of their right-hand sides and the binaries its one-flip
  // fixing fixed (one_flip_fixing.h).
  int rc_search_submips = 0, rc_search_cuts = 0;
  int rc_cut_strengthenings = 0, one_flip_fixings = 0;
  int tree_restarts = 0;  // restarts from the tree (the remaining problem as one sub-MIP)
  // The branching step's stages (branch_step.h): fixing sets judged, conflicts they proved,
  // children made by row dives, and children presolved (with the tightenings recorded and the
  // children found infeasible), children split again on a set-packing row, the objective
  // branching's cuts and bound raises, nodes branched on a set of literals, and nodes branched or
  // tightened on an objective-group row.
  int fixing_sets = 0, fixing_set_conflicts = 0, row_dive_branchings = 0;
  int objective_row_branchings = 0, objective_row_tightenings = 0;
  int presolved_children = 0, presolve_tightenings = 0, presolved_infeasible = 0;
  int pack_splits = 0, objective_branchings = 0, literal_sets = 0;
  double sim_iters = 0, bar_iters = 0, nlp_iters = 0;
  // The iterations counted when the solve began (a sub-MIP's counters start from its caller's).
  double start_iterations = 0;
  // The work of the relaxation solves in units of the work clock (work_clock.h), a sub-MIP's
  // handed back to its caller like the iterations, and the units counted when the solve began,
  // where the work clock starts.
  double work_units = 0, start_work_units = 0;
  PackedTimeStamp start_time = {};
  PackedTimeStamp relax_time_total = {};  // time spent in relaxation solves
  PackedTimeStamp heuristic_time = {};    // time spent in primal heuristics
  PackedTimeStamp presolve_time = {};
  PackedTimeStamp total_time = {};
};

#endif
