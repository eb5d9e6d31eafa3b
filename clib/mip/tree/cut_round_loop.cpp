// The cut round loop (see cut_round_loop.h).
#include "mip/tree/cut_round_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/analysis/residual_rhs.h"
#include "mip/context/bnb_context.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/cut_work_buffer.h"
#include "mip/context/gap_test.h"
#include "mip/context/progress_log.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/bound_candidates.h"
#include "mip/cuts/one_binary_cuts.h"
#include "mip/cuts/pool_cleanup.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/separator_family.h"
#include "mip/cuts/tableau_cuts.h"
#include "mip/cuts/variable_bounds.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/nodes/node_bases.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/propagation/propagator_family.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/tree_search_support.h"
#include "mipdata/bbipdata.h"
#include "model/cut_pool.h"
#include "model/log_callbacks.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "simplex/simplex_work.h"

namespace {

constexpr int kCutBitCardinality = 0x2000;
constexpr double kStartSepTol = 0.25;
constexpr double kStartAggTol = 0.00055625;
constexpr double kMaxSepTol = 0.1;
constexpr int kTableauEvery = 20;
constexpr int kViolatedLengthLimit = 100;
constexpr int kSlackDropEvery = 5;
constexpr int kCardinalityPasses = 3;
// A tableau pass that reads the tableau while the pool is too dense for the density gate (a
// round without a time budget at the root) pays when it closes at least this share of the gap
// to the target for each model's worth of entries its cuts add. Measured over the public files:
// the passes of misc06, fixnet6, qiu and rentacar mostly close 2e-3 to 7e-2 of it per model's
// worth, those of misc07 (cuts over 85 % of the columns) mostly 2e-4 to 2e-3.
constexpr double kUngatedGainPerEntries = 2e-3;
// A root round whose several dispatcher cuts move the bound by less than this share of the gap
// to the target (of |objective| + 1 without one) still gives the tableau cuts their second
// chance. Measured over 32 public files (share of the root gap closed, mean 0.479 -> 0.482,
// median 0.376 -> 0.419): mod011 0.33 -> 0.46, blend2 0.15 -> 0.21, harp2 0.42 -> 0.45, arki001
// 0.37 -> 0.31. A share of 1e-2 and more lost more than it gained (mod008 0.80 -> 0.45, air04,
// lseu): tableau cuts after useful rounds took the room of the separators' better cuts.
constexpr double kWeakRoundShare = 1e-3;
constexpr const char *kPoolEmptySlack =
    "\n WARNING: The cut pool is empty, deleting cuts with slack num=%u ";
constexpr const char *kPoolEmpty =
    "\n WARNING: The cut pool is empty, try and increase ZK_DPARAM_MIP_ADDCUTPER";
constexpr const char *kCutTimeOut = "\n WARNING: The time limit for adding cuts have run out \n";

bool solved(int s) {
  return s == kRelaxOptimal || s == kRelaxBasicOptimal;
}

// What a round's separation and re-solves took so far.
struct RoundCost {
  double separation_seconds = 0, resolve_seconds = 0, iterations = 0;
  bool rebuilt = false;
  int resolves = 0, first_resolve_cuts = 0;
  bool past_gate = false;
};

// The tableau pass of the round that ran past the density gate, judged after the round's
// re-solve: the relaxation objective its cuts were made at and the entries they hold.
struct UngatedPass {
  bool open = false;
  double objective = 0;
  long long entries = 0;
};

// The loop's state for one call.
struct Loop {
  MipBnbContext *ctx;
  CutRoundLoop *in;
  double sep_tol = kStartSepTol, agg_tol = kStartAggTol;
  int free_passes = 0, nonimp = 0, level = 0, tableau_passes = 0, last_tableau_pass = 0;
  int rounds_with_cuts = 0, round_no = 0, below_ref = 0, same_obj = 0, card_passes = 0;
  int single_rounds = 0, retry = 0, dispatch_count = 0, dispatch_seen = 0, card_live = 1;
  int implied_done = 0, start_pass = 0, undone_status = 0, max_passes = 0;
  double ref_bound = 0, start_gap = 1, gap_now = 1;
  long long row_nnz = 0;
  bool reactivated = false;  // the round re-activated pool cuts or added implied-bound cuts
  bool last_added = true;    // the previous round added cuts
  RoundCost cost = {};       // of the current round
  UngatedPass ungated = {};
  // Ungated tableau passes in a row that did not pay; at max_nonimp of them the density gate
  // holds for the rest of the call whatever the round's time budget.
  int unpaid_passes = 0;
  bool gate_kept = false;
  int rc = 0;
};

double elapsed(PackedTimeStamp since) {
  return tstamp_seconds(tstamp_now()) - tstamp_seconds(since);
}

// The cut time limit (the context's, negative none) has run out since the caller's start.
bool cut_time_is_up(const Loop &l) {
  const double limit = l.ctx->settings.cut_time_limit;
  return limit > -1 && elapsed(l.in->start_time) >= limit;
}

void log_line(MipBnbContext *ctx, const char *text) {
  if (ctx->model->log_cb) model_forward_log_line(ctx->model, text);
}

bool may_log(const Loop &l) {
  const MipBnbContext *ctx = l.ctx;
  return ctx->settings.print_level > 1 && ctx->settings.is_submip == 0 && ctx->model->log_cb &&
         l.in->in_tree == 0 && l.in->log_on;
}

int pool_count(MipBnbContext *ctx) {
  int count = 0;
  cutpool_get_status(ctx->model, &count, nullptr);
  return count;
}

double relaxation_objective(const MipBnbContext *ctx) {
  return ctx->relax.snapshot.obj;
}

// Whether every integer column of the relaxation point is whole and within its bounds.
bool point_integral(const MipBnbContext *ctx) {
  return bbipdata_is_integral(&ctx->ipdata, ctx->relax.snapshot.x.data(), ctx->settings.inttol,
                              ctx->settings.rel_int_tol, nullptr);
}

void clear_disagg_marks(MipBnbContext *ctx) {
  std::vector<int> &flags = ctx->lpdata.col_flags;
  for (int j = 0; j < ctx->lpdata.col_count && j < static_cast<int>(flags.size()); ++j)
    flags[j] &= ~kColOneBinaryUsed;
}

void count_pass(Loop *l) {
  if (l->ctx->cuts.cut_node_depth == 0) l->ctx->cuts.cut_rounds += 1;
}

int gap_test(Loop *l) {
  double aopt = 0;
  const int r = bandb_gap_test(l->ctx, &l->gap_now, &aopt);
  if (l->gap_now >= 1e30) l->gap_now = 1;
  return r;
}

long long pool_nonzeros(MipBnbContext *ctx) {
  long long nnz = 0;
  for (int i = 0, n = pool_count(ctx); i < n; ++i) {
    int len = 0;
    cutpool_get_cut(ctx->model, i, nullptr, nullptr, nullptr, &len, nullptr, nullptr, nullptr);
    nnz += len;
  }
  return nnz;
}

// Re-activates the inactive pool cuts violated at the point; true when it found any.
bool reactivate_pool_cuts(Loop *l) {
  MipBnbContext *ctx = l->ctx;
  if (ctx->blocks.block_count != 0 && ctx->blocks.cur_block >= 0) return false;
  const int limit = ctx->lpdata.row_count + ctx->lpdata.col_count;
  std::vector<int> list(limit + 1);
  int count = 0;
  cutpool_find_violated_cuts(ctx->model, ctx->relax.snapshot.x.data(), ctx->model->lower,
                             ctx->model->upper, ctx->cuts.cut_node_depth, list.data(), &count,
                             limit, l->sep_tol / 10, kViolatedLengthLimit);
  if (count == 0) return false;
  l->rc = cutpool_activate_cuts(ctx->model, count, list.data());
  l->in->reactivated += count;
  return true;
}

TableauCutsCall tableau_call(Loop *l, TableauCutRecord *scratch) {
  TableauCutsCall c;
  c.ws = l->in->ws;
  c.pool_limit = pool_count(l->ctx) + l->in->counts.room - l->in->counts.reserve;
  c.pool_count_start = pool_count(l->ctx);
  c.cut_count = &l->in->counts.round_cuts;
  c.buffer = l->in->work;
  c.min_violation = l->sep_tol;
  c.stats = l->in->stats;
  c.level_bits = l->in->cut_level;
  c.scratch = scratch;
  // The pool-density gate belongs to the short rounds that run under a time budget; rounds
  // without one (a second outer round at the root, the tree) read the tableau whatever the
  // counted cuts weigh, until such passes stop paying for their entries.
  c.round_mode = l->gate_kept ? 0 : l->in->time_budget;
  return c;
}

bool tableau_allowed(const Loop &l) {
  const CutRoundLoop *in = l.in;
  return in->counts.room - in->counts.reserve >= 1 && in->tableau_ok &&
         (in->cut_level & kCutBitTableau) &&
         (in->tableau_pass_limit < 0 || l.tableau_passes < in->tableau_pass_limit);
}

// The entries of the pool's last `count` cuts.
long long last_cut_entries(MipBnbContext *ctx, int count) {
  long long entries = 0;
  const int pool = pool_count(ctx);
  for (int i = std::max(0, pool - count); i < pool; ++i) {
    int len = 0;
    cutpool_get_cut(ctx->model, i, nullptr, nullptr, nullptr, &len, nullptr, nullptr, nullptr);
    entries += len;
  }
  return entries;
}

// One try of the tableau cuts; false when an error or an infeasible node ends the loop. A try
// that runs past the density gate and adds cuts is kept for judging after the re-solve.
bool tableau_try(Loop *l, bool *infeasible) {
  TableauCutRecord scratch;
  TableauCutsCall call = tableau_call(l, &scratch);
  const bool ungated = call.round_mode < 0 && divbandb_tableau_pool_too_dense(l->ctx);
  l->cost.past_gate = l->cost.past_gate || ungated;
  const int cuts_before = l->in->counts.round_cuts;
  l->last_tableau_pass = l->in->pass;
  l->tableau_passes += 1;
  SeparatorCall tableau;
  tableau.tableau = &call;
  tableau.round_cuts = call.cut_count;
  l->rc = separator_run(l->ctx, SeparatorId::kTableau, divbandb_cut_round_place(l->ctx), tableau,
                        l->ctx->relax.snapshot.x.data(), relaxation_objective(l->ctx));
  *infeasible = call.result < 0;
  const int added = l->in->counts.round_cuts - cuts_before;
  if (ungated && added > 0) {
    l->ungated.open = true;
    l->ungated.objective = relaxation_objective(l->ctx);
    l->ungated.entries += last_cut_entries(l->ctx, added);
  }
  return l->rc == 0 && !*infeasible;
}

// The gain of the relaxation objective since `before` (positive when the bound moved) and the
// gap it is measured against: that to the target, |before| + 1 without one.
struct BoundGain {
  double gain = 0, gap = 1;
};

BoundGain gain_since(const MipBnbContext *ctx, double before) {
  const double sgn = ctx->lpdata.obj_sign;
  const bool target = ctx->outcome.mip_status == 3 || ctx->incumbent.usecutoffobj > 0;
  BoundGain g;
  g.gain = (relaxation_objective(ctx) - before) * sgn;
  g.gap = target ? std::fabs(ctx->incumbent.incumbent_obj * sgn - before) : std::fabs(before) + 1;
  return g;
}

// After the re-solve of a round with an ungated tableau pass: the pass pays when its bound gain
// is at least kUngatedGainPerEntries times the gap to the target (|objective| + 1 without one)
// times its entries over the model's at set-up (those the gate weighs the pool against). After
// max_nonimp passes in a row that do not pay (at least one), the gate is kept for the rest of
// the call.
void judge_ungated_pass(Loop *l) {
  UngatedPass &u = l->ungated;
  if (!u.open) return;
  MipBnbContext *ctx = l->ctx;
  const BoundGain g = gain_since(ctx, u.objective);
  const double model_entries = static_cast<double>(ctx->structure.row_matrix_nnz);
  const double share = model_entries > 0 ? static_cast<double>(u.entries) / model_entries : 0;
  if (g.gain >= kUngatedGainPerEntries * g.gap * share)
    l->unpaid_passes = 0;
  else if (++l->unpaid_passes >= std::max(1, l->in->max_nonimp))
    l->gate_kept = true;
  u = UngatedPass{};
}

void count_rule(Loop *l, bool *deep_tried) {
  const int cuts = l->in->counts.round_cuts;
  if (cuts == 1 && l->single_rounds < 4) {
    l->single_rounds += 1;
    return;
  }
  *deep_tried = true;
  if (cuts > 0) l->single_rounds += 1;
}

SeparationCall dispatcher_call(Loop *l, int *err) {
  CutRoundLoop *in = l->in;
  SeparationCall c;
  c.ctx = l->ctx;
  c.ws = in->ws;
  c.scratch = in->scratch;
  c.work = in->work;
  c.stats = in->stats;
  c.x = l->ctx->relax.snapshot.x.data();
  c.bound_cands = in->bound_cands;
  c.round_cuts = &in->counts.round_cuts;
  c.reserved_cuts = &in->counts.reserved_cuts;
  c.room = &in->counts.room;
  c.reserve = &in->counts.reserve;
  c.resumed = in->resumed;
  c.cut_level = in->cut_level;
  c.agg_limit = in->agg_limit;
  c.sep_tol = l->sep_tol;
  c.agg_tol = l->agg_tol;
  c.dispatch_count = &l->dispatch_count;
  c.retry = l->retry;
  c.err = err;
  c.min_tol = in->min_tol;
  c.dispatch_flag = in->dispatch_flag;
  c.pass_no = in->pass - l->start_pass - l->free_passes;
  c.no_time_budget = in->time_budget == -1;
  c.cut_start = in->start_time;
  c.cut_time_limit = l->ctx->settings.cut_time_limit;
  return c;
}

bool linear(const MipBnbContext *ctx) {
  return ctx->lpdata.has_nonlinear == 0;
}

// The second chance: the tableau cuts once more, then the cardinality cuts; nothing once the
// cut time has run out.
bool second_chance(Loop *l, bool *deep_tried, bool *infeasible) {
  MipBnbContext *ctx = l->ctx;
  CutRoundLoop *in = l->in;
  if (cut_time_is_up(*l)) return true;
  if (advanced_basis_is_factored(ctx->model) == 1 && tableau_allowed(*l) &&
      !tableau_try(l, infeasible))
    return false;
  if (ctx->settings.is_submip == 0 && (in->cut_level & kCutBitCardinality) && in->in_tree == 0 &&
      in->counts.room - in->counts.reserve >= 1 && in->counts.round_cuts == 0 && in->tableau_ok &&
      linear(ctx) && l->card_passes < kCardinalityPasses && l->card_live) {
    l->card_passes += 1;
    SeparatorCall cardinality;
    cardinality.room = in->counts.room;
    cardinality.tol = l->sep_tol;
    const int rc =
        separator_run(ctx, SeparatorId::kCardinality, divbandb_cut_round_place(ctx), cardinality,
                      ctx->relax.snapshot.x.data(), relaxation_objective(ctx));
    const int found = cardinality.count;
    if (rc > 0) {
      l->rc = rc;
      return false;
    }
    in->stats->cardinality_cuts += found;
    in->counts.round_cuts += found;
    if (found == 0) l->card_live = 0;
  }
  count_rule(l, deep_tried);
  return true;
}

// Whether a round's cuts are re-solved before its second chance: never, always (its one cut), or
// when they moved the bound little.
enum class AtOnce { kNo, kOneCut, kIfWeak };

// The mid-round check: a round whose dispatcher found exactly one cut, without tableau cuts in
// the round, is re-solved at once so that the second chance reads the new point, while the
// basis is factored and the counted cuts stay short (100 entries on average) and few (4 / 3 of
// the model's entries times the pool factor).
bool resolve_at_once(const Loop &l) {
  const MipBnbContext *ctx = l.ctx;
  const CutRoundLoop *in = l.in;
  const double counted_nnz = static_cast<double>(ctx->cuts.counted_cut_nnz);
  return in->counts.round_cuts == 1 && linear(ctx) && (in->cut_level & kCutBitTableau) &&
         advanced_basis_is_factored(ctx->model) == 1 &&
         100.0 * ctx->cuts.counted_cuts >= counted_nnz &&
         counted_nnz <= 4.0 / 3.0 * ctx->structure.row_matrix_nnz * ctx->settings.add_cut_per;
}

// Whether the dispatcher's several cuts of a root round without tableau cuts are re-solved at
// once, so that the tableau cuts still get their second chance at the new point when those cuts
// moved the bound little: weak cuts of the separators would otherwise take the round from the
// tableau cuts.
bool weak_check_due(const Loop &l) {
  const MipBnbContext *ctx = l.ctx;
  const CutRoundLoop *in = l.in;
  return in->in_tree == 0 && in->counts.round_cuts > 1 && in->bound_cands->bound_count == 0 &&
         linear(ctx) && advanced_basis_is_factored(ctx->model) == 1 && tableau_allowed(l) &&
         !cut_time_is_up(l);
}

// The bound moved by less than kWeakRoundShare of the gap since `before`.
bool moved_little(const Loop &l, double before) {
  const BoundGain g = gain_since(l.ctx, before);
  return g.gain < kWeakRoundShare * g.gap;
}

// The separation of one round; false when the loop leaves (an error, or a settled node).
// *at_once says whether the round's cuts are re-solved before the second chance.
bool separate(Loop *l, bool *deep_tried, bool *infeasible, AtOnce *at_once) {
  MipBnbContext *ctx = l->ctx;
  CutRoundLoop *in = l->in;
  const int level_now = l->level;
  const bool factored = linear(ctx) && advanced_basis_is_factored(ctx->model) == 1;
  const int pass_index = in->pass - l->start_pass - l->free_passes;
  bool try_tableau = false;
  if (factored && level_now == 0)
    try_tableau = in->pass > l->start_pass && in->pass - l->last_tableau_pass >= kTableauEvery &&
                  pass_index % kTableauEvery == 0;
  else if (factored)
    try_tableau = true;
  bool tableau_done = false, run_dispatcher = true;
  // The separators read the solution's row values while cuts are added; the rows of every cut
  // the round may add are made first, so that no addition moves those arrays.
  if (model_reserve_lpsolution_rows(ctx->model, pool_count(ctx) + std::max(in->counts.room, 0)) !=
      0) {
    l->rc = ZKERR_OUT_OF_MEMORY;
    return false;
  }
  if (try_tableau && tableau_allowed(*l)) {
    if (!tableau_try(l, infeasible)) return false;
    tableau_done = true;
    count_rule(l, deep_tried);
    const int cuts = in->counts.round_cuts;
    if (cuts > 2 || (cuts > 0 && level_now < 2) || cut_time_is_up(*l)) run_dispatcher = false;
  }
  if (run_dispatcher) {
    int err = 0;
    divbandb_separate(dispatcher_call(l, &err));
    if (err != 0) {
      l->rc = err;
      return false;
    }
    if (in->counts.round_cuts == 0 && linear(ctx) && !tableau_done)
      return second_chance(l, deep_tried, infeasible);
    if (!tableau_done)
      *at_once = resolve_at_once(*l)  ? AtOnce::kOneCut
                 : weak_check_due(*l) ? AtOnce::kIfWeak
                                      : AtOnce::kNo;
  }
  return true;
}

// The bound candidates of the round; false when they settle the node as infeasible.
bool apply_bound_candidates(Loop *l) {
  MipBnbContext *ctx = l->ctx;
  CutRoundLoop *in = l->in;
  const int count = in->bound_cands->bound_count;
  if (count == 0) return true;
  in->bound_changes += count;
  std::vector<int> probe(ctx->lpdata.col_count + 1);
  // A change the working model refused leaves that bound as it was: the node is not infeasible.
  if (divbandb_apply_bound_candidates(ctx, in->bound_cands, in->ws->row_rhs, probe.data()) == -1)
    return false;
  if (in->in_tree == 0) {
    int error = 0;
    const int fixed =
        propagator_run_mode(ctx, PropagatorId::kNodeFixing, MipCallPlace::kRootCutRound, 1, &error);
    if (fixed < 0) return false;
    if (fixed > 0) divbandb_residual_rhs(ctx, in->ws->row_rhs, in->ws->lower, in->ws->upper);
  }
  return true;
}

void settle_infeasible(Loop *l) {
  l->in->stop = 1;
  l->in->lp_status = kRelaxInfeasible;
}

int drop_slack(Loop *l, double threshold, int min_length) {
  MipBnbContext *ctx = l->ctx;
  CutRoundLoop *in = l->in;
  const int keep = std::max(pool_count(ctx) / 40, 10);
  return divbandb_drop_slack_cuts(ctx, &in->counts.active_cuts, ctx->relax.snapshot.x.data(),
                                  threshold, keep, in->count_drops ? &in->dropped_cuts : nullptr,
                                  min_length);
}

void pool_empty_warning(Loop *l, int dropped) {
  MipBnbContext *ctx = l->ctx;
  if (ctx->settings.print_level <= 1 || ctx->settings.is_submip || !ctx->model->log_cb) return;
  char text[128];
  std::snprintf(text, sizeof text, kPoolEmptySlack, static_cast<unsigned>(dropped));
  log_line(ctx, text);
}

enum class RoomOutcome { kGoOn, kLeave, kEndRound };

// The room for cuts at the top of a round.
RoomOutcome room_for_cuts(Loop *l) {
  MipBnbContext *ctx = l->ctx;
  CutRoundLoop *in = l->in;
  int &room = in->counts.room;
  const int reserve = std::max(0, in->counts.reserve);
  if (room - reserve >= 1 || l->reactivated) return RoomOutcome::kGoOn;
  if (in->in_tree) return room != 0 ? RoomOutcome::kGoOn : RoomOutcome::kLeave;
  if (in->room_at_start > 0 && (reserve == 0 || !l->last_added)) {
    divbandb_restore_cut_room(ctx, &room, in->room_at_start, in->pool_at_start);
    if (room - reserve >= 1) return RoomOutcome::kGoOn;
  }
  bool last_resort = false;
  if (reserve != 0 && l->last_added) {
    last_resort = room == 0;
  } else {
    if (in->time_budget >= 0) return RoomOutcome::kLeave;
    const int dropped = drop_slack(l, 1000 * ctx->cuts.bound_round_tol, 3);
    if (dropped > 0) {
      pool_empty_warning(l, dropped);
      in->cut_level &= ~kCutBitTableau;
      room += dropped;
    }
    last_resort = room == 0;
  }
  if (!last_resort) return RoomOutcome::kGoOn;
  if (in->time_budget >= 0) return RoomOutcome::kLeave;
  const int dropped = drop_slack(l, ctx->cuts.bound_round_tol, 3);
  if (dropped == 0) return RoomOutcome::kLeave;
  pool_empty_warning(l, dropped);
  room += dropped;
  return RoomOutcome::kEndRound;
}

// The undo of a round whose relaxation could not be solved; the loop then leaves.
void undo_round(Loop *l, int status, int cuts) {
  MipBnbContext *ctx = l->ctx;
  if (status == 2023) l->undone_status = 2;
  if (status == 2017) l->undone_status = 1;
  divbandb_delete_last_cuts(ctx, cuts);
  if (solved(divbandb_solve_cut_relaxation(ctx, l->in->in_tree)))
    bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 1, nullptr);
  l->max_passes = l->in->pass - l->free_passes;
}

// After a re-solve that did not solve: settles the node or undoes the round. The loop leaves.
void unsolved(Loop *l, int status, int cuts) {
  CutRoundLoop *in = l->in;
  const bool settle = status == kRelaxCutOff || (status == kRelaxInfeasible && linear(l->ctx)) ||
                      cuts == 0 || in->in_tree;
  if (settle) {
    // The round's cuts stay in the pool as active rows: they count as the solved rounds' do.
    in->counts.active_cuts += cuts;
    in->counts.room -= cuts;
    in->stop = 1;
    in->lp_status = status;
    return;
  }
  undo_round(l, status, cuts);
}

// A relaxation point with more fractional columns than the enumeration takes is rounded in its
// place. Returns 0 or the incumbent update's error.
int round_wide_point(MipBnbContext *ctx, MipCallPlace place) {
  BbIpData &ip = ctx->ipdata;
  const RelaxationSnapshot &snap = ctx->relax.snapshot;
  if (static_cast<int>(ip.int_fractional_list.size()) < ip.int_col_count ||
      static_cast<int>(snap.x.size()) < ctx->lpdata.col_count ||
      !heuristic_wanted(ctx, HeuristicId::kRounding, place))
    return 0;
  int fixed_fractional = 0;
  const int fractional =
      bbipdata_collect_fractional(&ip, snap.x.data(), ip.int_fractional_list.data(), nullptr,
                                  &fixed_fractional, ctx->settings.inttol, ctx->settings.rel_int_tol);
  if (fractional < kEnumerationFractionalLimit) return 0;
  HeuristicCall call;
  call.num_candidates = fractional;
  call.max_hard = kRoundingEffortNodes;
  return heuristic_run(ctx, HeuristicId::kRounding, place, call);
}

// The heuristic step of a round; false when its error ends the loop.
bool heuristic_step(Loop *l) {
  MipBnbContext *ctx = l->ctx;
  CutRoundLoop *in = l->in;
  const bool sixth = l->round_no % 6 == 0;
  const int mode = ctx->settings.enum_heu_mode;
  bool enumerate = in->in_tree ? (mode == 2 || mode == 4) : (!sixth && mode >= 1);
  if (sixth && in->in_tree == 0 && in->heu_level > 0 && ctx->lpdata.nonlinear_rows == 0) {
    HeuristicCall shift;
    l->rc = heuristic_run(ctx, HeuristicId::kShift, MipCallPlace::kRootCutRound, shift);
  }
  l->round_no += 1;
  if (l->rc != 0) return false;
  if (!enumerate) return true;
  const MipCallPlace place = in->in_tree ? MipCallPlace::kNodeCutRound : MipCallPlace::kRootCutRound;
  HeuristicCall call;
  call.mode = in->in_tree ? 0 : 1;
  call.arg = 1;
  l->rc = heuristic_run(ctx, HeuristicId::kFractionalEnumeration, place, call);
  // The enumeration's exclusion cuts are active rows of the relaxation it solved again under them.
  in->counts.active_cuts += call.result;
  in->counts.room -= call.result;
  if (l->rc != 0) return false;
  l->rc = round_wide_point(ctx, place);
  return l->rc == 0;
}

enum class Progress { kGoOn, kLeave, kLeaveCounted };

// The stop test of a stalled or weak round.
Progress stop_test(Loop *l) {
  const int limit = std::min(l->in->max_nonimp, 3);
  if (l->level > limit || (!linear(l->ctx) && l->nonimp > l->in->max_nonimp))
    return Progress::kLeaveCounted;
  if (!(l->nonimp < l->in->max_nonimp - 1 && l->in->counts.round_cuts >= 10)) l->level += 1;
  return Progress::kGoOn;
}

void lower_tolerance(Loop *l) {
  l->sep_tol = std::max(l->sep_tol / 10, l->in->min_tol);
  l->agg_tol = 10 * l->ctx->cuts.cut_small_tol;
}

// A node the tolerance ends (its relaxation value v, minimising sense, is below the cutoff) may
// hold a point better than the incumbent by less than the tolerance: the best bound stays at v
// so that it never passes such a point.
void keep_bound_of_node_ended_by_tolerance(MipBnbContext *ctx, double v) {
  if (v <= ctx->incumbent.incumbent_obj) bandb_hold_best_bound(ctx, v);
}

// The progress rules of a round that added cuts.
Progress progress_rules(Loop *l, bool deep_tried) {
  MipBnbContext *ctx = l->ctx;
  CutRoundLoop *in = l->in;
  const int cuts = in->counts.round_cuts;
  const double obj = relaxation_objective(ctx), sgn = ctx->lpdata.obj_sign;
  const double d = std::fabs(obj - l->ref_bound), s = std::fabs(l->ref_bound) + 1;
  const double g = l->gap_now / 10, tol_a = ctx->settings.add_cut_obj_tol;
  const int rows = ctx->lpdata.row_count, n = ctx->lpdata.col_count;
  const long long pool_nnz = in->counts.pool_nnz;
  const int pool = pool_count(ctx);
  const bool pool_dense =
      deep_tried && pool_nnz > static_cast<long long>(std::min(rows / 10, 50)) * pool &&
      ((pool_nnz > l->row_nnz / 2 && cuts < 5 && (in->pass - l->free_passes > 10 || cuts < 3)) ||
       (pool_nnz > l->row_nnz + 10LL * n && cuts < 10));
  const bool has_incumbent = ctx->outcome.mip_status == 3;
  const bool target_applies = has_incumbent || ctx->incumbent.usecutoffobj > 0;
  // The target in the model's sense, as obj: the cutoff (internal, minimising) turned back. Left
  // in the internal sense without an incumbent, a maximisation's open cutoff of 1e30 became a
  // target every node reached, and the tree pass ended nodes better than anything found.
  const double target = ctx->incumbent.incumbent_obj * sgn;
  if (bandb_user_tolerance_met(ctx) ||
      (in->in_tree && target_applies && obj * sgn > bandb_prune_threshold(ctx))) {
    keep_bound_of_node_ended_by_tolerance(ctx, obj * sgn);
    in->stop = 2;
    return Progress::kLeave;
  }
  const double dt = std::fabs(obj - target), st = std::fabs(target) + 1;
  if (target_applies && dt <= std::min(l->start_gap / 10, 1e-4) * st &&
      d < std::min(l->start_gap / 10, 1e-5) * s)
    return Progress::kLeaveCounted;
  if (l->reactivated) return Progress::kGoOn;
  const bool stalled = (target_applies && dt <= 0.001 * st && d < std::min(g, tol_a) * s) ||
                       d < std::min(g, std::max(1e-4, tol_a)) * s || d < std::min(1e-6, tol_a) * s;
  const bool weak = !stalled && d < std::min(g, tol_a) * s;
  if (!stalled && !weak) {
    l->sep_tol = std::min(4 * l->sep_tol, kMaxSepTol);
    l->nonimp = 0;
    return Progress::kGoOn;
  }
  if (stalled) {
    if (!deep_tried && linear(ctx)) {
      if (cuts < 10 || l->same_obj) l->level += 1;
      return Progress::kGoOn;
    }
    l->nonimp += 1;
    if (cuts < 4 && l->sep_tol > in->min_tol)
      l->sep_tol = std::max(l->sep_tol / 10, 4 * in->min_tol);
    if (deep_tried && pool_dense) return Progress::kLeave;
    if (l->nonimp <= in->max_nonimp && in->in_tree == 0) return Progress::kGoOn;
    if (l->sep_tol > in->min_tol) {
      lower_tolerance(l);
      return Progress::kGoOn;
    }
    return stop_test(l);
  }
  if (l->dispatch_count != 0 && !l->dispatch_seen) {
    l->dispatch_seen = 1;
    return Progress::kGoOn;
  }
  if (!deep_tried && linear(ctx)) {
    l->level += 1;
    return Progress::kGoOn;
  }
  if (deep_tried && pool_dense) return Progress::kLeave;
  l->nonimp += 1;
  if (l->nonimp < in->max_nonimp && in->in_tree == 0) return Progress::kGoOn;
  if (l->sep_tol > in->min_tol) {
    lower_tolerance(l);
    return Progress::kGoOn;
  }
  return stop_test(l);
}

bool in_heuristic_submip(const MipBnbContext *ctx) {
  return ctx->settings.is_submip &&
         (ctx->settings.submip_mode == 0 || ctx->settings.submip_mode == 1);
}

// The end-of-round checks; true when the loop leaves.
bool end_of_round(Loop *l) {
  MipBnbContext *ctx = l->ctx;
  CutRoundLoop *in = l->in;
  if (in->restart_ok && ctx->cuts.cut_node_depth == 0 && l->below_ref > 1 &&
      !in_heuristic_submip(ctx)) {
    in->restart_due = 1;
    return true;
  }
  if (cut_time_is_up(*l)) {
    if (in->warn_time_out && may_log(*l)) log_line(ctx, kCutTimeOut);
    in->cut_time_out = 1;
    return true;
  }
  const double obj = relaxation_objective(ctx);
  const double d = std::fabs(obj - l->ref_bound), s = std::fabs(l->ref_bound) + 1;
  if (in->time_budget >= 0 && in->stop == 0) {
    gap_test(l);
    const int k = in->pass - l->start_pass - l->free_passes;
    if (ctx->cuts.cut_rounds >= in->round_limit &&
        (l->gap_now <= 0.001 || d < 0.001 * s ||
         (k >= 15 && in->time_budget / 100 > 100 && d < 0.001 * (std::fabs(obj) + 1)) ||
         (l->level + l->tableau_passes >= 3 && l->rounds_with_cuts == l->tableau_passes))) {
      in->stall = 1;
      return true;
    }
  }
  TableauWorthState worth{in->cut_level,
                          l->tableau_passes,
                          in->time_budget,
                          in_heuristic_submip(ctx),
                          in->max_nonimp,
                          l->level,
                          in->round_limit,
                          ctx->cuts.cut_rounds,
                          0};
  if (l->below_ref > 2 || (l->same_obj > 0 && l->same_obj >= 2 * in->max_nonimp)) {
    if (!divbandb_tableau_still_worth(worth)) return true;
    l->level = 1;
  }
  const int k = in->pass - l->start_pass - l->free_passes;
  if (k > 0 && k % std::max(10, in->max_nonimp) == 0 && in->in_tree == 0) {
    const double fresh = ctx->bounds.best_bound;
    if (k > 20 && std::fabs(fresh - l->ref_bound) / (std::fabs(l->ref_bound) + 1) <
                      100 * ctx->settings.add_cut_obj_tol) {
      worth.level = l->level;
      worth.at_refresh = 1;
      if (!divbandb_tableau_still_worth(worth)) {
        in->stall = -1;
        return true;
      }
      l->level = 1;
    }
    l->ref_bound = fresh;
  }
  return false;
}

void bookkeep_objective(Loop *l) {
  MipBnbContext *ctx = l->ctx;
  gap_test(l);
  const double g = l->gap_now / 10, obj = relaxation_objective(ctx);
  const double p = obj * ctx->lpdata.obj_sign, bb = ctx->bounds.best_bound;
  if (p < bb - std::min(g, 1e-5) * (std::fabs(bb) + 1) && l->in->log_on) l->below_ref += 1;
  const double tol = (std::fabs(l->ref_bound) + 1) * std::min(ctx->settings.add_cut_obj_tol, g);
  l->same_obj = std::fabs(obj - l->ref_bound) < tol ? l->same_obj + 1 : 0;
}

void periodic_slack_drop(Loop *l) {
  MipBnbContext *ctx = l->ctx;
  CutRoundLoop *in = l->in;
  const int cuts = in->counts.round_cuts;
  if (in->in_tree || in->lp_status != kRelaxBasicOptimal) return;
  if (cuts >= 4 || (cuts > 0 && (in->pass - l->start_pass + 1) % kSlackDropEvery == 0))
    drop_slack(l, 1000 * ctx->cuts.bound_round_tol, 10);
}

// One report for a round that re-solved, whatever followed its re-solves.
void record_round(Loop *l) {
  if (l->in->reports == nullptr || l->cost.resolves == 0) return;
  CutRoundReport r;
  r.pass = l->in->pass;
  r.cuts = l->in->counts.round_cuts;
  r.separation_seconds = l->cost.separation_seconds;
  r.resolve_seconds = l->cost.resolve_seconds;
  r.rebuilt = l->cost.rebuilt;
  r.resolve_iterations = l->cost.iterations;
  r.resolves = l->cost.resolves;
  r.first_resolve_cuts = l->cost.resolves > 1 ? l->cost.first_resolve_cuts : 0;
  r.past_gate = l->cost.past_gate;
  r.objective = relaxation_objective(l->ctx);
  l->in->reports->push_back(r);
}

enum class RoundEnd { kNext, kLeave };

// One re-solve of the relaxation, counted in the loop's re-solves: false when the loop leaves
// (an error, or a node the re-solve settled).
bool resolve_counted(Loop *l, ResolveAfterCuts *r) {
  l->rc = divbandb_resolve_after_cuts(l->ctx, r);
  l->cost.resolves += 1;
  l->in->lp_status = r->lp_status;
  if (l->rc != 0) return false;
  if (r->stop) l->in->stop = 1;
  return r->stop == 0;
}

// The re-solve of the cuts the round holds now and of its bound changes, its cost counted in
// the round's. kLeave when the loop leaves; else *status is the relaxation's status: 1 or 2, or
// 50 (a final solution that no further round may improve; the loop leaves after preprocessing).
RoundEnd resolve_cuts(Loop *l, int *status) {
  MipBnbContext *ctx = l->ctx;
  CutRoundLoop *in = l->in;
  const int cuts = in->counts.round_cuts;
  if (cuts > 0)
    cutpool_update_slack_bounds(ctx->model, pool_count(ctx) - cuts, ctx->model->lower,
                                ctx->model->upper);
  const bool rebuilt = ctx->model->simplex_work == nullptr || !ctx->model->cut_pool_in_sync;
  const double iterations = ctx->stats.sim_iters;
  const PackedTimeStamp resolve_start = tstamp_now();
  ResolveAfterCuts r;
  r.counts = &in->counts;
  r.ws = in->ws;
  r.bound_cands = in->bound_cands;
  r.stats = in->stats;
  r.in_tree = in->in_tree;
  r.log_on = in->log_on;
  r.implied_ok = !l->reactivated;
  const bool go_on = resolve_counted(l, &r);
  l->cost.resolve_seconds += elapsed(resolve_start);
  l->cost.iterations += ctx->stats.sim_iters - iterations;
  l->cost.rebuilt = l->cost.rebuilt || rebuilt;
  if (!go_on) return RoundEnd::kLeave;
  *status = r.status;
  if (!solved(r.status) && r.status != kRelaxUnreliable) {
    unsolved(l, r.status, cuts);
    return RoundEnd::kLeave;
  }
  return RoundEnd::kNext;
}

// The re-solve after node preprocessing or the fold changed the root. The round's cuts were
// closed by its own re-solve, so this one solves none of its own (no statistics, no implied-bound
// phase). kLeave when the loop leaves (an error, a settled node, or a status that ends the loop
// after this change, divbandb_between_rounds_status); else *status is the solved status.
RoundEnd resolve_changed_root(Loop *l, bool after_fold, int *status) {
  CutRoundLoop *in = l->in;
  CutRoundCounts counts = in->counts;
  counts.round_cuts = counts.reserved_cuts = 0;
  ResolveAfterCuts r;
  r.counts = &counts;
  r.ws = in->ws;
  r.bound_cands = in->bound_cands;
  r.in_tree = 0;
  r.log_on = in->log_on;
  if (!resolve_counted(l, &r)) return RoundEnd::kLeave;
  *status = r.status;
  const BetweenRoundsStatus next = divbandb_between_rounds_status(r.status, after_fold);
  if (next == BetweenRoundsStatus::kSettle) {
    in->stop = 1;
    in->lp_status = r.status;
  }
  return next == BetweenRoundsStatus::kGoOn ? RoundEnd::kNext : RoundEnd::kLeave;
}

// Node preprocessing of the root between rounds, on the point of the round's re-solve: a later
// pass over the candidates the earlier ones left. When it changed the root the relaxation is
// solved again. kLeave when the loop leaves (infeasible root, error, a status that ends it).
RoundEnd preprocess_between_rounds(Loop *l, int *status) {
  MipBnbContext *ctx = l->ctx;
  CutRoundLoop *in = l->in;
  PropagatorCall pre;
  pre.pass = 1;
  pre.first_pass = 0;
  l->rc = propagator_run(ctx, PropagatorId::kNodePreprocess, MipCallPlace::kRootCutRound, pre);
  if (l->rc != 0) return RoundEnd::kLeave;
  if (pre.outcome.changes == 0) return RoundEnd::kNext;
  if (pre.outcome.changes < 0) {
    settle_infeasible(l);
    return RoundEnd::kLeave;
  }
  if (resolve_changed_root(l, false, status) == RoundEnd::kLeave) return RoundEnd::kLeave;
  if (in->ws != nullptr) divbandb_residual_rhs(ctx, in->ws->row_rhs, in->ws->lower, in->ws->upper);
  return RoundEnd::kNext;
}

// The fold of the columns that the root's tightenings fixed out of every pool cut, and the
// re-solve when it changed a cut.
RoundEnd fold_between_rounds(Loop *l, int *status) {
  MipBnbContext *ctx = l->ctx;
  if (ctx->cuts.tightenings == 0 || divbandb_fold_fixed_columns(ctx) == 0) return RoundEnd::kNext;
  const RoundEnd end = resolve_changed_root(l, true, status);
  if (end == RoundEnd::kNext)
    cutgen_update_variable_bounds(ctx, l->in->ws, ctx->relax.snapshot.x.data());
  return end;
}

// What follows a re-solve that solved (status 1, 2 or 50): the ageing of the cuts, node
// preprocessing and the fold at the root (with status 50 only the preprocessing, then the loop
// leaves), the variable-bound links, the objective bookkeeping, the heuristic step, the progress
// rules of a round that added cuts (`added`, the count before the re-solve dropped weak ones), the
// slack drop.
RoundEnd after_resolve(Loop *l, bool deep_tried, int status, int added) {
  MipBnbContext *ctx = l->ctx;
  CutRoundLoop *in = l->in;
  const bool root = in->in_tree == 0;
  // A root whose restart was wanted is to be solved again as a sub-MIP: its cuts are no longer
  // aged nor its bounds preprocessed between rounds. Nor are they on a point without a fractional
  // integer column that the re-solve left unsettled (the candidate check refused it, or the solve
  // was unreliable): both serve the rounds that cut a fractional point.
  const bool restarting = ctx->outcome.restart_probe != 0;
  const bool strengthen = !restarting && !point_integral(ctx);
  const bool preprocess = root && strengthen && !ctx->settings.light_submip();
  if (status == kRelaxUnreliable) {
    if (preprocess) preprocess_between_rounds(l, &status);
    return RoundEnd::kLeave;
  }
  judge_ungated_pass(l);
  // The weak-cut removal takes an old cut only once it has been slack for a few solves: at the
  // root that count is kept by the basis of each re-solve.
  if (root && strengthen && added > 0) bandb_age_pool_cuts(ctx);
  if (preprocess && preprocess_between_rounds(l, &status) == RoundEnd::kLeave)
    return RoundEnd::kLeave;
  cutgen_update_variable_bounds(ctx, in->ws, ctx->relax.snapshot.x.data());
  if (root && fold_between_rounds(l, &status) == RoundEnd::kLeave) return RoundEnd::kLeave;
  if (status == kRelaxOptimal || !l->reactivated) bookkeep_objective(l);
  if (!heuristic_step(l)) return RoundEnd::kLeave;
  if (added > 0) {
    const Progress p = progress_rules(l, deep_tried);
    if (p == Progress::kLeaveCounted) in->pass += 1;
    if (p != Progress::kGoOn) return RoundEnd::kLeave;
  }
  periodic_slack_drop(l);
  return RoundEnd::kNext;
}

void start_resolve(Loop *l) {
  const CutRoundLoop *in = l->in;
  if (in->counts.round_cuts > 0 || in->bound_cands->bound_count > 0) l->rounds_with_cuts += 1;
  l->retry = 0;
  if (in->counts.round_cuts > 0) l->implied_done = 0;
}

// The re-solve of a round with cuts or bound changes and what follows it up to the progress
// rules.
RoundEnd resolve_round(Loop *l, bool deep_tried) {
  start_resolve(l);
  const int added = l->in->counts.round_cuts;
  int status = 0;
  const RoundEnd end = resolve_cuts(l, &status);
  record_round(l);
  if (end == RoundEnd::kLeave) return RoundEnd::kLeave;
  return after_resolve(l, deep_tried, status, added);
}

// The round whose cuts are re-solved at once: on a point that keeps a basis (and, for several
// dispatcher cuts, after a bound gain below kWeakRoundShare of the gap) the second chance runs,
// its bound candidates follow, and its cuts get a re-solve of their own; the round's cuts
// together then meet the progress rules. Each re-solve closes the bookkeeping of the cuts it
// solved, so that no cut is counted twice.
RoundEnd mid_round(Loop *l, bool deep_tried, AtOnce at_once) {
  CutRoundLoop *in = l->in;
  start_resolve(l);
  const int added_first = in->counts.round_cuts;
  const double before = relaxation_objective(l->ctx);
  int status = 0;
  RoundEnd end = resolve_cuts(l, &status);
  if (end == RoundEnd::kLeave || status != kRelaxBasicOptimal ||
      (at_once == AtOnce::kIfWeak && !moved_little(*l, before))) {
    record_round(l);
    return end == RoundEnd::kLeave ? end : after_resolve(l, deep_tried, status, added_first);
  }
  const int first = in->counts.round_cuts;
  l->cost.first_resolve_cuts = first;
  in->counts.round_cuts = in->counts.reserved_cuts = 0;
  const PackedTimeStamp again = tstamp_now();
  bool infeasible = false;
  const bool chance_ok = second_chance(l, &deep_tried, &infeasible);
  const bool bounds_ok = chance_ok && apply_bound_candidates(l);
  l->cost.separation_seconds += elapsed(again);
  const int added_second = in->counts.round_cuts;
  if (bounds_ok && (added_second > 0 || in->bound_cands->bound_count > 0))
    end = resolve_cuts(l, &status);
  in->counts.round_cuts += first;
  record_round(l);
  if (!chance_ok || !bounds_ok) {
    if (infeasible || chance_ok) settle_infeasible(l);
    return RoundEnd::kLeave;
  }
  return end == RoundEnd::kLeave ? end
                                 : after_resolve(l, deep_tried, status, added_first + added_second);
}

// One round; kLeave when the loop leaves.
RoundEnd round(Loop *l) {
  MipBnbContext *ctx = l->ctx;
  CutRoundLoop *in = l->in;
  if ((!l->last_added || (in->resumed && l->start_pass > 0)) && l->sep_tol > in->min_tol) {
    l->sep_tol = std::max(l->sep_tol / 10, in->min_tol);
    l->agg_tol = 100 * ctx->cuts.cut_small_tol;
  }
  const RoomOutcome room = room_for_cuts(l);
  if (room == RoomOutcome::kLeave) return RoundEnd::kLeave;
  if (room == RoomOutcome::kEndRound) return end_of_round(l) ? RoundEnd::kLeave : RoundEnd::kNext;
  if (l->last_added && in->pass > l->start_pass) {
    count_pass(l);
    if (may_log(*l)) l->rc = bandb_progress_log(ctx, 0, ctx->settings.timlim, 201);
    if (l->rc != 0) return RoundEnd::kLeave;
  }
  if (gap_test(l) != kGapContinue) return RoundEnd::kLeave;
  in->counts.round_cuts = in->counts.reserved_cuts = 0;
  l->reactivated = false;
  in->bound_cands->bound_count = 0;
  l->cost = RoundCost{};
  bool deep_tried = false;
  if ((in->cut_level & kCutBitDisaggregation) && ctx->cuts.cut_node_depth == 0 &&
      !l->implied_done) {
    l->implied_done = 1;
    if (divbandb_refresh_implied_bound_cuts(ctx, in->ws, in->bound_cands, in->counts.room, 1) > 0) {
      l->free_passes += 1;
      l->reactivated = true;
      clear_disagg_marks(ctx);
    }
  }
  const PackedTimeStamp separation_start = tstamp_now();
  if (reactivate_pool_cuts(l)) {
    if (!l->reactivated) l->free_passes += 1;
    l->reactivated = true;
    if (l->rc != 0) return RoundEnd::kLeave;
  } else if (in->counts.round_cuts == 0) {
    bool infeasible = false;
    AtOnce at_once = AtOnce::kNo;
    if (!separate(l, &deep_tried, &infeasible, &at_once)) {
      if (infeasible) settle_infeasible(l);
      return RoundEnd::kLeave;
    }
    if (at_once != AtOnce::kNo) {
      l->last_added = true;
      l->cost.separation_seconds = elapsed(separation_start);
      if (mid_round(l, deep_tried, at_once) == RoundEnd::kLeave) return RoundEnd::kLeave;
      return end_of_round(l) ? RoundEnd::kLeave : RoundEnd::kNext;
    }
    if (!apply_bound_candidates(l)) {
      settle_infeasible(l);
      return RoundEnd::kLeave;
    }
  }
  l->cost.separation_seconds = elapsed(separation_start);
  l->last_added = in->counts.round_cuts > 0;
  if (in->counts.round_cuts == 0 && !l->reactivated && in->bound_cands->bound_count == 0) {
    if (l->sep_tol > in->min_tol) {
      l->sep_tol = std::max(l->sep_tol * 0.125, in->min_tol);
      l->agg_tol = 10 * ctx->cuts.cut_small_tol;
      l->retry = 1;
      return end_of_round(l) ? RoundEnd::kLeave : RoundEnd::kNext;
    }
    if (deep_tried || !linear(ctx)) return RoundEnd::kLeave;
    l->level += 1;
    return end_of_round(l) ? RoundEnd::kLeave : RoundEnd::kNext;
  }
  if (resolve_round(l, deep_tried) == RoundEnd::kLeave) return RoundEnd::kLeave;
  return end_of_round(l) ? RoundEnd::kLeave : RoundEnd::kNext;
}

int exit_steps(Loop *l) {
  MipBnbContext *ctx = l->ctx;
  CutRoundLoop *in = l->in;
  if (ctx->cuts.cut_node_depth == 0 && in->stop && ctx->cuts.separation.objective_cuts)
    ctx->cuts.separation.objective_cuts(ctx, MipCallPlace::kRootCutRound, 0, in->cut_level);
  if (ctx->cuts.cut_node_depth == 0 && l->last_added) count_pass(l);
  if (l->last_added && l->rc == 0 && l->max_passes != 0 && may_log(*l)) {
    const int rc = bandb_progress_log(ctx, 0, ctx->settings.timlim, 202);
    if (rc != 0) return rc;
    if (in->counts.room - in->counts.reserve < 1)
      divbandb_restore_cut_room(ctx, &in->counts.room, in->room_at_start, in->pool_at_start);
    if (in->counts.room - in->counts.reserve < 1) log_line(ctx, kPoolEmpty);
  }
  if (l->undone_status == 2) l->rc = 2023;
  in->pass -= l->free_passes;
  return l->rc;
}

}  // namespace

bool divbandb_tableau_still_worth(const TableauWorthState &s) {
  if (!(s.cut_level & kCutBitTableau) || s.tableau_passes > 3) return false;
  const bool tried = s.tableau_passes != 0;
  if (s.heuristic_submip && tried) return false;
  const bool budgeted = s.time_budget != -1 && tried;
  if (s.at_refresh) return !(budgeted && s.round_limit - 5 <= s.cut_rounds);
  return !budgeted && s.max_nonimp != 0 && s.level == 0;
}

int divbandb_cut_round_start_level(int sparse_int_mode, int tableau_pass_limit) {
  return sparse_int_mode >= 2 && tableau_pass_limit != 0 ? 1 : 0;
}

BetweenRoundsStatus divbandb_between_rounds_status(int status, bool after_fold) {
  if (solved(status)) return BetweenRoundsStatus::kGoOn;
  if (status == kRelaxUnreliable) return BetweenRoundsStatus::kLeave;
  if (status == kRelaxInfeasible || status == kRelaxCutOff || !after_fold)
    return BetweenRoundsStatus::kSettle;
  return BetweenRoundsStatus::kLeave;
}

int divbandb_fold_fixed_columns(MipBnbContext *ctx) {
  const int n = ctx->lpdata.col_count;
  std::vector<int> col_status(n), row_status(ctx->model->num_rows + pool_count(ctx));
  if (query_basis(ctx->model, col_status.data(), row_status.data()) != 0) return 0;
  const int objective_cut = ctx->cuts.remembered_cuts[kRememberedObjectiveCut];
  return cutpool_remove_fixed_columns(ctx->model, pool_count(ctx), ctx->model->lower,
                                      ctx->model->upper, col_status.data(), objective_cut - 1);
}

int divbandb_cut_round_loop(MipBnbContext *ctx, CutRoundLoop *in) {
  Loop l{ctx, in};
  gap_test(&l);
  l.start_gap = l.gap_now;
  in->lp_status = kRelaxOptimal;
  in->ws->flow_path_active = 1;
  std::fill(in->ws->col_scratch, in->ws->col_scratch + ctx->lpdata.col_count, 0);
  in->stall = 0;
  in->restart_due = 0;
  in->counts.pool_nnz = pool_nonzeros(ctx);
  l.row_nnz = ctx->lpdata.row_matrix ? ctx->lpdata.row_matrix->start[ctx->lpdata.row_count] : 0;
  if (ctx->ipdata.int_col_count == 0 || in->cut_level == 0 || point_integral(ctx)) return 0;
  l.sep_tol = in->in_tree ? in->min_tol : std::max(kStartSepTol, in->min_tol);
  l.level = divbandb_cut_round_start_level(ctx->settings.sparse_int_mode, in->tableau_pass_limit);
  l.ref_bound = ctx->bounds.best_bound;
  in->stop = 0;
  l.max_passes = in->max_passes > 0 ? in->max_passes + 1 : in->max_passes;
  l.start_pass = in->pass;
  while (in->pass < l.max_passes + l.free_passes) {
    if (round(&l) == RoundEnd::kLeave) break;
    in->pass += 1;
  }
  return exit_steps(&l);
}
