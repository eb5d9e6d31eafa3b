// The quadratic terms of the LP presolve's reduced model: the terms of removed columns folded
// into constants, costs, right-hand sides and matrix entries, new objective terms merged into
// the kept ones, and the quadratic parts of a mapped solution's reduced costs and objectives.
//
// Terms follow the model's convention: a term (i, k, q) adds q x_i x_k to its row for i != k
// and q x_i^2 / 2 for i = k; row -1 is the objective.
#ifndef PRESOLVE_LP_QUADRATIC_TERMS_H
#define PRESOLVE_LP_QUADRATIC_TERMS_H

#include <cstdint>
#include <vector>

struct SolverModel;
struct LpPresolveContext;
struct PresolveCounters;

// Quadratic entries as the loader takes them, objective entries first, then the rows' entries
// in row order.
struct QuadEntries {
  std::vector<int> rows, cols1, cols2;
  std::vector<double> values;
  int count() const { return static_cast<int>(values.size()); }
  void add(int row, int col1, int col2, double value) {
    rows.push_back(row);
    cols1.push_back(col1);
    cols2.push_back(col2);
    values.push_back(value);
  }
};

// A linear entry a removed column leaves in a kept row: coefficient `value` of `col`, both in
// the working copy's numbering.
struct FoldedEntry {
  int row;
  int col;
  double value;
};

// New objective terms between columns of the working copy (first <= second), and the columns
// the substitution that made them removed.
struct QuadTermList {
  std::vector<int> first, second;
  std::vector<double> value;
  std::vector<int> substituted = {};
};

// Every quadratic term of the model, block after block. May throw std::bad_alloc.
void genpre_read_quadratic_terms(const SolverModel *model, QuadEntries *out);

// The quadratic substitution pass: a column with one live entry, in an equation that implies
// its bounds, whose only objective term is an off-diagonal one with a column of the same row
// (and no term of a constraint row), is expressed through the row and substituted into the
// objective when the partner's new diagonal term is convex in the objective's sense. The new
// terms go to ctx's new_quadratic_terms, summed by pair; each substitution pushes kind 16 and
// deletes the row. Returns 0 (nothing substituted), 1, or 3 (out of memory).
int genpre_quadratic_substitution(LpPresolveContext *ctx, PresolveCounters *counters);

// Reads the original's quadratic terms and folds those that involve removed columns (their
// value is their lower bound in `ctx`): into ctx's costs and objective constant for objective
// terms, into the right-hand side of a kept row or a linear entry of it for row terms (an entry
// of magnitude at most the working copy's coef_tol is dropped, and so is every term of a deleted
// row). Terms with a column the quadratic substitution removed are dropped (the new terms stand
// for them). The kept terms go into `kept` with rows and columns renumbered through `row_new` and
// `col_new` (-1 for a dropped one); the linear entries into `entries`. Returns 0, 2001 or the
// query's code.
int genpre_fold_quadratic_terms(SolverModel *original, LpPresolveContext *ctx,
                                const std::vector<int> &row_new, const std::vector<int> &col_new,
                                QuadEntries *kept, std::vector<FoldedEntry> *entries);

// Merges the new objective terms, renumbered through `col_map` (reduced column of each
// working-copy column, negative for a removed one), into the objective block of `entries`: a
// pair the block holds gets the term's value added, any other pair becomes a new objective
// entry ahead of the row entries. Returns 1, or 0 with `entries` unchanged when a term names a
// removed column.
int genpre_merge_quadratic_terms(QuadEntries *entries, const QuadTermList &terms,
                                 const int32_t *col_map);

// Adds the quadratic parts of the Lagrangian's gradient to the reduced costs d at x with row
// duals y: Q_0 x of the objective, minus y_r Q_r x of each row r.
void genpre_add_quadratic_dual_terms(const SolverModel *model, const double *x, const double *y,
                                     double *d);

// Takes x'Q_r x / 2 of each row r's terms off the row's slack.
void genpre_subtract_quadratic_activity(const SolverModel *model, const double *x, double *slacks);

// x'Q x / 2 of the objective's terms (row -1) or of row `row`'s terms.
double genpre_quadratic_value(const SolverModel *model, int row, const double *x);

// The quadratic parts of the dual objective at x with row duals y: -x'Q_0 x / 2 plus
// y_r x'Q_r x / 2 over the rows.
double genpre_quadratic_dual_value(const SolverModel *model, const double *x, const double *y);

#endif
