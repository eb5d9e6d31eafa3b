// Backward propagation through one defining row "op(operands) - x = 0": from the bounds of the
// defined variable x and of the operands, narrows the operands' bounds in the model's variable
// table, rounds those of integer variables, and records the operand variables that may have
// changed so that the rows defining them are revisited.
#ifndef GLOBAL_CONSPROP_BACKWARD_H
#define GLOBAL_CONSPROP_BACKWARD_H

struct SolverModel;
struct ChangedVarList;

// Runs constraint row |signed_row| of `relax` backwards; a negative row asks for conditional
// mode (the domain limits of roots and logarithms are not imposed on an operand's lower bound,
// and every variable is recorded negated). Operand variables from index `nbase` on are appended
// to `list` after slot *last (a null list records nothing). Returns 0 (also for a row of no
// handled form, which changes nothing), 2067 for the vector, string and stochastic operators
// and for an operator word that is no operator, or 2001; sets *infeasible to 1 (and returns 0)
// when the row cannot hold over the current bounds.
int consprop_backward_row(SolverModel *relax, int signed_row, int nbase, int *last,
                          ChangedVarList *list, int *infeasible);

#endif
