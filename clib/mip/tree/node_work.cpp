// Node work (see node_work.h).
#include "mip/tree/node_work.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>
#include <vector>

#include "barlink/barrier_params.h"
#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/cuts/pool_cleanup.h"
#include "mip/cuts/quick_node_cuts.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/heuristics/integer_completion.h"
#include "mip/propagation/dual_row_fixing.h"
#include "mip/propagation/node_vub.h"
#include "mip/propagation/propagator_family.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/incumbent.h"
#include "mip/tree/node_cut_passes.h"
#include "mip/tree/node_select.h"
#include "mip/tree/tree_search_support.h"
#include "mipdata/bbipdata.h"
#include "model/cut_pool.h"
#include "model/query_solution.h"
#include "model/solver_model.h"

namespace {

constexpr int kProbingBit = 0x4;
constexpr double kActivateViolation = 0.0055625;
constexpr double kStrengthenThreshold = 0.155625;
constexpr int kMostPasses = 20;  // changes and solves of the work on one node
constexpr int kBarrier = 3;
// The root cut rounds of the node work run while the search has made fewer branches.
constexpr int kRootRoundBranches = 5;
// Slack pool cuts dropped after a node's work: at most this many, with at least this slack.
constexpr int kMostDroppedCuts = 30;
constexpr double kDropSlack = 0.1;
// The cut passes of a node: the least room of a pass, the rounds of the root-node rounds, the
// relaxation solves after which the tree pass leaves the shallow nodes, the room of the quick cuts.
constexpr int kLeastPassCuts = 20;
constexpr int kRootNodePasses = 10;
constexpr int kShallowSolveLimit = 100000;
constexpr int kQuickCutLimit = 1000;
// At or below the cut depth a node with at most this many fractional columns left gets the
// quick cuts instead of the tree pass.
constexpr int kDeepNodeFewFractional = 5;
// The tree pass wants the node's relaxation within this share of (|z| + 1) of the node's stored
// bound.
constexpr double kUnmovedBound = 1e-4;
// A node whose open columns are unit-range integers and lone single-entry columns leaves its cuts
// to the quick cuts while it has at most this many unit-range columns open.
constexpr int kFewRangeOne = 13;
// The enumeration of a node's few fractional unit-range columns: tried with fewer fractional
// candidates than this (and fewer than a tenth of the rows, or than kFewEnumerated), with more
// unit-range columns than kManyRangeOne, at shallow nodes or every max(kLeastEnumerationFreq,
// cut frequency) levels deeper.
constexpr int kMostEnumerated = 20;
constexpr int kFewEnumerated = 10;
constexpr int kManyRangeOne = 10;
constexpr int kLeastEnumerationFreq = 100;
// The enumeration mode that runs the heuristic at the top node's bounds (the model moved there
// and back), and the one that runs it at the node.
constexpr int kEnumerateAtTop = 4;
constexpr int kEnumerateAtNode = 2;

bool solved(int status) {
  return status == kRelaxOptimal || status == kRelaxBasicOptimal || status == kRelaxUnreliable;
}

// The node's relaxation solved again after the work changed the model, its snapshot refreshed.
// `check_mode` as the relaxation solve's: 1 a result below the node's bound is solved once more,
// 0 it fails at once.
int resolve(MipBnbContext *ctx, double deadline, int *status, int check_mode = 1) {
  const int node = ctx->tree.cur_node;
  const double bound = node >= 0 ? ctx->tree.pool.nodes[node].bound : ctx->bounds.best_bound;
  int below = 0;
  bandb_solve_relaxation(ctx, status, deadline, -1, kRelaxCallTree, ctx->work.work_i.data(),
                         check_mode, &below, 1, bound, 1);
  if (!solved(*status)) return 0;
  return bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 0, nullptr);
}

// Node preprocessing leaves its per-column marks as it found them: all zero.
void assert_marks_clear(const MipBnbContext *ctx) {
#ifndef NDEBUG
  for (const int mark : ctx->work.work_i2) assert(mark == 0);
#else
  (void)ctx;
#endif
}

// Node preprocessing at the root node of the tree, and below it while settings.node_probing is
// on; a change is followed by a new solve, a proof of infeasibility closes the node.
int preprocess_node(MipBnbContext *ctx, double deadline, int *status) {
  const int node = ctx->tree.cur_node;
  const bool at_root = node == ctx->tree.root_node;
  if (node < 0 || (!at_root && !ctx->settings.node_probing) || ctx->blocks.block_count > 1 ||
      !(ctx->settings.prelevel_tree & kProbingBit))
    return 0;
  PropagatorCall pre;
  pre.first_pass = 1;
  const int error =
      propagator_run(ctx, PropagatorId::kNodePreprocess, MipCallPlace::kNodeRelaxation, pre);
  assert_marks_clear(ctx);
  if (error) return error;
  if (pre.outcome.changes < 0) {
    *status = kRelaxInfeasible;
    return 0;
  }
  return pre.outcome.changes > 0 ? resolve(ctx, deadline, status) : 0;
}

// What a node must stay below to be worth its work: the cutoff, or the incumbent's own value when
// it is higher.
double cutoff_limit(const MipBnbContext *ctx) {
  const BnbIncumbentState &inc = ctx->incumbent;
  return ctx->outcome.mip_status != 0
             ? std::max(inc.incumbent_obj, ctx->lpdata.obj_sign * inc.incumbent_user_obj)
             : inc.incumbent_obj;
}

// The node cannot beat the cutoff, nor the incumbent itself: its relaxation objective lies above
// both. The rounding to the objective's grid and the cutoff's margin below the incumbent are left
// to the node outcome, which offers an integral point before it applies them.
bool cut_off(const MipBnbContext *ctx, int status) {
  if (status == kRelaxUnreliable || ctx->incumbent.incumbent_obj >= 1e30) return false;
  return ctx->lpdata.obj_sign * ctx->relax.snapshot.obj > cutoff_limit(ctx);
}

// The part of the objective (internal sense) that the columns fixed for the objective's divisor
// scan contribute, with the constant: integer columns fixed in their integer bounds, continuous
// columns fixed in the global bounds.
double fixed_objective_part(const MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  double sum = lp.obj_constant;
  for (int k = 0; k < lp.obj_count; ++k) {
    const int j = lp.obj_index[k];
    const int p = bnb_int_index(ctx, j);
    if (p >= 0 && ctx->ipdata.int_lower[p] == ctx->ipdata.int_upper[p])
      sum += lp.obj_value[k] * ctx->ipdata.int_lower[p];
    else if (p < 0 && ctx->node.col_lower[j] == ctx->node.col_upper[j])
      sum += lp.obj_value[k] * ctx->node.col_lower[j];
  }
  return lp.obj_sign * sum;
}

// With an integral objective whose open columns' costs share a divisor g above the objective's
// granularity, every integer point of the node has an objective of the fixed part plus a
// multiple of g: the relaxation's objective rounded up to that grid reaching the incumbent's own
// value (or the cutoff, when higher) cuts the node off.
bool cut_off_on_divisor(MipBnbContext *ctx, int status) {
  const BnbIncumbentState &inc = ctx->incumbent;
  if (status == kRelaxUnreliable || inc.incumbent_obj >= 1e30) return false;
  double g = 0;
  if (!bandb_objective_gcd_test(ctx, &g) || !(g > 0)) return false;
  const double s = ctx->lpdata.obj_sign, base = fixed_objective_part(ctx);
  const double steps = std::ceil((s * ctx->relax.snapshot.obj - base) / g - 1e-6);
  return base + steps * g >= cutoff_limit(ctx) - 1e-9 * (1 + std::fabs(cutoff_limit(ctx)));
}

// The work's own state across the turns of one call.
struct WorkLoop {
  MipBnbContext *ctx;
  double deadline;
  int node_count_hint;
  int *status;
  NodeWorkResult *out;
  int passes = 0;             // repairs and cut passes that changed the relaxation
  double pass_objective = 0;  // the relaxation objective when the last cut pass began
  int fixed_fractional = 0;   // fixed integer columns the point has at fractional values
  bool fixed_resolved = false;
  bool unscaled_resolved = false;
};

// After the rounding made its point the incumbent: the open nodes pruned against it, then node
// fixing under the new cutoff. Returns 1 when the fixing changed bounds (the node is solved again),
// 0 when not, -1 with *rc an error. When the fixing deleted the node's subtree (the model stands
// at its parent) out->stop tells the search the node is gone; when it proved that no point beats
// the incumbent, *status becomes kRelaxCutOff.
int fix_after_node_incumbent(WorkLoop &w, int *rc) {
  MipBnbContext *ctx = w.ctx;
  const int node = ctx->tree.cur_node;
  if ((*rc = bandb_prune_open_nodes(ctx)) != 0) return -1;
  if (ctx->structure.nonlinear) return 0;
  int error = 0;
  const int fixed = propagator_run_mode(ctx, PropagatorId::kNodeFixing,
                                        MipCallPlace::kNewIncumbent, 1, &error);
  if ((*rc = error) != 0) return -1;
  if (ctx->tree.cur_node != node) {
    w.out->stop = 1;
    return 0;
  }
  if (fixed < 0) *w.status = kRelaxCutOff;
  return fixed > 0 ? 1 : 0;
}

// The rounding heuristic on the node's relaxation point, at every node while the search rounds,
// over the branching candidates of collect_candidates: the nearly integral ones, listed last, go
// to the rounding's tail pass. A doubtful relaxation without candidates is rounded over its
// integral unfixed columns instead (the rounding's repairs may hold its rows where the solve did
// not), and a point whose only fractions lie in fixed columns over none (the rounding puts them on
// their values), whatever the heuristic level. A point it finds becomes the incumbent without a
// node and is followed by node fixing (fix_after_node_incumbent). Returns 1 when the node is to be
// solved again, 0 when not, -1 with *rc an error; *found when the rounding gave the incumbent.
int round_node_relaxation(WorkLoop &w, int *found, int *rc) {
  MipBnbContext *ctx = w.ctx;
  const NodeWorkResult &out = *w.out;
  *found = 0;
  int candidates = out.frac_count, integral = out.nextra;
  if (candidates == 0 && *w.status == kRelaxUnreliable) {
    candidates = integral;
    integral = 0;
  }
  if (candidates == 0 && w.fixed_fractional == 0) return 0;
  const bool wanted =
      candidates > 0
          ? heuristic_wanted(ctx, HeuristicId::kRounding, MipCallPlace::kNodeRelaxation)
          : heuristic_fixed_point_rounding_wanted(ctx);
  if (!wanted) return 0;
  HeuristicCall call;
  call.num_candidates = candidates;
  call.num_tail = out.nslight;
  call.tail_count2 = integral;
  call.max_hard = kRoundingEffortNodes;
  if ((*rc = heuristic_run(ctx, HeuristicId::kRounding, MipCallPlace::kNodeRelaxation, call)) != 0)
    return -1;
  *found = call.result;
  return *found ? fix_after_node_incumbent(w, rc) : 0;
}

// Pool cuts the point violates back into the relaxation, solved again when any came back: 1
// when the relaxation changed, else 0; or an error.
int activate_violated_cuts(MipBnbContext *ctx, double deadline, int *status, int *changed) {
  *changed = 0;
  if (!ctx->cuts.separation.activate_violated_cuts) return 0;
  if (ctx->cuts.separation.activate_violated_cuts(ctx, MipCallPlace::kNodeRelaxation,
                                                  ctx->work.work_i.data(), kActivateViolation) <= 0)
    return 0;
  *changed = 1;
  return resolve(ctx, deadline, status);
}

bool at_top(const MipBnbContext *ctx) {
  return ctx->tree.cur_node >= 0 && ctx->tree.cur_node == ctx->tree.root_node &&
         ctx->blocks.block_count <= 1;
}

int node_depth(const MipBnbContext *ctx) {
  const int node = ctx->tree.cur_node;
  return node >= 0 ? ctx->tree.pool.nodes[node].depth : 0;
}

// The root cut rounds have stopped paying: after a first pass the objective moved by at most 1 %
// of its size, and by at most 5 % of the gap to the incumbent when there is one (a sub-MIP only
// looks at the first).
bool root_rounds_stalled(const WorkLoop &w) {
  const MipBnbContext *ctx = w.ctx;
  if (w.passes == 0) return false;
  const double z = ctx->relax.snapshot.obj;
  const double moved = std::fabs(z - w.pass_objective);
  if (moved > (std::fabs(w.pass_objective) + 1) * 0.01) return false;
  const bool incumbent = ctx->outcome.mip_status == 3;
  if (ctx->settings.is_submip || !incumbent) return true;
  const double gap = std::fabs(z - ctx->lpdata.obj_sign * ctx->incumbent.incumbent_obj);
  return moved <= 0.05 * gap;
}

int pool_cut_count(const MipBnbContext *ctx) {
  int count = 0;
  cutpool_get_status(ctx->model, &count, nullptr);
  return count;
}

// The cut room a pass gets: what the solve's limit leaves, and at least 20.
int pass_cut_limit(const MipBnbContext *ctx) {
  return std::max(kLeastPassCuts, ctx->settings.root_cut_limit - pool_cut_count(ctx));
}

// Whether every open column of the node is an integer column of range one or a column with a
// single entry, no two of the latter in one row: what is left of such a node is a few
// unit-range columns over rows that each meet at most one other open column. (The structure
// test of the continuous columns that would let every continuous column pass here is not made.)
bool only_range_one_and_lone_singletons(const MipBnbContext *ctx) {
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  if (!cols) return false;
  const BbIpData &ip = ctx->ipdata;
  const double *lower = ctx->model->lower, *upper = ctx->model->upper;
  std::vector<char> row_taken(static_cast<size_t>(ctx->lpdata.row_count), 0);
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    const int p = bnb_int_index(ctx, j);
    const double range =
        p >= 0 ? static_cast<double>(ip.int_upper[p]) - ip.int_lower[p] : upper[j] - lower[j];
    if (range == 0 || (p >= 0 && range == 1)) continue;
    if (cols->start[j + 1] - cols->start[j] != 1) return false;
    const int i = lmatrix_plain_index(cols->index[cols->start[j]]);
    if (i < 0 || i >= ctx->lpdata.row_count || row_taken[i]) return false;
    row_taken[i] = 1;
  }
  return true;
}

// The tree cut pass runs at a node below the root while the tree has not grown the pool too much,
// the node can still gain on the incumbent (or lies near the top) and it is shallow, on the cut
// frequency's depths near the best bound, or at the best bound a little deeper; never at or below
// the cut depth with few fractional columns left, nor at a node left with a few unit-range columns
// and lone single-entry ones (their rows hold little for a cut). And only where the branching has
// not moved the bound (the relaxation still at the bound the node was stored with: the cuts have
// work left to do there), and where the node is clearly short of the incumbent or near the best
// bound.
bool tree_pass_wanted(const WorkLoop &w) {
  const MipBnbContext *ctx = w.ctx;
  const BnbSettings &s = ctx->settings;
  if (s.cut_level_tree == 0 || s.max_cut_pass_tree < 1 || (s.light_submip())) return false;
  const int depth = node_depth(ctx);
  if (depth >= s.cut_depth && w.out->frac_count <= kDeepNodeFewFractional) return false;
  if (w.out->range_one_count <= kFewRangeOne && only_range_one_and_lone_singletons(ctx))
    return false;
  const int root_pool = ctx->cuts.root_pool_count;
  const double growth = (root_pool + ctx->lpdata.row_count) * s.add_cut_per_tree;
  if (pool_cut_count(ctx) - root_pool >= std::max(10.0, std::trunc(growth))) return false;
  const double z = ctx->lpdata.obj_sign * ctx->relax.snapshot.obj;
  const double inc = ctx->incumbent.incumbent_obj;
  if (depth > 2 && inc < 1e30 && !(std::fabs(z - inc) > 1e-5 * (std::fabs(inc) + 1))) return false;
  const double to_bound = std::fabs(ctx->bounds.best_bound - z), scale = std::fabs(z) + 1;
  const bool placed = (depth < s.cut_depth && ctx->relax.relax_solves < kShallowSolveLimit) ||
                      (s.cut_freq != 0 && depth % s.cut_freq == 0 && to_bound < 1e-3 * scale) ||
                      (2 * depth < 3 * s.cut_depth && to_bound < 1e-6 * scale);
  if (!placed) return false;
  const double stored = ctx->tree.pool.nodes[ctx->tree.cur_node].bound;
  if (!(std::fabs(stored - z) <= kUnmovedBound * scale)) return false;
  const bool short_of_incumbent = !(inc < 1e30) || std::fabs(z - inc) > 1e-3 * (std::fabs(inc) + 1);
  return short_of_incumbent || to_bound < 0.1 * scale;
}

// The relaxation solved again after a pass that changed the model, unless the pass settled the
// node; the search's sizes follow the pool.
int after_pass(WorkLoop &w, int lp_status) {
  MipBnbContext *ctx = w.ctx;
  ctx->cuts.cut_count = pool_cut_count(ctx);
  if (lp_status == kRelaxInfeasible) {
    *w.status = kRelaxInfeasible;
    return 0;
  }
  return resolve(ctx, w.deadline, w.status);
}

int run_pass(WorkLoop &w, NodeCutCall &call, bool in_tree, int *error) {
  call.lp_status = *w.status;
  const int changed =
      in_tree ? divbandb_node_cut_pass(w.ctx, &call) : divbandb_node_cut_rounds(w.ctx, &call);
  w.ctx->cuts.cut_count = pool_cut_count(w.ctx);
  if ((*error = call.error) != 0 || !changed) return 0;
  if ((*error = after_pass(w, call.lp_status)) != 0) return 0;
  return std::max(call.cuts_added + call.bound_changes, 1);
}

int root_node_rounds(WorkLoop &w, int *error) {
  const BnbSettings &s = w.ctx->settings;
  NodeCutCall call;
  call.cut_limit = pass_cut_limit(w.ctx);
  call.max_passes = std::min(kRootNodePasses, s.max_cut_pass_top);
  call.cut_level = s.cut_level_top;
  return run_pass(w, call, false, error);
}

int tree_pass(WorkLoop &w, int *error) {
  const BnbSettings &s = w.ctx->settings;
  ++w.ctx->stats.tree_cut_passes;
  NodeCutCall call;
  call.cut_limit = pass_cut_limit(w.ctx);
  call.max_passes = s.max_cut_pass_tree;
  call.cut_level = s.cut_level_tree;
  return run_pass(w, call, true, error);
}

int quick_cuts(WorkLoop &w, int *error) {
  MipBnbContext *ctx = w.ctx;
  int added = 0, lp_status = *w.status;
  const int changed = divbandb_node_quick_cuts(ctx, &added, kQuickCutLimit,
                                               ctx->settings.cut_level_tree, error, &lp_status);
  ctx->cuts.cut_count = pool_cut_count(ctx);
  if (*error || !changed) return 0;
  if ((*error = after_pass(w, lp_status)) != 0) return 0;
  return std::max(added, 1);
}

// The enumeration heuristic over the node's few fractional unit-range columns, the others held
// at the node's values (at the top node's bounds in mode kEnumerateAtTop), when the tree setup
// found the continuous columns of the shape its leaves can complete: a better point it finds
// becomes the incumbent and its region is cut off, and the node is solved again. A node the new
// solve finds infeasible or beyond the cutoff is cut off, one it cannot solve reliably fails.
// Returns as node_cut_passes.
int node_enumeration(WorkLoop &w, int *error) {
  MipBnbContext *ctx = w.ctx;
  const BnbSettings &s = ctx->settings;
  const int mode = s.enum_heu_mode, frac = w.out->frac_count, depth = node_depth(ctx);
  if ((mode != kEnumerateAtNode && mode != kEnumerateAtTop) || frac >= kMostEnumerated ||
      w.out->range_one_count <= kManyRangeOne || !ctx->tree.continuous_determined ||
      !(frac < kFewEnumerated || frac < ctx->lpdata.row_count / 10))
    return 0;
  if (!(depth < s.cut_depth ||
        (s.cut_freq != 0 && depth % std::max(kLeastEnumerationFreq, s.cut_freq) == 0)))
    return 0;
  int outcome = 0;
  const int changed =
      bandb_node_enum_step(ctx, error, &outcome, mode == kEnumerateAtTop ? 1 : 0, 0);
  if (*error != 0 || changed == 0) return 0;
  if ((*error = resolve(ctx, w.deadline, w.status)) != 0) return 0;
  if (*w.status == kRelaxInfeasible) *w.status = kRelaxCutOff;
  if (*w.status == kRelaxUnbounded || *w.status == kRelaxUnreliable) *w.status = kRelaxFailed;
  return std::max(changed, 1);
}

// The cut passes of the node, each followed by a new solve of the relaxation: the root cut rounds
// at the top node in the search's first branches, the tree cut pass or the quick cuts below it.
// Returns the cuts added or activated (the work goes on with another turn) or 0 (the work ends);
// *error an error.
int node_cut_passes(WorkLoop &w, int *error) {
  MipBnbContext *ctx = w.ctx;
  if (at_top(ctx) && ctx->settings.cut_level_top && w.node_count_hint < kRootRoundBranches) {
    if (root_rounds_stalled(w)) return 0;
    w.pass_objective = ctx->relax.snapshot.obj;
    return root_node_rounds(w, error);
  }
  if (w.passes > 0 || at_top(ctx)) return 0;
  if (tree_pass_wanted(w)) return tree_pass(w, error);
  const int added = quick_cuts(w, error);
  return added != 0 || *error != 0 ? added : node_enumeration(w, error);
}

// The integral point of a doubtful relaxation, offered to the incumbent update before the
// relaxation is repaired (a repair may fail the node): the candidate check judges the point on
// the model, so a point that holds is kept whatever the solve's doubt, and the node, should it
// fail, is held against it. The node is not closed on it. Returns 0 or the update's error.
int offer_doubtful_point(MipBnbContext *ctx, double deadline) {
  const double *x = ctx->relax.snapshot.x.data();
  if (ctx->lpdata.has_nonlinear || (ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0) ||
      !bbipdata_is_integral(&ctx->ipdata, x, ctx->settings.inttol, ctx->settings.rel_int_tol,
                            nullptr))
    return 0;
  int error = 0;
  bandb_new_incumbent(ctx, x, ctx->relax.snapshot.obj, -1, 1, 0, 0, deadline, &error, kFoundInTree);
  return error;
}

// A doubtful relaxation solved again: first with the node's bound test failing at once, then
// once with the barrier and the careful numerics from then on; a third doubt fails the node.
int repair_relaxation(WorkLoop &w) {
  MipBnbContext *ctx = w.ctx;
  BnbRelaxState &relax = ctx->relax;
  if (w.passes >= 2) {
    *w.status = kRelaxFailed;
    return 0;
  }
  relax.relax_valid = 0;
  if (w.passes++ == 0) {
    if (relax.numerics_mode == 0) relax.numerics_mode = 1;
    return resolve(ctx, w.deadline, w.status, 0);
  }
  relax.numerics_mode = 2;
  const int top = relax.topopt, re = relax.reopt;
  relax.topopt = relax.reopt = kBarrier;
  const int rc = resolve(ctx, w.deadline, w.status);
  relax.topopt = top;
  relax.reopt = re;
  return rc;
}

// Whether the integral point of the node breaks a row or a bound by more than the feasibility
// tolerance, as the candidate check measures it on the model: the solve's own measure (of the
// scaled model, or relative to the rows' size for a nonlinear one) let it pass, so the point
// would be refused as a solution though the node's integers may well have one.
bool integral_point_breaks_rows(MipBnbContext *ctx) {
  if (ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0) return false;
  const CandidateVerdict verdict = bandb_search_verdict(ctx, ctx->relax.snapshot.x.data());
  return verdict == CandidateVerdict::kRowViolated || verdict == CandidateVerdict::kBoundViolated;
}

// How much a nonlinear node's solve again lowers the barrier's primal feasibility tolerances.
constexpr double kTighterBarrierFeasibility = 1e-2;

// The barrier's primal feasibility tolerances of a model lowered for one solve and put back after
// it. The barrier holds the rows of a nonlinear relaxation to them relative to the rows' size: at
// its default a quadratic row of large coefficients stays broken by 1e-5, which the candidate
// check, measuring in the model's own units, refuses.
class TighterBarrierFeasibility {
 public:
  explicit TighterBarrierFeasibility(BarrierParamBlock *params)
      : params_(params), pfeas_(params->ipm_tol_pfeas), co_pfeas_(params->ipm_co_tol_pfeas) {
    params->ipm_tol_pfeas *= kTighterBarrierFeasibility;
    params->ipm_co_tol_pfeas *= kTighterBarrierFeasibility;
  }
  ~TighterBarrierFeasibility() {
    params_->ipm_tol_pfeas = pfeas_;
    params_->ipm_co_tol_pfeas = co_pfeas_;
  }
  TighterBarrierFeasibility(const TighterBarrierFeasibility &) = delete;
  TighterBarrierFeasibility &operator=(const TighterBarrierFeasibility &) = delete;

 private:
  BarrierParamBlock *params_;
  double pfeas_, co_pfeas_;
};

// The node's relaxation solved again unscaled from a fresh solver state, so that the simplex holds
// the rows to the tolerance in the model's own units, as the candidate check measures them; a
// nonlinear relaxation under tighter barrier tolerances as well. The search's tolerance stays: a
// tighter one could call infeasible a node whose rows hold within it.
int resolve_unscaled(WorkLoop &w) {
  const UnscaledRelaxation unscaled(w.ctx->relax);
  if (!w.ctx->lpdata.has_nonlinear) return resolve(w.ctx, w.deadline, w.status);
  const TighterBarrierFeasibility tighter(w.ctx->model->barrier_params);
  return resolve(w.ctx, w.deadline, w.status);
}

// Dual tightening of the variable-bound rows against the cutoff, with the duals of the solve the
// snapshot holds (read into the work array: the snapshot keeps none at nodes); its bounds take
// effect at the next solve. Returns 0 or an error.
int tighten_vub_rows(MipBnbContext *ctx, int status) {
  if (!ctx->settings.node_vub_rows || ctx->incumbent.incumbent_obj >= 1e30 ||
      status == kRelaxUnreliable)
    return 0;
  std::vector<double> &duals = ctx->work.work_d;
  if (static_cast<int>(duals.size()) < ctx->model->num_rows ||
      query_dual_solution(ctx->model, duals.data()))
    return 0;
  const double gap = cutoff_limit(ctx) - ctx->lpdata.obj_sign * ctx->relax.snapshot.obj;
  int error = 0;
  bandb_node_vub_tightening(ctx, duals.data(), gap, ctx->tree.cur_node, &error);
  return error;
}

// Strengthening of the variable-bound rows the point violates, solved again when any changed:
// *changed 1 then. Returns 0 or an error.
int strengthen_vub_rows(MipBnbContext *ctx, double deadline, int *status, int *changed) {
  *changed = 0;
  if (!ctx->settings.node_vub_rows) return 0;
  const int r = bandb_node_vub_strengthening(ctx, ctx->relax.snapshot.x.data(),
                                             kStrengthenThreshold, ctx->tree.cur_node);
  if (r == -1) return ZKERR_OUT_OF_MEMORY;
  if (r < 0) return ZKERR_INTERNAL_ERROR;
  if (r == 0) return 0;
  *changed = 1;
  return resolve(ctx, deadline, status);
}

// Pool cuts with a large slack at the node's point leave the relaxation, below the levels of
// strong branching.
void drop_slack_cuts(MipBnbContext *ctx, int status) {
  if (!ctx->settings.node_slack_cut_drop || ctx->lpdata.has_nonlinear || ctx->structure.nonlinear ||
      (status != kRelaxOptimal && status != kRelaxBasicOptimal) ||
      node_depth(ctx) <= ctx->settings.strong_branch_level || (ctx->settings.light_submip()))
    return;
  int cuts = 0;
  cutpool_get_status(ctx->model, &cuts, nullptr);
  if (cuts == 0) return;
  int active = 0;
  divbandb_drop_slack_cuts(ctx, &active, ctx->relax.snapshot.x.data(),
                           std::max(1000 * ctx->settings.feas_tol, kDropSlack), kMostDroppedCuts,
                           nullptr, 0);
}

// Rows the root's duals prove tight against the cutoff become equations, and the relaxation is
// solved again when any did: *changed 1 then. Returns 0 or an error.
int fix_dual_rows(MipBnbContext *ctx, double deadline, int *status, int *changed) {
  int error = 0;
  const std::vector<double> &slack = ctx->relax.snapshot.slack;
  const bool whole = static_cast<int>(slack.size()) >= ctx->lpdata.row_count;
  *changed = bandb_dual_row_fixing(ctx, whole ? slack.data() : nullptr, &error) > 0;
  if (error) return error;
  return *changed ? resolve(ctx, deadline, status) : 0;
}

// Whether every fixed integer column of x lies within the feasibility tolerance of its value
// and the point can be completed at its integers: the solve holds a column's bounds to that
// tolerance and no closer, so an integrality tolerance below it puts no doubt on the solve's
// accuracy, and the incumbent update takes the point's completion. Without a completion the
// point would be refused for those columns' fractions and its node closed on it, losing the box.
bool fixed_columns_hold_their_values(const MipBnbContext *ctx, const double *x) {
  if (!bandb_completion_available(ctx)) return false;
  const BbIpData &ip = ctx->ipdata;
  for (int p = 0; p < ip.int_col_count; ++p) {
    if (ip.int_lower[p] != ip.int_upper[p]) continue;
    const double v = ip.int_lower[p];
    if (!(std::fabs(x[ip.int_col_list[p]] - v) <= ctx->settings.feas_tol)) return false;
  }
  return true;
}

int collect_candidates(MipBnbContext *ctx, NodeWorkResult *out, int *fixed_fractional) {
  BbIpData &ip = ctx->ipdata;
  try {
    if (static_cast<int>(ip.int_fractional_list.size()) < ip.int_col_count)
      ip.int_fractional_list.resize(static_cast<size_t>(ip.int_col_count));
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  const double *x = ctx->relax.snapshot.x.data();
  int weak = 0, integral = 0;
  *out = NodeWorkResult{};
  out->frac_count = bbipdata_collect_branch_candidates(
      &ip, nullptr, x, ip.int_fractional_list.data(), &weak, &integral, fixed_fractional,
      ctx->settings.inttol, ctx->settings.rel_int_tol);
  if (*fixed_fractional > 0 && fixed_columns_hold_their_values(ctx, x)) *fixed_fractional = 0;
  out->nslight = weak;
  out->nextra = integral;
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const long long range = static_cast<long long>(ip.int_upper[p]) - ip.int_lower[p];
    if (range == 1) ++out->range_one_count;
  }
  for (int q = 0; q < out->frac_count; ++q) {
    const int j = ip.int_fractional_list[q];
    const int p = bnb_int_index(ctx, j);
    const long long range = static_cast<long long>(ip.int_upper[p]) - ip.int_lower[p];
    if (range > 1 && cols && cols->start[j + 1] - cols->start[j] > 1) ++out->fractional_general;
  }
  return 0;
}

// One turn after the relaxation was solved: 1 when the work goes on with another turn, 0 when it
// ends, or -1 with *rc an error.
int work_turn(WorkLoop &w, int turn, int *rc) {
  MipBnbContext *ctx = w.ctx;
  int *status = w.status;
  int changed = 0;
  if ((*rc = fix_dual_rows(ctx, w.deadline, status, &changed)) != 0) return -1;
  if (changed) return 1;
  if (cut_off(ctx, *status) || cut_off_on_divisor(ctx, *status)) {
    *status = kRelaxCutOff;
    return 0;
  }
  if ((*rc = collect_candidates(ctx, w.out, &w.fixed_fractional)) != 0) return -1;
  const int frac = w.out->frac_count;
  int found = 0;
  const int fixed = round_node_relaxation(w, &found, rc);
  if (fixed < 0) return -1;
  if (w.out->stop || *status == kRelaxCutOff) return 0;
  if ((*rc = tighten_vub_rows(ctx, *status)) != 0) return -1;
  if (fixed > 0) {
    if ((*rc = resolve(ctx, w.deadline, status)) != 0) return -1;
    return 1;
  }
  if (frac == 0 && w.fixed_fractional > 0 && !found && !w.fixed_resolved &&
      !ctx->lpdata.has_nonlinear) {
    // A fixed column at a fractional value: the solve's own accuracy is in doubt.
    w.fixed_resolved = true;
    ctx->relax.relax_valid = 0;
    if ((*rc = resolve(ctx, w.deadline, status)) != 0) return -1;
    return 1;
  }
  if (frac == 0 && !w.unscaled_resolved && *status != kRelaxUnreliable &&
      integral_point_breaks_rows(ctx)) {
    w.unscaled_resolved = true;
    if ((*rc = resolve_unscaled(w)) != 0) return -1;
    return 1;
  }
  if (frac == 0 && (*status == kRelaxUnreliable || w.fixed_fractional > 0)) {
    if (*status == kRelaxUnreliable && (*rc = offer_doubtful_point(ctx, w.deadline)) != 0)
      return -1;
    if ((*rc = repair_relaxation(w)) != 0) return -1;
    return solved(*status) ? 1 : 0;
  }
  if (frac == 0 || *status == kRelaxUnreliable || turn + 1 >= kMostPasses) return 0;
  if ((*rc = activate_violated_cuts(ctx, w.deadline, status, &changed)) != 0) return -1;
  if (changed) return 1;
  if ((*rc = strengthen_vub_rows(ctx, w.deadline, status, &changed)) != 0) return -1;
  if (changed) return 1;
  int error = 0;
  const int added = node_cut_passes(w, &error);
  if ((*rc = error) != 0) return -1;
  if (added == 0 || !solved(*status)) return 0;
  ++w.passes;
  if ((*rc = bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 0, nullptr)) != 0) return -1;
  return 1;
}

int node_work(MipBnbContext *ctx, double deadline, int node_count_hint, int *status,
              NodeWorkResult *out) {
  if (const int rc = bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 0, nullptr)) return rc;
  if (const int rc = preprocess_node(ctx, deadline, status)) return rc;
  WorkLoop w{ctx, deadline, node_count_hint, status, out};
  w.pass_objective = ctx->relax.snapshot.obj;
  for (int turn = 0; solved(*status); ++turn) {
    int rc = 0;
    const int next = work_turn(w, turn, &rc);
    if (next < 0) return rc;
    if (next == 0) break;
  }
  if (!out->stop) drop_slack_cuts(ctx, *status);
  return 0;
}

}  // namespace

int bandb_node_work(MipBnbContext *ctx, double deadline, int node_count_hint, int *status,
                    NodeWorkResult *out) {
  *out = NodeWorkResult{};
  // Every cut and pool pass of the work sees the node's depth: below the root a cut holds only in
  // the node's subtree and no pool cut is rewritten with the node's bounds.
  const int depth_before = ctx->cuts.cut_node_depth;
  const bool below_root = ctx->tree.cur_node >= 0 && !at_top(ctx);
  ctx->cuts.cut_node_depth = below_root ? std::max(node_depth(ctx), 1) : 0;
  const int rc = node_work(ctx, deadline, node_count_hint, status, out);
  ctx->cuts.cut_node_depth = depth_before;
  return rc;
}
