// Coefficient tightening (see coefficient_tightening.h).
#include "mip/propagation/coefficient_tightening.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/analysis/root_classes.h"
#include "mip/context/bnb_context.h"
#include "mipdata/bblpdata_activity.h"
#include "model/modify.h"

namespace {

constexpr int kModelRefused = 2015;
constexpr double kLargestCoefficient = 1e8;
constexpr double kLargestCut = 1e6;

// Rows whose coefficients the pass leaves alone: set, unit and forcing rows (their
// coefficients are what the other rules read), rows held as equalities, ignored or nonlinear
// rows and rows a change record of the tree has touched.
bool eligible_row(const BbLpData &lp, int r) {
  const int sense = lp.row_sense[r];
  if (sense != kSenseLess && sense != kSenseGreater) return false;
  if (lp.row_flags[r] & (kRowTight | kRowIgnored | kRowNonlinear | kRowCoefChanged)) return false;
  const int cls = static_cast<unsigned char>(lp.row_class[r]);
  return cls != kRowUnitBinary && cls != kRowSetPacking && cls != kRowOddBinaryForcing &&
         cls != kRowSetPackingReversed && cls != kRowOddBinaryForcingReversed &&
         cls != kRowUnitInteger;
}

// The global bounds of column j (integer columns by their integer bounds).
void bounds_of(const MipBnbContext *ctx, int j, double *lo, double *up) {
  const int p = bnb_int_index(ctx, j);
  *lo = ctx->node.col_lower[j], *up = ctx->node.col_upper[j];
  if (p < 0) return;
  const BbIpData &ip = ctx->ipdata;
  *lo = ip.int_lower[p] > kIntLowerInfinite ? ip.int_lower[p] : -kActivityInfinity;
  *up = ip.int_upper[p] < kIntUpperInfinite ? ip.int_upper[p] : kActivityInfinity;
}

// The largest value of a * x over [lo, up]; kActivityInfinity when unbounded.
double largest_term(double a, double lo, double up) {
  const double b = a > 0 ? up : lo;
  return std::fabs(b) >= kActivityInfinity ? kActivityInfinity : a * b;
}

// Row r read as a <= row (orient o): the largest activity of its terms, with the count of
// unbounded ones.
struct RowMax {
  double finite = 0;
  int unbounded = 0;
};

RowMax row_max(const MipBnbContext *ctx, int r, double o) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  RowMax m;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    double lo = 0, up = 0;
    bounds_of(ctx, lmatrix_plain_index(rows->index[e]), &lo, &up);
    const double t = largest_term(o * rows->value[e], lo, up);
    if (t >= kActivityInfinity)
      ++m.unbounded;
    else
      m.finite += t;
  }
  return m;
}

// The new oriented coefficient and right-hand side of integer column j (oriented coefficient
// a, bounds lo, up) in a <= row with right-hand side b whose other terms reach at most rest.
// False when the row does not qualify or the change is too small to count.
bool tightened(double a, double lo, double up, double b, double rest, double tol, double *a_new,
               double *b_new) {
  const bool positive = a > 0;
  const double bound = positive ? up : lo;
  if (std::fabs(bound) >= kActivityInfinity || up - lo < 1) return false;
  const double step = positive ? bound - 1 : bound + 1;
  const double room = b - rest - a * step;  // slack with j one step inside its bound
  if (room <= tol || rest + a * bound <= b + tol) return false;
  // A smaller cut of the coefficient stays valid. A large coefficient that would become a small
  // one is cut by at most kLargestCut at a time: the rest of the row, measured in the large
  // coefficient's magnitude, is not exact enough to place a small one.
  double d = room - tol;
  if (d > kLargestCut && std::fabs(a) - d < 1000) d = kLargestCut;
  *a_new = positive ? a - d : a + d;
  *b_new = positive ? b - d * bound : b + d * bound;
  const double change = std::fabs(*a_new - a);
  return change > 1e-3 * (std::fabs(*a_new) + 1) && std::fabs(*a_new) > 1e-6 &&
         std::fabs(*a_new) < kLargestCoefficient;
}

// Writes row r's new coefficient of column j (row entry e) and right-hand side everywhere.
int apply_change(MipBnbContext *ctx, int r, int e, int j, double a_new, double b_new) {
  BbLpData &lp = ctx->lpdata;
  lp.row_matrix->value[e] = a_new;
  if (modify_rhs(ctx->model, 1, &r, &b_new)) return kModelRefused;
  ctx->node.row_rhs[r] = b_new;
  if (r < static_cast<int>(lp.rhs.size())) lp.rhs[r] = b_new;
  if (bandb_set_column_coefficients(ctx, j, 1, &r, &a_new, 1)) return kModelRefused;
  RelaxationSnapshot &snap = ctx->relax.snapshot;
  if (r < static_cast<int>(snap.dual.size())) snap.dual[r] = 0;
  if (r < static_cast<int>(snap.ipm_dual.size())) snap.ipm_dual[r] = 0;
  return 0;
}

// The integer columns of row r, each tightened against the row as the earlier ones left it.
int tighten_row(MipBnbContext *ctx, int r, bool *changed) {
  BbLpData &lp = ctx->lpdata;
  const double o = lp.row_sense[r] == kSenseLess ? 1 : -1;
  const SparseMatrix *rows = lp.row_matrix;
  const double tol = std::max(1e-6, ctx->settings.feas_tol);
  RowMax m = row_max(ctx, r, o);
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    const double a = o * rows->value[e];
    double lo = 0, up = 0;
    bounds_of(ctx, j, &lo, &up);
    if (bnb_int_index(ctx, j) < 0 || a == 0 || lo == up) continue;
    const double own = largest_term(a, lo, up);
    const int unbounded = m.unbounded - (own >= kActivityInfinity ? 1 : 0);
    if (unbounded > 0) continue;
    const double rest = m.finite - (own >= kActivityInfinity ? 0 : own);
    double a_new = 0, b_new = 0;
    if (!tightened(a, lo, up, o * ctx->node.row_rhs[r], rest, tol, &a_new, &b_new)) continue;
    if (int rc = apply_change(ctx, r, e, j, o * a_new, o * b_new)) return rc;
    m.finite = rest + largest_term(a_new, lo, up);
    *changed = true;
  }
  return 0;
}

}  // namespace

int bandb_set_column_coefficients(MipBnbContext *ctx, int column, int count, const int *rows,
                                  const double *values, int in_copy) {
  SparseMatrix *cols = ctx->lpdata.col_matrix;
  if (in_copy && cols) {
    // Rows listed in the column's own order are found in one sweep.
    const int first = cols->start[column], len = cols->start[column + 1] - first;
    int k = 0;
    for (int q = 0; q < count && len > 0; ++q)
      for (int tries = 0; tries < len; ++tries, k = (k + 1) % len)
        if (lmatrix_plain_index(cols->index[first + k]) == rows[q]) {
          cols->value[first + k] = values[q];
          break;
        }
  }
  return modify_column(ctx->model, column, count, rows, values) ? kModelRefused : 0;
}

int bandb_tighten_coefficients(MipBnbContext *ctx, int *error) {
  *error = 0;
  BbLpData &lp = ctx->lpdata;
  if (!lp.row_matrix || ctx->ipdata.int_col_count <= 0) return 0;
  bool changed = false;
  for (int r = 0; r < lp.row_count; ++r) {
    if (!eligible_row(lp, r)) continue;
    bool row_changed = false;
    if ((*error = tighten_row(ctx, r, &row_changed))) return 0;
    if (!row_changed) continue;
    changed = true;
    bblpdata_recompute_row(&lp, ctx->node.row_rhs.data(), ctx->node.col_lower.data(),
                           ctx->node.col_upper.data(),
                           ctx->ipdata.int_map.empty() ? nullptr : ctx->ipdata.int_map.data(),
                           ctx->ipdata.int_lower.data(), ctx->ipdata.int_upper.data(), r, nullptr);
    // The tolerance kept for safety leaves the new coefficient off a whole value, and with it
    // the row's slack.
    bandb_recheck_integer_slack_row(ctx, r);
  }
  return changed ? 1 : 0;
}
