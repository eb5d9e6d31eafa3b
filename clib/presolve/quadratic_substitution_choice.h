// The choice both presolves make for the quadratic substitution: which columns, each with one
// objective term shared with a partner column of the same equation, leave through that equation,
// and the tidying of the objective terms the substitutions wrote.
#ifndef PRESOLVE_QUADRATIC_SUBSTITUTION_CHOICE_H
#define PRESOLVE_QUADRATIC_SUBSTITUTION_CHOICE_H

#include <functional>
#include <vector>

#include "presolve/lp_quadratic_terms.h"

// A column that may leave through equation `row`: its one live entry, and the row implies its
// bounds.
struct QuadSubstitutionCandidate {
  int col, row;
};

// A column that leaves: its term q x_col x_partner becomes terms between the partner and the
// row's other columns; u is q over the column's coefficient in the row.
struct QuadSubstitution {
  int col, partner, row;
  double u;
};

// What the choice reads of the working model: whether a column is live, and the coefficient of
// a live column in a row (0 when it has none).
struct QuadSubstitutionModel {
  int col_count = 0, row_count = 0;
  double obj_sense = 1;
  std::function<bool(int col)> live;
  std::function<double(int row, int col)> coefficient;
};

// The candidates (in the order given) that leave: a column whose only objective term among
// `terms` is an off-diagonal one with a live partner of its row (and that has no term of a
// constraint row), when the partner's new diagonal term is convex in the objective's sense. A
// partner is never substituted itself and a row serves one substitution. May throw
// std::bad_alloc.
std::vector<QuadSubstitution> genpre_choose_quadratic_substitutions(
    const QuadSubstitutionModel &model, const QuadEntries &terms,
    const std::vector<QuadSubstitutionCandidate> &candidates);

// Sums the terms of one pair into the first of them, in the order of first occurrence, and
// drops the terms that sum to 0. May throw std::bad_alloc.
void genpre_tidy_quadratic_terms(QuadTermList *terms);

#endif
