// Tightening of rows over binaries.
#include "mippresolve/mip_binary_rows.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_gub_support.h"
#include "presolve/lp_presolve.h"

namespace {

const MipPresolveTolerances kDefaults{};

const MipPresolveTolerances &tolerances_of(const MipPresolveTolerances *settings) {
  return settings ? *settings : kDefaults;
}

// A live entry of row i: (column, coefficient) at position p of the row-wise copy.
struct Entry {
  int j;
  double a;
};

// The live entries of row i, or false when the row is deleted or excluded or one of them is not
// a binary at [0, 1].
bool binary_entries(const MipPresolveContext *ctx, int i, std::vector<Entry> *out) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  out->clear();
  if (mippresl_row_deleted(ctx->lp, i) || mippresl_row_excluded(ctx->lp, i)) return false;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] == 0.0 || !mipgub_column_live(ctx, j)) continue;
    if (!mippresl_unit_binary(ctx, j) || ctx->lower[j] != 0.0 || ctx->upper[j] != 1.0) return false;
    out->push_back({j, rw->value[p]});
  }
  return true;
}

// The normalised reading of a row: alpha = e a, beta = e b.
struct RowShape {
  double e = 0, beta = 0, max_abs = 0, g = 0, l = 0;
};

RowShape shape_of(const MipPresolveContext *ctx, int i, const std::vector<Entry> &entries) {
  RowShape s;
  s.e = ctx->lp->row_sense[i] == kSenseLess ? -1.0 : 1.0;
  s.beta = s.e * ctx->rhs[i];
  double negative = 0, positive = 0;
  for (const Entry &t : entries) {
    const double alpha = s.e * t.a;
    (alpha < 0 ? negative : positive) += alpha;
    s.max_abs = std::max(s.max_abs, std::fabs(t.a));
  }
  s.g = s.beta - negative;
  s.l = positive - s.beta;
  return s;
}

void recompute(MipPresolveContext *ctx, int i) {
  bblpdata_mark_stale(ctx->lp, i);
  mippresl_refresh_row(ctx, i);
}

// Coefficients above g come down to g (the row cannot ask more of one binary than it asks in
// all). 1 when an entry changed.
int reduce_coefficients(MipPresolveContext *ctx, PresolveCounters *counters, int i,
                        const std::vector<Entry> &entries, const RowShape &s, double t1,
                        double t2) {
  const double h = (std::fabs(s.g) + 1) * t2 + s.g;
  int changed = 0;
  for (const Entry &t : entries) {
    if (std::fabs(t.a) <= h) continue;
    double c = t.a > 0 ? s.g : -s.g;
    if (std::fabs(c) < t1) c = 0.0;
    if (s.e * t.a < 0) ctx->rhs[i] -= t.a - c;
    mipgub_set_entry(ctx, counters, i, t.j, c);
    changed = 1;
  }
  if (changed) recompute(ctx, i);
  return changed;
}

// Columns whose coefficient exceeds the room: the row holds only with them at the value that
// gives their coefficient. Returns 0, 1 or a final result.
int fix_forced_columns(MipPresolveContext *ctx, PresolveStack *stack,
                       const MipPresolveTolerances *settings, PresolveCounters *counters,
                       const std::vector<Entry> &entries, const RowShape &s, MipFixedColumns *fixed,
                       int *work, int work_length) {
  const double t2 = tolerances_of(settings).feas_tol;
  const double threshold = t2 * (std::fabs(s.l) + 1) + s.l;
  const int from = fixed->count;
  for (const Entry &t : entries) {
    if (std::fabs(t.a) <= threshold || !mipgub_column_live(ctx, t.j)) continue;
    const int value = s.e * t.a > 0 ? 1 : 0;
    if (!mipgub_fix_binary(ctx, stack, counters, t.j, value, 1, kBinaryRowFixingTag))
      return kPassNoMemory;
    fixed->list[fixed->count++] = t.j;
  }
  if (fixed->count == from) return kPassNoChange;
  const int r =
      mipgub_follow_fixings(ctx, stack, settings, counters, fixed, from, work, work_length);
  return r < 0 || r > 2 ? r : kPassChanged;
}

// Big coefficients equal to the room, small ones that fit into it together: a big column at 1
// leaves no room for any other, so the row is  small + k big <= k  in less-or-equal form.
int two_level_rewrite(MipPresolveContext *ctx, PresolveCounters *counters, int i,
                      const std::vector<Entry> &entries, const RowShape &s, double t2) {
  const double cut = s.max_abs - t2 * (std::fabs(s.max_abs) + 1);
  int k = 0, big = 0, ones = 0;
  double small_sum = 0;
  for (const Entry &t : entries) {
    if (std::fabs(t.a) < cut) {
      ++k;
      small_sum += std::fabs(t.a);
    } else {
      ++big;
      ones += std::fabs(t.a) == 1.0;
    }
  }
  if (k <= 1 || small_sum > s.l || (ones != big && small_sum <= k)) return kPassNoChange;
  double rhs = k;
  for (const Entry &t : entries) {
    const double rho = -s.e * t.a;
    const double size = std::fabs(t.a) < cut ? 1.0 : k;
    if (rho < 0) rhs -= size;
    mipgub_set_entry(ctx, counters, i, t.j, rho < 0 ? -size : size);
  }
  ctx->lp->row_sense[i] = kSenseLess;
  ctx->rhs[i] = rhs;
  recompute(ctx, i);
  return kPassChanged;
}

}  // namespace

int mipgub_tighten_binary_row(MipPresolveContext *ctx, int i, PresolveStack *stack,
                              const MipPresolveTolerances *settings, PresolveCounters *counters,
                              MipFixedColumns *fixed, int *work, int work_length) {
  const BbLpData *lp = ctx->lp;
  if (lp->row_sense[i] != kSenseLess && lp->row_sense[i] != kSenseGreater) return kPassNoChange;
  std::vector<Entry> entries;
  if (!binary_entries(ctx, i, &entries) || entries.empty()) return kPassNoChange;
  const MipPresolveTolerances &tol = tolerances_of(settings);
  const double t1 = tol.zero_tol, t2 = tol.feas_tol;
  const RowShape s = shape_of(ctx, i, entries);
  if (s.max_abs > s.g + t2 && s.g >= 0)
    return reduce_coefficients(ctx, counters, i, entries, s, t1, t2);
  if (s.max_abs > t2 * (std::fabs(s.l) + 1) + s.l)
    return fix_forced_columns(ctx, stack, settings, counters, entries, s, fixed, work, work_length);
  if (std::fabs(s.max_abs - s.l) < t2) return two_level_rewrite(ctx, counters, i, entries, s, t2);
  return kPassNoChange;
}

int mipgub_tighten_big_coefficient(MipPresolveContext *ctx, int i, PresolveStack *,
                                   const MipPresolveTolerances *settings,
                                   PresolveCounters *counters) {
  BbLpData *lp = ctx->lp;
  const int sense = lp->row_sense[i];
  if (sense != kSenseLess && sense != kSenseGreater) return kPassNoChange;
  std::vector<Entry> entries;
  if (!binary_entries(ctx, i, &entries)) return kPassNoChange;
  const MipPresolveTolerances &tol = tolerances_of(settings);
  const double d = sense == kSenseLess ? -1.0 : 1.0;
  double g = d * ctx->rhs[i];
  int units = 0;
  const Entry *odd = nullptr;
  for (const Entry &t : entries) {
    if (std::fabs(t.a) == 1.0) {
      ++units;
      if (d * t.a < 0) g += 1.0;
      continue;
    }
    if (odd) return kPassNoChange;
    odd = &t;
  }
  if (!odd) return kPassNoChange;
  const double big = odd->a;
  const double g1 = d * big < 0 ? g - d * big : g;
  if (std::fabs(big) <= tol.feas_tol + g1 || g1 < 0) return kPassNoChange;
  if (std::fabs(g1 - units) < tol.zero_tol)
    lp->row_class[i] = units != 1 ? kRowOddBinaryForcing
                                  : (sense == kSenseLess ? kRowSetPacking : kRowSetPackingReversed);
  double c = big > 0 ? g1 : -g1;
  if (std::fabs(c) < tol.zero_tol) c = 0.0;
  if (d * big < 0) ctx->rhs[i] -= big - c;
  mipgub_set_entry(ctx, counters, i, odd->j, c);
  recompute(ctx, i);
  return kPassChanged;
}
