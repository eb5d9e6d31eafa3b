// The record of one branch-and-bound solve: the working model and its branch-and-bound data,
// the global bounds, the pending integer bound changes, the tree (node pool, heaps, dive lists,
// current node), the packed bases, the relaxation snapshot, the settings copied from the MIP
// parameter block at set-up, the work arrays, the outcome and the counters the entry point reads
// back. The caller value-initialises one record, bandb_setup fills it and bandb_free_context
// releases it.
//
// Senses: best_bound, incumbent_obj (the cutoff) and node bounds are in the internal minimising
// sense (objective times lpdata.obj_sign); incumbent_user_obj is in the model's own sense.
#ifndef MIP_BNB_CONTEXT_H
#define MIP_BNB_CONTEXT_H

#include <cstdint>
#include <vector>

#include "mip/node_heap.h"
#include "mip/node_pool.h"
#include "mip/packed_basis.h"
#include "mip/relaxation_snapshot.h"
#include "presolve/bb_records.h"
#include "zunka.h"

struct SolverModel;

// Services of the search driver and of later subsystems that the tree-search support calls: the
// cut manager's objective cuts, the enumeration heuristic and the relaxation solve. The driver
// installs them; a missing one is skipped.
struct BnbDriverHooks {
  void (*objective_cuts)(MipBnbContext *ctx, int mode, int cut_level) = nullptr;
  // Returns non-zero when it changed the model; *error and *outcome as bandb_node_enum_step.
  int (*enumerate_fractional)(MipBnbContext *ctx, int *error, int *outcome, int mode,
                              int arg) = nullptr;
  // The relaxation solve of the current node; *status as the driver reports it.
  int (*solve_relaxation)(MipBnbContext *ctx, int *status, double time_limit,
                          double bound) = nullptr;
  // The integer bounds the cutoff and the rows imply for `column`: 1 to 3 with *lower and
  // *upper set (1 lower, 2 upper, 3 both), 0 nothing, -1 the node is infeasible.
  int (*implied_int_bounds)(MipBnbContext *ctx, int column, int *lower, int *upper) = nullptr;
  // Follows the implications of binary `column` now fixed, at `node` (-1: globally, on `lower`
  // and `upper`); returns the bounds it changed, negative when the node is infeasible.
  int (*propagate_implications)(MipBnbContext *ctx, int column, int *work, int node, double *lower,
                                double *upper) = nullptr;
  // Reduced-cost fixing against the cutoff from objective bound `bound` and reduced costs `dj`;
  // returns the columns fixed, negative when infeasible.
  int (*reduced_cost_fixing)(MipBnbContext *ctx, double bound, const double *dj) = nullptr;
  // Activates the pool cuts that the last relaxation solution violates by more than `tol`;
  // returns how many it activated. `work` is the caller's int work array.
  int (*activate_violated_cuts)(MipBnbContext *ctx, int *work, double tol) = nullptr;
};

// How node changes reach the rows of the cut pool (kinds 7 and 10 to 12 on a row numbered after
// the model rows). The cut manager installs these; without them a cut-row change fails with
// 2015, so a node never believes a cut is active when it is not.
struct BnbCutRowOps {
  void *pool = nullptr;
  int (*activate)(void *pool, int cut) = nullptr;
  int (*deactivate)(void *pool, int cut) = nullptr;
  int (*set_rhs)(void *pool, int cut, double rhs) = nullptr;
  int (*set_sense)(void *pool, int cut, char sense) = nullptr;
  int (*update_slack_bounds)(void *pool, const double *lower, const double *upper) = nullptr;
  // Offers the row sum coefs[k] x_cols[k] (sense 'L', 'G' or 'E') rhs to the pool under `tag`;
  // returns 1 with *cut the new cut's index when the pool took it, else 0.
  int (*add_cut)(void *pool, int n, const int *cols, const double *coefs, char sense, double rhs,
                 const char *tag, int *cut) = nullptr;
  int (*set_flags)(void *pool, int cut, int flags) = nullptr;
  // The cut's terms; *count 0 when there is no such cut.
  void (*get_cut)(void *pool, int cut, int *count, const int **cols,
                  const double **coefs) = nullptr;
};

// The strong-branching outcome of the chosen column, down half first: whether the half holds an
// evaluated child, its fractional count, its relaxation objective (internal sense) and its
// rounds of reduced-cost tightening.
struct SbOutcome {
  int down_column = -1, down_done = 0, down_count = 0;
  double down_obj = 0;
  int down_presolve = 0;
  int up_column = -1, up_done = 0, up_count = 0;
  double up_obj = 0;
  int up_presolve = 0;
};

// A lower bound that a binary implies: when `trigger` is at 1, `target` is at least `value`.
struct ImpliedLowerRecord {
  int32_t trigger = -1;
  int32_t target = -1;
  int32_t lower_row = -1;
  int32_t upper_row = -1;
  double value = 0;
};

// Per set-packing slot, rebuilt at every branching decision: the candidates the row holds, the
// other free integer columns of the row and the largest attraction of a candidate in it.
struct PackSlotStats {
  int32_t count = 0;
  int32_t free_count = 0;
  float attraction = 0;
};

// Bits of MipBnbContext::pend_flags.
constexpr uint8_t kPendLower = 0x1;
constexpr uint8_t kPendUpper = 0x2;

// Bits of BbIpData::int_stat_flags (the per-integer flag byte) read by the node store.
constexpr uint8_t kIntFixedByRedcost = 0x20;

// Bit of BbLpData::row_flags: a change record on the row changed a coefficient.
constexpr int kRowCoefChanged = 0x80000;

constexpr int kDiveListLength = 4;

struct MipBnbContext {
  SolverModel *model = nullptr;  // the working model: it holds the current node's state
  BbLpData lpdata;
  BbIpData ipdata;

  // Global bounds (the working model's bounds before any node change), right-hand sides at
  // set-up, and optional per-column node bounds of the real-bound changes (empty: none).
  std::vector<double> col_lower, col_upper, row_rhs;
  std::vector<double> node_col_lower, node_col_upper;
  int fixed_count = 0;  // integer columns whose integer bounds are equal

  // Integer bound changes the working model has not been told of yet.
  std::vector<int> pend_lower_cols, pend_upper_cols;
  std::vector<uint8_t> pend_flags;  // per integer index

  BnbNodePool pool;
  NodeHeap open_heap;
  std::vector<NodeHeap> block_heaps;  // one per block in block mode
  NodeCmp node_cmp = nullptr;         // the comparator in force
  int saved_order = -1;               // order state saved by the active-node switch, -1 none
  int dive_list[2][kDiveListLength] = {};
  int dive_count[2] = {0, 0};
  int dive_steps = 0;  // consecutive dive steps
  int cur_node = -1;
  int last_node = -1;
  int root_node = -1;
  int solve_phase = 0;
  int open_count = 0;
  int parent_open_count = 0;

  // Bounds, incumbent and settings the comparators and the bound propagation read.
  double best_bound = -1e30;
  double bound_limit = 1e30;
  double tree_bound_limit = 1e30;
  double incumbent_obj = 1e30;  // the cutoff
  double incumbent_user_obj = 1e30;
  int mip_status = 0;  // 3 once an incumbent exists
  std::vector<double> incumbent_x;
  double relopttol = 1e-6;
  double inttol = 1e-6;
  int branchrule = 0;
  int branchdir = 0;
  int nodeselrule = 4;
  int usecutoffobj = 0;
  double cutoffobj = 1e30;
  int lp_count = 0;
  int lp_at_incumbent = 0;    // lp_count when the last incumbent was found
  int heap_at_incumbent = 0;  // nodes in the heaps then
  int branch_count = 0;
  int print_level = 0;
  int is_submip = 0;
  int node_capacity = 32000;
  int local_branch_limit = 0;
  int anodes_switch_df = -1;
  std::vector<int> col_pack_row;  // empty: no set-packing marks

  // Objective structure used to round node bounds.
  double obj_step = 0;
  double obj_grid = 0;
  int obj_lattice = 0;
  double obj_lattice_steps[2] = {0, 0};
  double obj_lattice_const = 0;

  // Independent blocks (block_count 0: none).
  int block_count = 0;
  int cur_block = -1;
  std::vector<int> block_root;
  std::vector<double> block_best_bound, block_inc_obj, block_cutoff;
  std::vector<int> block_status;
  std::vector<int> col_block;  // block number + 1 of every column

  BasisPackStore basis_store;
  int basis_row_capacity = -1;
  RelaxationSnapshot snapshot;
  double dj_ref = 0;  // the driver's values stored with every set of reduced costs
  int dj_tag = 0;
  int cut_count = 0;       // cuts in the model's cut pool
  int cut_capacity = 0;    // rows the cut pool has room for
  int extra_cut_rows = 0;  // cut rows expected beyond those present
  int nonzero_capacity = 0;
  BnbCutRowOps cut_ops;
  BnbDriverHooks hooks;

  // What the progress line and the published bound read.
  SolverModel *orig_model = nullptr;  // the caller's model (before presolve), may be null
  int submip_mode = 0;
  double parent_bound = -1e30;
  int log_mode = 0;
  double log_best_ip = 1e30;
  int log_line_count = 0;
  PackedTimeStamp start_time = {};
  PackedTimeStamp incumbent_time = {};  // elapsed time when the incumbent was found
  double sim_iters = 0, bar_iters = 0, nlp_iters = 0;
  double timlim = -1;
  double block_obj_const = 0;
  int in_cut_pass = 0;
  int cut_pass = 0;
  int cut_pass_cuts = 0;
  int in_pump = 0;
  double pump_sum = 0;
  PackedTimeStamp last_incumbent_time = {};  // clock reading when the last incumbent arrived
  PackedTimeStamp relax_time_total = {};     // time spent in relaxation solves
  PackedTimeStamp presolve_time = {};
  PackedTimeStamp total_time = {};

  // Settings copied from the MIP parameter block at set-up (the solve never reads the block
  // again, except the two optimality tolerances the gap test reads on every call).
  double rel_int_tol = 0;
  double abs_opt_tol = 0;
  double obj_threshold = -1e30;
  double min_abs_obj_step = 0;
  double per_opt_tol = 0;
  double feas_tol = 1e-6;
  double lp_opt_tol = 1e-7;
  double aux_tol = 1e-6;
  double aopt_time_limit = -1;
  double aopt_gap = 0;           // the sub-MIP's approximate-optimality gap
  double aopt_time_limit2 = -1;  // the sub-MIP's approximate-optimality time, negative: off
  double last_sol_time_limit = -1;
  double time_limit_copy = -1;
  int has_time_limit = 0;
  int root_cut_limit = 0;
  int extra_cut_room = 0;
  int cut_pool_limit = 0;
  int max_cut_pass_top = 0, max_cut_pass_tree = 0, max_nonimp_cut_pass = 0;
  int sparse_int_mode = 0;
  int makecut_inactive_count = 0;
  int concurrent_top_opt_mode = 0, concurrent_re_opt_mode = 0;
  int cut_level_top = 0, cut_level_tree = 0, cut_depth = 0, cut_freq = 0;
  int agg_cut_lim_top = 0, agg_cut_lim_tree = 0;
  double bigm_for_int_tol = 0;
  double add_cut_per_tree = 0, add_cut_per = 0, add_cut_obj_tol = 0;
  double aux_half = 0.5;
  double half_const = 0.5;
  double redcost_fix_cutoff = 0, redcost_fix_cutoff_tree = 0;
  int twenty_const = 20;
  int heu_level = 0, heu_mode = 0, enum_heu_mode = 0;
  int int_count_at_setup = 0;
  int fp_mode = 0, fp_opt_method = 0, fp_itr_limit = 0;
  double fp_weight = 0, fp_time_limit = 0;
  int max_sol_storage = 0;
  int strong_branch_level = 0, strong_branch_do_num = 0, tree_reorder_level = 0;
  int submip_node_limit = 0;
  int solver_type = 0;
  int keep_in_mem = 0;
  int branch_prio = 0, branch_limit = 0;
  double itr_limit = 0, cut_time_limit = 0;
  double switch_fac_sim_ipm_time = 0;
  double pseudo_cost_down = 0, pseudo_cost_up = 0;
  int seven_const = 7;
  int use_int_zero_tol = 0;
  int separation_param = 100;
  void (*mip_callback)() = nullptr;  // the model's MIP callback, cast back by the caller
  void *mip_callback_data = nullptr;

  // Outcome (mip_status carries the search outcome: 0 nothing known, 1 unbounded, 2
  // infeasible, 3 incumbent found, 4 optimal, 5 approximately optimal, -5 a user tolerance met
  // without an incumbent).
  int end_reason = 0;
  int stop_cause = -1;
  int root_solve_tag = -1;
  int cutoff_node_count = 0;
  int counter_a = 0, counter_b = 0, counter_c = 0;
  int nonlinear = 0;
  int row_matrix_nnz = 0;
  double preprocess_start_cutoff = 1e30;
  char *msg_buf = nullptr;  // the caller's buffer; not owned

  // Work arrays sized at set-up and grown when cut rows arrive.
  std::vector<double> work_d;
  std::vector<int> work_i;
  int work_d_len = 0;
  int work_i_len = 0;
  std::vector<double> root_reduced_costs;
  std::vector<double>
      slack_upper;  // per row: 1e30 for an inequality or free row, 0 for an equality
  std::vector<double> row_max_coef;  // per row: the largest absolute coefficient
  std::vector<int> gen_int_columns, gen_int_lower, gen_int_upper;
  std::vector<int> bin_work;
  std::vector<int> work_i2;  // 2n + m + k ints: per-column marks of node preprocessing
  std::vector<double> rc_block;
  // Identical columns: entries 2j and 2j + 1 hold column j's predecessor and successor in its
  // chain, plus one (0 none); empty when the model has no identical columns.
  std::vector<int> dup_column_links;  // reduced-cost data: 3n doubles (+ (m + 1) / 2 when linear)

  // Settings and counters of the relaxation method choice.
  int topopt = 0;
  int reopt = 0;
  int topopt_dual_pref = 2;
  int reopt_dual_pref = 2;
  double obj_norm = 0;
  double zero_tol = 1e-12;
  double switchfac_sim_ipm_iter = -1;
  int nnz_count = 0;
  int link_bin_count = 0;
  int link_bin_split = 0;
  int scale_state = 0;  // 0 start, 1 after a scaled solve, 2 scaling off for good
  int relax_flagged = 0;
  int relax_solves = 0;

  // The last relaxation solve as its accuracy checks judged it.
  int last_relax_method = 0;        // method of the last ZKoptimize call
  int relax_valid = 0;              // 4 once a relaxation was solved to optimality
  double relax_violation = 0;       // largest primal violation of the last solution
  double relax_dual_infeas = 0;     // its dual violation
  double relax_dual_bound = -1e30;  // objective bound from its reduced costs
  int relax_dual_bound_invalid = 0;
  int numerics_mode = 0;     // 0 normal, 1 scaling level 2, 2 scaling off and fresh solver memory
  int node_cut_depth = 0;    // node depth of the last node cut pass, 0 before one
  int branch_row_count = 0;  // rows added by constraint branching
  int node_local_rows = 0;   // nonzero while node changes alter row coefficients

  // Branching. The pseudo-costs are ipdata.int_obj_cost (up) and ipdata.int_obj_cost_copy
  // (down); pseudo_cost_down and pseudo_cost_up above are the weights of the larger and of the
  // smaller of a candidate's two branch scores.
  double pscost_avg_weight = 0.5;  // weight of a new observation in the average
  int pseudocost_rule = 0;
  std::vector<float> pscost_up_last, pscost_down_last;  // per integer: {previous, last}, < 0 none
  double dive_obj_limit = 1e30;   // children of nodes bounded below it may dive
  int branch_row_nodes = 0;       // nodes made by row branching
  std::vector<int> col_partner;   // per column signed link code, 0 none (empty: no links)
  std::vector<int> col_priority;  // branching priority per column (empty: none)
  std::vector<ImpliedLowerRecord> implied_lower_list;
  std::vector<int> implied_lower_of;  // per column: 1 + its record, 0 none
  std::vector<int> special_rows;      // rows of the structure analysis
  int special_rows_pack_first = 0, special_rows_pack_count = 0, special_rows_pack_count2 = 0;
  int use_partner_filter = 0;
  int pack_branching = 0;
  std::vector<int> pack_slot_rows;  // set-packing slots: the row of each
  std::vector<int> row_pack_slot;   // per row: 1 + its slot, 0 none
  std::vector<PackSlotStats> pack_stats;
  std::vector<float> pack_score_a, pack_score_b;
  std::vector<uint8_t> pack_flags;
  std::vector<int> pack_cand_slots;  // slots eligible for row branching
  std::vector<int> col_cand_pos;     // per column: 1 + list position of a set-packing candidate
  std::vector<int> col_mark;         // per column scratch, zero between uses
  int fix_events = 0;                // columns fixed by strong branching at the root
  int sb_avg_iters = 0;              // average simplex iterations of a strong-branching child
  int prelevel_tree = 0;

  // Bookkeeping of the relaxation solve across calls. relax_solves counts every call (never
  // reset), relax_flagged the calls that found the relaxation below its reference bound.
  int relax_calls = 0;
  double relax_primal_objective = 0, relax_dual_objective = 0;
  // The root relaxation's solve time and rows; later the longest solve seen while a
  // switch-over to the barrier is armed.
  PackedTimeStamp root_relax_time = {};
  int root_rows = 0;
  // Iterations of the root solve; root_simplex_iterations is -1 after a barrier root and grows
  // with every switch-over stop.
  int root_simplex_iterations = 0, root_barrier_iterations = 0, root_nlp_iterations = 0;
  int fp_running = 0;      // the feasibility pump runs: a switch-over stop leaves the root count
  int switchover_off = 0;  // no switch-over limits at all
  int rcfix_pending = 0, rcfix_pending2 = 0;  // reduced-cost fixing waits for a solved relaxation

  std::vector<double> row_slack_cap;  // per row: largest slack possible (1e30 unbounded)
  int removed_int_count = 0;          // integer columns compacted out of the list

  // Work buffers lent to the node store: 4-byte (`int_work`) and 8-byte (`int_work2`).
  std::vector<int32_t> int_work;
  std::vector<double> int_work2;

  // State of the search driver and the tree search.
  int in_tree = 0;                // set once the tree search runs
  int dive_starts = 0;            // dives started from the heap
  int new_incumbent_pending = 0;  // incumbents the open nodes were not pruned against yet
  int incumbent_change_sum = 0;   // integer distance between successive incumbents
  int resolve_request = 0;        // the remaining problem is to be solved again as a sub-MIP
  int restart_disabled = 0;
  int root_reduced_costs_valid = 0;
  double root_objective_for_fixing = -1e30;
  std::vector<int> basis_cols, basis_rows;  // the statuses of a node basis on its way
};

// The integer index of column j, -1 for a continuous column.
inline int bnb_int_index(const MipBnbContext *ctx, int j) {
  return ctx->ipdata.int_map.empty() ? -1 : ctx->ipdata.int_map[j];
}

// The flag byte of integer position p (0 when the record keeps none).
inline uint8_t bnb_int_flags(const MipBnbContext *ctx, int p) {
  const auto &flags = ctx->ipdata.int_stat_flags;
  return p < static_cast<int>(flags.size()) ? flags[p] : 0;
}

#endif
