// The solution of the last stochastic solve by scenario and by node, and its reports.
#ifndef STOCHASTIC_SCENARIO_SOLUTION_H
#define STOCHASTIC_SCENARIO_SOLUTION_H

struct StocData;

// The vectors of a scenario or node besides its primal values.
enum class SolutionVector { kPrimal, kDuals, kSlacks, kReducedCosts };

// The n primal values (stage order; x may be null) and the objective (may be null; 0 on failure)
// of scenario s: from the chance-constrained equivalent for s < 0 (one solution for every
// scenario), else from the node solution a decomposition left, the implicit equivalent, the
// explicit one or the wait-and-see store, the
// objective being the scenario model's at those values. 2309; 2009 before the tree is made or
// without a source; 2012 for a scenario outside the tree.
int spex_get_scenario_primal(StocData *sd, int s, double *x, double *objective);
// The m dual values or slacks, or the n reduced costs, of scenario s from the node solution of a
// decomposition, the implicit or the explicit equivalent (zeros where the solution holds none, as
// after an integer solve); the slacks of an integer or chance-constrained solution are the scenario
// model's rows at the scenario's primal values. 2010 for a null array; 2009 without a source (the
// wait-and-see store holds primal values only) and for s < 0 beside a chance-constrained
// equivalent.
int spex_get_scenario_vector(StocData *sd, int s, SolutionVector kind, double *out);
// The values of the node of `stage` on scenario s's path, for that stage's columns (rows), from
// the node solution of a decomposition or the implicit equivalent; a stage outside the tree
// leaves `out` untouched. 2009 without either.
int spex_get_node_vector(StocData *sd, int s, int stage, SolutionVector kind, double *out);
// The solution reports of a scenario and of a node, to `file` (null: the standard output). The
// scenario report of a model with chance sets shows the chance-constrained solution with zero
// duals and reduced costs. 2002 when the file cannot be opened; the codes of the queries.
int spexio_write_scenario_solution(StocData *sd, int s, const char *file);
int spexio_write_node_solution(StocData *sd, int s, int stage, const char *file);

#endif
