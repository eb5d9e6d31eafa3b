// Small read and write helpers that the row reductions of the MIP presolve (doubleton equations,
// binary pair rows, row processing, implied integers) share: how a column's integer side is
// found, how its bounds are read as the activity sums count them, and how a bound is moved with
// the sums following it.
#ifndef PRESOLVE_MIP_REDUCTION_SUPPORT_H
#define PRESOLVE_MIP_REDUCTION_SUPPORT_H

#include <algorithm>

#include "core/sparse_matrix.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/mip_presolve_context.h"

// The integer index of column j, or -1 for a continuous column.
inline int mippresl_integer_index(const MipPresolveContext *ctx, int j) {
  const BbIpData *ip = ctx->ip;
  return ip && j < static_cast<int>(ip->int_map.size()) ? ip->int_map[j] : -1;
}

// Column j's bounds as the activity sums count them (an integer column by its integer bounds).
inline BbColumnBounds mippresl_column_bounds(const MipPresolveContext *ctx, int j) {
  const BbIpData *ip = ctx->ip;
  return bblpdata_column_bounds(j, ctx->lower, ctx->upper, ip ? ip->int_map.data() : nullptr,
                                ip ? ip->int_lower.data() : nullptr,
                                ip ? ip->int_upper.data() : nullptr);
}

// Column j's bounds as they hold: those of mippresl_column_bounds, but for an integer column a
// double bound beyond the int range where the int bounds count it as infinite. The row sums
// follow the int bounds; a test of a value against the column's bounds must take these: x = -1e11
// against the int lower bound of x in [-1e12, -1] was read as below -2147483648, and the model
// was called infeasible.
inline BbColumnBounds mippresl_held_bounds(const MipPresolveContext *ctx, int j) {
  BbColumnBounds b = mippresl_column_bounds(ctx, j);
  if (!b.lo_finite) b.lo = ctx->lower[j], b.lo_finite = b.lo > -kActivityInfinity;
  if (!b.up_finite) b.up = ctx->upper[j], b.up_finite = b.up < kActivityInfinity;
  return b;
}

inline bool mippresl_row_deleted(const BbLpData *lp, int i) {
  return (lp->row_flags[i] & kRowIgnored) != 0;
}

inline bool mippresl_row_excluded(const BbLpData *lp, int i) {
  return (lp->row_flags[i] & kRowNonlinear) != 0;
}

inline bool mippresl_column_nonlinear(const BbLpData *lp, int j) {
  return j < static_cast<int>(lp->col_flags.size()) && (lp->col_flags[j] & kColNonlinear);
}

// An integer column whose integer bounds are exactly 0 and 1.
inline bool mippresl_unit_binary(const MipPresolveContext *ctx, int j) {
  const int k = mippresl_integer_index(ctx, j);
  return k >= 0 && ctx->ip->int_lower[k] == 0 && ctx->ip->int_upper[k] == 1;
}

// Recomputes row i's sums when they are flagged stale.
inline void mippresl_refresh_row(MipPresolveContext *ctx, int i) {
  BbLpData *lp = ctx->lp;
  if (!(lp->row_flags[i] & kRowStale)) return;
  const BbIpData *ip = ctx->ip;
  bblpdata_recompute_row(lp, ctx->rhs, ctx->lower, ctx->upper, ip ? ip->int_map.data() : nullptr,
                         ip ? ip->int_lower.data() : nullptr, ip ? ip->int_upper.data() : nullptr,
                         i, ctx->col_status);
}

// Moves the lower (upper) bound of continuous column j to v, the sums following.
inline void mippresl_set_lower(MipPresolveContext *ctx, int j, double v) {
  bblpdata_lower_bound_changed(ctx->lp, j, ctx->lower[j], v);
  ctx->lower[j] = v;
}
inline void mippresl_set_upper(MipPresolveContext *ctx, int j, double v) {
  bblpdata_upper_bound_changed(ctx->lp, j, ctx->upper[j], v);
  ctx->upper[j] = v;
}

// Moves the integer lower (upper) bound of integer column j (integer index k) to v, with its
// double bound and the sums. A double lower bound above the int range (an upper one below it)
// stays: the int bounds hold it as infinite, so a bound that a pass derives from them is looser,
// and x in [1e10, 3e10] came out of a row bound x >= 5 as x in [5, 3e10].
inline void mippresl_set_int_lower(MipPresolveContext *ctx, int j, int k, int v) {
  bblpdata_int_lower_changed(ctx->lp, j, ctx->ip->int_lower[k], v);
  ctx->ip->int_lower[k] = v;
  if (bbipdata_int_holds(ctx->lower[j]) || ctx->lower[j] < v) ctx->lower[j] = v;
}
inline void mippresl_set_int_upper(MipPresolveContext *ctx, int j, int k, int v) {
  bblpdata_int_upper_changed(ctx->lp, j, ctx->ip->int_upper[k], v);
  ctx->ip->int_upper[k] = v;
  if (bbipdata_int_holds(ctx->upper[j]) || ctx->upper[j] > v) ctx->upper[j] = v;
}

// Moves integer column j's lower (upper) bound up (down) to the whole value v: by the int bounds
// when they can take it, else by its double bound alone, which the int bounds count as infinite.
inline void mippresl_raise_whole_lower(MipPresolveContext *ctx, int j, int k, double v) {
  if (!bbipdata_int_holds(v)) {
    ctx->lower[j] = std::max(ctx->lower[j], v);
  } else if (v > ctx->ip->int_lower[k]) {
    mippresl_set_int_lower(ctx, j, k, static_cast<int>(v));
  }
}
inline void mippresl_lower_whole_upper(MipPresolveContext *ctx, int j, int k, double v) {
  if (!bbipdata_int_holds(v)) {
    ctx->upper[j] = std::min(ctx->upper[j], v);
  } else if (v < ctx->ip->int_upper[k]) {
    mippresl_set_int_upper(ctx, j, k, static_cast<int>(v));
  }
}

// Writes column j's bounds into the caller's outputs, when it gave them.
inline void mippresl_write_bounds(const MipPresolveContext *ctx, int j, double *lower_out,
                                  double *upper_out) {
  if (lower_out) lower_out[j] = ctx->lower[j];
  if (upper_out) upper_out[j] = ctx->upper[j];
}

// Moves the entries of [begin, end) of one vector of `m` that `keep` accepts to the front in
// order and clears the rest; returns the position after the kept ones.
template <typename Keep>
int mippresl_compact_vector(SparseMatrix *m, int begin, int end, Keep keep) {
  int t = begin;
  for (int p = begin; p < end; ++p) {
    if (!keep(p)) continue;
    m->index[t] = m->index[p];
    m->value[t++] = m->value[p];
  }
  for (int p = t; p < end; ++p) {
    m->index[p] = 0;
    m->value[p] = 0.0;
  }
  return t;
}

// Writes (index, value) into the compacted vector [begin, used) before the first entry of a
// larger index, moving the rest one place on; the vector has a free slot at `used`.
inline void mippresl_insert_sorted(SparseMatrix *m, int begin, int used, int index, double value) {
  int p = begin;
  while (p < used && lmatrix_plain_index(m->index[p]) < index) ++p;
  for (int q = used; q > p; --q) {
    m->index[q] = m->index[q - 1];
    m->value[q] = m->value[q - 1];
  }
  m->index[p] = index;
  m->value[p] = value;
}

// Calls `f(data, size, stride)` for every array the presolve keeps by integer position (the
// integer list, its bounds, minimum levels, costs, statistics and row pairs; `size` in elements,
// `stride` elements per position), so that a change of the positions reaches all of them.
template <typename F>
void mippresl_for_each_integer_array(MipPresolveContext *ctx, F f) {
  BbIpData &ip = *ctx->ip;
  const auto visit = [&f](auto &values, int stride) { f(values.data(), values.size(), stride); };
  visit(ip.int_col_list, 1);
  visit(ip.int_lower, 1);
  visit(ip.int_upper, 1);
  visit(ip.int_min_level, 1);
  visit(ip.int_obj_cost, 1);
  visit(ip.int_obj_cost_copy, 1);
  for (auto &a : ip.int_pair_stats) visit(a, 2);
  for (auto &a : ip.int_stats) visit(a, 1);
  visit(ip.int_stat_flags, 1);
  f(ctx->int_row_pairs, ip.int_col_list.size() * 2, 2);
}

#endif
