// Conflict edges from node probing (see probe_conflict_edges.h).
#include "mip/propagation/probe_conflict_edges.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mipdata/bblpdata_activity.h"
#include "model/solver_model.h"

namespace {

constexpr int kSpareEdges = 1000;
constexpr int kFewestBoundRows = 10;  // a column in fewer such rows gets no edges
constexpr double kUnitLimit = 1.5;
constexpr double kNoBound = 1e30;

int row_class_of(const BbLpData &lp, int r) {
  return lp.row_class.empty() ? 0 : static_cast<unsigned char>(lp.row_class[r]);
}

// The literal of column j at value v.
int literal_of(int n, int j, int v) {
  return v ? j : n + j;
}

int column_of_literal(int n, int lit) {
  return lit < n ? lit : lit - n;
}

// Whether an integer bound equals a global double bound (both infinite, or the same value).
bool same_lower(int b, double g) {
  return b <= kIntLowerInfinite ? g <= -kActivityInfinity : static_cast<double>(b) == g;
}

bool same_upper(int b, double g) {
  return b >= kIntUpperInfinite ? g >= kActivityInfinity : static_cast<double>(b) == g;
}

bool same_bound(double a, double b) {
  return a == b ||
         (std::fabs(a) >= kActivityInfinity && std::fabs(b) >= kActivityInfinity && a * b > 0);
}

// The mark of an entry with coefficient c in row r (class cls, sense s), 0 for none.
int probe_row_mark(int cls, int s, double c) {
  const double f = s == kSenseGreater ? -1 : 1;
  const bool big = std::fabs(c) > kUnitLimit;
  switch (cls) {
    case kRowSetPacking:
      return c * f > 0 ? 1 : -1;
    case kRowSetPackingReversed:
      return -c > 0 ? 1 : -1;
    case kRowOddBinaryForcing:
    case kRowOddBinaryForcingReversed:
      if (big) return c * f > 0 ? 1 : -1;
      return c * f > 0 ? 2 : -2;
    case kRowOddBinary:
      return big ? (c * f > 0 ? 1 : -1) : 0;
    default:
      return 0;
  }
}

// Whether row mark m explains that p at v fixed a column with coefficient c in the row.
bool mark_explains(int m, int v, double c) {
  if (m == 1) return v == 1;
  if (m == -1) return v == 0;
  if (m == 2) return v == 1 && std::fabs(c) > kUnitLimit;
  if (m == -2) return v == 0 && std::fabs(c) > kUnitLimit;
  return false;
}

bool explained_by_marked_row(const MipBnbContext *ctx, int b, int v, const int *row_marks) {
  const BbColumnEntries e = bblpdata_column_entries(&ctx->lpdata, b);
  for (int k = 0; k < e.count; ++k)
    if (mark_explains(row_marks[lmatrix_plain_index(e.rows[k])], v, e.values[k])) return true;
  return false;
}

void set_marks(const MipBnbContext *ctx, int *row_marks, int *col_marks, const int *adjacent,
               int count, int p, bool clear) {
  const int n = ctx->lpdata.col_count;
  for (int k = 0; k < count; ++k) col_marks[column_of_literal(n, adjacent[k])] = clear ? 0 : 1;
  const BbLpData &lp = ctx->lpdata;
  const BbColumnEntries e = bblpdata_column_entries(&lp, p);
  for (int k = 0; k < e.count; ++k) {
    const int r = lmatrix_plain_index(e.rows[k]);
    row_marks[r] = clear ? 0 : probe_row_mark(row_class_of(lp, r), lp.row_sense[r], e.values[k]);
  }
}

// The continuous columns of the working model, its right-hand sides and row types hold their
// global values, and no node change altered a row.
bool model_rows_and_continuous_bounds_global(const MipBnbContext *ctx) {
  const SolverModel *m = ctx->model;
  if (ctx->node.node_local_rows) return false;
  for (int j = 0; j < ctx->lpdata.col_count; ++j)
    if (bnb_int_index(ctx, j) < 0 && (!same_bound(m->lower[j], ctx->node.col_lower[j]) ||
                                      !same_bound(m->upper[j], ctx->node.col_upper[j])))
      return false;
  const int rows = std::min<int>(ctx->lpdata.row_count, static_cast<int>(ctx->node.row_rhs.size()));
  for (int i = 0; i < rows; ++i)
    if (m->rhs[i] != ctx->node.row_rhs[i]) return false;
  return true;
}

// ---- variable-bound edges -------------------------------------------------------------------

// Column marks of the edge step: 0 free, kMarkAtZero / kMarkAtOne the state of y2 that keeps x
// above the threshold, kMarkAdjacent found adjacent already, -(y1 + 2) joined to y1.
constexpr int kMarkAtZero = 1;
constexpr int kMarkAtOne = 2;
constexpr int kMarkAdjacent = -1;

struct VubColumnRanges {
  MipBnbContext *ctx;
  const VubEdgeBuffers &buf;
  int listed_count = 0;

  double *range(int y, int state) const {
    const int q = bnb_int_index(ctx, y);
    return (state ? buf.range_at_1 : buf.range_at_0) + 2 * q;
  }
  double larger_lower(int y) const { return std::max(range(y, 0)[0], range(y, 1)[0]); }
  double smaller_upper(int y) const { return std::min(range(y, 0)[1], range(y, 1)[1]); }
};

bool is_vub_class(int cls) {
  return cls == kRowBinarySwitch || cls == kRowVariableBound || cls == kRowBinarySwitchTight ||
         cls == kRowBinarySwitchWeak;
}

int count_bound_rows(const MipBnbContext *ctx, int x) {
  const BbColumnEntries e = bblpdata_column_entries(&ctx->lpdata, x);
  int count = 0;
  for (int k = 0; k < e.count; ++k)
    if (is_vub_class(row_class_of(ctx->lpdata, lmatrix_plain_index(e.rows[k])))) ++count;
  return count;
}

// Row a x + b y <= q (oriented) read as a bound on x for one state of y, intersected into the
// ranges.
void read_oriented_row(VubColumnRanges *ranges, int x, int y, double a, double b, double q) {
  const MipBnbContext *ctx = ranges->ctx;
  if (a == 0) return;
  const int state = b >= 0 ? 1 : 0;
  const double v = state ? (q - b) / a : q / a;
  double *r = ranges->range(y, state);
  if (a < 0 && v > ctx->node.col_lower[x]) r[0] = std::max(r[0], v);
  if (a > 0 && v < ctx->node.col_upper[x]) r[1] = std::min(r[1], v);
}

// The other column of two-column row r of x when it is a free binary integer column, else -1;
// *a and *b receive the coefficients of x and of it.
int row_binary_partner(const MipBnbContext *ctx, int r, int x, double *a, double *b) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  if (!rows || rows->start[r + 1] - rows->start[r] != 2) return -1;
  int y = -1;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int c = lmatrix_plain_index(rows->index[e]);
    if (c == x)
      *a = rows->value[e];
    else
      y = c, *b = rows->value[e];
  }
  if (y < 0 || bnb_int_index(ctx, y) < 0) return -1;
  return ctx->node.col_lower[y] == 0 && ctx->node.col_upper[y] == 1 ? y : -1;
}

void list_binary_ranges(VubColumnRanges *ranges, int x) {
  MipBnbContext *ctx = ranges->ctx;
  const BbLpData &lp = ctx->lpdata;
  const BbColumnEntries e = bblpdata_column_entries(&lp, x);
  for (int k = 0; k < e.count; ++k) {
    const int r = lmatrix_plain_index(e.rows[k]);
    const int s = lp.row_sense[r];
    if (row_class_of(lp, r) != kRowVariableBound || s == kSenseFree) continue;
    double a = 0, b = 0;
    const int y = row_binary_partner(ctx, r, x, &a, &b);
    if (y < 0) continue;
    if (!ctx->work.col_mark[y]) {
      ctx->work.col_mark[y] = 1;
      ranges->buf.listed[ranges->listed_count++] = y;
      for (int state = 0; state < 2; ++state) {
        double *rg = ranges->range(y, state);
        rg[0] = -kNoBound, rg[1] = kNoBound;
      }
    }
    const double q = ctx->node.row_rhs[r];
    if (s == kSenseEqual || s == kSenseLess) read_oriented_row(ranges, x, y, a, b, q);
    if (s == kSenseEqual || s == kSenseGreater) read_oriented_row(ranges, x, y, -a, -b, -q);
  }
}

void clear_listed_marks(MipBnbContext *ctx, const VubColumnRanges &ranges) {
  for (int k = 0; k < ranges.listed_count; ++k) ctx->work.col_mark[ranges.buf.listed[k]] = 0;
}

bool record_less(const VubEdgeRecord &a, const VubEdgeRecord &b) {
  return a.value < b.value || (a.value == b.value && a.column < b.column);
}

// The walk over the high list for one low binary y1 (one entry of the low list).
struct VubEdgeStep {
  MipBnbContext *ctx;
  ConflictGraph *g;
  const VubColumnRanges &ranges;
  const VubEdgeRecord *high;
  int high_count;
  double e;

  int &mark(int y) const { return ctx->work.col_mark[y]; }

  // Marks y2 as a partner of y1 when it qualifies; false when it gives y1 up.
  bool take(int y2, double up1, double t) const {
    if (ranges.smaller_upper(y2) < up1) return false;
    mark(y2) = ranges.range(y2, 0)[0] > t ? kMarkAtZero : kMarkAtOne;
    return true;
  }

  // The entries of the high list walked for y1 (from the largest down while above t), marked
  // where they qualify; -1 when y1 is given up, else the number walked.
  int walk(int y1, double up1, double t) const {
    int walked = 0;
    for (int k = high_count - 1; k >= 0; --k) {
      const int y2 = high[k].column;
      if (ranges.larger_lower(y2) <= t) break;
      ++walked;
      if (y2 == y1 || mark(y2) != 0) continue;
      if (!take(y2, up1, t)) return walked == 1 ? -2 : -1;
    }
    // Partners joined to an earlier y1' that has itself no mark are candidates again.
    for (int k = high_count - walked; k < high_count; ++k) {
      const int y2 = high[k].column;
      const int m = mark(y2);
      if (y2 == y1 || m >= kMarkAdjacent) continue;
      if (mark(-m - 2) != 0) continue;
      if (!take(y2, up1, t)) return -1;
    }
    return walked;
  }

  void unmark_walked(int walked) const {
    for (int k = high_count - walked; k < high_count; ++k)
      if (mark(high[k].column) > 0) mark(high[k].column) = 0;
  }

  bool adjacent(int a, int b) const {
    int first = -1;
    const int *next = nullptr, *target = nullptr;
    bnbgraph_adjacency(g, a, &first, &next, &target);
    for (int s = first; s >= 0; s = next[s])
      if (target[s] == b) return true;
    return false;
  }

  // Edges between y1's low literal and the marked literals of the walked entries.
  int join(int y1, int walked) const {
    const int n = g->n;
    const int l1 = ranges.range(y1, 0)[1] < ranges.range(y1, 1)[1] ? n + y1 : y1;
    int added = 0;
    for (int k = high_count - walked; k < high_count; ++k) {
      const int y2 = high[k].column;
      const int m = mark(y2);
      if (m <= 0) continue;
      const int l2 = m == kMarkAtOne ? y2 : n + y2;
      if (y2 >= n || adjacent(l1, l2)) {
        mark(y2) = kMarkAdjacent;
        continue;
      }
      if (bnbgraph_add_edge(g, l1, l2, 0, 0) == 1) ++added;
      mark(y2) = -(y1 + 2);
    }
    return added;
  }

  int run(const VubEdgeRecord *low, int low_count) const {
    int added = 0;
    for (int k = low_count - 1; k >= 0; --k) {
      const int y1 = low[k].column;
      // Columns added after the graph was made have no literals in it.
      if (y1 >= g->n) continue;
      const double up1 = ranges.smaller_upper(y1);
      const double t = up1 + (std::fabs(up1) + 1) * e;
      const int walked = walk(y1, up1, t);
      if (walked == -2) continue;
      if (walked < 0) {
        unmark_walked(high_count);
        continue;
      }
      added += join(y1, walked);
    }
    return added;
  }
};

}  // namespace

ConflictGraph *bandb_probe_graph(const MipBnbContext *ctx, ConflictGraph **graph) {
  if (!*graph) {
    const int n = ctx->lpdata.col_count;
    *graph = bnbgraph_create(n, n + kSpareEdges);
  }
  return *graph;
}

bool bandb_probe_start_is_global(const MipBnbContext *ctx, const int *start_lower,
                                 const int *start_upper) {
  const BbIpData &ip = ctx->ipdata;
  for (int q = 0; q < ip.int_col_count; ++q) {
    const int j = ip.int_col_list[q];
    if (!same_lower(start_lower[q], ctx->node.col_lower[j]) ||
        !same_upper(start_upper[q], ctx->node.col_upper[j]))
      return false;
  }
  return model_rows_and_continuous_bounds_global(ctx);
}

void bandb_mark_probe_rows(const MipBnbContext *ctx, int *row_marks, int *col_marks,
                           const int *adjacent, int count, int p) {
  set_marks(ctx, row_marks, col_marks, adjacent, count, p, false);
}

void bandb_clear_probe_marks(const MipBnbContext *ctx, int *row_marks, int *col_marks,
                             const int *adjacent, int count, int p) {
  set_marks(ctx, row_marks, col_marks, adjacent, count, p, true);
}

int bandb_record_probe_implications(MipBnbContext *ctx, ConflictGraph **graph, int p,
                                    const int *col_marks, const int *row_marks,
                                    const int *start_lower, const int *start_upper) {
  if (!bandb_probe_start_is_global(ctx, start_lower, start_upper)) return 0;
  // The graph is made at the first edge. Columns added after it was made have no literals in it.
  ConflictGraph *g = *graph;
  const BbIpData &ip = ctx->ipdata;
  const int n = g ? g->n : ctx->lpdata.col_count;
  if (p >= n) return 0;
  const int v = ip.int_lower[bnb_int_index(ctx, p)];
  int added = 0;
  for (int q = 0; q < ip.int_col_count; ++q) {
    const int b = ip.int_col_list[q];
    if (b == p || b >= n || col_marks[b] != 0) continue;
    if (ctx->node.col_lower[b] != 0 || ctx->node.col_upper[b] != 1) continue;
    if (ip.int_lower[q] != ip.int_upper[q]) continue;
    if (explained_by_marked_row(ctx, b, v, row_marks)) continue;
    const int e = ip.int_lower[q];
    if (!g && !(g = bandb_probe_graph(ctx, graph))) return added;
    if (bnbgraph_add_edge(g, literal_of(n, p, v), literal_of(n, b, 1 - e), 0, 0) == 1) ++added;
  }
  return added;
}

int bandb_pack_row_sides(const MipBnbContext *ctx, int j, const int *row_marks) {
  if (!row_marks) return 0;
  const std::vector<int> &pack = ctx->branch.col_pack_row;
  if (!pack.empty() && pack[j] == 0) return 0;
  const BbLpData &lp = ctx->lpdata;
  const BbColumnEntries e = bblpdata_column_entries(&lp, j);
  int sides = 0;
  for (int k = 0; k < e.count; ++k) {
    const int r = lmatrix_plain_index(e.rows[k]);
    if (!row_marks[r] || lp.row_sense[r] < kSenseGreater) continue;
    const int cls = row_class_of(lp, r);
    const double c = e.values[k];
    if (cls == kRowSetPackingReversed)
      sides |= -c > 0 ? 4 : 2;
    else if (cls == kRowSetPacking)
      sides |= c > 0 ? 4 : 2;
  }
  return sides;
}

int bandb_vub_conflict_edges(MipBnbContext *ctx, ConflictGraph **graph, int x,
                             const VubEdgeBuffers &buf) {
  if (static_cast<int>(ctx->work.col_mark.size()) < ctx->lpdata.col_count) return 0;
  // A node change that altered a row's coefficients makes its bounds the node's.
  if (ctx->node.node_local_rows) return 0;
  ConflictGraph *g = bandb_probe_graph(ctx, graph);
  if (!g || count_bound_rows(ctx, x) < kFewestBoundRows) return 0;
  const double e = std::max(1e-5, ctx->settings.feas_tol);
  VubColumnRanges ranges{ctx, buf};
  list_binary_ranges(&ranges, x);
  double c = -kNoBound, d = kNoBound;
  for (int k = 0; k < ranges.listed_count; ++k) {
    c = std::max(c, ranges.larger_lower(buf.listed[k]));
    d = std::min(d, ranges.smaller_upper(buf.listed[k]));
  }
  clear_listed_marks(ctx, ranges);
  if (!(d < c - (std::fabs(c) + 1) * e) || buf.record_capacity < 2 * ranges.listed_count) return 0;
  VubEdgeRecord *high = buf.records, *low = buf.records + ranges.listed_count;
  int high_count = 0, low_count = 0;
  for (int k = 0; k < ranges.listed_count; ++k) {
    const int y = buf.listed[k];
    const double lo = ranges.larger_lower(y), up = ranges.smaller_upper(y);
    if (lo > d + e) high[high_count++] = {y, static_cast<float>(lo)};
    if (up < c - e) low[low_count++] = {y, static_cast<float>(up)};
  }
  std::sort(high, high + high_count, record_less);
  std::sort(low, low + low_count, record_less);
  const VubEdgeStep step{ctx, g, ranges, high, high_count, e};
  const int added = step.run(low, low_count);
  for (int k = 0; k < ranges.listed_count; ++k) ctx->work.col_mark[buf.listed[k]] = 0;
  return added;
}
