// The LP postsolve: carries the solution of the reduced model back to the original model by
// replaying the presolve's records from the top down, and measures what it produced.
#ifndef PRESOLVE_LP_POSTSOLVE_H
#define PRESOLVE_LP_POSTSOLVE_H

#include <cstdint>

#include "zunka.h"

struct SolverModel;
struct PresolveStack;

// Basis statuses of the solution records, by the public codes (zunka.h).
constexpr int32_t kBasisAtLower = ZK_BASTYPE_ATLO;
constexpr int32_t kBasisAtUpper = ZK_BASTYPE_ATUP;
constexpr int32_t kBasisFreeZero = ZK_BASTYPE_FNUL;
constexpr int32_t kBasisSuperbasic = ZK_BASTYPE_SBAS;

// One set of solution vectors of the reduced model, indexed by reduced columns and rows; every
// pointer may be null (a model the presolve settled has none).
struct ReducedVectors {
  const double *x, *s, *y, *d;
  const int32_t *col_basis, *row_basis;
};
// The same for the original model; the basis pair is mapped only when both are given and the
// stack was made keeping the basis.
struct OriginalVectors {
  double *x, *s, *y, *d;
  int32_t *col_basis, *row_basis;
};

// Maps `in` to `out` through the records of `stack`, then sets nonbasic columns to their bounds
// and recomputes every slack and reduced cost from the original model's data, quadratic terms
// included. Returns 1, or 0 when a record of a kind outside the LP vocabulary stopped the replay
// or the memory for a quadratic model's second replay ran out (the finishing steps still run).
int genpre_replay_stack(const PresolveStack *stack, const SolverModel *model,
                        const OriginalVectors &out, const ReducedVectors &in);

// Largest primal and dual violation of the vectors against the model's bounds and row types
// (the dual measure only with `dual`). With `basis` a basis is read off the values (columns at
// a finite bound and rows with a zero slack nonbasic, everything else superbasic).
void genpre_measure_solution(const SolverModel *model, const OriginalVectors &v, int dual,
                             int basis, double *primal_infeasibility, double *dual_infeasibility);

// Checks the model's first solution set with its basis: primal and dual infeasibility and the
// dual objective go into the record. Returns 0, or 2015 when the basis does not hold exactly one
// basic entry per row.
int genpre_check_solution(SolverModel *model);

// After the reduced model (null when the presolve settled everything) was solved with result
// `solve_error`: statuses, counters and the mapped solution go into the original's record.
// Returns 0, the solve's error, 2001, or 2015 when the replay met a record it cannot read.
int genpre_postsolve(SolverModel *reduced, SolverModel *original, const PresolveStack *stack,
                     int solve_error);

#endif
