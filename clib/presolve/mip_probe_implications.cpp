// Fixings, forcing rows and conflict-graph edges from the implications of a binary probe.
#include "presolve/mip_probe_implications.h"

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/sparse_matrix.h"
#include "presolve/conflict_graph.h"
#include "presolve/mip_reduction_support.h"
#include "presolve/mip_removal.h"

namespace {

// Set packing rows of more live terms than this are not walked by the probe.
constexpr int kLongRow = 50;
constexpr int kTagForcing = 306;
constexpr int kTagBothSides = 307;

int row_class(const BbLpData &lp, int r) {
  return static_cast<unsigned char>(lp.row_class[r]);
}

bool packing_class(int c) {
  return c == kRowSetPacking || c == kRowSetPackingReversed;
}

// The sign that turns a set packing row's coefficients into literals.
double packing_sign(const BbLpData &lp, int r) {
  return row_class(lp, r) == kRowSetPackingReversed ? -1 : 1;
}

int live_terms(const BbLpData &lp, int r) {
  return lp.term_count[r] - std::abs(lp.row_sense[r]);
}

bool live_entry(const MipPresolveContext *ctx, const SparseMatrix *rw, int p) {
  return rw->value[p] != 0 && ctx->col_status[lmatrix_plain_index(rw->index[p])] >= 0;
}

// Fixes integer column j at v and removes it, following the fixing through the graph. False when
// the record could not be pushed.
bool fix_column(MipPresolveContext *ctx, PresolveCounters *counters, int j, int v, int tag) {
  const int k = mippresl_integer_index(ctx, j);
  if (ctx->ip->int_upper[k] != v) mippresl_set_int_upper(ctx, j, k, v);
  if (ctx->ip->int_lower[k] != v) mippresl_set_int_lower(ctx, j, k, v);
  return mippresl_remove_fixed_column(ctx, ctx->stack, j, counters, 1, tag) != 0;
}

// Whether set packing row r's activity is at its extreme: the minimum for a class-3 row, the
// maximum for a class-15 row.
bool at_extreme(const BbLpData &lp, int r) {
  const int c = row_class(lp, r);
  if (c == kRowSetPacking) return lp.min_residual[r] < 1e-10;
  return c == kRowSetPackingReversed && -lp.max_residual[r] < 1e-10;
}

struct Implications {
  MipPresolveContext *ctx;
  PresolveCounters *counters;
  const MipPresolveTolerances &tol;
  int x;
  MipProbeWork *w;
  std::vector<int> rows;  // x's rows, marked in w->row_marks by the sign of x's literal
  int changed = 0;
};

void mark_rows(Implications *im) {
  MipPresolveContext *ctx = im->ctx;
  const BbLpData &lp = *ctx->lp;
  const SparseMatrix *cw = lp.col_matrix;
  for (int e = cw->start[im->x]; e < cw->start[im->x + 1]; ++e) {
    const int r = lmatrix_plain_index(cw->index[e]);
    const double a = cw->value[e];
    if (a == 0 || mippresl_row_deleted(&lp, r)) continue;
    const double s =
        lp.row_sense[r] == kSenseGreater || row_class(lp, r) == kRowSetPackingReversed ? -1 : 1;
    im->w->row_marks[r] = a * s >= 0 ? 1 : -1;
    im->rows.push_back(r);
  }
}

void clear_rows(Implications *im) {
  for (int r : im->rows) im->w->row_marks[r] = 0;
}

// Step 1: x's set packing rows at their extreme. A result to return at once, or 0.
int forcing_rows(Implications *im) {
  MipPresolveContext *ctx = im->ctx;
  for (int r : im->rows) {
    if (mippresl_row_deleted(ctx->lp, r)) continue;
    mippresl_refresh_row(ctx, r);
    if (!at_extreme(*ctx->lp, r)) continue;
    const int f = mipprobe_forcing_packing_row(ctx, im->counters, im->tol, r);
    if (f < 0 || f > 2) return f;
    if (f != 0) im->changed = 1;
    if (ctx->col_status[im->x] < 0) return 1;
  }
  return 0;
}

// The implication bit of y in a set packing row where x's literal sign is p and y's is q, and the
// bit of the other side that forces y to the same value.
std::pair<uint8_t, uint8_t> packing_bits(double p, double q) {
  if (p > 0)
    return q > 0 ? std::pair{kImplUpAtZero, kImplDownAtZero}
                 : std::pair{kImplUpAtOne, kImplDownAtOne};
  return q > 0 ? std::pair{kImplDownAtZero, kImplUpAtZero}
               : std::pair{kImplDownAtOne, kImplUpAtOne};
}

// Step 2: x's long set packing rows, when they are few and short in total. A result to return
// at once, or 0.
int long_rows(Implications *im) {
  MipPresolveContext *ctx = im->ctx;
  const BbLpData &lp = *ctx->lp;
  MipProbeWork *w = im->w;
  int count = 0, sum = 0;
  for (int r : im->rows)
    if (!mippresl_row_deleted(&lp, r) && packing_class(row_class(lp, r)) &&
        live_terms(lp, r) > kLongRow) {
      ++count;
      sum += live_terms(lp, r);
    }
  if (count == 0 || !(sum < 100 || (count < 10 && sum < 500))) return 0;
  const SparseMatrix *rw = lp.row_matrix;
  for (int r : im->rows) {
    if (mippresl_row_deleted(&lp, r) || !packing_class(row_class(lp, r)) ||
        live_terms(lp, r) <= kLongRow)
      continue;
    const double sign = packing_sign(lp, r);
    double a = 0;
    for (int p = rw->start[r]; p < rw->start[r + 1]; ++p)
      if (lmatrix_plain_index(rw->index[p]) == im->x) a = rw->value[p];
    if (a == 0) continue;
    for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
      if (!live_entry(ctx, rw, p)) continue;
      const int y = lmatrix_plain_index(rw->index[p]);
      if (y == im->x) continue;
      const auto [bit, opposite] = packing_bits(a * sign, rw->value[p] * sign);
      uint8_t &bits = w->implication_bits[y];
      if (bits & opposite) {
        const int v = (bit == kImplUpAtZero || bit == kImplDownAtZero) ? 0 : 1;
        if (!fix_column(ctx, im->counters, y, v, kTagBothSides)) return 3;
        im->changed = 1;
        if (ctx->col_status[im->x] < 0) return 1;
        break;  // the row lost a column: its entries are read afresh with the next row
      }
      if (bits == 0) w->implied_cols[w->implied_count++] = y;
      bits |= bit;
    }
  }
  return 0;
}

// Step 3: the listed columns that are no longer live leave the list.
void drop_dead(Implications *im) {
  MipProbeWork *w = im->w;
  int kept = 0;
  for (int q = 0; q < w->implied_count; ++q) {
    const int y = w->implied_cols[q];
    if (im->ctx->col_status[y] < 0)
      w->implication_bits[y] = 0;
    else
      w->implied_cols[kept++] = y;
  }
  w->implied_count = kept;
}

// The bits of y that a set packing row (or an aggregated row with a large coefficient) shared
// with x already expresses.
uint8_t explained_bits(const Implications &im, int y) {
  const BbLpData &lp = *im.ctx->lp;
  const SparseMatrix *cw = lp.col_matrix;
  uint8_t explained = 0;
  for (int e = cw->start[y]; e < cw->start[y + 1]; ++e) {
    const int r = lmatrix_plain_index(cw->index[e]);
    const double c = cw->value[e];
    const int mark = im.w->row_marks[r];
    if (c == 0 || mark == 0 || mippresl_row_deleted(&lp, r)) continue;
    const int cls = row_class(lp, r);
    double t = 1;
    if (cls == kRowOddBinaryForcing) {
      if (std::fabs(c) <= 1.5) continue;
      t = lp.row_sense[r] < 0 ? -1 : 1;
    } else if (packing_class(cls)) {
      t = packing_sign(lp, r);
    } else {
      continue;
    }
    const double cc = c * t;
    if (mark > 0) explained |= cc > 0 ? kImplUpAtZero : kImplUpAtOne;
    if (mark < 0) explained |= cc < 0 ? kImplDownAtOne : kImplDownAtZero;
  }
  return explained;
}

// Step 4: an edge for every implication no shared row expresses.
void add_edges(Implications *im) {
  ConflictGraph *g = im->ctx->graph;
  if (!g || im->x >= g->n) return;
  const int n = g->n, x = im->x;
  MipProbeWork *w = im->w;
  for (int q = 0; q < w->implied_count; ++q) {
    const int y = w->implied_cols[q];
    if (y >= n) continue;
    const uint8_t open = w->implication_bits[y] & ~explained_bits(*im, y);
    if (open & kImplUpAtZero) bnbgraph_add_edge(g, x, y, 1, 3 * n);
    if (open & kImplUpAtOne) bnbgraph_add_edge(g, x, n + y, 1, 3 * n);
    if (open & kImplDownAtZero) bnbgraph_add_edge(g, n + x, y, 1, 3 * n);
    if (open & kImplDownAtOne) bnbgraph_add_edge(g, n + x, n + y, 1, 3 * n);
  }
}

int run(Implications *im) {
  mark_rows(im);
  int r = forcing_rows(im);
  if (r == 0) r = long_rows(im);
  if (r == 0) {
    drop_dead(im);
    add_edges(im);
  }
  clear_rows(im);
  if (r != 0) return r;
  return im->changed;
}

}  // namespace

int mipprobe_forcing_packing_row(MipPresolveContext *ctx, PresolveCounters *counters,
                                 const MipPresolveTolerances &tol, int r) {
  BbLpData *lp = ctx->lp;
  if (mippresl_row_deleted(lp, r) || !packing_class(row_class(*lp, r))) return 0;
  const SparseMatrix *rw = lp->row_matrix;
  std::vector<std::pair<int, double>> cols;
  int nneg = 0, npos = 0;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
    if (!live_entry(ctx, rw, p)) continue;
    const int j = lmatrix_plain_index(rw->index[p]);
    if (mippresl_integer_index(ctx, j) < 0) return 0;
    cols.push_back({j, rw->value[p]});
    (rw->value[p] < 0 ? nneg : npos) += 1;
  }
  const int s = lp->row_sense[r];
  const double rhs = ctx->rhs[r];
  bool at_min = false, at_max = false;
  if (s >= 0 && tol.zero_tol >= nneg + rhs)
    at_min = true;
  else if (s <= 0 && tol.zero_tol >= npos - rhs)
    at_max = true;
  if (!at_min && !at_max) return 0;
  for (const auto &[j, a] : cols) {
    if (ctx->col_status[j] < 0) continue;
    const int k = mippresl_integer_index(ctx, j);
    const int v = (a > 0) == at_min ? ctx->ip->int_lower[k] : ctx->ip->int_upper[k];
    if (!fix_column(ctx, counters, j, v, kTagForcing)) return 3;
  }
  if (std::fabs(ctx->rhs[r]) > tol.feas_tol) return -1;
  mippresl_delete_row(r, ctx, counters, 0, 0, nullptr, nullptr, nullptr, 0);
  return 1;
}

int mipprobe_apply_implications(MipPresolveContext *ctx, PresolveCounters *counters,
                                const MipPresolveTolerances &tol, int x, MipProbeWork *work) {
  Implications im{ctx, counters, tol, x, work, {}};
  return run(&im);
}
