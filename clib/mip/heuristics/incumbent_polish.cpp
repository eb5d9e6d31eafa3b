// The polish of an incumbent by fixing and re-solving (see incumbent_polish.h).
#include "mip/heuristics/incumbent_polish.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "dispatch/basis_install.h"
#include "mip/context/bnb_context.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/heuristics/rounding_passes.h"
#include "mip/heuristics/submip_restricted.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/relaxation/relax_solve.h"
#include "mipdata/column_classes.h"
#include "model/cut_pool.h"
#include "model/query_solution.h"
#include "model/solver_model.h"

namespace {

constexpr int kMostFailedFlips = 11;
constexpr double kReducedCostTol = 1e-5;
constexpr double kTightSlack = 0.001;

bool movable(const MipBnbContext *ctx, int j) {
  const int cls = bnbround_class_of(ctx, j);
  return cls == kColLockedUp || cls == kColLockedDown;
}

bool is_free(const MipBnbContext *ctx, int j) {
  return ctx->node.col_lower[j] != ctx->node.col_upper[j];
}

// The columns the polish can work on: free continuous columns with a cost, free integer
// columns, those of them that can be moved one way (class 3 or 4) and those with one entry.
struct PolishCounts {
  int costed_continuous = 0;
  int free_integer = 0;
  int movable = 0;
  int single_entry = 0;
};

PolishCounts count_columns(const MipBnbContext *ctx) {
  PolishCounts c;
  const double *costs = ctx->model->obj_coef;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    if (!is_free(ctx, j)) continue;
    if (bnb_int_index(ctx, j) < 0) {
      if (costs && std::fabs(costs[j]) > ctx->settings.zero_tol) ++c.costed_continuous;
      continue;
    }
    ++c.free_integer;
    if (movable(ctx, j)) ++c.movable;
    if (bnbround_column(ctx, j).count == 1) ++c.single_entry;
  }
  return c;
}

int to_int(double v) {
  return static_cast<int>(
      std::clamp(v, static_cast<double>(kIntMinusInfinity), static_cast<double>(kIntPlusInfinity)));
}

// One polish call: the fixed bounds, the two bases in the caller's int area and the last
// relaxation solution.
struct PolishRun {
  PolishRun(MipBnbContext *c, int *lower, int *upper)
      : ctx(c), sigma(c->lpdata.obj_sign), new_lower(lower), new_upper(upper) {}
  MipBnbContext *ctx;
  double sigma;
  int *new_lower;
  int *new_upper;
  bool save_basis = false;
  int *col_status = nullptr, *row_status = nullptr;    // the basis at entry
  int *good_cols = nullptr, *good_rows = nullptr;      // the basis of the last good solve
  size_t basis_cols = 0, basis_rows = 0;
  RelaxationSnapshot solution;
  double z = 0;  // the last good solve's objective, model sense

  const BbIpData &ip() const { return ctx->ipdata; }
  void keep_good_basis() {
    if (save_basis) query_basis(ctx->model, good_cols, good_rows);
  }
  void load_good_basis() {
    if (save_basis) load_install_basis(ctx->model, good_cols, good_rows);
  }
};

// Integer position p fixed at v, in the run's bounds and in the model.
void fix_column(PolishRun &r, int p, int v) {
  r.new_lower[p] = r.new_upper[p] = v;
  int j = r.ip().int_col_list[p];
  const double value = v;
  bandb_modify_lower_bounds(r.ctx, 1, &j, &value);
  bandb_modify_upper_bounds(r.ctx, 1, &j, &value);
}

// Solves the relaxation with the fixings in force, under the cutoff. Returns its status.
int solve(PolishRun &r, double time_limit) {
  int status = 0, below = 0;
  bandb_solve_relaxation(r.ctx, &status, time_limit, -1, kRelaxCallTree, nullptr, 0, &below, 0, 0,
                         1);
  return status;
}

// After a solve with a point: reads its objective and solution. False when they cannot be read.
bool read_solution(PolishRun &r) {
  const SolverModel *m = r.ctx->model;
  if (r.solution.x.size() < static_cast<size_t>(m->num_cols) &&
      bnb_snapshot_create(&r.solution, m->num_cols, m->num_rows, 0) != 0)
    return false;
  return query_objective(r.ctx->model, &r.z) == 0 &&
         bnb_snapshot_fill(&r.solution, r.ctx, 0, nullptr) == 0;
}

bool has_point(int status) {
  return status == kRelaxOptimal || status == kRelaxBasicOptimal;
}

bool better_than_incumbent(const PolishRun &r, double z) {
  return r.sigma * r.ctx->incumbent.incumbent_user_obj > r.sigma * z;
}

int offer(PolishRun &r, const double *x, double z) {
  int error = 0;
  heuristic_offer_point(r.ctx, heuristic_point(x, z, kFoundByPolish), &error);
  return error;
}

// The flip the reduced costs lead to: an unfixed movable integer column fixed at one of its
// integer bounds whose reduced cost says the other bound is better. A single-entry column
// whose row has room is preferred (the largest reduced cost, ties to the most room), else the
// multi-entry column with the largest reduced cost (ties to the fewest entries). -1 none.
int pick_flip(const PolishRun &r, const std::vector<char> &tried) {
  const MipBnbContext *ctx = r.ctx;
  const BbIpData &ip = r.ip();
  const double *dj = r.solution.dj.data();
  const double *slack = r.solution.slack.data();
  int single = -1, multi = -1, fewest = 0;
  double best_single = 0, most_room = 0, best_multi = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    const int lo = ip.int_lower[p], up = ip.int_upper[p];
    if (tried[p] || lo == up || lo <= kIntLowerInfinite || up >= kIntUpperInfinite) continue;
    if (!movable(ctx, j)) continue;
    const double d = r.sigma * dj[j];
    const bool raise = r.new_upper[p] == lo && d < -kReducedCostTol;
    const bool lower = r.new_lower[p] == up && d > kReducedCostTol;
    if (!raise && !lower) continue;
    const RoundColumn col = bnbround_column(ctx, j);
    if (col.count == 1) {
      const double s = slack[col.row(0)];
      if (std::fabs(s) <= kTightSlack) continue;
      const double q = std::fabs(s / col.values[0]);
      if (single < 0 || d > 2 * best_single + kReducedCostTol || (d > best_single && q > most_room) ||
          (3 * std::fabs(d) > 2 * best_single && q > most_room + 0.01)) {
        single = p;
        best_single = std::fabs(d);
        most_room = q;
      }
    } else if (col.count > 1) {
      if (multi < 0 || d > best_multi + kReducedCostTol ||
          (std::fabs(d - best_multi) < kReducedCostTol && col.count < fewest)) {
        multi = p;
        best_multi = d;
        fewest = col.count;
      }
    }
  }
  return single >= 0 ? single : multi;
}

// Moves on the last solution's point that its fixed 0/1 columns allow: a column that can be
// raised (class 4) fixed at 1 with a cost goes to 0, one that can be lowered (class 3) fixed at
// 0 with a negative cost goes to 1, each when every row keeps within the feasibility tolerance
// of the slacks the earlier moves left. A move is fixed in the run's bounds and the model, and
// *z follows it.
void complement_moves(PolishRun &r, std::vector<double> &x, std::vector<double> &slack,
                      double *z) {
  MipBnbContext *ctx = r.ctx;
  const BbIpData &ip = r.ip();
  const double *costs = ctx->model->obj_coef;
  if (!costs) return;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    if (ip.int_lower[p] == ip.int_upper[p] || r.new_lower[p] != r.new_upper[p]) continue;
    const int cls = bnbround_class_of(ctx, j);
    const double c = costs[j], sc = r.sigma * c;
    int target = -1;
    if (cls == kColLockedDown && r.new_lower[p] == 1 && sc > 0) target = 0;
    if (cls == kColLockedUp && r.new_lower[p] == 0 && sc < 0) target = 1;
    if (target < 0 || (target == 0 ? ip.int_lower[p] > 0 : ip.int_upper[p] < 1)) continue;
    if (!bnbheu_column_move_keeps_rows(ctx, j, target, x.data(), slack.data(),
                                       ctx->settings.feas_tol))
      continue;
    const double delta = target - x[j];
    const RoundColumn col = bnbround_column(ctx, j);
    for (int e = 0; e < col.count; ++e) slack[col.row(e)] -= col.values[e] * delta;
    *z += c * delta;
    x[j] = target;
    fix_column(r, p, target);
  }
}

// A flip that solved without worsening the objective: the basis kept, the complement moves
// made, and the point offered when it beats the incumbent. Returns false when the loop ends
// (nothing better, unreadable solution, an error in *result).
bool take_flip(PolishRun &r, int *result) {
  r.keep_good_basis();
  if (!read_solution(r)) return false;
  std::vector<double> x(r.solution.x), slack(r.solution.slack);
  double z = r.z;
  complement_moves(r, x, slack, &z);
  if (!better_than_incumbent(r, z)) return false;
  *result = offer(r, x.data(), z);
  return *result == 0;
}

// Single flips led by reduced costs, each solved again; eleven failures in a row end it, a
// column that failed once is not tried again. Returns 0, 2023 or the incumbent update's error.
int flip_loop(PolishRun &r, double time_limit) {
  const BbIpData &ip = r.ip();
  std::vector<char> tried(ip.int_col_count, 0);
  const double tol = r.ctx->settings.relopttol;
  int fails = 0;
  while (fails < kMostFailedFlips) {
    const int p = pick_flip(r, tried);
    if (p < 0) return 0;
    const int from = r.new_lower[p];
    fix_column(r, p, from == ip.int_lower[p] ? ip.int_upper[p] : ip.int_lower[p]);
    const int status = solve(r, time_limit);
    double z = 0;
    const bool solved = has_point(status) && query_objective(r.ctx->model, &z) == 0;
    if (solved && r.sigma * z <= r.sigma * r.ctx->incumbent.incumbent_user_obj + tol) {
      int result = 0;
      if (!take_flip(r, &result)) return result;
      fails = 0;
      continue;
    }
    if (!solved && status != kRelaxInfeasible && status != kRelaxCutOff)
      return status == ZKERR_USER_INTERRUPT ? ZKERR_USER_INTERRUPT : 0;
    r.load_good_basis();
    ++fails;
    tried[p] = 1;
    fix_column(r, p, from);
  }
  return 0;
}

// The first solve with every integer column at the incumbent's value, and the flips after it.
int polish_fixed(PolishRun &r, const PolishCounts &counts, double time_limit) {
  MipBnbContext *ctx = r.ctx;
  const int reopt = ctx->relax.reopt;
  if (ctx->relax.topopt == 3 && 2 * r.ip().int_col_count < ctx->lpdata.col_count)
    ctx->relax.reopt = 3;
  const int status = solve(r, time_limit);
  ctx->relax.reopt = reopt;
  if (status == ZKERR_USER_INTERRUPT) return ZKERR_USER_INTERRUPT;
  if (!has_point(status)) return 0;
  r.keep_good_basis();
  if (!read_solution(r)) return 0;
  if (better_than_incumbent(r, r.z))
    if (const int error = offer(r, r.solution.x.data(), r.z)) return error;
  if (counts.single_entry != counts.free_integer && counts.movable == 0) return 0;
  return flip_loop(r, time_limit);
}

// The incumbent's integer values, each at its nearest integer within the node's bounds, as
// both new bounds.
void fixed_values(PolishRun &r) {
  const MipBnbContext *ctx = r.ctx;
  const BbIpData &ip = r.ip();
  const std::vector<double> &x = ctx->incumbent.incumbent_x;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    const double v = std::clamp(bnbheu_polish_nearest(x[j]), ctx->node.col_lower[j],
                                std::max(ctx->node.col_lower[j], ctx->node.col_upper[j]));
    r.new_lower[p] = r.new_upper[p] = to_int(v);
  }
}

}  // namespace

double bnbheu_polish_nearest(double v) {
  double whole = 0;
  const double f = std::modf(v, &whole);
  if (v > 0 && f > 0.5) return whole + 1;
  if (v < 0 && -f > 0.5) return whole - 1;
  return whole;
}

int bnbheu_column_move_keeps_rows(const MipBnbContext *ctx, int column, double new_value,
                                  const double *primal, const double *slack, double tol) {
  const BbLpData &lp = ctx->lpdata;
  const double delta = new_value - primal[column];
  const RoundColumn col = bnbround_column(ctx, column);
  for (int e = 0; e < col.count; ++e) {
    const int r = col.row(e);
    const int sense = lp.row_sense[r];
    if (sense == kSenseEqual || (lp.row_flags[r] & kRowTight)) return 0;
    if (sense != kSenseLess && sense != kSenseGreater) continue;
    const double after = slack[r] - col.values[e] * delta;
    if (sense == kSenseLess ? after < -tol : after > tol) return 0;
  }
  return 1;
}

int bnbheu_polish_incumbent(MipBnbContext *ctx, double time_limit, int save_basis, int *found,
                            int *int_area, double *dbl_area, int int_area_size, int dbl_area_size) {
  *found = 0;
  const BbLpData &lp = ctx->lpdata;
  const int num_int = ctx->ipdata.int_col_count;
  (void)dbl_area;
  if (int_area_size < 2 * num_int || dbl_area_size <= lp.row_count + 2 * lp.col_count ||
      ctx->outcome.mip_status != 3 ||
      ctx->incumbent.incumbent_x.size() < static_cast<size_t>(lp.col_count))
    return 0;
  const PolishCounts counts = count_columns(ctx);
  if (counts.costed_continuous == 0) return 0;
  PolishRun r(ctx, int_area, int_area + num_int);
  fixed_values(r);
  if (save_basis) {
    int cuts = 0;
    cutpool_get_status(ctx->model, &cuts, nullptr);
    r.basis_cols = lp.col_count;
    r.basis_rows = static_cast<size_t>(ctx->model->num_rows) + cuts;
    if (int_area_size - 2 * static_cast<size_t>(num_int) < 2 * (r.basis_cols + r.basis_rows))
      return 0;
    r.save_basis = true;
    r.col_status = int_area + 2 * num_int;
    r.row_status = r.col_status + r.basis_cols;
    r.good_cols = r.row_status + r.basis_rows;
    r.good_rows = r.good_cols + r.basis_cols;
    if (query_basis(ctx->model, r.col_status, r.row_status) != 0) return 0;
    std::copy(r.col_status, r.col_status + r.basis_cols, r.good_cols);
    std::copy(r.row_status, r.row_status + r.basis_rows, r.good_rows);
  }
  const BbIpData &ip = ctx->ipdata;
  bnbheu_restore_integer_bounds(ctx, ip.int_lower.data(), ip.int_upper.data(), r.new_lower,
                                r.new_upper, nullptr, nullptr);
  const int result = polish_fixed(r, counts, time_limit);
  bnbheu_restore_integer_bounds(ctx, r.new_lower, r.new_upper, ip.int_lower.data(),
                                ip.int_upper.data(), nullptr, nullptr);
  if (r.save_basis) load_install_basis(ctx->model, r.col_status, r.row_status);
  bnb_snapshot_free(&r.solution);
  return result;
}
