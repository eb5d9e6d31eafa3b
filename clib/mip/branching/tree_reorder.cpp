// Tree reordering after a pruned node (see tree_reorder.h).
#include "mip/branching/tree_reorder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "mip/blocks/independent_blocks.h"
#include "mip/context/bnb_context.h"
#include "mip/context/mip_view.h"
#include "mip/context/node_pool.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/nodes/node_bases.h"
#include "mip/nodes/node_changes.h"
#include "mip/nodes/node_order.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/nodes/tree_path.h"
#include "mip/propagation/bound_change_nodes.h"
#include "mip/propagation/int_tightening_records.h"
#include "mip/propagation/node_bound_propagation.h"
#include "mip/propagation/node_propagation_data.h"
#include "mip/propagation/reduced_cost_data.h"
#include "mip/relaxation/relax_accuracy.h"
#include "mip/relaxation/relax_solve.h"
#include "mipdata/bbipdata.h"
#include "mipdata/column_classes.h"
#include "model/query_solution.h"

namespace {

constexpr double kInfinity = 1e30;
constexpr int kMaxSolves = 10;        // relaxations of enlarged boxes per call
constexpr int kMaxFreePropagations = 5;
constexpr int kRelaxCallReorder = 12;  // location mark of the relaxation solves
constexpr int kStatusLower = -1, kStatusUpper = -2;

// What a test of an enlarged box found.
enum class Proof { kNone, kFails, kBetterBound };

BnbNode &at(MipBnbContext *ctx, int node) {
  return ctx->tree.pool.nodes[node];
}

// In block mode the nodes, bounds and cutoff of the walk are the active block's parts.
bool in_block(const MipBnbContext *ctx) {
  return ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0;
}

// The best bound the walk measures a better bound against: the active block's in block mode.
double search_bound(const MipBnbContext *ctx) {
  return in_block(ctx) ? ctx->blocks.block_best_bound[ctx->blocks.cur_block]
                       : ctx->bounds.best_bound;
}

// Whether the root's recorded reduced costs can bound the boxes.
bool cost_proofs_usable(const MipBnbContext *ctx) {
  return ctx->rcdata.rc_data_valid &&
         static_cast<int>(ctx->rcdata.root_rc.size()) >= ctx->lpdata.col_count;
}

bool both_children_live(const BnbNode &n) {
  constexpr uint8_t kBoth = kNodeChild0 | kNodeChild1;
  return (n.flags & kBoth) == kBoth;
}

struct Walk {
  MipBnbContext *ctx;
  int node;             // the pruned node N
  BnbChangeRecord own;  // N's decision, held in the box; `old` is the box's bound without it
  int pos;              // integer position of N's column
  int level_cap;        // tree_reorder_level
  bool bases = false, expensive = false, propagate = true;
  bool costs = false;  // the root's reduced-cost record can bound the boxes
  int propagations = 0, solves = 0, levels = 0;
  double pb = 0, gap = kInfinity, cutoff = kInfinity;
  std::vector<int> *path;  // path[0] = N, then every ancestor whose decision is taken back
  int persist_len = 0;     // path length at the highest level where the failure holds
  bool found_bound = false;
  double bound = 0;
  int error = 0;
  // N is the pruned side of a strong-branching split at N's parent, the current node, which
  // stays in the tree whatever happens and gets the working model back at the end.
  bool branch_bound = false;
};

int own_bound(const Walk &w) {
  const BbIpData &ip = w.ctx->ipdata;
  return w.own.kind == kChangeIntLower ? ip.int_lower[w.pos] : ip.int_upper[w.pos];
}

int take_back_own(Walk &w) {
  return node_undo_change(&w.own, w.ctx, 1, 0);
}

// N's decision goes back on top of the box, remembering the bound it replaces.
int put_own(Walk &w) {
  w.own.old = own_bound(w);
  int infeasible = 0;
  return node_apply_change(&w.own, w.ctx, 1, 0, &infeasible);
}

// Takes back the decisions and fixings of path[from..to), bottom-up, under N's decision.
int take_back(Walk &w, size_t from, size_t to) {
  if (const int rc = take_back_own(w)) return rc;
  for (size_t k = from; k < to; ++k)
    if (const int rc = node_undo((*w.path)[k], w.ctx, 1, 0, 1)) return rc;
  return put_own(w);
}

// Applies path[from..to) again, top-down, without N's decision.
int reapply(Walk &w, size_t from, size_t to) {
  for (size_t k = to; k > from; --k) {
    int infeasible = 0;
    if (const int rc = node_apply((*w.path)[k - 1], w.ctx, 1, 0, 1, &infeasible)) return rc;
  }
  return 0;
}

bool rows_fail(MipBnbContext *ctx) {
  return bandb_check_row_activities(ctx, &ctx->lpdata, ctx->settings.feas_tol,
                                    ctx->settings.zero_tol, nullptr, ctx->node.col_lower.data(),
                                    ctx->node.col_upper.data()) < 0;
}

// The Lagrangian bound of the root's recorded reduced costs and dual value over the box the
// branch-and-bound data stand in (internal sense): integer columns at their integer bounds,
// continuous ones at their global bounds. The recorded dual value is what makes it a bound
// of the box: the relaxation's objective would count the reduced costs' terms at its own point
// twice, and a column resting at a positive lower bound would lift it past the box's optimum.
bool cost_bound(const Walk &w, double *bound) {
  const MipBnbContext *ctx = w.ctx;
  const BnbReducedCostData &d = ctx->rcdata;
  return w.costs &&
         bandb_box_lagrangian_value(ctx, d.root_rc.data(), d.root_dual_value,
                                    ctx->node.col_lower.data(), ctx->node.col_upper.data(), bound);
}

// What taking N's decision off the box changes in that bound: the term of N's column moves
// from the bound in force to the one the decision replaced. False when that one is infinite.
bool decision_cost(const Walk &w, double *delta) {
  const MipBnbContext *ctx = w.ctx;
  const double d = ctx->lpdata.obj_sign * ctx->rcdata.root_rc[w.own.index];
  const bool lower = w.own.kind == kChangeIntLower;
  *delta = 0;
  if (lower ? d <= 0 : d >= 0) return true;
  const double old = w.own.old;
  if (lower ? old <= kIntLowerInfinite : old >= kIntUpperInfinite) return false;
  *delta = d * (old - own_bound(w));
  return true;
}

// What the reduced costs prove of the box: nothing, that no point of it beats the cutoff, or
// that none does even without N's decision (the box its ancestors alone leave).
enum class CostProof { kNone, kBox, kWithoutDecision };

// The bound is one of the whole objective (the recorded dual value does not split by block), so
// in block mode it is held against the whole's cutoff, never a block's: with the other blocks at
// their start bounds, a box it rules out holds the active block's part of no point that beats
// the incumbent.
CostProof cost_proof(Walk &w) {
  double b = 0, delta = 0;
  const double cutoff = in_block(w.ctx) ? w.ctx->incumbent.incumbent_obj : w.cutoff;
  const double least = cutoff + (std::fabs(cutoff) + 1) * 1e-9;
  if (cutoff >= kInfinity || !cost_bound(w, &b) || b < least) return CostProof::kNone;
  ++w.ctx->stats.reorder_cost_proofs;
  if (decision_cost(w, &delta) && b + delta >= least) return CostProof::kWithoutDecision;
  return CostProof::kBox;
}

// Deletes the subtree of the child of `node` that is not `kept`, when `node` has both live.
int delete_other_child(Walk &w, int node, int kept) {
  const BnbNode &n = at(w.ctx, node);
  if (!both_children_live(n)) return 0;
  ++w.ctx->stats.reorder_cost_deletions;
  return node_delete_subtree(n.child0 == kept ? n.child1 : n.child0, w.ctx);
}

// Bound propagation on the box as a filter: true when it proves the box infeasible. The bounds
// it finds are not kept.
bool propagation_fails(Walk &w, int depth, int frac_count) {
  MipBnbContext *ctx = w.ctx;
  const int L = w.level_cap;
  const bool wanted = (w.propagations < kMaxFreePropagations && depth <= 2 * L) || depth <= L ||
                      frac_count < 3;
  if (!w.propagate || !wanted || !(ctx->settings.prelevel_tree & 0x2) ||
      !ctx->lpdata.row_matrix || ctx->lpdata.min_finite.empty())
    return false;
  int error = 0;
  NodePropagationData *d = bandb_node_propagation_data(ctx, &error);
  if (!d) {
    w.error = error;
    return false;
  }
  BnbTreeState::ReorderScratch &s = ctx->tree.reorder;
  const int n = ctx->ipdata.int_col_count, cols = ctx->lpdata.col_count;
  std::copy_n(ctx->ipdata.int_lower.begin(), n, s.kept_lower.begin());
  std::copy_n(ctx->ipdata.int_upper.begin(), n, s.kept_upper.begin());
  std::copy_n(ctx->node.col_lower.begin(), cols, s.copy_lower.begin());
  std::copy_n(ctx->node.col_upper.begin(), cols, s.copy_upper.begin());
  BoundPropagationInput in;
  in.prev_lower = s.kept_lower.data();
  in.prev_upper = s.kept_upper.data();
  in.lower = s.copy_lower.data();
  in.upper = s.copy_upper.data();
  in.rules = &d->rules;
  int changes = 0;
  ++w.propagations;
  const int r = bandb_propagate_bounds(ctx, in, &d->work, &changes);
  if (r == 0) {
    w.propagate = false;
    return false;
  }
  if (const int rc = bandb_apply_int_bounds(ctx, s.kept_lower.data(), s.kept_upper.data(),
                                            nullptr, nullptr, 1))
    w.error = rc;
  return r < 0;
}

// The solved box in block mode, judged by the active block's part: 1 with *z above the parent
// bound; -1 when the box holds nothing better for the block (its part does not beat the block's
// cutoff, or it is integral and so the best part the box holds, now offered to the blocks);
// else 0.
int judge_block_box(Walk &w, double *z) {
  MipBnbContext *ctx = w.ctx;
  RelaxationSnapshot &snap = ctx->relax.snapshot;
  if (bnb_snapshot_fill(&snap, ctx, 0, nullptr)) return 0;
  *z = ctx->lpdata.obj_sign * bandb_block_objective(ctx, snap.x.data());
  if (*z > w.pb) return 1;
  int error = 0;
  const int offer =
      bandb_offer_block_solution(ctx, snap.x.data(), kFoundByTreeReorder, 1, &error, -1.0, 1);
  w.error = error;
  if (error) return 0;
  return offer == kBlockOfferNotBetter ||
                 bandb_block_part_integral(ctx, ctx->blocks.cur_block, snap.x.data())
             ? -1
             : 0;
}

// The relaxation of the box from N's stored basis: -1 infeasible or settled by an integral point
// (now the incumbent, or in block mode the block's part), -2 cut off, 1 with *z (the active
// block's part in block mode) above the parent bound, else 0.
int solve_box(Walk &w, double *z) {
  MipBnbContext *ctx = w.ctx;
  ++w.solves;
  bandb_load_node_basis(ctx, w.node, 1, nullptr);
  const double deadline = ctx->settings.timlim > -1 ? ctx->settings.timlim : -1;
  int status = 0, below = 0;
  bandb_solve_relaxation(ctx, &status, deadline, -1, kRelaxCallReorder, nullptr, 1, &below, 0,
                         search_bound(ctx), 1);
  ctx->relax.relax_valid = 0;
  switch (status) {
    case ZKERR_ITERATION_LIMIT:
    case ZKERR_TIME_LIMIT:
    case ZKERR_USER_INTERRUPT:
    case ZKERR_OUT_OF_MEMORY:
      w.error = status;
      return 0;
    case kRelaxCutOff:
      return -2;
    case kRelaxInfeasible:
      return -1;
    case kRelaxOptimal:
    case kRelaxBasicOptimal:
      break;
    default:
      return 0;
  }
  if (in_block(ctx)) return judge_block_box(w, z);
  double objective = 0;
  if (query_objective(ctx->model, &objective)) return 0;
  *z = ctx->lpdata.obj_sign * objective;
  if (*z > w.pb) return 1;
  RelaxationSnapshot &snap = ctx->relax.snapshot;
  if (bnb_snapshot_fill(&snap, ctx, 0, nullptr)) return 0;
  if (ctx->settings.feas_tol < ctx->relax.relax_violation) return 0;
  std::vector<int> &list = ctx->ipdata.int_fractional_list;
  if (static_cast<int>(list.size()) < ctx->ipdata.int_col_count) return 0;
  int weak = 0;
  const int fractional = bbipdata_collect_fractional(&ctx->ipdata, snap.x.data(), list.data(),
                                                     nullptr, &weak, ctx->settings.inttol,
                                                     ctx->settings.rel_int_tol);
  if (fractional > 0) {
    if (ctx->settings.heu_level >= 1 &&
        heuristic_wanted(ctx, HeuristicId::kRounding, MipCallPlace::kNodeRelaxation)) {
      HeuristicCall call;
      call.num_candidates = fractional;
      call.max_hard = kRoundingEffortNodes;
      if (const int rc =
              heuristic_run(ctx, HeuristicId::kRounding, MipCallPlace::kNodeRelaxation, call))
        w.error = rc;
    }
    return 0;
  }
  int error = 0;
  ctx->services->offer_point(
      ctx, {.x = snap.x.data(), .objective = snap.obj, .location = kFoundByTreeReorder}, &error);
  w.error = error;
  return -1;
}

// A relaxation above the parent bound gives N a better bound when it lies closer to the cutoff
// than to the parent bound, clearly above both bounds, from an accurate solve.
bool better_bound(const Walk &w, double z) {
  const MipBnbContext *ctx = w.ctx;
  const double bb = search_bound(ctx), tol = ctx->settings.feas_tol;
  return w.gap < kInfinity && std::fabs(z - w.cutoff) < w.gap / 2 &&
         std::fabs(z - w.pb) > (std::fabs(w.pb) + 1) * 0.001 &&
         z > bb + (std::fabs(bb) + 1) * 0.001 && tol >= ctx->relax.relax_violation &&
         tol >= ctx->relax.relax_dual_infeas;
}

// The tests of the box whose top taken-back node is `top` (`below` its child on the path);
// *solved when a relaxation ran. When the reduced costs prove the box worthless even without
// N's decision, the subtree of top's other child is too.
Proof test_box(Walk &w, int top, int below, bool *solved, double *z) {
  *solved = false;
  if (rows_fail(w.ctx)) return Proof::kFails;
  const BnbNode &t = at(w.ctx, top);
  const CostProof cost = cost_proof(w);
  if (cost == CostProof::kWithoutDecision) w.error = delete_other_child(w, top, below);
  if (cost != CostProof::kNone) return Proof::kFails;
  if (!w.expensive) return Proof::kNone;
  if (propagation_fails(w, t.depth, t.frac_count)) return Proof::kFails;
  if (w.error) return Proof::kNone;
  const bool skip = !w.bases || w.solves >= kMaxSolves ||
                    (t.depth > w.level_cap && t.frac_count > 2) ||
                    (t.depth >= 6 && w.levels == 0);
  if (skip) return Proof::kNone;
  *solved = true;
  const int r = solve_box(w, z);
  if (r < 0) return Proof::kFails;
  if (r == 1 && better_bound(w, *z)) return Proof::kBetterBound;
  return Proof::kNone;
}

// Climbs the path level by level (a level ends at an ancestor with two live children), taking
// back each level's decisions and testing the enlarged box. Stops at the root's children, after a
// relaxation solve, at a better bound or an error.
int climb(Walk &w) {
  MipBnbContext *ctx = w.ctx;
  std::vector<int> &path = *w.path;
  int cur = w.node;
  for (;;) {
    int p = at(ctx, cur).parent;
    if (p < 0 || at(ctx, p).parent < 0) return 0;
    const size_t from = path.size();
    path.push_back(p);
    while (!both_children_live(at(ctx, p)) && at(ctx, at(ctx, p).parent).parent >= 0) {
      p = at(ctx, p).parent;
      path.push_back(p);
    }
    if (const int rc = take_back(w, from, path.size())) return rc;
    bool solved = false;
    double z = 0;
    const Proof proof = test_box(w, p, path[path.size() - 2], &solved, &z);
    ++w.levels;
    if (proof != Proof::kNone) w.persist_len = static_cast<int>(path.size());
    if (proof == Proof::kBetterBound) {
      w.found_bound = true;
      w.bound = z;
    }
    if (w.error || solved || w.found_bound) return 0;
    cur = p;
  }
}

// The opposite of N's decision holds everywhere: a global bound of its column, recorded at the
// root as every global tightening is.
int apply_opposite_globally(Walk &w) {
  MipBnbContext *ctx = w.ctx;
  const int c = w.own.index, p = w.pos;
  const int v = static_cast<int>(w.own.value);
  const int lo = ctx->ipdata.int_lower[p], up = ctx->ipdata.int_upper[p];
  IntBoundRequest lower, upper;
  if (w.own.kind == kChangeIntUpper)
    lower = {1, true, double(lo), double(v + 1), lo, v + 1};
  else
    upper = {1, true, double(up), double(v - 1), up, v - 1};
  IntRecordTarget target;
  target.node = -1;
  target.lower = ctx->node.col_lower.data();
  target.upper = ctx->node.col_upper.data();
  int result = 0;
  return bandb_record_int_tightening(ctx, p, c, lower, upper, target, &result);
}

// Takes N from under its old parent, whose subtree it was the last of, and hangs it under G
// with the better bound, its decision's old value G's bound, no fixings and the basis of the
// box's relaxation; N goes back into the heap.
int rehang(Walk &w, int g) {
  MipBnbContext *ctx = w.ctx;
  BnbNodePool &pool = ctx->tree.pool;
  BnbNode &n = at(ctx, w.node);
  const int old_parent = n.parent;
  BnbNode &x = at(ctx, old_parent);
  if ((x.flags & kNodeChild0) && x.child0 == w.node) x.flags &= static_cast<uint8_t>(~kNodeChild0);
  if ((x.flags & kNodeChild1) && x.child1 == w.node) x.flags &= static_cast<uint8_t>(~kNodeChild1);
  for (int e = n.fix_head; e >= 0;) {
    const int next = pool.bins[e].next;
    node_pool_release_bin(&pool, e);
    e = next;
  }
  n.fix_head = -1;
  BnbNode &gn = at(ctx, g);
  n.parent = g;
  gn.child1 = w.node;
  gn.flags |= kNodeChild1;
  n.flags &= static_cast<uint8_t>(~kNodeAuxiliary);
  n.change.old = own_bound(w);
  n.bound = w.bound;
  n.depth = gn.depth + 1;
  if (!ctx->structure.nonlinear) {
    if (n.basis_slot >= 0) node_basis_store_release(&ctx->tree.basis_store, n.basis_slot);
    bandb_node_free_basis_slot(ctx, w.node);
    bandb_save_node_basis(ctx, w.node);
  }
  ++ctx->tree.open_count;
  if (heap_insert(bandb_active_heap(ctx), w.node, &pool)) return ZKERR_OUT_OF_MEMORY;
  if (!w.branch_bound && !(x.flags & (kNodeChild0 | kNodeChild1)))
    return node_prune_path(old_parent, ctx);
  return 0;
}

// The failure holds for G's subtree: a node O with the opposite decision takes G's children.
int insert_opposite(Walk &w, int g) {
  MipBnbContext *ctx = w.ctx;
  int o = -1;
  if (node_new_opposite(w.node, ctx, &o, at(ctx, g).depth)) return ZKERR_OUT_OF_MEMORY;
  BnbNode &on = at(ctx, o);
  on.bound = at(ctx, g).bound;
  node_move_children(g, o, ctx);
  BnbNode &gn = at(ctx, g);
  on.parent = g;
  gn.child0 = o;
  gn.flags |= kNodeChild0;
  return w.found_bound ? rehang(w, g) : 0;
}

// Leaves the walk: with a persisting failure the model stands at G, the current node, and the
// tree is reshaped; otherwise the model is back at N.
int finish(Walk &w, int *result) {
  MipBnbContext *ctx = w.ctx;
  std::vector<int> &path = *w.path;
  *result = 0;
  if (const int rc = take_back_own(w)) return rc;
  if (w.persist_len == 0 || w.error) {
    if (const int rc = reapply(w, 1, path.size())) return rc;
    if (w.branch_bound) return 0;
    int infeasible = 0;
    return node_apply(w.node, ctx, 1, 0, 1, &infeasible);
  }
  const size_t m = static_cast<size_t>(w.persist_len);
  if (const int rc = reapply(w, m, path.size())) return rc;
  const int g = at(ctx, path[m - 1]).parent;
  ctx->tree.cur_node = ctx->tree.last_node = g;
  ++ctx->stats.reorder_placements;
  if (const int rc = node_flush_int_bounds(ctx)) return rc;
  if (at(ctx, g).parent < 0 && !w.found_bound) return apply_opposite_globally(w);
  *result = 1;
  return insert_opposite(w, g);
}

// The reduced costs prove that no point of N's parent's box beats the cutoff, while the parent
// still has N's sibling to search.
bool parent_box_worthless(Walk &w) {
  return both_children_live(at(w.ctx, at(w.ctx, w.node).parent)) &&
         cost_proof(w) == CostProof::kWithoutDecision;
}

// Whether the walk is worth starting; fills the parts of the walk the checks compute.
bool worth_walking(Walk &w, int rc_valid) {
  MipBnbContext *ctx = w.ctx;
  const BnbNode &n = at(ctx, w.node);
  const BnbChangeRecord &c = n.change;
  if (c.kind != kChangeIntUpper && c.kind != kChangeIntLower) return false;
  if (n.parent < 0 || at(ctx, n.parent).parent < 0 || c.value == c.old) return false;
  const int j = c.index;
  w.pos = node_tracked_int(ctx, j);
  if (w.pos < 0) return false;
  const double lo = ctx->node.col_lower[j], up = ctx->node.col_upper[j];
  if (lo == up) return false;
  if (c.kind == kChangeIntLower ? (c.value <= lo || c.value > up) : (c.value >= up || c.value < lo))
    return false;
  const int L = w.level_cap, d = n.depth;
  w.expensive = L > 1;
  if (d > 5 * L && (n.frac_count > 10 || d > 50 || d > 10 * L)) {
    if (!rc_valid) return false;
    w.expensive = false;
  }
  const std::vector<short> &classes = ctx->lpdata.col_class;
  const short k = classes.empty() ? 0 : classes[j];
  if ((k == kColLockedDown && c.kind == kChangeIntLower) ||
      (k == kColLockedUp && c.kind == kChangeIntUpper))
    w.propagate = false;
  w.pb = at(ctx, n.parent).bound;
  w.cutoff = bandb_block_cutoff(ctx);
  w.gap = w.cutoff >= kInfinity ? kInfinity : w.cutoff - w.pb;
  return w.gap > (std::fabs(w.pb) + 1) * 1e-5;
}

// The node's stored basis, when it has one, is loaded for the relaxation solves; a column that
// rests on the side its decision leaves open says the decision did not bind there.
bool basis_allows(Walk &w, int use_bases) {
  MipBnbContext *ctx = w.ctx;
  if (!use_bases || at(ctx, w.node).basis_slot < 0) return true;
  if (bandb_load_node_basis(ctx, w.node, 1, nullptr) <= 0) return true;
  const int st = ctx->tree.basis_cols[w.own.index];
  if ((w.own.kind == kChangeIntUpper && st == kStatusLower) ||
      (w.own.kind == kChangeIntLower && st == kStatusUpper))
    return false;
  w.bases = true;
  return true;
}

int size_scratch(MipBnbContext *ctx) {
  BnbTreeState::ReorderScratch &s = ctx->tree.reorder;
  const size_t n = static_cast<size_t>(ctx->ipdata.int_col_count);
  const size_t cols = static_cast<size_t>(ctx->lpdata.col_count);
  try {
    if (s.kept_lower.size() < n) {
      s.kept_lower.resize(n);
      s.kept_upper.resize(n);
    }
    if (s.copy_lower.size() < cols) {
      s.copy_lower.resize(cols);
      s.copy_upper.resize(cols);
    }
    s.path.reserve(64);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  s.path.clear();
  return 0;
}

// The pruned side of the split as a node T under the current node g, its only child, with g's
// basis: the walk treats it as the pruned node. Returns T, or -1 when no node could be made.
int hang_pruned_side(MipBnbContext *ctx, int g, int col, int kind, int value) {
  int t = -1;
  const int side = kind == kChangeIntUpper ? 1 : 0;
  if (node_new_bound_change(ctx, -1, side, col, value, &t, 0, 0, 0, 0, at(ctx, g).bound))
    return -1;
  BnbNode &tn = at(ctx, t);
  BnbNode &gn = at(ctx, g);
  tn.parent = g;
  tn.depth = gn.depth + 1;
  tn.frac_count = gn.frac_count;
  tn.estimate = gn.estimate;
  gn.child0 = t;
  gn.flags |= kNodeChild0;
  if (!ctx->structure.nonlinear) bandb_save_node_basis(ctx, t);
  return t;
}

// T leaves g again, with its basis reference, unless the walk hung it elsewhere.
void drop_pruned_side(MipBnbContext *ctx, int g, int t) {
  BnbNode &gn = at(ctx, g);
  if (!((gn.flags & kNodeChild0) && gn.child0 == t)) return;
  gn.flags &= static_cast<uint8_t>(~kNodeChild0);
  gn.child0 = -1;
  bandb_node_free_basis_slot(ctx, t);
  node_pool_release(&ctx->tree.pool, t);
}

}  // namespace

int bandb_reorder_branch_bound(MipBnbContext *ctx, int node, int col, int kind, int value,
                               int *error) {
  *error = 0;
  if (ctx->settings.tree_reorder_level <= 0 || ctx->branch.use_partner_filter ||
      ctx->blocks.block_count > 0 || ctx->lpdata.has_nonlinear || ctx->structure.nonlinear)
    return 0;
  BnbNode &g = at(ctx, node);
  if (g.parent < 0 || (g.flags & (kNodeChild0 | kNodeChild1))) return 0;
  const int cur = ctx->tree.cur_node, last = ctx->tree.last_node;
  const int t = hang_pruned_side(ctx, node, col, kind, value);
  if (t < 0) {
    *error = ZKERR_OUT_OF_MEMORY;
    return 0;
  }
  Walk w{};
  w.ctx = ctx;
  w.node = t;
  w.branch_bound = true;
  w.level_cap = ctx->settings.tree_reorder_level;
  w.path = &ctx->tree.reorder.path;
  w.costs = cost_proofs_usable(ctx);
  int rc = 0, result = 0;
  if (worth_walking(w, w.costs)) {
    w.own = at(ctx, t).change;
    if (basis_allows(w, 1) && (rc = size_scratch(ctx)) == 0) {
      w.path->push_back(t);
      rc = put_own(w);
      if (rc == 0) rc = climb(w);
      const int finish_rc = finish(w, &result);
      if (rc == 0) rc = finish_rc;
      if (rc == 0) rc = w.error;
    }
  }
  const bool placed = rc == 0 && w.persist_len > 0;
  drop_pruned_side(ctx, node, t);
  if (placed) {
    ++ctx->stats.sb_bound_reorders;
    // The model stands at the top of the walk: down the path to the node again, now under the
    // opposite bound.
    rc = node_switch_path(ctx->tree.cur_node, node, ctx, nullptr);
  }
  ctx->tree.cur_node = cur;
  ctx->tree.last_node = last;
  *error = rc;
  return placed && rc == 0 ? 1 : 0;
}

int bandb_reorder_after_prune(MipBnbContext *ctx, int node, int use_bases, int *error,
                              int *again) {
  *error = 0;
  *again = 0;
  if (ctx->lpdata.has_nonlinear || ctx->structure.nonlinear) return 0;
  Walk w{};
  w.ctx = ctx;
  w.node = node;
  w.level_cap = ctx->settings.tree_reorder_level;
  w.path = &ctx->tree.reorder.path;
  w.costs = cost_proofs_usable(ctx);
  if (!worth_walking(w, w.costs)) return 0;
  w.own = at(ctx, node).change;
  if (!basis_allows(w, use_bases)) return 0;
  if ((*error = size_scratch(ctx)) != 0) return 0;
  w.path->push_back(node);
  if ((*error = node_undo(node, ctx, 1, 0, 1)) != 0) return 0;
  if ((*error = put_own(w)) != 0) return 0;
  if (parent_box_worthless(w)) {
    // N's sibling goes with its subtree; the next pass climbs above the parent.
    const int rc = delete_other_child(w, at(ctx, node).parent, node);
    int unused = 0;
    const int finish_rc = finish(w, &unused);
    *error = rc ? rc : finish_rc;
    *again = *error == 0;
    return *error ? 0 : 1;
  }
  int rc = climb(w);
  int result = 0;
  const int finish_rc = finish(w, &result);
  if (rc == 0) rc = finish_rc;
  if (rc == 0) rc = w.error;
  *error = rc;
  return rc ? 0 : result;
}
