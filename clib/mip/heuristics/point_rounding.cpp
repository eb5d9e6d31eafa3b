// Point rounding and incumbent polishing (see point_rounding.h).
#include "mip/heuristics/point_rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mip/context/bnb_context.h"
#include "mip/heuristics/flip_improvement.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/heuristics/rounding_offer.h"
#include "mip/heuristics/rounding_passes.h"
#include "mipdata/column_classes.h"
#include "mippresolve/point_checks.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"

namespace {

// What the pre-scan found worth trying.
struct PreScan {
  int against_safe_side = 0;  // one-sided columns away from their safe bound
  int paired_binaries = 0;    // binaries of classes 17 to 20 on their costly value
  int two_row_locked = 0;     // two-entry columns of classes 6 and 7
  int cost_pulled = 0;        // other columns whose cost pulls them toward a bound
};

bool is_binary_range(double lb, double ub) {
  return lb == 0 && ub == 1;
}

// Adds a column to at most one counter, the first that matches, so the order of the tests matters.
void scan_column(const MipBnbContext *ctx, int j, double p, double t, PreScan *scan) {
  const int cls = bnbround_class_of(ctx, j);
  const double lb = ctx->node.col_lower[j], ub = ctx->node.col_upper[j];
  if ((cls == kColLockedUp && ub > p + 0.5) || (cls == kColLockedDown && p - 0.5 > lb)) {
    ++scan->against_safe_side;
    return;
  }
  const bool binary = is_binary_range(lb, ub);
  if (binary && (((cls == kColRefinedUp || cls == kColRefinedUpLoose) && ub > p + 0.5) ||
                 ((cls == kColRefinedDown || cls == kColRefinedDownLoose) && p - 0.5 > lb))) {
    ++scan->paired_binaries;
    return;
  }
  if (bnbround_column(ctx, j).count == 2 && (cls == kColLockedBoth || cls == kColLockedEquality)) {
    ++scan->two_row_locked;
    return;
  }
  // Two-entry columns of class kColLockedEquality were counted just above; only those with another
  // entry count are passed over here.
  if (cls == kColNonlinearTerms || cls == kColEqualityOnly || cls == kColLockedEquality) return;
  const double sc = ctx->lpdata.obj_sign * bnbround_cost(ctx, j);
  // A cost within t of zero counts as no pull. In a minimisation, a column of cost 2 at value 1
  // with lower bound 0 is counted, because lowering it would pay.
  if ((sc > t && p > lb + ctx->settings.feas_tol) || (sc < -t && p < ub)) ++scan->cost_pulled;
}

PreScan pre_scan(const MipBnbContext *ctx, const double *point, double objective) {
  PreScan scan;
  // The threshold grows with the objective: at 999 it is 0.001, so a cost of 0.0005 is ignored.
  const double t = (std::fabs(objective) + 1) * 1e-6;
  const BbIpData &ip = ctx->ipdata;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    if (bnbround_in_selected_block(ctx, j)) scan_column(ctx, j, point[j], t, &scan);
  }
  return scan;
}

// Puts the fixed integer columns on their bound, with z following.
void settle_fixed_columns(const MipBnbContext *ctx, double *w, double *z) {
  const BbIpData &ip = ctx->ipdata;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    const double bound = ctx->node.col_lower[j];
    if (bound != ctx->node.col_upper[j] || w[j] == bound) continue;
    *z += (bound - w[j]) * bnbround_cost(ctx, j);
    w[j] = bound;
  }
}

// Whether z (model sense) beats the passed objective, the incumbent and the user cutoff.
bool improves(const MipBnbContext *ctx, double z, double objective) {
  const double sign = ctx->lpdata.obj_sign;
  if (!(sign * z < sign * objective)) return false;
  if (ctx->outcome.mip_status != 0 && !(sign * z < sign * ctx->incumbent.incumbent_user_obj))
    return false;
  return !ctx->incumbent.usecutoffobj || sign * z <= sign * ctx->incumbent.cutoffobj;
}

// The moves on w, s and z between the fixed-column settling and the improvement test.
bool run_passes(MipBnbContext *ctx, const double *point, const PreScan &scan, double *w, double *s,
                double *z) {
  // When rows are read on slacks, the slack columns must be restored after the last move; the
  // result is false if that fails, and the caller drops the point.
  const bool read_on_slacks = bnbround_read_rows_on_slacks(ctx, w, s);
  bnbround_push_one_sided_columns(ctx, w, s, z, point);
  const double tol = ctx->settings.feas_tol;
  if (scan.paired_binaries > 0) bnbround_improve_binaries(ctx, w, s, z, tol);
  // The second round of flips runs only when the first reports a change, and there is no third.
  if (scan.against_safe_side + scan.two_row_locked + scan.cost_pulled > 0 &&
      bnbround_improve_by_flips(ctx, w, s, z, tol) > 0)
    bnbround_improve_by_flips(ctx, w, s, z, tol);
  return !read_on_slacks || bnbround_restore_slack_columns(ctx, w, s);
}

}  // namespace

// Copies the point, checks that it nearly satisfies the rows, improves it and offers it only if
// the objective got better. `objective` must be the value of `point`, because z starts from it and
// is updated by differences. A return of 0 with *found 0 also covers the cases where nothing was
// tried.
int bnbround_round_point(MipBnbContext *ctx, const double *point, double objective, int *found,
                         double *work, int work_size) {
  *found = 0;
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.col_count, m = lp.row_count;
  if (static_cast<long long>(n) + m > work_size || ctx->ipdata.int_col_count == 0) return 0;
  // The slacks are evaluated on the model but stored and read by the sizes of lpdata, so the two
  // must agree.
  if (ctx->model->num_rows != m || ctx->model->num_cols != n) return 0;
  const PreScan scan = pre_scan(ctx, point, objective);
  // The scan is cheap and comes before the copy and the row evaluation, so a point with nothing to
  // try ends here.
  if (scan.against_safe_side + scan.paired_binaries + scan.two_row_locked + scan.cost_pulled == 0)
    return 0;
  double *w = work, *s = work + n;
  std::memcpy(w, point, sizeof(double) * n);
  double z = objective;
  settle_fixed_columns(ctx, w, &z);
  int failures = 0;
  nlpeval_row_slacks(ctx->model, w, s, &failures, 0, 0);
  // The start point may miss the rows by 100 times the feasibility tolerance, capped at 1e-4: 1e-7
  // allows 1e-5, while 1e-5 is held to 1e-4.
  const double start_tol = std::min(1e-4, 100 * ctx->settings.feas_tol);
  if (failures || mippre_max_row_violation(s, lp) > start_tol) return 0;
  if (!run_passes(ctx, point, scan, w, s, &z)) return 0;
  // The block's own offer is not part of the search yet: a block's point is not offered.
  if (ctx->blocks.block_count != 0 && ctx->blocks.cur_block >= 0) return 0;
  if (!improves(ctx, z, objective)) return 0;
  const double largest = mippre_max_row_violation(s, lp);
  bnbround_round_nearly_integral(ctx, w, s);
  if (!(largest < bnbround_acceptance_tolerance(ctx))) return 0;
  return bnbround_offer_point(ctx, w, s, found);
}

int bnbround_incumbent_rounding_run(const MipView &view, HeuristicCall &call) {
  MipBnbContext *ctx = view.records;
  const int n = ctx->lpdata.col_count;
  // The first n values hold a copy of the view's point; the n + m behind them are the scratch
  // space, exactly the size bnbround_round_point asks for.
  std::vector<double> work(2 * static_cast<size_t>(n) + ctx->lpdata.row_count);
  std::copy(view.x, view.x + n, work.begin());
  return bnbround_round_point(ctx, work.data(), view.x_objective, &call.result, work.data() + n,
                              static_cast<int>(work.size()) - n);
}
