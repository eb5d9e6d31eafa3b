// Cutoff bounds on columns that drive several objective columns (see cutoff_pair_tightening.h).
#include "mip/propagation/cutoff_pair_tightening.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mipdata/bblpdata_activity.h"

namespace {

constexpr int kMaxEntries = 50;  // rows weighed per column
constexpr double kNoRoom = 1e30;

// One row's bound Z_j x_j >= slope x_R - intercept for objective column j.
struct PairEntry {
  int obj_col = -1;
  double slope = 0, intercept = 0, min_cost = 0;
};

// The rows holding exactly one objective column: that column and its coefficient per row
// (column -1 for the other rows), and the internal cost of every column.
struct PairRows {
  std::vector<int> obj_col;
  std::vector<double> obj_coef, cost;
  std::vector<char> used;  // objective columns already in the entries of the current column
};

bool is_infinite(double v) {
  return std::fabs(v) >= kActivityInfinity;
}

// The least value of a x over [lo, up]; kNoRoom when unbounded.
double least_term(double a, double lo, double up) {
  const double b = a > 0 ? lo : up;
  return is_infinite(b) ? -kNoRoom : a * b;
}

int find_rows(const MipBnbContext *ctx, PairRows *pr) {
  const BbLpData &lp = ctx->lpdata;
  const SparseMatrix *cols = lp.col_matrix;
  try {
    pr->obj_col.assign(static_cast<size_t>(lp.row_count), -1);
    pr->obj_coef.assign(static_cast<size_t>(lp.row_count), 0);
    pr->cost.assign(static_cast<size_t>(lp.col_count), 0);
    pr->used.assign(static_cast<size_t>(lp.col_count), 0);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  for (int k = 0; k < lp.obj_count; ++k) {
    const int j = lp.obj_index[k];
    if (std::fabs(lp.obj_value[k]) <= ctx->settings.zero_tol) continue;
    pr->cost[j] = lp.obj_sign * lp.obj_value[k];
    for (int e = cols->start[j]; e < cols->start[j + 1]; ++e) {
      const int r = lmatrix_plain_index(cols->index[e]);
      if (cols->value[e] == 0) continue;
      // A second objective column marks the row as unusable (-2).
      pr->obj_col[r] = pr->obj_col[r] == -1 ? j : -2;
      pr->obj_coef[r] = cols->value[e];
    }
  }
  return 0;
}

// The room the cutoff leaves above the objective's least value over the box; kNoRoom when that
// value is unbounded.
double objective_room(const MipBnbContext *ctx, const PairRows &pr, const double *lower,
                      const double *upper, double cutoff) {
  const BbLpData &lp = ctx->lpdata;
  double least = lp.obj_sign * lp.obj_constant;
  for (int k = 0; k < lp.obj_count; ++k) {
    const int j = lp.obj_index[k];
    const double t = least_term(pr.cost[j], lower[j], upper[j]);
    if (t <= -kNoRoom) return kNoRoom;
    least += t;
  }
  return cutoff - least;
}

// Row r's bound for column R (coefficient w) through its objective column, or false when the
// row does not give one: it must be a linear <= or equality row (a row with nonlinear terms
// holds more than its entries), w > 0, X Z_j <= 0, and every other term must have a finite least
// value.
bool entry_of_row(const MipBnbContext *ctx, const PairRows &pr, int r, int column, double w,
                  const double *lower, const double *upper, PairEntry *out) {
  const BbLpData &lp = ctx->lpdata;
  const int j = pr.obj_col[r];
  const double x = pr.obj_coef[r], z = pr.cost[j >= 0 ? j : 0];
  const int sense = lp.row_sense[r];
  if (j < 0 || j == column || w <= 0 || x * z > 0 || pr.used[j]) return false;
  if ((sense != kSenseLess && sense != kSenseEqual) || (lp.row_flags[r] & kRowNonlinear))
    return false;
  const SparseMatrix *rows = lp.row_matrix;
  double rest = 0;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int c = lmatrix_plain_index(rows->index[e]);
    if (c == j || c == column || rows->value[e] == 0) continue;
    const double t = least_term(rows->value[e], lower[c], upper[c]);
    if (t <= -kNoRoom) return false;
    rest += t;
  }
  const double s = ctx->node.row_rhs[r] - rest;
  out->obj_col = j;
  out->slope = -w * z / x;
  out->intercept = -s * z / x;
  out->min_cost = least_term(z, lower[j], upper[j]);
  return out->min_cost > -kNoRoom;
}

// The least upper bound of column R that the prefixes of its entries, sorted by
// intercept / slope, give with room `room`.
double best_bound(std::vector<PairEntry> &entries, double room) {
  std::sort(entries.begin(), entries.end(), [](const PairEntry &a, const PairEntry &b) {
    return std::fabs(a.intercept / a.slope) < std::fabs(b.intercept / b.slope);
  });
  double v = room, q = 0, s = 0, best = kNoRoom;
  for (size_t k = 0; k < entries.size(); ++k) {
    v += entries[k].min_cost, q += entries[k].intercept, s += entries[k].slope;
    if (k >= 1) best = std::min(best, (v + q) / s);
  }
  return best;
}

// The entries of column R from the usable rows that hold it, at most kMaxEntries.
void collect_entries(const MipBnbContext *ctx, PairRows *pr, int column, const double *lower,
                     const double *upper, std::vector<PairEntry> *entries) {
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  entries->clear();
  for (int e = cols->start[column]; e < cols->start[column + 1]; ++e) {
    const int r = lmatrix_plain_index(cols->index[e]);
    PairEntry entry;
    if (!entry_of_row(ctx, *pr, r, column, cols->value[e], lower, upper, &entry)) continue;
    pr->used[entry.obj_col] = 1;
    entries->push_back(entry);
    if (static_cast<int>(entries->size()) == kMaxEntries) break;
  }
  for (const PairEntry &entry : *entries) pr->used[entry.obj_col] = 0;
}

// Lowers integer column j (position p) to the whole number at or above f, less a tolerance.
bool lower_upper_bound(MipBnbContext *ctx, int p, int j, double f, double *upper) {
  BbIpData &ip = ctx->ipdata;
  const double tol = std::max(10 * ctx->settings.inttol, 1e-4);
  if (ip.int_upper[p] >= kIntUpperInfinite || f >= ip.int_upper[p] - tol) return false;
  double nu = std::floor(f);
  if (f + tol > nu + 1) nu += 1;
  if (nu >= ip.int_upper[p] || nu < ip.int_lower[p]) return false;
  bblpdata_int_upper_changed(&ctx->lpdata, j, ip.int_upper[p], static_cast<int>(nu));
  ip.int_upper[p] = static_cast<int>(nu);
  upper[j] = nu;
  return true;
}

}  // namespace

int bandb_cutoff_pair_tightening(MipBnbContext *ctx, double *lower, double *upper, double cutoff,
                                 int *error) {
  *error = 0;
  const BbLpData &lp = ctx->lpdata;
  if (cutoff >= 1e30 || ctx->outcome.mip_status != 3 || lp.obj_count < 2 ||
      lp.col_count < 2 * lp.obj_count || !lp.col_matrix || !lp.row_matrix)
    return 0;
  PairRows pr;
  std::vector<PairEntry> entries;
  try {
    entries.reserve(kMaxEntries);
  } catch (const std::bad_alloc &) {
    return *error = ZKERR_OUT_OF_MEMORY, 0;
  }
  if ((*error = find_rows(ctx, &pr))) return 0;
  const double room = objective_room(ctx, pr, lower, upper, cutoff);
  if (room >= kNoRoom) return 0;
  int changed = 0;
  for (int p = 0; p < ctx->ipdata.int_col_count; ++p) {
    const int j = ctx->ipdata.int_col_list[p];
    if (ctx->ipdata.int_lower[p] == ctx->ipdata.int_upper[p]) continue;
    collect_entries(ctx, &pr, j, lower, upper, &entries);
    if (entries.size() < 2) continue;
    if (lower_upper_bound(ctx, p, j, best_bound(entries, room), upper)) changed = 1;
  }
  return changed;
}
