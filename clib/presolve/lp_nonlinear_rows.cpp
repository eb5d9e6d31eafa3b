// Linearising the nonlinear rows of the LP presolve that lost their nonlinear entries.
#include "presolve/lp_nonlinear_rows.h"

#include <algorithm>
#include <vector>

#include "model/query_model.h"
#include "model/solver_model.h"
#include "presolve/lp_pass_support.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"
#include "zunka.h"

namespace {

// The point of the row's function: removed columns with a nonlinear entry in row i at their
// values, everything else 0. False when the structure cannot be read.
bool function_point(const LpPresolveContext *ctx, SolverModel *model, int i,
                    std::vector<double> *x) {
  std::vector<int> rows(std::max(model->num_rows, 1));
  for (int j = 0; j < model->num_cols; ++j) {
    if (ctx->col_status[j] >= 0 || !lp_pass::is_quadratic(ctx, j)) continue;
    int count = 0;
    if (query_nlp_column(model, j, &count, rows.data(), nullptr) != 0) return false;
    if (std::find(rows.begin(), rows.begin() + count, i) != rows.begin() + count)
      (*x)[j] = ctx->lower[j];
  }
  return true;
}

}  // namespace

bool genpre_linearise_row(LpPresolveContext *ctx, int i) {
  const PresolveStack *stack = ctx->stack;
  BbLpData &lp = ctx->lp;
  if (!lp_pass::row_excluded(ctx, i) || !stack->row_nl_counts || stack->row_nl_counts[i] != 0 ||
      lp.row_sense[i] == kSenseFree || lp.quad_terms != 0)
    return false;
  SolverModel *model = stack->model;
  const auto routine = reinterpret_cast<FdeRoutine>(model->funcalc_cb);
  if (!routine) return false;
  std::vector<double> x(model->num_cols, 0.0);
  if (!function_point(ctx, model, i, &x)) return false;
  double value = 0.0;
  int failed = 0;
  routine(model, model->funcalc_cb_data, 0, i, 1, x.data(), 1, nullptr, 0, &value, nullptr,
          &failed);
  if (failed != 0) return false;
  ctx->rhs[i] -= value;
  lp.row_flags[i] &= ~kRowNonlinear;
  if (!lp.row_nonlinear.empty()) lp.row_nonlinear[i] &= ~kRowNonlinear;
  --lp.nonlinear_rows;
  return true;
}
