// Strong branching (see strong_branching.h).
#include "mip/branching/strong_branching.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "core/timestamp.h"
#include "dispatch/basis_install.h"
#include "mip/branching/branch_children.h"
#include "mip/branching/branching_family.h"
#include "mip/branching/child_implication_learning.h"
#include "mip/branching/dual_estimates.h"
#include "mip/branching/pseudo_costs.h"
#include "mip/branching/strong_prepick.h"
#include "mip/branching/tree_reorder.h"
#include "mip/context/node_pool.h"
#include "mip/context/work_clock.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/propagation/bound_change_nodes.h"
#include "mipdata/column_classes.h"
#include "model/query_solution.h"
#include "model/solver_model.h"
#include "simplex/simplex_hot_start.h"
#include "zunka.h"

namespace {

constexpr int kOutOfMemory = 2001;
constexpr int kIterationLimit = 2016;
constexpr int kIncumbentLocation = 3;  // an incumbent found by strong branching
constexpr int kMostPruned = 7;
// Column classes whose objective makes one direction free of cost.
constexpr int kClassCostDown = 3;
constexpr int kClassCostUp = 4;
// The tree children's quota: this share of the tree nodes' re-solve iterations, plus the root
// relaxation's iterations, at least kLeastFreeIterations.
constexpr double kTreeChildQuota = 0.5;
constexpr double kLeastFreeIterations = 50000;

double seconds_since(const PackedTimeStamp &start) {
  const PackedTimeStamp now = tstamp_now();
  return tstamp_seconds(tstamp_diff(&now, &start));
}

// The node's basis, kept exactly as the node's solve left it, loaded again after every solved
// child so that the next child starts from it. Cut rows added by a child arrive basic.
struct ParentBasis {
  std::vector<int> cols, rows;
  bool saved = false;
};

bool save_parent_basis(MipBnbContext *ctx, ParentBasis *b) {
  SolverModel *model = ctx->model;
  try {
    b->cols.assign(static_cast<size_t>(model->num_cols), 0);
    b->rows.assign(static_cast<size_t>(basis_row_count(model)), 0);
  } catch (const std::bad_alloc &) {
    return false;
  }
  b->saved = query_basis_with_cut_rows(model, b->cols.data(), b->rows.data()) == 0;
  return b->saved;
}

void load_parent_basis(MipBnbContext *ctx, ParentBasis *b) {
  if (!b->saved) return;
  const size_t rows = static_cast<size_t>(basis_row_count(ctx->model));
  if (b->rows.size() < rows) {
    try {
      b->rows.resize(rows, 0);
    } catch (const std::bad_alloc &) {
      return;
    }
  }
  load_install_basis(ctx->model, b->cols.data(), b->rows.data());
}

// The node's simplex state marked for its children's solves while the walk lasts: a child that
// starts from the reloaded node basis starts from the node's factorization.
class HotStartMark {
 public:
  HotStartMark() = default;
  HotStartMark(const HotStartMark &) = delete;
  HotStartMark &operator=(const HotStartMark &) = delete;
  ~HotStartMark() { release(); }
  void mark(SolverModel *model) { model_ = simplex_mark_hot_start(model) ? model : nullptr; }
  void release() {
    if (model_) simplex_unmark_hot_start(model_);
    model_ = nullptr;
  }

 private:
  SolverModel *model_ = nullptr;
};

// What the walk learnt about one child.
struct ChildResult {
  bool solved = false;   // a solved child or a valid bound
  bool pruned = false;   // infeasible, cut off, or integral and offered
  bool dropped = false;  // stopped by its own budget or skipped
  double obj = 0;        // model sense
  ChildEvalStats stats;
  int rc_rounds = 0;
};

// A candidate's score and children, as the rankings keep them.
struct Ranked {
  int pos = -1;
  double score = 0, min_obj = 0;
  bool pair = false;
  SbOutcome outcome;
  // The children's fractional counts: the smaller, and the larger / 100 plus the smaller; the
  // sum of their integrality scores.
  int f_lo = 0, f = 0;
  double q = 0;
};

// What the node's own solve left in the relaxation record: the children's solves overwrite it,
// the walk's end puts it back.
struct LastSolve {
  int relax_valid = 0, dual_bound_invalid = 0;
  double violation = 0, dual_infeas = 0, dual_bound = 0, primal_objective = 0, dual_objective = 0;
};

LastSolve last_solve_of(const BnbRelaxState &r) {
  return LastSolve{r.relax_valid,         r.relax_dual_bound_invalid, r.relax_violation,
                   r.relax_dual_infeas,   r.relax_dual_bound,         r.relax_primal_objective,
                   r.relax_dual_objective};
}

void restore_last_solve(BnbRelaxState *r, const LastSolve &l) {
  r->relax_valid = l.relax_valid;
  r->relax_dual_bound_invalid = l.dual_bound_invalid;
  r->relax_violation = l.violation;
  r->relax_dual_infeas = l.dual_infeas;
  r->relax_dual_bound = l.dual_bound;
  r->relax_primal_objective = l.primal_objective;
  r->relax_dual_objective = l.dual_objective;
}

struct Walk {
  MipBnbContext *ctx = nullptr;
  const MipView *view = nullptr;  // the search's services: an integral child's point goes there
  SbCall *call = nullptr;
  bool root = true;
  int node = -1;  // where bounds are recorded: -1 globally
  int depth = 0;
  double s = 1;   // objective sign
  double z = 0;   // the node's objective, model sense
  double zs = 0;  // internal sense
  double G = 1e30, t0 = 0, NR = 0;
  float thr_small = 0, thr_big = 0, tiny = 0;
  int donum = 0, maxdo = 0, max_evals = 0, count0 = 0, remaining = 0;
  int e = 0, k_last = -1, cutoffs_since_best = 0, evals_at_best = 0, pruned = 0;
  int lstar = -1;
  bool reload = false, decisive = false, decided = false, stop = false, stop_after = false;
  bool last_stop_verdict = false;
  bool trusted = false;  // the candidate just passed over has trusted pseudo-costs
  double I0 = 0, spent_before = 0;
  Ranked best, least, fewest;  // best score, best smaller child, fewest fractional
  int frac_threshold = 20;     // T_f: a child with fewer fractional columns counts as close
  std::vector<int> order, cand_id, cand_floor, list_pos, list_bounds, work;
  std::vector<double> cand_frac;
  int list_count = 0;
  SbChildScratch scratch;
  ParentBasis basis;
  HotStartMark hot;
  // The rows the root's children would disaggregate, applied when the walk's solves are over.
  ChildDisaggregation disagg;
  bool collects = false;
};

int int_pos(const Walk &w, int j) {
  return bnb_int_index(w.ctx, j);
}

double down_distance(double frac) {
  return frac > 0 ? frac : 1 - std::fabs(frac);
}

void eliminate(Walk &w, int p) {
  int &c = w.call->cand_col[p];
  if (c < 0) return;
  c = -1 - c;
  --w.remaining;
}

// The pseudo-cost estimates of a candidate's two children (smaller, larger).
void pscost_estimates(Walk &w, int p, float *est_min, float *est_max) {
  MipBnbContext *ctx = w.ctx;
  const int k =
      int_pos(w, w.call->cand_col[p] < 0 ? -1 - w.call->cand_col[p] : w.call->cand_col[p]);
  const double f = down_distance(w.call->cand_frac[p]);
  const float a = static_cast<float>(f * bnb_pscost_down(ctx, k));
  const float b = static_cast<float>((1 - f) * bnb_pscost_up(ctx, k));
  *est_min = std::min(a, b);
  *est_max = std::max(a, b);
}

bool has_cutoff(const MipBnbContext *ctx) {
  return ctx->outcome.mip_status == 3 || ctx->incumbent.usecutoffobj > 0;
}

// The pseudo-cost of the child's direction learns the child's degradation.
void learn_pseudo_cost(Walk &w, int k, bool down, double child_obj, double f, double weight) {
  MipBnbContext *ctx = w.ctx;
  const double nr = w.NR * w.s;
  const double delta = down ? f : 1 - f;
  float t = static_cast<float>(std::fabs(child_obj - nr) / std::max(1e-5, delta));
  if (t < -1e-8f) t = 0;
  const uint8_t bit = down ? kIntDownObserved : kIntUpObserved;
  auto &flags = ctx->ipdata.int_stat_flags;
  float wt = static_cast<float>(weight);
  if (k < static_cast<int>(flags.size()) && !(flags[k] & bit)) {
    flags[k] |= bit;
    wt = 1;
  }
  if (t / (std::fabs(nr) + 1) < 1e-9) wt = std::max(wt, 0.999f);
  bnb_push_last_observation(ctx, k, !down, t);
  float &pc = down ? bnb_pscost_down(ctx, k) : bnb_pscost_up(ctx, k);
  pc = std::min(bnb_pscost_cap(ctx), wt * t + (1 - wt) * pc);
  ++(down ? bnb_sb_count_down(ctx, k) : bnb_sb_count_up(ctx, k));
}

// Whether the walk evaluates the candidate at order position k; false with w.stop set when the
// walk ends here.
bool selected(Walk &w, int k, int p) {
  MipBnbContext *ctx = w.ctx;
  const int i = int_pos(w, w.call->cand_col[p]);
  const int lo = std::min(bnb_sb_count_down(ctx, i), bnb_sb_count_up(ctx, i));
  const int hi = std::max(bnb_sb_count_down(ctx, i), bnb_sb_count_up(ctx, i));
  const int R = w.root ? ctx->settings.seven_const : node_sb_reliability(ctx);
  const uint8_t flags = bnb_int_flags(ctx, i);
  const bool both = (flags & kIntUpObserved) && (flags & kIntDownObserved);
  const double f = down_distance(w.call->cand_frac[p]);
  float est_min = 0, est_max = 0;
  pscost_estimates(w, p, &est_min, &est_max);
  const bool balanced = std::min(f, 1 - f) > 0.3 || est_min > 0.1f * w.tiny;
  const bool beyond = (w.e >= w.maxdo && w.e >= std::max(4, w.max_evals)) ||
                      (k - w.k_last > w.donum + 1 && k > w.donum + 1);
  const int mode = w.call->mode;
  if (beyond) {
    if (both) return mode == 1 && k <= w.donum;
    if (mode == 1 || (mode == 2 && std::min(f, 1 - f) > 0.3 && est_min > 0.1f * w.tiny))
      return true;
    w.stop = true;
    return false;
  }
  const bool unreliable = lo <= R && hi <= 2 * R;
  const int D = w.depth;
  if ((unreliable && D <= 20) || (unreliable && D >= 21 && D <= 99 && balanced) ||
      (2 * hi <= R && 2 * D <= std::min(50, ctx->ipdata.int_col_count)) || !both)
    return true;
  // A candidate whose pseudo-costs are trusted competes with them instead of its children.
  if (unreliable) return mode == 1 && k <= w.donum;
  w.trusted = true;
  return false;
}

// The iteration allowance and the pseudo-cost weight of the candidate.
void allowance_of(Walk &w, int k, int p, int *L, double *weight, int *propagate) {
  MipBnbContext *ctx = w.ctx;
  const uint8_t flags = bnb_int_flags(ctx, int_pos(w, w.call->cand_col[p]));
  const bool none = !(flags & kIntUpObserved) && !(flags & kIntDownObserved);
  if (none) {
    *weight = 1, *propagate = 1;
    *L = w.lstar >= 0 ? w.lstar : w.root ? -1 : 2000;
  } else if (!w.root && w.depth >= std::max(5, ctx->settings.strong_branch_level) &&
             w.call->mode >= 2 && k > 0) {
    *weight = ctx->branch.pscost_avg_weight, *propagate = 0;
    *L = w.lstar >= 0 ? w.lstar : 200;
  } else {
    *weight = 0, *propagate = 1;
    *L = w.root ? w.lstar : w.lstar >= 0 ? w.lstar : w.call->mode == 1 ? 2000 : 1000;
  }
}

// A child that costs nothing in its direction is not solved below the root.
bool child_skipped(Walk &w, int j, bool down, double f) {
  if (w.root) return false;
  MipBnbContext *ctx = w.ctx;
  const int cls = j < static_cast<int>(ctx->lpdata.col_class.size()) ? ctx->lpdata.col_class[j] : 0;
  const double c = ctx->model->obj_coef ? ctx->model->obj_coef[j] : 0;
  const double scale = std::fabs(w.z) + 1, relopt = ctx->settings.relopttol;
  const double dist = down ? f : 1 - f;
  if ((down && cls != kClassCostDown) || (!down && cls != kClassCostUp)) return false;
  return std::fabs(c * dist) < relopt * scale ||
         (dist < 1e-5 && std::fabs(c * dist) < 1e-5 * scale);
}

// The bound that a pruned child leaves for the node: col >= value (lower) or col <= value. With
// tree reordering on, the pruned side is first tested higher up the path, where the bound may
// hold for a larger subtree (tree_reorder.h); otherwise it is kept at the node. Returns the
// tightenings beyond it, -1 when the node is infeasible.
int node_after_branch_choice(Walk &w, int col, int lower_side, int value, int k) {
  MipBnbContext *ctx = w.ctx;
  int error = 0;
  const int kind = lower_side ? kChangeIntUpper : kChangeIntLower;
  const int pruned_value = lower_side ? value - 1 : value + 1;
  const int placed = bandb_reorder_branch_bound(ctx, w.node, col, kind, pruned_value, &error);
  if (error) {
    w.call->err = error;
    return 0;
  }
  const int n = placed ? 0
                       : node_record_int_tightening(ctx, w.node, lower_side ? 0 : 1, col, value,
                                                    w.work.data());
  if (n == -2) w.call->err = kOutOfMemory;
  if (n < 0) return n == -1 ? -1 : 0;
  const int r =
      node_tighten_implied_bounds(ctx, w.node, k, w.count0, w.call->cand_col, w.work.data());
  if (r == -2) w.call->err = kOutOfMemory;
  if (r == -1) return -1;
  return 1 + n + std::max(r, 0);
}

// Every other candidate that is now fixed or whose split point left its range goes.
void eliminate_settled(Walk &w, int keep) {
  const BbIpData &ip = w.ctx->ipdata;
  for (int q = 0; q < w.count0; ++q) {
    const int c = w.call->cand_col[q];
    if (q == keep || c < 0) continue;
    const int i = int_pos(w, c);
    const int v = w.call->cand_int[q];
    if (ip.int_lower[i] == ip.int_upper[i] || v < ip.int_lower[i] || v > ip.int_upper[i] - 1)
      eliminate(w, q);
  }
}

// The pruned child c of candidate p fixes the column to the other side.
void prune_child(Walk &w, int p, int c, int d) {
  MipBnbContext *ctx = w.ctx;
  SbCall *call = w.call;
  const int j = call->cand_col[p];
  w.reload = true;
  ++w.cutoffs_since_best;
  ++w.pruned;
  if (!(ctx->lpdata.has_nonlinear && w.max_evals >= 5)) ++w.max_evals;
  const int value = (call->cand_int[p] + d) - d * c;
  const bool down_pruned = (c == 0 && d == 1) || (c == 1 && d == -1);
  call->may_tighten = 0;
  int changes = 0;
  if (w.root) {
    int x = -1;
    if (node_new_bound_change(ctx, -1, down_pruned ? 0 : 1, j, value, &x, 0, 0, 0, 0,
                              ctx->bounds.best_bound)) {
      call->err = kOutOfMemory;
      w.stop = true;
      return;
    }
    int error = 0, count = w.remaining;
    const RcRecord *rc = call->rc;
    changes = node_sb_fix_root(ctx, j, p, w.count0, &count, &call->eliminated, call->cand_col, &x,
                               rc && rc->valid, rc ? rc->bound : 0, rc ? rc->rc : nullptr,
                               w.work.data(), 0, &error);
    w.remaining = count;
    if (error) call->err = error;
  } else {
    changes = node_after_branch_choice(w, j, down_pruned, value, p);
    if (changes > 0) eliminate_settled(w, p);
  }
  if (changes < 0) call->status = 2;
  if (changes < 0 || call->err) w.stop = true;
  eliminate(w, p);
  if (w.remaining <= 0) w.stop = true;
}

// An integral child is offered; it counts as pruned once the incumbent is at least as good.
bool offer_child(Walk &w, const SbChildCall &cc) {
  MipBnbContext *ctx = w.ctx;
  const double before = ctx->incumbent.incumbent_obj;
  MipPointOffer point;
  point.x = cc.scratch->x.data();
  point.objective = cc.child_obj;
  point.time_limit = ctx->settings.timlim;
  point.location = kIncumbentLocation;
  int error = 0;
  w.view->offer_point(point, &error);
  if (error) {
    w.call->err = error;
    w.stop = true;
  }
  if (ctx->incumbent.incumbent_obj < before) w.stop_after = true;
  const double tol = 1e-9 * (std::fabs(cc.child_obj) + 1);
  return ctx->incumbent.incumbent_obj <= w.s * cc.child_obj + tol;
}

// The child's bound is raised to the next objective value an integer point can take before it
// meets the cutoff: on an integral objective a child a fraction below the incumbent's value holds
// no better point, though its relaxation stays under the cutoff's margin.
bool cut_off_by_incumbent(const Walk &w, double child_obj) {
  return has_cutoff(w.ctx) &&
         node_round_objective_bound(w.ctx, w.s * child_obj) >= w.ctx->incumbent.incumbent_obj;
}

// The cutoff interpolated along the line through the node's point and the child's: the child's
// relaxation objective, convex in the branching column's bound, reaches the cutoff U no later
// than that line does, so the column's range beyond the crossing holds no point worth having.
// The bound is kept at the node (at the root globally). True when the candidate's split left
// its range (the candidate then ends).
bool interpolate_bound(Walk &w, int p, bool down, double child_obj) {
  MipBnbContext *ctx = w.ctx;
  SbCall *call = w.call;
  const double frac = call->cand_frac[p], z = w.z;
  if (!has_cutoff(ctx) || frac <= 0 || (ctx->lpdata.has_nonlinear && !ctx->lpdata.convex) ||
      w.s * child_obj <= w.zs + ctx->settings.relopttol * 100 * std::fabs(z))
    return false;
  const double U =
      ctx->outcome.mip_status == 3 ? ctx->incumbent.incumbent_obj * w.s : ctx->incumbent.cutoffobj;
  const int j = call->cand_col[p], i = int_pos(w, j);
  const int cint = call->cand_int[p];
  const double x = cint + frac, tol = ctx->settings.inttol;
  const double ratio = (U - z) / (child_obj - z);
  const int lo = ctx->ipdata.int_lower[i], up = ctx->ipdata.int_upper[i];
  int side = -1, value = 0;
  if (!down) {
    const double y = x + (1 - frac) * ratio;
    if (0.99 * up - tol > y && std::trunc(y + 0.001) < up)
      side = 1, value = static_cast<int>(std::trunc(y + 0.001));
  } else {
    const double y = x - frac * ratio;
    if (0.99 * y > lo + tol && std::trunc(y + 0.99) > lo)
      side = 0, value = static_cast<int>(std::trunc(y + 0.99));
  }
  if (side < 0) return false;
  const int r = node_record_int_tightening(ctx, w.node, side, j, value, w.work.data());
  if (r == -2) {
    call->err = kOutOfMemory;
    w.stop = true;
    return true;
  }
  w.reload = true;
  call->may_tighten = 0;
  const int nl = ctx->ipdata.int_lower[i], nu = ctx->ipdata.int_upper[i];
  if (r == -1 || nl > nu) {
    call->status = 2;
    w.stop = true;
    return true;
  }
  if (nl == nu || (!down && nu <= cint) || (down && nl > cint)) {
    eliminate(w, p);
    if (w.remaining <= 0) w.stop = true;
    return true;
  }
  return false;
}

// Evaluates child c of candidate p; false when the candidate ends (pruned, or the walk stops).
bool evaluate_child(Walk &w, int p, int c, int d, int L, double weight, int propagate,
                    ChildResult *out) {
  MipBnbContext *ctx = w.ctx;
  SbCall *call = w.call;
  const int j = call->cand_col[p];
  const int i = int_pos(w, j);
  const double f = down_distance(call->cand_frac[p]);
  const bool down = (c == 0 && d == 1) || (c == 1 && d == -1);
  out->obj = w.z;
  out->stats.frac_count = call->frac_base - 1;
  if (child_skipped(w, j, down, f)) {
    // Bounds the first child implied hold for the node only with the second child's beside them.
    if (c == 1) w.list_count = 0;
    out->dropped = true;
    learn_pseudo_cost(w, i, down, w.z, f, weight);
    return true;
  }
  SbChildCall cc;
  cc.col = j;
  cc.value = call->cand_int[p] + d * c;
  cc.side = down ? 1 : 0;
  cc.iter_allowance = L;
  cc.learn = w.root;
  cc.propagate = propagate;
  cc.extra_rc = call->rc;
  cc.first_child = c == 0;
  cc.list_count = &w.list_count;
  cc.list_pos = w.list_pos.data();
  cc.list_bounds = w.list_bounds.data();
  cc.cand_id = w.cand_id.data();
  cc.cand_floor = w.cand_floor.data();
  cc.cand_frac = w.cand_frac.data();
  cc.scratch = &w.scratch;
  cc.disagg = w.collects ? &w.disagg : nullptr;
  cc.child_obj = w.z;
  const double sim0 = ctx->stats.sim_iters;
  const PackedTimeStamp started = tstamp_now();
  int v = node_eval_sb_child(ctx, &cc);
  call->child_iterations += static_cast<long long>(ctx->stats.sim_iters - sim0);
  ++ctx->stats.sb_children;
  ctx->stats.sb_child_iters += ctx->stats.sim_iters - sim0;
  ctx->stats.sb_child_seconds += seconds_since(started);
  if (!w.root) ctx->stats.sb_tree_child_iters += ctx->stats.sim_iters - sim0;
  w.last_stop_verdict = v == kChildStop;
  if (cc.solved || v == kChildBudget) {
    load_parent_basis(ctx, &w.basis);
    w.reload = false;
  }
  if (v == kChildStop || (cc.err && cc.err != kIterationLimit) ||
      (cc.err == kIterationLimit && L < 0)) {
    call->err = cc.err;
    w.stop = true;
    return false;
  }
  out->stats = cc.stats;
  out->rc_rounds = cc.rc_rounds;
  if (v == kChildUnreliable) return true;
  if (v == kChildBudget) {
    out->dropped = true;
    out->stats.frac_count = call->frac_base - 1;
    return true;
  }
  if (w.root && v == kChildFractional && cc.solved)
    node_sb_update_root_redcost(ctx, j, down ? 1 : 0, cc.value, w.z, cc.child_obj);
  bool pruned = v == kChildPruned;
  if (v == kChildIntegral) pruned = offer_child(w, cc) && !w.stop;
  if (v == kChildIntegral && !pruned) v = kChildFractional;
  const bool valid_bound =
      v == kChildBound && 10 * ctx->relax.relax_dual_infeas <= ctx->settings.feas_tol;
  if (!pruned && (v == kChildFractional || valid_bound) && cut_off_by_incumbent(w, cc.child_obj))
    pruned = true;
  if (w.stop) return false;
  if (pruned) {
    out->pruned = true;
    prune_child(w, p, c, d);
    return false;
  }
  if ((v == kChildFractional || valid_bound) && !cc.restored && call->may_tighten &&
      interpolate_bound(w, p, down, cc.child_obj))
    return false;
  out->obj = cc.child_obj;
  out->solved = v == kChildFractional || valid_bound;
  learn_pseudo_cost(w, i, down, cc.child_obj, f, weight);
  return true;
}

// The bounds both children implied hold for the node.
void apply_common_bounds(Walk &w, int p) {
  if (w.list_count <= 0) return;
  MipBnbContext *ctx = w.ctx;
  int err = 0;
  const int r = node_sb_tighten_common(ctx, w.list_count, w.list_pos.data(), w.list_bounds.data(),
                                       w.node, w.work.data(), &err);
  w.list_count = 0;
  if (err) {
    w.call->err = err;
    w.stop = true;
  }
  if (r == 0) return;
  w.call->may_tighten = 0;
  w.reload = true;
  eliminate_settled(w, p);
  if (r < 0) {
    w.call->status = 2;
    w.stop = true;
  }
}

// Whether candidate a's children are closer to integral than those of b (the best so far): fewer
// fractional columns while a child is close (below t), else the larger integrality score.
bool fewer_fractional(const Ranked &a, const Ranked &b, int t) {
  if (b.pos < 0) return true;
  if (a.f_lo < t) return a.f < b.f || (a.f == b.f && a.q > b.q) || (b.f_lo >= t && a.q > b.q);
  return b.f_lo >= t && a.q > b.q;
}

// Whether the fewest-fractional candidate c replaces the best-score candidate b at the end.
bool fewest_replaces_best(const Ranked &b, const Ranked &c, int t) {
  if (b.f_lo > c.f_lo + 5 && c.score + (std::fabs(b.score) + 1) * 1e-4 > b.score) return true;
  if (!(std::fabs(b.score - c.score) < 1e-5)) return false;
  const int A = std::min(b.f_lo, t), B = std::min(c.f_lo, t);
  if (A != B) return A > B;
  if (A == t) return c.q > b.q;
  return c.f < b.f || (c.f == b.f && c.q > b.q);
}

// The candidate's children as objective branching reads them.
void log_candidate(Walk &w, int p, const ChildResult &dn, const ChildResult &up) {
  const double f = w.call->cand_frac[p];
  const int cint = w.call->cand_int[p];
  SbLogEntry e;
  e.column = w.call->cand_col[p];
  // As the children were made: a negative fraction below a value above the lower bound splits
  // between cint - 1 and cint.
  const bool above = f > 0 || cint == w.ctx->ipdata.int_lower[int_pos(w, e.column)];
  e.int_part = above ? cint : cint - 1;
  e.frac = above ? std::fabs(f) : 1 + f;
  e.down_recorded = dn.solved;
  e.up_recorded = up.solved;
  e.down_obj = dn.obj;
  e.up_obj = up.obj;
  w.call->log->push_back(e);
}

// The score of a candidate whose children degrade the node's objective by lo and hi (internal
// sense, lo <= hi).
double degradation_score(const Walk &w, double lo, double hi) {
  const MipBnbContext *ctx = w.ctx;
  const double d_lo = std::max(0.0, lo), d_hi = std::max(0.0, hi);
  const double a = bnb_pscost_weight_max(ctx), b = bnb_pscost_weight_min(ctx);
  double score = b * d_lo + a * d_hi;
  const int rule = ctx->branch.pseudocost_rule;
  if ((rule == 0 || rule == 3) && w.G < 1e30 && a != 0 && b != 0)
    score += b * (d_hi - d_lo) * d_hi / w.G + a * d_lo * d_lo / w.G;
  return score;
}

// A candidate with trusted pseudo-costs ranked by their estimates, as if its children had been
// solved to them: it may become the best score (without children to hand on), and the walk's
// look-ahead then counts from it.
void rank_by_pseudo_costs(Walk &w, int p) {
  float est_min = 0, est_max = 0;
  pscost_estimates(w, p, &est_min, &est_max);
  const double score = degradation_score(w, est_min, est_max);
  if (w.best.pos >= 0 && score <= w.best.score) return;
  Ranked here;
  here.pos = p;
  here.score = score;
  here.min_obj = w.zs + est_min;
  w.best = here;
  w.cutoffs_since_best = 0;
  w.evals_at_best = w.e;
}

// The candidate's children ranked: the best score and the best smaller child objective, with the
// decisive test after a new best score.
void rank_candidate(Walk &w, int p, int d, const ChildResult r[2]) {
  MipBnbContext *ctx = w.ctx;
  const ChildResult &dn = d == 1 ? r[0] : r[1];
  const ChildResult &up = d == 1 ? r[1] : r[0];
  const double o0 = w.s * dn.obj, o1 = w.s * up.obj;
  const double score = degradation_score(w, std::min(o0, o1) - w.zs, std::max(o0, o1) - w.zs);
  const bool pair = dn.solved && up.solved;
  if (w.call->log) log_candidate(w, p, dn, up);
  SbOutcome o;
  if (pair) {
    const int j = w.call->cand_col[p];
    o = SbOutcome{j, 1, dn.stats.frac_count, o0, dn.rc_rounds,
                  j, 1, up.stats.frac_count, o1, up.rc_rounds};
  }
  const double min_obj = std::min(o0, o1);
  const int f_lo = std::min(dn.stats.frac_count, up.stats.frac_count);
  const int f_hi = std::max(dn.stats.frac_count, up.stats.frac_count);
  const Ranked here{
      p, score, min_obj,           pair,
      o, f_lo,  f_hi / 100 + f_lo, dn.stats.integrality_score + up.stats.integrality_score};
  if (fewer_fractional(here, w.fewest, w.frac_threshold)) w.fewest = here;
  if (w.least.pos < 0 || min_obj > w.least.min_obj) w.least = here;
  if (w.best.pos >= 0 && score <= w.best.score) return;
  w.best = here;
  w.cutoffs_since_best = 0;
  w.evals_at_best = w.e;
  float est_min = 0, est_max = 0;
  pscost_estimates(w, p, &est_min, &est_max);
  const bool strong = ctx->settings.branchrule == 2 || est_min > w.thr_small ||
                      (has_cutoff(ctx) && est_max >= w.thr_big);
  if (strong && min_obj > ctx->bounds.best_bound + w.t0 && (!w.root || w.max_evals < 2 * w.e) &&
      w.least.pos >= 0 && w.least.min_obj - w.NR > 0.01 * std::fabs(w.NR + 1)) {
    w.decisive = true;
    if (w.e > std::max(4, w.maxdo) && (w.spent_before <= 1000 || w.e <= 1))
      w.stop = true;
    else
      w.decided = true;
  }
}

// The work rules after a candidate: whether the walk ends, and the allowance of the children to
// come (w.lstar).
void budget_rules(Walk &w, int k) {
  MipBnbContext *ctx = w.ctx;
  const int e = w.e;
  if (w.call->status > 0 || w.pruned > kMostPruned) {
    w.stop = true;
    return;
  }
  if (w.best.pos >= 0 &&
      ((e > w.max_evals && w.best.min_obj > ctx->bounds.best_bound + w.t0 && w.decided) ||
       e - w.cutoffs_since_best - w.evals_at_best >=
           std::min(std::max(w.donum + 1, 2), w.donum / 10 + 4))) {
    w.stop = true;
    return;
  }
  const double spent = ctx->stats.sim_iters - w.I0;
  const double per = 2.0 * e + 2;
  // The walk's time and the root's, on the work clock: a branch-limited search makes the same
  // choices whatever the machine's load.
  const double ts = bnbwork_seconds_of(ctx, spent), Tm = bnbwork_root_seconds(ctx);
  const int mode = ctx->settings.is_submip ? ctx->settings.submip_mode : 2;
  const bool wide = 100LL * ctx->lpdata.row_count < ctx->lpdata.col_count;
  const auto cut = [&]() {
    if (ctx->settings.light_submip() ||
        ((mode > 1 || e >= w.max_evals) && (e > 2 * w.donum || w.lstar >= 0)))
      w.stop = true;
    else
      w.lstar = mode == 1 ? 400 : 200;
  };
  if (wide && e < 10) {
    if (e > 0 && k >= w.maxdo && spent > 500 * per && (e > 1 || spent > 5000 * per)) cut();
  } else if (e > 0 && (!w.root || (ts >= 2 && ts >= std::min(100.0, Tm))) && w.maxdo >= k &&
             spent > 200.0 * e && (ts > Tm / 100 + 1 || Tm < 10)) {
    const int D = w.depth;
    const bool ask = e <= 1 ? spent > 2000.0 * e && (w.root ? w.decided : D > 3 || w.decided)
                            : (!w.root && D > 3) || e >= 6 || w.decided ||
                                  (e >= 3 && D <= 3 && spent / (2.0 * e) > 1000);
    if (ask) cut();
  }
  if (w.stop) return;
  const int budget = w.call->budget;
  if (((spent < 20 * per && w.max_evals < 5) || (spent < 10 * per && w.max_evals < 10) ||
       (spent < 5 * per && w.max_evals < 20)) &&
      w.max_evals < 2 * budget && budget > 4 && !ctx->lpdata.has_nonlinear)
    ++w.max_evals;
  if (k + 1 >= w.count0 || (e >= w.maxdo && k + 1 >= w.max_evals)) w.stop = true;
}

// One candidate at order position k: both children, then the rankings.
void evaluate_candidate(Walk &w, int k, int p) {
  MipBnbContext *ctx = w.ctx;
  SbCall *call = w.call;
  const int j = call->cand_col[p];
  const int i = int_pos(w, j);
  const int cint = call->cand_int[p];
  const int lo = ctx->ipdata.int_lower[i], up = ctx->ipdata.int_upper[i];
  const int d = call->cand_frac[p] > 0 || cint == lo ? 1 : -1;
  if ((d == 1 && !(lo <= cint && cint < up)) || (d == -1 && !(lo < cint && cint <= up))) {
    w.stop = true;
    return;
  }
  int L = -1, propagate = 1;
  double weight = 0;
  allowance_of(w, k, p, &L, &weight, &propagate);
  w.spent_before = ctx->stats.sim_iters - w.I0;
  ++w.e;
  ++call->evaluated;
  w.k_last = k;
  ChildResult r[2];
  w.list_count = 0;
  for (int c = 0; c < 2; ++c)
    if (!evaluate_child(w, p, c, d, L, weight, propagate, &r[c])) return;
  apply_common_bounds(w, p);
  if (call->cand_col[p] < 0) return;
  rank_candidate(w, p, d, r);
}

// Candidates in set-packing rows of both orientations are judged first, the last ranked of
// them first; the others keep their ranked order behind them.
void move_packing_columns_first(Walk &w) {
  const auto &cls = w.ctx->lpdata.col_class;
  const int *cols = w.call->cand_col;
  const auto packing = [&](int p) {
    return cols[p] >= 0 && cols[p] < static_cast<int>(cls.size()) &&
           cls[cols[p]] == kColPackingBoth;
  };
  const auto mid = std::stable_partition(w.order.begin(), w.order.end(), packing);
  std::reverse(w.order.begin(), mid);
}

void swap_candidates(SbCall *call, int a, int b) {
  std::swap(call->cand_col[a], call->cand_col[b]);
  std::swap(call->cand_frac[a], call->cand_frac[b]);
  std::swap(call->cand_int[a], call->cand_int[b]);
}

bool estimates_decide(const Walk &w, float est_min, float est_max) {
  return est_min > w.thr_small || (has_cutoff(w.ctx) && est_max >= w.thr_big);
}

// The cheap looks before any child is solved: the pseudo-cost pick goes first in the walk when
// its estimates decide; the dual ratio-test estimates may settle the choice (returns its
// position, with *decided), else their candidate goes next. Returns the number of candidates
// placed in front.
int pre_pick(Walk &w, int *decided) {
  MipBnbContext *ctx = w.ctx;
  SbCall *call = w.call;
  *decided = -1;
  int moved = 0, placed = 0;
  float est_min = 0, est_max = 0;
  const int p = node_best_pscost_candidate(call->count, call->cand_col, &moved, call->cand_frac,
                                           call->cand_int, ctx, w.NR);
  if (p >= 0) {
    pscost_estimates(w, p, &est_min, &est_max);
    if (estimates_decide(w, est_min, est_max)) {
      swap_candidates(call, 0, p);
      placed = 1;
    }
  }
  if (!call->try_estimate || ctx->settings.branchrule > 2 || !call->rc || !call->rc->valid)
    return placed;
  const int candidates = call->count;
  std::vector<int> iwork;
  std::vector<double> dwork;
  try {
    iwork.assign(static_cast<size_t>(node_dual_ratio_int_room(ctx, candidates)), 0);
    dwork.assign(static_cast<size_t>(node_dual_ratio_double_room(ctx)), 0);
  } catch (const std::bad_alloc &) {
    return placed;
  }
  const int r = node_dual_ratio_estimates(
      ctx, candidates - moved, moved, call->cand_col, call->cand_frac, call->cand_int,
      ctx->ipdata.int_obj_cost_copy.data(), ctx->ipdata.int_obj_cost.data(), call->rc->rc,
      iwork.data(), dwork.data(), w.thr_small, static_cast<int>(iwork.size()),
      static_cast<int>(dwork.size()), call->mode, &est_min, &est_max);
  if (r < 0) return placed;
  if (call->mode == 2 || 2 * w.donum < candidates) {
    if (w.depth > 10) pscost_estimates(w, r, &est_min, &est_max);
    if (est_min > w.thr_small || (has_cutoff(ctx) && est_max >= w.thr_big &&
                                  (call->mode == 2 || est_min > w.thr_small / 10))) {
      *decided = r;
      return placed;
    }
  }
  if (r >= placed) swap_candidates(call, placed++, r);
  return placed;
}

// The set-up of the walk's thresholds and scratch. Returns 0 or 2001.
int start_walk(MipBnbContext *ctx, SbCall *call, Walk *w) {
  w->ctx = ctx;
  w->call = call;
  w->root = call->node < 0;
  w->node = call->node;
  w->depth = w->root ? 0 : ctx->tree.pool.nodes[call->node].depth;
  w->s = ctx->lpdata.obj_sign;
  w->z = ctx->relax.snapshot.obj;
  w->zs = w->s * w->z;
  const double inc = ctx->incumbent.incumbent_obj, bb = ctx->bounds.best_bound;
  w->G = std::fabs(w->zs - inc);
  w->t0 = (std::fabs(bb) + 1) * 1e-6;
  if (inc < 1e30) w->t0 = std::min(w->t0, w->G / 100);
  w->thr_small = static_cast<float>(std::min(0.99 * w->G, 0.01 * (std::fabs(w->z) + 1)));
  w->thr_big = static_cast<float>(std::min(w->G, std::fabs(w->z) + 1));
  w->tiny = static_cast<float>(0.01 * std::fabs(bb));
  w->NR = w->root ? bb : ctx->tree.pool.nodes[call->node].bound;
  w->donum = ctx->settings.strong_branch_do_num;
  w->maxdo = w->donum < 5 ? 2 * w->donum : w->donum;
  w->count0 = w->remaining = call->count;
  w->max_evals = std::min(call->budget, call->count);
  w->frac_threshold = std::max(call->frac_base + 3, 20);
  const int n = ctx->ipdata.int_col_count, cols = ctx->lpdata.col_count;
  try {
    for (std::vector<int> &counts : ctx->ipdata.int_stats)
      if (static_cast<int>(counts.size()) < n) counts.resize(n, 0);
    w->order.assign(static_cast<size_t>(call->count), 0);
    w->cand_id.assign(static_cast<size_t>(n), 0);
    w->cand_floor.assign(call->cand_int, call->cand_int + call->count);
    w->cand_frac.assign(call->cand_frac, call->cand_frac + call->count);
    w->list_pos.assign(static_cast<size_t>(n), 0);
    w->list_bounds.assign(2 * static_cast<size_t>(n), 0);
    w->work.assign(static_cast<size_t>(cols + n) + 2, 0);
  } catch (const std::bad_alloc &) {
    return kOutOfMemory;
  }
  if (int rc = node_sb_size_scratch(ctx, &w->scratch)) return rc;
  w->collects = w->root && (ctx->settings.prelevel_tree & ZK_MIP_TREE_DISAGGREGATION);
  if (w->collects)
    if (int rc = node_size_child_disaggregation(ctx, &w->disagg)) return rc;
  for (int p = 0; p < call->count; ++p) w->cand_id[int_pos(*w, call->cand_col[p])] = p + 1;
  save_parent_basis(ctx, &w->basis);
  if (ctx->settings.sb_hot_start) w->hot.mark(ctx->model);
  w->I0 = ctx->stats.sim_iters;
  return 0;
}

// The list without its eliminated candidates (order kept); *pos follows its candidate, -1 when it
// went.
void compact(SbCall *call, int *pos) {
  int n = 0, moved = -1;
  for (int p = 0; p < call->count; ++p) {
    if (call->cand_col[p] < 0) continue;
    if (p == *pos) moved = n;
    call->cand_col[n] = call->cand_col[p];
    call->cand_frac[n] = call->cand_frac[p];
    call->cand_int[n] = call->cand_int[p];
    ++n;
  }
  *pos = moved;
  call->count = n;
}

// The choice at the end of the walk: the best score, or the best smaller child objective when
// it beats the best score's clearly.
int finish_walk(Walk &w) {
  MipBnbContext *ctx = w.ctx;
  SbCall *call = w.call;
  if (w.reload) load_parent_basis(ctx, &w.basis);
  // Per child of the candidates evaluated: a walk that solved nothing leaves 0, so that the dear
  // children of an earlier walk do not keep the decision's strong branching off at the nodes
  // after this one. Counted over every position walked instead, the average falls with the trusted
  // candidates passed over, and the decision keeps strong branching on where its children are dear:
  // air05 takes 69 s instead of 46 s.
  ctx->branch.sb_avg_iters =
      w.e > 0 ? static_cast<int>((ctx->stats.sim_iters - w.I0) / (2.0 * w.e + 2)) : 0;
  // An eliminated best score voids the walk's choice; the other two rankings merely lose theirs.
  if (w.best.pos >= 0 && call->cand_col[w.best.pos] < 0) call->status = 2;
  for (Ranked *r : {&w.least, &w.fewest})
    if (r->pos >= 0 && call->cand_col[r->pos] < 0) r->pos = -1;
  Ranked choice = w.best;
  const double H = 1e5 * ctx->settings.relopttol * (std::fabs(ctx->bounds.best_bound) + 1);
  if (choice.pos >= 0 && !w.last_stop_verdict && !w.root && w.least.pos >= 0 &&
      w.least.min_obj - H > ctx->bounds.best_bound && w.least.min_obj - choice.min_obj > H)
    choice = w.least;
  else if (ctx->settings.sb_fewest_fractional && choice.pos >= 0 && !w.root && w.fewest.pos >= 0 &&
           fewest_replaces_best(w.best, w.fewest, w.frac_threshold))
    choice = w.fewest;
  int pos = choice.pos;
  compact(call, &pos);
  if (call->status != 0 || pos < 0) return -1;
  if (choice.pair) call->outcome = choice.outcome;
  if (call->mode == 2 && !w.decisive && !choice.pair) return -1;
  const int j = call->cand_col[pos];
  const int r = node_tighten_implied_bounds(ctx, w.node, -1, 1, &j, w.work.data());
  if (r != 0) {
    call->status = 2;
    call->outcome = SbOutcome{};
    return -1;
  }
  return pos;
}

// The rows the root's children collected change for the whole tree once the walk no longer
// solves from the node's factorization. The walk's choice stays sound (the rows only grew
// tighter), so it stands unless the changes cut the node's point by much (the collection's
// estimate), which asks for the node to be solved again on them (status 1).
int apply_disaggregation(Walk &w, int pos) {
  if (w.disagg.items.empty() || w.call->err) return pos;
  MipBnbContext *ctx = w.ctx;
  DisaggregationOutcome out;
  const int cut = node_apply_child_disaggregation(ctx, &w.disagg, w.scratch.learn_row_marks.data(),
                                                  w.scratch.learn_col_marks.data(), &out);
  ctx->stats.sb_disagg_coefs += out.coefs_changed;
  if (out.error) {
    w.call->err = out.error;
    return -1;
  }
  if (!cut) return pos;
  if (w.call->status == 0) w.call->status = 1;
  w.call->outcome = SbOutcome{};
  return -1;
}

}  // namespace

void node_sb_update_root_redcost(MipBnbContext *ctx, int col, int down_side, int value,
                                 double parent_obj, double child_obj) {
  BnbReducedCostData &d = ctx->rcdata;
  const double s = ctx->lpdata.obj_sign;
  const double lower = ctx->node.col_lower[col], upper = ctx->node.col_upper[col];
  if (!d.rc_data_valid || s * child_obj <= s * parent_obj || lower != 0 || upper != 1 ||
      col >= static_cast<int>(d.rc_up_cost.size()) ||
      col >= static_cast<int>(d.rc_down_cost.size()))
    return;
  // The cost as a float no farther from 0 than its value: rounded up it would claim too much.
  const auto kept = [](double r) {
    const float f = static_cast<float>(r);
    return std::fabs(f) > std::fabs(r) ? std::nextafter(f, 0.0f) : f;
  };
  if (down_side) {
    const double r = (d.root_objective - child_obj) * s;
    if (value == 0 && -r > std::fabs(d.rc_down_cost[col])) d.rc_down_cost[col] = kept(r);
  } else {
    const double r = (child_obj - d.root_objective) * s;
    if (value == 1 && r > std::fabs(d.rc_up_cost[col])) d.rc_up_cost[col] = kept(r);
  }
}

double node_sb_quota_share(const MipBnbContext *ctx) {
  const double root = std::max<double>(kLeastFreeIterations, ctx->relax.root_simplex_iterations);
  return ctx->stats.sb_tree_child_iters / (kTreeChildQuota * ctx->stats.node_solve_iters + root);
}

int node_sb_reliability(const MipBnbContext *ctx) {
  const int R = ctx->settings.seven_const;
  const double share = node_sb_quota_share(ctx);
  if (share <= 0.5) return R;
  if (share >= 1) return 0;
  return static_cast<int>(std::lround(2 * (1 - share) * R));
}

int node_strong_branching(const MipView &view, SbCall *call) {
  MipBnbContext *ctx = view.records;
  call->status = call->eliminated = call->err = call->evaluated = 0;
  call->child_iterations = 0;
  call->outcome = SbOutcome{};
  if (call->log) call->log->clear();
  if (call->count <= 0) {
    call->count = 0;
    return -1;
  }
  Walk w;
  w.view = &view;
  if (int rc = start_walk(ctx, call, &w)) {
    call->err = rc;
    return -1;
  }
  const LastSolve last = last_solve_of(ctx->relax);
  int decided = -1;
  const int placed = pre_pick(w, &decided);
  if (decided >= 0) return decided;
  node_rank_candidates(ctx, call->count, call->cand_col, call->cand_frac, call->cand_int, w.z,
                       call->mode <= 2, placed, w.order.data());
  move_packing_columns_first(w);
  for (int k = 0; k < w.count0 && !w.stop; ++k) {
    if (w.reload) {
      load_parent_basis(ctx, &w.basis);
      w.reload = false;
    }
    const int p = w.order[k];
    const int j = call->cand_col[p];
    if (j < 0) continue;
    const int i = int_pos(w, j);
    if (ctx->ipdata.int_lower[i] == ctx->ipdata.int_upper[i] || w.cand_id[i] < 0) {
      eliminate(w, p);
      ++call->eliminated;
      ++w.maxdo;
      continue;
    }
    w.trusted = false;
    if (!selected(w, k, p)) {
      if (w.trusted) rank_by_pseudo_costs(w, p);
      continue;
    }
    evaluate_candidate(w, k, p);
    if (w.stop || w.stop_after) break;
    budget_rules(w, k);
  }
  const int pos = finish_walk(w);
  restore_last_solve(&ctx->relax, last);
  w.hot.release();
  return apply_disaggregation(w, pos);
}

int sb_strong_run(const MipView &view, BranchingCall &call) {
  const int p = node_strong_branching(view, call.strong);
  if (p >= 0) call.found = 1;
  return p;
}
