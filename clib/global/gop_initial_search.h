// The initial solution search of the global branch and bound: after the working models are
// built and before the root box, a first candidate and a first incumbent. Omodel is solved
// locally (by the continuous or nonlinear solver, or by the local MINLP search for a model with
// integer variables, SETS or semicontinuous variables), the re-optimization attempts try again
// when that gives no usable point, a found point is re-optimized around itself and checked
// against the input model's rows, and it becomes the incumbent. A search that ends without a good
// point may start over with other settings of the solvers (automatic derivatives, nonlinear and
// MIP presolve); each start is a pass, and every setting a pass changed is given back.
#ifndef GLOBAL_GOP_INITIAL_SEARCH_H
#define GLOBAL_GOP_INITIAL_SEARCH_H

struct GopSearchState;

// The search on the state the working models left. An incumbent found is in glob_objval /
// glob_ceilval (om_feas 1), in the input model's solution records (status 1 of a local solve
// stored as 8, a local optimum) and in its global record with its point; the state's GOPstatus
// becomes the status of that record. A MIP that finds the model unbounded settles the answer
// (GOPstatus 4). Returns 0, 2017 (time_expired set), 2023, or the first code of a solve, a
// parameter call, a record or a progress update that ends the run.
int gopbbman_initial_search(GopSearchState *state);

// The gap test of the search's attempts: reldiff(glob_objval, glob_floorval) > OPTTOL.
int gopbbman_gap_open(const GopSearchState &state);

// 1 when the objective is pinned to a narrow range: a system of equations, a model without
// optimization mode, or an objective variable whose range (in Omodel's variable table, else in
// the input model's starting bounds) is within the box width tolerance.
int gopbbman_objective_pinned(const GopSearchState &state);

#endif  // GLOBAL_GOP_INITIAL_SEARCH_H
