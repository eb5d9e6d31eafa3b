// Branching priorities graded by the objective: the integer variables whose costs weigh most in
// the direction of optimization are branched on first. A complete operation on a model through
// the library's exports; nothing in the library calls it on its own.
#ifndef MODEL_PRIORITIES_OBJECTIVE_H
#define MODEL_PRIORITIES_OBJECTIVE_H

struct SolverModel;

// Gives every column that is not continuous a priority from levels - 1 (largest key) down to 0,
// one level per distinct key, and loads them with ZKloadVarPriorities; continuous columns get 0.
// The key is the cost c, or for a column whose bounds are exactly 1 apart (a binary) 2 s c when
// s c > 0 and s c / 2 otherwise, s being -1 for a maximization and 1 for a minimization. When
// the levels run out before the smallest key, the priorities are not loaded (the result is 0).
// With fewer than two levels the model's priorities are dropped and the result is 0. Returns 0,
// 2010 for a NULL model, 2001, the code of a refused model query, or the load's result.
int priorities_from_objective(SolverModel *model, int levels);

#endif
