// The two-variable rounding cut.
//
// Why it holds. With u = c / l and v = -h / l the row reads x'_g <= u + v x'_f, and x'_g <= U
// by its bound. Let t = U - u, w = floor(t / v) and t_r = t - w v, so 0 <= t_r < v. The cut
// x'_g <= u + w v - (w - x'_f) t_r meets the row's line at x'_f = w (from below, where v >=
// t_r keeps it above the line at every integer x'_f <= w) and reaches U at x'_f = w + 1 (every
// integer x'_f above w leaves it at U or higher). So every point with integral x'_f satisfies
// it; a point whose x'_f lies strictly between w and w + 1 may not.
//
// The disaggregation cuts say no more than the variable-bound link they state, within the
// bounds the row was normalized with.
#include "mip/implied_bound_cuts.h"

#include <cmath>
#include <utility>

#include "mip/add_cut.h"
#include "mip/bnb_context.h"
#include "mip/cut_acceptance.h"
#include "mip/cut_statistics.h"
#include "mip/disagg_cuts.h"
#include "mip/separation_workspace.h"

namespace {

constexpr double kFreeBound = 1e8;     // bounds at or beyond it are treated as infinite
constexpr double kLeastMargin = 0.01;  // the least distance of x'_f from the breaks
constexpr int kColIntegerLike = 0x8;   // BbLpData::col_flags: integral although continuous

bool is_integer_like(const MipBnbContext *ctx, int j) {
  if (bnb_int_index(ctx, j) >= 0) return true;
  const auto &flags = ctx->lpdata.col_flags;
  return static_cast<size_t>(j) < flags.size() && (flags[j] & kColIntegerLike);
}

// Hands a formed cut sum coefs[k] x_cols[k] <= rhs to the record or the pool. Returns 1 when
// the record took it or the pool stored it, else 0.
int hand_on(const ImpliedBoundCall &call, int nnz, int *cols, double *coefs, double rhs,
            double violation, const char *tag) {
  MipBnbContext *ctx = call.ctx;
  if (call.record)
    return cutgen_check_cut(call.record, 1, nnz, cols, coefs, rhs, tag, violation,
                            call.min_violation, ctx->settings.zero_tol, ctx->settings.inttol,
                            call.lower, call.upper, call.x, nullptr, ctx->lpdata.col_count, 1, ctx);
  const int stored = divbandb_add_cut(ctx, call.max_cuts - call.reserved, 1, ctx->settings.zero_tol,
                                      rhs, nnz, cols, coefs, call.cut_count, 0, nullptr, 0, tag);
  return stored == 1 ? 1 : 0;
}

// 1 when a cut that hand_on took went to the pool.
int pool_added(const ImpliedBoundCall &call, int taken) {
  return taken && !call.record ? 1 : 0;
}

// The binary of column j's upper link and whether the link is to its complement; -1 when the
// link is no usable literal code.
int link_binary(const MipBnbContext *ctx, const SeparationWorkspace &ws, int j,
                bool *complemented) {
  const int n = ctx->lpdata.col_count;
  const int code = ws.vub_link[j];
  if (code < 1 || code > 2 * n || (ws.col_marks && (ws.col_marks[j] & kColMarkScaledBound)))
    return -1;
  *complemented = code > n;
  return *complemented ? code - 1 - n : code - 1;
}

bool is_used(const MipBnbContext *ctx, int j) {
  const auto &flags = ctx->lpdata.col_flags;
  return static_cast<size_t>(j) < flags.size() && (flags[j] & kColDisaggUsed);
}

void mark_used(MipBnbContext *ctx, int j) {
  auto &flags = ctx->lpdata.col_flags;
  if (static_cast<size_t>(j) < flags.size()) flags[j] |= kColDisaggUsed;
}

}  // namespace

int cutgen_two_var_mir_cut(const ImpliedBoundCall &call, const NormalizedRow &row) {
  if (row.len != 2 || row.cols[0] < 0 || row.cols[1] < 0) return -1;
  int kf = 0, kg = 1;
  if (row.coefs[0] > 0) std::swap(kf, kg);
  const int f = row.cols[kf], g = row.cols[kg];
  const double h = row.coefs[kf], l = row.coefs[kg];
  if (!(h < 0) || !(l > 0) || !is_integer_like(call.ctx, f)) return -1;
  const double *lo = call.lower, *hi = call.upper;
  if (lo[f] <= -kFreeBound || lo[g] <= -kFreeBound) return -1;
  const double big_u = hi[g] - lo[g];
  if (!(big_u < kFreeBound)) return -1;

  const double u = row.rhs / l, v = -h / l;
  const double t = big_u - u;
  if (!(t > call.ctx->cuts.bound_round_tol)) return -1;
  const double steps = std::floor(t / v);
  if (!(steps < 2147483647.0)) return -1;
  const double w = steps;
  const double xf = call.x[f] - lo[f], xg = call.x[g] - lo[g];
  const double mu = std::fmax(kLeastMargin, call.margin);
  if (!(xf > w + mu && xf < w + 1 - mu)) return -1;
  const double tr = t - w * v;
  const double violation = xg - u - w * v - (xf - w) * tr;
  if (!(violation > call.min_violation)) return -1;

  int cols[2] = {f, g};
  double coefs[2] = {-tr, 1};
  const double rhs = u + w * (v - tr) - tr * lo[f] + lo[g];
  const int added = pool_added(call, hand_on(call, 2, cols, coefs, rhs, violation, "IBOU"));
  if (added && call.stats) ++call.stats->pflow_cuts;
  return added;
}

int cutgen_link_disagg_cuts(const ImpliedBoundCall &call, const SeparationWorkspace &ws,
                            const NormalizedRow &row, int mode, int *formed) {
  MipBnbContext *ctx = call.ctx;
  int added = 0, made = 0;
  for (int k = 0; k < row.len; ++k) {
    const int j = row.cols[k];
    if (j < 0 || !(row.coefs[k] < 0) || call.lower[j] != 0 || is_used(ctx, j)) continue;
    bool complemented = false;
    const int y = link_binary(ctx, ws, j, &complemented);
    if (y < 0) continue;
    const double range = call.upper[j] - call.lower[j];
    if (!(range < kFreeBound)) continue;
    const double literal = complemented ? 1 - call.x[y] : call.x[y];
    const double violation = call.x[j] - call.lower[j] - literal * range;
    if (mode != kImpliedBoundModeUnchecked && !(violation > call.min_violation)) continue;
    int cols[2] = {j, y};
    double coefs[2] = {1, complemented ? range : -range};
    if (cols[0] > cols[1]) {
      std::swap(cols[0], cols[1]);
      std::swap(coefs[0], coefs[1]);
    }
    ++made;
    if (!call.record) mark_used(ctx, j);
    const int taken = hand_on(call, 2, cols, coefs, complemented ? range : 0, violation, "DISAGG");
    if (taken) mark_used(ctx, j);
    const int stored = pool_added(call, taken);
    if (stored && call.stats) ++call.stats->disagg_cuts;
    added += stored;
  }
  if (formed) *formed = made;
  return added;
}
