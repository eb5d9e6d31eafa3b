// The implication closure of node preprocessing (see probe_closure.h).
#include "mip/propagation/probe_closure.h"

#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/nodes/node_changes.h"
#include "mip/propagation/node_propagation_data.h"
#include "mipdata/bblpdata_activity.h"

namespace {

// A row with any one of these flags gets no clique side, whatever its class.
constexpr int kSkippedRowFlags = kRowIgnored | kRowNonlinear | kRowDroppedAtNode;

// Rows whose members the classification found to be binaries only: the rows worth a look.
bool binary_row_class(int cls) {
  // Only a filter: the class picks the candidates, and is_clique_side decides from coefficients
  // and bounds.
  switch (cls) {
    case kRowUnitBinary:
    case kRowBinaryKnapsack:
    case kRowSetPacking:
    case kRowSetCovering:
    case kRowImplication:
    case kRowSetPackingReversed:
    case kRowSetCoveringReversed:
      return true;
    default:
      return false;
  }
}

// Reads the current integer bounds, so the answer for a column changes once a walk fixes it. The
// walks therefore test member_stamp, which keeps the state at build time.
bool free_binary(const MipBnbContext *ctx, int j) {
  const int p = bnb_int_index(ctx, j);
  return p >= 0 && ctx->ipdata.int_lower[p] == 0 && ctx->ipdata.int_upper[p] == 1;
}

// Whether row i read as o * (row) <= o * rhs (o = 1 for "<=", -1 for ">=") leaves room for at
// most one of its free binaries at its on value: its minimal activity plus the two smallest
// steps of its free binaries exceeds the right-hand side by more than the tolerance.
bool is_clique_side(const MipBnbContext *ctx, int i, int o, const double *lower,
                    const double *upper) {
  // On x - y <= 0 the least activity is -1 and both steps are 1, so 1 > 0 makes a clique. On 3x +
  // 2y + 2z <= 4 the two smallest steps give 4, not above 4, so y and z may both be on and the
  // side is refused.
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const BbIpData &ip = ctx->ipdata;
  double least = 0, step1 = INFINITY, step2 = INFINITY;
  int binaries = 0;
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int j = rows->index[e];
    if (j < 0) return false;
    const double a = o * rows->value[e];
    if (a == 0) continue;
    if (free_binary(ctx, j)) {
      const double step = std::fabs(a);
      if (step < step1)
        step2 = step1, step1 = step;
      else if (step < step2)
        step2 = step;
      ++binaries;
      // A negative coefficient is at its least with the binary at 1, so its step is the move down
      // to 0.
      if (a < 0) least += a;
      continue;
    }
    // Everything but a free binary, fixed binaries included, enters as a constant at its cheapest
    // bound.
    const BbColumnBounds b = bblpdata_column_bounds(j, lower, upper, ip.int_map.data(),
                                                    ip.int_lower.data(), ip.int_upper.data());
    // Without that bound the side has no finite least activity to measure room from.
    if (a > 0 ? !b.lo_finite : !b.up_finite) return false;
    least += a * (a > 0 ? b.lo : b.up);
  }
  // With a single free binary step2 is still infinite and the test below would hold for any
  // right-hand side.
  if (binaries < 2) return false;
  const double rhs = o * ctx->node.row_rhs[i];
  return least + step1 + step2 > rhs + ctx->settings.feas_tol * (1 + std::fabs(rhs));
}

// For x + y = 1 both sides are cliques: "<=" forbids both at 1, and ">=", read as -x - y <= -1,
// forbids both at 0 (-2 + 1 + 1 = 0 > -1).
unsigned char row_sides(const MipBnbContext *ctx, int i) {
  const BbLpData &lp = ctx->lpdata;
  if (lp.row_flags[i] & kRowTight) return kCliqueSideLess | kCliqueSideGreater;
  switch (lp.row_sense[i]) {
    case kSenseLess:
      return kCliqueSideLess;
    case kSenseGreater:
      return kCliqueSideGreater;
    case kSenseEqual:
      return kCliqueSideLess | kCliqueSideGreater;
    default:
      return 0;
  }
}

// The orientation of the clique side `bit`: 1 for "<=", -1 for ">=".
int orientation(unsigned char bit) {
  return bit == kCliqueSideLess ? 1 : -1;
}

// Whether the member with coefficient a (in the row as written) is on at value v on side o.
bool is_on(double a, int o, int v) {
  // With a = -1 the member is on at 0 for o = 1 and on at 1 for o = -1; a zero coefficient is
  // never on.
  return a != 0 && (o * a > 0) == (v == 1);
}

}  // namespace

void bandb_set_int_bounds(MipBnbContext *ctx, int p, int lo, int up) {
  BbIpData &ip = ctx->ipdata;
  const int j = ip.int_col_list[p];
  // The activity update takes the old and the new value, so it must run before the array entry is
  // overwritten.
  bblpdata_int_lower_changed(&ctx->lpdata, j, ip.int_lower[p], lo);
  ip.int_lower[p] = lo;
  bblpdata_int_upper_changed(&ctx->lpdata, j, ip.int_upper[p], up);
  ip.int_upper[p] = up;
}

int bandb_size_set_row_graph(const MipBnbContext *ctx, SetRowGraph *g) {
  if (bandb_assign_zeroed(&g->sides, ctx->lpdata.row_count) ||
      bandb_assign_zeroed(&g->member_stamp, ctx->lpdata.col_count))
    return 2001;
  // The first build raises this to 1, so the zeroed member stamps then match no column.
  g->stamp = 0;
  return 0;
}

int bandb_build_set_row_graph(const MipBnbContext *ctx, const double *lower, const double *upper,
                              SetRowGraph *g) {
  const BbLpData &lp = ctx->lpdata;
  // A new stamp drops the members of the previous build without clearing the array.
  ++g->stamp;
  for (int j = 0; j < lp.col_count; ++j)
    if (free_binary(ctx, j)) g->member_stamp[j] = g->stamp;
  g->clique_sides = 0;
  for (int i = 0; i < lp.row_count; ++i) {
    // Cleared before the tests, so a row skipped now keeps no bits from an earlier build.
    g->sides[i] = 0;
    if (!binary_row_class(static_cast<unsigned char>(lp.row_class[i])) ||
        (lp.row_flags[i] & kSkippedRowFlags))
      continue;
    const unsigned char sides = row_sides(ctx, i);
    for (const unsigned char bit : {kCliqueSideLess, kCliqueSideGreater})
      if ((sides & bit) && is_clique_side(ctx, i, orientation(bit), lower, upper)) {
        g->sides[i] |= bit;
        // Counts sides, not rows: an equation can add two.
        ++g->clique_sides;
      }
  }
  return g->clique_sides;
}

int bandb_collect_implications(MipBnbContext *ctx, const SetRowGraph &g, int column, int *list,
                               int *count) {
  *count = 0;
  const int p0 = bnb_int_index(ctx, column);
  BbIpData &ip = ctx->ipdata;
  if (p0 < 0 || ip.int_lower[p0] != ip.int_upper[p0]) return 0;
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const int m = ctx->lpdata.row_count;
  // The list doubles as a breadth-first queue. A column is appended only when its bounds change
  // from free to fixed, so it enters once and room for every column is enough.
  int tail = 0;
  list[tail++] = column;
  for (int head = 0; head < tail; ++head) {
    const int c = list[head];
    // Can fail only for the starting column, since the walk appends stamped members alone.
    if (g.member_stamp[c] != g.stamp) continue;
    const int v = ip.int_lower[bnb_int_index(ctx, c)];
    for (int e = cols->start[c]; e < cols->start[c + 1]; ++e) {
      const int i = cols->index[e];
      if (i < 0 || i >= m) continue;
      for (const unsigned char bit : {kCliqueSideLess, kCliqueSideGreater}) {
        const int o = orientation(bit);
        // With x at 1 in x + y + z <= 1, y and z go to 0. In w - y <= 0 that turns y on, so w goes
        // to 0 in turn.
        if (!(g.sides[i] & bit) || !is_on(cols->value[e], o, v)) continue;
        for (int f = rows->start[i]; f < rows->start[i + 1]; ++f) {
          const int k = rows->index[f];
          if (k < 0 || k == c || rows->value[f] == 0 || g.member_stamp[k] != g.stamp) continue;
          const int pk = bnb_int_index(ctx, k);
          const int off = o * rows->value[f] > 0 ? 0 : 1;
          if (ip.int_lower[pk] == ip.int_upper[pk]) {
            // A member already at its off value agrees with the clique; at the other value two
            // members are on at once, which is reported through *count, not the return value.
            if (ip.int_lower[pk] == off) continue;
            *count = -1;
            return 0;
          }
          // The bounds must be fixed before k's turn in the queue, because its value is read back
          // from int_lower.
          bandb_set_int_bounds(ctx, pk, off, off);
          list[tail++] = k;
          ++*count;
        }
      }
    }
  }
  return 0;
}

// Looks one step only and reads no current bounds: the column need not be fixed, and the marked
// member's own value plays no part.
bool bandb_literal_meets_marked(const MipBnbContext *ctx, const SetRowGraph &g, int column,
                                int value, const int *marks) {
  if (g.member_stamp[column] != g.stamp) return false;
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const int m = ctx->lpdata.row_count;
  for (int e = cols->start[column]; e < cols->start[column + 1]; ++e) {
    const int i = cols->index[e];
    if (i < 0 || i >= m) continue;
    for (const unsigned char bit : {kCliqueSideLess, kCliqueSideGreater}) {
      if (!(g.sides[i] & bit) || !is_on(cols->value[e], orientation(bit), value)) continue;
      for (int f = rows->start[i]; f < rows->start[i + 1]; ++f) {
        const int k = rows->index[f];
        if (k >= 0 && k != column && rows->value[f] != 0 && g.member_stamp[k] == g.stamp &&
            marks[k] != 0)
          return true;
      }
    }
  }
  return false;
}
