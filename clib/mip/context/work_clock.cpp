// The work clock (see work_clock.h).
#include "mip/context/work_clock.h"

#include <algorithm>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

// Keeps a deterministic clock by adding units to one counter, stats.work_units, and dividing by a
// fixed rate to get seconds. The counting functions add to it from iterations, solves and model
// size, with the size of the active cuts included for the context's own solves. The elapsed time,
// the limits and the marks only read it, so work that is never counted stays invisible to them.
// Negative sizes count as 0 in the weights.
double bnbwork_iteration_units(int rows, int cols, int nonzeros) {
  return kIterationOverheadUnits + std::max(rows, 0) + std::max(cols, 0) + std::max(nonzeros, 0);
}

double bnbwork_iteration_weight(const MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  return bnbwork_iteration_units(lp.row_count, lp.col_count, lp.nonzero_count);
}

// One solve on 1000 rows, 2000 columns and 10000 nonzeros weighs 4 * 13000 = 52000 units.
double bnbwork_solve_weight(const MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  const double entries = std::max(lp.row_count, 0) + std::max(lp.col_count, 0) +
                         static_cast<double>(std::max(lp.nonzero_count, 0));
  return kSolveUnitsPerEntry * entries;
}

void bnbwork_active_cuts(const MipBnbContext *ctx, double *rows, double *nonzeros) {
  *rows = *nonzeros = 0;
  const CutPool *pool = ctx->model ? ctx->model->cut_pool : nullptr;
  if (!pool || !pool->rows || !pool->status) return;
  // The smaller of the two counts keeps start[i + 1] within the stored vectors.
  const int count = std::min(pool->count, pool->rows->num_vectors);
  const int *start = pool->rows->start;
  for (int i = 0; i < count; ++i) {
    if (pool->status[i] == 0) continue;
    *rows += 1;
    *nonzeros += start[i + 1] - start[i];
  }
}

void bnbwork_count_solves(MipBnbContext *ctx, double iterations, int solves) {
  double cut_rows = 0, cut_nonzeros = 0;
  bnbwork_active_cuts(ctx, &cut_rows, &cut_nonzeros);
  // Cuts enlarge both weights: 10 active cuts with 200 nonzeros add 210 units to each iteration
  // and 840 to each solve.
  const double cuts = cut_rows + cut_nonzeros;
  ctx->stats.work_units += iterations * (bnbwork_iteration_weight(ctx) + cuts) +
                           solves * (bnbwork_solve_weight(ctx) + kSolveUnitsPerEntry * cuts);
}

void bnbwork_count_model_solves(MipBnbContext *ctx, int rows, int cols, int nonzeros,
                                double iterations, int solves) {
  const double entries = std::max(rows, 0) + std::max(cols, 0) +
                         static_cast<double>(std::max(nonzeros, 0));
  ctx->stats.work_units += iterations * bnbwork_iteration_units(rows, cols, nonzeros) +
                           solves * kSolveUnitsPerEntry * entries;
}

double bnbwork_seconds_of(const MipBnbContext *ctx, double iterations) {
  return iterations * bnbwork_iteration_weight(ctx) / kWorkUnitsPerSecond;
}

double bnbwork_iterations_of(const MipBnbContext *ctx, double seconds) {
  return seconds * kWorkUnitsPerSecond / bnbwork_iteration_weight(ctx);
}

double bnbwork_elapsed(const MipBnbContext *ctx) {
  return (ctx->stats.work_units - ctx->stats.start_work_units) / kWorkUnitsPerSecond;
}

double bnbwork_root_seconds(const MipBnbContext *ctx) {
  const BnbRelaxState &r = ctx->relax;
  // A negative simplex count selects the barrier count instead; if that is negative too, it counts
  // as 0 below. Nonlinear iterations are added in either case.
  const int root = r.root_simplex_iterations >= 0 ? r.root_simplex_iterations
                                                  : r.root_barrier_iterations;
  return bnbwork_seconds_of(ctx, std::max(root, 0) + r.root_nlp_iterations);
}

double bnbwork_presolve_seconds(const MipBnbContext *ctx) {
  return bnbwork_seconds_of(ctx, kPresolveIterations);
}

bool bnbwork_limited(const MipBnbContext *ctx) {
  return ctx->settings.has_time_limit || ctx->settings.work_limit >= 0;
}

bool bnbwork_limit_spent(const MipBnbContext *ctx) {
  return ctx->settings.work_limit >= 0 && bnbwork_elapsed(ctx) >= ctx->settings.work_limit;
}

double bnbwork_time_left(const MipBnbContext *ctx, double none_left) {
  if (!bnbwork_limited(ctx)) return none_left;
  const double spent = bnbwork_elapsed(ctx);
  const BnbSettings &s = ctx->settings;
  // Past the check above, a missing time limit means that work_limit is set. With both, the
  // tighter one wins: limits of 60 and 2 with 0.5 spent leave 1.5.
  double left = s.has_time_limit ? s.timlim - spent : s.work_limit - spent;
  if (s.work_limit >= 0) left = std::min(left, s.work_limit - spent);
  return std::max(0.0, left);
}

// Keeps a pointer to the context and the counter's value now, so the context must outlive the
// mark.
WorkMark::WorkMark(const MipBnbContext *ctx) : ctx_(ctx), start_(ctx->stats.work_units) {}

double WorkMark::seconds() const {
  return (ctx_->stats.work_units - start_) / kWorkUnitsPerSecond;
}
