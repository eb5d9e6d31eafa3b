// The objective feasibility pump (see objective_pump.h): the set-up of a run, its iteration loop
// and its end.
#include "mip/heuristics/objective_pump.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "core/timestamp.h"
#include "dispatch/basis_install.h"
#include "mip/analysis/root_classes.h"
#include "mip/context/bnb_context.h"
#include "mip/context/bnb_random.h"
#include "mip/context/bnb_services.h"
#include "mip/context/debug_solution.h"
#include "mip/context/gap_test.h"
#include "mip/context/progress_log.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/context/restart_test.h"
#include "mip/cuts/pool_cleanup.h"
#include "mip/heuristics/general_pump.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/heuristics/incumbent_polish.h"
#include "mip/heuristics/point_rounding.h"
#include "mip/heuristics/pump_cuts.h"
#include "mip/heuristics/pump_measures.h"
#include "mip/heuristics/pump_model_swaps.h"
#include "mip/heuristics/pump_progress.h"
#include "mip/heuristics/pump_round.h"
#include "mip/heuristics/pump_rounding.h"
#include "mip/heuristics/pump_visit_store.h"
#include "mip/heuristics/rounding_passes.h"
#include "mip/heuristics/row_repair_toolkit.h"
#include "mip/heuristics/set_row_structure.h"
#include "mip/nodes/tree_bounds.h"
#include "mipdata/column_classes.h"
#include "model/callback_dispatch.h"
#include "model/cut_pool.h"
#include "model/query_solution.h"
#include "model/solver_model.h"

namespace {

// Alternates between a rounded integer point and a relaxation solved toward it, until the two meet
// or a limit ends the run. All state lives in one ObjectivePump record that the step functions
// share; run_loop is a state machine in which each step names the next one and, with kEnd, how the
// run ended. A round writes the relaxation point, bookkeeping rounds it into `candidate`, later
// steps may flip or perturb that, and next_step makes it the `rounded` target of the following
// round. The workspace must exist before the loop starts, and the final polish runs only after the
// scope has given the model back.
constexpr double kStartThreshold = 0.49999999;
constexpr double kLoopThreshold = 0.4999999;
constexpr int kStoreCap = 500;

// The difference is taken in 64 bits because bounds near the ends of the int range would overflow.
// Only the width counts, so a column with bounds 3 and 4 passes as well as a binary.
bool unit_range(const BbIpData &ip, int p) {
  return static_cast<long long>(ip.int_upper[p]) - ip.int_lower[p] == 1;
}

// The count serves in two ways: as the mark from which the run's own cuts are deleted at the end,
// and, less one, as the index of a cut that was just appended.
int cut_count(SolverModel *model) {
  int count = 0;
  cutpool_get_status(model, &count, nullptr);
  return count;
}

// How a step of the loop ends the run: not at all, for good, or with the hand-over to the
// general-integer loop (taken only when it was asked for).
enum class Ending { kNone, kStop, kHandOff, kStopOrHandOff };

// Where the loop goes next.
enum class Step {
  // An ordinary iteration goes kIteration, kRound, kBookkeeping, kAccept, perhaps kPerturb,
  // kCycle, kNext. kStartMode leads back to kRestart and kFlip back to kRound, both without
  // advancing the iteration number.
  kRestart,
  kIteration,
  kRound,
  kStartMode,
  kFound,
  kBookkeeping,
  kIntegral,
  kAccept,
  kFlip,
  kPerturb,
  kCycle,
  kNext,
  kEnd
};

struct ObjectivePump {
  MipBnbContext *ctx;
  SolverModel *model;
  const BbLpData &lp;
  const BbIpData &ip;
  double sigma;
  PackedTimeStamp start;
  const PackedTimeStamp *caller_start = nullptr;  // where the reported heuristic time counts from
  double time_limit, soft_limit;
  int variant, wide_model, after_success;

  // Settings.
  double alpha = 0, decay = 0.9, cut_rel = 0;
  // `stall` is the number of iterations without a new point the run tolerates; 0 makes stalled()
  // stop without looking at the distance. `mode` counts down to 0 through the start-mode passes,
  // and once it is 0 no pass from the start point happens again.
  int stall = 50, mode = kPumpRoundDown, iter_cap = 0, unchanged_cap = 0, solved_cap = 0;
  int store_cap = 0;
  bool all_movable = false, general_movable = false, mask_on = false;
  int mask_kind = 0;
  PumpRowGroups groups;
  int n_unit = 0, n_general = 0, num_bin = 0;

  // Run state.
  int iter = 0, best_iter = 0, improve_iter = 0, drop_iter = -1, restart_iter = -1;
  // last_found_iter is -1 while no point was found, -2 when the run began with an incumbent that
  // counts as a find, and otherwise the iteration of the last find. stalled() treats the three
  // cases differently.
  int last_found_iter = -1, solutions = 0, restarts = 0, no_change = 0;
  // `delta` is the distance that belongs to `rounded` and `d` the one that belongs to `candidate`.
  // A step that changes one of these points must recompute its distance, since the acceptance,
  // cycle and decay tests compare the two.
  double delta = 0, d = 0, best_dist = 0, min_dist = 0, drop_dist = 0, improve_dist = 0;
  double start_dist = 0, restart_best = 0, nine_tenths = 0, obj_scale = 1;
  // inc0 is the incumbent value at the start of the iteration and inc_entry the one at the start
  // of the run; comparing with them tells whether a round, or the whole run, has improved
  // anything.
  double inc0 = 0, inc_entry = 0;
  bool found_now = false, found_before = false, cut_added = false, flipped = false;
  bool stage2_wanted = false, has_restart_copy = false;
  int exclusion = -1;  // the active exclusion cut, -1 none
  // The columns still away from their rounding, split into movable ones (m34) and the others.
  // accept_step counts them and flip_step relies on these counts, so flip_step must directly
  // follow it.
  int m34 = 0, m_other = 0;
  PumpCutInfo cut;
  int result = 0;

  // Workspace.
  const double *start_point = nullptr;
  bool start_given = false;
  // Two index spaces meet here: `rounded`, `candidate`, `flip_state` and `flip_candidates` are
  // indexed by position in the integer column list, while the costs, weights, masks and the flip
  // and tie counts are indexed by model column.
  std::vector<double> rounded, candidate, costs, dist_costs, weights, restart_copy;
  std::vector<int> col_list, col_mask, flip_count, tie_count, flip_state;
  std::vector<PumpFlipCandidate> flip_candidates;
  PumpRowMarks marks;
  PumpVisitStore store;
  RelaxationSnapshot point;

  ObjectivePump(MipBnbContext *c, double limit, double soft, int v, int wide, int after)
      : ctx(c),
        model(c->model),
        lp(c->lpdata),
        ip(c->ipdata),
        sigma(c->lpdata.obj_sign),
        start(tstamp_now()),
        time_limit(limit),
        soft_limit(soft),
        variant(v),
        wide_model(wide),
        after_success(after) {}

  double cutoff() const { return ctx->incumbent.incumbent_obj; }
  double incumbent() const { return ctx->incumbent.incumbent_obj; }
  bool has_incumbent() const { return ctx->outcome.mip_status == 3; }
  double best_bound() const { return ctx->bounds.best_bound; }
  double seconds() const {
    const PackedTimeStamp now = tstamp_now();
    const PackedTimeStamp spent = tstamp_diff(&now, &start);
    return tstamp_seconds(spent);
  }
  // Null stands for "no column masked", so switching mask_on off is enough to bring every column
  // back without clearing the array.
  const int *mask() const { return mask_on ? col_mask.data() : nullptr; }
  bool masked(int j) const { return mask_on && col_mask[j] != 0; }
  double distance(const double *x, const double *r) const {
    return bnbheu_integer_distance(ctx, x, r, 0);
  }
  void round_into(const double *x, std::vector<double> &out, double threshold, int how, bool ties) {
    bnbheu_pump_round_point(ctx, x, out.data(), 0, threshold, how,
                            ties ? tie_count.data() : nullptr, nullptr, mask());
  }
  // True when the grouped rows are at most a fifth of all rows: with 1000 rows, up to 200 of them.
  bool row_groups_sparse() const { return 5 * groups.total() <= lp.row_count; }
  // The heuristic time with this run's share so far.
  PackedTimeStamp heuristic_time() const {
    const PackedTimeStamp now = tstamp_now();
    const PackedTimeStamp spent = tstamp_diff(&now, caller_start ? caller_start : &start);
    // The sum is only returned, not stored, so asking for it in every iteration does not by itself
    // count the run's time repeatedly.
    return tstamp_sum(&ctx->stats.heuristic_time, &spent);
  }
};

// Settings from the parameters and the model (the set-up's steps on budgets and modes).
void choose_settings(ObjectivePump &r) {
  const BnbSettings &s = r.ctx->settings;
  r.alpha = s.fp_weight;
  // The relative step of the objective cut is at least 0.01. Outside fp_mode 3 it falls back to 0
  // for the root variant and for models that are not wide, and update_cut_after_point may raise it
  // again later.
  r.cut_rel = std::max(s.relopttol, 0.01);
  r.iter_cap = r.unchanged_cap = s.fp_itr_limit;
  if (s.fp_mode == 3) {
    r.solved_cap = 0;
  } else {
    if (r.variant == kObjectivePumpFromRoot || r.wide_model == 0) r.cut_rel = 0;
    r.solved_cap = s.fp_mode == 1 ? 50 : 0;
  }
  r.groups = bnbheu_pump_row_groups(r.ctx);
  r.store_cap = bnbheu_objective_pump_store_size(s.fp_itr_limit);
  // When at least half of the rows are in the packing_equal group, iterations and store are both
  // held to 100, and without an incumbent the objective weight is dropped. With 200 rows, 100 such
  // rows are enough.
  if (s.fp_mode != 3 && 2 * r.groups.packing_equal >= r.lp.row_count) {
    r.iter_cap = r.store_cap = 100;
    if (!r.has_incumbent()) r.alpha = 0;
  }
}

// Counts over the integer columns and the modes they give.
void count_columns(ObjectivePump &r) {
  const BnbSettings &s = r.ctx->settings;
  const BbIpData &ip = r.ip;
  int n = 0, n_mov = 0, n_gen = 0, n_gen_mov = 0, not_vub = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    const long long range = static_cast<long long>(ip.int_upper[p]) - ip.int_lower[p];
    if (range == 1) ++r.n_unit;
    if (range > 1) ++r.n_general;
    if (range == 1 && ip.int_lower[p] == 0) ++r.num_bin;
    // A column counts as not_vub unless its single entry lies in a variable-bound row. The test
    // comes before fixed columns are skipped, because the total is compared with the number of all
    // integer columns below.
    const RoundColumn col = bnbround_column(r.ctx, j);
    if (col.count != 1 ||
        static_cast<unsigned char>(r.lp.row_class[col.row(0)]) != kRowVariableBound)
      ++not_vub;
    // Fixed columns are left out of the movable counts; otherwise one fixed column that cannot
    // move would make all_movable false.
    if (range == 0) continue;
    ++n;
    const bool mov = bnbheu_col_movable(r.lp, j);
    n_mov += mov;
    if (range > 1) {
      ++n_gen;
      // For a general-integer column, being a flow column is as good as being movable; the
      // unit-range columns do not get this allowance.
      n_gen_mov += mov || (bnbround_col_flags(r.ctx, j) & kColFlowColumn);
    }
  }
  if (r.ctx->root_analysis.pure_integer && s.fp_mode == 1 && n_mov == 0 && n_gen_mov == 0)
    r.unchanged_cap = std::min(r.unchanged_cap, 25);
  // This needs at least one general column, all of them movable or flow columns, and at least one
  // unfixed column that is not general. It later selects the smaller slack of the exclusion cut
  // and allows the general loop even after points were found.
  r.general_movable = n_gen > 0 && n_gen == n_gen_mov && n_gen < n;
  // Also true when no unfixed column is left, since both counts are then 0. Mode 0 skips the
  // start-mode passes altogether.
  r.all_movable = n_mov == n;
  if (r.all_movable) {
    r.mode = 0;
    // Fewer than a tenth of the columns may lie outside a single variable-bound row: with 200
    // integer columns, at most 19. The objective weight then starts near 1 and decays slowly.
    if (10 * not_vub < ip.int_col_count && ip.int_col_count > 100) {
      r.stall = 5;
      r.alpha = 0.999;
      r.decay = 0.99;
    }
  } else if (r.variant == kObjectivePumpFromRoot) {
    r.alpha = 0.005;
  }
  // This comes last so that it overrides the stall value of the branch above. In fp_mode 1 it
  // applies only when some unfixed column cannot move.
  if (s.fp_mode == 2 || (s.fp_mode == 1 && n_mov < n)) r.stall = r.after_success ? 5 : 0;
}

// False means that memory ran out. pump() then returns 0, so the heuristic is skipped without
// failing the solve. `costs` is copied here, before any round changes the model's objective,
// because it is also what the scope reloads at the end.
bool allocate(ObjectivePump &r) {
  const int n = r.lp.col_count, k = r.ip.int_col_count;
  try {
    r.rounded.assign(k, 0);
    r.candidate.assign(k, 0);
    r.costs.assign(r.model->obj_coef, r.model->obj_coef + n);
    r.dist_costs.assign(n, 0);
    r.weights.assign(n, 1.0);
    r.col_list.resize(n);
    std::iota(r.col_list.begin(), r.col_list.end(), 0);
    r.col_mask.assign(n, 0);
    r.flip_count.assign(n, 0);
    r.tie_count.assign(n, 0);
    r.flip_state.assign(k, 0);
    r.flip_candidates.assign(k, PumpFlipCandidate{0, 0});
    bnbheu_pump_row_marks_init(&r.marks, r.lp.row_count);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return bnb_snapshot_create(&r.point, r.model->num_cols, r.model->num_rows, 0) == 0;
}

// The mask of the set-row structure analysis, chosen from the start point.
void set_mask(ObjectivePump &r) {
  std::vector<int> counts(static_cast<size_t>(r.lp.col_count) + 2 * r.lp.row_count + 2);
  std::vector<double> scratch(static_cast<size_t>(r.lp.col_count) + 1);
  // The analysis looks at the start point, so the mask belongs to this run only. Kind 1 is dropped
  // at the first point found, and a mask of any kind is dropped when an integral relaxation point
  // turns out infeasible in a model without general columns.
  r.mask_kind = bnbheu_set_row_structure(r.ctx, r.col_mask.data(), r.start_point, counts.data(),
                                         scratch.data());
  r.mask_on = r.mask_kind != 0;
}

// Adds the objective cut with step gamma (force: without a usable cutoff). Returns the work
// arrays' growth error.
int add_objective_cut(ObjectivePump &r, double gamma, int force) {
  BnbWorkArrays &w = r.ctx->work;
  return bnbheu_add_objective_cut(r.ctx, &r.cut, &r.cut.cut_rhs, r.costs.data(), w.work_i.data(),
                                  w.work_d.data(), gamma, force);
}

// The objective cut before the loop, when there is a cutoff.
int initial_objective_cut(ObjectivePump &r) {
  const double z = r.cutoff(), b = r.best_bound();
  // A cutoff of 1e30 or more means that there is none, so there is no value to place a cut below.
  // Otherwise a known objective step gives a cut unless the run follows a success; without a step
  // only a follow-up run with a very wide gap gets one, and that one is forced.
  if (z >= 1e30) return 0;
  const double step = r.ctx->bounds.obj_step, grid = r.ctx->bounds.obj_grid;
  int rc = 0;
  if (step > 0 && !r.after_success)
    rc = add_objective_cut(r, 0, 0);
  else if (step == 0 && r.after_success && b < -1000 && z > 1000 && std::fabs(z - b) > 1e5)
    rc = add_objective_cut(r, 0, 1);
  // With the cutoff within four grid units of the bound there is hardly any objective left to
  // gain, so the weight goes to 0 and the rounds aim at feasibility. With a grid of 0.25 this
  // means a gap below 1.
  if (step > 0 && std::fabs(z - b) < 4 * grid) r.alpha = 0;
  return rc;
}

// The objective cut's next target (false when none is computed).
bool cut_target(const ObjectivePump &r, double *target) {
  PumpCutRule rule;
  rule.gamma = r.cut_rel;
  // A run after a success counts as if two more points had been found: 3 solutions give a count of
  // 5.
  rule.count = r.solutions + 2 * std::min(r.after_success, 1);
  rule.fine = r.all_movable;
  rule.early_large_step =
      r.after_success && 3 * (r.groups.packing_equal + r.groups.packing) > r.lp.row_count;
  return bnbheu_pump_cut_target(r.ctx, rule, target);
}

// Lowers the objective cut to its target when that tightens it.
void tighten_cut(ObjectivePump &r) {
  double target = 0;
  // The right-hand side only ever moves down here. The pool's value and cut_rhs change together,
  // because the next comparison reads the copy in cut_rhs.
  if (r.cut.objective_cut < 0 || !cut_target(r, &target) || target >= r.cut.cut_rhs) return;
  cutpool_set_rhs(r.model, 1, &r.cut.objective_cut, &target);
  r.cut.cut_rhs = target;
}

// The objective cut after a round found a point. Returns the growth error of a new cut.
int update_cut_after_point(ObjectivePump &r, int s) {
  const BnbSettings &set = r.ctx->settings;
  const double step = r.ctx->bounds.obj_step;
  const bool unchanged = r.incumbent() == r.inc0;
  const bool update = step > 0 || set.fp_mode == 3 || unchanged ||
                      (r.variant == kObjectivePumpDriver && r.wide_model);
  if (!update) return 0;
  // A point was found but the incumbent stayed the same: with a zero step the cut would demand no
  // real improvement, so the step becomes 0.01.
  if (unchanged && step == 0 && r.cut_rel == 0) r.cut_rel = 0.01;
  if (r.cut.objective_cut < 0) {
    if (const int rc = add_objective_cut(r, r.cut_rel, 0)) return rc;
    r.cut_added = true;
    // True when more than a third of the rows are packing rows. The index is tested again below
    // because adding a cut can succeed without error and still leave none.
    const bool dense_sets = r.lp.row_count < 3 * (r.groups.packing_equal + r.groups.packing);
    if (r.cut.objective_cut >= 0 && r.after_success && dense_sets) tighten_cut(r);
  } else {
    tighten_cut(r);
  }
  // The step grows fivefold for a point whose relaxation was integral: 0.01, 0.05, then 0.25
  // without an objective step. With one, the third value is held at 0.1.
  if (r.cut_rel < 0.2 && s > 1) r.cut_rel = std::min(5 * r.cut_rel, step > 0 ? 0.1 : 0.25);
  return 0;
}

// Adds the "HEU" cut that forbids `candidate` against the relaxation point, its right-hand side
// raised by `slack`. Returns false when the run must end (a growth error in r.result).
bool add_exclusion_cut(ObjectivePump &r, double slack) {
  MipBnbContext *ctx = r.ctx;
  BnbWorkArrays &w = ctx->work;
  double rhs = 0;
  int count = 0;
  bnbheu_pump_exclusion_terms(ctx, r.candidate.data(), r.point.x.data(), nullptr, 0, &rhs, &count,
                              w.work_d.data(), w.work_i.data(), 0);
  // No terms means no cut, which is not an error: the run goes on with `exclusion` still -1. The
  // same holds when the pool does not take the cut.
  if (count <= 0) return true;
  int stored = 0;
  const MipDebugTentativeRows own(ctx);
  if (heuristic_add_cut(ctx, heuristic_cut(-1, rhs + slack, count, w.work_i.data(), w.work_d.data(),
                                           "HEU", 1, ctx->settings.zero_tol, &stored)) != 1)
    return true;
  // A new row can make the work arrays too short for the next round, so they grow at once. The cut
  // was appended last, which gives its index.
  if ((r.result = bandb_grow_work_arrays(ctx)) != 0) return false;
  r.exclusion = cut_count(r.model) - 1;
  return true;
}

void reset_weights(ObjectivePump &r) {
  std::fill(r.weights.begin(), r.weights.end(), 1.0);
}

// A. The start point rounded with the current mode, the store emptied and the trackers reset.
void restart_from_start(ObjectivePump &r) {
  r.round_into(r.start_point, r.rounded, kStartThreshold, r.mode, false);
  r.delta = r.distance(r.start_point, r.rounded.data());
  r.store.count = 0;
  double a = 0, dd = 0;
  bnbheu_pump_cycle_check(r.ctx, &r.store, r.rounded.data(), r.alpha, r.delta, &a, &dd,
                          r.ctx->work.work_i.data(), 0);
  // All distance trackers start from the rounding of the start point, so later progress is
  // measured against this mode's own start and not against the previous mode's.
  r.min_dist = r.drop_dist = r.improve_dist = r.best_dist = r.start_dist = r.delta;
  r.best_iter = r.iter;
}

// C. One round toward `rounded`. Returns the next step.
Step round_step(ObjectivePump &r, int *s, Ending *end) {
  MipBnbContext *ctx = r.ctx;
  double remaining = -1;
  if (r.time_limit > -1) {
    // A negative answer is a user interrupt and becomes the run's error; a positive one ends the
    // run with result 0. A time_limit of -1 means no limit and skips the test.
    const int dispatch = callback_dispatch(r.model, r.start, r.time_limit, 5, 0);
    if (dispatch != 0) {
      if (dispatch < 0) r.result = ZKERR_USER_INTERRUPT;
      *end = Ending::kStop;
      return Step::kEnd;
    }
    // The round's deadline counts from the solve's start.
    const PackedTimeStamp now = tstamp_now();
    const PackedTimeStamp since = tstamp_diff(&now, &ctx->stats.start_time);
    // For example, with 100 seconds since the solve began, a limit of 20 and 5 already used by
    // this run, the round gets 115. An overrun limit gives the present moment, not an earlier one.
    remaining = tstamp_seconds(since) + std::max(0.0, r.time_limit - r.seconds());
  }
  BnbWorkArrays &w = ctx->work;
  int warn = 0;
  r.result =
      bnbheu_pump_round(ctx, &r.point, nullptr, nullptr, r.rounded.data(), r.costs.data(),
                        r.dist_costs.data(), r.weights.data(), r.obj_scale, r.alpha, r.delta, 0, 1,
                        remaining, std::min(w.work_i_len, static_cast<int>(w.work_i.size())),
                        std::min(w.work_d_len, static_cast<int>(w.work_d.size())), w.work_i.data(),
                        w.work_d.data(), r.col_list.data(), s, 0, nullptr, r.mask(), &warn);
  if (r.result != 0 || *s < 0) {
    *end = Ending::kStop;
    return Step::kEnd;
  }
  const bool unchanged = r.incumbent() == r.inc0;
  const int since_found = r.iter - r.last_found_iter;
  // Both tests end runs that only repeat themselves: rounds without a point after more than four
  // solutions in a follow-up run, or integral points that no longer improve the incumbent more
  // than five iterations after the last find.
  const bool stale_zero =
      *s == 0 && unchanged && r.stall < since_found && r.after_success && r.solutions > 4;
  const bool stale_found = *s > 1 && since_found > 5 && unchanged && r.iter > 9 && r.mode == 0 &&
                           (r.stall != 0 || (ctx->bounds.obj_step == 0 && r.cut_rel == 0));
  double gap = 0, aopt = 0;
  const int verdict = bandb_gap_test(ctx, &gap, &aopt);
  if (stale_zero || stale_found || verdict != kGapContinue || (warn && gap < 0.1)) {
    *end = Ending::kStop;
    return Step::kEnd;
  }
  if (*s > 0) return Step::kFound;
  return r.mode > 0 ? Step::kStartMode : Step::kBookkeeping;
}

// D. A start-mode pass: the start point was tried rounded down, then up, then to nearest.
Step start_mode_step(ObjectivePump &r) {
  r.round_into(r.point.x.data(), r.candidate, kLoopThreshold, 0, false);
  r.d = r.distance(r.point.x.data(), r.candidate.data());
  // The first pass is kept in any case, later ones only when closer to integrality. Only the two
  // directed modes come through here; the last mode goes straight on to bookkeeping, which
  // compares its point with the copy.
  const bool keep =
      (r.mode == 2 && !r.has_restart_copy) || (r.has_restart_copy && r.d < r.restart_best);
  if (keep) {
    r.restart_copy.assign(r.point.x.begin(), r.point.x.begin() + r.lp.col_count);
    r.has_restart_copy = true;
    r.restart_best = r.d;
  }
  --r.mode;
  // Tested after the decrement, so it applies once, after the first pass. With a start distance of
  // 8, a pass that ends at 5 is below 6 and lowers alpha.
  if (r.mode == 1 && r.d < 0.75 * r.start_dist) r.alpha *= r.decay;
  return Step::kRestart;
}

// E. A round found a point (s 1: by its rounding, 2: the relaxation point was integral).
Step found_step(ObjectivePump &r, int s, Ending *end) {
  MipBnbContext *ctx = r.ctx;
  if (r.mask_kind == 1) {
    r.mask_kind = 0;
    r.mask_on = false;
  }
  // A best_dist of 0 reads as "none yet", so bookkeeping takes the next distance and iteration as
  // the best. A min_dist of 0 also disables the solved_cap stop, which needs at least 1.
  r.best_iter = 0;
  r.best_dist = r.min_dist = 0;
  const double step = ctx->bounds.obj_step, grid = ctx->bounds.obj_grid;
  if (step > 0) {
    // The bound is rounded to the objective grid in the user's sense of optimisation and turned
    // back by the sign before it is compared with the cutoff.
    const double g = node_round_to_granularity(ctx, r.best_bound() * r.sigma, grid);
    if (std::fabs(r.cutoff() - g * r.sigma) <= 4 * grid) r.alpha = 0;
  }
  if (r.mode > 0) r.stall = std::max(r.stall, 2);
  // An improved incumbent earns one more iteration of patience, up to 5. A stall of 0 is left
  // alone, since it means stopping early.
  if (r.stall > 0 && r.incumbent() != r.inc0 && r.stall < 5) ++r.stall;
  r.has_restart_copy = false;
  if ((r.result = update_cut_after_point(r, s)) != 0) {
    *end = Ending::kStop;
    return Step::kEnd;
  }
  r.found_now = true;
  ++r.solutions;
  // The first point found from the root moves the small starting weight halfway to the configured
  // one: 0.005 and 0.995 give 0.5.
  if (r.variant == kObjectivePumpFromRoot && r.solutions == 1 && !r.all_movable)
    r.alpha = (r.alpha + ctx->settings.fp_weight) / 2;
  // The exclusion cut was aimed at one earlier rounding and would only restrict the search from
  // here on. Setting the index to -1 lets a later step add a new one.
  if (r.exclusion >= 0) {
    cutpool_deactivate_cuts(r.model, 1, &r.exclusion);
    r.exclusion = -1;
  }
  if (s == 2) reset_weights(r);
  int error = 0;
  const int fixed = bnbheu_pump_fixing_pass(ctx, &r.store, r.costs.data(), &error);
  if (error) r.result = error;
  if (fixed < 0 || error) {
    *end = Ending::kStop;
    return Step::kEnd;
  }
  if (!r.all_movable && r.iter > 9 && bandb_restart_wanted(ctx) && ctx->settings.fp_mode != 3) {
    *end = Ending::kStopOrHandOff;
    return Step::kEnd;
  }
  // Set after the stall adjustment above, which still needs the old mode. From here on the
  // start-mode passes are over for this run.
  r.mode = 0;
  r.last_found_iter = r.iter;
  return Step::kBookkeeping;
}

// The stall stops of the bookkeeping step (only when no objective cut was added in this
// iteration).
bool stalled(const ObjectivePump &r) {
  const int n = r.iter - r.last_found_iter;
  // The first iterations after a find are exempt: three, or ten in fp_mode 3. With last_found_iter
  // at -1 or -2 the difference is one or two larger than the iteration number.
  if (n <= (r.ctx->settings.fp_mode == 3 ? 10 : 3)) return false;
  if (r.last_found_iter < 0) {
    if (r.last_found_iter == -2 && r.iter > 10) return true;
  } else if (r.stall < n && (r.stall == 0 || r.delta > 1.1 * r.improve_dist)) {
    return true;
  }
  if (r.solved_cap > 0 && r.has_incumbent() && r.min_dist >= 1 && r.iter >= r.solved_cap)
    return true;
  if (r.variant == kObjectivePumpFromRoot && r.iter - r.best_iter > (r.has_incumbent() ? 50 : 99))
    return true;
  return r.variant == kObjectivePumpDriver && !r.all_movable && r.has_incumbent() &&
         r.iter - r.best_iter > 100;
}

// F. The bookkeeping after a round.
Step bookkeeping_step(ObjectivePump &r, Ending *end) {
  MipBnbContext *ctx = r.ctx;
  const BnbSettings &set = ctx->settings;
  const double *x = r.point.x.data();
  // The size of the objective at the new point without its constant, and at least 1, so that an
  // objective near zero cannot make the scale vanish.
  r.obj_scale = std::max(
      1.0, std::fabs(bnbheu_objective_of_point(ctx, r.costs.data(), x) - r.lp.obj_constant));
  // Tested before `d` is computed: stalled() works on the distances of the previous iteration. A
  // cut added in this iteration changes the problem, so the stall tests are put off.
  if (!r.cut_added && stalled(r)) {
    *end = Ending::kStopOrHandOff;
    return Step::kEnd;
  }
  r.round_into(x, r.candidate, kLoopThreshold, 0, true);
  r.d = r.distance(x, r.candidate.data());
  // The two decays can both apply. A distance above `delta` is also above nine tenths of it, so
  // with a decay of 0.9 alpha falls to 0.81 of its value, and the rounds lean further toward
  // feasibility.
  if (r.d > r.delta || (r.iter > 10 && r.variant == kObjectivePumpFromRoot && r.cutoff() >= 1e30))
    r.alpha *= r.decay;
  if (r.d >= r.nine_tenths && r.d > 1e-4) r.alpha *= r.decay;
  if (r.best_dist == 0 || r.d < r.best_dist) {
    r.best_dist = r.d;
    r.best_iter = r.iter;
  }
  if (r.has_restart_copy) {
    // The kept start-mode point returns only when it was much better: with 0.5 kept, a present
    // distance of 2 qualifies. It is copied in place, so `x` stays valid, and it must be rounded
    // again because `candidate` belonged to the other point. Either way the copy is used up.
    if (r.d > 3 * r.restart_best && r.d > 1) {
      std::copy(r.restart_copy.begin(), r.restart_copy.end(), r.point.x.begin());
      r.round_into(x, r.candidate, kLoopThreshold, 0, false);
      r.d = r.distance(x, r.candidate.data());
    }
    r.has_restart_copy = false;
  }
  bnbheu_pump_progress_step(ctx, r.iter, r.d);
  if (r.unchanged_cap < r.iter && r.incumbent() == r.inc_entry) {
    *end = Ending::kStop;
    return Step::kEnd;
  }
  if (r.soft_limit > -1 && (r.incumbent() == r.inc_entry || (!r.all_movable && set.fp_mode < 3))) {
    const int dispatch = callback_dispatch(r.model, r.start, r.soft_limit, 5, 0);
    if (dispatch != 0) {
      if (dispatch < 0) r.result = ZKERR_USER_INTERRUPT;
      *end = Ending::kStop;
      return Step::kEnd;
    }
  }
  if ((r.result = bnbheu_pump_time_check(ctx)) != 0) {
    *end = Ending::kStop;
    return Step::kEnd;
  }
  // After 50 iterations without a solution the run must have halved its start distance. With a
  // start of 10, a best of 6 and 7 now, 10 is below 12 and the run ends.
  if (set.fp_mode < 3 && r.solutions == 0 && r.iter > 49 && r.d > 1 &&
      r.start_dist < 2 * std::min(r.improve_dist, r.d)) {
    *end = Ending::kStop;
    return Step::kEnd;
  }
  if (r.iter % 10 == 0) {
    const int rc = bandb_progress_log(ctx, 0, set.has_time_limit ? set.timlim : -1, 0);
    if (rc == ZKERR_ITERATION_LIMIT || rc == ZKERR_TIME_LIMIT || rc == ZKERR_USER_INTERRUPT) {
      r.result = rc;
      *end = Ending::kStop;
      return Step::kEnd;
    }
  }
  // A find in the previous iteration restarts both trackers even when the distance grew, because
  // the cut and the weights may have changed since.
  if (r.found_before || r.d < r.improve_dist - 1e-5) {
    r.improve_dist = r.d;
    r.improve_iter = r.iter;
  }
  if (r.drop_iter == -1 || r.d < r.drop_dist - 1e-5 || r.found_before) {
    r.drop_dist = r.d;
    r.drop_iter = r.iter;
  }
  r.min_dist = std::min(r.min_dist, r.d);
  if (r.d < set.inttol && !r.found_now && !r.cut_added) return Step::kIntegral;
  return Step::kAccept;
}

// G. An integral relaxation point that is not feasible.
Step integral_step(ObjectivePump &r, Ending *end) {
  // Without general columns a mask may hide the cause of the infeasibility, so it is dropped first
  // and the point goes on to acceptance. The exclusion cut follows when this happens again, and no
  // second one is added while one is active.
  if (r.n_general == 0) {
    if (r.mask_on) {
      r.mask_on = false;
      return Step::kAccept;
    }
    if (r.exclusion < 0 && !add_exclusion_cut(r, r.general_movable ? 1 : 10)) {
      *end = Ending::kStop;
      return Step::kEnd;
    }
    return Step::kNext;
  }
  if (r.exclusion >= 0) {
    *end = Ending::kHandOff;
    return Step::kEnd;
  }
  if (!add_exclusion_cut(r, r.general_movable ? 1 : 10)) {
    *end = Ending::kStop;
    return Step::kEnd;
  }
  // This counts every integer column that is not 0/1, fixed ones included. Ten of them need at
  // least 1000 binaries to stay in this loop; stage2_wanted then turns a later kStopOrHandOff into
  // the hand-over.
  const int generals = r.ip.int_col_count - r.num_bin;
  if (generals <= 100 && r.num_bin >= 100 * generals) {
    r.stage2_wanted = true;
    return Step::kNext;
  }
  *end = Ending::kHandOff;
  return Step::kEnd;
}

// The unit-range columns of the rounding the mask leaves in.
template <typename Visit>
void for_unit_columns(const ObjectivePump &r, Visit visit) {
  for (int p = 0; p < r.ip.int_col_count; ++p) {
    const int j = r.ip.int_col_list[p];
    if (unit_range(r.ip, p) && !r.masked(j)) visit(p, j);
  }
}

// H. Whether the new rounding is taken, flipped or perturbed.
Step accept_step(ObjectivePump &r) {
  // With a point just found and an objective cut in place, the new rounding is taken as it is,
  // since the cut already drives the next round elsewhere.
  const bool keep_found = r.found_now && r.cut.objective_cut >= 0;
  int changes = 0;
  for_unit_columns(r, [&](int p, int) { changes += r.candidate[p] != r.rounded[p]; });
  if (changes > 0) {
    r.no_change = 0;
    if (keep_found) return Step::kNext;
    // A changed rounding at the same distance suggests that the pump is circling, so it is
    // perturbed; otherwise the cycle test decides.
    return std::fabs(r.delta - r.d) >= 1e-5 ? Step::kCycle : Step::kPerturb;
  }
  ++r.no_change;
  const Step perturb = keep_found ? Step::kNext : Step::kPerturb;
  // One flip per iteration: `flipped` is cleared only in kIteration, while a flip returns to
  // kRound. Without this test the two could alternate forever.
  if (r.flipped) return perturb;
  const bool sparse = r.row_groups_sparse();
  if (r.d >= 1 && (r.has_incumbent() || (r.iter < 50 && (r.iter < 10 || sparse)))) return perturb;
  r.m34 = r.m_other = 0;
  const double tol = r.ctx->settings.inttol;
  for_unit_columns(r, [&](int p, int j) {
    if (std::fabs(r.point.x[j] - r.candidate[p]) <= tol) return;
    ++(bnbheu_col_movable(r.lp, j) ? r.m34 : r.m_other);
  });
  const int m = r.m_other;
  if (m == 0) return perturb;
  // Flips only when few enough columns are away from their rounding. For example, 5 such columns
  // at distance 0.5 in iteration 5 exceed the limit of 2 and lead to a perturbation; in iteration
  // 60 the limit is 100 and they are flipped.
  const auto by_size = [&](int limit) { return m > limit ? perturb : Step::kFlip; };
  if (m < 21 && r.d < 0.1) return Step::kFlip;
  const bool tiny = r.no_change > 1 && r.d < 0.01;
  if (r.has_incumbent() || r.iter < 10 || sparse) {
    if (r.iter >= 50) return by_size(100);
    return tiny ? by_size(100) : by_size(2);
  }
  if (r.iter >= 50) return by_size(100);
  if (m < 21) return Step::kFlip;
  return tiny ? by_size(100) : perturb;
}

// I. A local flip of the columns the acceptance step counted; the round is solved again.
void flip_step(ObjectivePump &r) {
  const double tol = r.ctx->settings.inttol;
  const auto far = [&](int p, int j) { return std::fabs(r.point.x[j] - r.candidate[p]) > tol; };
  // Up to 20 movable columns go to the bound they can move to, the upper one for kColLockedDown
  // and else the lower. Both roundings are set so that they agree on these columns.
  if (r.m34 > 0 && r.m34 < 21) {
    for_unit_columns(r, [&](int p, int j) {
      if (!far(p, j) || !bnbheu_col_movable(r.lp, j)) return;
      const double bound =
          bnbround_col_class(r.lp, j) == kColLockedDown ? r.ip.int_upper[p] : r.ip.int_lower[p];
      if (std::fabs(r.rounded[p] - bound) > 0.5) r.rounded[p] = r.candidate[p] = bound;
    });
  }
  int fewest = -1;
  for_unit_columns(r, [&](int p, int j) {
    if (far(p, j) && !bnbheu_col_movable(r.lp, j) && (fewest < 0 || r.flip_count[j] < fewest))
      fewest = r.flip_count[j];
  });
  bool done = false;
  for_unit_columns(r, [&](int p, int j) {
    if (done || !far(p, j) || bnbheu_col_movable(r.lp, j)) return;
    // With exactly two candidates only the one flipped less often changes, the first on a tie, so
    // that repeated flips take turns. With any other number all of them change.
    if (r.m_other == 2) {
      if (r.flip_count[j] > fewest) return;
      done = true;
    }
    ++r.flip_count[j];
    const double l = r.ip.int_lower[p];
    // The range is one, so the other end is always l or l + 1 and the flipped value stays within
    // the bounds.
    r.rounded[p] = std::fabs(r.rounded[p] - l) <= 0.5 ? l + 1 : l;
    double &w = r.weights[j];
    // Close to integrality the flipped column's weight rises 1, 10, 20, 40, 80, 160 and then
    // stays, pulling the relaxation harder to the new side.
    if (w < 100 && r.d <= 1) w = w > 1 ? 2 * w : 10 * w;
  });
  r.flipped = true;
}

// I'. A random perturbation, unless the distance fell by a tenth.
Step perturb_step(ObjectivePump &r, Ending *end) {
  // A fall from 10 to 8.5 is more than a tenth, so the run is making progress and no noise is
  // added. The larger obj_scale lasts for one round, as bookkeeping computes it afresh.
  if (r.delta > r.d && r.delta - r.d > 0.1 * r.delta) {
    if (r.iter < 50)
      r.obj_scale *= 1.5;
    else
      r.alpha *= 0.9;
    return Step::kCycle;
  }
  // Between 10 flips and, for the largest draws, about 30; a draw in the middle of the range gives
  // about 20.
  const int flips = bnb_random_next(&r.ctx->random) * 20 / kBnbRandomMax + 10;
  if (bnbheu_pump_flip(r.ctx, r.candidate.data(), r.point.x.data(), r.weights.data(), &r.marks,
                       r.flip_candidates.data(), r.flip_state.data(), flips, 0, r.iter) > 0) {
    r.no_change = 0;
    // The flips changed `candidate`, so its distance is taken again before the cycle test uses it.
    // When nothing could be flipped close to integrality, an exclusion cut is tried instead,
    // unless one is active.
    r.d = r.distance(r.point.x.data(), r.candidate.data());
  } else if (r.exclusion < 0 && r.d < 0.5 && !add_exclusion_cut(r, 1)) {
    *end = Ending::kStopOrHandOff;
    return Step::kEnd;
  }
  return Step::kCycle;
}

// J. The cycle test, and an exclusion cut or a restart on a cycle or a stall.
Step cycle_step(ObjectivePump &r, Ending *end) {
  MipBnbContext *ctx = r.ctx;
  double a = 0, dd = 0;
  const int k = bnbheu_pump_cycle_check(ctx, &r.store, r.candidate.data(), r.alpha, r.d, &a, &dd,
                                        ctx->work.work_i.data(), 0);
  // The reported distance must agree with the present one to about one part in ten thousand: 0.5
  // and 0.50003 agree. A clearly lower alpha with a smaller distance is not a cycle, because the
  // next round then solves a different objective.
  const bool cycle = k >= 0 && (a - r.alpha < 0.005 || r.d >= dd) &&
                     std::fabs(dd - r.d) < 1e-4 * std::max(dd, 1e-4);
  const int since = r.iter - std::max(r.improve_iter, r.restart_iter);
  const bool stall = since > 70 || (r.iter - r.drop_iter > 10 && (r.iter > 70 || r.solutions > 0));
  if (!cycle && !stall) {
    if (k >= 0) return Step::kNext;
    *end = Ending::kStopOrHandOff;
    return Step::kEnd;
  }
  // Entries are counted from one here, and without a positive match the last entry is used.
  // exclusion_ref holds the cut index plus one, so 0 means none and h - 1 becomes -1.
  const size_t e = k > 0 ? static_cast<size_t>(k) : r.store.count;
  const int h = e > 0 ? r.store.exclusion_ref[e - 1] : 0;
  const bool late = (r.iter >= 100 && r.solutions == 0 && r.iter - r.restart_iter >= 10) ||
                    since >= 70 || (r.iter - r.drop_iter > 10 && r.iter >= 70);
  // A cut is tried only for an entry that has none yet and while the run is not late; otherwise,
  // or when no cut comes about, control falls through to the restart.
  if (h < 1 && !late && e > 0) {
    int added = 0, grow = 0, index = -1;
    if (bnbheu_pump_exclusion_cut(ctx, r.candidate.data(), r.point.x.data(), r.d, h - 1, &added,
                                  &grow, &index, 0, r.iter)) {
      if (grow != 0) {
        r.result = grow;
        *end = Ending::kStopOrHandOff;
        return Step::kEnd;
      }
      if (index >= 0) r.store.exclusion_ref[e - 1] = index + 1;
      reset_weights(r);
      r.d = r.distance(r.point.x.data(), r.candidate.data());
      // With -1 the next bookkeeping takes its distance as the new reference, so the stall count
      // starts again after the cut.
      r.drop_iter = -1;
      return Step::kNext;
    }
  }
  bnbheu_pump_restart(ctx, r.candidate.data(), r.rounded.data(), r.point.x.data(), &r.marks, 0);
  ++r.restarts;
  r.d = r.distance(r.point.x.data(), r.candidate.data());
  r.restart_iter = r.iter;
  r.drop_iter = -1;
  // The first restart is free; from the second on the gap must still be worth the work, at least
  // 1e-4.
  if (r.restarts > 1) {
    double gap = 0, aopt = 0;
    if (bandb_gap_test(ctx, &gap, &aopt) != kGapContinue || gap < 1e-4) {
      *end = Ending::kStop;
      return Step::kEnd;
    }
  }
  reset_weights(r);
  return Step::kNext;
}

// K. The next iteration, or the end of the loop at its cap.
Step next_step(ObjectivePump &r, Ending *end) {
  r.rounded = r.candidate;
  r.delta = r.d;
  ++r.iter;
  // A negative cap does not mean unlimited: the comparison then holds at once and the loop ends as
  // soon as more than ten points were found.
  if (r.iter >= r.iter_cap && (r.iter_cap >= 0 || r.solutions > 10)) {
    *end = Ending::kStopOrHandOff;
    return Step::kEnd;
  }
  return Step::kIteration;
}

// The iteration loop over the unit-range columns. Returns how it ended.
Ending run_loop(ObjectivePump &r) {
  Step step = Step::kRestart;
  Ending end = Ending::kNone;
  int s = 0;
  while (step != Step::kEnd) {
    switch (step) {
      case Step::kRestart:
        restart_from_start(r);
        step = Step::kIteration;
        break;
      case Step::kIteration:
        bnbheu_pump_publish_heuristic_time(r.ctx, r.heuristic_time());
        r.inc0 = r.incumbent();
        r.nine_tenths = 0.9 * r.delta;
        r.found_before = r.found_now;
        // These flags describe one iteration. A flip goes back to kRound and passes by this line,
        // so they survive the repeated round.
        r.found_now = r.cut_added = r.flipped = false;
        step = Step::kRound;
        break;
      case Step::kRound:
        step = round_step(r, &s, &end);
        break;
      case Step::kStartMode:
        step = start_mode_step(r);
        break;
      case Step::kFound:
        step = found_step(r, s, &end);
        break;
      case Step::kBookkeeping:
        step = bookkeeping_step(r, &end);
        break;
      case Step::kIntegral:
        step = integral_step(r, &end);
        break;
      case Step::kAccept:
        step = accept_step(r);
        break;
      case Step::kFlip:
        flip_step(r);
        step = Step::kRound;
        break;
      case Step::kPerturb:
        step = perturb_step(r, &end);
        break;
      case Step::kCycle:
        step = cycle_step(r, &end);
        break;
      case Step::kNext:
        step = next_step(r, &end);
        break;
      case Step::kEnd:
        break;
    }
  }
  return end;
}

// What the run changes in the working model for a while, given back on every exit: its cuts
// (deleted), the objective (reloaded), the basis (reloaded when it could be saved).
class ObjectivePumpScope {
 public:
  ObjectivePumpScope(ObjectivePump &r)
      : region_(r.ctx), r_(r), cuts_at_entry_(cut_count(r.model)), cut_rows_(r.model) {
    col_status_.resize(r.lp.col_count);
    // The saved basis covers the rows and the cuts present at entry, which fixes the length and is
    // why the count is taken before it.
    row_status_.resize(static_cast<size_t>(r.model->num_rows) + cuts_at_entry_);
    basis_saved_ = query_basis(r.model, col_status_.data(), row_status_.data()) == 0;
  }
  ~ObjectivePumpScope() {
    // `costs` is empty when the run ended before allocate() copied the objective, and no round has
    // changed the model's objective then.
    if (!r_.costs.empty())
      bnbheu_set_objective(r_.ctx, r_.costs.data(), r_.col_list.data(), r_.lp.obj_constant);
    const int surplus = cut_count(r_.model) - cuts_at_entry_;
    if (surplus > 0) divbandb_delete_last_cuts(r_.ctx, surplus);
    // Last on purpose: the saved statuses fit only once the run's surplus cuts are gone.
    if (basis_saved_) load_install_basis(r_.model, col_status_.data(), row_status_.data());
  }
  ObjectivePumpScope(const ObjectivePumpScope &) = delete;
  ObjectivePumpScope &operator=(const ObjectivePumpScope &) = delete;

 private:
  // Declared first, so that it ends after the destructor deleted the run's rows.
  const MipDebugHeuristicRegion region_;
  ObjectivePump &r_;
  int cuts_at_entry_;
  PumpCutRowsOn cut_rows_;
  std::vector<int> col_status_, row_status_;
  bool basis_saved_ = false;
};

// The hand-over to the general-integer loop with the run's state; its error is the run's result.
void general_loop(ObjectivePump &r) {
  PumpLoopArrays arrays;
  // The loop works on the run's own buffers through these pointers, so `r` must outlive it and
  // holds the loop's final state.
  arrays.rounded = r.rounded.data();
  arrays.next_rounded = r.candidate.data();
  arrays.costs = r.costs.data();
  arrays.dist_costs = r.dist_costs.data();
  arrays.weights = r.weights.data();
  arrays.row_marks = &r.marks;
  arrays.col_list = r.col_list.data();
  arrays.col_mask = r.mask();
  arrays.flip_counts = r.flip_count.data();
  PumpLoopSettings s;
  s.log_period = 10;
  s.start_iter = r.iter;
  s.best_iter = r.best_iter;
  s.min_dist = r.min_dist;
  s.best_dist = r.best_dist;
  s.gamma = r.cut_rel;
  s.extra_cut = r.exclusion;
  s.iter_limit = r.iter_cap;
  s.success_window = r.stall;
  s.late_limit = r.solved_cap;
  s.alpha = r.alpha;
  s.alpha_decay = r.decay;
  s.alpha_min_change = 0.005;
  s.weight_div = r.obj_scale;
  s.stop_mode = r.variant;
  s.cut_mode = r.all_movable;
  // The run's hard limit holds for the loop too: it gets what is left of it.
  const double left = r.time_limit > -1 ? std::max(0.0, r.time_limit - r.seconds()) : -1;
  bnbheu_pump_loop(r.ctx, &r.result, left, &r.store, &r.point, arrays, &r.cut, s);
}

// The run from its set-up to the end of its loops; the scope gives the model back.
int pump(ObjectivePump &r) {
  // Created before anything can return, so that every exit below restores the model.
  const ObjectivePumpScope scope(r);
  if (!bnbheu_cycle_store_create(&r.store, static_cast<size_t>(r.store_cap),
                                 bnbheu_cycle_store_entry_capacity(r.ip.int_col_count)))
    return ZKERR_OUT_OF_MEMORY;
  if (!allocate(r)) return 0;
  set_mask(r);
  count_columns(r);
  // An incumbent counts as an earlier find when the caller gave a start point or the gap is below
  // half the size of the bound plus one: a bound of 99 and a cutoff under 149 qualify.
  if (r.has_incumbent() && (r.start_given || std::fabs(r.best_bound() - r.cutoff()) <
                                                 (std::fabs(r.best_bound()) + 1) * 0.5))
    r.last_found_iter = -2;
  r.obj_scale = std::max(1.0, std::fabs(r.ctx->relax.snapshot.obj - r.lp.obj_constant));
  r.inc_entry = r.incumbent();
  std::copy(r.start_point, r.start_point + r.lp.col_count, r.point.x.begin());
  // With fewer than two unit-range columns the run belongs to the general-integer loop.
  Ending end = Ending::kHandOff;
  if (r.n_unit >= 2) {
    if (const int rc = initial_objective_cut(r)) return rc;
    end = run_loop(r);
  }
  const bool hand_off =
      end == Ending::kHandOff || (end == Ending::kStopOrHandOff && r.stage2_wanted);
  // After points were found the general loop runs only when all general columns can move, and
  // never after an error.
  if (hand_off && r.result == 0 && (r.solutions == 0 || r.general_movable)) general_loop(r);
  return r.result;
}

// The polish of the incumbent after the run.
int final_polish(MipBnbContext *ctx, double time_limit) {
  double gap = 0, aopt = 0;
  if (bandb_gap_test(ctx, &gap, &aopt) != kGapContinue || ctx->outcome.mip_status != 3) return 0;
  BnbWorkArrays &w = ctx->work;
  const int n = ctx->lpdata.col_count;
  const int dbl_size = std::min(w.work_d_len, static_cast<int>(w.work_d.size()));
  if (dbl_size <= n) return 0;
  // A copy, because the rounding may replace the incumbent while it still reads the point.
  const std::vector<double> x(ctx->incumbent.incumbent_x.begin(),
                              ctx->incumbent.incumbent_x.begin() + n);
  int flag = 0;
  bnbround_round_point(ctx, x.data(), ctx->incumbent.incumbent_user_obj, &flag, w.work_d.data(),
                       dbl_size);
  return bnbheu_polish_incumbent(ctx, time_limit, 1, &flag, w.work_i.data(), w.work_d.data(),
                                 std::min(w.work_i_len, static_cast<int>(w.work_i.size())),
                                 std::min(w.work_d_len, static_cast<int>(w.work_d.size())));
}

}  // namespace

int bnbheu_objective_pump_store_size(int fp_itr_limit) {
  // A limit of 30 gives 31 entries and any limit from 499 on gives 500; a negative limit takes the
  // cap.
  return fp_itr_limit < 0 ? kStoreCap : std::min(fp_itr_limit + 1, kStoreCap);
}

int bnbheu_objective_pump(MipBnbContext *ctx, int *found, const double *start_point,
                          double time_limit, double soft_limit, int variant, int wide_model,
                          int after_success, const PackedTimeStamp *caller_start) {
  *found = 0;
  const BbLpData &lp = ctx->lpdata;
  // The rounds' relaxation works on the linear model only.
  if (lp.has_nonlinear || lp.cone_count > 0) return 0;
  // Without a stored relaxation point covering all columns, or without integer columns, there is
  // nothing to round, and the call ends without an error.
  if (ctx->relax.snapshot.x.size() < static_cast<size_t>(lp.col_count) ||
      ctx->ipdata.int_col_count == 0)
    return 0;
  ObjectivePump r(ctx, time_limit, soft_limit, variant, wide_model, after_success);
  r.start_point = start_point ? start_point : ctx->relax.snapshot.x.data();
  r.start_given = start_point != nullptr;
  r.caller_start = caller_start;
  choose_settings(r);
  bnbheu_pump_progress_begin(ctx);
  int rc = pump(r);
  bnbheu_pump_progress_end(ctx);
  bnbheu_cycle_store_free(&r.store);
  bnb_snapshot_free(&r.point);
  // Runs after pump() has returned, so the model has its objective, cuts and basis back. An error
  // of the run skips it.
  if (rc == 0) rc = final_polish(ctx, time_limit);
  // With a caller's clock the total is only published and the caller keeps the account; otherwise
  // it is stored here. Both come after the polish, so its time is included.
  if (caller_start) {
    bnbheu_pump_publish_heuristic_time(ctx, r.heuristic_time());
  } else {
    ctx->stats.heuristic_time = r.heuristic_time();
    bnbheu_pump_publish_heuristic_time(ctx, ctx->stats.heuristic_time);
  }
  return rc;
}

int bnbheu_objective_pump_run(const MipView &view, HeuristicCall &call) {
  MipBnbContext *ctx = view.records;
  const double before = ctx->incumbent.incumbent_obj;
  int found = 0;
  const int rc =
      bnbheu_objective_pump(ctx, &found, nullptr, call.time_limit, call.soft_limit,
                            kObjectivePumpDriver, call.wide_model, call.after_success, nullptr);
  // Reports a change of the incumbent's objective value, including one made by the final polish.
  call.result = ctx->incumbent.incumbent_obj != before ? 1 : 0;
  return rc;
}
