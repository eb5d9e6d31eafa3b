// Integrality that the rows of a relaxed model imply: continuous variables whose every feasible
// value is whole get the integer (or binary) type, so that the branch and bound can branch on
// them.
#ifndef GLOBAL_CONSPROP_IMPLIED_H
#define GLOBAL_CONSPROP_IMPLIED_H

struct SolverModel;

// Types variables of `relax` (its variable table and its column types) as integral where a
// linear equality row or a defining row "op(operands) - x" forces it, pass after pass while a
// pass types more. Returns 0, or 2067 when a defining row applies a vector, string or stochastic
// operator or a word that is no operator.
int consprop_implied_integers(SolverModel *relax);

// The number of objective and constraint rows of `relax` that read variable v.
int consprop_rows_reading(const SolverModel *relax, int v);

#endif
