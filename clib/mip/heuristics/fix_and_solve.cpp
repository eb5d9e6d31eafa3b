// The fix-and-solve heuristic (see fix_and_solve.h).
#include "mip/heuristics/fix_and_solve.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "mip/analysis/semicont_levels.h"
#include "mip/context/bnb_context.h"
#include "mip/context/bnb_services.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/gap_test.h"
#include "mip/context/mip_params.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/context/restart_test.h"
#include "mip/context/submip_request.h"
#include "mip/context/work_clock.h"
#include "mip/heuristics/fixing_bookkeeping.h"
#include "mip/heuristics/fixing_budget.h"
#include "mip/heuristics/fixing_rows.h"
#include "mip/heuristics/fixing_steps.h"
#include "mip/heuristics/heuristic_basis.h"
#include "mip/heuristics/heuristic_budget.h"
#include "mip/heuristics/point_rounding.h"
#include "mip/heuristics/submip_restricted.h"
#include "mip/heuristics/submip_shape.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/propagation/probe_closure.h"
#include "mip/propagation/propagator_family.h"
#include "mip/relaxation/relax_solve.h"
#include "mipdata/bb_tighten.h"
#include "mipdata/bblpdata_activity.h"
#include "model/callback_dispatch.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

// Below this nesting depth the packing fixings, when they fire, end the fixing steps and the
// sub-MIP follows; from it on the other steps and the dive run after them.
constexpr int kPackingOnlyDepth = 3;

constexpr double kNoTimeLimitLeft = 36000;

// The typed buffers of one call and what it restores on every exit: the integer bounds, the
// model's bounds of the integer columns and the basis. The model is the one the search solves
// (the run's problem or a presolved or sub-MIP model, never a caller's), whose relaxation the
// fixings re-solve warm from the search's basis.
class FixingScope {
 public:
  FixingScope(MipBnbContext *ctx, KeptBasis *basis) : ctx_(ctx), basis_(basis) {
    const BbIpData &ip = ctx->ipdata;
    const int ni = ip.int_col_count, n = ctx->lpdata.col_count;
    saved_lb.assign(ip.int_lower.begin(), ip.int_lower.begin() + ni);
    saved_ub.assign(ip.int_upper.begin(), ip.int_upper.begin() + ni);
    model_lb_.resize(ni);
    model_ub_.resize(ni);
    for (int p = 0; p < ni; ++p) {
      model_lb_[p] = ctx->model->lower[ip.int_col_list[p]];
      model_ub_[p] = ctx->model->upper[ip.int_col_list[p]];
    }
    order.resize(ni);
    records.resize(std::max(ni, ctx->lpdata.row_count) + 1);
    pairs.resize(n + 1);
    row_member.assign(ctx->lpdata.row_count + 1, -1);
    copy_lb.resize(ni);
    copy_ub.resize(ni);
    cut_cols.resize(n);
    saved_point.resize(n);
    votes.resize(2 * static_cast<size_t>(n));
    row_state.resize(ctx->lpdata.row_count + 1);
  }
  ~FixingScope() {
    if (!restored_) restore();
  }
  FixingScope(const FixingScope &) = delete;
  FixingScope &operator=(const FixingScope &) = delete;

  // Puts the integer bounds, the model's bounds and the basis back as they were on entry.
  void restore() {
    restored_ = true;
    BbIpData &ip = ctx_->ipdata;
    for (int p = 0; p < ip.int_col_count; ++p) {
      if (ip.int_lower[p] != saved_lb[p] || ip.int_upper[p] != saved_ub[p])
        bandb_set_int_bounds(ctx_, p, saved_lb[p], saved_ub[p]);
      int j = ip.int_col_list[p];
      if (ctx_->model->lower[j] != model_lb_[p])
        bandb_modify_lower_bounds(ctx_, 1, &j, &model_lb_[p]);
      if (ctx_->model->upper[j] != model_ub_[p])
        bandb_modify_upper_bounds(ctx_, 1, &j, &model_ub_[p]);
    }
    bnbheu_put_basis_back(ctx_, basis_);
  }

  // Gives every integer column its entry bounds back, in the model too.
  void restore_integer_bounds() {
    BbIpData &ip = ctx_->ipdata;
    for (int p = 0; p < ip.int_col_count; ++p)
      if (ip.int_lower[p] != saved_lb[p] || ip.int_upper[p] != saved_ub[p])
        bandb_set_int_bounds(ctx_, p, saved_lb[p], saved_ub[p]);
    bnbheu_push_int_bounds(ctx_, saved_lb.data(), saved_ub.data());
  }

  // Writes the current integer bounds into the model.
  int push_fixings() {
    const BbIpData &ip = ctx_->ipdata;
    return bnbheu_push_int_bounds(ctx_, ip.int_lower.data(), ip.int_upper.data());
  }

  std::vector<int> saved_lb, saved_ub, order, row_member, copy_lb, copy_ub, cut_cols, votes,
      row_state;
  std::vector<FixingCandidate> records;
  std::vector<FixingPair> pairs;
  std::vector<double> saved_point;

 private:
  MipBnbContext *ctx_;
  KeptBasis *basis_;
  bool restored_ = false;
  std::vector<double> model_lb_, model_ub_;
};

bool is_fixed(const BbIpData &ip, int p) {
  return ip.int_lower[p] == ip.int_upper[p];
}

int column_class(const BbLpData &lp, int j) {
  return j < static_cast<int>(lp.col_class.size()) ? lp.col_class[j] : 0;
}

double time_left(const MipBnbContext *ctx) {
  return bnbwork_time_left(ctx, kNoTimeLimitLeft);
}

// The distance of x to the integer it rounds to within [lo, up], and that integer.
double rounding_distance(double x, int lo, int up, int *r) {
  double t = std::trunc(x);
  if (x - 0.5 > t)
    t += 1;
  else if (t > x + 0.5)
    t -= 1;
  t = std::min(std::max(t, static_cast<double>(lo)), static_cast<double>(up));
  *r = static_cast<int>(t);
  return std::fabs(x - t);
}

// The integer part of v, clamped into the integer sentinels before it is converted.
int clamped_int(double v) {
  return static_cast<int>(std::min(std::max(v, static_cast<double>(kIntLowerInfinite)),
                                   static_cast<double>(kIntUpperInfinite)));
}

// How the fixing dive ended.
enum class DiveEnd {
  kFixed,       // fixings stand, the sub-MIP may follow
  kAbandoned,   // the bound tightening proved the fixings infeasible
  kInfeasible,  // the relaxation under the fixings is infeasible
  kNoSubMip,    // the relaxation failed: no sub-MIP
  kError,       // an error or a stop of the relaxation solve
};

// What the dive reads of the call's arguments.
struct DiveRules {
  int level, fix_target, full_dive, cut_round, use_relaxation;
  bool basis_ok;
  const int *statuses;
  bool interior;      // the second attempt: values strictly inside a column's range too
  bool many_classes;  // the integer columns are mostly of column classes 5 and 7
};

// Re-solves the relaxation and refills the snapshot on an optimal answer; the status.
int resolve(MipBnbContext *ctx, int *error);

}  // namespace

double bnbheu_fixing_distance(double x, int lo, int up, int sc_level, int saved_lo, bool halved,
                              int *r);

namespace {

// What the sub-MIP's heuristic level and budget follow: force 1 or 2 asks for a raised level,
// extra_level for one or two steps more inside a sub-MIP.
struct SubMipPlan {
  int force = 0, extra_level = 0;
  bool structure_forced = false;
};

struct SubMipSetting {
  double budget = 1, time_left = 0;
  int heu_level = -1;   // the sub-MIP's heuristic level, -1 the model's own
  double min_time = 0;  // the sub-MIP's minimum heuristic time
};

int listed_packing_rows(const MipBnbContext *ctx) {
  int count = 0;
  bnbheu_for_each_listed_row(
      ctx, false, [&](int r) { count += bnbheu_packing_sign(ctx->lpdata, r) != 0 ? 1 : 0; });
  return count;
}

// The sub-MIP's budget in seconds and heuristic level from the base budget, the model's shape
// and what the fixing steps asked for.
SubMipSetting submip_setting(const MipBnbContext *ctx, SubMipPlan plan, double base_budget,
                             int time_factor, int fixed, int n_onesided, int no_cost_fixing,
                             int heu_saved, int fail_count) {
  const BbLpData &lp = ctx->lpdata;
  const int nr = lp.row_count, nc = lp.col_count, ni = ctx->ipdata.int_col_count;
  const bool submip = ctx->settings.is_submip != 0;
  const double root = bnbwork_root_seconds(ctx);
  const double pre = bnbwork_presolve_seconds(ctx);
  SubMipSetting out;
  if (100 * nr < ni && nr < 10000 && ni / 2 < n_onesided && base_budget < 900)
    base_budget *= base_budget <= 2 ? 3 : 2;
  const double left = time_left(ctx);
  out.time_left = left;
  const double b = lp.quad_terms != 0 && !submip ? 1.5 * base_budget : base_budget;
  double budget = std::max(1.0, std::min(left, b * std::max(time_factor, 1)));
  if (ctx->settings.in_fixing_driver) budget = bnbheu_in_driver_budget(budget, left);
  if (ctx->settings.heu_level >= 11) budget = std::min(left, std::max(budget, 100.0));
  if (ni - fixed >= 10)
    budget = std::min(budget, std::max(60.0, 100 * (root + pre)));
  else
    budget = std::min(left, std::max(budget, 3 * root));
  // Force rules of the model's shape.
  const int ratio = nc / (nr + 1);
  const bool shape =
      !((ratio > 10 && (nr <= 1000 || ratio > 100)) || (nr > 10 * nc && nc <= 2000) ||
        (nr < 500 && 2 * ctx->ipdata.bin_count > nc && ratio > 7));
  const bool plain = (shape && 2 * fixed <= ni && ctx->branch.special_rows_pack_first == 0 &&
                      (no_cost_fixing == 0 || fixed <= 10) && nc <= 10 * ni) ||
                     submip;
  if (!(plain && (nc <= 5 * ni || ni >= 50)) && heu_saved <= 3 && plan.extra_level != 2) {
    plan.force = 1;
    if (ratio > 100) plan.extra_level = 1;
  }
  const int depth = bandb_submip_depth(ctx);
  if (((lp.has_nonlinear && submip && plan.force > 0 && fixed < 100) || depth >= 3) &&
      !plan.structure_forced && fail_count == 0)
    plan.force = 0;
  const int packing = listed_packing_rows(ctx);
  if (2 * packing >= nr && ni - fixed > 1000 && depth <= 3) plan.force = 1;
  WorkerLevelRule rule;
  rule.root_seconds = root;
  rule.heu_saved = heu_saved;
  rule.num_int = ni;
  rule.fixed = fixed;
  rule.force = plan.force;
  rule.extra_level = plan.extra_level;
  rule.no_cost_fixing = no_cost_fixing;
  rule.depth = depth;
  rule.in_submip = submip;
  rule.structure_forced = plan.structure_forced;
  rule.fail_count = fail_count;
  rule.packing_holds_every_row = packing == nr;
  bool raised = false;
  out.heu_level = bnbheu_worker_submip_heu_level(rule, &raised);
  out.min_time = ctx->params.mip_heumintimlim;
  if (raised && !submip && (plan.force == 1 || (ni / 2 < n_onesided && fixed > ni / 4)))
    out.min_time = bnbheu_raised_budget(left, out.min_time, lp.has_nonlinear != 0, &budget);
  out.budget = std::max(budget, 0.0);
  return out;
}

}  // namespace

int bnbheu_worker_submip_heu_level(const WorkerLevelRule &r, bool *raised) {
  *raised = false;
  // A sub-MIP at the deepest nesting starts none of its own, so its heuristics stay plain.
  if ((r.root_seconds <= 1 && r.heu_saved < 2 && r.num_int > 100 && r.force == 0 &&
       r.no_cost_fixing == 0) ||
      r.depth >= kSubMipNestingLimit)
    return 1;
  if (r.force == 0) return -1;
  if (r.in_submip && !((r.no_cost_fixing && 2 * r.fixed < r.num_int) || r.structure_forced ||
                       r.fail_count || r.packing_holds_every_row))
    return -1;
  *raised = true;
  return r.heu_saved + (r.in_submip ? r.extra_level : 0) + 1;
}

namespace {

// The worker's state over one call.
struct Worker {
  MipBnbContext *ctx;
  FixingScope &scope;
  const double *x;
  const double *inc;
  double *scores;
  int limit, ni, nr, nc;
  double ftol;
  double target;  // minimising sense, 1e30 without one
  SubMipPlan plan;

  int fixed() const { return bnbheu_count_fixed(ctx, nullptr, nullptr); }

  // Fixes integer position p at value r (one bound moves when r is a bound) and propagates; a
  // fixing that breaks a row is undone with what it implied. Returns the columns fixed.
  int fix_candidate(int p, int r) {
    BbIpData &ip = ctx->ipdata;
    const int j = ip.int_col_list[p];
    bandb_set_int_bounds(ctx, p, r, r);
    int n = 1;
    bool broken = bnbheu_find_violated_row(ctx, j) != 0;
    if (!broken) {
      const int k = bnbheu_propagate_fixing(ctx, j, scope.saved_lb.data(), scope.saved_ub.data());
      broken = k < 0 || bnbheu_find_violated_row(ctx, j) != 0;
      n += std::max(k, 0);
    }
    if (!broken) return n;
    bandb_set_int_bounds(ctx, p, scope.saved_lb[p], scope.saved_ub[p]);
    if (scope.saved_lb[p] == 0 && scope.saved_ub[p] == 1)
      bnbheu_undo_row_implications(ctx, j, r, scope.saved_lb.data(), scope.saved_ub.data());
    return 0;
  }

  // The reduced-cost dive's inputs for this call.
  ReducedCostDive reduced_cost_dive(double smax, double gap, double gap_offset, double tol_gap,
                                    int one_sided, int fix_target, int level, bool from_cutoff,
                                    int dive, int use_relaxation, bool by_basis,
                                    const int *statuses, int cut_round) {
    ReducedCostDive rd;
    rd.x = x;
    rd.incumbent = inc;
    rd.scores = scores;
    rd.saved_lb = scope.saved_lb.data();
    rd.saved_ub = scope.saved_ub.data();
    rd.smax = smax;
    rd.gap = gap;
    rd.target = target;
    rd.gap_offset = gap_offset;
    rd.tol_gap = tol_gap;
    rd.one_sided = one_sided;
    rd.fix_target = fix_target > 0 ? fix_target : nc;
    rd.level = level;
    rd.target_from_cutoff = from_cutoff;
    rd.dive = dive;
    rd.use_relaxation = use_relaxation;
    rd.by_basis = by_basis;
    rd.statuses = statuses;
    rd.cut_round = cut_round;
    rd.limit = limit;
    rd.order = scope.order.data();
    rd.records = scope.records.data();
    return rd;
  }

  // Rows of the structure list that `take` accepts.
  template <class Take>
  int listed_rows(Take take) const {
    int count = 0;
    bnbheu_for_each_listed_row(ctx, false, [&](int r) { count += take(r) ? 1 : 0; });
    return count;
  }

  // The row-structure steps of a dive; true when the fixings suffice and the sub-MIP follows.
  bool structural_steps(int no_cost_fixing, int fix_limit, double *base_budget,
                        int *structural_fired) {
    const BbLpData &lp = ctx->lpdata;
    const int *slb = scope.saved_lb.data(), *sub = scope.saved_ub.data();
    const int packing = listed_rows([&](int r) { return bnbheu_packing_sign(lp, r) != 0; });
    const bool packing_ran = nr / 8 < packing;
    if (packing_ran) {
      int count = fixed();
      FixingStepResult r =
          bnbheu_fix_packing_leaders(ctx, x, scope.records.data(), &count, slb, sub, limit, 0);
      if (fixed() == 0)
        r = bnbheu_fix_packing_members(ctx, x, scope.pairs.data(), &count, slb, sub, limit);
      const int f = fixed();
      if (f >= 11 && (ni < 4 * f || r == kFixingStop)) {
        *structural_fired = 1;
        if (*base_budget < 900) *base_budget *= ctx->settings.is_submip ? 2 : 3;
        plan.force = 1;
        plan.structure_forced = true;
        // Deep in the nesting the other steps and the dive narrow the sub-MIP's problem further,
        // unless the packing fixings already reached the limit.
        if (bandb_submip_depth(ctx) < kPackingOnlyDepth || f >= limit) return true;
      }
    }
    const int unit_rows = listed_rows(
        [&](int r) { return static_cast<unsigned char>(lp.row_class[r]) == kRowUnitInteger; });
    if (unit_rows == 1 && !packing_ran) {
      bnbheu_no_fixing();
      if (ni < 4) return true;
    }
    const int forcing = listed_rows([&](int r) { return bnbheu_forcing_sign(lp, r) != 0; });
    if (std::min(nr / 2, 4) < 4 * forcing) {
      int count = fixed();
      if (bnbheu_fix_knapsack_members(ctx, x, scope.pairs.data(), &count, slb, sub, fix_limit) !=
              kFixingNothingToDo &&
          fixed() >= ni / 4)
        return true;
    }
    const int covering = listed_rows([&](int r) {
      const auto cls = static_cast<unsigned char>(lp.row_class[r]);
      return cls == kRowSetCovering || cls == kRowSetCoveringReversed;
    });
    if (nr / 8 < covering) {
      int count = fixed();
      const int settled = bnbheu_fix_by_row_votes(ctx, x, scope.records.data(), &count,
                                                  scope.votes.data(), scope.row_state.data());
      if (settled > 0 && settled >= nr / 8) return true;
    }
    if (!no_cost_fixing && !ctx->settings.is_submip) {
      int count = bnbheu_fix_linked_pairs(ctx, scope.records.data(), x, scores, fix_limit);
      count += bnbheu_fix_by_row_signs(ctx, scope.records.data(), x, scores, fix_limit);
      if (count == 0) count = bnbheu_fix_pairs_by_ratio(ctx, scope.records.data(), x, fix_limit);
      if (count > 0 && (3 * count >= (ni - fixed()) / 4 || count >= fix_limit)) {
        plan.force = 1;
        return true;
      }
    }
    return false;
  }

  // Fixes the agreeing columns at the incumbent's values.
  void incumbent_first() {
    BbIpData &ip = ctx->ipdata;
    int front = 0;
    bnbheu_order_candidates(nc, ip.int_map.data(), scores, x, scope.order.data(),
                            scope.records.data(), 0, nullptr, &front);
    auto value_of = [&](int p) {
      const int j = ip.int_col_list[p];
      const int v = clamped_int(inc[j] + 1e-4);
      return std::min(std::max(v, ip.int_lower[p]), ip.int_upper[p]);
    };
    auto agrees = [&](int p) {
      const int j = ip.int_col_list[p];
      return !is_fixed(ip, p) && std::fabs(x[j] - inc[j]) < 1e-5;
    };
    int agreeing = 0, interior = 0;
    for (int p = 0; p < ni; ++p) {
      if (!agrees(p)) continue;
      ++agreeing;
      const int v = value_of(p);
      if (ip.int_lower[p] < v && v < ip.int_upper[p]) ++interior;
    }
    const bool all = 9 * ni >= 10 * (agreeing - interior);
    for (int k = 0; k < ni; ++k) {
      const int p = scope.order[k];
      if (!agrees(p)) continue;
      const int v = value_of(p);
      if (!all && v != ip.int_lower[p] && v != ip.int_upper[p]) continue;
      fix_candidate(p, v);
      if (10 * fixed() > 9 * ni) break;
    }
  }

  // The fractionality dive: candidates nearest to integral first, up to two passes (the second
  // with a wider threshold), the bound tightening after each, a relaxation solve after the first
  // when asked. A tightening that finds the fixings infeasible starts the dive again once with
  // a lower limit when many were fixed; otherwise the dive is abandoned.
  DiveEnd dive_passes(const DiveRules &rules, int *target_reached, int *error) {
    BbIpData &ip = ctx->ipdata;
    const double s = ctx->lpdata.obj_sign;
    const BbObjectiveLimits objective{target < 1e30 ? 1 : 0, -1e30 * s, std::min(target, 1e30) * s};
    const int cap_third = ni / 3, cap_quarter = ni / 4, cap_few = std::min(ni / 10, 100);
    bool failed_once = false, many_classes = rules.many_classes;
    double threshold = ftol;
    for (int pass = 0; pass < 2; ++pass) {
      int front = 0;
      bnbheu_order_candidates(nc, ip.int_map.data(), scores, x, scope.order.data(),
                              scope.records.data(), rules.basis_ok ? 1 : 0, rules.statuses, &front);
      int n_frac = 0;
      for (int p = 0; p < ni; ++p) {
        int r = 0;
        const int j = ip.int_col_list[p];
        if (!is_fixed(ip, p) &&
            rounding_distance(x[j], ip.int_lower[p], ip.int_upper[p], &r) > threshold)
          ++n_frac;
      }
      bool stopped = false;
      double nearest = 1.0;
      int singletons = 0;
      for (int k = front - 1; k >= 0 && !stopped; --k) {
        const int p = scope.order[k];
        if (is_fixed(ip, p)) continue;
        if (ip.int_lower[p] != scope.saved_lb[p] || ip.int_upper[p] != scope.saved_ub[p]) continue;
        const int j = ip.int_col_list[p];
        int r = 0;
        const double dist = bnbheu_fixing_distance(
            x[j], ip.int_lower[p], ip.int_upper[p], bandb_semicont_level(ctx, p), scope.saved_lb[p],
            (ctx->lpdata.col_flags[j] & kColNonlinear) != 0, &r);
        const int f = fixed();
        const bool integral = dist <= threshold || (dist > 0.5 && 1 - dist <= threshold);
        if (!integral) nearest = std::min(nearest, dist);
        // Columns of equality-only, one-way-and-equality and dominated classes wait unless the
        // model is made of them; singletons wait for the second pass.
        const int cls = column_class(ctx->lpdata, j);
        if (!many_classes && (cls == 5 || cls == 7 || cls == 12)) continue;
        const BbColumnEntries entries = bblpdata_column_entries(&ctx->lpdata, j);
        if (entries.count == 1) {
          ++singletons;
          if (pass == 0) continue;
        }
        const bool passes = integral || rules.fix_target != -1 ||
                            (rules.level < 0 && 3 * n_frac < 2 * ni && 2 * f < ni && ni >= 16);
        if (!passes) continue;
        if (!rules.interior && r != ip.int_lower[p] && r != ip.int_upper[p]) continue;
        fix_candidate(p, r);
        const int now = fixed();
        const bool linear = !ctx->lpdata.has_nonlinear;
        const bool many = now > 50 || (ni >= 50 ? now > 10 && rules.cut_round != 0 &&
                                                      now * (rules.cut_round + 3) > ni
                                                : now > 5);
        if (now >= limit || (many && 10 * now > ni && !rules.full_dive && linear) ||
            (pass == 1 && singletons >= now && 4 * now > ni) || (ni - now < 10 && 2 * now > ni) ||
            (!linear && now * std::max(2, rules.level) > ni)) {
          *target_reached = 1;
          plan.force = 1;
          stopped = true;
        }
      }
      int f = fixed();
      if (f >= limit) return DiveEnd::kFixed;
      if (inc) {
        // Fixings the incumbent contradicts come free when they are few.
        const double t = std::max(ctx->settings.feas_tol, 1e-6);
        const int *slb = scope.saved_lb.data(), *sub = scope.saved_ub.data();
        const int c = bnbheu_count_point_conflicts(ctx, inc, t, slb, sub);
        if (c > 0 && 10 * c < f && bnbheu_release_point_conflicts(ctx, inc, t, slb, sub) < 0)
          return DiveEnd::kError;
        f = fixed();
      }
      int tightened = 0;
      if (bnbheu_tighten_int_data(ctx, objective, &tightened) < 0) {
        if (!failed_once && ((f > cap_quarter && cap_quarter < limit) || f >= 101)) {
          failed_once = true;
          limit = 4 * f >= ni ? std::max(f / 4, cap_quarter) : f / 2;
          scope.restore_integer_bounds();
          pass = -1;
          threshold = ftol;
          continue;
        }
        return DiveEnd::kAbandoned;
      }
      const int now = fixed();
      if (pass == 0 && rules.use_relaxation && now > 0 && now < cap_third &&
          !(now <= cap_few && nr >= 100 * nc)) {
        if (scope.push_fixings() != 0) return DiveEnd::kError;
        const int status = resolve(ctx, error);
        if (*error != 0) return DiveEnd::kError;
        if (status == kRelaxCutOff || status == kRelaxInfeasible) return DiveEnd::kInfeasible;
        if (status != kRelaxOptimal && status != kRelaxBasicOptimal) {
          if (status != kRelaxUnreliable) return DiveEnd::kNoSubMip;
        } else {
          x = ctx->relax.snapshot.x.data();
        }
      }
      if (stopped || now >= cap_third) return DiveEnd::kFixed;
      if (pass == 0 && now == 0) {
        many_classes = true;
        if (ni >= 10 * front && 2 * ni >= 3 * n_frac) return DiveEnd::kFixed;
      } else if (pass == 0 && (ni >= 10 * front || now >= 10)) {
        return DiveEnd::kFixed;
      }
      threshold = std::max(1.1 * nearest, 2 * std::min(nearest, 0.1));
    }
    return DiveEnd::kFixed;
  }
};

// The scores: per column the larger in magnitude of the up and down estimates.
bool fill_scores(const MipBnbContext *ctx, double *scores) {
  const BnbReducedCostData &rc = ctx->rcdata;
  const int n = ctx->lpdata.col_count;
  if (!rc.rc_data_valid || static_cast<int>(rc.rc_up_cost.size()) < n ||
      static_cast<int>(rc.rc_down_cost.size()) < n)
    return false;
  for (int j = 0; j < n; ++j) {
    const double up = rc.rc_up_cost[j], down = rc.rc_down_cost[j];
    scores[j] = std::fabs(up) >= std::fabs(down) ? up : down;
  }
  return true;
}

// Re-solves the relaxation and refills the snapshot on an optimal answer, reduced costs and
// duals with the point: the root reads the snapshot's objective and reduced costs as one
// relaxation's, and those of an older relaxation beside a newer objective fix columns that
// better points need. Returns the status.
int resolve(MipBnbContext *ctx, int *error) {
  int status = 0, below = 0;
  bandb_solve_relaxation(ctx, &status, ctx->settings.has_time_limit ? ctx->settings.timlim : -1, -1,
                         kRelaxCallTree,
                         ctx->work.work_i.empty() ? nullptr : ctx->work.work_i.data(), 0, &below, 0,
                         bandb_block_cutoff(ctx), 1);
  if (status == kRelaxOptimal || status == kRelaxBasicOptimal || status == kRelaxUnreliable)
    bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 1, nullptr);
  if (status == 2017 || status == 2023) *error = status;
  return status;
}

// 0 to go on, else the error a stop asks for: 2017 for the time limit, 2023 for the user.
int poll_callbacks(MipBnbContext *ctx) {
  const double limit = ctx->settings.has_time_limit ? ctx->settings.timlim : -1;
  const int answer = callback_dispatch(ctx->model, ctx->stats.start_time, limit, kLocMip, 0);
  if (answer == 0) return 0;
  return answer > 0 ? 2017 : 2023;
}

// Rounds the new incumbent's point once more for a better one.
void polish_incumbent(MipBnbContext *ctx) {
  const MipSolution *mip = ctx->model->mip_solution;
  if (ctx->outcome.mip_status != 3 || !mip || !mip->x) return;
  const int n = ctx->lpdata.col_count;
  std::vector<double> work(2 * static_cast<size_t>(n) + ctx->lpdata.row_count);
  std::copy(mip->x, mip->x + n, work.begin());
  int found = 0;
  bnbround_round_point(ctx, work.data(), mip->obj, &found, work.data() + n,
                       static_cast<int>(work.size()) - n);
}

// Leaves out of the cut the columns fixed in the model now, their part moved into the right-hand
// side.
void drop_fixed_columns(const MipBnbContext *ctx, int *count, double *coef, int *cols,
                        double *rhs) {
  int kept = 0;
  for (int k = 0; k < *count; ++k) {
    const int j = cols[k];
    if (ctx->model->lower[j] == ctx->model->upper[j]) {
      *rhs -= coef[k] * ctx->model->lower[j];
      continue;
    }
    cols[kept] = j;
    coef[kept++] = coef[k];
  }
  *count = kept;
}

}  // namespace

double bnbheu_fixing_distance(double x, int lo, int up, int sc_level, int saved_lo, bool halved,
                              int *r) {
  double dist = rounding_distance(x, lo, up, r);
  if (sc_level >= 1 && saved_lo == 0 && x < sc_level - 1e-5) {
    dist = (sc_level - x) / sc_level;
    if (*r < sc_level) *r = saved_lo;
  }
  return halved ? dist / 2 : dist;
}

int bnbheu_dive_limit(int fix_limit) {
  return fix_limit >= 101 ? fix_limit - std::min(fix_limit / 10, 100) : fix_limit;
}

int bnbheu_fix_and_solve(MipBnbContext *ctx, double *dwork, int *iwork, int dwork_len,
                         int iwork_len, int *cuts_added, int max_cuts, int fix_target,
                         int use_relaxation, int time_factor, int dive, int level, double frac_tol,
                         double gap_offset, int *error, int *fixed_out, CutStatistics *stats,
                         int *presolve_solved, int full_dive, int *target_reached, int *stop,
                         int no_cost_fixing, int *infeasible_out, int *stopped_early, int cut_round,
                         int incumbent_first, int submip_mode, int *fix_limit,
                         int *structural_fired, int *call_count, int *fail_count) {
  SolverModel *model = ctx->model;
  const BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.col_count, m = lp.row_count, ni = ip.int_col_count;
  const bool has_incumbent =
      ctx->outcome.mip_status == 3 && static_cast<int>(ctx->incumbent.incumbent_x.size()) >= n;
  if (incumbent_first >= 2 && !has_incumbent) return 0;
  const int limit = bnbheu_dive_limit(*fix_limit);
  ++*call_count;
  *structural_fired = 0;
  if (const int answer = poll_callbacks(ctx)) {
    *error = answer;
    return 0;
  }
  *infeasible_out = *stopped_early = *stop = *presolve_solved = *error = 0;
  const double entry_cutoff = ctx->incumbent.incumbent_obj;
  *fixed_out = 0;
  if (ni == 0 || static_cast<int>(ctx->relax.snapshot.x.size()) < n) return 0;
  int cuts = 0;
  cutpool_get_status(model, &cuts, nullptr);
  if (dwork_len < 3 * n + m || iwork_len < 2 * (n + m + cuts) + 2) return 0;
  double *scores = dwork;
  if (!fill_scores(ctx, scores)) return 0;
  // The basis comes back at the end whatever the mode (a model with nonlinear terms keeps
  // none); the relaxation's statuses order the candidates only when the relaxation is used.
  const bool keeps_basis = !lp.has_nonlinear;
  int *col_status = iwork;
  KeptBasis basis;
  if (keeps_basis) {
    basis = bnbheu_keep_basis(ctx, col_status, iwork + n, iwork_len - n);
    if (!basis.saved) return 0;
  }
  const bool use_basis = use_relaxation && keeps_basis;
  const int heu_saved = ctx->params.mip_heulevel;
  const double tol_gap = ctx->settings.relopttol + gap_offset;
  const double ftol = std::max(frac_tol, ctx->settings.inttol);
  const double *x = ctx->relax.snapshot.x.data();
  const double *inc = has_incumbent ? ctx->incumbent.incumbent_x.data() : nullptr;
  int n_onesided = 0, n_class5 = 0, n_class7 = 0;
  for (int p = 0; p < ni; ++p) {
    const int c = column_class(lp, ip.int_col_list[p]);
    if (is_fixed(ip, p)) continue;
    if (c == 3 || c == 4 || c == 17 || c == 18) ++n_onesided;
    n_class5 += c == 5;
    n_class7 += c == 7 || c == 16;
  }
  const bool many_classes = ni < 2 * (n_class5 + n_class7);
  double base_budget = 0;
  bnbheu_time_factor(ctx, &base_budget);

  int res = 0;
  bool no_solution = false;
  // The relaxation at entry: the dive's re-solves leave in the snapshot a relaxation of the
  // fixings' box, which is no relaxation once the bounds are back, so the call ends with the
  // snapshot of a re-solve over the restored bounds or with this one (a cut added since only
  // narrows the region it bounds).
  RelaxationSnapshot entry_snapshot;
  try {
    if (use_relaxation) entry_snapshot = ctx->relax.snapshot;
    FixingScope scope(ctx, &basis);
    // The implications the fixings follow, measured at the entry bounds they only narrow.
    const FixingImplicationsScope implications(ctx);
    // Target and gap, minimising sense: without an incumbent the objective of the root point
    // rounded to the worse side stands in, so that the reduced costs still weigh against a gap.
    // It only chooses the fixings; the sub-MIP searches their whole region under the search's
    // own cutoff, so a region it exhausts is exhausted whatever the target was.
    double target = ctx->outcome.mip_status == 3 ? ctx->incumbent.incumbent_obj
                                                 : ctx->rcdata.rounded_root_objective;
    if (ctx->incumbent.usecutoffobj)
      target = std::min(target, ctx->incumbent.cutoffobj * lp.obj_sign);
    Worker w{ctx, scope, x, inc, scores, limit, ni, m, n, ftol, target, SubMipPlan{}};
    // The reduced costs bound the objective's rise from the relaxation they were read from: the
    // search's bound when the worker re-solves it, else the recorded relaxation's objective (a
    // bound risen since would weigh the old costs against a gap they were never measured on).
    const double gmin = gap_offset + 1e-4;
    const double from =
        use_relaxation ? ctx->bounds.best_bound : ctx->rcdata.root_objective * lp.obj_sign;
    double gap = std::max(gmin, std::fabs(target - from));
    double smax = 0;
    for (int p = 0; p < ni; ++p)
      if (!is_fixed(ip, p)) smax = std::max(smax, std::fabs(scores[ip.int_col_list[p]]));
    if (smax > 0.1) gap = std::max(gmin, std::min(smax, gap));

    bool skip_submip = false;
    int cost_fixed = 0;
    if (incumbent_first >= 2) {
      w.incumbent_first();
    } else {
      for (int attempt = 0; attempt < 2; ++attempt) {
        const bool first = attempt == 0;
        bool done = false;
        if (first && ctx->branch.special_rows_pack_first >= 1 && !dive) {
          int fcount = w.fixed(), unsettled = 0;
          if (bnbheu_fix_in_full_rows(ctx, x, scores, 2 * gap, &fcount, scope.saved_lb.data(),
                                      scope.saved_ub.data(), no_cost_fixing, w.limit,
                                      scope.pairs.data(), &unsettled) &&
              (w.fixed() >= w.limit || unsettled || w.fixed() >= ni / 10))
            done = true;
        }
        if (!done && dive) {
          if (first)
            done = w.structural_steps(no_cost_fixing, *fix_limit, &base_budget, structural_fired);
          if (!done && w.fixed() < w.limit) {
            const DiveRules rules{level,     fix_target, full_dive, cut_round,   use_relaxation,
                                  use_basis, col_status, !first,    many_classes};
            switch (w.dive_passes(rules, target_reached, error)) {
              case DiveEnd::kFixed:
                break;
              case DiveEnd::kAbandoned:
                ++*fail_count;
                no_solution = skip_submip = true;
                break;
              case DiveEnd::kInfeasible:
                *infeasible_out = 1;
                no_solution = skip_submip = true;
                break;
              case DiveEnd::kNoSubMip:
              case DiveEnd::kError:
                skip_submip = true;
                break;
            }
          }
        }
        if (done || skip_submip || w.fixed() >= w.limit) break;
        // Cost-based completion.
        const int before = w.fixed();
        if (!no_cost_fixing && use_basis && ((level < 1 && smax != 0) || (!first && before == 0))) {
          if (bnbheu_fix_by_cost_scan(ctx, scores, scope.saved_lb.data(), scope.saved_ub.data(),
                                      col_status, x, nullptr, inc, w.limit, &cost_fixed) < 0)
            no_solution = skip_submip = true;
        } else if (!no_cost_fixing) {
          const ReducedCostDive rd = w.reduced_cost_dive(
              smax, gap, gap_offset, tol_gap, n_onesided, fix_target, level, has_incumbent, dive,
              use_relaxation, use_basis, col_status, cut_round);
          int rc_no_solution = 0, rc_fixed = 0;
          bnbheu_fix_by_reduced_cost(ctx, rd, &rc_no_solution, &rc_fixed, &cost_fixed);
          if (rc_no_solution) no_solution = skip_submip = true;
        } else {
          int force = -1;
          if (bnbheu_fix_by_cost_order(ctx, scores, scope.saved_lb.data(), scope.saved_ub.data(),
                                       col_status, use_basis, no_cost_fixing, &force, x, inc,
                                       w.limit, &cost_fixed, scope.order.data(),
                                       scope.records.data()) < 0)
            no_solution = skip_submip = true;
          if (force == 1) {
            w.plan.force = 1;
            if (!ctx->settings.is_submip) w.plan.extra_level = 2;
          } else if (force < 0 && w.plan.force == 0) {
            w.plan.force = ni - w.fixed() >= 501 && m >= 501 && ctx->settings.is_submip ? 1 : 0;
          }
        }
        const int f = w.fixed();
        if (skip_submip || f >= w.limit || (f >= 11 && f > ni / 10)) break;
        if (!dive) {
          // A last look at the set-packing rows of a large model that nothing else fixed.
          const int packing =
              w.listed_rows([&](int r) { return bnbheu_packing_sign(ctx->lpdata, r) != 0; });
          if (f == 0 && ni >= 1001 && packing > m / 8) {
            int count = 0;
            const FixingStepResult r = bnbheu_fix_packing_leaders(
                ctx, x, scope.records.data(), &count, scope.saved_lb.data(), scope.saved_ub.data(),
                w.limit, 0);
            if (w.fixed() >= 11 && (ni < 4 * w.fixed() || r == kFixingStop) && base_budget < 900)
              base_budget *= 2;
          }
          break;
        }
      }
    }
    int fixed = bnbheu_count_fixed(ctx, scope.saved_lb.data(), scope.saved_ub.data());
    // Fixings the incumbent contradicts come free again when they are few, in the model too:
    // the sub-MIP's point is checked against the model's bounds, and a point refused for a bound
    // the sub-MIP did not hold would leave its region claimed as searched.
    if (inc && fixed >= 1 && !skip_submip) {
      const double t = std::max(ctx->settings.feas_tol, 1e-5);
      const int *slb = scope.saved_lb.data(), *sub = scope.saved_ub.data();
      const int c = bnbheu_count_point_conflicts(ctx, inc, t, slb, sub);
      if (c >= 1 && (10 * c < fixed || (c < fixed - 2 && ni < 100))) {
        if (bnbheu_release_point_conflicts(ctx, inc, t, slb, sub) < 0) skip_submip = true;
        fixed = bnbheu_count_fixed(ctx, slb, sub);
      }
    }
    *fixed_out = fixed;
    if (fixed == 0 || (ctx->settings.is_submip && fixed < 11 && (ni >= 10 * fixed || fixed < 6)))
      skip_submip = true;

    int exhausted = 0, improved = 0;
    if (!skip_submip) {
      // The fixings are the bounds of the sub-MIP's own problem; the model keeps its own.
      SubMipShape fixings;
      if (!bnbheu_shape_with_int_bounds(ctx, ip.int_lower.data(), ip.int_upper.data(), &fixings)) {
        *error = ZKERR_OUT_OF_MEMORY;
        return ZKERR_OUT_OF_MEMORY;
      }
      if (!ctx->settings.is_submip && 50 * m < ni && ni < 2 * fixed && use_relaxation &&
          w.plan.force == 0 && !lp.has_nonlinear)
        w.plan.force = 2;
      if (inc && *fail_count >= 1) {
        w.plan.force = std::max(w.plan.force, 1);
        if (*fail_count >= 2) w.plan.extra_level = 1;
      }
      const SubMipSetting setting =
          submip_setting(ctx, w.plan, base_budget, time_factor, fixed, n_onesided, no_cost_fixing,
                         heu_saved, *fail_count);
      const double left = setting.time_left, budget = setting.budget;
      MipParamBlock submip = ctx->params;
      if (setting.heu_level >= 0) submip.mip_heulevel = setting.heu_level;
      submip.mip_heumintimlim = setting.min_time;
      int optimal = 0, sub_no_solution = 0;
      const double before = ctx->incumbent.incumbent_obj;
      bnbheu_solve_restricted_submip(
          ctx, scope.saved_point.data(), budget, left, left, fixed, error, &exhausted, &optimal,
          stopped_early, &sub_no_solution, &improved, presolve_solved, scope.saved_lb.data(),
          scope.saved_ub.data(), nullptr, submip_mode, nullptr, nullptr, &submip, &fixings);
      if (*error == ZKERR_OUT_OF_MEMORY) return ZKERR_OUT_OF_MEMORY;
      if (ctx->incumbent.incumbent_obj < before) res = 1;
      if (bandb_user_tolerance_met(ctx)) {
        *stop = 2;
        exhausted = 0;
      }
      if (sub_no_solution) {
        no_solution = true;
        if (fixed > std::max(5, ni / 100) && !dive) {
          const int lowered =
              std::min(std::min(*fix_limit / 2, 19 * (fixed - cost_fixed) / 20) + 1, ni / 2);
          *fix_limit = std::max(10, lowered);
        }
      }
    }
    // The exclusion cut, built over the fixings before they are taken back.
    int cut_count = 0;
    double cut_rhs = 0;
    double *cut_coef = dwork;
    if (exhausted && *error == 0 && *cuts_added < max_cuts) {
      if (bnbheu_exclusion_gap_open(ctx)) {
        bnbheu_build_fixing_exclusion_cut(ctx, &cut_rhs, ip.int_lower.data(), ip.int_upper.data(),
                                          scope.saved_lb.data(), scope.saved_ub.data(), &cut_count,
                                          cut_coef, scope.cut_cols.data());
        if (cut_count == 0 &&
            bnbheu_relax_for_exclusion_cut(ctx, scope.saved_lb.data(), scope.saved_ub.data(),
                                           scope.copy_lb.data(), scope.copy_ub.data()) == 1)
          bnbheu_build_fixing_exclusion_cut(ctx, &cut_rhs, ip.int_lower.data(), ip.int_upper.data(),
                                            scope.saved_lb.data(), scope.saved_ub.data(),
                                            &cut_count, cut_coef, scope.cut_cols.data());
      }
      if (exhausted == 2) {
        *infeasible_out = 1;
        if (cut_count >= 2) {
          double lhs = 0;
          for (int k = 0; k < cut_count; ++k) lhs += cut_coef[k] * x[scope.cut_cols[k]];
          if (!(lhs < cut_rhs - 0.1)) cut_count = 0;
        }
      }
    }
    scope.restore();
    // After a better point the root's reduced-cost fixings follow; columns they fixed leave the
    // cut with their part in its right-hand side.
    if (res > 0 && ctx->cuts.cut_node_depth == 0) {
      int err = 0;
      if (propagator_run_mode(ctx, PropagatorId::kNodeFixing, MipCallPlace::kNewIncumbent, 1,
                              &err) > 0)
        drop_fixed_columns(ctx, &cut_count, cut_coef, scope.cut_cols.data(), &cut_rhs);
      if (err != 0) *error = err;
    }
    // A free column held to a strict integrality tolerance cannot be cut off this way.
    for (int k = 0; k < cut_count; ++k) {
      const int j = scope.cut_cols[k];
      if (model->lower[j] < model->upper[j] && cut_coef[k] != 0 &&
          (lp.col_flags[j] & kColStrictIntTol))
        cut_count = 0;
    }
    // The cut, now that every bound is back.
    if (cut_count > 0 && !(lp.has_nonlinear && !lp.convex) && *cuts_added < max_cuts &&
        *error == 0) {
      // Counted among the pool's cuts: a cut over the fixings of a large neighbourhood can hold
      // most of the columns, and the tableau cuts and the purge size their work by the pool's
      // counted entries, so the cut weighs there as it weighs in the relaxation.
      const int r = bnbheu_add_exclusion_cut(ctx, max_cuts, cut_rhs, cut_count,
                                             scope.cut_cols.data(), cut_coef, cuts_added, 1);
      if (r == 1 && stats) divbandb_count_row_cut(stats, "HEU");
      if (r > 0) res = 2;
      // The search's work arrays hold a row per pool cut; the new cut needs its own.
      if (r == 1) *error = bandb_grow_work_arrays(ctx);
    }
  } catch (const std::bad_alloc &) {
    *error = ZKERR_OUT_OF_MEMORY;
    return ZKERR_OUT_OF_MEMORY;
  }
  if (use_relaxation) {
    const int status = *error == 0 && *stop == 0 ? resolve(ctx, error) : 0;
    if (res >= 2 && (status == kRelaxCutOff || status == kRelaxInfeasible)) *stop = 1;
    if (status != kRelaxOptimal && status != kRelaxBasicOptimal)
      ctx->relax.snapshot = std::move(entry_snapshot);
  }
  if (const int answer = poll_callbacks(ctx)) {
    *error = answer;
  } else if (*stop == 0 && *error == 0 && ctx->incumbent.incumbent_obj < entry_cutoff) {
    polish_incumbent(ctx);
  }
  if (no_solution) return -std::max(1, res);
  return res;
}
