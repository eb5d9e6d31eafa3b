// Adding literals to clique rows in both sparse copies.
#include "mippresolve/mip_clique_rows.h"

#include <algorithm>
#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_clique_fixing.h"
#include "mippresolve/mip_reduction_support.h"
#include "presolve/presolve_matrix.h"

namespace {

// Once the bulk widening is due, a binary column keeps this many spare slots...
constexpr int kSpareSlots = 2;
// ...and the column-wise copy is given one slot per column more when less than this is free.
constexpr int kLowFreeRoom = 1000;

int decoded(int literal) {
  return literal < 0 ? ~literal : literal;
}

int free_room(const SparseMatrix *m) {
  return m->nz_capacity - m->start[m->num_vectors];
}

bool live_row_entry(const MipPresolveContext *ctx, const SparseMatrix *rw, int p) {
  return rw->value[p] != 0.0 && ctx->col_status[rw->index[p]] >= 0;
}

bool live_column_entry(const BbLpData *lp, const SparseMatrix *cw, int p) {
  return cw->value[p] != 0.0 && !mippresl_row_deleted(lp, cw->index[p]);
}

// Live entries of column j against its storage: a column with fewer live entries than slots
// takes one more entry after it is compacted.
bool column_has_slot(const BbLpData *lp, int j) {
  const SparseMatrix *cw = lp->col_matrix;
  int live = 0;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) live += live_column_entry(lp, cw, p);
  return live < cw->start[j + 1] - cw->start[j];
}

// Row i has room for `count` more live entries once it is compacted.
bool row_has_slot_for(const MipPresolveContext *ctx, int i, int count) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  int live = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) live += live_row_entry(ctx, rw, p);
  return live + count <= rw->start[i + 1] - rw->start[i];
}

bool row_has_slot(const MipPresolveContext *ctx, int i) {
  return row_has_slot_for(ctx, i, 1);
}

void insert_row_entry(const MipPresolveContext *ctx, int i, int j, double value) {
  SparseMatrix *rw = ctx->lp->row_matrix;
  const int begin = rw->start[i];
  const int used = mippresl_compact_vector(rw, begin, rw->start[i + 1],
                                           [&](int p) { return live_row_entry(ctx, rw, p); });
  mippresl_insert_sorted(rw, begin, used, j, value);
}

void insert_column_entry(const BbLpData *lp, int j, int i, double value) {
  SparseMatrix *cw = lp->col_matrix;
  const int begin = cw->start[j];
  const int used = mippresl_compact_vector(cw, begin, cw->start[j + 1],
                                           [&](int p) { return live_column_entry(lp, cw, p); });
  mippresl_insert_sorted(cw, begin, used, i, value);
}

// The entry joins both copies and the counts; the row is recomputed by the caller.
void write_entry(MipPresolveContext *ctx, PresolveCounters *counters, int i, int j, double value) {
  insert_row_entry(ctx, i, j, value);
  insert_column_entry(ctx->lp, j, i, value);
  ++ctx->col_status[j];
  if (counters) ++counters->nnz;
}

// True when column j has a live entry in row i.
bool column_in_row(const MipPresolveContext *ctx, int j, int i) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
    if (cw->index[p] == i && live_column_entry(ctx->lp, cw, p)) return true;
  return false;
}

// The literals can join row r: live binary columns, each once, none in r yet.
bool literals_fit(const MipPresolveContext *ctx, int r, const int *literals, int n) {
  for (int k = 0; k < n; ++k) {
    const int j = decoded(literals[k]);
    if (ctx->col_status[j] < 0 || !mippresl_unit_binary(ctx, j) || column_in_row(ctx, j, r))
      return false;
    if (k > 0 && decoded(literals[k - 1]) == j) return false;
  }
  return true;
}

// Spare slots of column j as its storage and its active-row count tell them.
int spare_slots(const MipPresolveContext *ctx, int j) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  return cw->start[j + 1] - cw->start[j] - ctx->col_status[j];
}

// Widens the column-wise copy once for the deferred columns: with enough free room every binary
// column is given spare slots as well, so that the next extensions find them.
bool widen_columns(MipPresolveContext *ctx, const std::vector<int> &deferred, int *work) {
  SparseMatrix *cw = ctx->lp->col_matrix;
  const BbIpData &ip = *ctx->ip;
  const bool short_room = free_room(cw) < 2 * ip.int_col_count;
  for (int j : deferred)
    if (spare_slots(ctx, j) < (short_room ? 2 : kSpareSlots + 1)) work[j] = short_room ? 1 : 2;
  if (!short_room) {
    for (int q = 0; q < ip.int_col_count; ++q) {
      const int j = ip.int_col_list[q];
      if (ctx->col_status[j] >= 0 && work[j] == 0 && ip.int_lower[q] == 0 && ip.int_upper[q] == 1)
        work[j] = kSpareSlots;
    }
  }
  const bool widened = lmatrix_reserve_per_vector(cw, work) == 1;
  if (widened && free_room(cw) < kLowFreeRoom)
    lmatrix_resize_nnz(cw, cw->nz_capacity + ctx->lp->col_count);
  std::fill(work, work + ctx->lp->col_count, 0);
  return widened;
}

// Gives each listed column a free slot; false when one stays without.
bool reserve_column_slots(MipPresolveContext *ctx, const int *literals, int n, int *work) {
  std::vector<int> deferred;
  for (int k = 0; k < n; ++k)
    if (!column_has_slot(ctx->lp, decoded(literals[k]))) deferred.push_back(decoded(literals[k]));
  if (deferred.empty()) return true;
  if (work && deferred.size() > 1) {
    widen_columns(ctx, deferred, work);
  } else {
    for (int j : deferred)
      if (!mippresl_ensure_column_space(ctx->lp, ctx->col_status, j, 1)) return false;
  }
  for (int j : deferred)
    if (!column_has_slot(ctx->lp, j)) return false;
  return true;
}

// The row's activity data follow a change of its entries or its right-hand side at once.
void recompute_row(MipPresolveContext *ctx, int i) {
  bblpdata_mark_stale(ctx->lp, i);
  mippresl_refresh_row(ctx, i);
}

void mark_row_columns(const MipPresolveContext *ctx, int r, int *marks) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p)
    if (live_row_entry(ctx, rw, p)) marks[rw->index[p]] = -(p - rw->start[r] + 1);
}

bool is_clique_row(const BbLpData *lp, int i) {
  const int cls = lp->row_class[i];
  return !mippresl_row_deleted(lp, i) && (cls == kRowSetPacking || cls == kRowSetPackingReversed);
}

}  // namespace

int mipgub_extend_clique_row(MipPresolveContext *ctx, int r, int *marks, int *literals, int n,
                             PresolveCounters *counters, int *work) {
  BbLpData *lp = ctx->lp;
  if (n <= 0 || free_room(lp->col_matrix) < n || free_room(lp->row_matrix) < n) return 0;
  auto by_column = [](int a, int b) { return decoded(a) < decoded(b); };
  if (n > 1 && !std::is_sorted(literals, literals + n, by_column))
    std::sort(literals, literals + n, by_column);
  if (!literals_fit(ctx, r, literals, n)) return 0;
  if (!mippresl_row_reserve(lp, ctx->col_status, r, n)) return 0;
  if (!reserve_column_slots(ctx, literals, n, work)) return 0;
  const int orient = mipgub_row_orientation(lp, r);
  for (int k = 0; k < n; ++k) {
    const int j = decoded(literals[k]);
    const double coef = literals[k] < 0 ? -orient : orient;
    if (literals[k] < 0) ctx->rhs[r] -= orient;
    write_entry(ctx, counters, r, j, coef);
  }
  recompute_row(ctx, r);
  if (marks) mark_row_columns(ctx, r, marks);
  return 1;
}

int mipgub_rewrite_clique_pair(MipPresolveContext *ctx, PresolveCounters *counters, int r, int keep,
                               int literal) {
  BbLpData *lp = ctx->lp;
  if (!is_clique_row(lp, r) || !column_in_row(ctx, keep, r)) return 0;
  // The one fallible step comes first: when the literal cannot join, nothing has changed.
  int lit = literal;
  if (!mipgub_extend_clique_row(ctx, r, nullptr, &lit, 1, counters, nullptr)) return 0;
  const int orient = mipgub_row_orientation(lp, r);
  const SparseMatrix *rw = lp->row_matrix;
  SparseMatrix *cw = lp->col_matrix;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
    const int j = rw->index[p];
    const double a = rw->value[p];
    if (!live_row_entry(ctx, rw, p) || j == keep || j == decoded(literal)) continue;
    // A complemented literal takes its constant back from the right-hand side.
    if (orient * a < 0) ctx->rhs[r] -= a;
    rw->value[p] = 0.0;
    for (int q = cw->start[j]; q < cw->start[j + 1]; ++q)
      if (cw->index[q] == r) cw->value[q] = 0.0;
    --ctx->col_status[j];
    if (counters) --counters->nnz;
  }
  recompute_row(ctx, r);
  return 1;
}

int mipgub_add_column_to_clique_rows(MipPresolveContext *ctx, PresolveCounters *counters, int x,
                                     int count, int *list) {
  BbLpData *lp = ctx->lp;
  if (count <= 0 || free_room(lp->col_matrix) < count || free_room(lp->row_matrix) < count)
    return 0;
  std::sort(list, list + count, [](int a, int b) { return decoded(a) < decoded(b); });
  int kept = 0;
  for (int e = 0; e < count; ++e) {
    const int i = decoded(list[e]);
    if (!is_clique_row(lp, i) || (kept > 0 && decoded(list[kept - 1]) == i) ||
        column_in_row(ctx, x, i))
      continue;
    list[kept++] = list[e];
  }
  if (kept == 0 || ctx->col_status[x] < 0 || !mippresl_unit_binary(ctx, x)) return 0;
  for (int e = 0; e < kept; ++e)
    if (!mippresl_row_reserve(lp, ctx->col_status, decoded(list[e]), 1)) return 0;
  if (!mippresl_column_reserve(lp, ctx->col_status, x, kept, kept)) return 0;
  for (int e = 0; e < kept; ++e)
    if (!row_has_slot(ctx, decoded(list[e]))) return 0;
  if (!column_has_slot(lp, x)) return 0;
  for (int e = 0; e < kept; ++e) {
    const int i = decoded(list[e]);
    const int orient = mipgub_row_orientation(lp, i);
    const double coef = list[e] < 0 ? -orient : orient;
    if (list[e] < 0) ctx->rhs[i] -= orient;
    write_entry(ctx, counters, i, x, coef);
    recompute_row(ctx, i);
  }
  return 1;
}

int mipgub_insert_row_entries(MipPresolveContext *ctx, PresolveCounters *counters, int i, int count,
                              const int *cols, const double *values) {
  BbLpData *lp = ctx->lp;
  if (count <= 0 || free_room(lp->col_matrix) < count || free_room(lp->row_matrix) < count)
    return 0;
  for (int k = 0; k < count; ++k)
    if (ctx->col_status[cols[k]] < 0 || column_in_row(ctx, cols[k], i)) return 0;
  if (!mippresl_row_reserve(lp, ctx->col_status, i, count)) return 0;
  for (int k = 0; k < count; ++k)
    if (!column_has_slot(lp, cols[k]) &&
        !mippresl_column_reserve(lp, ctx->col_status, cols[k], 1, kSpareSlots))
      return 0;
  for (int k = 0; k < count; ++k)
    if (!column_has_slot(lp, cols[k])) return 0;
  if (!row_has_slot_for(ctx, i, count)) return 0;
  for (int k = 0; k < count; ++k) write_entry(ctx, counters, i, cols[k], values[k]);
  recompute_row(ctx, i);
  return 1;
}
