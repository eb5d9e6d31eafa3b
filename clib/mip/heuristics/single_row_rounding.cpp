// The single equality row rounding (see single_row_rounding.h).
#include "mip/heuristics/single_row_rounding.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "model/solver_model.h"

namespace {

// Whether every entry of row 0 is a 0/1 integer column with coefficient +1 or -1 (the row
// classes 1, 3, 4, 14 and 15 of such rows all qualify).
bool unit_binary_row(const MipBnbContext *ctx) {
  // The greedy fill counts in whole units, which holds only if each column is 0/1 and contributes
  // exactly one unit either way.
  const SparseMatrix *rm = ctx->lpdata.row_matrix;
  for (int e = rm->start[0]; e < rm->start[1]; ++e) {
    const int j = lmatrix_plain_index(rm->index[e]);
    if (std::fabs(rm->value[e]) != 1 || bnb_int_index(ctx, j) < 0) return false;
    if (ctx->node.col_lower[j] < 0 || ctx->node.col_upper[j] > 1) return false;
  }
  return true;
}

}  // namespace

int bnbround_round_single_equality_row(MipBnbContext *ctx, const double *point, double *w,
                                       int num_candidates, PricedColumn *scratch, int scratch_len) {
  const BbLpData &lp = ctx->lpdata;
  const SparseMatrix *rm = lp.row_matrix;
  if (num_candidates > scratch_len || !rm || lp.row_count < 1 || lp.row_sense[0] != kSenseEqual ||
      !unit_binary_row(ctx))
    return 0;
  const double tol = std::min(ctx->settings.feas_tol, 1e-7);
  // From here on r is the right-hand side still to be covered by the columns not yet decided.
  double r = ctx->model->rhs[0];
  int count = 0;
  for (int e = rm->start[0]; e < rm->start[1]; ++e) {
    const int j = lmatrix_plain_index(rm->index[e]);
    const double a = rm->value[e], v = point[j];
    // The clamp takes a value slightly below zero to 0. A value just under 1 truncates to 0 and
    // stays a candidate, where its high price puts it near the front.
    const double f = std::max(0.0, std::trunc(v));
    if (std::fabs(v - f) <= tol) {
      w[j] = f;
      r -= a * f;
      continue;
    }
    if (count == scratch_len) return 0;
    if (a < 0) {
      // Since -x equals (1 - x) - 1, the complement enters with +1 and the constant moves to the
      // right-hand side. ~j is negative even for column 0, so the sign marks a complement.
      scratch[count++] = PricedColumn{~j, static_cast<float>(1 - v)};
      r += 1;
    } else {
      scratch[count++] = PricedColumn{j, static_cast<float>(v)};
    }
  }
  std::sort(scratch, scratch + count,
            [](const PricedColumn &a, const PricedColumn &b) { return a.price > b.price; });
  if (r <= 0.5) return 0;
  // For x0 - x1 + x2 = 1 at 0.7, 0.4, 0.7, r becomes 2 and the prices are 0.7, 0.6, 0.7. x0 and x2
  // are set to 1, the complement to 0, hence x1 = 1, and the row holds.
  for (int q = 0; q < count; ++q) {
    const bool on = r >= 0.5;
    if (on) r -= 1;
    const int c = scratch[q].col;
    if (c >= 0)
      w[c] = on ? 1 : 0;
    else
      w[~c] = on ? 0 : 1;
  }
  // A remainder survives when the candidates run out first or the right-hand side is not integral.
  return std::fabs(r) < ctx->settings.zero_tol ? 1 : 0;
}
