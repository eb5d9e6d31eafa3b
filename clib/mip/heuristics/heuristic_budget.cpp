// The heuristic time budget (see heuristic_budget.h).
#include "mip/heuristics/heuristic_budget.h"

#include <algorithm>
#include <cmath>

#include "mip/analysis/special_row_lists.h"
#include "mip/context/bnb_context.h"
#include "mip/context/mip_params.h"
#include "mip/context/work_clock.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

namespace {

constexpr double kNoTimeLimitLeft = 36000;

}  // namespace

// Works in hundredths of a second. With t = 2, t2 = 5, 2000 rows, 5000 columns, 500 integer
// columns, 100 cuts and level 3, p starts at 1400, doubles for the rows to 2800 and gains 300 for
// the presolve. If rk is not below extra_row_count, the result is 3100, or 31 seconds.
double bnbheu_budget_hundredths(const HeuristicBudgetInput &in) {
  const double t = in.root_time, t2 = in.presolve_time;
  const int rk = in.rows + in.cuts;
  double p = 700 * t;
  // A model that enters this branch never reaches the row factors below: at t = 20 and level 3, p
  // stays 700 * t.
  if (in.num_int > 1000 && rk > 1000 && t > 1) {
    if (t < 10 || in.heu_level > 3) p *= 3;
  } else if ((in.rows > 1000 || (in.rows > 500 && in.cols > 500)) && t >= 1) {
    p *= t <= 1 ? 3 : 2;
  }
  // At level 5, p triples but comes to at least 3 * 250 = 750.
  if (in.heu_level > 4) p = std::max(3 * std::max(p, 50.0 * in.heu_level), 100.0);
  const bool wide = 100.0 * rk < in.cols;
  if (t2 > 100) {
    p = (wide ? 2 * p : p) + 5 * t2;
  } else if (t2 > 10) {
    p = (wide ? 2 * p : p) + 10 * t2;
  } else if (t2 > 2) {
    p += 50 * t2 + 50;
  } else if (t >= 1) {
    p += 300 * t2;
  } else {
    p += 100 * t2 + 50;
  }
  if (rk < in.extra_row_count && p < 1000 && t < 2) {
    if (p > 200) {
      p *= 2;
    } else {
      p *= 3;
      // A model with neither rows nor cuts takes the largest factor.
      if (!in.heuristic_submip) p *= rk > 0 ? std::min(in.max_root_cuts / rk, 3) : 3;
    }
  } else if (in.rows < 10 * in.cuts && p < 6000) {
    p *= p < 500 ? 6 : p < 1000 ? 4 : 2;
  }
  // The floor is applied after the cap and wins over it: at t = 700 the result is 210000, not
  // 180000.
  p = std::max(std::min(p, 180000.0), 300 * t);
  // This cap lies above the 300 * t floor, so the two cannot conflict: t = 20 and t2 = 5 keep p
  // between 6000 and 12500.
  if (t > 10) p = std::min(p, 600 * t + 100 * t2);
  return p;
}

namespace {

// Whether the shape of the model asks for a raised heuristic level (flag A), and whether by
// one more (flag B).
void level_flags(const HeuristicBudgetInput &in, int num_fixed, bool *a, bool *b) {
  // Integer division; the added 1 keeps a model without rows from dividing by zero.
  const int rho = in.cols / (in.rows + 1);
  const bool small_ratio = rho <= 10 || (in.rows > 1000 && rho <= 100);
  const bool s = small_ratio && (in.rows <= 10 * in.cols || in.cols > 2000) &&
                 (in.rows >= 500 || in.cols >= 2 * in.num_bin || rho <= 7) &&
                 in.num_int >= 2 * num_fixed && in.full_set_rows == 0 && num_fixed <= 10 &&
                 in.cols <= 10 * in.num_int;
  // The conditional takes `s || in.heuristic_submip` as its whole test. Such models qualify only
  // with few integer columns among many, such as 40 of 400; the others always pass here.
  const bool set = s || in.heuristic_submip ? in.cols > 5 * in.num_int && in.num_int < 50 : true;
  // The flags are written only on success, so the caller must set both to false first.
  if (set && in.model_heu_level <= 3) {
    *a = true;
    *b = rho > 100;
  }
}

}  // namespace

double bnbheu_in_driver_budget(double budget, double time_left) {
  return std::min(std::max(budget, 60.0), time_left / 2);
}

double bnbheu_raised_budget(double time_left, double model_min_time, bool nonlinear,
                            double *budget) {
  *budget = std::min(*budget + 10, time_left / 2);
  // *budget has already been raised here, also when the model's own minimum is returned.
  if (model_min_time != 0 || nonlinear) return model_min_time;
  // Uses the raised budget: 50 seconds with 400 left becomes 60, and the proposal is min(120,
  // 1800, 200) = 120.
  return std::min({2 * *budget, 1800.0, time_left / 2});
}

HeuristicBudget bnbheu_budget_of(const HeuristicBudgetInput &in, int num_fixed,
                                 int candidate_count) {
  HeuristicBudget out;
  const double t = in.root_time, t2 = in.presolve_time;
  double p = std::max(bnbheu_budget_hundredths(in) / 100, 0.1);
  if (in.num_int > 100 * in.rows && in.rows < 10000 && in.num_int / 2 < candidate_count && p < 900)
    p *= p > 2 ? 2 : 3;
  const double left =
      in.has_time_limit ? std::max(0.0, in.time_limit - in.elapsed) : kNoTimeLimitLeft;
  out.time_left = left;
  const double q = in.quad_terms != 0 && !in.heuristic_submip ? 1.5 * p : p;
  // The floor of one second is applied last, so p is 1 here even when no time is left.
  p = std::max(std::min(left, q), 1.0);
  if (in.in_fixing_driver) p = bnbheu_in_driver_budget(p, left);
  if (in.heu_level > 10) p = std::min(left, std::max(p, 100.0));
  // With fewer than 10 integer columns unfixed, the budget may grow to three root times; otherwise
  // it is only capped, at 60 seconds or more.
  if (in.num_int - num_fixed < 10)
    p = std::min(std::max(p, 3 * t), left);
  else
    p = std::min(p, std::max(60.0, 100 * (t2 + t)));
  out.min_time = in.model_min_time;
  bool a = false, b = false;
  level_flags(in, num_fixed, &a, &b);
  if (in.unsolved_blocks - in.unsolved_continuous_blocks > 1) p *= 2;
  const int grouped = in.row_group1 + in.row_group2;
  if (2 * grouped >= in.rows && in.cols - num_fixed > 1000 && in.submip_level <= 3) a = true;
  // Stored before the level is decided, so the returns below hand back this budget with heu_level
  // still -1, meaning unchanged.
  out.budget = p;
  if (!a) return out;
  if (in.heuristic_submip) {
    // In a heuristic sub-MIP the level rises only if more than half the integer columns are
    // unfixed or the two groups count as many as the rows, and then by one at most.
    if (in.num_int <= 2 * num_fixed && in.rows != grouped) return out;
    b = false;
  }
  out.heu_level = in.model_heu_level + (b ? 1 : 0) + 1;
  if (in.heuristic_submip) return out;
  // Reached only outside heuristic sub-MIPs; it also adds to out.budget through the pointer.
  out.min_time = bnbheu_raised_budget(left, out.min_time, in.is_nonlinear != 0, &out.budget);
  return out;
}

HeuristicBudgetInput bnbheu_budget_input(MipBnbContext *ctx) {
  SolverModel *model = ctx->model;
  const BnbSettings &s = ctx->settings;
  HeuristicBudgetInput in;
  in.root_time = bnbwork_root_seconds(ctx);
  in.presolve_time = bnbwork_presolve_seconds(ctx);
  in.rows = ctx->lpdata.row_count;
  in.cols = ctx->lpdata.col_count;
  in.num_int = ctx->ipdata.int_col_count;
  in.num_bin = ctx->ipdata.bin_count;
  cutpool_get_status(model, &in.cuts, nullptr);
  in.heu_level = s.heu_level;
  in.model_heu_level = ctx->params.mip_heulevel;
  in.extra_row_count = s.extra_cut_room;
  in.max_root_cuts = s.root_cut_limit;
  // Elapsed and left on the work clock: the budget is the same on every run.
  in.has_time_limit = bnbwork_limited(ctx);
  in.elapsed = bnbwork_elapsed(ctx);
  // Built from the time left so that bnbheu_budget_of gets that same time back when it subtracts
  // `elapsed`.
  in.time_limit = in.elapsed + bnbwork_time_left(ctx, 0);
  in.quad_terms = ctx->lpdata.quad_terms;
  in.is_nonlinear = ctx->lpdata.has_nonlinear;
  in.heuristic_submip = s.light_submip();
  in.in_fixing_driver = s.in_fixing_driver;
  in.full_set_rows = ctx->branch.special_rows_pack_first;
  SpecialRowLists groups;
  // The lists are built only when there is a right-hand side for every row; otherwise, or when
  // building fails, both group counts stay 0.
  const bool with_rhs = static_cast<int>(ctx->node.row_rhs.size()) >= in.rows;
  if (with_rhs &&
      bnbheu_build_special_row_lists(ctx->lpdata, ctx->node.row_rhs.data(), &groups) == 0) {
    in.row_group1 = groups.num_group1;
    in.row_group2 = groups.num_group2;
  }
  bnbheu_free_special_row_lists(&groups);
  in.submip_level = model->mip_solution ? model->mip_solution->submip_depth : 0;
  in.model_min_time = ctx->params.mip_heumintimlim;
  return in;
}

void bnbheu_submip_time_budget(MipBnbContext *ctx, MipParamBlock *submip, double *budget,
                               double *time_left, double *time_left2, double *min_time,
                               int num_fixed, int candidate_count) {
  HeuristicBudgetInput in = bnbheu_budget_input(ctx);
  // Replaces the level read from the search's parameters, so that a raise counts from the block
  // the sub-MIP will use.
  in.model_heu_level = submip->mip_heulevel;
  const HeuristicBudget out = bnbheu_budget_of(in, num_fixed, candidate_count);
  if (out.heu_level >= 0) submip->mip_heulevel = out.heu_level;
  *budget = out.budget;
  *time_left = *time_left2 = out.time_left;
  *min_time = out.min_time;
}
