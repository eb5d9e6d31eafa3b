// Reduced-cost fixing for a node's subtree (see subtree_redcost_fixing.h).
#include "mip/propagation/subtree_redcost_fixing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/analysis/column_links.h"
#include "mip/analysis/objective_step.h"
#include "mip/analysis/semicont_levels.h"
#include "mip/context/bnb_context.h"
#include "mip/context/branch_data.h"
#include "mip/propagation/int_tightening_records.h"
#include "mip/propagation/node_vub.h"
#include "mip/propagation/path_compaction.h"
#include "mip/propagation/propagator_family.h"
#include "mip/propagation/redcost_gap.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/column_classes.h"
#include "model/query_solution.h"
#include "model/solver_model.h"

namespace {

constexpr double kNoCutoff = 1e30;
constexpr double kSetRowCost = 1e-4;  // reduced costs below take no part in the set rows
constexpr double kTinyCost = 1e-6;    // reduced costs at or below fix nothing
constexpr double kAtBound = 1e-6;     // a relaxation value this close to a bound sits there
constexpr int kImpliedBoundsBit = 0x2;
constexpr int kImplicationBit = 0x80;

bool is_top(const MipBnbContext *ctx, int node) {
  return node < 0 || node == ctx->tree.root_node;
}

bool is_nonlinear(const MipBnbContext *ctx) {
  return ctx->lpdata.has_nonlinear || ctx->structure.nonlinear;
}

// The literal orientation of set row i (+1 or -1), 0 when the row is no set row.
int set_row_orientation(const MipBnbContext *ctx, int i) {
  if (i >= ctx->lpdata.row_count) return 0;
  const int cls = static_cast<unsigned char>(ctx->lpdata.row_class[i]);
  return cls == kRowSetPacking ? 1 : cls == kRowSetPackingReversed ? -1 : 0;
}

// The borrowed work arrays: the path's branching marks, per set row the column whose literal
// is on (column + 1) and its reduced cost, the rows recorded, and a mark per column.
struct Scratch {
  int *low = nullptr;
  int *up = nullptr;
  int *row_owner = nullptr;
  int *rows = nullptr;
  int row_count = 0;
  int *owner_used = nullptr;
  int *queue = nullptr;
  double *row_cost = nullptr;
  int *fix_low = nullptr;  // scratch marks of the lift to the branching ancestor, null: no room
  int *fix_up = nullptr;
};

bool borrow_scratch(MipBnbContext *ctx, Scratch *w) {
  const size_t k = ctx->ipdata.int_col_count, m = ctx->lpdata.row_count, n = ctx->lpdata.col_count;
  std::vector<int> &ints = ctx->work.work_i;
  if (ints.size() < 2 * k + 2 * m + 2 * n || ctx->work.work_d.size() < m) return false;
  w->low = ints.data();
  w->up = w->low + k;
  w->row_owner = w->up + k;
  w->rows = w->row_owner + m;
  w->owner_used = w->rows + m;
  w->queue = w->owner_used + n;
  if (ints.size() >= 4 * k + 2 * m + 2 * n) {
    w->fix_low = w->queue + n;
    w->fix_up = w->fix_low + k;
  }
  w->row_cost = ctx->work.work_d.data();
  std::fill(w->low, w->low + 2 * k + m, 0);
  std::fill(w->owner_used, w->owner_used + n, 0);
  return true;
}

// The relaxation holds column j (position p) at the bound its reduced cost r points at: only
// then does r price a step away from that bound (a dual-infeasible r may point the other way).
bool sits_at_bound(const MipBnbContext *ctx, int p, int j, double r) {
  const BbIpData &ip = ctx->ipdata;
  const double bound = r >= 0 ? ip.int_lower[p] : ip.int_upper[p];
  return std::fabs(ctx->relax.snapshot.x[j] - bound) <= kAtBound;
}

// Whether the model has a set row at all: the walk over the columns' entries below finds none
// otherwise, and on models without set rows it was the larger part of the fixing's cost.
bool has_set_rows(const MipBnbContext *ctx) {
  for (int i = 0; i < ctx->lpdata.row_count; ++i)
    if (set_row_orientation(ctx, i) != 0) return true;
  return false;
}

// Step 1 of the set rows: every set row records the last free integer column of it whose
// reduced cost holds its literal on, with that cost.
void record_set_rows(MipBnbContext *ctx, const double *dj, Scratch *w) {
  if (!has_set_rows(ctx)) return;
  const BbIpData &ip = ctx->ipdata;
  const double s = ctx->lpdata.obj_sign;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    const double r = s * dj[j];
    if (ip.int_lower[p] >= ip.int_upper[p] || std::fabs(r) < kSetRowCost ||
        !sits_at_bound(ctx, p, j, r))
      continue;
    const BbColumnEntries e = bblpdata_column_entries(&ctx->lpdata, j);
    for (int t = 0; t < e.count; ++t) {
      const int i = lmatrix_plain_index(e.rows[t]);
      const double a = set_row_orientation(ctx, i) * e.values[t];
      if (!((a < 0 && r >= 0) || (a > 0 && r < 0))) continue;
      if (w->row_owner[i] == 0) w->rows[w->row_count++] = i;
      w->row_owner[i] = j + 1;
      w->row_cost[i] = std::fabs(r);
    }
  }
}

// The bounds of column j at the node: an integer's integer bounds, else the working model's.
double lower_now(const MipBnbContext *ctx, int j) {
  const int p = bnb_int_index(ctx, j);
  return p < 0 ? ctx->model->lower[j] : ctx->ipdata.int_lower[p];
}

double upper_now(const MipBnbContext *ctx, int j) {
  const int p = bnb_int_index(ctx, j);
  return p < 0 ? ctx->model->upper[j] : ctx->ipdata.int_upper[p];
}

// The reduced cost that prices a step of binary j (reduced cost r) off its value: a binary
// switching column b (b >= w while j is 1, b = 0 while j is 0) moves b by at least w with it, so
// b's reduced cost times w prices the step too when b sits at the bound that reduced cost points
// at, at 0 for a binary at 0 and at its upper bound for a binary at 1. The larger of the two.
double linked_binary_cost(const MipBnbContext *ctx, const double *dj, int j, double r) {
  const BinLink *link = bandb_bin_link(ctx, j);
  if (!link || link->binary != j || !(col_flags(ctx, j) & kColSwitch)) return r;
  const int b = link->column;
  const double rb = ctx->lpdata.obj_sign * dj[b] * link->weight;
  const double xj = ctx->relax.snapshot.x[j], xb = ctx->relax.snapshot.x[b];
  const double zero = ctx->settings.zero_tol;
  if (r >= 0 && r < rb && xj < zero && lower_now(ctx, b) == 0 && std::fabs(xb) <= kAtBound)
    return rb;
  const double ub = upper_now(ctx, b);
  if (r <= 0 && rb < r && xj > 1 - zero && ub < kNoCutoff && std::fabs(xb - ub) <= kAtBound)
    return rb;
  return r;
}

// Column j's cost of one step off its bound: |r| and, for every set row in which the step turns
// j's literal on, the cost of the column holding that row's literal on (each such column once).
double step_cost(MipBnbContext *ctx, int j, double r, Scratch *w) {
  double cost = std::fabs(r);
  if (w->row_count == 0 || cost < kSetRowCost) return cost;
  const BbColumnEntries e = bblpdata_column_entries(&ctx->lpdata, j);
  for (int t = 0; t < e.count; ++t) {
    const int i = lmatrix_plain_index(e.rows[t]);
    const int owner = i < ctx->lpdata.row_count ? w->row_owner[i] : 0;
    if (owner == 0 || owner == j + 1 || w->owner_used[owner - 1]) continue;
    const double a = set_row_orientation(ctx, i) * e.values[t];
    if (!((a > 0 && r >= 0) || (a < 0 && r < 0))) continue;
    cost += w->row_cost[i];
    w->owner_used[owner - 1] = 1;
  }
  for (int t = 0; t < e.count; ++t) {
    const int i = lmatrix_plain_index(e.rows[t]);
    if (i < ctx->lpdata.row_count && w->row_owner[i]) w->owner_used[w->row_owner[i] - 1] = 0;
  }
  return cost;
}

struct FixingRule {
  double gap;     // cutoff minus the node's relaxation value
  double margin;  // the gap widened by the noise margin
  double factor;  // the safety factor on the step costs
  bool top;       // tightenings hold for the whole solve
  bool guard;     // the node pool is nearly full: below the top only cheap fixings
  int node;
};

// The new bounds [*lo, *up] of integer position p (column j, held at its lower bound when
// at_lower) from its step cost; false when they stay as they are.
bool reduced_cost_bounds(const MipBnbContext *ctx, const FixingRule &rule, int p, bool at_lower,
                         double cost, int *lo, int *up) {
  const BbIpData &ip = ctx->ipdata;
  const int lb = ip.int_lower[p], ub = ip.int_upper[p];
  const long long span = static_cast<long long>(ub) - lb;
  const double fc = rule.factor * cost;
  const bool fix = !is_nonlinear(ctx) && fc > rule.margin;
  *lo = lb;
  *up = ub;
  if (fix) {
    (at_lower ? *up : *lo) = at_lower ? lb : ub;
    return true;
  }
  if (double(span) * fc <= rule.margin) return false;
  const long long steps = bandb_redcost_allowed_steps(rule.gap, rule.factor, cost, span);
  if (steps >= span) return false;
  if (at_lower)
    *up = lb + static_cast<int>(steps);
  else
    *lo = ub - static_cast<int>(steps);
  return true;
}

// The bounds the rows and the cutoff imply for the column: 1 when they tighten [*lo, *up], 0 when
// they tighten nothing, -1 when they prove the node infeasible.
int implied_bounds(MipBnbContext *ctx, int j, int *lo, int *up) {
  if (!(ctx->settings.prelevel_tree & kImpliedBoundsBit)) return 0;
  const int lb = *lo, ub = *up;
  const int r = propagator_implied_bounds(ctx, MipCallPlace::kNodeRelaxation, j, lo, up);
  if (r < 0) return -1;
  if (r == 0) {
    *lo = lb;
    *up = ub;
    return 0;
  }
  *lo = std::max(*lo, lb);
  *up = std::min(*up, ub);
  if (*up < *lo) return -1;
  return *lo > lb || *up < ub ? 1 : 0;
}

// Records [lo, up] for integer position p (column j) where the rule keeps its tightenings; the
// path's marks let a branching of the path take the new bound. *made counts the bounds recorded.
int record_bounds(MipBnbContext *ctx, const FixingRule &rule, Scratch *w, int p, int j, int lo,
                  int up, int *made) {
  const BbIpData &ip = ctx->ipdata;
  const int lb = ip.int_lower[p], ub = ip.int_upper[p];
  IntBoundRequest lower, upper;
  if (lo > lb) lower = {1, lb > kIntLowerInfinite, double(lb), double(lo), lb, lo};
  if (up < ub) upper = {1, ub < kIntUpperInfinite, double(ub), double(up), ub, up};
  IntRecordTarget target;
  target.node = rule.top ? -1 : rule.node;
  target.lower_node_of = w->low;
  target.upper_node_of = w->up;
  target.lower = ctx->node.col_lower.data();
  target.upper = ctx->node.col_upper.data();
  int result = 0;
  if (const int rc = bandb_record_int_tightening(ctx, p, j, lower, upper, target, &result))
    return rc;
  if (result > 0) *made += (lo > lb) + (up < ub);
  return 0;
}

// A 0-1 column the fixing left fixed: the conflict graph's implications follow, with bit 0x80.
void follow_implications(MipBnbContext *ctx, const FixingRule &rule, Scratch *w, int p, int j,
                         int *count) {
  const BbIpData &ip = ctx->ipdata;
  if (!(ctx->settings.prelevel_tree & kImplicationBit) || ip.int_lower[p] != ip.int_upper[p] ||
      ctx->node.col_lower[j] != 0 || ctx->node.col_upper[j] != 1)
    return;
  const int r = propagator_implications(ctx, MipCallPlace::kNodeRelaxation, j, w->queue,
                                        rule.top ? -1 : rule.node, ctx->node.col_lower.data(),
                                        ctx->node.col_upper.data());
  if (r > 0) *count += r;
}

// One integer position of the main pass. Returns 0 or 2015.
int fix_column(MipBnbContext *ctx, const FixingRule &rule, const double *dj, Scratch *w, int p,
               int *count) {
  const BbIpData &ip = ctx->ipdata;
  const int j = ip.int_col_list[p];
  const int lb = ip.int_lower[p], ub = ip.int_upper[p];
  if (lb >= ub) return 0;
  const double r = linked_binary_cost(ctx, dj, j, ctx->lpdata.obj_sign * dj[j]);
  const double cost = step_cost(ctx, j, r, w);
  if (cost <= kTinyCost) return 0;
  const bool at_lower = r >= 0;
  if (at_lower ? lb <= kIntLowerInfinite : ub >= kIntUpperInfinite) return 0;
  if (!sits_at_bound(ctx, p, j, r)) return 0;
  if (!(rule.gap < cost * (static_cast<double>(ub) - lb))) return 0;
  int lo = lb, up = ub;
  const int implied = implied_bounds(ctx, j, &lo, &up);
  if (implied < 0) return 0;
  int priced_lo = lb, priced_up = ub;
  if (!reduced_cost_bounds(ctx, rule, p, at_lower, cost, &priced_lo, &priced_up) && implied == 0)
    return 0;
  lo = std::max(lo, priced_lo);
  up = std::min(up, priced_up);
  const int level = std::max(bandb_semicont_level(ctx, p), bandb_link_level(ctx, p, j));
  bandb_apply_level(level, lo > lb, up < ub, &lo, &up);
  // No value of the column is left for the subtree: the node's own search will find that out.
  if (up < lo) return 0;
  // A nearly full pool below the top takes only fixings, and only of cheap columns.
  if (rule.guard && !rule.top && (lo != up || cost > rule.margin / 2)) return 0;
  int made = 0;
  if (const int rc = record_bounds(ctx, rule, w, p, j, lo, up, &made)) return rc;
  *count += made;
  if (made > 0) follow_implications(ctx, rule, w, p, j, count);
  return 0;
}

// What moving switching literal `code` (column_links.h) from its off value costs: the reduced
// cost of its column, an open 0-1 column sitting at that value with the reduced cost pointing
// there; -1 when the literal prices nothing.
double literal_cost(const MipBnbContext *ctx, const double *dj, int code) {
  const int n = ctx->lpdata.col_count, literal = code - 1;
  const int c = literal < n ? literal : literal - n;
  const int off = literal < n ? 0 : 1;
  const int p = bnb_int_index(ctx, c);
  if (p < 0 || ctx->ipdata.int_lower[p] != 0 || ctx->ipdata.int_upper[p] != 1 ||
      std::fabs(ctx->relax.snapshot.x[c] - off) > kAtBound)
    return -1;
  const double rc = ctx->lpdata.obj_sign * dj[c];
  return (off == 0 ? rc >= 0 : rc <= 0) ? std::fabs(rc) : -1;
}

// A continuous column that only both its literals together let leave 0 stays at 0 when moving
// the two literals costs more than the gap. Returns 0, or 2015; *made counts the change.
int fix_switched_off(MipBnbContext *ctx, const FixingRule &rule, const double *dj, int j,
                     int *made) {
  const int a = bandb_sc_link_a(ctx, j), b = bandb_sc_link_b(ctx, j);
  if (a == 0 || b == 0 || lower_now(ctx, j) != 0 || !(upper_now(ctx, j) > 0)) return 0;
  const double ca = literal_cost(ctx, dj, a), cb = literal_cost(ctx, dj, b);
  const double cost = std::max(ca, 0.0) + std::max(cb, 0.0);
  if (!(rule.margin < cost * rule.factor)) return 0;
  const int rc = bandb_node_bound_change(ctx, rule.top ? -1 : rule.node, j, false, 0);
  if (rc == -2) return 2015;
  *made += rc == 0;
  return 0;
}

// A continuous column j held at its upper bound that cannot fall to 0 within the gap keeps the
// literal that switches it off at 0 on: that literal's column rises to at least 1 (a binary is
// fixed at 1). Returns 0, or 2015; *made counts the bound recorded.
int force_switching_literal(MipBnbContext *ctx, const FixingRule &rule, const double *dj,
                            Scratch *w, int j, int *made) {
  const int a = bandb_sc_link_a(ctx, j), n = ctx->lpdata.col_count;
  const double r = ctx->lpdata.obj_sign * dj[j];
  const double lb = lower_now(ctx, j), ub = upper_now(ctx, j);
  if (a == 0 || a > n || !(r < 0) || lb < 0 || !(ub < kNoCutoff) ||
      std::fabs(ctx->relax.snapshot.x[j] - ub) > kAtBound)
    return 0;
  const double drop = std::fabs(r) * (ub - lb);
  if (!(rule.gap < drop) || !(rule.margin < rule.factor * drop)) return 0;
  const int c = a - 1, p = bnb_int_index(ctx, c);
  if (p < 0 || ctx->ipdata.int_lower[p] >= 1 || ctx->ipdata.int_upper[p] < 1) return 0;
  return record_bounds(ctx, rule, w, p, c, 1, ctx->ipdata.int_upper[p], made);
}

// A continuous column whose values are whole at every feasible point (kColIntegralValued) and
// whose reduced cost holds it at a bound cannot move further from that bound than the gap pays
// for: the far bound comes in to the last whole value within reach. The new bound is rounded to
// a whole value outward, so a bound that is not whole itself keeps every whole point in reach.
// Returns 0, or 2015; *made counts the bound recorded.
int tighten_whole_valued(MipBnbContext *ctx, const FixingRule &rule, const double *dj, int j,
                         int *made) {
  if (!(col_flags(ctx, j) & kColIntegralValued)) return 0;
  const double r = ctx->lpdata.obj_sign * dj[j];
  const double lb = lower_now(ctx, j), ub = upper_now(ctx, j);
  const bool at_upper = r < 0;
  if (at_upper ? !(ub < kNoCutoff) : !(lb > -kNoCutoff)) return 0;
  if (std::fabs(ctx->relax.snapshot.x[j] - (at_upper ? ub : lb)) > kAtBound) return 0;
  const double cost = rule.factor * std::fabs(r);
  if (!((ub - lb) * cost > rule.gap)) return 0;
  const double reach = rule.gap / cost;
  if (!(reach < ub - lb - 0.001) || !(reach < 1e8)) return 0;
  const double value = at_upper ? std::ceil(ub - reach - 0.001) : std::floor(lb + reach + 0.001);
  if (at_upper ? !(lb + 0.5 < value) : !(value < ub - 0.5)) return 0;
  const int rc = bandb_node_bound_change(ctx, rule.top ? -1 : rule.node, j, at_upper, value);
  if (rc == -2) return 2015;
  *made += rc == 0;
  return 0;
}

// The continuous columns: those with switching literals, and the whole-valued ones. Returns 0
// or 2015.
int fix_continuous_columns(MipBnbContext *ctx, const FixingRule &rule, const double *dj, Scratch *w,
                           int *count) {
  if (rule.guard && !rule.top) return 0;
  const bool links = !ctx->branch.col_partner.empty();
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    if (bnb_int_index(ctx, j) >= 0 || dj[j] == 0 || !(lower_now(ctx, j) < upper_now(ctx, j)))
      continue;
    int made = 0;
    if (links)
      if (const int rc = fix_switched_off(ctx, rule, dj, j, &made)) return rc;
    if (made == 0) {
      if (const int rc = tighten_whole_valued(ctx, rule, dj, j, &made)) return rc;
      if (links)
        if (const int rc = force_switching_literal(ctx, rule, dj, w, j, &made)) return rc;
    }
    *count += made;
  }
  return 0;
}

// The reduced costs of the solve the snapshot holds, read from the working model (the snapshot
// of a tree node keeps none): false when the model's last solution is not the snapshot's.
bool read_reduced_costs(MipBnbContext *ctx, double *dj) {
  double objective = 0;
  return query_objective(ctx->model, &objective) == 0 && objective == ctx->relax.snapshot.obj &&
         query_reduced_costs(ctx->model, dj) == 0;
}

}  // namespace

int bandb_subtree_fixing_from_costs(MipBnbContext *ctx, const double *dj, int *count, int node) {
  *count = 0;
  const RelaxationSnapshot &snap = ctx->relax.snapshot;
  if (!ctx->settings.subtree_redcost_fixing || ctx->settings.redcost_fix_cutoff_tree <= 0 ||
      ctx->blocks.block_count > 0 || (is_nonlinear(ctx) && !ctx->lpdata.convex) ||
      static_cast<int>(snap.x.size()) < ctx->lpdata.col_count)
    return 0;
  const double cutoff = bandb_redcost_cutoff(ctx);
  const double gap = cutoff - ctx->lpdata.obj_sign * snap.obj;
  Scratch w;
  if (cutoff >= kNoCutoff || !(gap >= 0) || !borrow_scratch(ctx, &w)) return 0;
  const bool top = is_top(ctx, node);
  const BbIpData &ip = ctx->ipdata;
  if (!top && ip.bin_count < ip.int_col_count) {
    const int r = bandb_compact_node_path(ctx, node, w.low, w.up, 1);
    if (r < 0) return 0;
    if (r > 0) return r;
    if (w.fix_low)
      if (const int rc =
              bandb_lift_to_branching_ancestor(ctx, node, w.low, w.up, w.fix_low, w.fix_up))
        return rc;
  }
  // The margin's unit here is ten times that of the fixings from the root's duals.
  const double noise = std::min(0.1, 10 * bandb_redcost_margin_scale(ctx));
  const double rel = gap / (std::fabs(cutoff) + 1);
  FixingRule rule{
      gap, gap + noise * std::max(1.0, gap), bandb_tree_redcost_factor(ctx, rel), top, false, node};
  record_set_rows(ctx, dj, &w);
  int rc = 0;
  for (int p = 0; p < ip.int_col_count && rc == 0; ++p) {
    if (!rule.guard && bandb_node_pool_nearly_full(ctx)) rule.guard = true;
    rc = fix_column(ctx, rule, dj, &w, p, count);
  }
  if (rc == 0) rc = fix_continuous_columns(ctx, rule, dj, &w, count);
  for (int q = 0; q < w.row_count; ++q) w.row_owner[w.rows[q]] = 0;
  ctx->stats.subtree_fixings += *count;
  return rc;
}

int bandb_subtree_reduced_cost_fixing(MipBnbContext *ctx, int *count, int node) {
  *count = 0;
  std::vector<double> &d = ctx->work.work_d;
  const size_t m = ctx->lpdata.row_count, n = ctx->lpdata.col_count;
  if (d.size() < m + n || !read_reduced_costs(ctx, d.data() + m)) return 0;
  return bandb_subtree_fixing_from_costs(ctx, d.data() + m, count, node);
}

int bandb_subtree_fixing_run(const MipView &view, PropagatorCall &call) {
  const int rc = bandb_subtree_reduced_cost_fixing(view.records, &call.changes, call.node);
  call.applied = call.changes;
  return rc;
}
