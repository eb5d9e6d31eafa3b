// What the routes of the global optimizer's entry share: whether a model is an integer model for
// the routes, the settings of an integer solve of a working model on the model's global limits,
// and the move of a working model's answer into the model's records, sized to the model.
#ifndef GLOBAL_GOP_ROUTE_ANSWER_H
#define GLOBAL_GOP_ROUTE_ANSWER_H

struct SolverModel;

// A column whose type is not 'C', a set or a semicontinuous variable.
bool gop_has_integer_structure(const SolverModel *model);

// The global time and branch limits of `sub` as its integer solve's limits, with the LP log off.
void gop_set_integer_limits(SolverModel *sub);

// The global limits of `sub` (copies of the model's) as its integer solve's limits, the LP log
// off, `top_method` at the top node (0: the MIP's own choice) and the model's global solution
// routine as the MIP's.
void gop_steer_integer_solve(const SolverModel *model, SolverModel *sub, int top_method);

// The working model's answer as the model's: the integer record (integer) or the continuous
// one, each holding the model's columns (and rows: the slacks are the model's own rows at the
// answer, since the working model's rows differ), and the global solution made from it. The
// model's former records of that kind and its global record are freed first; without an answer
// the model is left without them. Returns 0 or 2001.
int gop_take_over_answer(SolverModel *model, const SolverModel *sub, bool integer);

#endif  // GLOBAL_GOP_ROUTE_ANSWER_H
