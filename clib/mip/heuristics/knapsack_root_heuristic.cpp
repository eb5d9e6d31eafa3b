// The knapsack root heuristic (see knapsack_root_heuristic.h).
#include "mip/heuristics/knapsack_root_heuristic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/context/best_bound.h"
#include "mip/context/bnb_context.h"
#include "mip/context/mip_view.h"
#include "mip/small_solvers/knapsack_solver.h"
#include "mippresolve/point_checks.h"

namespace {

// Solves the listed rows one at a time as knapsacks over the open columns and uses each optimum in
// one of two ways. An equality row's optimum goes straight to the best bound; an inequality row's
// solution only raises per-column counters. After the loop, if every row of the model was solved
// as an inequality, the counters become a 0-1 point, which is flipped column by column against
// running row residuals and offered as an incumbent. The steps share one work record, whose item
// arrays are refilled for each row while the counters, locks and costs last the whole call.
constexpr int kWorkReserve = 50000;
constexpr double kInfinity = 1e30;
// Bits, joined over the rows: a column with both set can break some row whichever way it moves.
constexpr uint8_t kLocksUp = 1, kLocksDown = 2;

// A column that the row solutions left between 0 and 1, and how the flip pass ranks it.
struct FlipCandidate {
  int32_t col;
  // The number of row solutions that disagree with the value the point gave the column, so the
  // most disputed columns are tried first.
  int32_t count;
  float score;
};

// The knapsack solver's time limit: -2 checks no time.
double time_limit(const MipBnbContext *ctx) {
  return ctx->settings.has_time_limit ? ctx->settings.timlim : -2.0;
}

bool fixed(const MipBnbContext *ctx, int j) {
  return ctx->node.col_lower[j] == ctx->node.col_upper[j];
}

bool knapsack_class(const MipBnbContext *ctx, int i) {
  const int c = static_cast<unsigned char>(ctx->lpdata.row_class[i]);
  return c == kRowUnitBinary || c == kRowBinaryKnapsack;
}

bool eligible(const MipBnbContext *ctx) {
  const int n = ctx->lpdata.col_count;
  return ctx->branch.special_rows_pack_first > 0 && !ctx->lpdata.has_nonlinear &&
         ctx->ipdata.bin_count == n && n <= kKnapsackRootMaxColumns &&
         ctx->incumbent.incumbent_obj >= kInfinity && ctx->lpdata.row_matrix &&
         !ctx->lpdata.row_class.empty();
}

// The arrays of one call, each of its own type.
struct KnapsackWork {
  std::vector<double> weights, costs, solution, dwork;
  std::vector<int> iwork, cols, taken;
  std::vector<double> costs_by_col, point, residual;
  std::vector<uint8_t> locks;
  std::vector<FlipCandidate> flips;
};

bool allocate(KnapsackWork *w, int n, int m) {
  try {
    w->weights.resize(n);
    w->costs.resize(n);
    w->solution.resize(n);
    w->cols.resize(n);
    // The sizes are handed to the solver as the scratch it may use: 100 columns and 40 rows give
    // 300 + 50000 + 100 = 50400 doubles, and 400 + 50000 = 50400 integers below.
    w->dwork.assign(3 * static_cast<size_t>(n) + kWorkReserve + std::max(m, n), 0.0);
    w->iwork.assign(4 * static_cast<size_t>(n) + kWorkReserve, 0);
    w->taken.assign(n, 0);
    w->costs_by_col.assign(n, 0.0);
    w->point.assign(n, 0.0);
    w->residual.assign(m, 0.0);
    w->locks.assign(n, 0);
    // At most one candidate is pushed per column, so later pushes do not reallocate outside this
    // try block.
    w->flips.reserve(n);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

double row_rhs(const MipBnbContext *ctx, int i) {
  return ctx->node.row_rhs.empty() ? ctx->lpdata.rhs[i] : ctx->node.row_rhs[i];
}

// The knapsack of row i over its open columns, in the internal minimising sense. Returns the
// number of items; *capacity and *constant take the fixed columns' share.
int build_knapsack(const MipBnbContext *ctx, int i, KnapsackWork *w, double *capacity,
                   double *constant) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const double s = ctx->lpdata.obj_sign;
  *capacity = row_rhs(ctx, i);
  *constant = ctx->lpdata.obj_constant;
  // Every fixed column counts here, whether or not the row holds it, because the constant belongs
  // to the whole objective. It stays in the model's own sense; the caller applies the sign.
  for (int j = 0; j < ctx->lpdata.col_count; ++j)
    if (fixed(ctx, j)) *constant += w->costs_by_col[j] * ctx->node.col_lower[j];
  int k = 0;
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    // In 3x + 4y <= 10 with x fixed at 1, the item list holds only y and the capacity falls to 7.
    if (fixed(ctx, j)) {
      *capacity -= rows->value[e] * ctx->node.col_lower[j];
      continue;
    }
    w->cols[k] = j;
    w->weights[k] = rows->value[e];
    // With an objective sign of -1 a cost of 5 becomes -5, so the solver can minimise in either
    // case.
    w->costs[k] = s * w->costs_by_col[j];
    ++k;
  }
  return k;
}

int direction(const MipBnbContext *ctx, int i, const KnapsackWork &w, int k) {
  const int sense = ctx->lpdata.row_sense[i];
  // Only the open columns' weights decide the side of an equality: -2 and 5 give 1 (<=), -2 and -3
  // give -1 (>=).
  if (sense != kSenseEqual) return sense;
  for (int p = 0; p < k; ++p)
    if (w.weights[p] > 0) return 1;
  return -1;
}

// Every open column is locked in one direction only by the listed rows (all rows of the model).
void note_locks(const MipBnbContext *ctx, int i, KnapsackWork *w) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const int sense = ctx->lpdata.row_sense[i];
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    const double a = rows->value[e];
    // An equality breaks either way, so it locks both. Otherwise the sign decides: an entry of 3
    // locks up in a <= row (sense 1) and down in a >= row (sense -1).
    if (sense == kSenseEqual)
      w->locks[j] |= kLocksUp | kLocksDown;
    else
      w->locks[j] |= sense * a > 0 ? kLocksUp : kLocksDown;
  }
}

// Fixed columns are exempt, since the point takes their bound and they are not flipped.
bool one_way_locked(const MipBnbContext *ctx, const KnapsackWork &w) {
  for (int j = 0; j < ctx->lpdata.col_count; ++j)
    if (!fixed(ctx, j) && w.locks[j] == (kLocksUp | kLocksDown)) return false;
  return true;
}

// The point the solved rows suggest, with its flip candidates.
void build_point(const MipBnbContext *ctx, int solved, KnapsackWork *w) {
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  const double s = ctx->lpdata.obj_sign;
  const std::vector<double> &x = ctx->relax.snapshot.x;
  const bool have_x = static_cast<int>(x.size()) >= n;
  for (int j = 0; j < n; ++j) {
    const float c = static_cast<float>(s * w->costs_by_col[j]);
    // When the snapshot does not cover all columns, every column gets 0.5 and the score depends on
    // the cost alone.
    const float xj = have_x ? static_cast<float>(x[j]) : 0.5f;
    if (fixed(ctx, j)) {
      w->point[j] = ctx->node.col_lower[j];
    } else if (w->locks[j] == kLocksDown) {
      w->point[j] = w->taken[j] > 0 ? 1 : 0;
      // With 3 rows, 2 of which took the column, cost 4 and relaxation value 0.75, the point has
      // 1, the count is 1 and the score is 4 * 0.25 = 1. Only columns set to 1 become candidates
      // here, because the flip goes down.
      if (w->taken[j] > 0) w->flips.push_back({j, m - w->taken[j], c * (1 - xj)});
    } else {
      w->point[j] = w->taken[j] == solved ? 1 : 0;
      // The same numbers for a column that is not down-locked give the point 0, count 2 and score
      // 3. Only columns set to 0 become candidates, because the flip goes up.
      if (w->taken[j] < solved) w->flips.push_back({j, w->taken[j], c * xj});
    }
  }
}

void compute_residuals(const MipBnbContext *ctx, KnapsackWork *w) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  for (int i = 0; i < ctx->lpdata.row_count; ++i) {
    double r = row_rhs(ctx, i);
    for (int e = rows->start[i]; e < rows->start[i + 1]; ++e)
      r -= rows->value[e] * w->point[lmatrix_plain_index(rows->index[e])];
    w->residual[i] = r;
  }
}

// Moves candidate j to its other value when no row of the column becomes violated.
void try_flip(const MipBnbContext *ctx, int j, KnapsackWork *w) {
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  const double tol = ctx->settings.feas_tol;
  // The candidates were chosen so that this step lands on 0 or 1: down-locked ones stand at 1, the
  // others at 0.
  const double delta = w->locks[j] == kLocksDown ? -1 : 1;
  // All rows are tested before any residual changes, so a refused flip leaves point and residuals
  // as they were.
  for (int e = cols->start[j]; e < cols->start[j + 1]; ++e) {
    const int i = lmatrix_plain_index(cols->index[e]);
    const int sense = ctx->lpdata.row_sense[i];
    if (sense == kSenseFree) continue;
    const double r = w->residual[i] - cols->value[e] * delta;
    // The residual is right-hand side minus activity. A <= row with residual 2 and an entry of 3
    // would fall to -1 on an upward flip, so the flip is refused; a >= row needs the opposite
    // sign.
    if (sense == kSenseEqual ? std::fabs(r) > tol : sense * r < -tol) return;
  }
  for (int e = cols->start[j]; e < cols->start[j + 1]; ++e)
    w->residual[lmatrix_plain_index(cols->index[e])] -= cols->value[e] * delta;
  w->point[j] += delta;
}

double point_objective(const MipBnbContext *ctx, const KnapsackWork &w) {
  double v = ctx->lpdata.obj_constant;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) v += w.costs_by_col[j] * w.point[j];
  return v;
}

// The point of the solved rows, flipped where the rows allow, offered as the incumbent.
int offer_point(MipBnbContext *ctx, int solved, KnapsackWork *w) {
  const BbLpData &lp = ctx->lpdata;
  build_point(ctx, solved, w);
  compute_residuals(ctx, w);
  // The flips only avoid breaking rows and are not meant to repair them, so a point that starts
  // out violated is dropped.
  if (mippre_max_row_violation(w->residual.data(), lp) >= ctx->settings.feas_tol) return 0;
  std::stable_sort(w->flips.begin(), w->flips.end(),
                   [](const FlipCandidate &a, const FlipCandidate &b) {
                     // Equal count and score keep the column order, as the sort is stable.
                     return a.count != b.count ? a.count > b.count : a.score < b.score;
                   });
  if (lp.col_matrix)
    for (const FlipCandidate &f : w->flips) try_flip(ctx, f.col, w);
  if (mippre_max_row_violation(w->residual.data(), lp) >= ctx->settings.feas_tol) return 0;
  const double objective = point_objective(ctx, *w);
  // The incumbent is kept in the minimising sense, so the objective is signed first; a tie is not
  // offered.
  if (lp.obj_sign * objective >= ctx->incumbent.incumbent_obj) return 0;
  int error = 0;
  ctx->services->offer_point(ctx,
                             {.x = w->point.data(),
                              .objective = objective,
                              .time_limit = ctx->settings.timlim,
                              .location = kFoundAtRoot},
                             &error);
  return error;
}

}  // namespace

int bandb_knapsack_root_heuristic(MipBnbContext *ctx, int *unused) {
  *unused = 0;
  if (!eligible(ctx)) return 0;
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.col_count, m = lp.row_count;
  const int listed = std::min<int>(ctx->branch.special_rows_pack_first,
                                   static_cast<int>(ctx->branch.special_rows.size()));
  KnapsackWork w;
  if (!allocate(&w, n, m)) return 0;
  for (int k = 0; k < lp.obj_count; ++k) w.costs_by_col[lp.obj_index[k]] = lp.obj_value[k];
  // Locks mean something only when all rows have been noted: one unlisted row could lock a column
  // the other way.
  const bool every_row = listed == m;
  if (every_row)
    for (int t = 0; t < listed; ++t) note_locks(ctx, ctx->branch.special_rows[t], &w);
  const bool inequalities = every_row && ctx->settings.heu_level > 0 && one_way_locked(ctx, w);
  int solved = 0;
  for (int t = 0; t < listed; ++t) {
    const int i = ctx->branch.special_rows[t];
    const bool equality = lp.row_sense[i] == kSenseEqual;
    // Equality rows are solved for the bound even with primal heuristics off; inequality rows only
    // when their solutions can build a point.
    if (!knapsack_class(ctx, i) || !(equality || inequalities)) continue;
    double capacity = 0, constant = 0;
    const int k = build_knapsack(ctx, i, &w, &capacity, &constant);
    if (k == 0) continue;
    double optimum = 0;
    int status = kKnapsackGaveUp;
    const int rc = knapsolve_knapsack(
        ctx->model, direction(ctx, i, w, k), k, w.weights.data(), capacity, w.costs.data(), nullptr,
        w.solution.data(), w.dwork.data(), w.iwork.data(), static_cast<int>(w.dwork.size()),
        static_cast<int>(w.iwork.size()), &optimum, &status, time_limit(ctx),
        ctx->settings.zero_tol, ctx->settings.feas_tol, ctx->settings.inttol,
        ctx->stats.start_time);
    if (rc) return rc;
    // A row given up is skipped, yet it leaves the solved count below the row count, so no point
    // is offered at the end.
    if (status != kKnapsackSolved) continue;
    if (equality) {
      // The constant is in the model's sense and the optimum in the minimising one. With sign -1,
      // a constant of 8 and an optimum of -5, the bound is -13.
      const int error = bandb_update_best_bound(ctx, lp.obj_sign * constant + optimum, nullptr,
                                                ctx->settings.timlim, 0, 0);
      if (error) return error;
      continue;
    }
    // Rounding lets a solution value of 0.9999999 count as taken.
    for (int p = 0; p < k; ++p) w.taken[w.cols[p]] += static_cast<int>(std::lround(w.solution[p]));
    ++solved;
  }
  // Equality rows and rows without open columns do not raise the count, so a model with either
  // gets no point.
  if (!inequalities || solved != m) return 0;
  return offer_point(ctx, solved, &w);
}
