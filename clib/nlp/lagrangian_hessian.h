// The Hessian of the Lagrangian of a model loaded as instruction lists, for solvers that take it
// whole: its structure from the instruction lists (the pairs each row's structure pass finds
// coupled), its values from second-order passes at each point: one per curved piece of a row
// that splits into pieces (a wide sum of narrow terms), one over the whole row otherwise.
#ifndef NLP_LAGRANGIAN_HESSIAN_H
#define NLP_LAGRANGIAN_HESSIAN_H

#include <cstdint>

struct SolverModel;

// Whether the model's Hessian routine is the instruction lists' own, whose Lagrangian these
// routines give.
bool executenlp_serves_lagrangian(const SolverModel *model);

// Builds the pattern over the objective and the constraint rows and gives its size. Returns 0,
// 2001, 2033 (no instruction lists) or the structure pass's code.
int executenlp_lagrangian_pattern(SolverModel *model, int *count);

// The entries of the pattern built last (count of them each): row >= column.
void executenlp_lagrangian_entries(const SolverModel *model, int *rows, int *cols);

// Adds sum_i u[i] H_i(x) into `values` (laid out as the entries), u[0] weighing the objective and
// u[r + 1] constraint r. Rows with weight 0 are skipped. Returns 0 or the pass's code.
int executenlp_lagrangian_values(SolverModel *model, const double *x, const double *u,
                                 double *values);

// Whether the second-order passes of every curved piece run at x, as the solver asks before it
// takes exact second derivatives. A pass that meets a domain fault (code 11: a logarithm or root
// of a negative number) fails for x alone and still answers at the points the solver visits,
// which never include one where the rows fault; a pass refused for its size or for memory fails
// at every point. What the passes find is kept for the next executenlp_lagrangian_values, which
// reads it when called at the same x (the solver's first evaluation, as a rule).
bool executenlp_lagrangian_computable(SolverModel *model, const double *x);

#endif
