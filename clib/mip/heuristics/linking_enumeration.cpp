// The block solve over the linking columns (see linking_enumeration.h).
#include "mip/heuristics/linking_enumeration.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/heuristics/submip_restricted.h"
#include "mip/heuristics/submip_shape.h"
#include "mip/propagation/node_bound_propagation.h"
#include "mip/propagation/redcost_tightening.h"
#include "mipdata/bblpdata_activity.h"
#include "model/callback_dispatch.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr int kNodesBetweenChecks = 100;
constexpr int kTriedLower = 2;
constexpr int kTriedUpper = 4;
constexpr int kTopSplitLimit = 15;  // linking columns a top solve takes without the split flag
constexpr int kSubMipLimit = 10;
constexpr int kSubMipUnsplitLimit = 5;
constexpr double kNoTimeLimitLeft = 36000;

double seconds_since(const PackedTimeStamp &start) {
  const PackedTimeStamp now = tstamp_now();
  return tstamp_seconds(tstamp_diff(&now, &start));
}

bool open_unit_range(const MipBnbContext *ctx, int j) {
  const int p = bnb_int_index(ctx, j);
  return p >= 0 && ctx->ipdata.int_upper[p] - ctx->ipdata.int_lower[p] == 1;
}

// A column with an entry in a set-packing row (class 3 or 15) goes first.
bool in_packing_row(const MipBnbContext *ctx, int j) {
  const BbColumnEntries e = bblpdata_column_entries(&ctx->lpdata, j);
  for (int k = 0; k < e.count; ++k) {
    const int c = static_cast<unsigned char>(ctx->lpdata.row_class[lmatrix_plain_index(e.rows[k])]);
    if (c == kRowSetPacking || c == kRowSetPackingReversed) return true;
  }
  return false;
}

// The order weight of column j: with a point its distance R to integrality (with weights, plus
// the weight scaled by R), the cost a tie-breaker; without a point the cost and the entries.
double priority(const MipBnbContext *ctx, int j, const double *point, const double *weights) {
  const double c = std::fabs(bblpdata_objective_coef(&ctx->lpdata, j));
  const double n = ctx->lpdata.col_count;
  if (!point) return c + bblpdata_column_entries(&ctx->lpdata, j).count;
  const double f = point[j] - std::floor(point[j]);
  const double r = std::min(f, 1 - f);
  if (!weights) return c / n + r;
  return c * r / n + r + std::fabs(weights[j]) * std::max(r, 1e-8);
}

// The enumeration's state: the integer bounds it started from (those the working model holds),
// the listed columns in their order.
class LinkingSearch {
 public:
  LinkingSearch(MipBnbContext *ctx, std::vector<int> order, double deadline)
      : ctx_(ctx),
        order_(std::move(order)),
        deadline_(deadline),
        start_lower_(ctx->ipdata.int_lower),
        start_upper_(ctx->ipdata.int_upper),
        saved_point_(ctx->lpdata.col_count, 0.0) {}

  // The propagation's scratch; false when it could not be had.
  bool allocate() { return bandb_size_propagation_work(ctx_, &propagation_) == 0; }

  int run(const double *point, int *complete, int stop_at_first);

 private:
  MipBnbContext *ctx_;
  const std::vector<int> order_;
  const double deadline_;
  const std::vector<int> start_lower_, start_upper_;
  std::vector<double> saved_point_;
  BoundPropagationWork propagation_;

  int position(int j) const { return bnb_int_index(ctx_, j); }
  void set_bounds(int j, int lo, int up) {
    BbIpData &ip = ctx_->ipdata;
    const int p = position(j);
    if (ip.int_lower[p] != lo) bblpdata_int_lower_changed(&ctx_->lpdata, j, ip.int_lower[p], lo);
    if (ip.int_upper[p] != up) bblpdata_int_upper_changed(&ctx_->lpdata, j, ip.int_upper[p], up);
    ip.int_lower[p] = lo;
    ip.int_upper[p] = up;
  }
  bool rows_hold() {
    std::vector<double> &lo = ctx_->node.col_lower, &up = ctx_->node.col_upper;
    return bandb_check_row_activities(ctx_, &ctx_->lpdata, ctx_->settings.feas_tol,
                                      ctx_->settings.zero_tol, nullptr, lo.data(), up.data()) >= 0;
  }
  int time_check() const {
    const int answer =
        callback_dispatch(ctx_->model, ctx_->stats.start_time, deadline_, kLocMip, 1);
    if (answer < 0) return ZKERR_USER_INTERRUPT;
    return answer > 0 ? ZKERR_TIME_LIMIT : 0;
  }
  bool propagate();
  void take_back(const std::vector<int> &lower, const std::vector<int> &upper);
  int leaf(bool *settled);
};

// The integer bounds the leaf's assignment implies through the rows (and the cutoff), then,
// once the root's reduced costs are recorded, through the objective, in the branch-and-bound
// data; false when the assignment holds no point. The reduced costs are the root relaxation's
// with the objective they were taken at, so they bound every point of a leaf's box; an incumbent
// that an earlier leaf found makes them fix more.
bool LinkingSearch::propagate() {
  BoundPropagationInput in;
  in.seed_cols = order_.data();
  in.seed_count = static_cast<int>(order_.size());
  in.lower = ctx_->node.col_lower.data();
  in.upper = ctx_->node.col_upper.data();
  int changes = 0;
  if (bandb_propagate_bounds(ctx_, in, &propagation_, &changes) < 0) return false;
  const BnbRelaxState &r = ctx_->relax;
  if (r.root_reduced_costs_valid &&
      static_cast<int>(r.root_reduced_costs.size()) >= ctx_->lpdata.col_count)
    bandb_reduced_cost_tighten(ctx_, r.root_objective_for_fixing, r.root_reduced_costs.data());
  return true;
}

// The integer bounds of every column back at lower / upper, the row data told.
void LinkingSearch::take_back(const std::vector<int> &lower, const std::vector<int> &upper) {
  const BbIpData &ip = ctx_->ipdata;
  for (int p = 0; p < ip.int_col_count; ++p) set_bounds(ip.int_col_list[p], lower[p], upper[p]);
}

// A complete assignment: the rest solved as a restricted sub-MIP whose own problem takes the
// assignment's bounds; the working model keeps its own. *settled: the assignment holds no point
// better than the incumbent beyond the ones the sub-MIP handed over.
int LinkingSearch::leaf(bool *settled) {
  *settled = false;
  BbIpData &ip = ctx_->ipdata;
  const std::vector<int> lower = ip.int_lower, upper = ip.int_upper;
  if (!propagate()) {
    take_back(lower, upper);
    *settled = true;
    return 0;
  }
  SubMipShape assignment;
  const bool shaped =
      bnbheu_shape_with_fixings(ctx_, start_lower_.data(), start_upper_.data(), ip.int_lower.data(),
                                ip.int_upper.data(), &assignment);
  int fixed = 0;
  for (int p = 0; p < ip.int_col_count; ++p) fixed += ip.int_lower[p] == ip.int_upper[p];
  take_back(lower, upper);
  if (!shaped) return ZKERR_OUT_OF_MEMORY;
  const double elapsed = seconds_since(ctx_->stats.start_time);
  const double left =
      ctx_->settings.has_time_limit ? ctx_->settings.timlim - elapsed : kNoTimeLimitLeft;
  const double budget = deadline_ < 0 ? left : std::max(deadline_ - elapsed, 0.0);
  const double cutoff_before = ctx_->incumbent.incumbent_obj;
  int rc = 0, exhausted = 0, optimal = 0, stopped_early = 0, no_solution = 0, found = 0,
      presolved = 0;
  bnbheu_solve_restricted_submip(ctx_, saved_point_.data(), budget, left, left, fixed, &rc,
                                 &exhausted, &optimal, &stopped_early, &no_solution, &found,
                                 &presolved, nullptr, nullptr, nullptr, 1, nullptr, nullptr,
                                 nullptr, &assignment);
  // A point the sub-MIP found and the incumbent check refused leaves its region unsettled.
  const bool refused = found && !(ctx_->incumbent.incumbent_obj < cutoff_before);
  *settled = exhausted != 0 && !refused;
  return rc;
}

int LinkingSearch::run(const double *point, int *complete, int stop_at_first) {
  *complete = 0;
  if (!rows_hold()) return 0;
  const int depth = static_cast<int>(order_.size());
  std::vector<int> tried(depth, 0), first(depth, 0), low(depth, 0);
  for (int q = 0; q < depth; ++q) {
    const int j = order_[q];
    low[q] = ctx_->ipdata.int_lower[position(j)];
    const bool up = point ? point[j] - low[q] >= 0.5
                          : bblpdata_objective_coef(&ctx_->lpdata, j) * ctx_->lpdata.obj_sign <= 0;
    first[q] = low[q] + (up ? 1 : 0);
  }
  bool all_settled = true, cut_short = false;
  int level = 0, nodes = 0, rc = 0;
  while (rc == 0) {
    if (nodes++ % kNodesBetweenChecks == 0 && (rc = time_check()) != 0) break;
    const int j = order_[level];
    if (tried[level] == (kTriedLower | kTriedUpper)) {
      set_bounds(j, low[level], low[level] + 1);
      tried[level] = 0;
      if (level == 0) break;
      --level;
      if ((rc = time_check()) != 0) break;
      continue;
    }
    const int v = tried[level] == 0 ? first[level] : 2 * low[level] + 1 - first[level];
    tried[level] |= v == low[level] ? kTriedLower : kTriedUpper;
    set_bounds(j, v, v);
    if (!rows_hold()) continue;
    if (level + 1 < depth) {
      ++level;
      continue;
    }
    bool settled = false;
    rc = leaf(&settled);
    all_settled = all_settled && settled;
    if (rc == 0 && stop_at_first) {
      cut_short = true;
      break;
    }
  }
  for (int q = 0; q < depth; ++q) set_bounds(order_[q], low[q], low[q] + 1);
  // The enumeration's own deadline ends it without ending the solve.
  if (rc == ZKERR_TIME_LIMIT) {
    cut_short = true;
    rc = 0;
  }
  *complete = rc == 0 && !cut_short && all_settled ? 1 : 0;
  return rc;
}

}  // namespace

bool knapsolve_linking_enumeration_wanted(const MipBnbContext *ctx, int count, int split) {
  if (count < 1 || count > kLinkingEnumerationLimit) return false;
  const BnbSettings &s = ctx->settings;
  if (!s.is_submip || s.submip_mode > 1) return split || count < kTopSplitLimit;
  return count < kSubMipLimit && (split || count <= kSubMipUnsplitLimit);
}

int knapsolve_solve_by_submip(MipBnbContext *ctx, int count, const int *columns,
                              const double *point, const double *weights, int *complete,
                              int stop_at_first, double deadline) {
  *complete = 0;
  const BbLpData &lp = ctx->lpdata;
  if (count < 1 || lp.has_nonlinear || lp.nonlinear_rows > 0 || !lp.row_matrix) return 0;
  for (int q = 0; q < count; ++q)
    if (!open_unit_range(ctx, columns[q])) return 0;
  try {
    std::vector<int> order(columns, columns + count);
    std::vector<double> weight(lp.col_count, 0.0);
    for (int j : order) weight[j] = priority(ctx, j, point, weights);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return weight[a] > weight[b]; });
    std::stable_partition(order.begin(), order.end(),
                          [&](int j) { return in_packing_row(ctx, j); });
    LinkingSearch search(ctx, std::move(order), deadline);
    if (!search.allocate()) return ZKERR_OUT_OF_MEMORY;
    return search.run(point, complete, stop_at_first);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
}

int knapsolve_linking_solve_run(const MipView &view, HeuristicCall &call) {
  MipBnbContext *ctx = view.records;
  const std::vector<int> &columns = ctx->relax.link_columns;
  return knapsolve_solve_by_submip(ctx, static_cast<int>(columns.size()), columns.data(), view.x,
                                   call.costs, &call.result, 0, call.time_limit);
}
