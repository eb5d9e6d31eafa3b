// Quadratic terms of the reduced model and of the mapped solution.
#include "presolve/lp_quadratic_terms.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>

#include "model/solver_model.h"
#include "presolve/lp_pass_support.h"
#include "zunka.h"

namespace {

// Calls f(row, first column, second column, value) for each stored term, block after block.
template <typename F>
void for_each_term(const SolverModel *model, F f) {
  // Without terms the block arrays are never read, so no caller has to check for an empty model
  // first.
  if (model->qc_nz == 0) return;
  for (int32_t b = 0; b < model->qc_num_blocks; ++b) {
    const int32_t start = model->qc_block_start[b], len = model->qc_block_len[b];
    const int row = model->qc_block_row[b];
    for (int32_t t = start; t < start + len; ++t)
      f(row, model->qc_term_col1[t], model->qc_term_col2[t], model->qc_term_coef[t]);
  }
}

// What a term of removed columns leaves behind: a constant of its row (or the objective) and,
// with one column kept, a linear coefficient of that column.
struct FoldState {
  LpPresolveContext *ctx;
  std::vector<FoldedEntry> *entries;
  double coef_tol;

  // A constant c on a row's left side moves to the right: with v = 4 and a removed diagonal column
  // at 3, c = 0.5 * 4 * 9 = 18 turns a right-hand side of 20 into 2.
  void add_constant(int row, double value) {
    if (row < 0)
      ctx->lp.obj_constant += value;
    else
      ctx->rhs[row] -= value;
  }
  // Costs take even tiny values, since the tolerance guards only new matrix entries. Several terms
  // may push the same row and column; they are not summed here.
  void add_linear(int row, int col, double value) {
    if (row < 0) {
      ctx->costs[col] += value;
      return;
    }
    if (std::fabs(value) > coef_tol) entries->push_back({row, col, value});
  }
};

}  // namespace

void genpre_read_quadratic_terms(const SolverModel *model, QuadEntries *out) {
  for_each_term(model, [&](int row, int c1, int c2, double v) { out->add(row, c1, c2, v); });
}

int genpre_fold_quadratic_terms(SolverModel *original, LpPresolveContext *ctx,
                                const std::vector<int> &row_new, const std::vector<int> &col_new,
                                QuadEntries *kept, std::vector<FoldedEntry> *entries) {
  // Folding updates `ctx` term by term, so a failed allocation can leave its costs, constant and
  // right-hand sides partly changed.
  try {
    FoldState fold{ctx, entries, ctx->lp.coef_tol};
    std::vector<char> substituted(col_new.size(), 0);
    if (ctx->new_quadratic_terms)
      for (int j : ctx->new_quadratic_terms->substituted) substituted[j] = 1;
    for_each_term(original, [&](int row, int c1, int c2, double v) {
      // The sign test comes first because row -1 must not index `row_new`. Substituted columns
      // have to leave here, before their lower bound could be taken for their value.
      if ((row >= 0 && row_new[row] < 0) || substituted[c1] || substituted[c2]) return;
      const bool keep1 = col_new[c1] >= 0, keep2 = col_new[c2] >= 0;
      const double x1 = ctx->lower[c1], x2 = ctx->lower[c2];
      // Once this case is ruled out, a diagonal term has its column removed. Of an off-diagonal
      // one with v = 4 and the second column fixed at 3, the first keeps the linear coefficient
      // 12.
      if (keep1 && keep2)
        kept->add(row < 0 ? -1 : row_new[row], col_new[c1], col_new[c2], v);
      else if (c1 == c2)
        fold.add_constant(row, 0.5 * v * x1 * x1);
      else if (keep1)
        fold.add_linear(row, c1, v * x2);
      else if (keep2)
        fold.add_linear(row, c2, v * x1);
      else
        fold.add_constant(row, v * x1 * x2);
    });
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  return 0;
}

int genpre_merge_quadratic_terms(QuadEntries *entries, const QuadTermList &terms,
                                 const int32_t *col_map) {
  const int count = static_cast<int>(terms.value.size());
  // All pairs are translated before `entries` is touched, which is what lets the early return
  // leave it unchanged.
  std::vector<int> first(count), second(count);
  for (int t = 0; t < count; ++t) {
    const int a = col_map[terms.first[t]], b = col_map[terms.second[t]];
    if (a < 0 || b < 0) return 0;
    // Renumbering need not preserve the order of a pair, so it is restored here.
    first[t] = std::min(a, b);
    second[t] = std::max(a, b);
  }
  // Relies on the objective entries standing first; the count is also where new entries go in.
  int objective_end = 0;
  while (objective_end < entries->count() && entries->rows[objective_end] < 0) ++objective_end;
  // Where each pair of the objective block (and, after it, of the added entries) lies.
  std::unordered_map<int64_t, int> at;
  // The smaller column fills the high 32 bits and the larger the low ones, so (5, 2) and (2, 5)
  // share a key.
  const auto key = [](int a, int b) {
    return (static_cast<int64_t>(std::min(a, b)) << 32) | static_cast<uint32_t>(std::max(a, b));
  };
  for (int k = 0; k < objective_end; ++k) at.emplace(key(entries->cols1[k], entries->cols2[k]), k);
  QuadEntries added;
  for (int t = 0; t < count; ++t) {
    const auto found = at.find(key(first[t], second[t]));
    if (found == at.end()) {
      // Positions from `objective_end` on refer to `added`: with 3 objective entries, the first
      // new pair gets 3, index 0 there. A later term with that pair is summed into it.
      at.emplace(key(first[t], second[t]), objective_end + added.count());
      added.add(-1, first[t], second[t], terms.value[t]);
    } else if (found->second < objective_end) {
      entries->values[found->second] += terms.value[t];
    } else {
      added.values[found->second - objective_end] += terms.value[t];
    }
  }
  // The four arrays must grow at the same position to stay parallel; the row entries move back
  // behind the new ones.
  const auto insert = [objective_end](auto &into, const auto &from) {
    into.insert(into.begin() + objective_end, from.begin(), from.end());
  };
  insert(entries->rows, added.rows);
  insert(entries->cols1, added.cols1);
  insert(entries->cols2, added.cols2);
  insert(entries->values, added.values);
  return 1;
}

void genpre_add_quadratic_dual_terms(const SolverModel *model, const double *x, const double *y,
                                     double *d) {
  for_each_term(model, [&](int row, int c1, int c2, double v) {
    const double w = row < 0 ? 1.0 : -y[row];
    d[c1] += w * v * x[c2];
    // A diagonal term v x^2 / 2 has the single derivative v x, already added above; a second
    // addition would double it.
    if (c1 != c2) d[c2] += w * v * x[c1];
  });
}

void genpre_subtract_quadratic_activity(const SolverModel *model, const double *x, double *slacks) {
  for_each_term(model, [&](int row, int c1, int c2, double v) {
    if (row >= 0) slacks[row] -= c1 == c2 ? 0.5 * v * x[c1] * x[c1] : v * x[c1] * x[c2];
  });
}

double genpre_quadratic_value(const SolverModel *model, int row, const double *x) {
  double value = 0;
  for_each_term(model, [&](int r, int c1, int c2, double v) {
    // Every call walks the terms of all rows, whichever row is asked for.
    if (r == row) value += c1 == c2 ? 0.5 * v * x[c1] * x[c1] : v * x[c1] * x[c2];
  });
  return value;
}

double genpre_quadratic_dual_value(const SolverModel *model, const double *x, const double *y) {
  double value = 0;
  for_each_term(model, [&](int r, int c1, int c2, double v) {
    const double part = c1 == c2 ? 0.5 * v * x[c1] * x[c1] : v * x[c1] * x[c2];
    // The signs follow from taking x times the gradient off the Lagrangian: an objective part of 9
    // has x times gradient 18, leaving -9, and rows enter the Lagrangian with -y, which flips
    // theirs.
    value += r < 0 ? -part : y[r] * part;
  });
  return value;
}
