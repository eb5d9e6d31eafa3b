// The binary-row clique cuts: the row's capacity over literals, the fixings of literals that
// overflow it alone, and the clique of the heavy literals with the best light literal.
#include "mip/cuts/binrow_clique_cuts.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_acceptance.h"

namespace {

// The row read as a knapsack over literals: entry k has the weight |a_k| (a_k its coefficient
// in the <= reading) on the literal x_k (a_k >= 0) or 1 - x_k.
struct LiteralRow {
  int n = 0;
  const int *cols = nullptr;
  const double *coefs = nullptr;
  double sign = 1;
  double capacity = 0;  // b plus the weights of the complemented literals
  double max_weight = 0;
};

double signed_coef(const LiteralRow &row, int k) {
  return row.sign * row.coefs[k];
}

double literal_value(const LiteralRow &row, int k, const double *x) {
  const double v = x[row.cols[k]];
  return signed_coef(row, k) >= 0 ? v : 1 - v;
}

bool is_binary(const MipBnbContext *ctx, const SeparationWorkspace *ws, int j) {
  return bnb_int_index(ctx, j) >= 0 && ws->lower[j] == 0 && ws->upper[j] == 1;
}

// The capacity and the largest weight; false when an entry is not binary.
bool read_capacity(const MipBnbContext *ctx, const SeparationWorkspace *ws, LiteralRow *row,
                   double rhs) {
  row->capacity = row->sign * rhs;
  for (int k = 0; k < row->n; ++k) {
    if (!is_binary(ctx, ws, row->cols[k])) return false;
    const double a = signed_coef(*row, k);
    if (a < 0) row->capacity -= a;
    row->max_weight = std::max(row->max_weight, std::fabs(a));
  }
  return true;
}

// A literal whose weight alone overflows the capacity is 0 in every feasible point: its column
// gets upper bound 0 (x_k) or lower bound 1 (1 - x_k). Always 0: no cut.
int propose_fixings(const MipBnbContext *ctx, const LiteralRow &row, CutCandidate *cand) {
  if (!cand) return 0;
  const double b = row.capacity;
  const double over = ctx->cuts.bound_round_tol * (std::fabs(b) + 1) + b + 1e-5;
  for (int k = 0; k < row.n; ++k) {
    const double a = signed_coef(row, k);
    if (a == 0) continue;
    if (cand->bound_count >= kCutBoundCandidates) return 0;
    const double w = std::fabs(a);
    const bool overflows =
        w >= over || (b == 0 && w / std::min(row.max_weight, 1.0) >= ctx->settings.zero_tol);
    if (!overflows) continue;
    const int j = row.cols[k];
    cutgen_list_bound(cand, a > 0 ? j : ~j, a > 0 ? 0.0 : 1.0);
  }
  return 0;
}

bool is_used(const MipBnbContext *ctx, int j) {
  const auto &flags = ctx->lpdata.col_flags;
  return !flags.empty() && (flags[j] & kColBinRowCliqueUsed);
}

void mark_row_used(SeparationWorkspace *ws, int row) {
  if (row >= 0 && ws->row_used) ws->row_used[row] = 1;
}

// The heavy literals (weight at least `heavy`) listed in `list`, their count in *count, the sum
// of their values in *sum and their least weight in *least; -1 when one of them is already used.
int list_heavy(const MipBnbContext *ctx, const LiteralRow &row, double heavy, const double *x,
               int *list, int *count, double *sum, double *least) {
  *count = 0, *sum = 0, *least = INFINITY;
  for (int k = 0; k < row.n; ++k) {
    const double w = std::fabs(signed_coef(row, k));
    if (w < heavy) continue;
    if (is_used(ctx, row.cols[k])) return -1;
    list[(*count)++] = k;
    *sum += literal_value(row, k, x);
    *least = std::min(*least, w);
  }
  return 0;
}

// The light literal of largest positive value (the first on ties) that is lighter than `light`
// and still overflows the capacity beside the lightest heavy literal, which every member of the
// clique must; -1 when there is none.
int choose_light(const LiteralRow &row, double heavy, double light, double least_heavy,
                 double margin, const double *x) {
  int w = -1;
  double best = 0;
  for (int k = 0; k < row.n; ++k) {
    const double weight = std::fabs(signed_coef(row, k));
    if (weight >= heavy || weight >= light) continue;
    if (!(weight + least_heavy - row.capacity > margin)) continue;
    const double v = literal_value(row, k, x);
    if (v > best) best = v, w = k;
  }
  return w;
}

void mark_columns_used(MipBnbContext *ctx, int count, const int *list, const int *cols) {
  auto &flags = ctx->lpdata.col_flags;
  if (flags.empty()) return;
  for (int i = 0; i < count; ++i) flags[cols[list[i]]] |= kColBinRowCliqueUsed;
}

}  // namespace

int divbandb_binrow_clique_cuts(MipBnbContext *ctx, SeparationWorkspace *ws, int n, const int *cols,
                                const double *coefs, double *cut_coefs, double rhs, int direction,
                                const double *x, double tau, int *cut_count, int max_cuts,
                                int *int_list, CutCandidate *cand, int row) {
  LiteralRow lr;
  lr.n = n, lr.cols = cols, lr.coefs = coefs, lr.sign = direction < 0 ? -1.0 : 1.0;
  if (!read_capacity(ctx, ws, &lr, rhs)) return 0;
  const double b = lr.capacity, brt = ctx->cuts.bound_round_tol;
  if (brt * (std::fabs(b) + 1) + b < lr.max_weight) return propose_fixings(ctx, lr, cand);
  const double zt = std::max(ctx->settings.zero_tol, 1e-10), bt = std::max(brt, 1e-5);
  const double heavy = b - zt;
  if (lr.max_weight < heavy || b <= bt) return 0;
  const double light = b - (std::fabs(b) + 1) * bt;
  const double margin = brt * (std::fabs(b) + 1);
  int count = 0;
  double sum = 0, least = 0;
  if (list_heavy(ctx, lr, heavy, x, int_list, &count, &sum, &least) < 0) {
    mark_row_used(ws, row);
    return 0;
  }
  // Two heavy literals always conflict: each weighs at least b - zt, and b is above bt, far
  // beyond twice zt plus the margin.
  if (count == 0) return 0;
  const int w = choose_light(lr, heavy, light, least, margin, x);
  if (w < 0 || sum - 1 + literal_value(lr, w, x) <= tau) return 0;
  if (is_used(ctx, cols[w])) {
    mark_row_used(ws, row);
    return 0;
  }
  std::fill(cut_coefs, cut_coefs + n, 0.0);
  int_list[count++] = w;
  double cut_rhs = 1, activity = 0;
  for (int i = 0; i < count; ++i) {
    const int k = int_list[i];
    const double c = signed_coef(lr, k) > 0 ? 1.0 : -1.0;
    cut_coefs[k] = c;
    if (c < 0) cut_rhs -= 1;
    activity += c * x[cols[k]];
  }
  if (!(activity - cut_rhs > tau)) return 0;
  mark_columns_used(ctx, count, int_list, cols);
  return divbandb_add_cut(ctx, max_cuts, 1, ctx->settings.zero_tol, cut_rhs, n, cols, cut_coefs,
                          cut_count, 0, nullptr, 0, "CLIQUE");
}
