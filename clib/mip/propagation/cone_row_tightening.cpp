// Bounds from sum-of-squares rows (see cone_row_tightening.h).
#include "mip/propagation/cone_row_tightening.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "barlink/cone_rows.h"
#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/propagation/int_tightening_records.h"
#include "mipdata/bblpdata_activity.h"
#include "model/solver_model.h"

namespace {

constexpr double kLargestBound = 1000;

BbColumnBounds bounds_of(const MipBnbContext *ctx, int j, const double *lower,
                         const double *upper) {
  const BbIpData &ip = ctx->ipdata;
  const int *map = ip.int_map.empty() ? nullptr : ip.int_map.data();
  return bblpdata_column_bounds(j, lower, upper, map, ip.int_lower.data(), ip.int_upper.data());
}

// The least value of x^2 over the bounds b.
double least_square(const BbColumnBounds &b) {
  if (b.lo_finite && b.lo > 0) return b.lo * b.lo;
  if (b.up_finite && b.up < 0) return b.up * b.up;
  return 0;
}

// The least value of s a.x over the box for the linear part of row r; false when it has none.
bool least_linear(const MipBnbContext *ctx, int r, double s, const double *lower,
                  const double *upper, double *least) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  *least = 0;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const double a = s * rows->value[e];
    if (a == 0) continue;
    const BbColumnBounds b = bounds_of(ctx, lmatrix_plain_index(rows->index[e]), lower, upper);
    if (a > 0 ? !b.lo_finite : !b.up_finite) return false;
    *least += a * (a > 0 ? b.lo : b.up);
  }
  return true;
}

// What one pass changed.
struct Changes {
  bool continuous = false, integer = false;
};

// Moves a continuous column's bounds inside [-n, n] where that tightens them by more than the
// feasibility tolerance and leaves the other bound below.
bool clip_continuous(MipBnbContext *ctx, int j, double n, double *lower, double *upper) {
  const double tol = ctx->settings.feas_tol;
  bool changed = false;
  if (n < upper[j] - tol && n >= lower[j]) {
    bblpdata_upper_bound_changed(&ctx->lpdata, j, upper[j], n);
    upper[j] = n, changed = true;
  }
  if (-n > lower[j] + tol && -n <= upper[j]) {
    bblpdata_lower_bound_changed(&ctx->lpdata, j, lower[j], -n);
    lower[j] = -n, changed = true;
  }
  return changed;
}

// The same for integer column j (position p) with [-u, u], u the whole number at or below n
// (n within the integrality margin of the next one counts as that one). 0 or 2015.
int clip_integer(MipBnbContext *ctx, int p, int j, double n, double *lower, double *upper,
                 Changes *changed) {
  const BbIpData &ip = ctx->ipdata;
  const double margin = std::max(10 * ctx->settings.inttol, 1e-4);
  const int u = static_cast<int>(std::floor(n + margin));
  const int lo = ip.int_lower[p], up = ip.int_upper[p];
  IntBoundRequest low, high;
  if (-u > lo && -u <= up) low = {1, lo > kIntLowerInfinite, double(lo), -n, lo, -u};
  if (u < up && u >= lo) high = {1, up < kIntUpperInfinite, double(up), n, up, u};
  if (!low.found && !high.found) return 0;
  IntRecordTarget target;
  target.lower = lower, target.upper = upper;
  int result = 0;
  const int rc = bandb_record_int_tightening(ctx, p, j, low, high, target, &result);
  changed->integer = changed->integer || result > 0;
  return rc;
}

// The bounds of block b's columns from its row. 0 or 2015.
int tighten_block(MipBnbContext *ctx, int b, double *lower, double *upper, Changes *changed) {
  const SolverModel *m = ctx->model;
  const BbLpData &lp = ctx->lpdata;
  const int r = m->qc_block_row[b];
  if (r < 0 || r >= lp.row_count || std::abs(m->qc_block_aux[b]) != kConeSumOfSquares ||
      lp.row_sense[r] == kSenseFree || (lp.row_flags[r] & kRowIgnored))
    return 0;
  const double s = lp.row_sense[r] == kSenseGreater ? -1 : 1;
  double least = 0;
  if (!least_linear(ctx, r, s, lower, upper, &least)) return 0;
  const double rhs = s * ctx->node.row_rhs[r];
  const int first = m->qc_block_start[b], end = first + m->qc_block_len[b];
  double squares = 0;  // the least value of the block over the box
  for (int t = first; t < end; ++t)
    squares += 0.5 * s * m->qc_term_coef[t] *
               least_square(bounds_of(ctx, m->qc_term_col1[t], lower, upper));
  const double tol = std::max(ctx->settings.feas_tol, 1e-6);
  const double room = rhs - least + tol * (1 + std::fabs(rhs) + std::fabs(least) + squares);
  for (int t = first; t < end; ++t) {
    const double q = 0.5 * s * m->qc_term_coef[t];
    if (q <= 0) continue;
    const int j = m->qc_term_col1[t];
    const double rest = room - (squares - q * least_square(bounds_of(ctx, j, lower, upper)));
    if (rest < 0) continue;  // the row cannot be met in the box: the relaxation settles that
    const double n = std::sqrt(rest / q);
    if (n >= kLargestBound) continue;
    const int p = bnb_int_index(ctx, j);
    if (p < 0) {
      changed->continuous = clip_continuous(ctx, j, n, lower, upper) || changed->continuous;
    } else if (int rc = clip_integer(ctx, p, j, n, lower, upper, changed)) {
      return rc;
    }
  }
  return 0;
}

// The working model with its blocks classified; null when it has no quadratic terms.
SolverModel *classified_model(MipBnbContext *ctx) {
  SolverModel *m = ctx->model;
  if (!m || m->qc_nz <= 0 || m->qc_num_blocks <= 0) return nullptr;
  barlink_detect_cone_rows(m);
  return m->qc_block_aux ? m : nullptr;
}

}  // namespace

int bandb_cone_row_tightening(MipBnbContext *ctx, double *lower, double *upper, int *error) {
  *error = 0;
  const SolverModel *m = classified_model(ctx);
  if (!m || !ctx->lpdata.row_matrix) return 0;
  Changes changed;
  for (int b = 0; b < m->qc_num_blocks; ++b)
    if ((*error = tighten_block(ctx, b, lower, upper, &changed))) return 0;
  return changed.integer ? kConeRowIntBounds : changed.continuous ? 1 : 0;
}

bool bandb_objective_squares_only(MipBnbContext *ctx) {
  if (!ctx->model || ctx->model->qc_nz <= 0) return true;
  const SolverModel *m = classified_model(ctx);
  if (!m) return false;
  for (int b = 0; b < m->qc_num_blocks; ++b)
    if (m->qc_block_row[b] < 0 && std::abs(m->qc_block_aux[b]) != kConeSumOfSquares) return false;
  return true;
}
