// The library's own evaluation routines for a model loaded as instruction lists, which the
// loader installs: the function routine (row values by the interpreter), the gradient routine
// at the level ZK_IPARAM_NLP_AUTODERIV asks for, and the Hessian routine when
// ZK_IPARAM_NLP_AUTOHESS is 1. The solvers reach them through the model's evaluation routine
// (eval_routines.h); with no gradient routine they take finite differences of the values.
#ifndef NLP_INSTRUCT_ROUTINES_H
#define NLP_INSTRUCT_ROUTINES_H

struct SolverModel;

// Function routine: the value of row `row` (-1 the objective) at x without its right-hand side
// (the objective without its constant). Returns 0, or the interpreter's code (11: the value
// went through a domain fault).
int loadnlp_funcalc(SolverModel *model, void *user_data, int row, const double *x, int changed,
                    double base_value, double *value, void *reserved);

// Gradient routine: the derivatives of row `row` (-1 the objective) at x by the `count`
// variables in `vars` into `values`: level 1 one forward pass per variable, level 2 the gradient
// tape, level 3 the second-order pass of order 1. Returns the number of failed evaluations (an
// evaluation through a domain fault counts, its derivatives are still written).
int loadnlp_gradcalc(SolverModel *model, void *user_data, int row, const double *x,
                     const double *lower, const double *upper, int new_point, int count,
                     const int *vars, double *values);

// Hessian routine: out[j] = sum over k of H(idx[j], idx[k]) d[idx[k]] for the Hessian H of row
// `row` at x (row -1, or a row at or beyond the constraints, the objective), each entry held
// within [-1e20, 1e20] and a NaN taken as 0. A direction that is 0 on every listed variable
// writes zeros without evaluating. Returns 0, 2023 when the progress callback asks to stop, or
// the second-order pass's code (out not written).
int executenlp_hesscalc(SolverModel *model, void *user_data, int row, const double *x,
                        const double *d, const double *lower, const double *upper, int new_point,
                        int n, const int *idx, double *out);

// Leaves the second-order pass of row `r` of `program` at x in the row's result block, running
// it only when the block does not hold it already. Returns 0 or the pass's code.
int executenlp_row_second_order(SolverModel *model, int program, int r, const double *x);

// Installs the routines on a model just loaded as instruction lists: the function routine, and
// the gradient and Hessian routines when the model's parameters ask for them; a later setting
// of those parameters installs or removes them. Returns 0 or the setter's code.
int loadnlp_install_routines(SolverModel *model);

#endif
