// The quadratic substitution pass of the LP presolve: a column whose only objective term is an
// off-diagonal one with a partner in the same equation is expressed through that equation and
// substituted into the objective, when the partner's new diagonal term is convex in the
// objective's sense.
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/solver_model.h"
#include "presolve/lp_pass_support.h"
#include "presolve/lp_quadratic_terms.h"
#include "presolve/presolve_stack.h"
#include "presolve/quadratic_substitution_choice.h"

namespace {

using namespace lp_pass;

// The equation through which column j could leave: its one live entry, in an equation that is
// not excluded, with a coefficient above the tolerance, and bounds the row implies. -1 for none.
int candidate_row(LpPresolveContext *ctx, int j, double tau) {
  int row = -1;
  double g = 0;
  for_column(ctx, j, [&](int i, double v) {
    if (row < 0) row = i, g = v;
  });
  if (row < 0 || ctx->lp.row_sense[row] != kSenseEqual || row_excluded(ctx, row) ||
      std::fabs(g) <= tau)
    return -1;
  refresh_row(ctx, row);
  const FreeTest free = free_bounds(ctx, row, j, g);
  return free.lower && free.upper ? row : -1;
}

// Removes column j through its row: its term with the partner becomes terms between the
// partner and the row's columns, its cost moves onto them and the constant. Returns 1 or 3.
int substitute(LpPresolveContext *ctx, PresolveCounters *counters, const QuadSubstitution &s,
               QuadTermList *terms) {
  const int j = s.col, p = s.partner, r = s.row;
  std::vector<int> &flags = ctx->lp.col_flags;
  flags[p] |= kColNonlinear;
  ctx->costs[p] += ctx->rhs[r] * s.u;
  double g = 0;
  for_row(ctx, r, [&](int q, double w) {
    if (q == j) {
      g = w;
      return;
    }
    terms->first.push_back(std::min(p, q));
    terms->second.push_back(std::max(p, q));
    terms->value.push_back(q == p ? -2 * s.u * w : -s.u * w);
    flags[q] |= kColNonlinear;
  });
  const double e = -ctx->costs[j] / g;
  for_row(ctx, r, [&](int q, double w) {
    if (q != j) ctx->costs[q] += w * e;
  });
  if (!geneli_record_quadratic_elimination(ctx, ctx->stack, r, j, p, s.u * g) ||
      !geneli_record_row_removal(r, ctx, ctx->stack, counters, 1))
    return kPassNoMemory;
  --counters->cols;
  ctx->col_status[j] = -1;
  terms->substituted.push_back(j);
  ctx->lp.obj_constant -= ctx->rhs[r] * e;
  ctx->lp.obj_flags |= kRowStale;
  return kPassChanged;
}

int run(LpPresolveContext *ctx, PresolveCounters *counters) {
  SolverModel *model = ctx->stack->model;
  QuadTermList *terms = ctx->new_quadratic_terms;
  if (!terms || ctx->lp.quad_terms == 0 || ctx->stack->linear_only) return kPassNoChange;
  QuadEntries all;
  genpre_read_quadratic_terms(model, &all);
  if (std::none_of(all.rows.begin(), all.rows.end(), [](int row) { return row < 0; }))
    return kPassNoChange;
  const double tau = std::max(ctx->params->lp_aij_zerotol, 1e-10);
  std::vector<QuadSubstitutionCandidate> candidates;
  for (int j = 0; j < ctx->stack->orig_ncols; ++j) {
    if (ctx->col_status[j] != 1 || !is_quadratic(ctx, j)) continue;
    const int row = candidate_row(ctx, j, tau);
    if (row >= 0) candidates.push_back({j, row});
  }
  QuadSubstitutionModel view;
  view.col_count = ctx->lp.col_count;
  view.row_count = ctx->lp.row_count;
  view.obj_sense = ctx->lp.obj_sense;
  view.live = [ctx](int j) { return live_column(ctx, j); };
  view.coefficient = [ctx](int r, int j) {
    double a = 0;
    for_row(ctx, r, [&](int q, double w) {
      if (q == j) a = w;
    });
    return a;
  };
  const std::vector<QuadSubstitution> accepted =
      genpre_choose_quadratic_substitutions(view, all, candidates);
  if (accepted.empty()) return kPassNoChange;
  for (const QuadSubstitution &s : accepted) {
    const int rc = substitute(ctx, counters, s, terms);
    if (rc == kPassNoMemory) return rc;
  }
  genpre_tidy_quadratic_terms(terms);
  return kPassChanged;
}

}  // namespace

int genpre_quadratic_substitution(LpPresolveContext *ctx, PresolveCounters *counters) {
  return guarded([&] { return run(ctx, counters); });
}
