// Upper bounds from the root's row duals on variable-bound rows (see dual_link_bounds.h).
#include "mip/propagation/dual_link_bounds.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/propagation/coefficient_tightening.h"
#include "mip/propagation/redcost_gap.h"
#include "mipdata/bblpdata_activity.h"

namespace {

constexpr double kLeastWeight = 1e-3;  // rows with a smaller dual weight cap nothing useful
constexpr double kLeastChange = 1e-3;

// Row i in the <= orientation: the free binary y with its coefficient, the one other non-fixed
// column x with its, and the right-hand side less the fixed columns' terms. False when the row
// holds another free column.
struct LinkRow {
  int y = -1, x = -1;
  double a_y = 0, a_x = 0, rest = 0;
};

bool read_link_row(const MipBnbContext *ctx, int i, const double *lower, const double *upper,
                   LinkRow *row) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const double o = lp.row_sense[i] == kSenseLess ? 1 : -1;
  const SparseMatrix *rows = lp.row_matrix;
  row->rest = o * ctx->node.row_rhs[i];
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    const double a = o * rows->value[e];
    const int p = bnb_int_index(ctx, j);
    const double lo = p >= 0 ? ip.int_lower[p] : lower[j];
    const double up = p >= 0 ? ip.int_upper[p] : upper[j];
    if (lo == up) {
      row->rest -= a * lo;
    } else if (p >= 0 && lo == 0 && up == 1) {
      if (row->y >= 0) return false;
      row->y = j, row->a_y = a;
    } else {
      if (row->x >= 0) return false;
      row->x = j, row->a_x = a;
    }
  }
  return row->y >= 0 && row->x >= 0;
}

// A point that beats the cutoff leaves a row of the root's dual weight w a slack of at most
// scale / w. False without a cutoff, the root's dual weights or for a nonlinear model.
bool slack_scale(const MipBnbContext *ctx, double *scale) {
  const BbLpData &lp = ctx->lpdata;
  const BnbReducedCostData &d = ctx->rcdata;
  const double cutoff = bandb_redcost_cutoff(ctx);
  if (cutoff >= 1e30 || !d.rc_data_valid || lp.has_nonlinear || ctx->structure.nonlinear ||
      static_cast<int>(d.row_dual_weight.size()) < lp.row_count ||
      ctx->settings.redcost_fix_cutoff <= 0)
    return false;
  const double gap = cutoff - lp.obj_sign * d.root_objective;
  if (gap < 0) return false;
  const double g = bandb_redcost_gap_factor(ctx, gap, cutoff, 0);
  if (g <= 0) return false;
  *scale = (gap + bandb_redcost_margin_scale(ctx) * std::max(1.0, gap)) / g;
  return true;
}

// The record's two link rows as link rows of its own binary y and column x: the upper one
// a_y y + a_x x <= 0 with a_y < 0 < a_x, the lower one with a_x < 0 < a_y.
bool read_record_rows(const MipBnbContext *ctx, const ImpliedLowerRecord &rec, LinkRow *up,
                      LinkRow *low) {
  const double *lower = ctx->node.col_lower.data(), *upper = ctx->node.col_upper.data();
  const double zero = ctx->settings.zero_tol;
  const auto fits = [&](int i, LinkRow *row, double s) {
    return i >= 0 && i < ctx->lpdata.row_count && read_link_row(ctx, i, lower, upper, row) &&
           row->y == rec.trigger && row->x == rec.target && s * row->a_y < 0 &&
           s * row->a_x > 0 && std::fabs(row->rest) <= zero;
  };
  return fits(rec.upper_row, up, 1) && fits(rec.lower_row, low, -1);
}

}  // namespace

int bandb_dual_link_coefficients(MipBnbContext *ctx, int *error) {
  *error = 0;
  BbLpData &lp = ctx->lpdata;
  double scale = 0;
  if (ctx->branch.implied_lower_list.empty() || !ctx->orig_model || !lp.row_matrix ||
      !slack_scale(ctx, &scale))
    return 0;
  int changed = 0;
  for (ImpliedLowerRecord &rec : ctx->branch.implied_lower_list) {
    if (rec.upper_row < 0 || rec.lower_row < 0) continue;
    const double w = bandb_root_dual_weight_in_sense(ctx, rec.upper_row);
    LinkRow up, low;
    if (w <= kLeastWeight || (lp.row_flags[rec.lower_row] & (kRowIgnored | kRowCoefChanged)) ||
        !read_record_rows(ctx, rec, &up, &low))
      continue;
    double t = (-up.a_y - scale / w) / up.a_x;
    // An integer x takes the whole value at or above t; the tolerance only ever rounds down.
    if (bnb_int_index(ctx, rec.target) >= 0 && t > kLeastChange && t < 1e8)
      t = std::ceil(t - kLeastChange);
    const double a_y = -low.a_x * t;
    if (!(t > rec.value + kLeastChange) ||
        !(low.a_y + (std::fabs(low.a_y) + 1) * kLeastChange < a_y))
      continue;
    const double o = lp.row_sense[rec.lower_row] == kSenseLess ? 1 : -1;
    if ((*error = bandb_change_row_coefficient(ctx, rec.lower_row, rec.trigger, o * a_y,
                                               ctx->node.row_rhs[rec.lower_row])))
      return changed;
    ctx->rcdata.row_dual_weight[rec.lower_row] = 0;
    rec.value = t;
    ++changed;
  }
  return changed;
}

int bandb_dual_link_bounds(MipBnbContext *ctx, const double *lower, double *upper) {
  BbLpData &lp = ctx->lpdata;
  double scale = 0;
  if (!lp.row_matrix || lp.row_class.empty() || !slack_scale(ctx, &scale)) return 0;
  int changed = 0;
  for (int i = 0; i < lp.row_count; ++i) {
    if (static_cast<unsigned char>(lp.row_class[i]) != kRowVariableBound) continue;
    const double w = bandb_root_dual_weight_in_sense(ctx, i);
    LinkRow row;
    if (w <= kLeastWeight || !read_link_row(ctx, i, lower, upper, &row) || row.a_x >= 0 ||
        bnb_int_index(ctx, row.x) >= 0)
      continue;
    const double h = scale / w;
    const double u = (h - row.rest + std::max(0.0, row.a_y)) / -row.a_x;
    if (!(u < upper[row.x] - kLeastChange) || u < lower[row.x] || std::fabs(u) >= 1e8) continue;
    bblpdata_upper_bound_changed(&lp, row.x, upper[row.x], u);
    upper[row.x] = u;
    ++changed;
  }
  return changed;
}
