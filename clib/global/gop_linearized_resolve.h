// The re-solve of a working model linearized at an accepted point, so that the input model's
// continuous record carries reduced costs, duals and basis statuses that match the point, not
// only its values.
#ifndef GLOBAL_GOP_LINEARIZED_RESOLVE_H
#define GLOBAL_GOP_LINEARIZED_RESOLVE_H

struct SolverModel;

// `r` holds the accepted point in its continuous record; `i` is the input model of the search,
// with the same columns and rows (otherwise nothing happens). i's costs (and, with as many
// matrix entries, its matrix values) become r's; the prices and basis statuses of r's record
// go to i's while r's record holds a point. Then the costs of r's nonlinear objective columns and
// its nonlinear matrix entries become the objective's and the rows' derivatives at r's point, in
// r and in i, and r is solved again from i's point: with i's column bounds, not as an LP, with at
// most 2 attempts, 10 iterations per column and i's nonlinear feasibility tolerance, keeping i's
// global solution record current. Its simplex, barrier and nonlinear iterations and LU counts are
// added to the totals given (and written into i's global record) and its iteration counters to
// i's continuous record; a point it finds gives i's record its prices and statuses again. The
// solve's own code is not passed on. Returns 0, or the error of a start point or a record.
int gopbbman_linearized_resolve(SolverModel *r, SolverModel *i, double *sim_iter, double *ipm_iter,
                                double *nlp_iter, int *lu_ok, int *lu_stb, int *lu_tot);

#endif
