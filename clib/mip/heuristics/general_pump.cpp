// The general-integer pump loop (see general_pump.h).
#include "mip/heuristics/general_pump.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/context/bnb_random.h"
#include "mip/context/gap_test.h"
#include "mip/context/progress_log.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/context/sets_rewrite.h"
#include "mip/heuristics/pump_cuts.h"
#include "mip/heuristics/pump_measures.h"
#include "mip/heuristics/pump_progress.h"
#include "mip/heuristics/pump_round.h"
#include "mip/heuristics/pump_rounding.h"
#include "mip/heuristics/pump_visit_store.h"
#include "mip/heuristics/rounding_passes.h"
#include "mipdata/column_classes.h"
#include "model/cut_pool.h"
#include "model/modify.h"
#include "model/solver_model.h"

namespace {

constexpr double kStartThreshold = 0.49999999;
constexpr double kLoopThreshold = 0.4999999;
// A distance must fall by more than this to count as progress: 3.999995 after 4 does not renew a
// record.
constexpr double kTrackerStep = 1e-5;

// Where an iteration goes after its round.
enum class Next { kRound, kAccept, kPerturb, kCycle, kStop };

// The state that the steps below share. lp, ip and a are references to the caller's data, so
// rounded, weights and flip_counts are changed in place, while s is a copy whose changes end with
// the loop.
struct GeneralPump {
  MipBnbContext *ctx;
  SolverModel *model;
  const BbLpData &lp;
  const BbIpData &ip;
  const PumpLoopArrays &a;
  PumpLoopSettings s;  // alpha, gamma, weight_div and extra_cut change during the loop
  PumpVisitStore *store;
  RelaxationSnapshot *point;
  PumpCutInfo *cut;
  double time_limit;
  PackedTimeStamp start;
  // The loop's own error; a clean-up error is reported only when this is 0.
  int err = 0;

  PumpAuxColumns aux;
  std::vector<PumpFlipCandidate> flip_candidates;
  std::vector<int> flip_state, key_work;
  bool dense_sets = false;

  // run_iter = -1 makes the next measure start a new run record whatever the distance is.
  int iter = 0, best_iter = 0, win_iter = -1, run_iter = 0, restart_iter = -1;
  // success_iter is -1 before a point is found, -2 when the loop starts with an incumbent already
  // near the bound, and otherwise the iteration of the latest point.
  int stall = 0, successes = 0, success_iter = -1;
  double dist = 0, prev_dist = 0, min_dist = 0, best_dist = 0, win_dist = 0, run_dist = 0;
  bool success = false, prev_success = false, flipped = false;

  GeneralPump(MipBnbContext *c, const PumpLoopArrays &arrays, const PumpLoopSettings &settings,
              PumpVisitStore *st, RelaxationSnapshot *pt, PumpCutInfo *ct, double limit)
      : ctx(c), model(c->model), lp(c->lpdata), ip(c->ipdata), a(arrays), s(settings), store(st),
        point(pt), cut(ct), time_limit(limit), start(tstamp_now()) {}

  const double *x() const { return point->x.data(); }
  bool has_incumbent() const { return ctx->outcome.mip_status == 3; }
  bool masked(int j) const { return a.col_mask && a.col_mask[j] != 0; }
  bool with_cut_found() const { return success && cut->objective_cut >= 0; }
  double distance(const double *r) const { return bnbheu_integer_distance(ctx, x(), r, 1); }
  double seconds() const {
    const PackedTimeStamp now = tstamp_now();
    const PackedTimeStamp spent = tstamp_diff(&now, &start);
    return tstamp_seconds(spent);
  }
  int fp_mode() const { return ctx->settings.fp_mode; }
};

double lower_bound_of(int l) {
  return l <= kIntLowerInfinite ? -kStoredInfinity : l;
}

// The objective cut with the loop's step, when the objective's step allows one.
int add_cut(GeneralPump &g, double gamma) {
  BnbWorkArrays &w = g.ctx->work;
  const int rc = bnbheu_add_objective_cut(g.ctx, g.cut, &g.cut->cut_rhs, g.a.costs,
                                          w.work_i.data(), w.work_d.data(), gamma, 0);
  // The cut holds the model's columns: the next round adds every auxiliary column to it.
  g.cut->aux_in_cut = 0;
  return rc;
}

// After a point found: the objective cut added, or lowered toward the loop's target.
int tighten_cut(GeneralPump &g) {
  if (g.cut->objective_cut < 0) return add_cut(g, g.s.gamma);
  // The count is taken before take_point raises it, so the first point passes 0. The cut only
  // moves down: a target that is not below the present right-hand side is ignored, and the record
  // in g.cut follows the pool.
  PumpCutRule rule;
  rule.gamma = g.s.gamma;
  rule.count = g.successes;
  rule.fine = g.s.cut_mode != 0;
  rule.wide_gap_first = true;
  double target = 0;
  if (bnbheu_pump_cut_target(g.ctx, rule, &target) && target < g.cut->cut_rhs) {
    cutpool_set_rhs(g.model, 1, &g.cut->objective_cut, &target);
    g.cut->cut_rhs = target;
  }
  return 0;
}

// Steps 1 to 6: the aux record, the first objective cut, the first rounding and the trackers.
bool begin(GeneralPump &g) {
  MipBnbContext *ctx = g.ctx;
  const int k = g.ip.int_col_count;
  // A failed allocation still leads to end, which therefore has to cope with an empty aux.state.
  try {
    bnbheu_pump_aux_init(ctx, &g.aux);
    g.flip_candidates.assign(k, PumpFlipCandidate{0, 0});
    g.flip_state.assign(k, 0);
    g.key_work.assign(2 * static_cast<size_t>(k), 0);
  } catch (const std::bad_alloc &) {
    g.err = ZKERR_OUT_OF_MEMORY;
    return false;
  }
  g.aux.edits = ctx->hooks.model_edits;
  // True when the set rows are more than a fifth of all rows: 21 of 100 qualify, 20 do not.
  g.dense_sets = 5 * bnbheu_pump_row_groups(ctx).total() > g.lp.row_count;
  const double z = ctx->incumbent.incumbent_obj;
  if (std::fabs(z) < 1e8 && ctx->bounds.obj_step > 0 && g.cut->objective_cut < 0 &&
      (g.err = add_cut(g, 0)) != 0)
    return false;
  bnbheu_pump_round_point(ctx, g.x(), g.a.rounded, 1, kStartThreshold, 0, nullptr, nullptr,
                          g.a.col_mask);
  g.prev_dist = g.distance(g.a.rounded);
  g.store->count = 0;
  double prev_alpha = 0, prev_distance = 0;
  bnbheu_pump_cycle_check(ctx, g.store, g.a.rounded, g.s.alpha, g.prev_dist, &prev_alpha,
                          &prev_distance, g.key_work.data(), 1);
  // The counters continue from the caller's settings, while the window and run records begin at
  // the distance of the first rounding.
  g.iter = g.s.start_iter;
  g.best_iter = g.s.best_iter;
  g.min_dist = g.s.min_dist;
  g.best_dist = g.s.best_dist;
  g.win_dist = g.run_dist = g.prev_dist;
  const double b = ctx->bounds.best_bound;
  // With a bound of 100, an incumbent of 140 is within 0.5 * 101 = 50.5 and marks the loop as
  // settled, which lets stops and cycle end it sooner; an incumbent of 160 does not.
  if (g.has_incumbent() && std::fabs(b - z) < 0.5 * (std::fabs(b) + 1)) g.success_iter = -2;
  return true;
}

// Step 9: a round found a point. False when the loop ends.
bool take_point(GeneralPump &g, int result) {
  MipBnbContext *ctx = g.ctx;
  // With repair rows in play the first point found ends the loop, with no error set.
  if (g.a.repair_count > 0) return false;
  // A best_dist of 0 means "unset", so the next measure takes its distance as the new best.
  // min_dist is only ever lowered, so the late_limit rule, which needs at least 1, no longer
  // applies.
  g.best_dist = g.min_dist = 0;
  const double step = ctx->bounds.obj_step;
  if (step > 0 || g.fp_mode() == 3) {
    if ((g.err = tighten_cut(g)) != 0) return false;
    // The step grows with each integral round: with a positive objective step, 0.01 becomes 0.05
    // and then stays at the cap of 0.1. A gamma of 0 stays 0.
    if (g.s.gamma < 0.2 && result == kPumpRoundIntegral)
      g.s.gamma = std::min(5 * g.s.gamma, step > 0 ? 0.1 : 0.25);
  }
  g.success = true;
  ++g.successes;
  // The extra cut is dropped at the first point; the -1 keeps it from being deactivated twice.
  if (g.s.extra_cut >= 0) {
    cutpool_deactivate_cuts(g.model, 1, &g.s.extra_cut);
    g.s.extra_cut = -1;
  }
  g.s.alpha *= 0.5;
  std::fill(g.a.weights, g.a.weights + g.lp.col_count, 1.0);
  if ((g.err = bnbheu_set_objective(ctx, g.a.costs, g.a.col_list, g.lp.obj_constant)) != 0)
    return false;
  // Overwrites a -2 as well, so from here on the loop no longer counts as settled.
  g.success_iter = g.best_iter = g.iter;
  return true;
}

// Step 11: the loop's stopping rules after a round.
bool stops(const GeneralPump &g) {
  // Called between round and measure, so dist, win_dist and best_iter still describe the previous
  // measurement, except where take_point has just reset them.
  const PumpLoopSettings &s = g.s;
  const int since_best = g.iter - g.best_iter;
  const bool inc = g.has_incumbent();
  const bool settled = g.fp_mode() != 3 && g.success_iter == -2;
  // After a point the loop may run for success_window iterations; beyond that it goes on only
  // while the distance stays within a tenth of the window record.
  if (g.success_iter >= 0 && g.iter - g.success_iter > s.success_window &&
      (g.dist > 1.1 * g.win_dist || s.success_window == 0))
    return true;
  if (s.late_limit > 0 && inc && g.min_dist >= 1 && g.iter >= s.late_limit) return true;
  if (s.stop_mode == 2) {
    // Without an incumbent the loop gets more patience: 99 iterations since the best distance
    // instead of 50.
    if (since_best > (inc ? 50 : 99)) return true;
    if (settled) return since_best > 10;
    return g.success_iter > 0 && g.iter - g.success_iter > 3;
  }
  if (s.stop_mode == 1 && s.cut_mode == 0 && inc)
    return since_best > 100 || (settled && since_best > 10);
  return settled && since_best > 10;
}

// The remaining time of the loop as a deadline of the round (seconds from the solve's start).
double round_deadline(const GeneralPump &g) {
  if (g.time_limit <= -1) return -1;
  const PackedTimeStamp now = tstamp_now();
  const PackedTimeStamp since = tstamp_diff(&now, &g.ctx->stats.start_time);
  // Converts a limit counted from the loop's start to the clock of the solve: 40 seconds into the
  // solve, with a limit of 30 of which 12 are spent, the deadline is 58. Once the limit is used up
  // the deadline is the present moment.
  return tstamp_seconds(since) + std::max(0.0, g.time_limit - g.seconds());
}

// Steps 7 to 10: one round toward `rounded` and what its point says.
Next round(GeneralPump &g) {
  MipBnbContext *ctx = g.ctx;
  BnbWorkArrays &w = ctx->work;
  int result = 0, warn = 0;
  g.err = bnbheu_pump_round(
      ctx, g.point, &g.aux, g.cut, g.a.rounded, g.a.costs, g.a.dist_costs, g.a.weights,
      g.s.weight_div, g.s.alpha, g.prev_dist, 1, 1, round_deadline(g),
      std::min(w.work_i_len, static_cast<int>(w.work_i.size())),
      std::min(w.work_d_len, static_cast<int>(w.work_d.size())), w.work_i.data(), w.work_d.data(),
      g.a.col_list, &result, g.a.repair_count, g.a.repair_rows, g.a.col_mask, &warn);
  if (g.err != 0 || result < 0) return Next::kStop;
  if (result == kPumpRoundIntegral &&
      ((ctx->bounds.obj_step == 0 && g.s.gamma == 0) || g.s.success_window == 0))
    return Next::kStop;
  double gap = 0, aopt = 0;
  // The gap is tested before the point is taken, so a closed gap ends the loop without another
  // cut.
  if (bandb_gap_test(ctx, &gap, &aopt) != kGapContinue) return Next::kStop;
  if (result > 0 && !take_point(g, result)) return Next::kStop;
  // The divisor follows the size of the true objective without its constant and is kept at 1 or
  // more: an objective of 250 with constant 50 gives 200, and one near the constant gives 1.
  g.s.weight_div = std::max(
      1.0, std::fabs(bnbheu_objective_of_point(ctx, g.a.costs, g.x()) - g.lp.obj_constant));
  return Next::kAccept;
}

// Steps 12 to 14: the new rounding, its distance, the progress report and the trackers.
bool measure(GeneralPump &g) {
  MipBnbContext *ctx = g.ctx;
  bnbheu_pump_round_point(ctx, g.x(), g.a.next_rounded, 1, kLoopThreshold, 0, nullptr, nullptr,
                          g.a.col_mask);
  g.dist = g.distance(g.a.next_rounded);
  bnbheu_pump_progress_step(ctx, g.iter, g.dist);
  g.min_dist = std::min(g.min_dist, g.dist);
  if (g.best_dist == 0 || g.dist < g.best_dist) {
    g.best_dist = g.dist;
    g.best_iter = g.iter;
  }
  if ((g.err = bnbheu_pump_time_check(ctx)) != 0) return false;
  // The test of log_period also guards the modulo against zero.
  if (g.iter == 0 || (g.s.log_period > 0 && g.iter % g.s.log_period == 0)) {
    const int rc = bandb_progress_log(ctx, 0, ctx->settings.has_time_limit ? ctx->settings.timlim
                                                                          : -1, 0);
    // Only these three codes end the loop; other return values of the log are ignored.
    if (rc == ZKERR_ITERATION_LIMIT || rc == ZKERR_TIME_LIMIT || rc == ZKERR_USER_INTERRUPT) {
      g.err = rc;
      return false;
    }
  }
  // In the iteration after a found point the records are renewed even by a larger distance, so
  // that distances from before the point are not held against the new ones.
  if (g.prev_success || g.dist < g.win_dist - kTrackerStep) {
    g.win_dist = g.dist;
    g.win_iter = g.iter;
  }
  if (g.run_iter == -1 || g.dist < g.run_dist - kTrackerStep || g.prev_success) {
    g.run_dist = g.dist;
    g.run_iter = g.iter;
  }
  return true;
}

// The integer columns of the stall step: unfixed, not masked, not movable, far from the rounding.
template <typename Visit>
void for_far_columns(const GeneralPump &g, Visit visit) {
  // Two index spaces meet here: the rounded arrays go by p, the position in the integer list,
  // while x, weights and flip_counts go by the column j.
  const double tol = g.ctx->settings.inttol;
  for (int p = 0; p < g.ip.int_col_count; ++p) {
    const int j = g.ip.int_col_list[p];
    if (g.ip.int_lower[p] == g.ip.int_upper[p] || g.masked(j)) continue;
    const int cls = bnbround_col_class(g.lp, j);
    if (cls == kColLockedUp || cls == kColLockedDown) continue;
    if (std::fabs(g.x()[j] - g.a.next_rounded[p]) > tol) visit(p, j);
  }
}

// Step 16's choice: whether the far columns are flipped.
bool flip_wanted(const GeneralPump &g, int far) {
  const int t = g.iter;
  const bool inc = g.has_incumbent();
  // The rules build on one another: rule_d allows up to 100 far columns, rule_c only 2 unless a
  // repeated stall at a distance below 0.01 hands over to rule_d, and rule_b adds the dense-set
  // case for early iterations.
  const auto rule_d = [&] { return far <= 100; };
  const auto rule_c = [&] {
    if (g.stall > 1 && g.dist < 0.01) return rule_d();
    return far <= 2;
  };
  const auto rule_b = [&] {
    if (t < 10 || !g.dense_sets) return rule_c();
    if (far < 21) return true;
    if (g.stall < 2 || g.dist >= 0.01) return false;
    return rule_d();
  };
  if (far <= 20 && g.dist < 0.1) return true;
  if (t > 20 && far < 10) return true;
  // With an incumbent, iteration 30, 15 far columns and a distance of 0.5, rule_c refuses the
  // flip; from iteration 50 rule_d grants it.
  if (t > 20) {
    if (inc) return t < 50 ? rule_c() : rule_d();
    if (t < 50) return rule_b();
    return far < 21 || rule_d();
  }
  return inc ? rule_c() : rule_b();
}

// The flip of step 16: each far column's rounding moves one unit toward the relaxation's value;
// with exactly two far columns only the first of those flipped least often moves.
void flip_far_columns(GeneralPump &g, int far) {
  int fewest = -1;
  if (far == 2)
    for_far_columns(g, [&](int, int j) {
      if (fewest < 0 || g.a.flip_counts[j] < fewest) fewest = g.a.flip_counts[j];
    });
  bool done = false;
  for_far_columns(g, [&](int p, int j) {
    if (done || (far == 2 && g.a.flip_counts[j] > fewest)) return;
    done = far == 2;
    ++g.a.flip_counts[j];
    // The flip changes rounded, the target of the repeated round, and not next_rounded, which the
    // visit tests; the set of far columns therefore stays the same during the pass. A rounding of
    // 3 with a value of 2.6 becomes 2.
    g.a.rounded[p] += g.a.rounded[p] > g.x()[j] ? -1 : 1;
    double &weight = g.a.weights[j];
    // Near the end of a pump the weight of a flipped column climbs 1, 10, 20, 40, 80, 160 and then
    // stops.
    if (weight < 100 && g.dist <= 1) weight *= weight <= 1 ? 10 : 2;
  });
  // Allows one flip per iteration, which bounds the loop in iteration to two rounds.
  g.flipped = true;
}

// Steps 15 and 16: whether the new rounding is taken, flipped or perturbed.
Next judge(GeneralPump &g) {
  int changes = 0;
  for (int p = 0; p < g.ip.int_col_count; ++p)
    changes += !g.masked(g.ip.int_col_list[p]) && g.a.next_rounded[p] != g.a.rounded[p];
  // After a new point the objective cut has changed the relaxation, so an unchanged rounding is
  // still worth another round; otherwise repeating it needs a perturbation.
  const Next keep_or_perturb = g.with_cut_found() ? Next::kAccept : Next::kPerturb;
  if (changes > 0) {
    g.stall = 0;
    if (g.with_cut_found()) return Next::kAccept;
    // A changed rounding at nearly the same distance suggests a plateau and is perturbed;
    // otherwise it goes to the cycle test alone.
    return std::fabs(g.prev_dist - g.dist) < kTrackerStep ? Next::kPerturb : Next::kCycle;
  }
  ++g.stall;
  const bool stall_step =
      !g.flipped && (g.dist < 10 || (!g.has_incumbent() &&
                                     (g.iter >= 50 || (g.iter >= 10 && g.dense_sets))));
  if (!stall_step) return keep_or_perturb;
  int far = 0;
  for_far_columns(g, [&](int, int) { ++far; });
  if (far == 0 || !flip_wanted(g, far)) return keep_or_perturb;
  flip_far_columns(g, far);
  return Next::kRound;
}

// Step 17: a random perturbation unless the distance fell by more than a tenth.
void perturb(GeneralPump &g) {
  // A fall from 10 to 8.9 exceeds a tenth, so the rounding is kept and only the balance of the
  // objectives is adjusted, through weight_div before iteration 50 and through alpha later.
  if (g.prev_dist > g.dist && g.prev_dist - g.dist > 0.1 * g.prev_dist) {
    if (g.iter < 50)
      g.s.weight_div *= 1.5;
    else
      g.s.alpha *= 0.9;
    return;
  }
  const int flips = 10 + bnb_random_next(&g.ctx->random) * 20 / kBnbRandomMax;
  if (bnbheu_pump_flip(g.ctx, g.a.next_rounded, g.x(), g.a.weights, g.a.row_marks,
                       g.flip_candidates.data(), g.flip_state.data(), flips, 1, g.iter) > 0) {
    // The flips have altered next_rounded, so its distance must be computed again before cycle
    // compares it and accept stores it.
    g.stall = 0;
    g.dist = g.distance(g.a.next_rounded);
  }
}

// Step 18: the cycle test; a cycle restarts the rounding (or ends a settled loop).
Next cycle(GeneralPump &g) {
  double prev_alpha = 0, prev_distance = 0;
  const int k = bnbheu_pump_cycle_check(g.ctx, g.store, g.a.next_rounded, g.s.alpha, g.dist,
                                        &prev_alpha, &prev_distance, g.key_work.data(), 1);
  // A repeat needs nearly the same distance, within 5e-4 for an earlier distance of 5, and either
  // too small a change of alpha or no gain in distance.
  bool cycling = k >= 0 &&
                 (g.s.alpha_min_change > prev_alpha - g.s.alpha || g.dist >= prev_distance) &&
                 std::fabs(prev_distance - g.dist) < 1e-4 * std::max(prev_distance, 1e-4);
  // Without a repeat, long stagnation also counts: over 70 iterations since the window record or
  // last restart, or over 10 since the run record once the loop is late or has found a point.
  if (!cycling)
    cycling = g.iter - std::max(g.win_iter, g.restart_iter) > 70 ||
              (g.iter - g.run_iter > 10 && (g.iter > 70 || g.successes > 0));
  if (!cycling) return k < 0 ? Next::kStop : Next::kAccept;
  if (g.success_iter == -2 && (g.s.stop_mode > 1 || g.iter > 10) && g.fp_mode() != 3)
    return Next::kStop;
  bnbheu_pump_restart(g.ctx, g.a.next_rounded, g.a.rounded, g.x(), g.a.row_marks, 1);
  g.dist = g.distance(g.a.next_rounded);
  // The restarted rounding may lie much farther away, so the run record must not be compared with
  // the old distance.
  g.run_iter = -1;
  g.restart_iter = g.iter;
  std::fill(g.a.weights, g.a.weights + g.lp.col_count, 1.0);
  return Next::kAccept;
}

// Step 19: the new rounding is taken. False when the iteration limit ends the loop.
bool accept(GeneralPump &g) {
  g.prev_dist = g.dist;
  std::copy(g.a.next_rounded, g.a.next_rounded + g.ip.int_col_count, g.a.rounded);
  ++g.iter;
  // A negative limit means no fixed number of iterations: the first test then holds anyway, and
  // the loop ends here once more than 10 points have been found.
  return !(g.iter >= g.s.iter_limit && (g.s.iter_limit >= 0 || g.successes > 10));
}

// One iteration; false when the loop ends.
bool iteration(GeneralPump &g) {
  g.s.alpha *= g.s.alpha_decay;
  g.flipped = false;
  // Must precede round, where take_point sets success again.
  g.prev_success = g.success;
  g.success = false;
  Next next = Next::kRound;
  while (next == Next::kRound) {
    if (round(g) == Next::kStop || stops(g) || !measure(g)) return false;
    next = judge(g);
  }
  if (next == Next::kPerturb) {
    perturb(g);
    // A perturbed rounding may itself have been visited before, so it goes through the cycle test
    // too.
    next = Next::kCycle;
  }
  if (next == Next::kCycle) next = cycle(g);
  return next == Next::kAccept && accept(g);
}

// The objective cut without the auxiliary columns, which are about to go.
void strip_aux_from_cut(GeneralPump &g) {
  if (g.cut->objective_cut < 0) return;
  const PumpCutRow row = bnbheu_read_objective_cut(g.model, *g.cut);
  std::vector<int> kept_cols;
  std::vector<double> kept_coefs;
  for (int k = 0; k < row.length; ++k) {
    // Auxiliary columns are numbered from col_count upward, so this comparison separates them. The
    // cut keeps its place in the pool, its right-hand side and its sense.
    if (row.cols[k] >= g.lp.col_count) continue;
    kept_cols.push_back(row.cols[k]);
    kept_coefs.push_back(row.coefs[k]);
  }
  cutpool_replace_cut(g.model, g.cut->objective_cut, static_cast<int>(kept_cols.size()), row.rhs,
                      kept_cols.data(), kept_coefs.data(), row.sense, row.type);
  g.cut->aux_in_cut = 0;
}

// The clean-up: the auxiliary columns deleted, the integer lower bounds back.
int end(GeneralPump &g) {
  int rc = 0;
  if (g.aux.count > 0 && g.aux.edits && g.aux.edits->delete_cols) {
    // The cut has to lose these columns before they are deleted, or it would still refer to them.
    strip_aux_from_cut(g);
    std::vector<int> cols(g.aux.count);
    for (int k = 0; k < g.aux.count; ++k) cols[k] = g.lp.col_count + k;
    rc = g.aux.edits->delete_cols(g.model, g.aux.count, cols.data());
  }
  for (int p = 0; p < g.ip.int_col_count; ++p) {
    if (g.aux.state.empty() || g.aux.state[p] == kAuxNone) continue;
    const int j = g.ip.int_col_list[p];
    const double lower = lower_bound_of(g.ip.int_lower[p]);
    const int err = modify_lower_bounds(g.model, 1, &j, &lower);
    // Keeps the first error but goes on, so that the remaining lower bounds are still restored.
    if (rc == 0) rc = err;
  }
  return rc;
}

}  // namespace

int bnbheu_pump_loop(MipBnbContext *ctx, int *err, double time_limit, PumpVisitStore *store,
                     RelaxationSnapshot *point, const PumpLoopArrays &arrays, PumpCutInfo *cut,
                     const PumpLoopSettings &settings) {
  GeneralPump g(ctx, arrays, settings, store, point, cut, time_limit);
  if (begin(g))
    while (iteration(g)) {
    }
  // Runs after a failed begin too, since columns or bounds may already have been changed by then.
  const int rc = end(g);
  *err = g.err != 0 ? g.err : rc;
  return 0;
}
