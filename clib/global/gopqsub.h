// The quadratic sub-problem of the global optimizer: a sub-model of a model whose nonlinear part
// is quadratic, in which equality rows were folded into the objective and the other rows and
// every dense block of quadratic terms became a sum of squares of new columns, with the verdict
// whether the model is convex or a cone model; and the values of the columns it eliminated by
// solving an equality row for them, once a solution of its sub-model is known.
#ifndef GLOBAL_GOPQSUB_H
#define GLOBAL_GOPQSUB_H

struct SolverModel;

// What gopquadsub found.
enum GopQuadStatus {
  kGopQuadNeither = 0,  // neither convex nor a cone model, or a block too large to judge
  kGopQuadNoTerms = 1,  // the model has no quadratic terms: nothing is built
  kGopQuadConvex = 2,   // the sub-model is a convex quadratic model
  kGopQuadCone = 3,     // the sub-model is a second-order cone model (loaded with its cones)
};

// Builds the sub-model of `model` into *sub and writes the verdict into *status. The model's
// elimination store is emptied first and then holds the records of this call. *sub stays as it
// was when the call ends before the sub-model is created (no terms, a block of more than 200
// variables, an error before); after an error while loading, *sub holds the sub-model for the
// caller to delete. With bit 0x4000 of the model's ZK_IPARAM_GOP_PRINTLEVEL set and 0x10000
// clear the steps are logged to "gopquadsub.log". Returns 0, 2010 for a null status or sub,
// 2001, 2015, or 2023 / 2017 when the user interrupts or the time limit passes.
int gopquadsub(SolverModel **sub, SolverModel *model, int *status);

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
