// The settings of one branch-and-bound solve, copied from the MIP parameter block at set-up:
// tolerances, rules, limits and the levels of cuts, heuristics and strong branching. The solve
// never reads the block again, except the two optimality tolerances the gap test reads on every
// call. bandb_setup fills it.
#ifndef MIP_BNB_SETTINGS_H
#define MIP_BNB_SETTINGS_H

struct BnbSettings {
  // Tolerances.
  double relopttol = 1e-6;
  double inttol = 1e-6;
  double rel_int_tol = 0;
  double abs_opt_tol = 0;
  double per_opt_tol = 0;
  double feas_tol = 1e-6;
  double lp_opt_tol = 1e-7;
  double aux_tol = 1e-6;
  double zero_tol = 1e-12;
  double bigm_for_int_tol = 0;
  int use_int_zero_tol = 0;
  double obj_threshold = -1e30;
  double min_abs_obj_step = 0;

  // Rules and the place of this solve.
  int branchrule = 0;
  int branchdir = 0;
  int nodeselrule = 4;
  int print_level = 0;
  int is_submip = 0;
  int submip_mode = 0;
  // A heuristic's sub-MIP (modes 0 and 1): it searches with the lighter effort of such solves
  // and keeps quiet in the log and the statistics.
  bool light_submip() const { return is_submip && submip_mode <= 1; }
  // 1 while the fixing driver runs in the cut rounds' heuristic-only call at a tree node, and in
  // the sub-MIPs it starts then: their budgets grow (heuristic_budget.h) and the driver's extra
  // tries are allowed without dives.
  int in_fixing_driver = 0;
  int solver_type = 0;
  int keep_in_mem = 0;
  int local_branch_limit = 0;
  int anodes_switch_df = -1;
  int prelevel_tree = 0;
  // The switches of the search's steps, read from bits of prelevel_tree at set-up
  // (ZK_MIP_TREE_... in zunka.h); a sub-MIP reads them from its own copy of the parameters.
  // Bound propagation at tree nodes (the propagator family's node propagation): bit
  // ZK_MIP_TREE_NODE_PROPAGATION.
  int node_propagation = 0;
  // Node preprocessing (the propagator family's node preprocess) at tree nodes below the root, in
  // the node work: bit ZK_MIP_TREE_NODE_PROBING; at the root node it runs with bit 0x4 of
  // prelevel_tree alone.
  int node_probing = 0;
  // The variable-bound rows at tree nodes in the node work (node_vub.h): dual tightening of
  // their switched columns and strengthening of the rows the relaxation point violates; bit
  // ZK_MIP_TREE_NO_NODE_VUB_ROWS switches them off. On by default: egout takes 5328 branches
  // instead of 25408; files without such rows search as before.
  int node_vub_rows = 1;
  // The branches the tree search spends while only the last objective level below the incumbent
  // is left before it re-processes the root (root_reprocess.h): ten times the node limit of the
  // level's sub-MIP, so that the sub-MIP costs at most a tenth of what the tree spent there. A
  // tree that closes the level sooner is cheaper: at once the re-processing took p0033 from 2 to
  // 1440 branches and stein27 from 3989 to 15757, and lost stein45 at 60 s; after 1000 branches
  // stein45 took 197789 instead of 58050.
  int root_reprocess_patience = 100000;
  // The drop of pool cuts with a large slack after a node's work below the strong-branching
  // levels: bit ZK_MIP_TREE_SLACK_CUT_DROP.
  int node_slack_cut_drop = 0;
  // Bound tightening of the global bounds after the root relaxation (the propagator family's
  // root tightening), with bit 0x2 of prelevel_tree; bit ZK_MIP_TREE_NO_ROOT_TIGHTENING switches
  // it off.
  int root_tightening = 1;
  // Reduced-cost fixing for the subtree of every branched tree node from its own relaxation
  // (subtree_redcost_fixing.h); bit ZK_MIP_TREE_NO_SUBTREE_REDCOST switches it off.
  int subtree_redcost_fixing = 1;
  // The compaction of the integer positions after node fixing in the tree (int_compaction.h):
  // bit ZK_MIP_TREE_INT_COMPACTION.
  int compact_int_columns = 0;
  // The rounding heuristic on relaxations, with the column classes of its own that its
  // preparation sets: after the root relaxation, in the root node loop and the cut rounds, and at
  // the nodes, where the search calls it; bit ZK_MIP_TREE_NO_RELAX_ROUNDING switches it off. On
  // the public MIPLIB files at 60 s it solves cap6000 and nw04 in about half the time, ends mas74,
  // harp2 and rout better and pp08a within 7.5 % by 2 s, but takes blend2 twice as long (its
  // first tree incumbents come later) and ends gesa2_o worse; the generated families hold their
  // answers and run 4 % faster (Knapsack 0.6).
  int relaxation_rounding = 1;
  // The reduced-cost fix-and-solve heuristic in the root passes (reduced_cost_search.h), at
  // heuristic level 2 and above: bit ZK_MIP_TREE_REDCOST_SEARCH. Off by default: on the public
  // MIPLIB files at 20 s its sub-MIPs, on their work budgets (work_clock.h), take the time the
  // tree needs: bell5 and gt2 are no longer solved (8 files instead of 10), arki001 ends without
  // an incumbent, mas74 ends with a better one, and the time of the files solved either way
  // grows by half.
  int reduced_cost_search = 0;
  // The fixing heuristic driver in the root cut rounds (fixing_driver.h); bit
  // ZK_MIP_TREE_NO_FIXING_DRIVER switches it off. On the public MIPLIB files at 20 s it solves
  // nw04 in 11 s instead of 19 s and finds much better incumbents on mod011, harp2, air04 and
  // air05, for a few tenths of a second more on the small files it does not help (lseu 0.2 to
  // 0.5 s).
  int fixing_driver = 1;
  // The fixing heuristics follow a fixed binary's implications through the set-row graph the
  // fix-and-solve worker measures at its entry (FixingImplicationsScope, fixing_bookkeeping.h):
  // bit ZK_MIP_TREE_FIXING_IMPLICATIONS. Off by default: with the driver on, at 20 s on the
  // public MIPLIB files it changes no result of lseu, gt2 or mas74 and ends harp2 and misc07
  // with worse incumbents and bounds, nw04 with 56 branches instead of 7.
  int fixing_implications = 0;
  // The restart from the tree (root_steps.h, bandb_tree_restart_wanted): once most integer
  // columns are fixed for good, the remaining problem is solved again as a sub-MIP in place of
  // the rest of the tree; bit ZK_MIP_TREE_NO_RESTART switches it off.
  int tree_restart = 1;
  // The strong-branching children start from the node's factorization, kept for the walk
  // (simplex_hot_start.h), instead of factorizing the node's basis again for each: bit
  // ZK_MIP_TREE_SB_HOT_START. Off by default: a child then pays a copy of the factorization in
  // place of a factorization, and the copy solves bitwise as the original does (same pivot order,
  // areas and counts), yet a run from it takes other pivots: state the engine keeps to itself is
  // not copied, for a factorization copied and put straight back already moves blend2's path,
  // while one made afresh outside the run and started from as an unchanged basis does not. On at
  // 60 s, the public MIPLIB files keep their 23 solved, 10teams and misc07 take half the time
  // (44.7 to 25.0 s, 32.4 to 17.4 s), blend2 twice (1.7 to 3.6 s, 4547 to 11722 nodes), and the
  // time ratio over the solved files is 1.002.
  int sb_hot_start = 0;
  // Strong branching looks at the dual ratio-test estimates before its walk (dual_estimates.h),
  // so that a candidate whose estimates decide is chosen without solving children: on by default,
  // switched off by bit ZK_MIP_TREE_NO_SB_DUAL_ESTIMATES. In the pseudo-cost mode's walks they
  // spare fixnet6 and modglob a fifth of their children (339 to 269, 1069 to 827) and solve 10teams
  // in 40 s.
  int sb_dual_estimates = 1;
  // Below the root, the strong-branching candidate whose children are closest to integral may
  // take the choice from the best score: bit ZK_MIP_TREE_SB_FEWEST_FRACTIONAL. Off by default:
  // it took gt2 from 234 to 394 nodes (0.80 to 0.88 s) and moved no other public file by more
  // than a few nodes.
  int sb_fewest_fractional = 0;
  // The search reads more of what the root structure analysis finds (root_classes.h: what
  // follows from the column classes, the rows marked from one-sided columns, the on/off
  // records, big-M marks, integer slack rows, rows made equalities, priorities, the integrality
  // tolerance and the flow rows): bit ZK_MIP_TREE_ROOT_STRUCTURE. Off by default, as they change
  // the default search. The column classes themselves and the set-packing slots and marks reach
  // the search either way.
  int search_structure = 0;
  // The search reads its conflict graph (ctx->conflict_graph: the presolve's edges and those the
  // strong-branching root children learn) in the implication walk of the propagator family and
  // the root tightening (context_implications.h), with bit 0x80 of prelevel_tree and bit
  // ZK_MIP_TREE_GRAPH_WALK, and in the clique cuts of the separation rounds and the quick node
  // cuts, with bit ZK_MIP_TREE_GRAPH_CUTS. Off by default: on the public MIPLIB files at 20 s
  // the walk takes lseu from 3785 to 5044 nodes (0.54 to 0.73 s) while egout goes from 20 to 2,
  // and with the walk off the clique cuts over the graph leave misc07 a third of its nodes and
  // a lower bound at the end (2164 instead of 2250); no other result moves.
  int conflict_graph_walk = 0;
  int conflict_graph_cuts = 0;

  // Limits.
  double timlim = -1;
  // Seconds on the work clock (work_clock.h) that a sub-MIP may take, -1 none; it stops after
  // that work whatever its wall time.
  double work_limit = -1;
  double aopt_time_limit = -1;
  double aopt_gap = 0;           // the sub-MIP's approximate-optimality gap
  double aopt_time_limit2 = -1;  // the sub-MIP's approximate-optimality time, negative: off
  double last_sol_time_limit = -1;
  double time_limit_copy = -1;
  int has_time_limit = 0;
  double itr_limit = 0, cut_time_limit = 0;
  double switch_fac_sim_ipm_time = 0;
  int concurrent_top_opt_mode = 0, concurrent_re_opt_mode = 0;
  int submip_node_limit = 0;
  // Nodes after which the enumeration search stops as at its time limit, 0 none: the root's
  // short enumeration sets it for its own call, and puts it back after, so that its outcome does
  // not depend on the pace of the machine. It is a setting of that call, not of the solve.
  long enumeration_node_limit = 0;
  int max_sol_storage = 0;

  // Cuts.
  int root_cut_limit = 0;
  int extra_cut_room = 0;
  int cut_pool_limit = 0;
  int max_cut_pass_top = 0, max_cut_pass_tree = 0, max_nonimp_cut_pass = 0;
  int sparse_int_mode = 0;
  int makecut_inactive_count = 0;
  int cut_level_top = 0, cut_level_tree = 0, cut_depth = 0, cut_freq = 0;
  int agg_cut_lim_top = 0, agg_cut_lim_tree = 0;
  double add_cut_per_tree = 0, add_cut_per = 0, add_cut_obj_tol = 0;
  int separation_param = 100;

  // Heuristics and reduced-cost fixing.
  int heu_level = 0, heu_mode = 0, enum_heu_mode = 0;
  int fp_mode = 0, fp_opt_method = 0, fp_itr_limit = 0;
  double fp_weight = 0, fp_time_limit = 0;
  double redcost_fix_cutoff = 0, redcost_fix_cutoff_tree = 0;

  // Branching. pseudo_cost_down and pseudo_cost_up are the weights of the larger and of the
  // smaller of a candidate's two branch scores.
  int strong_branch_level = 0, strong_branch_do_num = 0, tree_reorder_level = 0;
  int branch_prio = 0, branch_limit = 0;
  double pseudo_cost_down = 0, pseudo_cost_up = 0;

  // Constants the routines read from here rather than spell out.
  double aux_half = 0.5;
  double half_const = 0.5;
  int twenty_const = 20;
  // The observations per direction (strong-branching and branch children) after which a
  // candidate's pseudo-costs are trusted (the counts are ipdata.int_stats, pseudo_costs.h):
  // 7, at most 4 in a sub-MIP that lowers its effort (bnbsolve_submip_lower_effort).
  int seven_const = 7;
};

#endif
