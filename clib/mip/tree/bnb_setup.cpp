// Branch-and-bound set-up.
#include "mip/tree/bnb_setup.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "core/sparse_matrix.h"
#include "mip/analysis/semicont_levels.h"
#include "mip/branching/branching_family.h"
#include "mip/context/bnb_context.h"
#include "mip/context/mip_params.h"
#include "mip/context/mip_search_rows.h"
#include "mip/cuts/cut_row_ops.h"
#include "mip/cuts/separator_family.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/propagation/propagator_family.h"
#include "mip/relaxation/relax_method.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata.h"
#include "mipdata/column_classes.h"
#include "mipdata/row_classes.h"
#include "model/duplicate_columns.h"
#include "model/log_callbacks.h"
#include "model/model_callbacks.h"
#include "model/modify.h"
#include "model/query_model.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr double kInfinity = 1e30;
constexpr double kZeroTol = 1e-10;  // the block's zero tolerance
constexpr double kPseudoCostScale = 6.25;
constexpr int kDefaultNodeSelRule = 4;
// Integer bounds at or beyond these two values count as absent when push_rounded_bounds decides
// what to hand to the model.
constexpr int kIntLowerFinite = -2147483647;
constexpr int kIntUpperFinite = 2147483646;
// Row flag: one of the row's columns occurs in no other row.

// A search step's switch and the bit of the tree presolve level that sets it: the step is on
// while the bit is set, or, for a step on by default, while it is clear.
struct StepSwitch {
  int bit;
  int BnbSettings::*field;
  bool on_by_default;
};

// Entries marked false are opt-in bits and entries marked true are opt-out bits, so a tree level
// of 0 turns the first group off and the second on. A new step needs only a row here and an int
// field in BnbSettings.
constexpr StepSwitch kStepSwitches[] = {
    {ZK_MIP_TREE_NODE_PROPAGATION, &BnbSettings::node_propagation, false},
    {ZK_MIP_TREE_NODE_PROBING, &BnbSettings::node_probing, false},
    {ZK_MIP_TREE_GRAPH_WALK, &BnbSettings::conflict_graph_walk, false},
    {ZK_MIP_TREE_INT_COMPACTION, &BnbSettings::compact_int_columns, false},
    {ZK_MIP_TREE_SLACK_CUT_DROP, &BnbSettings::node_slack_cut_drop, false},
    {ZK_MIP_TREE_GRAPH_CUTS, &BnbSettings::conflict_graph_cuts, false},
    {ZK_MIP_TREE_REDCOST_SEARCH, &BnbSettings::reduced_cost_search, false},
    {ZK_MIP_TREE_FIXING_IMPLICATIONS, &BnbSettings::fixing_implications, false},
    {ZK_MIP_TREE_SB_HOT_START, &BnbSettings::sb_hot_start, false},
    {ZK_MIP_TREE_SB_FEWEST_FRACTIONAL, &BnbSettings::sb_fewest_fractional, false},
    {ZK_MIP_TREE_ROOT_STRUCTURE, &BnbSettings::search_structure, false},
    {ZK_MIP_TREE_NO_NODE_VUB_ROWS, &BnbSettings::node_vub_rows, true},
    {ZK_MIP_TREE_NO_SUBTREE_REDCOST, &BnbSettings::subtree_redcost_fixing, true},
    {ZK_MIP_TREE_NO_FIXING_DRIVER, &BnbSettings::fixing_driver, true},
    {ZK_MIP_TREE_NO_RELAX_ROUNDING, &BnbSettings::relaxation_rounding, true},
    {ZK_MIP_TREE_NO_RESTART, &BnbSettings::tree_restart, true},
    {ZK_MIP_TREE_NO_SB_DUAL_ESTIMATES, &BnbSettings::sb_dual_estimates, true},
    {ZK_MIP_TREE_NO_ROOT_TIGHTENING, &BnbSettings::root_tightening, true},
};

void read_step_switches(BnbSettings *s, int tree_level) {
  // The comparison acts as an exclusive or: a set bit turns an opt-in step on and an opt-out step
  // off.
  for (const StepSwitch &w : kStepSwitches)
    s->*w.field = ((tree_level & w.bit) != 0) != w.on_by_default ? 1 : 0;
}

// Every value of the settings block the solve reads, copied once so that the search never
// looks at the block again.
void copy_settings(MipBnbContext *ctx, const MipParamBlock &p) {
  ctx->settings.inttol = p.mip_inttol;
  ctx->settings.rel_int_tol = p.mip_relinttol;
  ctx->settings.relopttol = p.mip_relopttol;
  ctx->settings.abs_opt_tol = p.mip_absopttol;
  ctx->settings.obj_threshold = p.mip_obj_threshold;
  ctx->settings.min_abs_obj_step = p.mip_minabsobjstep;
  ctx->settings.per_opt_tol = p.mip_peropttol;
  ctx->settings.aopt_time_limit = p.mip_aopttimlim;
  ctx->settings.max_cut_pass_top = p.mip_maxcutpass_top;
  ctx->settings.max_cut_pass_tree = p.mip_maxcutpass_tree;
  ctx->settings.max_nonimp_cut_pass = p.mip_maxnonimp_cutpass;
  ctx->settings.makecut_inactive_count = p.mip_makecut_inactive_count;
  // A rule of 0 means that the caller made no choice, so the default rule takes its place here and
  // later code reads a concrete rule number.
  ctx->settings.nodeselrule = p.mip_nodeselrule == 0 ? kDefaultNodeSelRule : p.mip_nodeselrule;
  ctx->relax.topopt = p.mip_topopt;
  ctx->settings.concurrent_top_opt_mode = p.mip_concurrent_topoptmode;
  ctx->relax.reopt = p.mip_reopt;
  ctx->settings.concurrent_re_opt_mode = p.mip_concurrent_reoptmode;
  ctx->settings.cut_level_top = p.mip_cutlevel_top;
  ctx->settings.cut_level_tree = p.mip_cutlevel_tree;
  ctx->settings.cut_depth = p.mip_cutdepth;
  ctx->settings.cut_freq = p.mip_cutfreq;
  ctx->settings.agg_cut_lim_top = p.mip_aggcutlim_top;
  ctx->settings.agg_cut_lim_tree = p.mip_aggcutlim_tree;
  ctx->settings.branchdir = p.mip_branchdir;
  ctx->settings.bigm_for_int_tol = p.mip_bigm_for_inttol;
  ctx->settings.add_cut_per_tree = p.mip_addcutper_tree;
  ctx->settings.add_cut_per = p.mip_addcutper;
  ctx->settings.redcost_fix_cutoff = p.mip_redcostfix_cutoff;
  ctx->settings.redcost_fix_cutoff_tree = p.mip_redcostfix_cutoff_tree;
  ctx->settings.add_cut_obj_tol = p.mip_addcutobjtol;
  // The user's cutoff is kept with the incumbent data and not with the settings.
  // set_objective_state, which runs later, resets the incumbent objective values but leaves this
  // pair alone.
  ctx->incumbent.cutoffobj = p.mip_cutoffobj;
  ctx->incumbent.usecutoffobj = p.mip_usecutoffobj;
  ctx->settings.heu_level = p.mip_heulevel;
  ctx->settings.heu_mode = p.mip_heu_mode;
  ctx->settings.enum_heu_mode = p.mip_enum_heumode;
  ctx->settings.fp_mode = p.mip_fp_mode;
  ctx->settings.fp_weight = p.mip_fp_weigth;
  ctx->settings.fp_opt_method = p.mip_fp_opt_method;
  ctx->settings.fp_time_limit = p.mip_fp_timlim;
  ctx->settings.fp_itr_limit = p.mip_fp_itrlim;
  ctx->settings.max_sol_storage = p.mip_maxnum_mip_sol_storage;
  ctx->settings.strong_branch_level = p.mip_strongbranchlevel;
  ctx->settings.strong_branch_do_num = p.mip_strongbranchdonum;
  ctx->settings.tree_reorder_level = p.mip_treereorderlevel;
  ctx->settings.branchrule = p.mip_branchrule;
  ctx->settings.local_branch_limit = p.mip_localbranchnum;
  ctx->settings.solver_type = p.mip_solvertype;
  ctx->settings.keep_in_mem = p.mip_keepinmem;
  ctx->settings.last_sol_time_limit = p.mip_lsoltimlim;
  ctx->settings.branch_prio = p.mip_branch_prio;
  ctx->settings.branch_limit = p.mip_branch_limit;
  ctx->settings.itr_limit = p.mip_itrlim;
  ctx->settings.cut_time_limit = p.mip_cuttimlim;
  ctx->relax.switchfac_sim_ipm_iter = p.mip_switchfac_sim_ipm_iter;
  ctx->settings.switch_fac_sim_ipm_time = p.mip_switchfac_sim_ipm_time;
  ctx->settings.anodes_switch_df = p.mip_anodes_switch_df;
  ctx->settings.use_int_zero_tol = p.mip_use_int_zero_tol;
  ctx->settings.prelevel_tree = p.mip_prelevel_tree;
  read_step_switches(&ctx->settings, p.mip_prelevel_tree);
  ctx->settings.timlim = ctx->settings.time_limit_copy = p.mip_timlim;
  // A limit of exactly -1 stands for no limit; any other value, 0 included, switches the time
  // check flag on.
  ctx->settings.has_time_limit = p.mip_timlim != -1 ? 1 : 0;
  // The rule picks the branching score's form; the constant fixes the total weight and the
  // setting only splits it between the directions.
  ctx->branch.pseudocost_rule = p.mip_pseudocost_rule;
  const double w = p.mip_pseudocost_weigt;
  if (p.mip_pseudocost_rule == 1) {
    ctx->settings.pseudo_cost_down = 0;
    ctx->settings.pseudo_cost_up = kPseudoCostScale;
  } else if (p.mip_pseudocost_rule == 2) {
    ctx->settings.pseudo_cost_down = kPseudoCostScale;
    ctx->settings.pseudo_cost_up = 0;
  } else {
    // Whichever direction weighs more gets 6.25 and the other a fraction of it. A setting of 4
    // gives down = 1.5625 and up = 6.25, while 0.5 gives down = 6.25 and up = 3.125. The max keeps
    // a setting below 1, or 0, from inflating the down weight or dividing by zero.
    ctx->settings.pseudo_cost_down = kPseudoCostScale / std::max(w, 1.0);
    ctx->settings.pseudo_cost_up = w * ctx->settings.pseudo_cost_down;
  }
}

// Replaces the vector's contents with size copies of fill and turns an out-of-memory exception
// into the return code 2001, so callers can chain calls with || and stop at the first failure. A
// negative size is taken as 0.
template <typename T>
int allocate(std::vector<T> *v, long long size, T fill = T()) {
  try {
    v->assign(static_cast<size_t>(std::max(size, 0LL)), fill);
  } catch (const std::bad_alloc &) {
    return 2001;
  }
  return 0;
}

// Works for either orientation: given a column matrix, i is a column and the result is its entry
// count. A null matrix gives 0.
int row_length(const SparseMatrix *a, int i) {
  return a ? a->start[i + 1] - a->start[i] : 0;
}

// Sets the cut limits from the model's size; the extra room for long switching rows is left to
// the caller, which knows whether this is a sub-MIP.
void set_cut_limits(MipBnbContext *ctx, int m, int n, int nz) {
  // These are starting values. The root limit may still grow by the extra cut room and both may
  // double in set_sparse_int_mode, so code that needs the final limits has to run after those
  // steps.
  ctx->settings.root_cut_limit = bandb_root_cut_limit(m, n, ctx->settings.add_cut_per);
  ctx->settings.cut_pool_limit = bandb_cut_pool_limit(m, n, nz, ctx->settings.add_cut_per);
}

// Few integer columns with short columns in a model much wider than tall: cuts are cheap there,
// so the limits double when they are small.
void set_sparse_int_mode(MipBnbContext *ctx, int m, int n) {
  const BbIpData &ip = ctx->ipdata;
  const SparseMatrix *a = ctx->lpdata.col_matrix;
  if (!a || ctx->settings.is_submip) return;
  long long k = ip.int_col_count, s = 0;
  // Counts the integer columns with at most two entries; an empty column counts too.
  for (int p = 0; p < ip.int_col_count; ++p)
    if (row_length(a, ip.int_col_list[p]) < 3) ++s;
  // The middle test asks that short integer columns make up more than nine tenths of all columns.
  // With n = 1000, m = 100, 950 integer columns and 920 short ones, the tests read 950 < 1840,
  // 9000 < 9200 and 200 < 1000, so the mode applies.
  if (!(k < 2 * s && 9LL * n < 10 * s && 2LL * m < n)) return;
  // Mode 2 records that the limits were doubled, mode 1 that the shape matched but the root limit
  // was already large enough. For m = 100 the threshold is 500, so a root limit of 210 becomes
  // 420.
  if (ctx->settings.root_cut_limit < std::min(5 * m, 500)) {
    ctx->settings.sparse_int_mode = 2;
    ctx->settings.cut_pool_limit *= 2;
    ctx->settings.root_cut_limit *= 2;
  } else {
    ctx->settings.sparse_int_mode = 1;
  }
}

int allocate_work_arrays(MipBnbContext *ctx, int n, int m) {
  const long long k = ctx->ipdata.int_col_count;
  // The sizes follow the row capacity and not the present row count, so rows up to that capacity
  // are covered. With n = 100, k = 20 and r = 60, big is 100, work_d gets 100 + 40 + 300 = 440
  // entries and work_i 100 + 120 + 200 + 60 + 8 = 488.
  const long long r = ctx->lpdata.row_capacity;
  const long long big = std::max<long long>(n, r);
  ctx->work.work_d_len = static_cast<int>(n + 2 * k + 3 * big);
  ctx->work.work_i_len = static_cast<int>(big + 2 * r + 2LL * n + 3 * k + 8);
  const long long int_alloc =
      std::max<long long>(k + 2 * (k + n + r) + big + 8, ctx->work.work_i_len);
  if (allocate(&ctx->work.work_d, ctx->work.work_d_len) || allocate(&ctx->work.work_i, int_alloc) ||
      allocate(&ctx->work.work_i2, 2LL * n + k + m) ||
      allocate(&ctx->node.pend_flags, k, uint8_t{0}))
    return 2001;
  try {
    // Room for one entry per integer column is set aside now, so pushing up to k columns on either
    // list later does not reallocate.
    ctx->node.pend_lower_cols.reserve(static_cast<size_t>(k));
    ctx->node.pend_upper_cols.reserve(static_cast<size_t>(k));
  } catch (const std::bad_alloc &) {
    return 2001;
  }
  return 0;
}

// The rounded integer bounds become the model's bounds too, so that every relaxation sees them.
int push_rounded_bounds(MipBnbContext *ctx) {
  // Compares against node.col_lower and node.col_upper, so read_bounds_and_rows must have filled
  // them first. A call to the model is made only where a bound really moved: a lower bound of 0.3
  // rounded to 1 is sent, one already at 1 is not.
  const BbIpData &ip = ctx->ipdata;
  for (int p = 0; p < ip.int_col_count; ++p) {
    int j = ip.int_col_list[p];
    const double lower = ip.int_lower[p], upper = ip.int_upper[p];
    if (ip.int_lower[p] > kIntLowerFinite &&
        std::fabs(lower - ctx->node.col_lower[j]) > ctx->settings.zero_tol) {
      // The node's copy and the model must agree, so both are written together. A failing call
      // ends the loop at once, and the bounds changed before it stay changed.
      ctx->node.col_lower[j] = lower;
      const int rc = bandb_modify_lower_bounds(ctx, 1, &j, &lower);
      if (rc) return rc;
    }
    if (ip.int_upper[p] < kIntUpperFinite &&
        std::fabs(upper - ctx->node.col_upper[j]) > ctx->settings.zero_tol) {
      ctx->node.col_upper[j] = upper;
      const int rc = bandb_modify_upper_bounds(ctx, 1, &j, &upper);
      if (rc) return rc;
    }
  }
  return 0;
}

int read_bounds_and_rows(MipBnbContext *ctx, int n, int m) {
  std::vector<char> types;
  // Each row's slack cap starts at infinity, which slack_range in the cut terms code hands out as
  // the room of a row until a smaller cap is stored.
  if (allocate(&ctx->node.col_lower, n) || allocate(&ctx->node.col_upper, n) ||
      allocate(&ctx->node.row_rhs, m) || allocate(&ctx->structure.slack_upper, m) ||
      allocate(&ctx->structure.row_max_coef, m) ||
      allocate(&ctx->structure.row_slack_cap, m, kInfinity) || allocate(&types, m + 1))
    return 2001;
  const int rc = query_lp_data(ctx->model, nullptr, nullptr, nullptr, ctx->node.row_rhs.data(),
                               types.data(), nullptr, nullptr, nullptr, nullptr,
                               ctx->node.col_lower.data(), ctx->node.col_upper.data());
  if (rc) return rc;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  for (int i = 0; i < m; ++i) {
    double largest = 0;
    // Without a row matrix the loop does not run and the row's largest coefficient stays 0; an
    // empty row ends the same way.
    for (int e = rows ? rows->start[i] : 0; rows && e < rows->start[i + 1]; ++e)
      largest = std::max(largest, std::fabs(rows->value[e]));
    ctx->structure.row_max_coef[i] = largest;
    // An equality row leaves its slack no room, so the upper bound is 0; a row of any other sense
    // gets an unbounded slack.
    ctx->structure.slack_upper[i] = ctx->lpdata.row_sense[i] != kSenseEqual ? kInfinity : 0;
  }
  return 0;
}

void log_continuous_class(MipBnbContext *ctx) {
  // Sub-MIPs stay silent, so the message comes at most once per set-up of a main solve, and only
  // when a log callback is there to take it.
  if (ctx->settings.print_level <= 0 || ctx->settings.is_submip || !ctx->model->log_cb) return;
  const char *text = "\n\nThe problem is an LP.\n\n";
  if (ctx->lpdata.has_nonlinear)
    text = ctx->lpdata.quad_terms > 0 || ctx->lpdata.cone_members > 0
               ? "\n\nThe problem is an QP/QC/CONE (with out any integers).\n\n"
               : "\n\nThe problem is an NLP (with out any integers).\n\n";
  model_forward_log_line(ctx->model, text);
}

int setup_integer_part(MipBnbContext *ctx, int n, int m, int bounds_rounded) {
  // The order matters: the work arrays need only sizes, the bounds are then read from the model,
  // and the rounded ones are pushed last because they are compared with what was read. Each step
  // is skipped once an earlier one has failed.
  int rc = allocate_work_arrays(ctx, n, m);
  if (!rc) rc = read_bounds_and_rows(ctx, n, m);
  if (!rc && bounds_rounded) rc = push_rounded_bounds(ctx);
  return rc;
}

// The binary work block; a failure is recorded and the rest of the set-up still runs.
int allocate_binary_work(MipBnbContext *ctx, int n, int m) {
  const BbIpData &ip = ctx->ipdata;
  if (ip.bin_count > 0 && allocate(&ctx->work.bin_work, static_cast<long long>(n) + m)) return 2001;
  return 0;
}

void set_objective_state(MipBnbContext *ctx) {
  // The user's objective starts at its worst value: +1e30 when minimizing, -1e30 when obj_sign is
  // negative. Multiplying by the sign below gives +1e30 in both cases, so the internal incumbent
  // can be treated as a minimization value.
  ctx->incumbent.incumbent_user_obj = ctx->lpdata.obj_sign < 0 ? -kInfinity : kInfinity;
  ctx->bounds.best_bound = -kInfinity;
  ctx->bounds.bound_limit = kInfinity;
  ctx->bounds.tree_bound_limit = kInfinity;
  ctx->incumbent.incumbent_obj = ctx->incumbent.preprocess_start_cutoff =
      ctx->incumbent.incumbent_user_obj * ctx->lpdata.obj_sign;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  // The start offset one past the last row equals the number of stored entries.
  ctx->structure.row_matrix_nnz = rows ? rows->start[ctx->lpdata.row_count] : 0;
}

bool same_column(const SparseMatrix *a, int j, int k, double tol) {
  const int len = row_length(a, j);
  if (len != row_length(a, k)) return false;
  // Entries are compared position by position, so two columns with the same rows stored in a
  // different order count as different. The tolerance is absolute and applies to each coefficient.
  for (int e = 0; e < len; ++e)
    if (a->index[a->start[j] + e] != a->index[a->start[k] + e] ||
        std::fabs(a->value[a->start[j] + e] - a->value[a->start[k] + e]) > tol)
      return false;
  return true;
}

// Chains the identical linear columns of each class the search found (proportional columns
// share a class; only those equal to the class head within the zero tolerance are linked).
int link_duplicate_columns(MipBnbContext *ctx) {
  const SparseMatrix *a = ctx->lpdata.col_matrix;
  const int n = ctx->lpdata.col_count;
  if (!a || !a->value || n < 2) return 0;
  std::vector<int> work, link, members;
  // The links array holds two slots per column: slot 2j has the previous member plus 1 and slot 2j
  // + 1 the next member plus 1, with 0 for none. The offset by 1 is what lets column 0 be told
  // from an absent neighbour.
  if (allocate(&work, lmatrix_duplicate_work_size(ctx->lpdata.row_count, n)) ||
      allocate(&link, n) || allocate(&ctx->structure.dup_column_links, 2LL * n))
    return 2001;
  bool linked = false;
  if (lmatrix_find_duplicate_columns(a, ctx->lpdata.row_count, work.data(), link.data(), nullptr, 1,
                                     ctx->settings.zero_tol) > 0) {
    for (int head = 0; head < n; ++head) {
      // Only a negative link opens a class. A link of -(head + 1) points back at the column
      // itself, so it has no partner, and empty columns are left out as well.
      if (link[head] >= 0 || link[head] == -(head + 1) || row_length(a, head) == 0) continue;
      members.clear();
      // The head's link is -(next + 1), each further member's next + 1, the last one's 0.
      for (int k = head, next = -link[head] - 1;; next = link[k] - 1) {
        if (!(ctx->lpdata.col_flags[k] & kColNonlinear) &&
            same_column(a, head, k, ctx->settings.zero_tol))
          members.push_back(k);
        // The test for the last member must come before the step to next, which would be -1 there.
        // For a class 3, 7, 9 the links read link[3] = -8, link[7] = 10 and link[9] = 0, and the
        // walk visits 3, 7, 9 and stops.
        if (k != head && link[k] == 0) break;
        k = next;
      }
      // Members 3, 7 and 9 give slot 7 = 8, slot 14 = 4, slot 15 = 10 and slot 18 = 8. A class
      // left with fewer than two members writes nothing.
      for (size_t p = 1; p < members.size(); ++p) {
        ctx->structure.dup_column_links[2 * members[p - 1] + 1] = members[p] + 1;
        ctx->structure.dup_column_links[2 * members[p]] = members[p - 1] + 1;
        linked = true;
      }
    }
  }
  // An empty vector tells readers that no column has a duplicate; the swap also releases the
  // memory, which clear would keep.
  if (!linked) std::vector<int>().swap(ctx->structure.dup_column_links);
  return 0;
}

// The rows of column j whose stored coefficient is exactly 0 and that are not among the
// column's nonlinear rows (a nonlinear entry keeps its place whatever its linear part).
int explicit_zero_rows(SolverModel *model, int j, std::vector<int> *rows,
                       std::vector<double> *values, std::vector<int> *nonlinear,
                       std::vector<int> *zeros) {
  int count = 0, nl_count = 0;
  ZK_CALL(query_lp_column(model, j, nullptr, nullptr, nullptr, nullptr, &count, rows->data(),
                          values->data()));
  ZK_CALL(query_nlp_column(model, j, &nl_count, nonlinear->data(), nullptr));
  zeros->clear();
  for (int k = 0; k < count; ++k) {
    const int i = (*rows)[k];
    // Exact comparison is intended to match stored zeros only; a tiny nonzero coefficient stays in
    // the model.
    if ((*values)[k] != 0.0) continue;
    if (std::find(nonlinear->begin(), nonlinear->begin() + nl_count, i) !=
        nonlinear->begin() + nl_count)
      continue;
    zeros->push_back(i);
  }
  return 0;
}

// The column copy left out the model's explicit zeros; they leave the model too for the solve
// and are listed as (column, row) pairs so that the end of the solve can put them back.
int take_out_explicit_zeros(MipBnbContext *ctx, int m) {
  BbLpData &lp = ctx->lpdata;
  // The count comes from building the column copy, so a model without left-out entries skips the
  // scan over all columns.
  if (lp.dropped_count == 0) return 0;
  std::vector<int> rows, nonlinear, zeros;
  std::vector<double> values;
  try {
    // Each buffer has room for a column with an entry in every row, and is reused from column to
    // column. The extra element keeps data() usable when m is 0.
    rows.resize(static_cast<size_t>(m) + 1);
    values.resize(static_cast<size_t>(m) + 1);
    nonlinear.resize(static_cast<size_t>(m) + 1);
    lp.dropped_pairs.clear();
    for (int j = 0; j < lp.col_count; ++j) {
      ZK_CALL(explicit_zero_rows(ctx->model, j, &rows, &values, &nonlinear, &zeros));
      if (zeros.empty()) continue;
      for (const int i : zeros) {
        // Pairs of one column end up next to each other, which bandb_put_back_explicit_zeros
        // relies on to group them. Zeros of column 4 in rows 1 and 6 are stored as 4, 1, 4, 6 and
        // add 2 to the pair count.
        lp.dropped_pairs.push_back(j);
        lp.dropped_pairs.push_back(i);
      }
      lp.dropped_pair_count += static_cast<int>(zeros.size());
      ZK_CALL(modify_delete_entries(ctx->model, j, static_cast<int>(zeros.size()), zeros.data()));
    }
  } catch (const std::bad_alloc &) {
    return 2001;
  }
  return 0;
}

}  // namespace

int bandb_put_back_explicit_zeros(MipBnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  std::vector<int> pairs;
  // The list is emptied before any work, so a second call finds nothing to restore and cannot add
  // the entries twice.
  pairs.swap(lp.dropped_pairs);
  lp.dropped_pair_count = 0;
  int rc = 0;
  for (size_t at = 0; at + 1 < pairs.size();) {
    const int j = pairs[at];
    std::vector<int> rows;
    // Collects the run of pairs that share a column so that each column needs a single call: 4, 1,
    // 4, 6, 5, 2 leads to one call for column 4 with rows 1 and 6 and one for column 5 with row 2.
    for (; at + 1 < pairs.size() && pairs[at] == j; at += 2) rows.push_back(pairs[at + 1]);
    const int put =
        modify_column(ctx->model, j, static_cast<int>(rows.size()), rows.data(), nullptr);
    // The first error is the one reported, but the remaining columns are still restored after it.
    if (rc == 0) rc = put;
  }
  return rc;
}

int bandb_root_cut_limit(int m, int n, double p) {
  // The base is never below 10. With m = 100 and p = 0.5 it is 100 + 5 = 105 and the limit 210.
  // With m = 1000 it is 1005, raised to 1507 when n exceeds 50000. The test on m comes first, so a
  // short model doubles however wide it is.
  const int base = std::max(10, static_cast<int>(std::trunc(2.0 * m * p)) + 5);
  if (m < 200) return 2 * base;
  return n > 50LL * m ? 3 * base / 2 : base;
}

int bandb_cut_pool_limit(int m, int n, int nz, double p) {
  // Summed in double so that large models cannot overflow an int before the clamp to 1000 and the
  // largest int. With m = 100, n = 1000, nz = 5000 and p = 0.5 the result is 100 + 2500 + 1000 =
  // 3600.
  const double size = m + std::trunc(nz * p) + static_cast<double>(n);
  return static_cast<int>(std::min(std::max(1000.0, size), 2147483647.0));
}

// Classifies the rows on private copies of the LP and integer data, because ctx->lpdata and
// ctx->ipdata are not built yet when the set-up calls this. A failure in any step yields 0 extra
// room and no error, as the result only widens a limit.
int bandb_extra_cut_room(MipBnbContext *ctx, SolverModel *model) {
  BbLpData lp;
  BbIpData ip;
  long long sum = 0;
  int not_integral = 0;
  // Each call needs the data the one before it built, so the chain stops at the first failure.
  if (bblpdata_create(model, 0, 1, &lp, 0, 0, 0, 0, 0, 0) == 0 &&
      bbipdata_create(model, &lp, 0, 0, 0, ctx->settings.zero_tol, ctx->settings.inttol, &ip, 1,
                      &not_integral) == 0 &&
      bblpdata_ensure_rowwise(&lp)) {
    std::vector<double> work(2 * static_cast<size_t>(lp.col_count) + lp.row_count + 1);
    BbRowClassInput in;
    in.model = model;
    in.feas_tol = ctx->settings.feas_tol;
    in.int_map = ip.int_map.empty() ? nullptr : ip.int_map.data();
    in.int_lower = ip.int_lower.empty() ? nullptr : ip.int_lower.data();
    in.int_upper = ip.int_upper.empty() ? nullptr : ip.int_upper.data();
    in.bound_work = work.data();
    BbRowClassResult out;
    if (bblpdata_reset_rows_model(&lp, model, work.data(), 0, in.int_map, in.int_lower,
                                  in.int_upper) == 1 &&
        bblpdata_classify_rows(&lp, lp.row_class.data(), in, &out) == 0) {
      for (int i = 0; i < lp.row_count; ++i) {
        const int c = static_cast<unsigned char>(lp.row_class[i]);
        if (c == kRowOddBinaryForcing || c == kRowBinarySwitch || c == kRowBinarySwitchTight ||
            c == kRowOneBinaryTight || c == kRowBinarySwitchWeak)
          sum += row_length(lp.row_matrix, i) - 2;
      }
    }
  }
  // Reached whether or not the chain above succeeded, so the temporary data is released on each of
  // these paths.
  bblpdata_free(&lp);
  bbipdata_free(&ip);
  return sum > 0 ? static_cast<int>(std::min(sum, 2147483647LL)) : 0;
}

// Looks in each linear equality row for a column that can serve as its slack, and marks both. It
// reads the node bounds and fills work_i, so setup_integer_part must have run before. The return
// value counts the marked rows.
int bandb_mark_singleton_slacks(MipBnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  const SparseMatrix *rows = lp.row_matrix;
  const SparseMatrix *cols = lp.col_matrix;
  if (!rows || !cols) return 0;
  std::vector<double> costs(static_cast<size_t>(lp.col_count) + 1);
  if (query_lp_data(ctx->model, nullptr, nullptr, costs.data(), nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr))
    return 0;
  int marked = 0, pairs = 0;
  for (int i = 0; i < lp.row_count; ++i) {
    if (lp.row_sense[i] != kSenseEqual || (lp.row_flags[i] & kRowNonlinear)) continue;
    for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
      const int j = lmatrix_plain_index(rows->index[e]);
      const int flags = lp.col_flags[j];
      if (flags & kColNonlinear) continue;
      if (row_length(cols, j) != 1 && !(flags & kColPartnerEquality)) continue;
      // Set before the stricter tests below, so a row can carry this flag although its column has
      // a cost, is integer or has two finite bounds.
      lp.row_flags[i] |= kRowHasAbsorbingColumn;
      const double a = rows->value[e];
      const double lower = ctx->node.col_lower[j], upper = ctx->node.col_upper[j];
      const bool lower_only = lower > -kInfinity && upper >= kInfinity;
      const bool upper_only = upper < kInfinity && lower <= -kInfinity;
      // A usable slack is continuous, costs nothing, has a nonzero coefficient and is bounded on
      // exactly one side. Otherwise the search moves on to the next column of the row.
      if (bnb_int_index(ctx, j) >= 0 || a == 0 || costs[j] != 0 || !(lower_only || upper_only))
        continue;
      // The slack's free side decides whether the row acts as a less- or greater-or-equal row.
      const bool acts_less = lower_only ? a > 0 : a < 0;
      lp.row_flags[i] |= acts_less ? kRowActsLess : kRowActsGreater;
      lp.col_flags[j] |= kColSingletonSlack;
      // The (column, row) pairs are stored only while work_i has room, but marking goes on, so the
      // returned count can exceed the number of pairs written.
      if (2 * pairs + 1 < static_cast<int>(ctx->work.work_i.size())) {
        ctx->work.work_i[2 * pairs] = j;
        ctx->work.work_i[2 * pairs + 1] = i;
        ++pairs;
      }
      ++marked;
      // One slack per row is enough; going on could set both the less and the greater flag on the
      // same row.
      break;
    }
  }
  return marked;
}

// Builds the whole context in a fixed order: settings first, then cut limits, LP data, integer
// data and last the arrays that depend on them. The context is reset at the start, so whatever the
// caller stored in it is lost. Returns 0 or the first error code, and on an error the context is
// left partly filled.
int bandb_setup(MipBnbContext *ctx, SolverModel *model, SolverModel *caller_model,
                const BnbSetupArgs &args) {
  *ctx = MipBnbContext{};
  mip_search_rows_declare(ctx->components);
  propagator_declare(ctx->components);
  ctx->conflict_graph = args.conflict_graph;
  ctx->msg_buf = args.msg_buf;
  ctx->services = args.services;
  ctx->settings.print_level = args.print_level;
  ctx->stats.presolve_time = args.presolve_time;
  ctx->settings.is_submip = args.is_submip;
  ctx->settings.feas_tol = args.feas_tol;
  ctx->settings.zero_tol = kZeroTol;
  copy_settings(ctx, *args.settings);
  // Only the stored parameter block follows search_params; the fields filled by copy_settings come
  // from args.settings in either case.
  ctx->params = args.search_params ? *args.search_params : *args.settings;
  if (model->lp_params) ctx->settings.lp_opt_tol = model->lp_params->solver_opttol;
  ctx->relax.request = args.request ? *args.request : solve_request_of(model, 0);
  // When the solve runs for another model, that model's MIP callback is the one used, not the
  // callback of the model being solved.
  SolverModel *callback_owner = caller_model ? caller_model : model;
  ctx->incumbent.mip_callback = callback_owner->mip_cb;
  ctx->incumbent.mip_callback_data = callback_owner->mip_cb_data;
  ctx->model = model;
  ctx->orig_model = caller_model;
  bandb_install_cut_row_ops(ctx);
  branching_declare(ctx->components);
  separator_declare(ctx->components);
  separator_install(ctx->cuts.separation);
  ctx->stats.start_time = args.start_time;
  heuristic_declare(ctx->components);
  if (!model->mip_solution) {
    const int rc = model_alloc_mipsolution(model);
    if (rc) return rc;
  }
  int n = 0, m = 0, nz = 0;
  int rc = query_dimensions(model, &n, &m, nullptr, &nz, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr);
  if (rc) return rc;
  set_cut_limits(ctx, m, n, nz);
  if (!ctx->settings.is_submip) {
    const int extra = bandb_extra_cut_room(ctx, model);
    // Small gains are ignored: with a root limit of 210 the extra room must exceed 21, so 15 is
    // dropped while 40 raises the limit to 250.
    ctx->settings.extra_cut_room = extra > ctx->settings.root_cut_limit / 10 ? extra : 0;
    ctx->settings.root_cut_limit += ctx->settings.extra_cut_room;
  }
  rc = bblpdata_create(model, caller_model ? 0 : 1, 1, &ctx->lpdata, 0, 0, 0, 0, 0, 1);
  if (rc) return rc;
  rc = bnb_snapshot_create(&ctx->relax.snapshot, n, m, 0);
  if (rc) return rc;
  if (!bblpdata_ensure_rowwise(&ctx->lpdata)) return 2001;
  ctx->lpdata.coef_tol = ctx->settings.zero_tol;
  if (ctx->lpdata.has_nonlinear) {
    // Only the relative integrality tolerance is loosened for nonlinear models; inttol, which is
    // passed on to the integer data below, keeps its value.
    ctx->settings.rel_int_tol *= 10;
    ctx->structure.nonlinear = 1;
  }
  int bounds_rounded = 0;
  // Takes the root cut limit as an argument, so the extra room has to be added before this call.
  // It also reports through bounds_rounded whether the model's bounds need the update in
  // push_rounded_bounds.
  rc = bbipdata_create(model, &ctx->lpdata, 1, ctx->settings.root_cut_limit, 0,
                       ctx->settings.zero_tol, ctx->settings.inttol, &ctx->ipdata, 0,
                       &bounds_rounded);
  if (rc) return rc;
  if ((rc = bandb_fill_semicont_levels(ctx))) return rc;
  // Has to wait for the integer column list built just above, which it scans for short columns.
  set_sparse_int_mode(ctx, m, n);
  const int k = ctx->ipdata.int_col_count;
  if (k > 0) {
    rc = setup_integer_part(ctx, n, m, bounds_rounded);
    if (rc) return rc;
  } else {
    log_continuous_class(ctx);
  }
  // The code is kept and not returned at once: the objective state and the integer count are set
  // even on failure, while the steps after them check rc and are skipped.
  rc = allocate_binary_work(ctx, n, m);
  set_objective_state(ctx);
  ctx->structure.int_count_at_setup = k;
  if (k > 0 && rc == 0) {
    // Needs the node bounds and work_i from setup_integer_part, hence the test on k. The count it
    // returns is not needed here, since the marks are in the row and column flags.
    bandb_mark_singleton_slacks(ctx);
    if (allocate(&ctx->relax.root_reduced_costs, n) || allocate(&ctx->lpdata.row_scale, m))
      rc = 2001;
  }
  // If this stops halfway, the pairs recorded so far remain in ctx->lpdata, where
  // bandb_put_back_explicit_zeros can still find them.
  if (k > 0 && rc == 0) rc = take_out_explicit_zeros(ctx, m);
  if (k > 0 && rc == 0) rc = link_duplicate_columns(ctx);
  return rc;
}
