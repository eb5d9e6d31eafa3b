// The quadratic substitution pass of the LP presolve: a column whose only objective term is an
// off-diagonal one with a partner in the same equation is expressed through that equation and
// substituted into the objective, when the partner's new diagonal term is convex in the
// objective's sense.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "model/solver_model.h"
#include "presolve/lp_pass_support.h"
#include "presolve/lp_quadratic_terms.h"
#include "presolve/presolve_stack.h"

namespace {

using namespace lp_pass;

// What the pass knows of a column's quadratic terms.
struct ColumnTerms {
  int objective = 0;     // objective terms (a diagonal one counts 2)
  bool in_rows = false;  // a term of a constraint row
  int partner = -1;      // the other column of its last off-diagonal objective term
  double coef = 0;       // that term's value
};

std::vector<ColumnTerms> census(const LpPresolveContext *ctx, const QuadEntries &terms) {
  std::vector<ColumnTerms> cols(ctx->lp.col_count);
  for (int t = 0; t < terms.count(); ++t) {
    const int a = terms.cols1[t], b = terms.cols2[t];
    if (terms.rows[t] >= 0) {
      cols[a].in_rows = cols[b].in_rows = true;
      continue;
    }
    const bool live_a = live_column(ctx, a), live_b = live_column(ctx, b);
    if (!live_a || !live_b) {
      if (live_a || live_b) ++cols[live_a ? a : b].objective;
    } else if (a == b) {
      cols[a].objective += 2;
    } else {
      ++cols[a].objective;
      ++cols[b].objective;
      cols[a].partner = b;
      cols[b].partner = a;
      cols[a].coef = cols[b].coef = terms.values[t];
    }
  }
  return cols;
}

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

struct Substitution {
  int col, partner, row;
  double u;  // the term's value over the column's coefficient
};

// Removes column j through its row: its term with the partner becomes terms between the
// partner and the row's columns, its cost moves onto them and the constant. Returns 1 or 3.
int substitute(LpPresolveContext *ctx, PresolveCounters *counters, const Substitution &s,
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

// Sums the terms of one pair into the first of them, in the order of first occurrence, and
// drops the terms that sum to 0.
void tidy(QuadTermList *terms) {
  QuadTermList out;
  std::unordered_map<int64_t, size_t> at;
  for (size_t t = 0; t < terms->value.size(); ++t) {
    const int64_t key =
        (static_cast<int64_t>(terms->first[t]) << 32) | static_cast<uint32_t>(terms->second[t]);
    const auto [found, fresh] = at.emplace(key, out.value.size());
    if (!fresh) {
      out.value[found->second] += terms->value[t];
      continue;
    }
    out.first.push_back(terms->first[t]);
    out.second.push_back(terms->second[t]);
    out.value.push_back(terms->value[t]);
  }
  QuadTermList kept;
  kept.substituted = std::move(terms->substituted);
  for (size_t t = 0; t < out.value.size(); ++t) {
    if (out.value[t] == 0) continue;
    kept.first.push_back(out.first[t]);
    kept.second.push_back(out.second[t]);
    kept.value.push_back(out.value[t]);
  }
  *terms = std::move(kept);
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
  std::vector<int> candidates, candidate_rows(ctx->lp.col_count, -1);
  for (int j = 0; j < ctx->stack->orig_ncols; ++j) {
    if (ctx->col_status[j] != 1 || !is_quadratic(ctx, j)) continue;
    candidate_rows[j] = candidate_row(ctx, j, tau);
    if (candidate_rows[j] >= 0) candidates.push_back(j);
  }
  if (candidates.empty()) return kPassNoChange;
  const std::vector<ColumnTerms> cols = census(ctx, all);
  const double sigma = ctx->lp.obj_sense;
  std::vector<Substitution> accepted;
  // A partner is never substituted itself, and a row serves one substitution.
  std::vector<char> substituted(ctx->lp.col_count, 0), partner(ctx->lp.col_count, 0);
  std::vector<char> row_used(ctx->lp.row_count, 0);
  for (int j : candidates) {
    const ColumnTerms &t = cols[j];
    const int p = t.partner, r = candidate_rows[j];
    if (t.objective != 1 || t.in_rows || p < 0 || partner[j] || !live_column(ctx, p) ||
        substituted[p] || row_used[r])
      continue;
    double g = 0, o = 0;
    for_row(ctx, r, [&](int q, double w) {
      if (q == j) g = w;
      if (q == p) o = w;
    });
    if (o == 0 || -o * sigma * t.coef * g <= 0) continue;
    accepted.push_back({j, p, r, t.coef / g});
    substituted[j] = partner[p] = row_used[r] = 1;
  }
  if (accepted.empty()) return kPassNoChange;
  for (const Substitution &s : accepted) {
    const int rc = substitute(ctx, counters, s, terms);
    if (rc == kPassNoMemory) return rc;
  }
  tidy(terms);
  return kPassChanged;
}

}  // namespace

int genpre_quadratic_substitution(LpPresolveContext *ctx, PresolveCounters *counters) {
  return guarded([&] { return run(ctx, counters); });
}
