// The branching step at a node (see branch_step.h).
#include "mip/branching/branch_step.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "mip/branching/branch_children.h"
#include "mip/branching/branching_family.h"
#include "mip/branching/fixing_set_eval.h"
#include "mip/branching/literal_set_branching.h"
#include "mip/branching/objective_group_rows.h"
#include "mip/branching/packing_branching.h"
#include "mip/branching/row_dive.h"
#include "mip/context/bnb_context.h"
#include "mip/context/bnb_services.h"
#include "mip/context/node_pool.h"
#include "mip/context/packed_basis.h"
#include "mip/cuts/add_cut.h"
#include "mip/nodes/tree_path.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

namespace {

constexpr int kOutOfMemory = 2001;
constexpr int kModelRefused = 2015;
constexpr int kCutSenseG = -1;  // divbandb_add_cut: a 'G' row
// Bits of settings.prelevel_tree that switch the stages on (off by default: on the public files
// the first three found nothing the node work does not, and cost time).
constexpr int kChildPresolveBit = 0x1000;
constexpr int kFixingSetBit = 0x2000;
constexpr int kRowDiveBit = 0x4000;
// Literal sets: bell5 goes from 10679 to 2584 nodes (3.6 to 1.7 s), lseu from 154 to 88 and
// mod008 from 125 to 102, but enigma from 6491 to 13941 (1.8 to 3.5 s) and gt2 from 109 to 122,
// and the bounds of mas74, mas76 and rout after 20 s are lower.
constexpr int kLiteralSetBit = 0x10000;
// Objective-group rows: bell5 goes from 9605 to 6386 nodes (3.7 to 2.6 s), but stein27 takes
// longer for fewer nodes (its failed rows leave the pool one by one, and each deletion rebuilds
// the relaxation), nw04 gets through one node in 20 s instead of 8 (the rows' trial solves on its
// 87482 columns) and the bound of qiu after 20 s is lower.
constexpr int kObjectiveRowBit = 0x20000;
constexpr int kCutStored = 1;

bool is_top_node(const MipBnbContext *ctx, int node) {
  if (ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0 &&
      ctx->blocks.cur_block < static_cast<int>(ctx->blocks.block_root.size()))
    return node == ctx->blocks.block_root[ctx->blocks.cur_block];
  return node == ctx->tree.root_node;
}

// Whether the packed basis store can still hold a basis with one more cut row.
bool basis_room(const MipBnbContext *ctx) {
  const int cap = ctx->tree.basis_row_capacity;
  int cuts = 0;
  cutpool_get_status(ctx->model, &cuts, nullptr);
  return cap == -1 || cuts + ctx->lpdata.row_count < cap - 1;
}

// The stages that solve tentative relaxations run only on a plain model outside block mode.
bool tentative_stages_allowed(const MipBnbContext *ctx) {
  return !ctx->lpdata.has_nonlinear && ctx->blocks.block_count == 0 &&
         !ctx->settings.light_submip();
}

// The root's row "at least one fixing is reversed" over the conflict: x_c >= 1 for a fixing to 0
// and x_c <= 0 for one to 1, summed: sum x_c (fixed to 0) - sum x_c (fixed to 1) >= 1 - (fixed
// to 1), active for the whole solve. Returns 1 when the pool took it.
int add_conflict_row(MipBnbContext *ctx, int n, const int *list, std::vector<int> *cols,
                     std::vector<double> *coefs) {
  double rhs = 1;
  for (int k = 0; k < n; ++k) {
    const bool to_zero = list[k] >= 0;
    (*cols)[k] = fixing_column(list[k]);
    (*coefs)[k] = to_zero ? 1 : -1;
    if (!to_zero) rhs -= 1;
  }
  int stored = 0;
  const int r = divbandb_add_cut(ctx, INT_MAX, kCutSenseG, 0, rhs, n, cols->data(), coefs->data(),
                                 &stored, 0, nullptr, 0, "GLB");
  if (r != kCutStored) return 0;
  int count = 0;
  cutpool_get_status(ctx->model, &count, nullptr);
  const int last = count - 1;
  cutpool_activate_cuts(ctx->model, 1, &last);
  return 1;
}

// Stage 3. Returns 0 or an error; *reprocess when the root is to be solved again, and *split_at
// the child the split on the column is to be made in when a conflict below the root made one.
int fixing_set_stage(MipBnbContext *ctx, BranchStepCall *call, int *split_at) {
  *split_at = -1;
  const BnbNode &n = ctx->tree.pool.nodes[call->node];
  const bool root = n.parent == -1;
  const double f = std::fabs(call->frac);
  const double h = std::min(f, 1 - f);
  if (!(ctx->settings.prelevel_tree & kFixingSetBit) || !basis_room(ctx) ||
      n.depth > ctx->settings.strong_branch_level || !tentative_stages_allowed(ctx) ||
      !(h < 0.1 || (root && call->frac_sum - h <= 1.1)))
    return 0;
  FixingSetScratch s;
  if (node_fixing_set_size_scratch(ctx, &s)) return kOutOfMemory;
  std::vector<int> list, cols;
  std::vector<double> coefs;
  try {
    list.assign(static_cast<size_t>(call->cand_count) + 1, 0);
    cols.assign(list.size(), 0);
    coefs.assign(list.size(), 0);
  } catch (const std::bad_alloc &) {
    return kOutOfMemory;
  }
  BranchingCall trial;
  trial.node = is_top_node(ctx, call->node) ? -1 : call->node;
  trial.column = call->column;
  trial.cand_count = call->cand_count;
  trial.candidates = call->cand_cols;
  trial.x = call->x;
  trial.objective = call->objective;
  trial.fixings = list.data();
  trial.fixing_mode = kFixingSetRepeat;
  trial.fixing_scratch = &s;
  const int v = branching_run(ctx, BranchingId::kFixingSet, MipCallPlace::kBranching, trial,
                              call->x, call->objective);
  if (trial.err) return trial.err;
  const int len = trial.fixing_count;
  const double obj = trial.objective;
  if (v != 0) ++ctx->stats.fixing_sets;
  if (v != -1 || len <= 0) return 0;
  ++ctx->stats.fixing_set_conflicts;
  if (root) {
    if (add_conflict_row(ctx, len, list.data(), &cols, &coefs)) {
      call->reprocess = 1;
      branching_used(ctx, BranchingId::kFixingSet, 1);
    }
    return 0;
  }
  // Below the root the conflict holds in the node's subtree only: a single child under the row
  // "at least one fixing is reversed", split on the column inside.
  LiteralSetCall set;
  set.node = call->node;
  set.column = call->column;
  set.frac = call->frac;
  set.objective = call->objective;
  set.frac_count = call->cand_count;
  set.single = true;
  std::vector<int> &literals = ctx->branch.literal_set;
  try {
    literals.assign(list.begin(), list.begin() + len);
  } catch (const std::bad_alloc &) {
    return kOutOfMemory;
  }
  LiteralSetChildren made;
  if (const int rc = node_create_literal_set_children(ctx, set, literals, obj, &made)) return rc;
  if (!is_top_node(ctx, call->node)) ctx->tree.pool.nodes[call->node].basis_slot = -1;
  if (made.made) branching_used(ctx, BranchingId::kFixingSet, 1);
  *split_at = made.row;
  return 0;
}

// Stage 5 after the split: the children whose bound rose presolved. Returns 0 or an error;
// *changed when a presolve tightened a child or found it infeasible.
int presolve_children(MipBnbContext *ctx, const BranchStepCall &call, int node,
                      double bound_before, int *changed) {
  if (!(ctx->settings.prelevel_tree & kChildPresolveBit) || !call.outcome) return 0;
  const BnbNode &n = ctx->tree.pool.nodes[node];
  const SbOutcome &o = *call.outcome;
  if (!(n.flags & kNodeChild0) || !(n.flags & kNodeChild1) ||
      (o.up_column != call.column && o.down_column != call.column))
    return 0;
  const int up = n.child0, down = n.child1;
  const BnbNodePool &pool = ctx->tree.pool;
  if (!(pool.nodes[up].bound > bound_before) && !(pool.nodes[down].bound > bound_before)) return 0;
  std::vector<int> &work = ctx->branch.step_work;
  const size_t need = 8 * static_cast<size_t>(ctx->ipdata.int_col_count) + 1;
  if (work.size() < need) {
    try {
      work.resize(need);
    } catch (const std::bad_alloc &) {
      return kOutOfMemory;
    }
  }
  struct Side {
    int child, done, passes;
    uint8_t flag;
  };
  const Side sides[2] = {{up, o.up_done, o.up_presolve, kNodeChild0},
                         {down, o.down_done, o.down_presolve, kNodeChild1}};
  for (const Side &side : sides) {
    const uint8_t other = side.flag == kNodeChild0 ? kNodeChild1 : kNodeChild0;
    if (!side.done || !(ctx->tree.pool.nodes[node].flags & side.flag) ||
        !(side.passes != 0 || ctx->tree.pool.nodes[side.child].bound > bound_before))
      continue;
    BranchingCall presolve;
    presolve.node = side.child;
    presolve.passes = side.passes;
    presolve.work = work.data();
    const int r =
        branching_run(ctx, BranchingId::kChildPresolve, MipCallPlace::kBranching, presolve);
    ++ctx->stats.presolved_children;
    if (r == -2) return kModelRefused;
    if (r != 0) *changed = 1;
    if (r > 0) ctx->stats.presolve_tightenings += r;
    if (r == -1) {
      ++ctx->stats.presolved_infeasible;
      // The pool may have grown during the presolve: the parent is read afresh.
      BnbNode &parent = ctx->tree.pool.nodes[node];
      if (!(parent.flags & other)) return 0;
      parent.flags &= static_cast<uint8_t>(~side.flag);
      if (side.flag == kNodeChild0)
        parent.child0 = -1;
      else
        parent.child1 = -1;
      ctx->tree.pool.nodes[side.child].parent = -1;
      return node_remove(side.child, ctx);
    }
  }
  return 0;
}

// Stage 5's last step under branching rule 2: the child in which the column's literal in a
// set-packing row is 0 is split again on the row. Returns 0 or 2001.
int pack_split_stage(MipBnbContext *ctx, const BranchStepCall &call, int node) {
  const BnbNode &n = ctx->tree.pool.nodes[node];
  if (ctx->settings.branchrule != 2 || !(n.flags & kNodeChild0) || !(n.flags & kNodeChild1))
    return 0;
  const int up = n.child0, down = n.child1;
  PackRowPick pick;
  BranchingCall by_row;
  by_row.column = call.column;
  by_row.cand_count = call.cand_count;
  by_row.candidates = call.cand_cols;
  by_row.x = call.x;
  by_row.pack_pick = &pick;
  if (branching_run(ctx, BranchingId::kPackingSplit, MipCallPlace::kBranching, by_row, call.x,
                    call.objective))
    return kOutOfMemory;
  if (pick.row < 0) return 0;
  const int c = pick.coef_side ? down : up;
  if (node_unplace_child(ctx, c)) return kOutOfMemory;
  const int slot = ctx->tree.pool.nodes[c].basis_slot;
  if (node_create_pack_split(ctx, c, call.cand_count, call.column, pick)) return kOutOfMemory;
  // The split child is only passed through now: its children hold the basis.
  if (!ctx->structure.nonlinear && slot != -1)
    node_basis_store_release(&ctx->tree.basis_store, slot);
  ctx->tree.pool.nodes[c].basis_slot = -1;
  ++ctx->stats.pack_splits;
  branching_used(ctx, BranchingId::kPackingSplit, 1);
  return 0;
}

// The stages that branch on a new row (an objective-group row, a literal set) run when their bit
// of prelevel_tree is set, the basis store has room for one more row, the model is linear and
// outside block mode, and a light sub-MIP has its first incumbent.
bool row_stage_allowed(const MipBnbContext *ctx, int bit) {
  const bool waits_for_incumbent =
      ctx->settings.light_submip() && ctx->incumbent.incumbent_obj >= 1e30;
  return (ctx->settings.prelevel_tree & bit) && basis_room(ctx) && !ctx->lpdata.has_nonlinear &&
         ctx->blocks.block_count <= 0 && !waits_for_incumbent;
}

// The depth down to which the objective-group row is tried: the strong-branching level (at most
// 10), deeper (to three times the level) when the objective has a few levels.
bool objective_row_depth(const MipBnbContext *ctx, int depth) {
  const int sbl = ctx->settings.strong_branch_level;
  const int h = ctx->lpdata.obj_level_count;
  const int deep = ctx->settings.light_submip() && sbl != 0 ? 10 : std::min(3 * sbl, 10);
  return depth <= std::min(sbl, 10) || (h >= 2 && h <= 10 && depth <= deep);
}

// Stage 1: the split on an objective-group row. Returns 0 or an error; *split_at the node the
// split on the column is made in (-1 when the row's children finished the branching) and *cont
// whether that split is all that follows.
int objective_row_stage(MipBnbContext *ctx, const BranchStepCall &call, int *split_at, bool *cont) {
  *split_at = call.node;
  *cont = false;
  const BnbNode &n = ctx->tree.pool.nodes[call.node];
  if (!row_stage_allowed(ctx, kObjectiveRowBit) || !objective_row_depth(ctx, n.depth)) return 0;
  ObjectiveRowCall row;
  row.node = call.node;
  row.column = call.column;
  row.frac = call.frac;
  row.objective = call.objective;
  row.x = call.x;
  row.outcome = call.outcome;
  row.root = n.parent == -1;
  ObjectiveRowSplit split;
  BranchingCall trial;
  trial.node = call.node;
  trial.objective_row = &row;
  trial.row_split = &split;
  const int r = branching_run(ctx, BranchingId::kObjectiveRow, MipCallPlace::kBranching, trial,
                              call.x, call.objective);
  if (trial.err) return trial.err;
  if (r == kObjectiveRowTighten) {
    ++ctx->stats.objective_row_tightenings;
    *cont = true;
    if (row.root) {
      // Valid for the whole solve: an ordinary cut from now on.
      const uint8_t flag = kCutFlagBranch;
      cutpool_clear_flags(ctx->model, 1, &split.cut, &flag);
      branching_used(ctx, BranchingId::kObjectiveRow, 1);
      return 0;
    }
    int held = -1;
    if (const int rc = node_insert_row_node(ctx, call.node, split.cut, call.cand_count, &held))
      return rc;
    ++ctx->branch.branch_row_nodes;
    branching_used(ctx, BranchingId::kObjectiveRow, 1);
    return 0;
  }
  if (r != kObjectiveRowBranch) return 0;
  ++ctx->stats.objective_row_branchings;
  int l = -1, g = -1;
  if (const int rc = node_create_row_children(
          ctx, call.node, split.cut, call.cand_count, ctx->tree.dive_count[0] < 2, split.rhs_l,
          split.rhs_g, split.obj_l, split.obj_g, split.consume_l, split.consume_g, split.equal_l,
          split.equal_g, split.min_activity, &l, &g))
    return rc;
  ctx->branch.branch_row_nodes += 2;
  branching_used(ctx, BranchingId::kObjectiveRow, 1);
  if (!is_top_node(ctx, call.node)) ctx->tree.pool.nodes[call.node].basis_slot = -1;
  if (split.consume_g || split.consume_l) {
    *split_at = split.consume_g ? g : l;
    *cont = true;
    return 0;
  }
  *split_at = -1;
  return bandb_grow_work_arrays(ctx);
}

// Stage 2: a set of expensive literals branched as a whole. Returns 0 or an error; *split_at
// the node the split on the column is made in (-1 when the set's children finished the
// branching).
int literal_set_stage(MipBnbContext *ctx, const BranchStepCall &call, int *split_at) {
  *split_at = call.node;
  const BnbNode &n = ctx->tree.pool.nodes[call.node];
  const bool root = n.parent == -1;
  if (!row_stage_allowed(ctx, kLiteralSetBit) || n.depth > 10 || !(root || call.rc_list)) return 0;
  LiteralSetCall set;
  set.node = call.node;
  set.column = call.column;
  set.frac = call.frac;
  set.objective = call.objective;
  set.outcome = call.outcome;
  set.list = call.rc_list;
  set.root = root;
  set.frac_count = call.cand_count;
  std::vector<int> &literals = ctx->branch.literal_set;
  BranchingCall pick;
  pick.node = call.node;
  pick.literal_set = &set;
  pick.literals = &literals;
  if (branching_run(ctx, BranchingId::kLiteralSet, MipCallPlace::kBranching, pick, call.x,
                    call.objective))
    return kOutOfMemory;
  if (literals.empty()) return 0;
  LiteralSetChildren made;
  if (const int rc = node_create_literal_set_children(ctx, set, literals, pick.bound, &made))
    return rc;
  if (!made.made) return 0;
  ++ctx->stats.literal_sets;
  branching_used(ctx, BranchingId::kLiteralSet, 1);
  if (!is_top_node(ctx, call.node)) ctx->tree.pool.nodes[call.node].basis_slot = -1;
  *split_at = made.cont ? made.fixed : -1;
  return 0;
}

// Stage 5 at node N: the split on the column, then, unless the split was made inside a child
// of an earlier stage (cont), the children presolved and the set-packing split.
int variable_split_stage(MipBnbContext *ctx, const BranchStepCall &call, int node, bool cont) {
  const double bound_before = ctx->tree.pool.nodes[node].bound;
  int linked = 0, changed = 0;
  BranchingCall split;
  split.node = node;
  split.frac_count = call.frac_count;
  split.column = call.column;
  split.floor = call.floor;
  split.frac = call.frac;
  split.outcome = call.outcome;
  if (const int rc = branching_run(ctx, BranchingId::kColumnSplit, MipCallPlace::kBranching, split,
                                   call.x, call.objective))
    return rc;
  linked = split.linked;
  if (cont) return bandb_grow_work_arrays(ctx);
  if (linked) return 0;
  if (const int rc = presolve_children(ctx, call, node, bound_before, &changed)) return rc;
  return changed ? 0 : pack_split_stage(ctx, call, node);
}

}  // namespace

int node_branching_step(MipBnbContext *ctx, BranchStepCall *call) {
  call->reprocess = 0;
  const int node = call->node;
  int split_at = node;
  bool cont = false;
  if (const int rc = objective_row_stage(ctx, *call, &split_at, &cont)) return rc;
  if (split_at < 0) return 0;
  if (cont) return variable_split_stage(ctx, *call, split_at, true);
  if (const int rc = literal_set_stage(ctx, *call, &split_at)) return rc;
  if (split_at < 0) return 0;
  if (split_at != node) return variable_split_stage(ctx, *call, split_at, true);
  if (const int rc = fixing_set_stage(ctx, call, &split_at)) return rc;
  if (call->reprocess) return 0;
  if (split_at >= 0) return variable_split_stage(ctx, *call, split_at, true);
  if (ctx->tree.pool.nodes[node].depth <= std::max(ctx->settings.strong_branch_level, 10) &&
      tentative_stages_allowed(ctx) && (ctx->settings.prelevel_tree & kRowDiveBit)) {
    RowDiveCall dive;
    dive.node = node;
    dive.column = call->column;
    dive.x = std::fabs(call->frac);
    dive.parent_obj = call->objective;
    dive.outcome = call->outcome;
    BranchingCall trial;
    trial.node = node;
    trial.row_dive = &dive;
    const int made = branching_run(ctx, BranchingId::kRowDive, MipCallPlace::kBranching, trial,
                                   call->x, call->objective);
    if (trial.err) return trial.err;
    if (made == 3) {
      ++ctx->stats.row_dive_branchings;
      return 0;
    }
  }
  return variable_split_stage(ctx, *call, node, false);
}
