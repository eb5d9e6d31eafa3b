// The branching decision on the plain variable-branching road (see branch_decision.h).
#include "mip/branching/branch_decision.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "mip/branching/branch_children.h"
#include "mip/branching/branch_groups.h"
#include "mip/branching/branch_step.h"
#include "mip/branching/branching_family.h"
#include "mip/branching/candidate_tightening.h"
#include "mip/branching/objective_branching.h"
#include "mip/branching/pseudo_costs.h"
#include "mip/branching/strong_branching.h"
#include "mip/context/bnb_context.h"
#include "mip/context/bnb_services.h"
#include "mip/context/branch_data.h"
#include "mip/cuts/objective_cuts.h"
#include "mip/nodes/tree_path.h"
#include "mip/propagation/saved_relaxation.h"
#include "mipdata/bbipdata.h"
#include "mipdata/column_classes.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

bool is_top_node(const MipBnbContext *ctx, int node) {
  if (ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0 &&
      ctx->blocks.cur_block < static_cast<int>(ctx->blocks.block_root.size()))
    return node == ctx->blocks.block_root[ctx->blocks.cur_block];
  return node == ctx->tree.root_node;
}

// The candidates the integer data keep at x, with their split values and fractions; bound
// columns only with keep_bounded (or when nothing else is left).
int filter_candidates(const MipBnbContext *ctx, const int *candidates, int cand_count,
                      const double *x, int keep_bounded, std::vector<int> *cols,
                      std::vector<int> *floors, std::vector<double> *fracs) {
  for (int pass = 0; pass < 2; ++pass) {
    cols->assign(candidates, candidates + cand_count);
    floors->assign(cand_count, 0);
    fracs->assign(cand_count, 0);
    int count = cand_count;
    bbipdata_branch_split_values(&ctx->ipdata, x, &count, cols->data(), floors->data(),
                                 fracs->data(), keep_bounded || pass == 1);
    if (count > 0 || keep_bounded) return count;
  }
  return 0;
}

// The first candidate whose split the int bounds cannot hold (bbipdata_split_fits), -1 none. The
// candidate lists of strong branching and of the pseudo-costs keep int split values, so such a
// column is split only when no other candidate is left. A column its node bounds fix is none:
// its int bounds do not show it fixed, and 6836597686.000001 (one step of the doubles there)
// over x = 6836597686 was split again and again.
int candidate_beyond_int_range(const MipBnbContext *ctx, const int *candidates, int cand_count,
                               const double *x) {
  for (int p = 0; p < cand_count; ++p) {
    const int j = candidates[p];
    if (!bbipdata_split_fits(x[j]) && ctx->model->lower[j] < ctx->model->upper[j]) return j;
  }
  return -1;
}

// Whether the pick is worth repeating against the incumbent's values: a nearly integral choice,
// or one whose pseudo-costs say nothing at the scale of the gap.
bool pick_again(MipBnbContext *ctx, int column, double frac, double z) {
  const double f = frac > 0.5 ? 1 - frac : frac;
  if (std::min(f, 1 - f) < 0.01) return true;
  const int k = bnb_int_index(ctx, column);
  const double p = std::max(std::fabs(bnb_pscost_up(ctx, k)), std::fabs(bnb_pscost_down(ctx, k)));
  return p < (std::fabs(z - ctx->incumbent.incumbent_user_obj) + 1) * 1e-6;
}

// How far the relaxation values of the columns lie outside their integer bounds now.
double distance_outside(const MipBnbContext *ctx, const std::vector<int> &columns,
                        const double *x) {
  double s = 0;
  for (const int j : columns) {
    const int p = bnb_int_index(ctx, j);
    if (p < 0) continue;
    s += std::max(0.0, ctx->ipdata.int_lower[p] - x[j]) +
         std::max(0.0, x[j] - ctx->ipdata.int_upper[p]);
  }
  return s;
}

int64_t range_of(const MipBnbContext *ctx, int column) {
  const int p = bnb_int_index(ctx, column);
  return int64_t{ctx->ipdata.int_upper[p]} - ctx->ipdata.int_lower[p];
}

// The bit of the tree presolve level that lets the child bounds of strong branching at the root
// become a "BOBJ" cut or a raised best bound (objective_branching.h), with bit 0x800 of the tree
// cut level. Off: it takes gt2 from 109 to 244 nodes (0.28 to 0.47 s) and leaves pk1 with a lower
// bound after 20 s (1.72 instead of 1.91); egout goes from 15 to 4 nodes.
constexpr int kObjectiveBranchingBit = 0x8000;

// The node's reduced costs, read from the node's own solve (the snapshot keeps none at nodes),
// with the node's objective as their bound. Returns 0 or 2001.
int read_node_reduced_costs(MipBnbContext *ctx, std::vector<double> *dj, RcRecord *rc) {
  const RelaxationSnapshot &snap = ctx->relax.snapshot;
  try {
    dj->resize(static_cast<size_t>(ctx->lpdata.col_count));
  } catch (const std::bad_alloc &) {
    return 2001;
  }
  rc->rc = dj->data();
  rc->bound = ctx->lpdata.obj_sign * snap.obj;
  rc->valid = snap.dinf < std::min(1e-6, ctx->settings.feas_tol) &&
              query_reduced_costs(ctx->model, dj->data()) == 0;
  return 0;
}

// The node's reduced costs as literal-set branching reads them (internal sense), built near the
// top of the tree when the relaxation's duals are feasible; left empty when the largest cost is
// below 0.01 or the list cannot grow.
void build_rc_list(MipBnbContext *ctx, int node, const RcRecord &rc) {
  RcCandidateList &list = ctx->branch.rc_list;
  list.values.clear();
  list.columns.clear();
  list.small_count = 0;
  list.largest = 0;
  const BnbNode &n = ctx->tree.pool.nodes[node];
  const bool full = !ctx->settings.is_submip || ctx->settings.submip_mode >= 2;
  if (n.depth > 10 || !(full || ctx->incumbent.incumbent_obj < 1e30) ||
      !(ctx->settings.redcost_fix_cutoff_tree > 0) || ctx->relax.relax_dual_infeas > 1e-7 ||
      ctx->lpdata.has_nonlinear || n.parent < 0 || ctx->blocks.block_count > 0 || !rc.valid)
    return;
  const double s = ctx->lpdata.obj_sign;
  const BnbBranchState &br = ctx->branch;
  try {
    for (int k = 0; k < ctx->ipdata.int_col_count; ++k) {
      if (ctx->ipdata.int_lower[k] == ctx->ipdata.int_upper[k]) continue;
      const int j = ctx->ipdata.int_col_list[k];
      double v = s * rc.rc[j];
      // A binary that forces a lower bound on another column also pays that column's cost.
      if ((col_flags(ctx, j) & kColSwitch) && !br.implied_lower_list.empty() &&
          j < static_cast<int>(br.implied_lower_of.size()) && br.implied_lower_of[j] > 0) {
        const ImpliedLowerRecord &r = br.implied_lower_list[br.implied_lower_of[j] - 1];
        const double e = s * rc.rc[r.target];
        if (e > 0) v = std::max(v, e * r.value);
      }
      if (std::fabs(v) <= 1e-6) {
        ++list.small_count;
        continue;
      }
      list.values.push_back(static_cast<float>(v));
      list.columns.push_back(j);
      list.largest = std::max(list.largest, static_cast<float>(std::fabs(v)));
    }
  } catch (const std::bad_alloc &) {
    list.values.clear();
    list.columns.clear();
  }
  if (list.largest < 0.01f) {
    list.values.clear();
    list.columns.clear();
  }
}

// The tightening of the candidates' bounds before the group is formed. Returns 0 or an error;
// *M the candidates removed, *keep cleared when the tightening changed the node's second list,
// *reprocess when the node is to be solved again, *infeasible when it holds no point beating the
// cutoff.
int tighten_before_group(MipBnbContext *ctx, int node, int sb, int *cnt, std::vector<int> *cols,
                         std::vector<double> *fracs, std::vector<int> *floors, const RcRecord &rc,
                         int *keep, int *M, int *reprocess, int *infeasible) {
  std::vector<int> work;
  try {
    work.assign(static_cast<size_t>(ctx->lpdata.col_count) + 1, 0);
  } catch (const std::bad_alloc &) {
    return 2001;
  }
  BranchingCall call;
  call.node = node;
  call.cand_count = *cnt;
  call.cand_cols = cols->data();
  call.cand_fracs = fracs->data();
  call.cand_floors = floors->data();
  call.keep = *keep;
  call.work = work.data();
  call.rc = &rc;
  *M = branching_run(ctx, BranchingId::kCandidateTightening, MipCallPlace::kBranching, call);
  *cnt = call.cand_count;
  *keep = call.keep;
  const int asked = call.asked;
  if (*M == kTightenOutOfMemory) return 2001;
  if (*M == kTightenModelRefused) return 2015;
  if (*M == kTightenInfeasible) {
    bandb_node_free_basis_slot(ctx, node);
    *infeasible = 1;
    return 0;
  }
  const int m = *M;
  const bool many = m > 20 || (m > 1 && *cnt < 4 * m) || (m > 10 && sb && *cnt >= 4 * m);
  if ((many && asked && ctx->tree.pool.used < 100000) || *cnt == 0) *reprocess = 1;
  return 0;
}

// What strong branching left for the decision.
struct StrongPick {
  int best = -1;  // position in the group, -1 none
  int open = 0;   // candidates of the group still open (the group's last entries)
  bool reprocess = false;
  SbOutcome outcome;
  BranchingId chooser = BranchingId::kStrong;  // the mode that made the pick
};

// Strong branching over the group (the last k entries of the list). Returns 0 or an error.
int run_strong_branching(MipBnbContext *ctx, int node, int k, int *cols, double *fracs, int *floors,
                         int sb, int level, int frac_base, const RcRecord &rc, int keep,
                         StrongPick *pick) {
  const bool top = is_top_node(ctx, node);
  SbCall call;
  call.count = k;
  call.cand_col = cols;
  call.cand_frac = fracs;
  call.cand_int = floors;
  call.rc = &rc;
  call.mode = sb ? 1 : 2;
  call.budget =
      node_strong_branching_budget(ctx, ctx->tree.pool.nodes[node].depth, top, call.mode, level);
  call.node = top ? -1 : node;
  call.may_tighten = keep;
  call.frac_base = frac_base;
  // The estimates settle the pseudo-cost mode's walks only: where strong branching proper is on,
  // its children are solved. Settled there too, air05's search grew from 1669 nodes to 3901 and
  // no longer ended within 60 s, pp08a's doubled and enigma's went from 116 to 5244.
  call.try_estimate = ctx->settings.sb_dual_estimates && call.mode == 2;
  call.log = &ctx->branch.sb_log;
  const double incumbent = ctx->incumbent.incumbent_obj;
  // A light sub-MIP's pseudo-cost mode has no budget and still walks: its pre-picks and the
  // walk's first steps keep limits of their own. The main search past its quota of children's
  // iterations skips the walk.
  const bool light = ctx->settings.light_submip();
  if (call.budget <= 0 && !light) return 0;
  pick->chooser = sb ? BranchingId::kStrong : BranchingId::kPseudoCostStrong;
  BranchingCall walk;
  walk.strong = &call;
  pick->best = branching_run(ctx, pick->chooser, MipCallPlace::kBranching, walk);
  // At the solve's iteration or time limit the pseudo-costs pick; the next solve ends the search.
  const bool limit = call.err == ZKERR_ITERATION_LIMIT || call.err == ZKERR_TIME_LIMIT;
  if (call.err && !limit) return call.err;
  const int g = call.count, f = call.eliminated;
  pick->open = g;
  pick->outcome = call.outcome;
  const bool big_drop = k > g + f + 10 && g > 1 && (ctx->tree.pool.used < 100000 || top);
  pick->reprocess = big_drop || (top && k > g + f + 1) || g == 0 ||
                    ctx->incumbent.incumbent_obj < incumbent || call.status != 0;
  return 0;
}

}  // namespace

int node_strong_branching_level(MipBnbContext *ctx, int depth) {
  const int64_t n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  const int budget = n > 100 * m ? 1000 : n > 50 * m ? 500 : 250;
  if (ctx->branch.sb_avg_iters > budget && depth > 3) {
    ctx->branch.sb_avg_iters /= 2;
    return 0;
  }
  if (ctx->settings.light_submip()) return 1;
  if (ctx->tree.open_count <= 10000) return 1;
  return ctx->tree.open_count <= 20000 ? 3 : 5;
}

int node_strong_branching_wanted(const MipBnbContext *ctx, int depth, int cand_count, int level) {
  const int s = ctx->settings.strong_branch_level;
  const int used = ctx->tree.pool.used;
  const bool eligible =
      depth < level * s ||
      (cand_count <= 4 && ctx->outcome.mip_status != 3 && ctx->incumbent.usecutoffobj == 0) ||
      (used > 100000 && used / (ctx->tree.open_count + 1) > 50 && level <= 1 && depth < 3 * s);
  if (!eligible || s <= 0) return 0;
  if (ctx->lpdata.has_nonlinear && !ctx->lpdata.convex) return 0;
  const int lps = ctx->stats.lp_count, branches = ctx->stats.branch_count;
  const bool busy =
      ctx->lpdata.col_count > 2 * ctx->ipdata.int_col_count &&
      ((depth > s / 2 && 2 * branches < lps) || (depth > s / 3 + 1 && 3 * branches < lps));
  return busy ? 0 : 1;
}

int node_strong_branching_budget(const MipBnbContext *ctx, int depth, bool top, int mode,
                                 int level) {
  const bool light = ctx->settings.light_submip();
  if (mode == 2) return light || node_sb_quota_share(ctx) >= 1 ? 0 : 4;
  if (top && (!light || ctx->incumbent.usecutoffobj > 1)) return 50;
  const int s = ctx->settings.strong_branch_level;
  const int64_t ints = ctx->ipdata.int_col_count, m = ctx->lpdata.row_count;
  const int64_t n = ctx->lpdata.col_count;
  int e =
      depth < 10 * level && (ints + m) / 100 > 10 * level && (4 * m < n || (m < 500 && n < 10000))
          ? 50
          : 12;
  if (5 * ints < n && level * s <= 2 * depth) e /= 2;
  if (3 * ctx->stats.branch_count < ctx->stats.lp_count &&
      (ctx->tree.open_count > 1000 || depth >= 5))
    e /= 2;
  if (3 * s < depth) e = std::min(e, 4);
  return e;
}

int node_create_children(MipBnbContext *ctx, int node, int cnt0, int column, double floor,
                         double frac, const SbOutcome *outcome, int *linked_out) {
  int linked = 0;
  if (node_create_var_children(ctx, node, cnt0, column, floor, frac, outcome, &linked)) return 2001;
  if (linked_out) *linked_out = linked;
  if (!is_top_node(ctx, node)) ctx->tree.pool.nodes[node].basis_slot = -1;
  return 0;
}

namespace {

// The split of `node` on column j at the value v beyond the int range: x <= f and x >= f + 1 for
// f = floor(v), bounds of the relaxation alone. A value at a bound within the relaxation's
// tolerance (7529480200.000001 over x <= 7529480200) splits below that bound, as the int split
// values do; at f itself the down child repeated the node. Returns 0 or 2001.
int split_beyond_int_range(MipBnbContext *ctx, int node, int j, double v) {
  const double lower = ctx->model->lower[j], upper = ctx->model->upper[j];
  const double f = std::max(std::min(std::floor(v), upper - 1), lower);
  BranchingCall call;
  call.node = node;
  call.frac_count = 1;
  call.column = j;
  call.floor = f;
  call.frac = std::clamp(v - f, 1e-5, 1 - 1e-5);
  return branching_run(ctx, BranchingId::kColumnSplit, MipCallPlace::kBranching, call);
}

}  // namespace

int node_select_branching(MipBnbContext *ctx, int node, const int *candidates, int cand_count,
                          int *reprocess, int *infeasible) {
  *reprocess = *infeasible = 0;
  ctx->branch.sb_log.clear();
  const bool blocks = ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0 &&
                      ctx->blocks.cur_block < static_cast<int>(ctx->blocks.block_best_bound.size());
  ctx->tree.pool.ref_bound =
      blocks ? ctx->blocks.block_best_bound[ctx->blocks.cur_block] : ctx->bounds.best_bound;
  const BnbNode &n = ctx->tree.pool.nodes[node];
  const int depth = n.depth;
  const double *x = ctx->relax.snapshot.x.data();
  const double z = ctx->relax.snapshot.obj;
  // Taken once per decision: the level halves the children's average effort when it rejects it.
  const int level = node_strong_branching_level(ctx, depth);
  const int sb = node_strong_branching_wanted(ctx, depth, cand_count, level);
  std::vector<int> cols, floors;
  std::vector<double> fracs;
  int cnt = filter_candidates(ctx, candidates, cand_count, x, sb, &cols, &floors, &fracs);
  if (cnt == 0) {
    const int wide = candidate_beyond_int_range(ctx, candidates, cand_count, x);
    if (wide >= 0) return split_beyond_int_range(ctx, node, wide, x[wide]);
    *reprocess = 1;
    return 0;
  }
  node_pack_row_stats(ctx, cnt, cols.data(), fracs.data());
  const int cnt0 = cnt;
  std::vector<int> saved;
  // The node's reduced costs serve strong branching and the node's children (BnbBranchState).
  RcRecord rc;
  if (read_node_reduced_costs(ctx, &ctx->branch.saved_redcost, &rc)) return 2001;
  ctx->branch.saved_redcost_obj = rc.bound;
  ctx->branch.saved_redcost_valid = rc.valid;
  bandb_note_saved_relaxation(ctx);
  build_rc_list(ctx, node, rc);
  int keep = 1, M = 0;
  try {
    saved.assign(cols.begin(), cols.begin() + cnt);
  } catch (const std::bad_alloc &) {
    return 2001;
  }
  if (!blocks) {
    if (int e = tighten_before_group(ctx, node, sb, &cnt, &cols, &fracs, &floors, rc, &keep, &M,
                                     reprocess, infeasible))
      return e;
    if (*reprocess || *infeasible) return 0;
  }
  int k = node_select_candidate_group(ctx, cnt, cols.data(), fracs.data(), floors.data());
  if (sb && k < cnt && k <= 5 && cnt <= 10) k = cnt;
  if (k == 0) {
    *reprocess = 1;
    return 0;
  }
  int off = cnt - k;
  int best = cnt - 1;
  StrongPick pick;
  bool sb_moved = false;
  // At the branch limit the search ends after this node: nothing is gained by judging its
  // candidates, and a node sent back to be solved again would count one branch too many.
  const bool last =
      ctx->settings.branch_limit >= 0 && ctx->stats.branch_count >= ctx->settings.branch_limit;
  if (k > 1 && !blocks && !ctx->lpdata.has_nonlinear && !last) {
    if (const int e =
            run_strong_branching(ctx, node, k, cols.data() + off, fracs.data() + off,
                                 floors.data() + off, sb, level, cand_count, rc, keep, &pick))
      return e;
    if (pick.reprocess) {
      *reprocess = 1;
      return 0;
    }
    if (pick.open < k) {
      cnt = cnt - k + pick.open;
      k = pick.open;
      off = cnt - k;
      best = cnt - 1;
      sb_moved = true;
    }
  }
  // Candidates went because the node's bounds moved: its point may no longer be the node's.
  if ((sb_moved || M > 0) && cnt < cnt0 &&
      ((pick.best < 0 && (sb_moved || distance_outside(ctx, saved, x) >= 0.01)) ||
       2 * cnt <= cnt0 || (pick.best >= 0 && range_of(ctx, cols[off + pick.best]) > 1))) {
    *reprocess = 1;
    return 0;
  }
  // The rule whose pick the node is branched on, if any.
  bool picked = false;
  BranchingId chooser = pick.chooser;
  if (pick.best >= 0) {
    best = off + pick.best;
    picked = true;
  } else if (k > 1) {
    BranchingCall by_pscost;
    by_pscost.cand_count = k;
    by_pscost.cand_cols = cols.data() + off;
    by_pscost.cand_fracs = fracs.data() + off;
    by_pscost.cand_floors = floors.data() + off;
    by_pscost.objective = z;
    by_pscost.depth = depth;
    best = off + branching_run(ctx, BranchingId::kPseudoCostPick, MipCallPlace::kBranching,
                               by_pscost, x, z);
    const MipSolution *mip = ctx->model ? ctx->model->mip_solution : nullptr;
    if (ctx->settings.branchrule != 2 && ctx->outcome.mip_status == 3 && mip && mip->x &&
        pick_again(ctx, cols[best], fracs[best], z)) {
      by_pscost.reference = mip->x;
      best = off + branching_run(ctx, BranchingId::kPseudoCostPick, MipCallPlace::kBranching,
                                 by_pscost, x, z);
    }
    picked = true;
    chooser = BranchingId::kPseudoCostPick;
  }
  if (!ctx->branch.sb_log.empty() && (ctx->settings.cut_level_tree & kCutLevelObjective) &&
      (ctx->settings.prelevel_tree & kObjectiveBranchingBit)) {
    int err = 0;
    const int added = node_objective_branching(ctx, ctx->branch.sb_log, cols[best], z, depth, &err);
    if (err) return err;
    if (added) {
      ++ctx->stats.objective_branchings;
      *reprocess = 1;
      return bandb_grow_work_arrays(ctx);
    }
  }
  const SbOutcome *outcome =
      pick.outcome.down_done || pick.outcome.up_done ? &pick.outcome : nullptr;
  BranchStepCall step;
  step.node = node;
  step.cand_count = cnt;
  step.cand_cols = cols.data();
  step.x = x;
  for (int p = 0; p < cnt; ++p)
    step.frac_sum += std::min(std::fabs(fracs[p]), 1 - std::fabs(fracs[p]));
  step.frac_count = cnt;
  step.column = cols[best];
  step.floor = floors[best];
  step.frac = fracs[best];
  step.objective = z;
  step.outcome = outcome;
  step.rc_list = ctx->branch.rc_list.values.empty() ? nullptr : &ctx->branch.rc_list;
  const int e = node_branching_step(ctx, &step);
  *reprocess = step.reprocess;
  if (e == 0 && !step.reprocess && picked) branching_used(ctx, chooser, 1);
  return e;
}

int branch_decision_run(const MipView &view, BranchingCall &call) {
  const int rc = node_select_branching(view.records, call.node, call.candidates, call.cand_count,
                                       &call.reprocess, &call.infeasible);
  if (rc == 0 && !call.reprocess && !call.infeasible) call.found = call.used = 1;
  return rc;
}

int branch_column_split_run(const MipView &view, BranchingCall &call) {
  const int rc = node_create_children(view.records, call.node, call.frac_count, call.column,
                                      call.floor, call.frac, call.outcome, &call.linked);
  if (rc == 0) call.found = call.used = 1;
  return rc;
}
