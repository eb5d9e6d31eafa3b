// The shared steps around the rounding passes (see rounding_offer.h).
#include "mip/heuristics/rounding_offer.h"

#include <algorithm>
#include <cmath>

#include "mip/blocks/independent_blocks.h"
#include "mip/context/bnb_context.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/heuristics/rounding_passes.h"
#include "mipdata/column_classes.h"
#include "mippresolve/point_checks.h"
#include "nlp/nlp_eval.h"

namespace {

// The slack column of a row acting as <= or >= (its first entry flagged as a singleton slack)
// and whether its finite bound is the lower one.
struct SlackColumn {
  // Stays -1 when the row has no such column, or when the row matrix or column flags are absent;
  // callers then leave the row alone.
  int col = -1;
  double coef = 0;
  bool at_lower = false;
};

SlackColumn slack_column(const MipBnbContext *ctx, int i) {
  const BbLpData &lp = ctx->lpdata;
  const SparseMatrix *rm = lp.row_matrix;
  SlackColumn sc;
  if (!rm || lp.col_flags.empty()) return sc;
  for (int e = rm->start[i]; e < rm->start[i + 1]; ++e) {
    const int k = lmatrix_plain_index(rm->index[e]);
    if (!(lp.col_flags[k] & kColSingletonSlack)) continue;
    const double a = rm->value[e];
    const bool less = lp.row_flags[i] & kRowActsLess;
    sc.col = k;
    sc.coef = a;
    // With x >= 0, a row acting as <= with entry +2x rests on x's lower bound; entry -2x means x
    // <= 0, so the upper bound is the finite one.
    sc.at_lower = (less && a > 0) || (!less && a < 0);
    return sc;
  }
  return sc;
}

bool owns_slack_column(const BbLpData &lp, int i) {
  return lp.row_flags[i] & (kRowActsLess | kRowActsGreater);
}

// The distance of w_j from its nearest integer u when that distance counts as integral.
bool nearly_integral(const MipBnbContext *ctx, int j, double wj, double u) {
  const double v = std::fabs(u - wj);
  // An exact integer needs no move, and a distance of 0.5 or more has no clear nearest integer.
  if (v == 0 || v >= 0.5) return false;
  const BnbSettings &st = ctx->settings;
  const std::vector<int> &flags = ctx->lpdata.col_flags;
  // Flagged columns get the squared tolerance, kept within 1e-16 to 1e-10: inttol 1e-5 gives
  // 1e-10, inttol 1e-9 gives 1e-16.
  if (!flags.empty() && (flags[j] & kColStrictIntTol))
    return v <= std::max(1e-16, std::min(st.inttol * st.inttol, 1e-10));
  // The relative test lets large values be further off: 999.99 is 0.01 from 1000, but only about
  // 1e-5 relative.
  return v <= st.inttol || v / (std::fabs(wj) + 1) <= st.rel_int_tol;
}

// Whether moving w_j to u breaks a row of j.
bool rounding_breaks_row(const MipBnbContext *ctx, int j, double wj, double u, const double *s) {
  const double tol = ctx->settings.feas_tol;
  const RoundColumn col = bnbround_column(ctx, j);
  for (int e = 0; e < col.count; ++e) {
    const int i = col.row(e);
    // Slack is right-hand side minus activity, so raising w_j by d lowers it by a * d. A <= row
    // needs the result >= 0, a >= row <= 0, within tol.
    const double v = s[i] + col.values[e] * (wj - u);
    switch (ctx->lpdata.row_sense[i]) {
      case kSenseEqual:
        if (std::fabs(v) > tol) return true;
        break;
      case kSenseLess:
        if (v < -tol) return true;
        break;
      case kSenseGreater:
        if (v > tol) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

bool block_selected(const MipBnbContext *ctx) {
  return ctx->blocks.block_count != 0 && ctx->blocks.cur_block >= 0;
}

}  // namespace

// The floor of 1e-6 keeps a tighter feas_tol from rejecting points: 1e-9 still accepts at 1e-6.
double bnbround_acceptance_tolerance(const MipBnbContext *ctx) {
  return std::max(ctx->settings.feas_tol, 1e-6);
}

bool bnbround_read_rows_on_slacks(const MipBnbContext *ctx, const double *w, double *s) {
  bool any = false;
  for (int i = 0; i < ctx->lpdata.row_count; ++i) {
    if (!owns_slack_column(ctx->lpdata, i)) continue;
    const SlackColumn sc = slack_column(ctx, i);
    if (sc.col < 0) continue;
    const double bound = sc.at_lower ? ctx->node.col_lower[sc.col] : ctx->node.col_upper[sc.col];
    // The slack becomes what it would be with the slack column at its finite bound: coefficient 2,
    // value 3, bound 0 and s = 0 give s = 6. w is not changed, so a second call on the same arrays
    // would add the amount again.
    s[i] += sc.coef * (w[sc.col] - bound);
    any = true;
  }
  return any;
}

// Inverse of bnbround_read_rows_on_slacks: the row's remaining slack is put back into its slack
// column, so s = 6 with coefficient 2 and bound 0 gives value 3. On false, w and s are already
// partly rewritten.
bool bnbround_restore_slack_columns(const MipBnbContext *ctx, double *w, double *s) {
  const double tol = ctx->settings.feas_tol;
  for (int i = 0; i < ctx->lpdata.row_count; ++i) {
    if (!owns_slack_column(ctx->lpdata, i)) continue;
    const SlackColumn sc = slack_column(ctx, i);
    if (sc.col < 0) continue;
    const double lb = ctx->node.col_lower[sc.col], ub = ctx->node.col_upper[sc.col];
    const double v = s[i] / sc.coef;
    w[sc.col] = (sc.at_lower ? lb : ub) + v;
    if (w[sc.col] > ub + tol || w[sc.col] < lb - tol) return false;
    s[i] = 0;
  }
  return true;
}

void bnbround_round_nearly_integral(MipBnbContext *ctx, double *w, double *s) {
  const BbIpData &ip = ctx->ipdata;
  const double zero = ctx->settings.zero_tol;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    if (!bnbround_in_selected_block(ctx, j) || ctx->node.col_lower[j] < 0) continue;
    // Truncating w + 0.5 finds the nearest integer only for values from -0.5 up (-1.7 would give
    // -1), hence the skip of columns with a negative lower bound.
    const double u = std::trunc(w[j] + 0.5);
    if (!nearly_integral(ctx, j, w[j], u) || rounding_breaks_row(ctx, j, w[j], u, s)) continue;
    // Moves that worsen the objective by zero_tol or more are skipped.
    if (!(ctx->lpdata.obj_sense * (u - w[j]) * bnbround_cost(ctx, j) < zero)) continue;
    // The value left in z is dropped; bnbround_offer_point works out the objective from w.
    double z = 0;
    bnbround_shift_column(j, u, ctx, w, s, &z);
  }
}

int bnbround_offer_point(MipBnbContext *ctx, double *w, double *s, int *found) {
  *found = 0;
  const double accept = bnbround_acceptance_tolerance(ctx);
  int failures = 0;
  // Slacks are computed again from w, so rounding error gathered in s by the passes cannot decide
  // acceptance.
  nlpeval_row_slacks(ctx->model, w, s, &failures, 0, 0);
  double relative = 0;
  // Written as a negated "less than" so that a NaN violation is rejected too. A rejected point is
  // no error: the result is 0 with *found 0.
  if (failures || !(mippre_row_violation_norms(ctx->model, s, ctx->lpdata, &relative) < accept))
    return 0;
  // The status reports only errors, so acceptance is read from whether this counter rises across
  // the offer.
  const int before = ctx->incumbent.new_incumbent_pending;
  int status = 0;
  if (block_selected(ctx)) {
    bandb_offer_block_solution(ctx, w, kFoundByRounding, 1, &status, ctx->settings.timlim, 1);
  } else {
    const double objective = nlpeval_objective(ctx->model, w, &failures);
    if (failures) return 0;
    heuristic_offer_point(ctx, heuristic_point(w, objective, kFoundByRounding), &status);
  }
  *found = ctx->incumbent.new_incumbent_pending > before ? 1 : 0;
  return status;
}
