// Root re-processing (see root_reprocess.h).
#include "mip/tree/root_reprocess.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "dispatch/basis_install.h"
#include "mip/context/bnb_context.h"
#include "mip/context/packed_basis.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/nodes/node_bases.h"
#include "mip/nodes/node_changes.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/nodes/tree_path.h"
#include "mip/propagation/dual_row_fixing.h"
#include "mip/propagation/path_compaction.h"
#include "mip/propagation/propagator_family.h"
#include "mip/propagation/reduced_cost_data.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/incumbent.h"
#include "mip/tree/node_cut_passes.h"
#include "mip/tree/root_bookkeeping.h"
#include "mipdata/bbipdata.h"
#include "model/cut_pool.h"
#include "model/query_solution.h"
#include "model/solver_model.h"

namespace {

constexpr double kInfinity = 1e30;
constexpr int kTreeObjectiveCuts = 0x800;
// Room for the rounding of the bound and the reference when counting the grid levels between.
constexpr double kLevelTolerance = 1e-6;
constexpr double kRootViolation = 0.00055625;
constexpr int kManyChanges = 100;
constexpr int kMostRoundCuts = 100;
constexpr int kLeastRoundCuts = 20;
constexpr int kMostRoundPasses = 2;

bool solved(int status) {
  return status == kRelaxOptimal || status == kRelaxBasicOptimal;
}

int pool_cut_count(const MipBnbContext *ctx) {
  int count = 0;
  cutpool_get_status(ctx->model, &count, nullptr);
  return count;
}

// The working model's basis at entry, over its rows and the pool's cut rows then.
struct SavedBasis {
  std::vector<int> cols, rows;
  bool read = false;
};

bool save_basis(MipBnbContext *ctx, SavedBasis *saved) {
  try {
    saved->cols.resize(static_cast<size_t>(ctx->lpdata.col_count) + 1);
    saved->rows.resize(static_cast<size_t>(basis_row_count(ctx->model)) + 1);
  } catch (const std::bad_alloc &) {
    return false;
  }
  saved->read = query_basis_with_cut_rows(ctx->model, saved->cols.data(), saved->rows.data()) == 0;
  return true;
}

// Loads the entry basis back. Cut rows the re-processing added are basic (their slacks carry
// the new rows, so the basis stays one), rows the pool dropped are left out.
void restore_basis(MipBnbContext *ctx, SavedBasis *saved) {
  if (!saved->read) return;
  const size_t rows = static_cast<size_t>(basis_row_count(ctx->model));
  const size_t kept = std::min(rows, saved->rows.size() - 1);
  try {
    saved->rows.resize(rows + 1);
  } catch (const std::bad_alloc &) {
    ctx->relax.relax_valid = 0;
    return;
  }
  for (size_t i = kept; i < rows; ++i) saved->rows[i] = static_cast<int>(i);
  ctx->relax.relax_valid =
      load_install_basis(ctx->model, saved->cols.data(), saved->rows.data()) == 0 ? 2 : 0;
}

// The root's stored basis loaded into the model, with the pool cuts whose rows it holds binding
// made active (only when its row statuses cover every cut of the pool).
void load_root_basis(MipBnbContext *ctx, int root) {
  const int rows = bandb_load_node_basis(ctx, root, 1, nullptr);
  if (rows <= 0 || rows < ctx->model->num_rows + pool_cut_count(ctx)) return;
  cutpool_update_active_cuts(ctx->model, ctx->tree.basis_rows.data(),
                             ctx->settings.makecut_inactive_count, 1, 3);
}

// The root keeps the basis of its new relaxation instead of the old one.
void store_root_basis(MipBnbContext *ctx, int root) {
  BnbNode &r = ctx->tree.pool.nodes[root];
  if (r.basis_slot >= 0) {
    node_basis_store_release(&ctx->tree.basis_store, r.basis_slot);
    bandb_node_free_basis_slot(ctx, root);
  }
  const int slot = bandb_save_node_basis(ctx, root);
  if (slot >= 0) node_basis_store_addref(&ctx->tree.basis_store, slot);
}

// The node still hangs in the tree below the root: each parent up to the root holds it.
bool in_tree(const MipBnbContext *ctx, int node, int root) {
  const std::vector<BnbNode> &nodes = ctx->tree.pool.nodes;
  for (int c = node, steps = 0; c != root; ++steps) {
    if (c < 0 || steps > ctx->tree.pool.capacity) return false;
    const int p = nodes[c].parent;
    if (p < 0) return false;
    const BnbNode &parent = nodes[p];
    const bool held = ((parent.flags & kNodeChild0) && parent.child0 == c) ||
                      ((parent.flags & kNodeChild1) && parent.child1 == c);
    if (!held) return false;
    c = p;
  }
  return true;
}

// The point of a solved root relaxation: integral, it is offered as the incumbent and settles
// the root when it stands (a point the update refuses as infeasible settles nothing); else the
// rounding heuristic runs on it.
int offer_or_round(MipBnbContext *ctx, int *root_settled) {
  BbIpData &ip = ctx->ipdata;
  RelaxationSnapshot &snap = ctx->relax.snapshot;
  if (static_cast<int>(ip.int_fractional_list.size()) < ip.int_col_count) return 0;
  int fixed_fractional = 0;
  const int fractional =
      bbipdata_collect_fractional(&ip, snap.x.data(), ip.int_fractional_list.data(), nullptr,
                                  &fixed_fractional, ctx->settings.inttol,
                                  ctx->settings.rel_int_tol);
  if (fractional == 0) {
    int error = 0;
    bandb_new_incumbent(ctx, snap.x.data(), snap.obj, -1, 1, 1, 1, -1, &error, kFoundAtRoot);
    const double s = ctx->lpdata.obj_sign;
    const double z = s * snap.obj;
    if (ctx->outcome.mip_status == 3 &&
        s * ctx->incumbent.incumbent_user_obj <= z + 1e-9 * (std::fabs(z) + 1))
      *root_settled = 1;
    return error;
  }
  if (ctx->settings.heu_level < 1 ||
      !heuristic_wanted(ctx, HeuristicId::kRounding, MipCallPlace::kRootRelaxation))
    return 0;
  HeuristicCall call;
  call.num_candidates = fractional;
  call.max_hard = kRoundingEffortNodes;
  return heuristic_run(ctx, HeuristicId::kRounding, MipCallPlace::kRootRelaxation, call);
}

// One cut step at the root: the violated pool cuts back into the relaxation without root cut
// levels, else a short run of root cut rounds. Returns 1 when it changed the relaxation.
int cut_step(MipBnbContext *ctx, int lp_status, int *error, int *root_settled) {
  const BnbSettings &s = ctx->settings;
  if (s.cut_level_top == 0) {
    if (!ctx->cuts.separation.activate_violated_cuts) return 0;
    return ctx->cuts.separation.activate_violated_cuts(ctx, MipCallPlace::kRootCutRound,
                                                       ctx->work.work_i.data(), kRootViolation) > 0;
  }
  NodeCutCall call;
  call.cut_limit =
      std::min(kMostRoundCuts, std::max(kLeastRoundCuts, s.root_cut_limit - pool_cut_count(ctx)));
  call.reserved_limit = std::max(0, s.extra_cut_room);
  call.max_passes = std::min(s.max_cut_pass_top, kMostRoundPasses);
  call.cut_level = s.cut_level_top;
  call.lp_status = lp_status;
  const int changed = divbandb_node_cut_rounds(ctx, &call);
  ctx->cuts.cut_count = pool_cut_count(ctx);
  *error = call.error;
  if (call.lp_status == kRelaxInfeasible) *root_settled = 1;
  return changed;
}

// The raised best bound after a root solve, published with the counters and the progress
// callback.
int raise_bound(MipBnbContext *ctx, double time_limit) {
  const double s = ctx->lpdata.obj_sign;
  const double k = std::max(ctx->bounds.best_bound, s * ctx->relax.snapshot.obj);
  if (k == ctx->bounds.best_bound) return 0;
  return bandb_update_best_bound(ctx, k, ctx->relax.snapshot.x.data(), time_limit, 0, 0);
}

// The passes at the root. Returns 0 or an error.
int root_passes(MipBnbContext *ctx, int root, int *root_settled) {
  const double time_limit = ctx->settings.has_time_limit ? ctx->settings.timlim : -1;
  const double s = ctx->lpdata.obj_sign;
  int pass = 0, cut_steps = 0;
  // Every pass solves the root afresh: the cut rounds leave their last cuts unsolved. The
  // root's relaxation is not held to the best bound: below the tree's nodes, with their
  // branchings undone, it lies under it as a rule (and so does the root's own bound, which the
  // tree raised to its children's).
  for (;;) {
    int status = 0, below = 0;
    bandb_solve_relaxation(ctx, &status, time_limit, -1, kRelaxCallTree, ctx->work.work_i.data(),
                           1, &below, 0, -kInfinity, 0);
    int fixed_and_tight = 0, preprocess_changes = 0;
    for (;;) {
      if (status == ZKERR_USER_INTERRUPT || status == ZKERR_ITERATION_LIMIT ||
          status == ZKERR_TIME_LIMIT || status == ZKERR_OUT_OF_MEMORY)
        return status;
      if (status == kRelaxInfeasible || status == kRelaxCutOff) {
        *root_settled = 1;
        return 0;
      }
      if (!solved(status)) return 0;
      store_root_basis(ctx, root);
      if (const int rc = bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 1, nullptr)) return rc;
      ctx->relax.relax_valid = 1;
      if (const int rc = raise_bound(ctx, time_limit)) return rc;
      if (const int rc = offer_or_round(ctx, root_settled)) return rc;
      if (*root_settled) return 0;
      if (!ctx->rcdata.rc_data_valid ||
          s * ctx->relax.snapshot.obj >= s * ctx->rcdata.root_objective)
        if (const int rc = bandb_reduced_cost_data(ctx, 0)) return rc;
      int error = 0;
      const int fixed =
          propagator_run_mode(ctx, PropagatorId::kNodeFixing, MipCallPlace::kRootEnd, 1, &error);
      if (error) return error;
      if (fixed < 0) {
        *root_settled = 1;
        return 0;
      }
      const std::vector<double> &slack = ctx->relax.snapshot.slack;
      const bool whole = static_cast<int>(slack.size()) >= ctx->lpdata.row_count;
      const int tight = bandb_dual_row_fixing(ctx, whole ? slack.data() : nullptr, &error);
      if (error) return error;
      fixed_and_tight = fixed + tight;
      PropagatorCall pre;
      pre.pass = pass;
      pre.first_pass = pass == 0 ? 1 : 0;
      if (const int rc =
              propagator_run(ctx, PropagatorId::kNodePreprocess, MipCallPlace::kRootEnd, pre))
        return rc;
      if (pre.outcome.changes < 0) {
        *root_settled = 1;
        return 0;
      }
      preprocess_changes = pre.outcome.changes;
      if (pre.outcome.status == -1) break;
      ++pass;
      status = pre.outcome.status;
    }
    bool again = fixed_and_tight > kManyChanges || preprocess_changes != 0;
    if (cut_steps == 0 && preprocess_changes == 0) {
      int error = 0;
      const int changed = cut_step(ctx, status, &error, root_settled);
      if (error) return error;
      if (*root_settled) return 0;
      ++cut_steps;
      again = again || changed;
    }
    if (!again) return 0;
    ++pass;
  }
}

// Back from the root to `start`: a node on the way that the new global bounds make infeasible
// is deleted with its subtree, and the model stays at the nearest live ancestor.
int return_to(MipBnbContext *ctx, int root, int start) {
  if (start < 0 || start == root || !in_tree(ctx, start, root)) return node_flush_int_bounds(ctx);
  int conflict = -1;
  if (const int rc = node_switch_path(root, start, ctx, &conflict)) return rc;
  ctx->tree.cur_node = start;
  if (conflict < 0 || conflict == root) return 0;
  if (const int rc = node_prune_path(conflict, ctx)) return rc;
  return node_flush_int_bounds(ctx);
}

}  // namespace

bool bandb_root_reprocess_wanted(const MipBnbContext *ctx) {
  const double step = ctx->bounds.obj_grid;
  if (!(step > 0) || ctx->blocks.block_count > 0 ||
      !(ctx->settings.cut_level_tree & kTreeObjectiveCuts) || ctx->structure.nonlinear)
    return false;
  // The turn's tolerance test has ended the search once the bound reaches the reference, so
  // the re-processing can only act while a level remains: it runs when the rounded bound is the
  // last grid level below the reference, where one level search settles the tree.
  const double s = ctx->lpdata.obj_sign;
  const double r = node_round_objective_bound(ctx, ctx->bounds.best_bound);
  const auto last_level = [&](double reference) {
    return (s * reference - r) / step <= 1 + kLevelTolerance;
  };
  if (ctx->outcome.mip_status == 3 && last_level(ctx->incumbent.incumbent_user_obj)) return true;
  return ctx->incumbent.usecutoffobj > 1 && last_level(ctx->incumbent.cutoffobj);
}

int bandb_root_reprocess(MipBnbContext *ctx, int *root_settled) {
  if (ctx->blocks.block_count > 0 || ctx->structure.nonlinear) return 0;
  *root_settled = 0;
  const int root = ctx->tree.root_node;
  if (root < 0) return 0;
  SavedBasis saved;
  if (!save_basis(ctx, &saved)) return 0;
  const int start = ctx->tree.cur_node, previous = ctx->tree.last_node;
  int rc = 0;
  if (start >= 0 && start != root) rc = node_switch_path(start, root, ctx, nullptr);
  if (rc == 0) {
    ctx->tree.last_node = start;
    ctx->tree.cur_node = root;
    if (const int promoted = bandb_promote_root_chain(ctx); promoted < 0) rc = -promoted;
  }
  if (rc == 0) {
    load_root_basis(ctx, root);
    rc = root_passes(ctx, root, root_settled);
  }
  if (ctx->tree.cur_node == root) {
    const int back = return_to(ctx, root, start);
    if (rc == 0) rc = back;
    ctx->tree.last_node = previous;
  }
  restore_basis(ctx, &saved);
  return rc;
}
