// Root bound tightening (see root_tightening.h).
#include "mip/propagation/root_tightening.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/error_path.h"
#include "mip/analysis/row_data.h"
#include "mip/context/bnb_context.h"
#include "mip/propagation/coefficient_tightening.h"
#include "mip/propagation/cone_row_tightening.h"
#include "mip/propagation/context_implications.h"
#include "mip/propagation/cutoff_pair_tightening.h"
#include "mip/propagation/dual_reductions.h"
#include "mip/propagation/int_tightening_pass.h"
#include "mip/propagation/node_bound_propagation.h"
#include "mip/propagation/node_fixing.h"
#include "mip/propagation/pack_link_tightening.h"
#include "mipdata/bb_tighten.h"
#include "mipdata/bblpdata_activity.h"
#include "model/modify.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"

namespace {

constexpr int kPassEnabled = 0x2;
constexpr int kCoefficientsEnabled = 0x8;
constexpr int kDualEnabled = 0x20;
constexpr int kMaxCalls = 11;
constexpr int kModelRefused = 2015;

// Whether every pass holds for the model: a linear one, or a convex one whose nonlinear terms
// are quadratic terms or cones. The row passes read the linear rows only (a bound that holds for
// some of the rows holds for the model), the rows with quadratic terms give bounds through the
// sum-of-squares step, and the passes that argue from the objective or the duals leave such a
// model out on their own. General nonlinear functions are left alone.
bool passes_hold(const MipBnbContext *ctx) {
  const SolverModel *m = ctx->model;
  if (!ctx->lpdata.has_nonlinear) return true;
  return ctx->lpdata.convex && m->nlp_nz == 0 && m->nlp_obj_nz == 0 && !model_has_nonlinear_code(m);
}

// The working copies and the scratch of one run.
struct RootWork {
  std::vector<double> lower, upper;
  std::vector<int> redundant, active;
  std::vector<int> queue;  // the implication walk's, one int per column
  RootDualWork dual;
};

int make_work(const MipBnbContext *ctx, RootWork *w) {
  const size_t n = static_cast<size_t>(ctx->lpdata.col_count);
  try {
    w->lower = ctx->node.col_lower;
    w->upper = ctx->node.col_upper;
    w->redundant.assign(static_cast<size_t>(ctx->lpdata.row_count), 0);
    w->active.assign(n, 0);
    w->queue.assign(n, 0);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  return bandb_size_root_dual_work(ctx, &w->dual);
}

// Whether independent blocks hold stored parts. The search then prunes each block against its
// part and later offers the point composed of the parts, which the working model's bounds must
// hold. A reduction that keeps some optimum in the new box, not every point found so far, may
// move a bound past a stored part and leave every block's better part unusable beside it.
bool parts_stored(const MipBnbContext *ctx) {
  const std::vector<int> &status = ctx->blocks.block_status;
  return std::any_of(status.begin(), status.end(), [](int s) { return s != kBlockNoPart; });
}

// Whether the dual reductions may run. They weigh a column's objective against its locks in the
// linear rows, which say nothing of its place in a nonlinear term, and they keep some optimum
// only (see parts_stored).
bool dual_reductions_wanted(const MipBnbContext *ctx) {
  return (ctx->settings.prelevel_tree & kDualEnabled) && !parts_stored(ctx) &&
         !ctx->lpdata.has_nonlinear;
}

// The objective as a row between the best bound and the cutoff, in the model's sense. A model
// with nonlinear terms gives only the cutoff side, and that only while the objective's own
// quadratic part cannot be negative: its linear part then stays below the cutoff too.
BbObjectiveLimits objective_limits(MipBnbContext *ctx) {
  const double s = ctx->lpdata.obj_sign;
  double cutoff = ctx->outcome.mip_status == 3 ? ctx->incumbent.incumbent_obj : 1e30;
  if (ctx->incumbent.usecutoffobj > 0) cutoff = std::min(cutoff, ctx->incumbent.cutoffobj * s);
  const bool nonlinear = ctx->lpdata.has_nonlinear != 0;
  const bool use = !nonlinear || (cutoff < 1e30 && (ctx->lpdata.obj_nonlinear_terms == 0 ||
                                                    bandb_objective_squares_only(ctx)));
  const double bound = nonlinear ? -1e30 : ctx->bounds.best_bound;
  return BbObjectiveLimits{use ? 1 : 0, s * std::max(bound, -1e30), s * std::min(cutoff, 1e30)};
}

// Activity tightening of the continuous columns, each call followed by the bounds from the
// sum-of-squares rows, repeated while either changes something. -1 when a column's derived
// bounds cross, else 1 when the sum-of-squares rows moved an integer bound (the working model
// holds it, so the relaxation must see it), else 0.
int tighten_continuous(MipBnbContext *ctx, RootWork *w, const BbObjectiveLimits &obj, int *error) {
  BbIpData &ip = ctx->ipdata;
  int moved_int = 0;
  for (int call = 0; call < kMaxCalls; ++call) {
    int count = 0;
    const int r = bblpdata_tighten_bounds(
        &ctx->lpdata, w->lower.data(), w->upper.data(), ctx->node.row_rhs.data(), obj,
        ip.int_map.data(), ip.int_lower.data(), ip.int_upper.data(), ctx->settings.feas_tol,
        ctx->settings.zero_tol, nullptr, nullptr, 0, &count);
    if (r < 0) return r;
    const int squares = bandb_cone_row_tightening(ctx, w->lower.data(), w->upper.data(), error);
    if (*error) return 0;
    if (squares == kConeRowIntBounds) moved_int = 1;
    if (r == 0 && squares == 0) break;
  }
  return moved_int;
}

// The row test and the integer pass, up to 11 times while the pass finds something. -1 when
// either proves the root infeasible; else the number of passes that found something.
int integer_passes(MipBnbContext *ctx, RootWork *w, int *error) {
  IntPassInput in;
  in.rhs = ctx->node.row_rhs.data();
  // The redundant-row marks let the objective alone move a column whose every row is redundant
  // to the bound its cost prefers (a zero cost: its lower bound), which keeps some optimum only.
  in.redundant_rows = parts_stored(ctx) ? nullptr : w->redundant.data();
  in.active_row_count = w->active.data();
  in.lower = w->lower.data(), in.upper = w->upper.data();
  in.graph = bandb_walk_graph(ctx);
  in.queue = w->queue.data();
  in.dual_rules = dual_reductions_wanted(ctx) ? 1 : 0;
  int found = 0;
  for (int call = 0; call < kMaxCalls; ++call) {
    if (bandb_check_row_activities(ctx, &ctx->lpdata, ctx->settings.feas_tol,
                                   ctx->settings.zero_tol, w->redundant.data(), w->lower.data(),
                                   w->upper.data()) < 0)
      return -1;
    const int r = bandb_int_tightening_pass(ctx, in, error);
    if (*error || r < 0) return r < 0 ? -1 : found;
    if (r == 0) return found;
    ++found;
  }
  return found;
}

// Writes `count` bounds to the working model; 2015 when it refuses them.
int write_bounds(MipBnbContext *ctx, bool is_lower, const std::vector<int> &cols,
                 const std::vector<double> &values) {
  if (cols.empty()) return 0;
  const int n = static_cast<int>(cols.size());
  const int rc = is_lower ? modify_lower_bounds(ctx->model, n, cols.data(), values.data())
                          : modify_upper_bounds(ctx->model, n, cols.data(), values.data());
  return rc ? kModelRefused : 0;
}

// Whether a model bound differs from the bound it is to take (two infinite bounds agree).
bool differs(double model_bound, double bound) {
  const bool both_infinite = std::fabs(model_bound) >= kActivityInfinity &&
                             std::fabs(bound) >= kActivityInfinity && model_bound * bound > 0;
  return !both_infinite && model_bound != bound;
}

double int_to_double(int v, bool is_lower) {
  if (is_lower) return v <= kIntLowerInfinite ? -1e30 : v;
  return v >= kIntUpperInfinite ? 1e30 : v;
}

// The working bounds of continuous column j go where they hold: a fixing into the working model
// and the global bounds, a clear tightening into the global bounds only, a smaller one back out
// of the row data. Columns whose bounds go to the model are listed.
void settle_continuous(MipBnbContext *ctx, RootWork *w, int j, std::vector<int> *cols,
                       std::vector<double> *lows, std::vector<double> *ups) {
  double &lo = w->lower[j], &up = w->upper[j];
  double &gl = ctx->node.col_lower[j], &gu = ctx->node.col_upper[j];
  if (lo == gl && up == gu) return;
  const double t = std::max(1e-5, ctx->settings.feas_tol);
  const double zt = std::min(1e-8, ctx->settings.zero_tol);
  const double c = std::fabs(bblpdata_objective_coef(&ctx->lpdata, j));
  if (lo != up && std::fabs(up - lo) <= (std::fabs(up) + 1) * zt && std::fabs(up - lo) <= 1e-5 &&
      c < 1e8) {
    const double mid = (lo + up) * 0.5;
    bblpdata_lower_bound_changed(&ctx->lpdata, j, lo, mid);
    bblpdata_upper_bound_changed(&ctx->lpdata, j, up, mid);
    lo = up = mid;
  }
  if (lo == up) {
    gl = gu = lo;
    cols->push_back(j), lows->push_back(lo), ups->push_back(up);
    return;
  }
  if (up < gu - t) {
    gu = up;
  } else if (up != gu) {
    bblpdata_upper_bound_changed(&ctx->lpdata, j, up, gu);
    up = gu;
  }
  if (lo > gl + t) {
    gl = lo;
  } else if (lo != gl) {
    bblpdata_lower_bound_changed(&ctx->lpdata, j, lo, gl);
    lo = gl;
  }
}

// The write-back of every column. 0 or 2015.
int write_back(MipBnbContext *ctx, RootWork *w, int *result) {
  const int n = ctx->lpdata.col_count;
  std::vector<int> low_cols, up_cols, fixed;
  std::vector<double> low_vals, up_vals, fixed_low, fixed_up;
  try {
    for (int j = 0; j < n; ++j) {
      const int p = bnb_int_index(ctx, j);
      if (p < 0) {
        const size_t before = fixed.size();
        settle_continuous(ctx, w, j, &fixed, &fixed_low, &fixed_up);
        if (fixed.size() != before) *result = 1;
        continue;
      }
      // The int bounds count a bound beyond the int range as infinite: the global bound stays
      // (written as infinite, x in [-3e10, -1e10] lost both bounds and came out at -9999999999).
      const double lo =
          std::max(int_to_double(ctx->ipdata.int_lower[p], true), ctx->node.col_lower[j]);
      const double up =
          std::min(int_to_double(ctx->ipdata.int_upper[p], false), ctx->node.col_upper[j]);
      ctx->node.col_lower[j] = w->lower[j] = lo;
      ctx->node.col_upper[j] = w->upper[j] = up;
      if (differs(ctx->model->upper[j], up)) up_cols.push_back(j), up_vals.push_back(up);
      if (differs(ctx->model->lower[j], lo)) low_cols.push_back(j), low_vals.push_back(lo);
    }
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  if (!up_cols.empty() || !low_cols.empty()) *result = 1;
  ZK_CALL(write_bounds(ctx, false, up_cols, up_vals));
  ZK_CALL(write_bounds(ctx, true, low_cols, low_vals));
  ZK_CALL(write_bounds(ctx, false, fixed, fixed_up));
  return write_bounds(ctx, true, fixed, fixed_low);
}

// The loop of the passes on the working bounds, at most 11 turns, each after one that changed
// something. -1 infeasible, else 1 when a pass changed something the relaxation must see.
int run_passes(MipBnbContext *ctx, RootWork *w, int *error) {
  const BbObjectiveLimits obj = objective_limits(ctx);
  int result = 0;
  bool productive = true;
  for (int turn = 0; productive && turn < kMaxCalls; ++turn) {
    productive = false;
    const int c = tighten_continuous(ctx, w, obj, error);
    if (*error) return 0;
    if (c < 0) return -1;
    if (c > 0) result = 1, productive = true;
    const int found = integer_passes(ctx, w, error);
    if (*error) return 0;
    if (found < 0) return -1;
    if (found > 0) result = 1, productive = true;
    const bool settled = found == 0 || found == kMaxCalls;
    if (settled && bandb_pack_link_tightening(ctx, w->lower.data(), w->upper.data())) {
      productive = true;
    } else if (settled && dual_reductions_wanted(ctx)) {
      int int_changed = 0;
      if (bandb_root_dual_reductions(ctx, w->redundant.data(), w->active.data(), &w->dual,
                                     w->lower.data(), w->upper.data(), &int_changed) > 0) {
        productive = true;
        result = 1;
      }
    }
    const int rounded = bandb_round_integral_continuous_bounds(
        ctx, w->lower.data(), w->upper.data(), ctx->node.col_lower.data(),
        ctx->node.col_upper.data(), 1);
    if (rounded > 1) {
      *error = rounded;
      return 0;
    }
    if (rounded) result = 1, productive = true;
    if (turn == 0 && obj.use_obj) {
      const double cutoff = ctx->lpdata.obj_sign * obj.second_limit;
      if (bandb_cutoff_pair_tightening(ctx, w->lower.data(), w->upper.data(), cutoff, error))
        productive = true;
      if (*error) return 0;
    }
  }
  return result;
}

}  // namespace

int bandb_root_tighten_bounds(MipBnbContext *ctx, int *error) {
  *error = 0;
  if (!(ctx->settings.prelevel_tree & kPassEnabled) || ctx->ipdata.int_col_count <= 0 ||
      !passes_hold(ctx))
    return 0;
  if ((*error = bandb_load_row_matrix(ctx)) || (*error = bandb_refresh_row_data(ctx))) return 0;
  RootWork w;
  if ((*error = make_work(ctx, &w))) return 0;
  bandb_redcost_tighten_continuous(ctx, w.lower.data(), w.upper.data());
  const int verdict = run_passes(ctx, &w, error);
  if (*error) return 0;
  int result = verdict > 0 ? 1 : 0;
  // Rows change only in a working model of the solve's own, never in the caller's.
  const BnbBlockState &b = ctx->blocks;
  if ((ctx->settings.prelevel_tree & kCoefficientsEnabled) && ctx->orig_model &&
      (b.block_count == 0 || b.cur_block < 0)) {
    if (bandb_tighten_coefficients(ctx, error) > 0) result = 1;
    if (*error) return 0;
  }
  if ((*error = write_back(ctx, &w, &result))) return 0;
  bandb_update_row_slack_bounds(ctx, ctx->node.col_lower.data(), ctx->node.col_upper.data(), 1);
  return verdict < 0 ? -1 : result;
}

int bandb_root_tighten_bounds_run(const MipView &view, PropagatorCall &call) {
  return propagator_counted(call, bandb_root_tighten_bounds(view.records, &call.error));
}
