// The root cut rounds (see root_cut_rounds.h).
#include "mip/tree/root_cut_rounds.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "core/sparse_matrix.h"
#include "core/timestamp.h"
#include "mip/analysis/residual_rhs.h"
#include "mip/analysis/root_priorities.h"
#include "mip/context/bnb_context.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/cut_work_buffer.h"
#include "mip/context/gap_test.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/context/restart_test.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/cut_pass_state.h"
#include "mip/cuts/pool_strengthening.h"
#include "mip/cuts/row_cut_methods.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/variable_bounds.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/propagation/propagator_family.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/cut_resolve.h"
#include "mip/tree/root_bookkeeping.h"
#include "mip/tree/root_structure_cuts.h"
#include "mip/tree/tree_search_support.h"
#include "model/cut_pool.h"
#include "model/log_callbacks.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr double kMinTolerance = 0.0055625;
// Outer rounds at most: the second resumes the round loop with the full settings after the
// first's short one. Later ones raised the root bound by little and filled the relaxation with
// cuts that every node then solves.
constexpr int kOuterRounds = 2;
constexpr double kDriverFracTol = 0.001;  // the fixing driver's fractionality tolerance
constexpr int kHeuristicCycles = 2;       // driver runs after one round loop, at most (+1)
constexpr int kStatusTimeLimit = 2017;
constexpr int kStatusInterrupted = 2023;

bool interrupted(int code) {
  return code == kStatusTimeLimit || code == kStatusInterrupted;
}

bool solved(int status) {
  return status == kRelaxOptimal || status == kRelaxBasicOptimal;
}

bool settled(int status) {
  return status == kRelaxInfeasible || status == kRelaxCutOff;
}

double seconds_since(PackedTimeStamp since) {
  const PackedTimeStamp now = tstamp_now();
  return tstamp_seconds(tstamp_diff(&now, &since));
}

int pool_count(MipBnbContext *ctx) {
  int count = 0;
  cutpool_get_status(ctx->model, &count, nullptr);
  return count;
}

double relative_gap(MipBnbContext *ctx, int *answer) {
  double gap = 1e30, seconds_left = -1;
  *answer = bandb_gap_test(ctx, &gap, &seconds_left);
  return gap;
}

bool gap_closed(MipBnbContext *ctx) {
  int answer = 0;
  relative_gap(ctx, &answer);
  return answer != kGapContinue;
}

bool may_report(const MipBnbContext *ctx, int level) {
  return ctx->settings.print_level > level && !ctx->settings.light_submip() && ctx->model->log_cb;
}

// Any cut counted other than the plant-location ones.
bool reportable(const CutStatistics &s) {
  const uint32_t counts[] = {
      s.obj_cuts,          s.contra_cuts,       s.gub_cuts,        s.lift_cuts,
      s.flow_cuts,         s.flos_cuts,         s.pflow_cuts,      s.gomory_cuts,
      s.mir_cuts,          s.disjun_cuts,       s.gcd_cuts,        s.clique_cuts,
      s.disagg_cuts,       s.latice_cuts,       s.coef_cuts,       s.cover_cuts,
      s.disjun_basis_cuts, s.lift_basis_cuts,   s.flow_basis_cuts, s.flos_basis_cuts,
      s.gcd_basis_cuts,    s.latice_basis_cuts, s.coef_basis_cuts, s.cover_basis_cuts,
      s.cardinality_cuts,  s.ecardinality_cuts};
  return std::any_of(std::begin(counts), std::end(counts), [](uint32_t c) { return c != 0; });
}

// The longest row and the row entries of the working model, the sizes the work buffer's
// candidate lists take.
void row_sizes(const MipBnbContext *ctx, int *longest, int *total) {
  *longest = *total = 0;
  const auto *rows = ctx->lpdata.row_matrix;
  if (!rows) return;
  for (int i = 0; i < ctx->lpdata.row_count; ++i)
    *longest = std::max(*longest, rows->start[i + 1] - rows->start[i]);
  *total = rows->start[ctx->lpdata.row_count];
}

// The state of one call.
struct Phase : CutPassState {
  Phase(MipBnbContext *c, RootCutCall *rc) : ctx(c), call(rc) {}
  MipBnbContext *ctx;
  RootCutCall *call;
  StructureRowList structure_rows;
  bool scratch_ready = false;
  int room = 0, reserve = 0, room_at_start = 0, pool_at_start = 0;
  int flow_path_count = 0, flow_path_many = 0;
  int early_structure = 1;  // the structure pass runs before the first heuristics
  int gub_model = 0;        // the integer columns lie in disjoint set-packing rows: one more cycle
  int row_size_limit = 1000;
  int cut_level = 0;     // the call's cut level, less the tableau cuts once a restart is wanted
  int restart_flag = 0;  // the driver restarts after the root: this outer round is the last
  int outer_round = 0;
  int fixed_by_heuristic = 0;
  int first_round_setup = 0;
  int resumed = 0;
  int fix_gain = 0;
  int cycled = 0;  // a heuristic cycle of this outer round improved the incumbent
  int cuts_at_round_end = 0;
  int stop_code = 0;
  int active = 0, dropped = 0, bound_changes = 0, pass = 0, reactivated = 0, stall = 0;
  int cut_time_out = 0, lp_status = 0;
  // Heuristic state.
  int heu_found = 0, driver_ran = 0, no_gain = 0;
  int repair_found = 0;                   // the repair heuristic before the rounds found a point
  int driver_first = 1, driver_runs = 0;  // the fixing driver's first-call flag and run count
  double heu_seconds = 0;
  PackedTimeStamp start = {};
};

enum class Next { kRound, kFinish, kFail };

double max_lp_seconds(const MipBnbContext *ctx) {
  return tstamp_seconds(ctx->relax.root_relax_time);
}

double seconds_left(const MipBnbContext *ctx) {
  if (ctx->settings.timlim < 0) return -1;
  return ctx->settings.timlim - seconds_since(ctx->stats.start_time);
}

// The seconds a call of the round loop may spend of the time left: half of it, a tenth in a
// heuristic sub-MIP (at most the user's cut time limit there); negative when the user's cut time
// limit holds or the time left is below a second.
double loop_time_share(const MipBnbContext *ctx) {
  const double left = seconds_left(ctx), user = ctx->settings.cut_time_limit;
  if (left < 1) return -1;
  if (ctx->settings.light_submip()) return user <= 0 ? left / 10 : std::min(user, left / 10);
  return user < 0 ? 0.5 * left : -1;
}

// The residual right-hand sides and the variable bounds at the snapshot's point. The separators
// read the global bounds: the continuous tightenings of the root bound tightening land there
// only, and the working model may hold a column's upper bound relaxed above the bound its
// two-entry row with a binary implies. The residual right-hand sides read the same live arrays,
// here and after every fixing, or a column fixed since would be counted in them and still be
// free in the bounds.
bool refresh_workspace(Phase *p) {
  MipBnbContext *ctx = p->ctx;
  p->ws.lower = ctx->node.col_lower.data();
  p->ws.upper = ctx->node.col_upper.data();
  if (divbandb_residual_rhs(ctx, p->ws.row_rhs, p->ws.lower, p->ws.upper) != 1) return false;
  cutgen_find_variable_bounds(ctx, &p->ws, ctx->relax.snapshot.x.data(), 0);
  return true;
}

bool build_workspace(Phase *p) {
  MipBnbContext *ctx = p->ctx;
  if (divbandb_sepwork_init(&p->ws, ctx, p->room) != 1) return false;
  const size_t cand_size = 4 * static_cast<size_t>(ctx->lpdata.col_count) + 400;
  p->cand_cols.assign(cand_size, 0);
  p->cand_coefs.assign(cand_size, 0);
  p->cand.cols = p->cand_cols.data();
  p->cand.coefs = p->cand_coefs.data();
  p->cand.capacity = static_cast<int>(cand_size);
  p->ws.bound_cand_count = &p->cand.bound_count;
  p->ws.bound_record = &p->cand;
  if (!refresh_workspace(p)) return false;
  p->flow_path_count = divbandb_select_flow_path_rows(&p->ws, ctx);
  p->flow_path_many = p->flow_path_count >= std::max(ctx->lpdata.row_count / 10, 10);
  return true;
}

// The work buffer sized for this outer round, and the dispatcher's scratch at its first use.
bool reserve_work(Phase *p) {
  int longest = 0, total = 0;
  row_sizes(p->ctx, &longest, &total);
  if (cutgen_workbuf_reserve(p->ctx, &p->work, p->room, p->row_size_limit, longest, total) != 1)
    return false;
  if (!p->scratch_ready) {
    if (divbandb_separation_scratch_init(&p->scratch, p->ctx, &p->work) != 1) return false;
    p->scratch_ready = true;
  }
  return true;
}

// The snapshot of the solved relaxation and the best bound it gives.
void take_relaxation(MipBnbContext *ctx) {
  bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 1, nullptr);
  bandb_update_best_bound(ctx, ctx->relax.snapshot.obj * ctx->lpdata.obj_sign,
                          ctx->relax.snapshot.x.data(), -1.0, 0, 0);
}

// The relaxation solved again; its snapshot and the best bound follow a solved status.
int resolve(Phase *p) {
  const int status = divbandb_solve_cut_relaxation(p->ctx, 0);
  if (solved(status)) take_relaxation(p->ctx);
  return status;
}

// The cutoff moved away from the one the root was last preprocessed against.
bool cutoff_moved(const MipBnbContext *ctx) {
  const double c = ctx->incumbent.incumbent_obj;
  return std::fabs(c - ctx->incumbent.preprocess_start_cutoff) > (std::fabs(c) + 1) * 1e-5;
}

// Node preprocessing of the root once more, on the relaxation that left `status`: afresh when
// the cutoff moved since its last pass (the objective test of its probes now fixes more), else
// over the candidates the earlier passes left. Returns the status after it: the relaxation is
// solved again when it changed the root, kRelaxInfeasible when it proved the root infeasible.
// An error goes to err.
int preprocess_root(Phase *p, int status) {
  MipBnbContext *ctx = p->ctx;
  if (ctx->settings.light_submip()) return status;
  const bool afresh = cutoff_moved(ctx);
  PropagatorCall pre;
  pre.pass = afresh ? 0 : 1;
  pre.first_pass = afresh ? 1 : 0;
  p->call->err =
      propagator_run(ctx, PropagatorId::kNodePreprocess, MipCallPlace::kRootCutRound, pre);
  if (p->call->err != 0 || pre.outcome.changes == 0) return status;
  if (pre.outcome.changes < 0) return kRelaxInfeasible;
  if (pre.outcome.status == -1) return resolve(p);
  if (solved(pre.outcome.status)) take_relaxation(ctx);
  return pre.outcome.status;
}

// The fixing driver's work area, with room for every cut it may add: the column statuses and
// the searches' area behind them (the pool's cuts, the columns, the rows and three times the
// integer columns), or the worker's basis statuses (twice the columns, rows and cuts).
std::vector<int> driver_work(Phase *p) {
  MipBnbContext *ctx = p->ctx;
  const long long n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  const long long cuts = pool_count(ctx) + std::max(p->room, 0);
  const long long size = 2 * (n + m + cuts) + 3LL * ctx->ipdata.int_col_count + 2;
  return std::vector<int>(static_cast<size_t>(std::min<long long>(size, INT_MAX)), 0);
}

// The fixing driver's call over `work`, adding its cuts to *cuts and its counts to the phase's
// statistics; the caller sets the switches of its place.
HeuristicCall driver_call(Phase *p, std::vector<int> &work, int *cuts) {
  HeuristicCall call;
  call.work = work.data();
  call.work_len = static_cast<int>(work.size());
  call.cuts = cuts;
  call.frac_tol = kDriverFracTol;
  call.stats = &p->stats;
  return call;
}

// One run of the fixing driver at the root (with the relaxation, dives allowed), when it is
// switched on: its cuts lower the room, its time counts in heu_seconds; a stop it reports
// waits in stop_code. The run number it is handed is the runs so far plus `cycle`, the index of
// the heuristic cycle after the rounds (0 before them).
int run_driver(Phase *p, int cycle = 0) {
  if (!p->ctx->settings.fixing_driver) return 0;
  int driver_cuts = 0;
  const PackedTimeStamp t = tstamp_now();
  std::vector<int> work = driver_work(p);
  HeuristicCall call = driver_call(p, work, &driver_cuts);
  call.room = p->room;
  call.with_relaxation = call.time_factor = call.allow_dive = 1;
  call.first_call = p->driver_first;
  call.stop = &p->stop_code;
  call.cut_round = p->driver_runs + cycle;
  p->call->err =
      heuristic_run(p->ctx, HeuristicId::kFixingDriver, MipCallPlace::kRootCutRound, call);
  const int result = call.result;
  p->driver_first = 0;
  ++p->driver_runs;
  p->heu_seconds += seconds_since(t);
  p->room -= driver_cuts;
  p->call->cuts_added += driver_cuts;
  return result;
}

// The integer columns of column class 3 or 4.
int class_3_4_ints(const MipBnbContext *ctx) {
  const BbIpData &ip = ctx->ipdata;
  int count = 0;
  for (int q = 0; q < ip.int_col_count; ++q) {
    const int cls = ctx->lpdata.col_class[ip.int_col_list[q]];
    count += cls == 3 || cls == 4;
  }
  return count;
}

// The variable-bound rows the structure analysis counted into the model's MIP information.
int variable_bound_rows(const MipBnbContext *ctx) {
  const MipSolution *mip = ctx->model->mip_solution;
  return mip ? mip->row_class_counts[kMipRowClassVariableBound] : 0;
}

RootDriverGate driver_gate(const Phase *p, double gap) {
  const MipBnbContext *ctx = p->ctx;
  RootDriverGate g;
  g.heu_level = p->call->heu_level;
  g.muted_submip = ctx->settings.light_submip();
  g.is_submip = ctx->settings.is_submip;
  g.gap = gap;
  g.n = ctx->lpdata.col_count;
  g.m = ctx->lpdata.row_count;
  g.n_int = ctx->ipdata.int_col_count;
  g.flow_path_count = p->flow_path_count;
  g.flow_path_many = p->flow_path_many;
  g.sparse_int_mode = ctx->settings.sparse_int_mode;
  g.has_incumbent = ctx->outcome.mip_status == 3;
  g.use_cutoff = ctx->incumbent.usecutoffobj;
  g.barrier_iters = ctx->relax.root_barrier_iterations;
  g.strong_branch_count = variable_bound_rows(ctx);
  g.repair_found = p->repair_found;
  g.early_structure = p->early_structure;
  g.class_3_4_ints = class_3_4_ints(ctx);
  g.max_lp_seconds = max_lp_seconds(ctx);
  g.presolve_seconds = tstamp_seconds(ctx->stats.presolve_time);
  const double left = seconds_left(ctx);
  g.seconds_left = left < 0 ? 1e30 : left;
  g.reserved_cut_limit = ctx->settings.extra_cut_room;
  return g;
}

// The structure pass waits for the first heuristics on models of many continuous columns and
// many rows, or of few integer columns, while the reserve is large against the rows.
bool structure_pass_first(const Phase &p) {
  const MipBnbContext *ctx = p.ctx;
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count, n_int = ctx->ipdata.int_col_count;
  const int continuous = n - n_int;
  const bool late_model =
      (continuous > 1000 && 2 * continuous > n && p.reserve + m > 2000 && m > 1000) || n_int < 21;
  return !(late_model && m < 2 * p.reserve && !ctx->settings.light_submip());
}

// Whether the integer columns lie, all or all but fewer than ten of more than ten, in disjoint
// set-packing rows that hold them uncomplemented: on such a model the driver's points tend to
// improve one another, so the root allows one more heuristic cycle.
bool gub_model(const MipBnbContext *ctx) {
  const std::vector<int> &pack = ctx->branch.col_pack_row;
  if (!ctx->branch.gubs_disjoint || pack.empty() || ctx->settings.light_submip()) return false;
  const int n_int = ctx->ipdata.int_col_count;
  int packed = 0;
  for (int p = 0; p < n_int; ++p) packed += pack[ctx->ipdata.int_col_list[p]] > 0;
  return packed == n_int || (packed > 10 && n_int - packed < 10);
}

enum class StructureOutcome { kGoOn, kEnded, kFailed };

// The root structure pass with its report. kEnded when it set err or stop, kFailed when the work
// buffer could not be reserved.
StructureOutcome structure_pass(Phase *p) {
  MipBnbContext *ctx = p->ctx;
  RootCutCall *c = p->call;
  if (!reserve_work(p)) return StructureOutcome::kFailed;
  RootStructureCall s;
  s.ws = &p->ws;
  s.scratch = &p->scratch;
  s.bound_cands = &p->cand;
  s.stats = &p->stats;
  s.rows = &p->structure_rows;
  s.cut_level = p->cut_level;
  s.heu_level = c->heu_level;
  s.cuts_added = c->cuts_added;
  s.reserved_used = c->reserved_used;
  s.room = p->room;
  s.reserve = p->reserve;
  c->err = divbandb_root_structure_cuts(ctx, &s);
  c->cuts_added = s.cuts_added;
  c->reserved_used = s.reserved_used;
  p->room = s.room;
  p->reserve = s.reserve;
  c->stop = s.stop;
  p->lp_status = s.lp_status;
  if (s.pass_cuts > 0 && may_report(ctx, 2) && !ctx->settings.is_submip) {
    model_forward_log_line(ctx->model, "\n");
    divbandb_cut_report(&p->stats, ctx->model);
  }
  // The pass's counts reach the MIP information as the rounds' do.
  if (!ctx->settings.light_submip()) divbandb_cut_stats_to_info(&p->stats, ctx->model);
  p->stats = CutStatistics{};
  return c->err != 0 || c->stop != 0 ? StructureOutcome::kEnded : StructureOutcome::kGoOn;
}

// The enumeration of the few fractional columns of the root's point, before the other
// heuristics: a region it searched to its end leaves a cut that excludes it, and the relaxation
// is solved again under the cut. False when it ended the call: an error, or the root settled
// (infeasible or cut off) under its cuts.
bool enumerate_before_rounds(Phase *p) {
  MipBnbContext *ctx = p->ctx;
  RootCutCall *c = p->call;
  if (ctx->settings.enum_heu_mode <= 0 || ctx->cuts.cut_node_depth != 0) return true;
  HeuristicCall call;
  call.mode = 1;
  call.arg = 1;
  c->err =
      heuristic_run(ctx, HeuristicId::kFractionalEnumeration, MipCallPlace::kRootCutRound, call);
  p->room -= call.result;
  c->cuts_added += call.result;
  p->stats.ecardinality_cuts += call.result;
  if (call.outcome > 0) {
    c->stop = 1;
    p->lp_status = kRelaxInfeasible;
  }
  return c->err == 0 && c->stop == 0;
}

// The heuristics before the first outer round; false when they end the call (err or stop set).
bool heuristics_before_rounds(Phase *p) {
  MipBnbContext *ctx = p->ctx;
  RootCutCall *c = p->call;
  if (!enumerate_before_rounds(p)) return false;
  if (c->heu_level > 0) {
    HeuristicCall shift;
    c->err = heuristic_run(ctx, HeuristicId::kShift, MipCallPlace::kRootCutRound, shift);
    p->repair_found = shift.result > 0;
    if (shift.result == 2 &&
        propagator_run_mode(ctx, PropagatorId::kNodeFixing, MipCallPlace::kRootCutRound, 0,
                            &c->err) > 0)
      p->fixed_by_heuristic = 1;
  }
  if (c->err) return false;
  int answer = 0;
  const double gap = relative_gap(ctx, &answer);
  if (c->heu_level <= 1 || !divbandb_root_driver_wanted(driver_gate(p, gap))) return true;
  const int result = run_driver(p);
  p->driver_ran = 1;
  if (result > 0 && c->err == 0) {
    if (p->stop_code != 0) {
      c->stop = p->stop_code;
      return false;
    }
    // The driver's incumbent fixes columns by their reduced costs before the first round.
    if (ctx->outcome.mip_status == 3 &&
        propagator_run_mode(ctx, PropagatorId::kNodeFixing, MipCallPlace::kRootCutRound, 0,
                            &c->err) > 0)
      p->fixed_by_heuristic = 1;
    p->heu_found = result == 2 ? 2 : 1;
  }
  return c->err == 0;
}

// Step 3 of an outer round: the node solved again after the first round or after a heuristic
// changed bounds, and preprocessed again then or when an incumbent moved the cutoff.
Next reexamine(Phase *p) {
  MipBnbContext *ctx = p->ctx;
  RootCutCall *c = p->call;
  int status = kRelaxOptimal;
  if (p->outer_round > 0 || p->fixed_by_heuristic) {
    status = resolve(p);
    if (solved(status)) status = preprocess_root(p, status);
  } else if (cutoff_moved(ctx)) {
    status = preprocess_root(p, status);
  } else {
    return Next::kRound;
  }
  if (c->err != 0) return Next::kFail;
  if (settled(status)) {
    c->stop = 1;
    return Next::kFinish;
  }
  if (interrupted(status)) {
    c->err = status;
    return Next::kFinish;
  }
  if (!solved(status)) return Next::kFinish;
  if (bandb_user_tolerance_met(ctx)) {
    p->stop_code = 2;
    return Next::kFinish;
  }
  return gap_closed(ctx) ? Next::kFinish : Next::kRound;
}

// The round loop's settings of this outer round.
void configure_loop(Phase *p, CutRoundLoop *l, double *user_limit, bool *changed) {
  MipBnbContext *ctx = p->ctx;
  RootCutCall *c = p->call;
  const int m = ctx->lpdata.row_count;
  l->stats = &p->stats;
  l->ws = &p->ws;
  l->work = &p->work;
  l->scratch = &p->scratch;
  l->bound_cands = &p->cand;
  p->active = c->cuts_added - p->dropped;
  l->counts.active_cuts = p->active;
  l->counts.reserved_used = c->reserved_used;
  l->counts.room = p->room;
  l->counts.reserve = p->reserve;
  l->dropped_cuts = p->dropped;
  l->bound_changes = p->bound_changes;
  l->pass = p->pass;
  l->max_passes = c->max_passes;
  l->cut_level = p->cut_level;
  l->agg_limit = ctx->settings.agg_cut_lim_top;
  l->heu_level = c->heu_level;
  l->start_time = tstamp_now();
  l->tableau_ok = 1;
  l->max_nonimp = ctx->settings.max_nonimp_cut_pass;
  l->in_tree = 0;
  l->min_tol = kMinTolerance;
  l->reactivated = p->reactivated;
  l->resumed = p->resumed;
  l->dispatch_flag = 1;
  l->room_at_start = p->room_at_start;
  l->pool_at_start = p->pool_at_start;
  l->log_on = 1;
  l->reports = c->reports;
  RootLoopGate g;
  g.outer_round = p->outer_round;
  g.heu_level = c->heu_level;
  g.restart_flag = p->restart_flag;
  g.muted_submip = ctx->settings.light_submip();
  g.sparse_int_mode = ctx->settings.sparse_int_mode;
  g.flow_path_many = p->flow_path_many;
  g.flow_path_count = p->flow_path_count;
  g.switch_rows = p->structure_rows.disagg_count;
  g.m = m;
  g.max_lp_seconds = max_lp_seconds(ctx);
  const RootLoopLimits limits = divbandb_root_loop_limits(g);
  l->round_limit = limits.round_limit;
  l->tableau_pass_limit = limits.tableau_pass_limit;
  l->time_budget = limits.time_budget;
  if (limits.first_round_setup) p->first_round_setup = 1;
  // The loop reads the cut time limit from the settings. Without a user limit each call of the
  // loop may spend half of the time the solve has left when it starts (a tenth in a heuristic
  // sub-MIP): the heuristics that ran before it leave the cuts their share of what remains.
  *user_limit = ctx->settings.cut_time_limit;
  const double share = loop_time_share(ctx);
  *changed = share >= 0 && share != *user_limit;
  if (share >= 0) ctx->settings.cut_time_limit = share;
  l->warn_time_out = !*changed;
}

void take_loop_counters(Phase *p, const CutRoundLoop &l) {
  RootCutCall *c = p->call;
  p->active = l.counts.active_cuts;
  c->reserved_used = l.counts.reserved_used;
  p->room = l.counts.room;
  p->reserve = l.counts.reserve;
  p->dropped = l.dropped_cuts;
  p->bound_changes = l.bound_changes;
  p->pass = l.pass;
  p->reactivated = l.reactivated;
  c->stop = l.stop;
  p->cut_time_out = l.cut_time_out;
  p->lp_status = l.lp_status;
  p->stall = l.stall;
  c->cuts_added = p->active + p->dropped;
}

RootCycleGate cycle_gate(const Phase *p, double gap) {
  const MipBnbContext *ctx = p->ctx;
  RootCycleGate g;
  g.heu_level = p->call->heu_level;
  g.no_gain = p->no_gain;
  g.cut_time_out = p->cut_time_out;
  g.muted_submip = ctx->settings.light_submip();
  g.heu_found = p->heu_found;
  g.outer_round = p->outer_round;
  g.fresh_cuts = p->call->cuts_added > p->cuts_at_round_end;
  g.heu_seconds = p->heu_seconds;
  g.max_lp_seconds = max_lp_seconds(ctx);
  g.has_incumbent = ctx->outcome.mip_status == 3;
  g.use_cutoff = ctx->incumbent.usecutoffobj;
  g.stall = p->stall;
  g.gap = gap;
  g.driver_ran = p->driver_ran;
  g.gubs_disjoint = ctx->branch.gubs_disjoint;
  return g;
}

// After a cycle's driver run that improved the incumbent and changed the relaxation: the root's
// node fixing against the new cutoff, the relaxation solved again when it fixed columns, and
// the root preprocessed again once the cutoff moved. Returns the columns fixed; false in *go_on
// when the cycles end (an error, a settled root, or a relaxation that did not solve).
int fix_after_cycle(Phase *p, bool *go_on) {
  MipBnbContext *ctx = p->ctx;
  RootCutCall *c = p->call;
  *go_on = false;
  const int fixed =
      propagator_run_mode(ctx, PropagatorId::kNodeFixing, MipCallPlace::kRootCutRound, 0, &c->err);
  if (c->err != 0) return fixed;
  if (fixed > 0) {
    int status = resolve(p);
    if (solved(status) && cutoff_moved(ctx)) status = preprocess_root(p, status);
    if (c->err != 0) return fixed;
    if (settled(status)) {
      c->stop = 1;
      p->lp_status = kRelaxInfeasible;
      return fixed;
    }
    if (!solved(status)) {
      if (interrupted(status)) c->err = status;
      p->cut_time_out = 1;
      return fixed;
    }
  }
  *go_on = true;
  return fixed;
}

// What the end test reads after cycle `cycle`: the cutoff c0 before its run, the bound r after
// it and the columns its node fixing fixed.
RootCycleEnd cycle_end(Phase *p, int cycle, double c0, double r, int fixed) {
  MipBnbContext *ctx = p->ctx;
  RootCycleEnd e;
  e.cycle = cycle;
  e.outer_round = p->outer_round;
  e.is_submip = ctx->settings.is_submip;
  e.submip_mode = ctx->settings.submip_mode;
  e.has_incumbent = ctx->outcome.mip_status == 3;
  e.use_cutoff = ctx->incumbent.usecutoffobj;
  e.driver_ran = p->driver_ran;
  e.gub_model = p->gub_model;
  e.stall = p->stall;
  e.cutoff_before = c0;
  e.cutoff = ctx->incumbent.incumbent_obj;
  e.bound = r;
  e.parent_bound = ctx->bounds.parent_bound;
  e.m = ctx->lpdata.row_count;
  e.n = ctx->lpdata.col_count;
  e.n_int = ctx->ipdata.int_col_count;
  e.fixed = fixed;
  e.gap_closed = gap_closed(ctx);
  return e;
}

// The heuristic cycles after the round loop: the driver while it keeps improving the incumbent
// and changing the relaxation, each run followed by the node fixing it allows; a second cycle
// only in the first outer round of a solve whose driver did not run before the rounds, unless
// the integer columns lie in disjoint set-packing rows (then up to three cycles in any round).
// False when the workspace could not make room for the driver's cuts (the outer rounds end).
bool heuristic_cycles(Phase *p) {
  MipBnbContext *ctx = p->ctx;
  int answer = 0;
  if (!divbandb_root_cycles_wanted(cycle_gate(p, relative_gap(ctx, &answer)))) return true;
  if (reportable(p->stats) && may_report(ctx, 2)) divbandb_cut_report(&p->stats, ctx->model);
  if (!ctx->settings.light_submip()) divbandb_cut_stats_to_info(&p->stats, ctx->model);
  p->stats = CutStatistics{};
  if (!divbandb_sepwork_grow_cut_room(&p->ws, ctx, p->room)) return false;
  if (p->heu_found > 0) p->heu_found = 1;
  for (int i = 0;; ++i) {
    const double c0 = ctx->incumbent.incumbent_obj, b0 = ctx->bounds.best_bound;
    const int result = run_driver(p, i);
    if (result > 1 && p->fix_gain < 2) p->fix_gain = 1;
    if (p->stop_code != 0) {
      p->call->stop = p->stop_code;
      return true;
    }
    if (result != 2) {
      p->driver_ran = 2;
      return true;
    }
    p->heu_found = 2;
    p->cycled = 1;
    const double r = ctx->bounds.best_bound;
    bool go_on = false;
    const int fixed = fix_after_cycle(p, &go_on);
    if (c0 <= ctx->incumbent.incumbent_obj &&
        ctx->bounds.best_bound < b0 + (std::fabs(b0) + 1) * 1e-5)
      p->no_gain = 1;
    if (!go_on || p->call->stop || divbandb_root_cycles_end(cycle_end(p, i, c0, r, fixed))) break;
  }
  return true;
}

// Step 11: node fixing and the strengthening of the pool's cuts.
Next fix_and_strengthen(Phase *p) {
  MipBnbContext *ctx = p->ctx;
  RootCutCall *c = p->call;
  if (c->err != 0) return Next::kRound;
  if (ctx->outcome.mip_status == 3) {
    const int fixed = propagator_run_mode(ctx, PropagatorId::kNodeFixing,
                                          MipCallPlace::kRootCutRound, 0, &c->err);
    if (c->err) return Next::kFinish;
    if (p->outer_round == 0 || c->cuts_added > p->cuts_at_round_end)
      p->fix_gain = std::max(p->fix_gain, fixed);
  }
  int out = 0, removed = 0;
  const int strengthened = divbandb_strengthen_pool_cuts(ctx, 1, 1, &out, &removed);
  p->room += removed;
  if (strengthened < 0) {
    c->stop = 1;
    p->lp_status = kRelaxInfeasible;
    return Next::kFinish;
  }
  if (strengthened > 0) {
    const int status = resolve(p);
    if (settled(status)) {
      c->stop = 1;
      return Next::kFinish;
    }
    if (!solved(status) && status != kRelaxUnreliable &&
        (status == 2001 || status == 2016 || interrupted(status))) {
      c->err = status;
      return Next::kFinish;
    }
  }
  return Next::kRound;
}

// Whether the driver allows a restart here and wants one now.
bool restart_allowed_and_wanted(Phase *p) {
  return p->call->restart_ok && bandb_restart_wanted(p->ctx);
}

// The restart test: once the driver is to solve the root's reduced model again as a sub-MIP,
// the rounds' cuts serve this tree only until then. True when the rounds end now (the gap is
// nearly closed, or the model too small for one more round to pay); else this outer round is
// the last, and without tableau cuts when it is the first.
bool restart_ends_rounds(Phase *p) {
  MipBnbContext *ctx = p->ctx;
  if (ctx->settings.is_submip || !restart_allowed_and_wanted(p)) return false;
  int answer = 0;
  if (relative_gap(ctx, &answer) <= 1e-4 || ctx->lpdata.row_count < 101) return true;
  p->restart_flag = 1;
  if (p->outer_round == 0) p->cut_level &= ~kCutBitTableau;
  return false;
}

// One outer round; its result says where the call goes on.
Next outer_round(Phase *p) {
  MipBnbContext *ctx = p->ctx;
  RootCutCall *c = p->call;
  if (bandb_user_tolerance_met(ctx)) p->stop_code = 2;
  if (c->err != 0 || p->stop_code != 0 || gap_closed(ctx)) return Next::kFinish;
  const Next seen = reexamine(p);
  if (seen != Next::kRound) return seen;
  p->fixed_by_heuristic = 0;
  if (!refresh_workspace(p)) return Next::kFail;
  // A failure to classify the rows is an error, not a proof that the root is infeasible.
  int infeasible_row = 0;
  if ((c->err = bandb_refresh_row_data(ctx, &infeasible_row)) != 0) return Next::kFinish;
  if (infeasible_row < 0) {
    c->stop = 1;
    p->lp_status = kRelaxInfeasible;
    return Next::kFinish;
  }
  if (restart_ends_rounds(p)) return Next::kFinish;
  if (!reserve_work(p)) return Next::kFail;
  c->stop = 0;
  const int status_before = ctx->outcome.mip_status;
  const double incumbent_before = ctx->incumbent.incumbent_obj;
  CutRoundLoop loop;
  double user_limit = 0;
  bool limit_changed = false;
  configure_loop(p, &loop, &user_limit, &limit_changed);
  c->err = divbandb_cut_round_loop(ctx, &loop);
  take_loop_counters(p, loop);
  if (settled(p->lp_status) && ctx->outcome.mip_status == 3) {
    bandb_publish_best_bound(ctx, ctx->incumbent.incumbent_user_obj);
    ctx->bounds.best_bound = ctx->incumbent.incumbent_user_obj * ctx->lpdata.obj_sign;
  }
  if (limit_changed) p->cut_time_out = 0;
  ctx->settings.cut_time_limit = user_limit;
  p->resumed = p->stall != 1;
  if (c->stop || gap_closed(ctx) || p->restart_flag) return Next::kFinish;
  // An error of the loop (a stop asked for at a new incumbent) is not overwritten by the fixing.
  if (c->err == 0 && ctx->outcome.mip_status == 3 &&
      (status_before != 3 || ctx->incumbent.incumbent_obj < incumbent_before)) {
    propagator_run_mode(ctx, PropagatorId::kNodeFixing, MipCallPlace::kRootCutRound, 0, &c->err);
    if (c->err) return Next::kFinish;
  }
  if (interrupted(c->err)) return Next::kFinish;
  p->fix_gain = p->cycled = 0;
  if (restart_allowed_and_wanted(p) || gap_closed(ctx)) return Next::kFinish;
  if (!heuristic_cycles(p) || c->stop) return Next::kFinish;
  if (ctx->settings.light_submip()) p->fix_gain = 0;
  if (const Next fixed = fix_and_strengthen(p); fixed != Next::kRound) return fixed;
  p->cuts_at_round_end = c->cuts_added;
  divbandb_fold_fixed_columns(ctx);
  if (p->cut_time_out) return Next::kFinish;
  p->outer_round += 1;
  RootRoundsEnd e;
  e.outer_round = p->outer_round;
  e.first_round_setup = p->first_round_setup;
  e.stall = p->stall;
  e.fix_gain = p->fix_gain;
  e.n = ctx->lpdata.col_count;
  e.m = ctx->lpdata.row_count;
  e.n_int = ctx->ipdata.int_col_count;
  e.fixings = ctx->cuts.fixings;
  e.tightenings = ctx->cuts.tightenings;
  e.active_nodes = ctx->tree.open_count;
  e.lp_count = ctx->stats.lp_count;
  e.gap_closed = gap_closed(ctx);
  e.pass = p->pass;
  e.max_passes = c->max_passes;
  e.err = c->err;
  e.room = p->room;
  e.cycled = p->cycled;
  return divbandb_root_rounds_end(e) ? Next::kFinish : Next::kRound;
}

// The report of the statistics and their transfer into the model's MIP information.
void report(Phase *p) {
  MipBnbContext *ctx = p->ctx;
  if (reportable(p->stats) && may_report(ctx, 2)) divbandb_cut_report(&p->stats, ctx->model);
  if (!ctx->settings.light_submip()) divbandb_cut_stats_to_info(&p->stats, ctx->model);
}

void clean_up(Phase *p) {
  MipBnbContext *ctx = p->ctx;
  if (may_report(ctx, 1)) model_forward_log_line(ctx->model, "\n");
  divbandb_sepwork_free(&p->ws);
  cutgen_workbuf_free(&p->work);
  // The cuts' entries count in the class rules of the branching priorities.
  if (p->call->cuts_added != 0) bandb_update_priorities(ctx);
  if (p->room != 0) cutpool_trim(ctx->model);
  p->call->seconds = seconds_since(p->start);
  p->call->outer_rounds = p->outer_round;
}

// The tree's call: the fixing driver alone on the current node, without re-solves or dives and
// without room for cuts.
int tree_call(Phase *p) {
  int result = 0;
  if (p->call->heu_level > 1 && p->ctx->settings.fixing_driver) {
    int driver_cuts = 0, stop_code = 0;
    std::vector<int> work = driver_work(p);
    const int outer = p->ctx->settings.in_fixing_driver;
    p->ctx->settings.in_fixing_driver = 1;
    HeuristicCall call = driver_call(p, work, &driver_cuts);
    call.time_factor = 1;
    call.stop = &stop_code;
    p->call->err =
        heuristic_run(p->ctx, HeuristicId::kFixingDriver, MipCallPlace::kNodeCutRound, call);
    result = call.result;
    p->ctx->settings.in_fixing_driver = outer;
    if (result == 2) {
      p->room -= driver_cuts;
      p->call->cuts_added += driver_cuts;
    }
  }
  clean_up(p);
  return std::max(result, 0);
}

}  // namespace

int divbandb_root_cut_rounds(MipBnbContext *ctx, RootCutCall *call) {
  Phase p(ctx, call);
  p.start = tstamp_now();
  call->stop = call->err = call->cuts_added = call->reserved_used = 0;
  p.pool_at_start = pool_count(ctx);
  p.room = p.room_at_start = std::max(call->room, 0);
  p.reserve = call->reserve;
  p.cut_level = call->cut_level;
  // The pool's cuts are rows of every relaxation from here on.
  ctx->model->cut_rows_flag = 1;
  if (p.room != 0 && (call->err = cutpool_reserve_cuts(ctx->model, p.room, 0)) != 0) return 0;
  if (cutpool_build_special_row_list(&p.structure_rows, ctx) != 0) return 0;
  p.early_structure = structure_pass_first(p);
  p.gub_model = gub_model(ctx);
  if (!build_workspace(&p)) return 0;
  const bool structure_ok = p.room != 0 && call->root_call != 0;
  if (structure_ok && p.early_structure) {
    const StructureOutcome outcome = structure_pass(&p);
    if (outcome != StructureOutcome::kGoOn) {
      clean_up(&p);
      return outcome == StructureOutcome::kFailed ? 0 : call->stop;
    }
  }
  if (ctx->ipdata.int_col_count == 0) {
    clean_up(&p);
    return 1;
  }
  if (call->root_call == 0) return tree_call(&p);
  if (!heuristics_before_rounds(&p)) {
    clean_up(&p);
    return call->err ? 0 : call->stop;
  }
  // Reduced-cost fixing against an incumbent that came before the phase.
  if (!p.fixed_by_heuristic && p.heu_found == 0 &&
      propagator_run_mode(ctx, PropagatorId::kNodeFixing, MipCallPlace::kRootCutRound, 0,
                          &call->err) > 0)
    p.fixed_by_heuristic = 1;
  if (structure_ok && !p.early_structure && call->err == 0) {
    const int pool_before = pool_count(ctx);
    const StructureOutcome outcome =
        refresh_workspace(&p) ? structure_pass(&p) : StructureOutcome::kFailed;
    if (outcome != StructureOutcome::kGoOn) {
      clean_up(&p);
      return outcome == StructureOutcome::kFailed ? 0 : call->stop;
    }
    if (pool_count(ctx) > pool_before) {
      if (!divbandb_sepwork_grow_cut_room(&p.ws, ctx, p.room)) {
        clean_up(&p);
        return 0;
      }
      p.flow_path_count = divbandb_select_flow_path_rows(&p.ws, ctx);
    }
  }
  Next next = Next::kRound;
  while (next == Next::kRound) next = outer_round(&p);
  if (next == Next::kFail) {
    clean_up(&p);
    return 0;
  }
  if (p.stop_code == 2 && call->stop == 0) call->stop = 2;
  // A time limit or an interrupt, wherever it ended the rounds, leaves the statistics unreported.
  if (!interrupted(call->err)) report(&p);
  clean_up(&p);
  return 1;
}

void divbandb_free_cutpool(MipBnbContext *ctx) {
  ZKfreeCutpool(ctx->model);
}

RootLoopLimits divbandb_root_loop_limits(const RootLoopGate &g) {
  RootLoopLimits out;
  out.round_limit = g.flow_path_many || g.sparse_int_mode >= 2                       ? 50
                    : std::max(g.m, 100) < 5 * g.switch_rows + 5 * g.flow_path_count ? 20
                                                                                     : 15;
  const bool first_with_heuristics = g.outer_round == 0 && g.heu_level > 1;
  if (first_with_heuristics && !g.restart_flag) {
    out.first_round_setup = 1;
    out.tableau_pass_limit = 10;
    const int lp_centis = static_cast<int>(100 * g.max_lp_seconds);
    out.time_budget = (g.flow_path_many ? 20 : 10) * std::max(lp_centis, 10);
  }
  if (g.muted_submip) out.tableau_pass_limit = 3;
  if (first_with_heuristics && g.sparse_int_mode >= 2) out.tableau_pass_limit = 0;
  return out;
}

bool divbandb_root_driver_wanted(const RootDriverGate &g) {
  if (g.heu_level <= 1) return false;
  if (g.flow_path_count > std::max(g.m / 5, 10) + 1 || g.sparse_int_mode != 0) return false;
  const bool detailed = g.muted_submip || (g.heu_level <= 2 && g.gap >= 0.1);
  if (!detailed) return true;
  const bool early_incumbent = g.has_incumbent && (g.muted_submip || g.n >= 2 * g.n_int) &&
                               !g.repair_found && g.early_structure && g.class_3_4_ints != g.n_int;
  const bool branching_model = !g.muted_submip && g.n_int > 49 && g.early_structure &&
                               g.barrier_iters == 0 && g.n_int >= g.strong_branch_count;
  if (early_incumbent || branching_model) return false;
  // The detailed test: rule 2 picks rule 3, rule 4 or the time test.
  enum { kRule3, kRule4, kTimeTest } go = kRule3;
  const double lp = g.max_lp_seconds;
  if (g.barrier_iters != 0 || (!g.muted_submip && !g.early_structure) ||
      (g.muted_submip && g.seconds_left <= 1) || g.n_int <= 20) {
    go = kRule3;
  } else if (g.n < g.m && lp < 2 && g.m < 1000) {
    go = kRule3;
  } else if (std::abs(g.n - g.m) < 100 && g.n_int > 100 && 2 * g.n_int < g.n) {
    go = kRule4;
  } else if (g.repair_found && g.n_int < 50 * g.n) {
    go = kRule3;
  } else if (!g.repair_found && !g.is_submip && g.class_3_4_ints != g.n_int) {
    go = kTimeTest;
  } else if ((3 * g.m < g.n && g.m < g.reserved_cut_limit) ||
             ((g.repair_found || g.class_3_4_ints == g.n_int) && 2 * g.n < g.m)) {
    go = kRule3;
  } else {
    go = kTimeTest;
  }
  if (go == kTimeTest) {
    if (!(lp > 100 || (lp > 10 && g.presolve_seconds > 10))) return false;
    go = kRule3;
  }
  if (go == kRule3 && g.n_int < 6) return false;
  if (((g.has_incumbent || g.use_cutoff > 0) && g.gap <= 0.001) || g.flow_path_many) return false;
  return true;
}

bool divbandb_root_cycles_end(const RootCycleEnd &e) {
  if (!e.gub_model && (e.outer_round > 0 || e.is_submip || e.driver_ran != 0)) return true;
  if (e.stall != 0 || e.n_int < 100 || e.cutoff_before <= e.cutoff) return true;
  if (e.is_submip && e.submip_mode >= 2 && (e.use_cutoff > 1 || e.has_incumbent)) return true;
  // A sub-MIP's bound is at least the one its caller proved.
  const bool caller_bound = e.is_submip && e.submip_mode != 0;
  const double room = e.cutoff - (caller_bound ? std::max(e.bound, e.parent_bound) : e.bound);
  if (room < (std::fabs(e.cutoff) + 1) * 0.005) return true;
  if (e.m >= 501 && 5 * e.m > e.n && e.fixed == 0 && room < 0.1) return true;
  return e.gap_closed || e.cycle + 1 >= kHeuristicCycles + e.gub_model;
}

bool divbandb_root_rounds_end(const RootRoundsEnd &e) {
  if (e.first_round_setup == 0 && e.stall == 0) {
    const bool few_or_many_nodes = e.active_nodes < 1000 || e.active_nodes > 5000;
    if (e.n_int < 2 * e.fixings && few_or_many_nodes && e.lp_count < 1000) return true;
    if (e.n_int < 5 * e.fixings && e.n_int - e.tightenings > 5) return true;
  }
  if (e.gap_closed || e.stall < 0 || e.outer_round >= kOuterRounds ||
      (e.fix_gain == 0 && e.first_round_setup == 0))
    return true;
  // A pass limit of 0 or less lets the round loop run no pass: another round would only solve
  // the relaxation again.
  if (e.pass >= e.max_passes || e.err) return true;
  const bool again =
      e.n < 5 * e.m || e.cycled || e.room == 0 || e.stall != 0 || e.first_round_setup;
  return !again;
}

bool divbandb_root_cycles_wanted(const RootCycleGate &g) {
  if (g.heu_level < 2 || g.no_gain || g.cut_time_out) return false;
  if (g.muted_submip && (g.heu_found == 2 || g.outer_round > 0)) return false;
  const bool later_round_rule = g.outer_round > 0 && !g.gubs_disjoint && !g.step_exempt;
  if (!g.fresh_cuts && (g.heu_found != 0 || later_round_rule)) return false;
  if (later_round_rule && g.heu_seconds >= std::max(30.0, 10 * g.max_lp_seconds)) return false;
  const bool gap_rule = (g.has_incumbent && g.stall <= 0) ||
                        (g.heu_found != 0 && ((g.has_incumbent && g.stall > 0) ||
                                              (!g.has_incumbent && g.use_cutoff > 0)));
  if (gap_rule && !g.step_exempt &&
      ((g.outer_round > 0 && g.gap <= 0.01) || (g.outer_round == 0 && g.gap <= 1e-4)))
    return false;
  if (g.muted_submip && g.driver_ran != 0) return false;
  return true;
}
