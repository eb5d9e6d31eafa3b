// Implication learning at a binary child (see child_implication_learning.h).
#include "mip/branching/child_implication_learning.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/context/debug_solution.h"
#include "mip/propagation/probe_conflict_edges.h"
#include "mip/propagation/redcost_gap.h"
#include "mip/relaxation/relax_accuracy.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/row_classes.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

constexpr int kDisaggEnabled = 0x200;
constexpr int kOutOfMemory = 2001;
constexpr int kIncumbentFound = 3;
constexpr double kNoObjective = 1e30;
constexpr double kNonlinearLowering = 0.2;
constexpr double kEstimateWanted = 0.5;
constexpr double kSmallExcess = 1e-4;

// The reduced-cost factor d (0: the reduced-cost part is off) and the gap G it is measured
// against.
struct ReducedCostGap {
  double d = 0;
  double gap = 0;
};

bool reduced_costs_usable(const MipBnbContext *ctx, int status) {
  const BbLpData &lp = ctx->lpdata;
  const double limit = 10 * ctx->settings.feas_tol;
  const bool bound = ctx->outcome.mip_status == kIncumbentFound || ctx->incumbent.usecutoffobj;
  return bound && (!lp.has_nonlinear || lp.convex) &&
         (status == kSolStatusOptimal || status == kSolStatusBasicOptimal) &&
         ctx->relax.relax_dual_infeas <= limit && ctx->relax.relax_violation <= limit;
}

bool in_block_mode(const MipBnbContext *ctx) {
  return ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0;
}

bool in_active_block(const MipBnbContext *ctx, int j) {
  const std::vector<int> &cb = ctx->blocks.col_block;
  return !in_block_mode(ctx) ||
         (j < static_cast<int>(cb.size()) && cb[j] == ctx->blocks.cur_block + 1);
}

ReducedCostGap reduced_cost_gap(const MipBnbContext *ctx, const ChildLearningCall &call,
                                const double *x) {
  ReducedCostGap g;
  if (!reduced_costs_usable(ctx, call.status) || call.objective >= kNoObjective) return g;
  const double cutoff = bandb_redcost_cutoff(ctx), s = bandb_redcost_margin_scale(ctx);
  if (cutoff >= kNoObjective) return g;
  const double lowering = ctx->lpdata.has_nonlinear ? kNonlinearLowering : 0;
  double e = std::fabs(cutoff - call.objective);
  g.d = bandb_redcost_gap_factor(ctx, e, cutoff, lowering);
  const BnbBlockState &b = ctx->blocks;
  if (in_block_mode(ctx) && b.cur_block < static_cast<int>(b.block_status.size()) &&
      b.block_status[b.cur_block] == kIncumbentFound) {
    const double l = std::fabs(bandb_block_objective(ctx, x) - b.block_inc_obj[b.cur_block]);
    if (g.d <= 0 || e > l) g.d = bandb_redcost_gap_factor(ctx, l, cutoff, lowering), e = l;
  }
  g.gap = std::max(1.0, e) * s + e;
  return g;
}

// The child's integer bounds of column k at position q set to [v, v], the row sums told.
void fix_int(MipBnbContext *ctx, int k, int q, int v) {
  BbIpData &ip = ctx->ipdata;
  if (ip.int_lower[q] != v) bblpdata_int_lower_changed(&ctx->lpdata, k, ip.int_lower[q], v);
  if (ip.int_upper[q] != v) bblpdata_int_upper_changed(&ctx->lpdata, k, ip.int_upper[q], v);
  ip.int_lower[q] = ip.int_upper[q] = v;
}

struct ChildFixing {
  MipBnbContext *ctx;
  const ChildLearningCall &call;
  const double *x, *dj;  // the child's point and reduced costs (the model's sense)
  ReducedCostGap g;

  double reduced_cost(int k) const { return ctx->lpdata.obj_sign * dj[k]; }
  bool open_column(int k) const { return ctx->model->lower[k] != ctx->model->upper[k]; }
  bool skipped(int k) const { return k == call.column || call.col_marks[k] != 0; }

  // The triggers whose target's lower bound w would cost more than the gap: at 1 the target
  // leaves its bound 0 by w at least, so the trigger is 0 at every point beating the cutoff.
  int implied_lower_triggers() const {
    int fixed = 0;
    for (const ImpliedLowerRecord &rec : ctx->branch.implied_lower_list) {
      const int t = rec.trigger, tg = rec.target;
      if (t < 0 || tg < 0 || skipped(t) || skipped(tg) || !in_active_block(ctx, t)) continue;
      if (ctx->model->lower[tg] != 0 || !open_column(tg)) continue;
      const int q = bnb_int_index(ctx, t);
      if (q < 0 || ctx->model->lower[t] != 0 || ctx->model->upper[t] != 1) continue;
      if (ctx->ipdata.int_lower[q] == ctx->ipdata.int_upper[q]) continue;
      const double r = reduced_cost(tg);
      if (r > 0 && g.gap < g.d * rec.value * r) fix_int(ctx, t, q, 0), ++fixed;
    }
    return fixed;
  }

  // The integer columns sitting at a bound whose reduced cost points away from it by more than
  // the gap allows for one step.
  int integer_columns() const {
    BbIpData &ip = ctx->ipdata;
    const double near = 10 * ctx->settings.feas_tol;
    int fixed = 0;
    for (int q = 0; q < ip.int_col_count; ++q) {
      const int k = ip.int_col_list[q];
      if (skipped(k) || !in_active_block(ctx, k) || !open_column(k)) continue;
      const int lo = ip.int_lower[q], up = ip.int_upper[q];
      const double r = reduced_cost(k);
      if (lo == up || !(g.gap < std::fabs(r) * g.d)) continue;
      if (r < 0 && std::fabs(x[k] - up) < near)
        fix_int(ctx, k, q, up), ++fixed;
      else if (r > 0 && std::fabs(x[k] - lo) < near)
        fix_int(ctx, k, q, lo), ++fixed;
    }
    return fixed;
  }
};

void set_column_marks(int *col_marks, const int *adjacent, int count, int value) {
  for (int k = 0; k < count; ++k) col_marks[adjacent[k]] = value;
}

// The columns of the neighbours of j's literal at v in the graph (numbered over the graph's
// columns, which columns added later are not in), written to `adjacent` (room for `capacity`);
// their count. A literal with more neighbours than that (the graph may hold an edge twice) lists
// none: its known edges may then be added again, which changes nothing they say.
int neighbour_columns(const ConflictGraph *graph, int j, int v, int *adjacent, int capacity) {
  if (!graph || j >= graph->n) return 0;
  const int literal = v ? j : graph->n + j;
  if (bnbgraph_neighbors(graph, literal, nullptr, nullptr) > capacity) return 0;
  int count = 0;
  bnbgraph_neighbors(graph, literal, &count, adjacent);
  for (int k = 0; k < count; ++k)
    if (adjacent[k] >= graph->n) adjacent[k] -= graph->n;
  return count;
}

bool disaggregation_allowed(const MipBnbContext *ctx, const ChildLearningCall &call) {
  const BnbSettings &st = ctx->settings;
  return call.disagg && (st.prelevel_tree & kDisaggEnabled) && ctx->lpdata.col_matrix &&
         ctx->blocks.block_count == 0 && !st.light_submip();
}

// What item d moves the row by at the node's value xj of its column, relative to the row's
// right-hand side: positive when the change cuts the node's point.
double item_estimate(const MipBnbContext *ctx, const DisaggCandidate &d, double xj) {
  const double o = std::max(1.0, std::fabs(ctx->node.row_rhs[d.row]));
  const double a = d.coef_change, k = d.rhs_change;
  return ctx->lpdata.row_sense[d.row] == kSenseGreater ? -(a * xj + k) / o : (a * xj - k) / o;
}

double node_value(const MipBnbContext *ctx, int j) {
  const std::vector<double> &snap = ctx->relax.snapshot.x;
  return j < static_cast<int>(snap.size()) ? snap[j] : 0;
}

// The child's items join the collection, those of rows it holds an item of already left out.
void collect_disaggregation(MipBnbContext *ctx, const ChildLearningCall &call,
                            ChildLearningOutcome *out) {
  ChildDisaggregation *found = call.disagg;
  double estimate = 0;
  int count = 0;
  node_collect_disagg_rows(ctx, &count, found->child_items.data(), call.value != 0, call.column,
                           &estimate);
  const double xj = node_value(ctx, call.column);
  for (int k = 0; k < count; ++k) {
    const DisaggCandidate &c = found->child_items[k];
    if (found->row_listed[c.row]) continue;
    found->row_listed[c.row] = 1;
    found->items.push_back(c);
    found->estimate += item_estimate(ctx, c, xj);
    ++out->disagg_items;
  }
}

// Whether the sums of row i (sense s) leave exactly one term open on the side its sense reads
// and the row slack beyond threshold t at the child.
bool slack_at_child(const BbLpData &lp, int i, int s, double t) {
  if (s == kSenseGreater)
    return lp.min_residual[i] < -t && lp.min_finite[i] == lp.term_count[i] - 1;
  return lp.max_residual[i] > t && lp.max_finite[i] == lp.term_count[i] - 1;
}

// The rows that had an item, as they now stand, against the debug solution's point.
void check_listed_rows(MipBnbContext *ctx, const std::vector<char> &listed) {
  if (!ctx->debug) return;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  std::vector<int> cols;
  std::vector<double> coefs;
  for (int r = 0; r < static_cast<int>(listed.size()); ++r) {
    const int sense = ctx->lpdata.row_sense[r];
    if (!listed[r] || sense == kSenseFree) continue;
    cols.clear(), coefs.clear();
    for (int e = rows->start[r]; e < rows->start[r + 1]; ++e)
      cols.push_back(lmatrix_plain_index(rows->index[e])), coefs.push_back(rows->value[e]);
    mipdebug_check_cut(ctx, sense, ctx->node.row_rhs[r], static_cast<int>(cols.size()), cols.data(),
                       coefs.data(), "disaggregated row of a root child");
  }
}

}  // namespace

int node_collect_disagg_rows(MipBnbContext *ctx, int *count, DisaggCandidate *items, int at_one,
                             int j, double *estimate) {
  BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const double t = std::max(kSmallExcess, 100 * ctx->settings.feas_tol);
  const double xj = node_value(ctx, j);
  *count = 0;
  for (int i = 0; i < lp.row_count && *count < kChildDisaggRows; ++i) {
    const int flags = lp.row_flags[i], s = lp.row_sense[i];
    if ((flags & kRowTight) || (s != kSenseLess && s != kSenseGreater)) continue;
    if (static_cast<unsigned char>(lp.row_class[i]) == kRowSkipped) continue;
    if ((flags & kRowStale) || (!(flags & kRowIntegralCoefs) && slack_at_child(lp, i, s, t)))
      bblpdata_recompute_row_model(ctx->model, &lp, ctx->node.col_lower.data(),
                                   ctx->node.col_upper.data(), ctx->node.row_rhs.data(),
                                   ip.int_map.data(), ip.int_lower.data(), ip.int_upper.data(), i);
    if (!slack_at_child(lp, i, s, t)) continue;
    const double rhs = ctx->node.row_rhs[i];
    const double excess = s == kSenseGreater ? lp.min_residual[i] : lp.max_residual[i];
    double a = excess, k = 0;
    if (!at_one) {
      k = -excess;
      if (std::fabs(excess) < (std::fabs(rhs) + 1) * kSmallExcess || k == 0) continue;
      a = k;
    }
    items[*count] = DisaggCandidate{j, i, a, k};
    *estimate += item_estimate(ctx, items[(*count)++], xj);
  }
  return *count;
}

int node_learn_implications(MipBnbContext *ctx, const ChildLearningCall &call,
                            ChildLearningOutcome *out) {
  *out = ChildLearningOutcome{};
  const BbLpData &lp = ctx->lpdata;
  const LpSolution *sol = ctx->model->lp_solution;
  const int j = call.column, n = lp.col_count;
  if (bnb_int_index(ctx, j) < 0 || !call.row_marks || !call.col_marks) return 0;
  std::fill(call.row_marks, call.row_marks + lp.row_count, 0);
  std::fill(call.col_marks, call.col_marks + n, 0);
  // The neighbours of the child's literal in the graph are known: no edge, no fixing for them.
  int *adjacent = call.col_marks + n;
  const int count =
      neighbour_columns(call.graph ? *call.graph : nullptr, j, call.value, adjacent, 2 * n);
  const bool lasting = call.fixings_from_rows && call.start_lower && call.start_upper &&
                       bandb_probe_start_is_global(ctx, call.start_lower, call.start_upper);
  if (lasting && call.graph) {
    bandb_mark_probe_rows(ctx, call.row_marks, call.col_marks, adjacent, count, j);
    out->edges = bandb_record_probe_implications(ctx, call.graph, j, call.col_marks, call.row_marks,
                                                 call.start_lower, call.start_upper);
    bandb_clear_probe_marks(ctx, call.row_marks, call.col_marks, adjacent, count, j);
  }
  if (lasting && disaggregation_allowed(ctx, call)) collect_disaggregation(ctx, call, out);
  if (!sol || !sol->x || !sol->dj) return 0;
  const ChildFixing fixing{ctx, call, sol->x, sol->dj, reduced_cost_gap(ctx, call, sol->x)};
  if (fixing.g.d <= 0) return 0;
  set_column_marks(call.col_marks, adjacent, count, 1);
  out->fixed = fixing.implied_lower_triggers() + fixing.integer_columns();
  set_column_marks(call.col_marks, adjacent, count, 0);
  return out->fixed;
}

int node_size_child_disaggregation(const MipBnbContext *ctx, ChildDisaggregation *found) {
  try {
    const size_t rows = static_cast<size_t>(ctx->lpdata.row_count);
    found->items.clear();
    found->items.reserve(rows);  // one item per row at most: collecting never allocates
    found->child_items.resize(kChildDisaggRows);
    found->row_listed.assign(rows, 0);
  } catch (const std::bad_alloc &) {
    return kOutOfMemory;
  }
  found->estimate = 0;
  return 0;
}

int node_apply_child_disaggregation(MipBnbContext *ctx, ChildDisaggregation *found, int *row_work,
                                    int *col_work, DisaggregationOutcome *out) {
  *out = DisaggregationOutcome{};
  const int count = static_cast<int>(found->items.size());
  const double estimate = found->estimate;
  int changed = 0;
  if (count > 0) {
    changed =
        bandb_disaggregate_rows(ctx, count, found->items.data(), row_work, col_work, 0, 1, out);
    if (changed) check_listed_rows(ctx, found->row_listed);
  }
  found->items.clear();
  std::fill(found->row_listed.begin(), found->row_listed.end(), 0);
  found->estimate = 0;
  return changed && estimate > kEstimateWanted ? 1 : 0;
}
