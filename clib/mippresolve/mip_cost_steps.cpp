/*
 * Covers four independent steps over the presolve context: counting nonlinear entries per row,
 * writing a log header, moving uniform partition-row costs into the objective constant, and
 * shrinking very large costs. The objective shift first collects candidate rows, then tests each
 * again as it is taken, because rows taken earlier have already zeroed and marked columns. The
 * rescaling first measures the cost range over the eligible columns and only then transforms
 * columns, each one recorded on the presolve stack.
 */
#include "mippresolve/mip_cost_steps.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/bb_records.h"
#include "mippresolve/mip_records.h"
#include "model/log_callbacks.h"
#include "model/query_model.h"
#include "model/solver_model.h"

namespace {

constexpr int32_t kColNoRescale = 0x10;  // column mark: the column's cost keeps its scale
constexpr double kLargeCost = 1e7;
constexpr double kCostSpread = 1e8;
constexpr double kSmallestScaledCoefficient = 1e-6;

double zero_tol_of(const MipPresolveContext &ctx) {
  return (ctx.tolerances ? *ctx.tolerances : MipPresolveTolerances{}).zero_tol;
}

// +1 for a set-packing row, -1 for one read through complements, 0 for any other row.
int literal_factor(const BbLpData &lp, int i) {
  // The factor multiplies a coefficient, so a positive product means the literal is x itself and a
  // negative one means it is 1 - x.
  if (lp.row_class[i] == kRowSetPacking) return 1;
  if (lp.row_class[i] == kRowSetPackingReversed) return -1;
  return 0;
}

// The live entries of row i: columns still in the model with a nonzero coefficient.
template <class Visit>
void for_live_entries(const MipPresolveContext &ctx, int i, Visit visit) {
  const SparseMatrix *rw = ctx.lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (rw->value[p] != 0.0 && ctx.col_status[rw->index[p]] >= 0) visit(rw->index[p], rw->value[p]);
}

// The number of live entries of row i when every one has the same cost per literal (the cost,
// negated for a complemented entry) within the zero tolerance and, with marks, none is marked;
// 0 otherwise. *common receives that cost.
int uniform_literal_cost_row(const MipPresolveContext &ctx, int i, const int32_t *marks,
                             double *common) {
  const BbLpData &lp = *ctx.lp;
  const int d = literal_factor(lp, i);
  if (d == 0 || (lp.row_flags[i] & (kRowIgnored | kRowStale))) return 0;
  const double tol = zero_tol_of(ctx);
  int count = 0;
  bool uniform = true;
  for_live_entries(ctx, i, [&](int j, double a) {
    // A cost c on x is -c per literal 1 - x, plus a constant c that shift_row_costs adds.
    const double cost = a * d > 0 ? ctx.costs[j] : -ctx.costs[j];
    if (count == 0) *common = cost;
    // Each cost is compared with the row's first, not with its neighbour, so small differences
    // cannot add up along the row. *common is meaningful only when the result is nonzero.
    if (std::fabs(cost - *common) > tol || (marks && marks[j] != 0) || ctx.col_status[j] == 0)
      uniform = false;
    ++count;
  });
  return uniform ? count : 0;
}

// Example: costs 5, 5 and -5, the third entry complemented, give 5 per literal; the constant gains
// -5 + 5 = 0, which matches both x1 = x3 = 1 (5 - 5) and all three at 0.
void shift_row_costs(MipPresolveContext *ctx, int i, double common, int32_t *marks) {
  const int d = literal_factor(*ctx->lp, i);
  for_live_entries(*ctx, i, [&](int j, double a) {
    // Must read the cost before it is cleared below.
    if (a * d < 0) ctx->lp->obj_constant += ctx->costs[j];
    // One-based, so that row 0 differs from an unmarked column.
    marks[j] = i + 1;
    ctx->costs[j] = 0;
  });
  ctx->lp->obj_constant += common;
}

bool is_integer(const MipPresolveContext &ctx, int j) {
  return ctx.ip && !ctx.ip->int_map.empty() && ctx.ip->int_map[static_cast<size_t>(j)] >= 0;
}

bool rescalable(const MipPresolveContext &ctx, const PresolveStack &stack, int j) {
  // Zero costs are left out; otherwise the smallest cost would be 0 and the spread test would pass
  // for every large cost.
  return ctx.col_status[j] > 0 && !is_integer(ctx, j) && ctx.costs[j] != 0.0 &&
         !(stack.col_marks && (stack.col_marks[j] & kColNoRescale));
}

// A cost of 5e8 is divided by 100 and becomes 5e6.
double rescale_factor(double cost) {
  const double c = std::fabs(cost);
  return c > 1e9 ? 1000 : (c > 1e8 ? 100 : 10);
}

// Every entry of column j in a live row keeps at least the smallest coefficient once divided.
bool coefficients_survive(const MipPresolveContext &ctx, int j, double factor) {
  const BbLpData &lp = *ctx.lp;
  const SparseMatrix *cw = lp.col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const double a = cw->value[p];
    if (a == 0.0 || (lp.row_flags[cw->index[p]] & kRowIgnored)) continue;
    // With factor 100 an entry of 5e-5 would become 5e-7, so the column is refused; no smaller
    // factor is tried.
    if (std::fabs(a) / factor < kSmallestScaledCoefficient) return false;
  }
  return true;
}

}  // namespace

void mippre_count_nonlinear_row_entries(SolverModel *model, const BbLpData &lp, int32_t *row_counts,
                                        int32_t *row_list) {
  std::fill(row_counts, row_counts + lp.row_count, 0);
  for (int j = 0; j < lp.col_count; ++j) {
    int count = 0;
    // The first query only obtains the count, the second fills row_list.
    if (query_nlp_column(model, j, &count, nullptr, nullptr) != 0 || count <= 0) continue;
    if (query_nlp_column(model, j, &count, row_list, nullptr) != 0) continue;
    for (int k = 0; k < count; ++k)
      if (row_list[k] >= 0 && row_list[k] < lp.row_count) ++row_counts[row_list[k]];
  }
}

void mippre_log_header(SolverModel *model) {
  if (model->log_cb) model_forward_log_line(model, kMipPresolveLogHeader);
}

int mippre_partition_objective_shift(MipPresolveContext *ctx, int32_t *marks, int32_t *pairs) {
  const BbLpData &lp = *ctx->lp;
  std::fill(marks, marks + lp.col_count, 0);
  int pair_count = 0;
  for (int i = 0; i < lp.row_count; ++i) {
    double common = 0;
    const int length = uniform_literal_cost_row(*ctx, i, nullptr, &common);
    if (length == 0) continue;
    pairs[2 * pair_count] = i;
    pairs[2 * pair_count + 1] = length;
    ++pair_count;
  }
  std::vector<int> order;
  try {
    order.resize(static_cast<size_t>(pair_count));
  } catch (const std::bad_alloc &) {
    // No cost has moved yet and all marks are still 0.
    return 0;
  }
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return pairs[2 * a + 1] > pairs[2 * b + 1]; });
  int moved = 0;
  for (const int k : order) {
    const int i = pairs[2 * k];
    double common = 0;
    // The sense is checked only here, since an inequality may hold with no literal at 1. Passing
    // the marks rejects a row sharing a column with one already taken.
    if (lp.row_sense[i] != kSenseEqual || uniform_literal_cost_row(*ctx, i, marks, &common) == 0)
      continue;
    shift_row_costs(ctx, i, common, marks);
    moved = 1;
  }
  return moved;
}

int mippre_scale_large_costs(MipPresolveContext *ctx, PresolveStack *stack) {
  const BbLpData &lp = *ctx->lp;
  if (lp.quad_terms > 0 || lp.cone_count > 0 || lp.cone_members > 0) return 0;
  double largest = 0, smallest = HUGE_VAL;
  for (int j = 0; j < lp.col_count; ++j) {
    if (!rescalable(*ctx, *stack, j)) continue;
    largest = std::max(largest, std::fabs(ctx->costs[j]));
    smallest = std::min(smallest, std::fabs(ctx->costs[j]));
  }
  // With no eligible column, largest stays 0 and the test fails. A smallest cost of 2 needs a
  // largest above 2e8.
  if (!(largest > kLargeCost && largest > kCostSpread * smallest)) return 0;
  int scaled = 0;
  for (int j = 0; j < lp.col_count; ++j) {
    if (!rescalable(*ctx, *stack, j) || std::fabs(ctx->costs[j]) < kLargeCost) continue;
    const double factor = rescale_factor(ctx->costs[j]);
    if (!coefficients_survive(*ctx, j, factor)) continue;
    // Substitutes x = 0 + x' / factor. On failure, columns rescaled earlier in the loop stay
    // rescaled.
    if (mippresl_transform_column(ctx, stack, j, 0, 1 / factor) != 0) return 3;
    scaled = 1;
  }
  return scaled;
}
