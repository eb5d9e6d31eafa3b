// Unit binaries of an odd-binary row tied to its odd binary.
#include "mippresolve/mip_odd_binary_links.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "mippresolve/mip_row_rewrite.h"
#include "presolve/lp_presolve.h"
#include "presolve/presolve_matrix.h"

namespace {

// The relative tolerance of the unit and odd coefficients and of the right-hand side.
constexpr double kUnitTol = 1e-9;

double zero_tol(const MipPresolveTolerances *settings) {
  return settings ? settings->zero_tol : MipPresolveTolerances{}.zero_tol;
}

// Row i over literals: x's literal (sign +1 for x, -1 for 1 - x) of weight P, and the units'.
struct OddBinaryRow {
  int x = -1;
  int x_sign = 0;
  std::vector<int> units;
  std::vector<int> unit_signs;
};

bool near(double a, double b) {
  return std::fabs(a - b) <= kUnitTol * (1 + std::fabs(b));
}

// Reads live row i, in its less-or-equal form (an equation as written), as an odd-binary row.
bool read_odd_binary_row(const MipPresolveContext *ctx, int i, OddBinaryRow *r) {
  const BbLpData *lp = ctx->lp;
  const int sense = lp->row_sense[i];
  if (mippresl_row_deleted(lp, i) || mippresl_row_excluded(lp, i) || sense == kSenseFree)
    return false;
  const double s = sense == kSenseGreater ? -1 : 1;
  const SparseMatrix *rw = lp->row_matrix;
  std::vector<std::pair<int, double>> terms;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[j] < 0) continue;
    if (!mippresl_unit_binary(ctx, j) || mippresl_column_nonlinear(lp, j)) return false;
    terms.push_back({j, s * rw->value[p]});
  }
  const int units = static_cast<int>(terms.size()) - 1;
  if (units < 2) return false;
  r->x = -1;
  r->units.clear();
  r->unit_signs.clear();
  double literal_rhs = s * ctx->rhs[i];
  for (const auto &t : terms) {
    const double a = std::fabs(t.second);
    const int sign = t.second > 0 ? 1 : -1;
    if (sign < 0) literal_rhs += a;
    if (near(a, 1)) {
      r->units.push_back(t.first);
      r->unit_signs.push_back(sign);
    } else if (near(a, units) && r->x < 0) {
      r->x = t.first;
      r->x_sign = sign;
    } else {
      return false;
    }
  }
  return r->x >= 0 && near(literal_rhs, units);
}

// The objective's cost of turning on the literal of sign `sign` of column j.
double literal_cost(const MipPresolveContext *ctx, int j, int sign) {
  return sign * ctx->lp->obj_sense * ctx->costs[j];
}

// Whether every unit literal of inequality row r may turn on at no cost and against no row but
// its own.
bool units_free_to_turn_on(const MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                           const ColumnLocks &locks, const OddBinaryRow &r) {
  for (size_t t = 0; t < r.units.size(); ++t) {
    const int k = r.units[t], sign = r.unit_signs[t];
    if ((sign > 0 ? locks.up[k] : locks.down[k]) != 1) return false;
    if (literal_cost(ctx, k, sign) > zero_tol(settings)) return false;
  }
  return true;
}

// Column j is x (true) or 1 - x (false) for each unit of r.
bool unit_complements_x(const OddBinaryRow &r, size_t t) {
  return r.unit_signs[t] == r.x_sign;
}

// Row w with each unit replaced by x or 1 - x, its terms in x merged.
void merge_units_into_row(MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                          PresolveCounters *counters, int w, int x,
                          const std::unordered_map<int, bool> &complemented) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  std::vector<std::pair<int, double>> entries;
  double cx = 0, shift = 0;
  int x_before = 0, units = 0;
  for (int p = rw->start[w]; p < rw->start[w + 1]; ++p) {
    const int j = rw->index[p];
    const double a = rw->value[p];
    if (a == 0.0 || ctx->col_status[j] < 0) continue;
    const auto it = complemented.find(j);
    if (j == x) {
      cx += a;
      x_before = 1;
    } else if (it == complemented.end()) {
      entries.push_back({j, a});
    } else if (it->second) {
      cx -= a;
      shift += a;
      ++units;
    } else {
      cx += a;
      ++units;
    }
  }
  const int x_after = std::fabs(cx) > zero_tol(settings) ? 1 : 0;
  if (x_after) entries.push_back({x, cx});
  std::sort(entries.begin(), entries.end());
  mippresl_rewrite_row(ctx->lp, w, entries);
  ctx->rhs[w] -= shift;
  ctx->col_status[x] += x_after - x_before;
  counters->nnz += x_after - x_before - units;
}

// Takes unit column k out of the counts: its link record gives it its value.
void take_out_unit(MipPresolveContext *ctx, PresolveCounters *counters, int k) {
  ctx->col_status[k] = -1;
  --counters->cols;
  --counters->int_cols;
  if (ctx->binary_marks && ctx->binary_marks[k]) --counters->bin_cols;
  if (ctx->binary_marks) ctx->binary_marks[k] = 0;
}

// Links the units of row i to x in the row-wise copy; false when a record could not be pushed.
bool link_units(MipPresolveContext *ctx, PresolveStack *stack,
                const MipPresolveTolerances *settings, PresolveCounters *counters, int i,
                const OddBinaryRow &r) {
  BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  std::unordered_map<int, bool> complemented;
  std::vector<int> rows;
  for (size_t t = 0; t < r.units.size(); ++t) {
    const int k = r.units[t];
    complemented[k] = unit_complements_x(r, t);
    for (int p = cw->start[k]; p < cw->start[k + 1]; ++p)
      if (cw->value[p] != 0.0 && cw->index[p] != i && !mippresl_row_deleted(lp, cw->index[p]))
        rows.push_back(cw->index[p]);
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (size_t t = 0; t < r.units.size(); ++t) {
    const int k = r.units[t];
    if (!mippresl_record_binary_link(ctx, stack, complemented[k] ? ~k : k, r.x)) return false;
  }
  mippresl_delete_row(i, ctx, counters, 0, 0, nullptr, nullptr, nullptr, 0);
  for (int w : rows) merge_units_into_row(ctx, settings, counters, w, r.x, complemented);
  for (int k : r.units) {
    // x_k = 1 - x moves its cost's constant part out.
    if (complemented[k]) {
      ctx->costs[r.x] -= ctx->costs[k];
      lp->obj_constant += ctx->costs[k];
    } else {
      ctx->costs[r.x] += ctx->costs[k];
    }
    take_out_unit(ctx, counters, k);
  }
  lp->obj_flags |= kRowStale;
  return true;
}

bool touches(const std::vector<char> &touched, const OddBinaryRow &r) {
  if (touched[r.x]) return true;
  for (int k : r.units)
    if (touched[k]) return true;
  return false;
}

}  // namespace

ColumnLocks mipdup_count_locks(const MipPresolveContext *ctx) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *rw = lp->row_matrix;
  ColumnLocks locks{std::vector<int>(lp->col_count, 0), std::vector<int>(lp->col_count, 0)};
  for (int i = 0; i < lp->row_count; ++i) {
    if (mippresl_row_deleted(lp, i) || lp->row_sense[i] == kSenseFree) continue;
    const bool both = lp->row_sense[i] == kSenseEqual || mippresl_row_excluded(lp, i);
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
      const int k = rw->index[p];
      if (rw->value[p] == 0.0 || ctx->col_status[k] < 0) continue;
      const double a = lp->row_sense[i] * rw->value[p];
      if (both || a > 0) ++locks.up[k];
      if (both || a < 0) ++locks.down[k];
    }
  }
  return locks;
}

int mipdup_link_odd_binary_units(MipPresolveContext *ctx, PresolveStack *stack,
                                 const MipPresolveTolerances *settings, PresolveCounters *counters,
                                 const ColumnLocks &locks) {
  BbLpData *lp = ctx->lp;
  std::vector<char> touched(lp->col_count, 0);
  OddBinaryRow r;
  int outcome = kPassNoChange;
  for (int i = 0; i < lp->row_count; ++i) {
    if (!read_odd_binary_row(ctx, i, &r) || touches(touched, r)) continue;
    if (lp->row_sense[i] != kSenseEqual && !units_free_to_turn_on(ctx, settings, locks, r))
      continue;
    if (!link_units(ctx, stack, settings, counters, i, r)) return kPassNoMemory;
    touched[r.x] = 1;
    for (int k : r.units) touched[k] = 1;
    outcome = kPassChanged;
  }
  // The column-wise vectors of the columns not touched stay true until the copy is rebuilt.
  if (outcome == kPassChanged && !mippresl_compact_rows(lp, ctx->col_status, 1))
    return kPassNoMemory;
  return outcome;
}
