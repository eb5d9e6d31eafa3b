// Parallel switched columns merged into one with a counting switch.
#include "mippresolve/mip_switched_parallel_columns.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_merged_columns.h"
#include "mippresolve/mip_postsolve.h"
#include "mippresolve/mip_records.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"

namespace {

// The relative tolerance of coefficients, costs and bounds that must agree.
constexpr double kAgreeTol = 1e-9;

bool agree(double a, double b) {
  return std::fabs(a - b) <= kAgreeTol * (1 + std::fabs(a));
}

bool live_entry(const MipPresolveContext *ctx, const SparseMatrix *m, int p) {
  return m->value[p] != 0.0 && ctx->col_status[m->index[p]] >= 0;
}

// The switch row of a binary y and what it says of its column.
struct Switch {
  int row = -1;
  int binary = -1;
  int column = -1;
  bool complemented = false;  // x <= U (1 - y)
  double bound = 0;           // U
};

// The switch row of binary y, when y has one.
bool read_switch(const MipPresolveContext *ctx, double eps, int y, Switch *s) {
  const BbLpData *lp = ctx->lp;
  if (ctx->col_status[y] != 1 || !mippresl_unit_binary(ctx, y) || mippresl_column_nonlinear(lp, y))
    return false;
  const SparseMatrix *cw = lp->col_matrix;
  int row = -1;
  for (int p = cw->start[y]; p < cw->start[y + 1]; ++p)
    if (cw->value[p] != 0.0 && !mippresl_row_deleted(lp, cw->index[p])) row = cw->index[p];
  if (row < 0 || mippresl_row_excluded(lp, row)) return false;
  const int sigma = lp->row_sense[row];
  if (sigma != kSenseLess && sigma != kSenseGreater) return false;
  const SparseMatrix *rw = lp->row_matrix;
  int x = -1, entries = 0;
  double b = 0, c = 0;
  for (int p = rw->start[row]; p < rw->start[row + 1]; ++p) {
    if (!live_entry(ctx, rw, p)) continue;
    ++entries;
    if (rw->index[p] == y) {
      b = sigma * rw->value[p];
    } else {
      x = rw->index[p];
      c = sigma * rw->value[p];
    }
  }
  if (entries != 2 || x < 0 || c <= 0 || mippresl_integer_index(ctx, x) >= 0 ||
      mippresl_column_nonlinear(lp, x))
    return false;
  const double r = sigma * ctx->rhs[row];
  if (b < 0 && std::fabs(r) < eps) {
    *s = {row, y, x, false, -b / c};
    return true;
  }
  if (b > 0 && std::fabs(r - b) < eps * (1 + b)) {
    *s = {row, y, x, true, b / c};
    return true;
  }
  return false;
}

// A column with one switch row and its other live entries (rows ascending).
struct Member {
  int column;
  Switch sw;
  std::vector<int> rows;
  std::vector<double> values;
};

bool read_member(const MipPresolveContext *ctx, const Switch &s, Member *m) {
  const int x = s.column;
  const double u = ctx->upper[x];
  if (ctx->lower[x] != 0.0 || u >= kActivityInfinity || u <= 0 ||
      u > s.bound + kAgreeTol * (1 + s.bound))
    return false;
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  m->column = x;
  m->sw = s;
  m->rows.clear();
  m->values.clear();
  for (int p = cw->start[x]; p < cw->start[x + 1]; ++p) {
    const int r = cw->index[p];
    if (cw->value[p] == 0.0 || r == s.row || mippresl_row_deleted(lp, r)) continue;
    if (mippresl_row_excluded(lp, r)) return false;
    m->rows.push_back(r);
    m->values.push_back(cw->value[p]);
  }
  return !m->rows.empty();
}

// The objective's cost of switch literal s on.
double literal_cost(const MipPresolveContext *ctx, const Switch &s) {
  const double c = ctx->lp->obj_sense * ctx->costs[s.binary];
  return s.complemented ? -c : c;
}

// The factor r > 0 with e's coefficients r times o's over their common rows, or 0.
double parallel_ratio(const Member &e, const Member &o) {
  const double r = e.values[0] / o.values[0];
  if (r <= 0) return 0;
  for (size_t t = 1; t < e.values.size(); ++t)
    if (!agree(e.values[t], r * o.values[t])) return 0;
  return r;
}

// The factor r with e's coefficients r times h's, when h merges into e.
bool merges_into(const MipPresolveContext *ctx, const Member &e, const Member &h, double *r) {
  const double f = parallel_ratio(e, h);
  if (f == 0) return false;
  if (!agree(ctx->costs[e.column], f * ctx->costs[h.column]) ||
      !agree(literal_cost(ctx, e.sw), literal_cost(ctx, h.sw)) ||
      !agree(ctx->upper[e.column], ctx->upper[h.column] / f))
    return false;
  *r = f;
  return true;
}

// The live rows of a continuous column without a switch row, when none is excluded.
bool read_plain_column(const MipPresolveContext *ctx, int j, Member *m) {
  const BbLpData *lp = ctx->lp;
  if (ctx->col_status[j] < 0 || mippresl_integer_index(ctx, j) >= 0 ||
      mippresl_column_nonlinear(lp, j))
    return false;
  const SparseMatrix *cw = lp->col_matrix;
  m->column = j;
  m->sw = Switch{};
  m->rows.clear();
  m->values.clear();
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int r = cw->index[p];
    if (cw->value[p] == 0.0 || mippresl_row_deleted(lp, r)) continue;
    if (mippresl_row_excluded(lp, r)) return false;
    m->rows.push_back(r);
    m->values.push_back(cw->value[p]);
  }
  return !m->rows.empty();
}

// Switched column o fixed at `value` (its lower bound 0 or its upper bound) and removed. False
// when the stack cannot grow.
bool fix_switched_column(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                         int o, double value) {
  if (value > 0)
    mippresl_set_lower(ctx, o, value);
  else
    mippresl_set_upper(ctx, o, value);
  return mippresl_remove_column_at_value(ctx, stack, o, counters) != 0;
}

// Cost dominance of a plain column e over a switched column o parallel to it (e's column r
// times o's over all their rows, r > 0): raising o by t while e drops by t / r leaves every row
// as it was and changes the objective by -(t / r) d, d = cost[e] - r cost[o] (minimisation).
// With d > 0 and e's lower bound not binding (infinite or implied by its rows), o can always
// go to its upper bound u, but from o = 0 that turns its switch literal on: the move pays only
// when the literal's cost is at most u d / r, so o is fixed at u only then. With d < 0 and e's
// upper bound not binding, o can always drop to 0 (its switch stays free), so o is fixed at 0.
// Returns 0 nothing, 1 o fixed, 3 out of memory.
int dominate_switched_column(MipPresolveContext *ctx, PresolveStack *stack,
                             PresolveCounters *counters, double eps, const Member &e,
                             const Member &o) {
  const int x = o.column;
  if (ctx->col_status[e.column] < 0 || ctx->col_status[x] < 0) return kPassNoChange;
  const double r = parallel_ratio(e, o);
  if (r == 0) return kPassNoChange;
  const double tol = 10 * eps;
  const double d = ctx->lp->obj_sense * (ctx->costs[e.column] - r * ctx->costs[x]);
  const MipBoundRedundancy free_e = mipdup_bound_redundancy(ctx, e.column);
  double value;
  if (d > tol && !free_e.lower_needed && literal_cost(ctx, o.sw) <= ctx->upper[x] * d / r - tol)
    value = ctx->upper[x];
  else if (d < -tol && !free_e.upper_needed)
    value = 0;
  else
    return kPassNoChange;
  return fix_switched_column(ctx, stack, counters, x, value) ? kPassChanged : kPassNoMemory;
}

// Every switched member of one pattern group against the plain columns of the same pattern.
int dominate_group(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                   double eps, const std::vector<Member> &members, const std::vector<int> &group,
                   const std::vector<Member> &plain) {
  int outcome = kPassNoChange;
  for (const Member &e : plain) {
    for (int t : group) {
      const int r = dominate_switched_column(ctx, stack, counters, eps, e, members[t]);
      if (r == kPassNoMemory) return r;
      if (r != kPassNoChange) outcome = kPassChanged;
    }
  }
  return outcome;
}

// Groups of this many switched members or more get no edges.
constexpr int kEdgeGroupLimit = 100;

// The node of switch literal s on (`on`) or off in the conflict graph.
int literal_node(const ConflictGraph *g, const Switch &s, bool on) {
  return s.complemented == on ? s.binary + g->n : s.binary;
}

// Switched columns a and b parallel over their other rows (a's coefficients r times b's, r > 0),
// both at lower bound 0, b able to take all of a (r u_a <= u_b): with a's literal on and b's
// off, moving a's value t onto b as r t and swapping the literals leaves every row as it was
// (each switch is in its row alone) and changes the objective by (c_b - c_a) - d t, d = cost[a]
// - r cost[b] and c the literals' costs (minimisation). When that is below 0 for every t in
// [0, u_a], no optimal point has a on and b off: the edge between a's literal on and b's off
// says so. 1 a new edge, 0 none.
int switch_edge(MipPresolveContext *ctx, double eps, const Member &a, const Member &b) {
  ConflictGraph *g = ctx->graph;
  if (!g || a.sw.binary >= g->n || b.sw.binary >= g->n) return 0;
  const double r = parallel_ratio(a, b);
  if (r == 0) return 0;
  const double tol = 10 * eps, ua = ctx->upper[a.column];
  if (r * ua > ctx->upper[b.column] * (1 + kAgreeTol)) return 0;
  const double swap = literal_cost(ctx, b.sw) - literal_cost(ctx, a.sw);
  const double d = ctx->lp->obj_sense * (ctx->costs[a.column] - r * ctx->costs[b.column]);
  if (swap > -tol || swap - d * ua > -tol) return 0;
  return bnbgraph_add_edge(g, literal_node(g, a.sw, true), literal_node(g, b.sw, false), 1, 0) == 1;
}

// The edges between the live switched members of one pattern group, each ordered pair once;
// groups of kEdgeGroupLimit members or more are passed over. 0 or 1.
int edge_group(MipPresolveContext *ctx, double eps, const std::vector<Member> &members,
               const std::vector<int> &group) {
  if (static_cast<int>(group.size()) >= kEdgeGroupLimit) return kPassNoChange;
  int outcome = kPassNoChange;
  for (int ta : group)
    for (int tb : group) {
      const Member &a = members[ta], &b = members[tb];
      // Members fixed or merged before are passed over (a merged group's switch counts).
      if (ta == tb || ctx->col_status[a.column] < 0 || ctx->col_status[b.column] < 0 ||
          ctx->col_status[a.sw.binary] < 0 || ctx->col_status[b.sw.binary] < 0 ||
          !mippresl_unit_binary(ctx, a.sw.binary) || !mippresl_unit_binary(ctx, b.sw.binary))
        continue;
      if (switch_edge(ctx, eps, a, b)) outcome = kPassChanged;
    }
  return outcome;
}

struct Part {
  const Member *member;
  double ratio;
};

// The record of the merge: the pairs (column, literal) from the last part to the first, whose
// pair the top holds, with (ratio, upper bound) each. False when the stack cannot grow.
bool record_merge(const MipPresolveContext *ctx, PresolveStack *stack,
                  const std::vector<Part> &parts) {
  const int k = static_cast<int>(parts.size());
  int32_t *ints;
  double *doubles;
  if (!presolve_push_record(stack, 2 * k + 2, 2 * k, &ints, &doubles)) return false;
  for (int p = 0; p < k; ++p) {
    const Part &part = parts[k - 1 - p];
    const Switch &s = part.member->sw;
    // The first part's switch was complemented into a plain literal before the record.
    const bool complemented = s.complemented && p != k - 1;
    ints[2 * p] = part.member->column;
    ints[2 * p + 1] = complemented ? -(s.binary + 1) : s.binary + 1;
    doubles[2 * p] = part.ratio;
    doubles[2 * p + 1] = ctx->upper[part.member->column];
    if (stack->col_marks) {
      stack->col_marks[part.member->column] |= kColRecorded;
      stack->col_marks[s.binary] |= kColRecorded;
    }
  }
  ints[2 * k] = k;
  ints[2 * k + 1] = kMipRecAggregate;
  return true;
}

// Takes column j out at 0 without a record of its own (the merge record gives it its value).
void drop_at_zero(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                  int j) {
  const int k = mippresl_integer_index(ctx, j);
  if (k >= 0) {
    mippresl_set_int_lower(ctx, j, k, 0);
    mippresl_set_int_upper(ctx, j, k, 0);
  } else {
    mippresl_set_lower(ctx, j, 0);
    mippresl_set_upper(ctx, j, 0);
  }
  mippresl_drop_column_at_value(ctx, stack, j, 0, counters);
  if (counters) {
    --counters->cols;
    if (k >= 0) --counters->int_cols;
    if (ctx->binary_marks && ctx->binary_marks[j]) --counters->bin_cols;
  }
  if (ctx->binary_marks) ctx->binary_marks[j] = 0;
}

// A merged part: its switch row goes, then its switch and the column itself.
void remove_part(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                 const Switch &s) {
  mippresl_delete_row(s.row, ctx, counters, 0, 0, nullptr, nullptr, nullptr, 0);
  // Its literal 1 - y counts in the kept switch at the kept literal's cost: y's cost moves out.
  if (s.complemented) ctx->lp->obj_constant += ctx->costs[s.binary];
  drop_at_zero(ctx, stack, counters, s.binary);
  drop_at_zero(ctx, stack, counters, s.column);
}

// The first part's switch y becomes the count Y of literals on, in [0, k], and its row X <= u Y.
void make_counting_switch(MipPresolveContext *ctx, PresolveCounters *counters, const Switch &s,
                          double u, int k) {
  const int y = s.binary, x = s.column;
  mippresl_drop_graph_node(ctx, y);
  mippresl_set_int_upper(ctx, y, mippresl_integer_index(ctx, y), k);
  if (ctx->binary_marks && ctx->binary_marks[y]) {
    ctx->binary_marks[y] = 0;
    if (counters) --counters->bin_cols;
  }
  mipgub_set_entry(ctx, counters, s.row, y, -u * mipgub_row_coefficient(ctx, s.row, x));
  ctx->rhs[s.row] = 0;
  ctx->lp->row_class[s.row] = kRowMixed;
  mippresl_refresh_row(ctx, s.row);
}

// Merges the parts into the first; 1, or 3 when a record cannot be pushed.
int merge_parts(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                const std::vector<Part> &parts) {
  const Switch &first = parts[0].member->sw;
  if (first.complemented &&
      mippresl_transform_column(ctx, stack, first.binary, 1, -1) != kPassNoChange)
    return kPassNoMemory;
  if (!record_merge(ctx, stack, parts)) return kPassNoMemory;
  const int k = static_cast<int>(parts.size());
  for (int p = 1; p < k; ++p) remove_part(ctx, stack, counters, parts[p].member->sw);
  const int x = first.column;
  const double u = ctx->upper[x];
  mippresl_set_upper(ctx, x, k * u);
  make_counting_switch(ctx, counters, first, u, k);
  ctx->lp->obj_flags |= kRowStale;
  return kPassChanged;
}

// Splits one pattern group into merge lists of equal ratio-scaled costs and bounds and merges
// those of three or more. 0, 1 or 3.
int merge_group(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                const std::vector<Member> &members, const std::vector<int> &group) {
  std::vector<bool> used(group.size(), false);
  std::vector<Part> parts;
  int outcome = kPassNoChange;
  for (size_t a = 0; a < group.size(); ++a) {
    if (used[a] || ctx->col_status[members[group[a]].column] < 0) continue;
    const Member &e = members[group[a]];
    parts.assign(1, {&e, 1.0});
    for (size_t b = a + 1; b < group.size(); ++b) {
      double r = 0;
      if (!used[b] && ctx->col_status[members[group[b]].column] >= 0 &&
          merges_into(ctx, e, members[group[b]], &r)) {
        parts.push_back({&members[group[b]], r});
        used[b] = true;
      }
    }
    if (static_cast<int>(parts.size()) < kSwitchedMergeSize) continue;
    if (merge_parts(ctx, stack, counters, parts) == kPassNoMemory) return kPassNoMemory;
    outcome = kPassChanged;
  }
  return outcome;
}

}  // namespace

int mipdup_pass_switched_columns(MipPresolveContext *ctx, PresolveStack *stack,
                                 const MipPresolveTolerances *settings,
                                 PresolveCounters *counters) {
  const BbLpData *lp = ctx->lp;
  const BbIpData *ip = ctx->ip;
  if (!ip) return kPassNoChange;
  const double eps = settings ? settings->zero_tol : MipPresolveTolerances{}.zero_tol;
  std::vector<Switch> switches;
  std::vector<int> switch_count(lp->col_count, 0);
  Switch s;
  for (int q = 0; q < ip->int_col_count; ++q) {
    if (!read_switch(ctx, eps, ip->int_col_list[q], &s)) continue;
    switches.push_back(s);
    ++switch_count[s.column];
  }
  const int found = static_cast<int>(switches.size());
  if (found <= kSwitchRowsNeeded || found >= lp->row_count) return kPassNoChange;
  std::vector<Member> members;
  Member m;
  for (const Switch &sw : switches)
    if (switch_count[sw.column] == 1 && read_member(ctx, sw, &m)) members.push_back(m);
  std::map<std::vector<int>, std::vector<int>> groups;
  for (int t = 0; t < static_cast<int>(members.size()); ++t) groups[members[t].rows].push_back(t);
  std::map<std::vector<int>, std::vector<Member>> plain;
  for (int j = 0; j < lp->col_count; ++j)
    if (switch_count[j] == 0 && read_plain_column(ctx, j, &m) && groups.count(m.rows))
      plain[m.rows].push_back(m);
  int outcome = kPassNoChange;
  for (const auto &group : groups) {
    const auto same = plain.find(group.first);
    if (same != plain.end()) {
      const int r = dominate_group(ctx, stack, counters, eps, members, group.second, same->second);
      if (r == kPassNoMemory) return r;
      if (r != kPassNoChange) outcome = kPassChanged;
    }
    if (static_cast<int>(group.second.size()) >= kSwitchedMergeSize) {
      const int r = merge_group(ctx, stack, counters, members, group.second);
      if (r == kPassNoMemory) return r;
      if (r != kPassNoChange) outcome = kPassChanged;
    }
    if (edge_group(ctx, eps, members, group.second) != kPassNoChange) outcome = kPassChanged;
  }
  return outcome;
}
