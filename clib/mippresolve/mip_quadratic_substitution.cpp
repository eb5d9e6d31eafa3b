// The quadratic substitution of the MIP presolve: candidates from the working copy, the choice
// shared with the LP presolve, and the substitution through the MIP records.
#include "mippresolve/mip_quadratic_substitution.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_singleton_columns.h"
#include "model/solver_model.h"
#include "presolve/lp_presolve.h"
#include "presolve/quadratic_substitution_choice.h"

namespace {

bool live(const MipPresolveContext *ctx, int j) {
  return ctx->col_status[j] >= 0;
}

bool continuous(const MipPresolveContext *ctx, int j) {
  const BbIpData *ip = ctx->ip;
  return !ip || j >= static_cast<int>(ip->int_map.size()) || ip->int_map[j] < 0;
}

bool nonlinear_column(const MipPresolveContext *ctx, int j) {
  const std::vector<int> &flags = ctx->lp->col_flags;
  return j < static_cast<int>(flags.size()) && (flags[j] & kColNonlinear) != 0;
}

// Calls f(column, coefficient) for each live column with a nonzero entry in row i.
template <typename F>
void for_row(const MipPresolveContext *ctx, int i, F f) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (rw->value[p] != 0.0 && live(ctx, rw->index[p])) f(rw->index[p], rw->value[p]);
}

// The equation through which column j could leave: its first entry in a live row with a nonzero
// coefficient, in an equation without nonlinear terms, above the zero tolerance, implying both
// of j's bounds. -1 for none.
int candidate_row(MipPresolveContext *ctx, int j, double zero_tol) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int i = cw->index[p];
    const double a = cw->value[p];
    if (a == 0.0 || (lp->row_flags[i] & kRowIgnored)) continue;
    if (lp->row_sense[i] != kSenseEqual || (lp->row_flags[i] & kRowNonlinear) ||
        std::fabs(a) <= zero_tol)
      return -1;
    return mippresl_row_implies_free(ctx, i, j, a) ? i : -1;
  }
  return -1;
}

double coefficient(const MipPresolveContext *ctx, int i, int j) {
  double a = 0;
  for_row(ctx, i, [&](int q, double w) {
    if (q == j) a = w;
  });
  return a;
}

// Column j leaves through its row: the partner's cost takes b_r u, its term with the partner
// becomes terms between the partner and the row's other columns, and the linear elimination
// moves its cost onto them and the constant. Returns 1 or kPassNoMemory.
int substitute(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
               const QuadSubstitution &s, PresolveQuadTerms *terms) {
  const int j = s.col, p = s.partner, r = s.row;
  std::vector<int> &flags = ctx->lp->col_flags;
  const double a_j = coefficient(ctx, r, j);
  for_row(ctx, r, [&](int q, double w) {
    if (q == j) return;
    terms->first.push_back(std::min(p, q));
    terms->second.push_back(std::max(p, q));
    terms->value.push_back(q == p ? -2 * s.u * w : -s.u * w);
    flags[q] |= kColNonlinear;
  });
  terms->substituted.push_back(j);
  ctx->costs[p] += ctx->rhs[r] * s.u;
  ctx->lp->obj_flags |= kRowStale;
  const int rc =
      mippresl_eliminate_free_singleton(ctx, stack, counters, r, j, a_j, nullptr, nullptr);
  return rc == 2 ? kPassChanged : kPassNoMemory;
}

int run(MipPresolveContext *ctx, SolverModel *model, PresolveCounters *counters,
        PresolveQuadTerms *terms) {
  const MipPresolveTolerances tol = ctx->tolerances ? *ctx->tolerances : MipPresolveTolerances{};
  QuadEntries all;
  genpre_read_quadratic_terms(model, &all);
  if (std::none_of(all.rows.begin(), all.rows.end(), [](int row) { return row < 0; }))
    return kPassNoChange;
  const BbLpData *lp = ctx->lp;
  std::vector<QuadSubstitutionCandidate> candidates;
  for (int j = 0; j < lp->col_count; ++j) {
    if (ctx->col_status[j] != 1 || !continuous(ctx, j) || !nonlinear_column(ctx, j)) continue;
    const int row = candidate_row(ctx, j, tol.zero_tol);
    if (row >= 0) candidates.push_back({j, row});
  }
  QuadSubstitutionModel view;
  view.col_count = lp->col_count;
  view.row_count = lp->row_count;
  view.obj_sense = lp->obj_sense;
  view.live = [ctx](int j) { return live(ctx, j); };
  view.coefficient = [ctx](int i, int j) { return coefficient(ctx, i, j); };
  const std::vector<QuadSubstitution> accepted =
      genpre_choose_quadratic_substitutions(view, all, candidates);
  if (accepted.empty()) return kPassNoChange;
  for (const QuadSubstitution &s : accepted)
    if (substitute(ctx, ctx->stack, counters, s, terms) == kPassNoMemory) return kPassNoMemory;
  genpre_tidy_quadratic_terms(terms);
  return kPassChanged;
}

}  // namespace

int mippre_quadratic_substitution(MipPresolveContext *ctx, SolverModel *model,
                                  PresolveCounters *counters, PresolveQuadTerms *terms) {
  if (model->qc_nz == 0) return kPassNoChange;
  try {
    return run(ctx, model, counters, terms);
  } catch (const std::bad_alloc &) {
    return kPassNoMemory;
  }
}
