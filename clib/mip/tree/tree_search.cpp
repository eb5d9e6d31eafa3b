// The tree search (see tree_search.h).
#include "mip/tree/tree_search.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/timestamp.h"
#include "mip/blocks/block_selection.h"
#include "mip/blocks/independent_blocks.h"
#include "mip/branching/branching_family.h"
#include "mip/context/bnb_context.h"
#include "mip/context/debug_solution.h"
#include "mip/context/gap_test.h"
#include "mip/context/log_format.h"
#include "mip/context/progress_log.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/heuristics/remaining_problem.h"
#include "mip/nodes/node_bases.h"
#include "mip/nodes/node_changes.h"
#include "mip/nodes/node_order.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/nodes/tree_path.h"
#include "mip/propagation/path_compaction.h"
#include "mip/propagation/propagator_family.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/incumbent.h"
#include "mip/tree/node_outcome.h"
#include "mip/tree/node_select.h"
#include "mip/tree/node_work.h"
#include "mip/tree/root_bookkeeping.h"
#include "mip/tree/root_reprocess.h"
#include "mip/tree/root_revisit.h"
#include "mip/tree/tree_search_support.h"
#include "mip/tree/tree_setup.h"
#include "model/callback_dispatch.h"
#include "model/log_callbacks.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

constexpr double kInfinity = 1e30;
constexpr int kStatusOptimal = 1;
constexpr int kStatusInfeasible = 3;
constexpr int kTracePrintLevel = 11;
constexpr int kRelaxCallTreeNode = 4;
constexpr int kMostResolves = 3;

// The loop's own state; built at entry and dropped at exit.
struct TreeSearchState {
  int log_every = 200;
  int flush_held = 1;
  int held_ninf = -1;
  int error_exit = 0;
  int tree_done = 0;
  int restart = 0;  // the node outcome asked for the remaining problem as one sub-MIP
  int root_reprocess_done = 0;
  int last_level_since = -1;  // the branch count when only the last objective level was left
  int iteration = 0;
  int iteration_thousands = 0;
  int ref_lp = 0;
  int ref_active = 0;
  double ref_bound = -kInfinity;
  double last_fixing_cutoff = kInfinity;
  NodeOrderCounters order{};
  RootRevisitState revisit{};
  // The incumbent (model sense) the incumbent rounding last ran on, and whether the model has
  // the rows it works on.
  double last_rounded_incumbent = kInfinity;
  bool rounding_rows = false;
};

BnbNode &at(MipBnbContext *ctx, int node) {
  return ctx->tree.pool.nodes[node];
}

bool lists_empty(const MipBnbContext *ctx) {
  return ctx->tree.dive_count[0] == 0 && ctx->tree.dive_count[1] == 0;
}

bool nothing_open(const MipBnbContext *ctx) {
  for (const NodeHeap &heap : ctx->tree.block_heaps)
    if (!heap_is_empty(&heap)) return false;
  return heap_is_empty(&ctx->tree.open_heap) && lists_empty(ctx);
}

bool block_mode(const MipBnbContext *ctx) {
  return ctx->blocks.block_count > 0;
}

// With no node left the search is finished, unless the blocks' best parts make a point the
// model refused.
void finish_when_emptied(MipBnbContext *ctx) {
  if (!nothing_open(ctx)) return;
  ctx->outcome.end_reason =
      block_mode(ctx) && !bandb_block_proof_holds(ctx) ? kEndNumerics : kEndFinished;
}

bool tracing(const MipBnbContext *ctx, int is_top_level) {
  return ctx->settings.print_level >= kTracePrintLevel &&
         (is_top_level || ctx->settings.submip_mode >= 2) && ctx->model->log_cb;
}

void log_text(const MipBnbContext *ctx, const std::string &text) {
  if (ctx->settings.print_level >= 2 && ctx->model->log_cb)
    model_forward_log_line(ctx->model, text.c_str());
}

MipSolution *solution(MipBnbContext *ctx) {
  return ctx->model->mip_solution;
}

// Set-packing and set-covering rows, rows of one general integer and one continuous column, and
// rows with nonlinear terms: the rows along which a rounding of the incumbent finds moves.
bool has_incumbent_rounding_rows(const MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  if (static_cast<int>(lp.row_class.size()) < lp.row_count) return false;
  for (int r = 0; r < lp.row_count; ++r) {
    const auto cls = static_cast<unsigned char>(lp.row_class[r]);
    if (cls == kRowSetPacking || cls == kRowSetCovering || cls == kRowIntegerContinuous ||
        cls == kRowNonlinearTerms)
      return true;
  }
  return false;
}

// Each new incumbent is rounded once more for a better one, on a model with such rows.
int round_new_incumbent(MipBnbContext *ctx, TreeSearchState *st) {
  const MipSolution *mip = solution(ctx);
  if (!st->rounding_rows || ctx->outcome.mip_status != 3 || !mip->x ||
      ctx->incumbent.incumbent_user_obj == st->last_rounded_incumbent)
    return 0;
  st->last_rounded_incumbent = ctx->incumbent.incumbent_user_obj;
  HeuristicCall call;
  return heuristic_run(ctx, HeuristicId::kIncumbentRounding, MipCallPlace::kTreeSearch, call,
                       mip->x, mip->obj);
}

// The tree is proven: optimal with the incumbent, else infeasible.
void settle_proven(MipBnbContext *ctx) {
  MipSolution *mip = solution(ctx);
  if (ctx->outcome.mip_status == 3) {
    ctx->outcome.mip_status = 4;
    mip->status = kStatusOptimal;
    bandb_publish_best_bound(ctx, mip->obj);
    ctx->bounds.best_bound = ctx->lpdata.obj_sign * mip->obj;
  } else if (ctx->outcome.mip_status != 1) {
    ctx->outcome.mip_status = 2;
    mip->status = kStatusInfeasible;
  }
  ctx->outcome.end_reason = kEndFinished;
}

// A stop on the user's tolerances: the open nodes are pruned, and an outcome the tolerances do
// not confirm becomes approximate. The nodes left hold the best bound where it is.
void tolerance_stop(MipBnbContext *ctx, const char *text) {
  bandb_prune_open_nodes(ctx);
  ctx->outcome.end_reason = kEndFinished;
  if (ctx->tree.open_count > 0) {
    bandb_hold_best_bound(ctx, ctx->bounds.best_bound);
    log_text(ctx, text);
    if (!bandb_user_tolerance_met(ctx))
      ctx->outcome.mip_status = ctx->outcome.mip_status == 3 ? 5 : -5;
  }
}

int dispatch(MipBnbContext *ctx, double time_limit, int forced) {
  const int answer =
      callback_dispatch(ctx->model, ctx->stats.start_time, time_limit, kLocMip, forced);
  if (answer < 0) {
    ctx->outcome.end_reason = kEndInterrupt;
    return ZKERR_USER_INTERRUPT;
  }
  if (answer > 0) {
    ctx->outcome.end_reason = kEndLimit;
    return ZKERR_TIME_LIMIT;
  }
  return 0;
}

// The stop tests after a node: tolerances, the objective threshold, the approximate-optimality
// and last-solution timers (all through the gap test). Returns 1 when the loop ends, with *rc.
bool stop_after_node(MipBnbContext *ctx, int *rc) {
  MipSolution *mip = solution(ctx);
  mip->time_to_stop = -1;
  const bool with_reference = ctx->outcome.mip_status == 3 || ctx->outcome.mip_status == 4 ||
                              ctx->outcome.mip_status == 5 || ctx->incumbent.usecutoffobj == 2;
  if (!with_reference) return false;
  double gap = 0, seconds_left = -1;
  const int answer = bandb_gap_test(ctx, &gap, &seconds_left);
  mip->time_to_stop = seconds_left;
  if (answer == kGapStale) {
    ctx->outcome.end_reason = kEndLimit;
    ctx->outcome.stop_cause = 2;
    *rc = ZKERR_TIME_LIMIT;
    return true;
  }
  if (answer == kGapContinue) return false;
  tolerance_stop(ctx, "\nUser optimality tolerance satisfied.");
  *rc = 0;
  return true;
}

// A heuristic sub-MIP's active-node limit (kinds 0 and 1, a limit of at least 1): it stops as at
// its time limit once more nodes are open than the limit, or than half of it while it has no
// incumbent, or than a fifth of it once a thousand relaxations passed since its last point was
// offered and that point lies within a tenth of the reference bound: a tree that grows that
// wide is unlikely to pay for the time it takes.
bool submip_node_limit_reached(const MipBnbContext *ctx, const TreeSearchState &st) {
  const BnbSettings &s = ctx->settings;
  const int n = s.submip_node_limit, c = ctx->tree.open_count;
  if (!s.is_submip || s.submip_mode > 1 || n < 1) return false;
  if (n < c) return true;
  if (ctx->outcome.mip_status != 3) return n / 2 < c;
  const double incumbent = ctx->lpdata.obj_sign * ctx->incumbent.incumbent_user_obj;
  return n / 5 < c && ctx->stats.lp_count - ctx->incumbent.lp_at_incumbent >= 1001 &&
         incumbent < st.ref_bound + (std::fabs(st.ref_bound) + 1) * 0.1;
}

// The order switch once both held lists ran empty.
void switch_order(MipBnbContext *ctx, TreeSearchState *st) {
  NodeOrderCounters &c = st->order;
  ++c.heap_picks;
  c.min_open = c.min_open < 0 ? ctx->tree.open_count : std::min(c.min_open, ctx->tree.open_count);
  if (!bandb_switch_node_order(ctx, &c)) return;
  st->ref_active = ctx->tree.open_count;
  st->ref_bound = ctx->bounds.best_bound;
  bandb_restart_order_counters(ctx, &c);
}

// The bound-progress reference of the order switch.
void note_bound_progress(MipBnbContext *ctx, TreeSearchState *st) {
  if (ctx->settings.nodeselrule != 4 || st->order.state != 3) return;
  const double bb = ctx->bounds.best_bound, w = std::fabs(bb) + 1;
  if (st->ref_bound < bb - w * std::max(ctx->settings.relopttol, 1e-4) &&
      (ctx->tree.open_count < 20000 ||
       st->ref_bound < bb - w * std::max(ctx->settings.relopttol, 0.01))) {
    st->ref_active = ctx->tree.open_count;
    st->ref_bound = bb;
    st->ref_lp = ctx->stats.lp_count;
    st->order.lp_at_bound_move = ctx->stats.lp_count;
  }
}

constexpr int kNodeProvedInfeasible = -1;

// Node tightening at the node before its relaxation (with the node's bound propagation as its
// rounds), while node propagation is switched on: 0, -1 when it proved the node infeasible, or
// an error.
int propagate_at_node(MipBnbContext *ctx, int node) {
  if (!ctx->settings.node_propagation) return 0;
  PropagatorCall call;
  call.node_limit = std::max(10 * ctx->lpdata.col_count, 100000);
  call.frequency = 50;
  call.node = node;
  const int r = propagator_run(ctx, PropagatorId::kNodeTightening, MipCallPlace::kNodeStart, call);
  if (call.error) return call.error;
  return r < 0 ? kNodeProvedInfeasible : 0;
}

// The node's subtree solved at once as a sub-MIP when little is left free in it: a settled
// subtree makes the node's status infeasible. Returns 0 or an error that ends the search.
int solve_remaining_problem(MipBnbContext *ctx, int node, int *status) {
  const int mode = ctx->settings.enum_heu_mode;
  if (mode != 2 && mode != 4) return 0;
  const double objective = ctx->lpdata.obj_sign * ctx->relax.relax_primal_objective;
  // The counts are a pass over every column; most nodes lie too far from the best bound anyway.
  if (!bandb_subtree_near_bound(ctx, objective)) return 0;
  const RemainingCounts counts = bandb_remaining_counts(ctx);
  if (!bandb_subtree_wanted(ctx, counts, objective, at(ctx, node).depth, ctx->stats.subtree_solves))
    return 0;
  ++ctx->stats.subtree_solves;
  int settled = 0;
  const int rc = bandb_solve_subtree(ctx, &settled);
  if (rc == 0 && settled) *status = kRelaxInfeasible;
  return rc;
}

// One node from its selection to its outcome, diving into children the outcome asks to solve
// again. Returns 0 or an error; *ended when the loop must end.
int process_node(MipBnbContext *ctx, TreeSearchState *st, double time_limit, int is_top_level,
                 bool *ended, int *last_status) {
  int load_basis = 0;
  int rc = bandb_select_next_node(ctx, st->flush_held, &load_basis);
  if (rc) {
    st->error_exit = 1;
    return rc;
  }
  if (ctx->tree.dive_count[0] == 0 && ctx->tree.open_count > 1) ++ctx->tree.dive_starts;
  st->flush_held = 0;
  while (at(ctx, ctx->tree.cur_node).flags & kNodeBenign) {
    const int node = ctx->tree.cur_node;
    rc = node_switch_path(ctx->tree.last_node, node, ctx, nullptr);
    if (rc == 0) {
      BranchingCall split;
      split.node = node;
      rc = branching_run(ctx, BranchingId::kScoreSplit, MipCallPlace::kNodeStart, split);
    }
    if (rc) {
      log_text(ctx, "All active nodes are benign-error flagged.\n");
      ctx->tree.cur_node = ctx->tree.last_node;
      st->error_exit = 1;
      return ZKERR_INTERNAL_ERROR;
    }
    // Every integer column fixed and still no relaxation: the node's box is neither searched nor
    // proved empty, and dropped it would let the search claim an optimum it may hide.
    if (!(at(ctx, node).flags & (kNodeChild0 | kNodeChild1)) &&
        at(ctx, node).bound < ctx->incumbent.incumbent_obj) {
      st->error_exit = 1;
      return ZKERR_NUMERIC_INSTABILITY;
    }
    if (--ctx->tree.open_count <= 0) {
      st->error_exit = 1;
      return ZKERR_NUMERIC_INSTABILITY;
    }
    if ((rc = bandb_select_next_node(ctx, 0, &load_basis)) != 0) {
      st->error_exit = 1;
      return rc;
    }
  }
  const int node = ctx->tree.cur_node;
  const int root = bandb_search_root(ctx);
  if (st->held_ninf == -1 && node != root && at(ctx, node).frac_count > 0)
    st->held_ninf = at(ctx, node).frac_count;
  if (tracing(ctx, is_top_level))
    model_forward_log_line(ctx->model, bandb_node_trace_line(ctx, node).c_str());
  int conflict = -1;
  rc = node_switch_path(ctx->tree.last_node, node, ctx, &conflict);
  if (rc) {
    st->error_exit = 1;
    return rc;
  }
  if (node != root ? load_basis : block_mode(ctx))
    bandb_match_cuts_to_basis(ctx, bandb_load_node_basis(ctx, node, 0, nullptr));
  const double s = ctx->lpdata.obj_sign;
  int resolves = 0;
  double ranges = bandb_integer_range_sum(ctx);
  for (;;) {
    ctx->bounds.tree_bound_limit = at(ctx, node).bound;
    if (ctx->stats.branch_count > 0 && ctx->stats.branch_count % st->log_every == 0) {
      rc = bandb_progress_log(ctx, kProgressPlain, time_limit, 0);
      if (rc) return rc;
    }
    if (time_limit != -1 && (rc = dispatch(ctx, time_limit, 1)) != 0) return rc;
    bool stop = false;
    rc = bandb_settle_gap_stop(ctx, &stop);
    if (rc != 0) return rc;
    if (stop) {
      *ended = true;
      return 0;
    }
    ++ctx->stats.branch_count;
    const double dive_reference = s * at(ctx, node).bound;
    int status = kRelaxInfeasible;
    if (conflict < 0 && (rc = propagate_at_node(ctx, node)) != 0) {
      if (rc != kNodeProvedInfeasible) return rc;
      solution(ctx)->last_branch_status = kRelaxInfeasible;
    } else if (conflict >= 0) {
      solution(ctx)->last_branch_status = kRelaxInfeasible;
    } else {
      int below = 0;
      const double iterations = ctx->stats.sim_iters;
      bandb_solve_relaxation(ctx, &status, time_limit, -1, kRelaxCallTreeNode,
                             ctx->work.work_i.data(), 1, &below, 1, at(ctx, node).bound, 1);
      ctx->stats.node_solve_iters += ctx->stats.sim_iters - iterations;
      if (status == kRelaxOptimal || status == kRelaxBasicOptimal) bandb_age_pool_cuts(ctx);
    }
    MipSolution *mip = solution(ctx);
    switch (status) {
      case kRelaxOptimal:
      case kRelaxBasicOptimal:
        mip->last_branch_status = status;
        mip->last_branch_obj = ctx->relax.relax_primal_objective;
        break;
      case kRelaxUnreliable:
        mip->last_branch_status = kRelaxBasicOptimal;
        mip->last_branch_obj = s * ctx->bounds.best_bound;
        break;
      case kRelaxInfeasible:
      case kRelaxUnbounded:
      case kRelaxCutOff:
        mip->last_branch_status = status;
        break;
      case kRelaxNotConvex:
        mip->last_branch_status = 11;
        break;
      default:
        break;
    }
    NodeWorkResult work;
    const bool solved =
        status == kRelaxOptimal || status == kRelaxBasicOptimal || status == kRelaxUnreliable;
    if (solved &&
        (rc = bandb_node_work(ctx, time_limit, ctx->stats.branch_count, &status, &work)) != 0)
      return rc;
    if (work.stop) {
      *last_status = status;
      return 0;
    }
    if ((status == kRelaxOptimal || status == kRelaxBasicOptimal || status == kRelaxUnreliable) &&
        (rc = solve_remaining_problem(ctx, node, &status)) != 0)
      return rc;
    NodeFinishInput in;
    in.node = node;
    in.select_mode = st->order.state;
    in.time_limit = time_limit;
    in.dive_reference = dive_reference;
    in.forced_delete = conflict;
    in.restart_allowed = is_top_level;
    NodeFinishState fs;
    fs.held_ninf = st->held_ninf;
    fs.flush_held = st->flush_held;
    fs.iteration = st->iteration;
    rc = bandb_finish_node(ctx, &status, &work, in, &fs);
    st->held_ninf = fs.held_ninf;
    st->flush_held = fs.flush_held;
    st->iteration = fs.iteration;
    *last_status = status;
    if (fs.tree_done) {
      settle_proven(ctx);
      st->tree_done = 1;
      *ended = true;
      return rc;
    }
    // A request from the node that closed the tree is dropped: the search is over, and the
    // root it would restart from may be gone.
    if (rc == 0 && fs.restart_wanted && !nothing_open(ctx)) {
      st->restart = 1;
      *ended = true;
      return 0;
    }
    if ((status == kRelaxOptimal || status == kRelaxBasicOptimal) &&
        work.range_one_count + 2 * work.fractional_general < 4)
      st->flush_held = 0;
    if (rc || fs.stop) {
      st->error_exit = fs.stop;
      return rc;
    }
    if (!fs.continue_dive) return 0;
    // A node solved again and again without getting anywhere waits in the heap as a benign
    // node instead, to be split by its scores when it comes back. A re-solve after its integer
    // bounds tightened gets somewhere and is not counted: the ranges cannot shrink forever.
    const double ranges_now = bandb_integer_range_sum(ctx);
    if (ranges_now >= ranges && ++resolves > kMostResolves) {
      status = kRelaxFailed;
      NodeFinishState again;
      return bandb_finish_node(ctx, &status, &work, in, &again);
    }
    ranges = ranges_now;
    conflict = -1;
  }
}

// In block mode every block's root starts from the basis the model holds at the search's entry
// (the root relaxation's, with the pool's cut rows), not from whatever basis the last node of
// another block left: the open roots share one stored basis, loaded when a root is taken up.
void share_entry_basis(MipBnbContext *ctx) {
  if (ctx->structure.nonlinear) return;
  const int slot = bandb_save_node_basis(ctx, -1);
  if (slot < 0) return;
  int holders = 0;
  for (const int root : ctx->blocks.block_root) {
    BnbNode &r = at(ctx, root);
    if (r.basis_slot >= 0) continue;
    if (holders++ > 0) node_basis_store_addref(&ctx->tree.basis_store, slot);
    r.basis_slot = slot;
  }
  if (holders == 0) node_basis_store_free_slot(&ctx->tree.basis_store, slot);
}

// The root revisit, when its thresholds on the tree's size, the gap and the time are met.
int revisit_root(MipBnbContext *ctx, TreeSearchState *st, double time_limit) {
  RootRevisitInputs in;
  in.open = ctx->tree.open_count + ctx->tree.parent_open_count;
  in.lp = ctx->stats.lp_count;
  in.count = st->revisit.count;
  in.last_lp = st->revisit.last_lp;
  in.ref_lp = st->ref_lp;
  in.ref_open = st->ref_active;
  in.lp_at_incumbent = ctx->incumbent.lp_at_incumbent;
  in.gap = bandb_root_revisit_gap(ctx);
  in.has_incumbent = ctx->outcome.mip_status == 3;
  in.use_cutoff_obj = ctx->incumbent.usecutoffobj;
  in.heu_level = ctx->settings.heu_level;
  in.is_submip = ctx->settings.is_submip;
  in.submip_mode = ctx->settings.submip_mode;
  const PackedTimeStamp now = tstamp_now();
  in.seconds = tstamp_centiseconds(tstamp_diff(&now, &st->revisit.last_time)) / 100;
  in.root_centiseconds = tstamp_centiseconds(ctx->relax.root_relax_time);
  in.time_limit = time_limit;
  in.no_current_node = ctx->tree.cur_node < 0;
  int long_wait = 0;
  if (!bandb_root_revisit_wanted(in, &long_wait)) return 0;
  return bandb_root_revisit(ctx, &st->revisit, long_wait);
}

// The root re-processed once, then the objective levels searched from the root; a settled root
// or levels that leave no better point prove the tree. Returns 0 or an error; *ended when the
// search is over.
int reprocess_root(MipBnbContext *ctx, TreeSearchState *st, double time_limit, bool *ended) {
  st->root_reprocess_done = 1;
  int settled = 0;
  if (const int rc = bandb_root_reprocess(ctx, &settled)) return rc;
  if (!settled) {
    const int node = ctx->tree.cur_node, root = ctx->tree.root_node;
    if (const int rc = node_switch_path(node, root, ctx, nullptr)) return rc;
    ctx->tree.cur_node = root;
    HeuristicCall levels;
    levels.time_limit = time_limit;
    const int level_rc =
        heuristic_run(ctx, HeuristicId::kObjectiveLevels, MipCallPlace::kTreeSearch, levels);
    const int optimal = levels.result;
    if (const int rc = node_switch_path(root, node, ctx, nullptr)) return rc;
    ctx->tree.cur_node = node;
    if (level_rc == ZKERR_USER_INTERRUPT) {
      ctx->outcome.end_reason = kEndInterrupt;
      return level_rc;
    }
    if (!optimal) return 0;
  }
  settle_proven(ctx);
  st->tree_done = 1;
  *ended = true;
  return 0;
}

// The restart from the tree, with the working model at the root: the root's chain of single
// children goes into the global bounds, the tree is dropped, and the remaining problem is solved
// as one sub-MIP, whose outcome is the search's.
int restart_from_root(MipBnbContext *ctx) {
  const int root = ctx->tree.root_node;
  if (const int promoted = bandb_promote_root_chain(ctx); promoted < 0) return -promoted;
  for (const uint8_t bit : {kNodeChild0, kNodeChild1}) {
    const BnbNode &r = at(ctx, root);
    if (r.flags & bit)
      if (const int rc = node_delete_subtree(bit == kNodeChild0 ? r.child0 : r.child1, ctx))
        return rc;
  }
  ++ctx->stats.tree_restarts;
  HeuristicCall call;
  return heuristic_run(ctx, HeuristicId::kSubmipResolve, MipCallPlace::kTreeSearch, call);
}

}  // namespace

namespace {

// The trace line of a node in block mode: the block first, the bound with the rest of the
// objective (the constant, the columns in no block, the other blocks' bounds).
std::string block_trace_line(const MipBnbContext *ctx, int node) {
  const BnbNode &n = ctx->tree.pool.nodes[node];
  const std::string head = "\n tree=" + std::to_string(ctx->blocks.cur_block) +
                           " nnum=" + log_int(node, 6) + " pnum=" + log_int(n.parent, 6);
  const double bound = n.bound + bandb_block_objective_offset(ctx);
  const int rows = ctx->lpdata.row_count, j = n.change.index;
  switch (n.change.kind) {
    case kChangeIntUpper:
    case kChangeIntLower:
    case kChangeFixingsOnly:
    case kChangeRowType:
    case kChangeCutLe:
    case kChangeCutGe:
    case kChangeCutEq:
    case kChangeRaiseCoef:
    case kChangeLowerCoef: {
      const bool bound_change =
          n.change.kind == kChangeIntUpper || n.change.kind == kChangeIntLower;
      const bool fixings = n.change.kind == kChangeFixingsOnly;
      const int r = -j - 1;
      const int index = fixings ? (r >= rows ? r - rows : r) : j;
      const char dir = n.change.kind == kChangeIntUpper || (fixings && r < rows) ? 'U' : 'D';
      return head + (bound_change || fixings ? "  j=" : "  i=") + log_int(index, 6) +
             " dir=" + dir + " bound=" + log_e(bound) + " ninf=" + log_int(n.frac_count);
    }
    default:
      return head + "  j=" + log_int(-1, 6) +
             " TOP   bound=" + log_e(ctx->lpdata.obj_sign * ctx->bounds.best_bound) + " ";
  }
}

}  // namespace

std::string bandb_node_trace_line(const MipBnbContext *ctx, int node) {
  if (ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0) return block_trace_line(ctx, node);
  const BnbNode &n = ctx->tree.pool.nodes[node];
  const int j = n.change.index;
  const std::string head = "\n nnum=" + log_int(node, 6) + " pnum=" + log_int(n.parent, 6);
  const std::string bound = " bound=" + log_e(n.bound);
  switch (n.change.kind) {
    case kChangeIntUpper:
    case kChangeIntLower:
      return head + "  j=" + log_int(j, 6) +
             " dir=" + (n.change.kind == kChangeIntUpper ? "U" : "D") + bound +
             " ninf=" + log_int(n.frac_count);
    case kChangeFixingsOnly: {
      const int rows = ctx->lpdata.row_count, r = -j - 1;
      const bool down = r >= rows;
      return head + "  i=" + log_int(down ? r - rows : r, 6) + " dir=" + (down ? "D" : "U") + bound;
    }
    case kChangeRowType:
    case kChangeCutLe:
    case kChangeCutGe:
    case kChangeCutEq: {
      const char first = n.change.kind == kChangeRowType ? ' ' : 'C';
      const char second = n.change.kind == kChangeCutLe   ? 'L'
                          : n.change.kind == kChangeCutGe ? 'G'
                          : n.change.kind == kChangeCutEq ? 'E'
                                                          : ' ';
      return head + "  i=" + log_int(j, 6) + " dir=" + first + second + bound;
    }
    case kChangeRaiseCoef:
    case kChangeLowerCoef:
      return head + "  i=" + log_int(j, 6) + " dir=COE" +
             (n.change.kind == kChangeRaiseCoef ? "G" : "L") + bound;
    default:
      return head + "  j=" + log_int(-1, 6) +
             " TOP   bound=" + log_e(ctx->lpdata.obj_sign * ctx->bounds.best_bound);
  }
}

int bandb_tree_search(MipBnbContext *ctx, double time_limit, int is_top_level) {
  TreeSearchState st;
  st.log_every = ctx->lpdata.has_nonlinear ? 50 : 200;
  st.order.state = ctx->settings.nodeselrule == 6   ? 5
                   : ctx->settings.nodeselrule == 4 ? 3
                                                    : ctx->settings.nodeselrule;
  st.order.min_open = -1;
  st.order.lp_at_bound_move = st.order.lp_at_switch = st.ref_lp = ctx->stats.lp_count;
  st.order.branches_at_switch = ctx->stats.branch_count;
  st.order.gap_at_switch = 0.1;
  ctx->tree.in_tree = 1;
  int rc = 0;
  if (bandb_local_branching_start(ctx)) st.order.state = 5;
  st.ref_bound = ctx->bounds.best_bound;
  st.revisit.last_time = tstamp_now();
  st.last_rounded_incumbent = ctx->incumbent.incumbent_user_obj;
  st.rounding_rows = has_incumbent_rounding_rows(ctx);
  bandb_log_progress(ctx);
  BlockBoundArrays block_bounds;
  if (block_mode(ctx)) {
    if (bandb_block_bounds_start(ctx, &block_bounds)) return ZKERR_OUT_OF_MEMORY;
    share_entry_basis(ctx);
  }
  bool ended = false;
  while (!ended && rc == 0) {
    if (nothing_open(ctx)) break;
    if (mipdebug_stop_requested(ctx)) return ZKERR_INTERNAL_ERROR;
    if (ctx->incumbent.incumbent_change_sum != 0) {
      if (!block_mode(ctx) && heap_flush_overflow(&ctx->tree.open_heap, &ctx->tree.pool))
        return ZKERR_OUT_OF_MEMORY;
      ctx->incumbent.incumbent_change_sum = 0;
    }
    if ((rc = round_new_incumbent(ctx, &st)) != 0) break;
    MipSolution *mip = solution(ctx);
    mip->active_nodes = ctx->tree.open_count + ctx->tree.parent_open_count;
    if (ctx->settings.branch_limit >= 0 && mip->branch_count >= ctx->settings.branch_limit &&
        ctx->stats.branch_count >= ctx->settings.branch_limit) {
      rc = ZKERR_BRANCH_LIMIT;
      break;
    }
    ++st.iteration;
    if (lists_empty(ctx) || st.flush_held) st.held_ninf = -1;
    if (bandb_user_tolerance_met(ctx)) {
      ctx->outcome.end_reason = kEndFinished;
      break;
    }
    if (block_mode(ctx)) {
      int active = 0;
      if ((rc = bandb_block_preselect(ctx, block_bounds.view(), &active)) != 0) break;
      // Every block is searched through, or one holds no feasible part: the tree is proven,
      // unless the blocks' best parts make a point the model refused.
      if (!active) {
        if (!bandb_block_proof_holds(ctx)) {
          ctx->outcome.end_reason = kEndNumerics;
          break;
        }
        settle_proven(ctx);
        st.tree_done = 1;
        break;
      }
    }
    if ((rc = revisit_root(ctx, &st, time_limit)) != 0) break;
    if (!st.root_reprocess_done && is_top_level && bandb_root_reprocess_wanted(ctx)) {
      if (st.last_level_since < 0) st.last_level_since = ctx->stats.branch_count;
      if (ctx->stats.branch_count - st.last_level_since >= ctx->settings.root_reprocess_patience) {
        rc = reprocess_root(ctx, &st, time_limit, &ended);
        if (rc || ended) break;
      }
    }
    int last_status = 0;
    rc = process_node(ctx, &st, time_limit, is_top_level, &ended, &last_status);
    if (rc || ended) break;
    ctx->bounds.tree_bound_limit = kInfinity;
    if (tracing(ctx, is_top_level) && (last_status == kRelaxCutOff || last_status == 3))
      model_forward_log_line(ctx->model, last_status == kRelaxCutOff ? " cut" : " inf");
    mip->new_ip_sol = 0;
    if (ctx->model->progress_cb && (rc = dispatch(ctx, -1, 1)) != 0) break;
    note_bound_progress(ctx, &st);
    if (bandb_flush_dive_lists(ctx)) {
      rc = ZKERR_OUT_OF_MEMORY;
      break;
    }
    if (lists_empty(ctx)) switch_order(ctx, &st);
    if (ctx->outcome.mip_status == 3 && ctx->incumbent.incumbent_obj != st.last_fixing_cutoff) {
      st.last_fixing_cutoff = ctx->incumbent.incumbent_obj;
      const int fixed =
          propagator_run_mode(ctx, PropagatorId::kNodeFixing, MipCallPlace::kNewIncumbent, 1, &rc);
      if (fixed < 0 || rc) {
        if (rc) break;
        settle_proven(ctx);
        st.tree_done = 1;
        break;
      }
    }
    if (stop_after_node(ctx, &rc)) break;
    if (time_limit != -1 && (rc = dispatch(ctx, time_limit, 0)) != 0) break;
    if (submip_node_limit_reached(ctx, st)) {
      ctx->outcome.end_reason = kEndLimit;
      rc = ZKERR_TIME_LIMIT;
      break;
    }
    if (st.iteration >= 1000) {
      st.iteration = 0;
      bandb_refresh_best_bound(ctx);
      if (st.iteration_thousands == 9000) {
        st.iteration_thousands = 0;
        const int fixed =
            propagator_run_mode(ctx, PropagatorId::kNodeFixing, MipCallPlace::kNodeStart, 1, &rc);
        if (fixed < 0 || rc) {
          if (rc) break;
          settle_proven(ctx);
          st.tree_done = 1;
          break;
        }
      } else {
        st.iteration_thousands += 1000;
      }
    }
  }
  if (rc == 0 && !ended && !st.tree_done) {
    rc = bandb_prune_open_nodes(ctx);
    finish_when_emptied(ctx);
  }
  ctx->bounds.tree_bound_limit = kInfinity;
  if (ctx->outcome.end_reason != 0 && !st.tree_done && !st.error_exit && rc == 0) {
    bandb_prune_open_nodes(ctx);
    finish_when_emptied(ctx);
  }
  int move_rc = 0;
  const int root = bandb_search_root(ctx);
  if (ctx->tree.cur_node >= 0 && root >= 0 && ctx->tree.cur_node != root &&
      ctx->ipdata.int_col_count > 0) {
    move_rc = node_switch_path(ctx->tree.cur_node, root, ctx, nullptr);
    if (move_rc == 0) ctx->tree.cur_node = root;
  } else {
    move_rc = node_flush_int_bounds(ctx);
  }
  if (rc == 0) rc = move_rc;
  if (rc == 0 && st.restart)
    return ctx->tree.cur_node == ctx->tree.root_node ? restart_from_root(ctx)
                                                     : ZKERR_INTERNAL_ERROR;
  if (rc == 0 && ctx->tree.open_count == 0) {
    const double s = ctx->lpdata.obj_sign;
    double b = std::max(ctx->incumbent.incumbent_obj, ctx->bounds.best_bound);
    if (ctx->outcome.mip_status == 3) b = std::max(b, s * ctx->incumbent.incumbent_user_obj);
    if (ctx->outcome.mip_status == 0 && ctx->incumbent.usecutoffobj >= 1)
      b = std::max(b, s * ctx->incumbent.cutoffobj);
    ctx->bounds.best_bound = std::min(ctx->bounds.bound_limit, b);
  }
  return rc;
}
