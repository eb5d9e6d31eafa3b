// The quadratic sub-problem of the global optimizer: the values of the columns it eliminated by
// solving an equality row for them, once a solution of its sub-model is known.
#ifndef GLOBAL_GOPQSUB_H
#define GLOBAL_GOPQSUB_H

struct SolverModel;

// Walks the model's elimination store from the last record to the first and sets each
// eliminated column c of `x` (one value per column of the model) to the value that solves its
// row r for it: (rhs_r - quadratic part of r - sum of a_rj x_j over j != c) / a_rc, where a
// diagonal term (i, i, v) counts v/2 x_i^2 and an off-diagonal one v x_i x_j. Only the
// eliminated columns change. A record that no longer fits the model (a row or column out of
// range, or no non-zero coefficient of c in r) is passed over rather than divided by zero.
// Returns 0, 2001 when a work array cannot be had, or 2010 for a null x or a model without a
// matrix.
int gopqsub_restore_eliminated(const SolverModel *model, double *x);

#endif  // GLOBAL_GOPQSUB_H
