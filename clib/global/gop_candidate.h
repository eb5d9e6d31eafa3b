// Small services of the global branch and bound around a candidate point that the initial
// solution search, the re-optimization attempts, the local MINLP search and the incumbent
// acceptance share: the times of the incumbents, the user's global-solution callback and the
// time limit of one local solve.
#ifndef GLOBAL_GOP_CANDIDATE_H
#define GLOBAL_GOP_CANDIDATE_H

#include <vector>

struct GopSearchState;
struct SolverModel;

// The times of the latest and the first incumbent from the process clock.
void gop_candidate_take_times(GopSearchState *state);

// The input model's global-solution callback, when installed, with the objective and primal
// vector of `holder`'s MIP record (mip 1) or continuous record, as the record holds them: in the
// model's own sense. Only a point that improves on the incumbent (any point while there is none)
// is reported. Nothing when the record or its values are missing; the callback's return value is
// not read.
void gop_candidate_notify(GopSearchState *state, const SolverModel *holder, int mip);

// The time limit of one local solve: the sub-solve time cap, or the whole seconds the search's
// limit leaves when they are fewer. Returns 0, or 2017 with time_expired set when none are left.
// *elapsed gets the wall-clock seconds since the start of the call.
int gop_candidate_solve_seconds(GopSearchState *state, int *limit, double *elapsed);

// The model a local solve of Omodel runs on. The relaxation adds its auxiliary variables to the
// variable table only, while the local solvers see the columns and the rows read every variable
// of the table. So: Omodel itself when each of its variables has a column; when its objective
// variable has none (the local solvers would find the objective constant), an unrelaxed copy of
// the input model (state->aux_model, made once); when other variables have none, an unrelaxed
// copy of Omodel as it stands, whose load gives each variable a column (state->aux_model, made
// anew at each call). The copy then takes Omodel's settings of automatic derivatives, nonlinear
// and MIP presolve, nonlinear feasibility tolerance and MIP cutoff (those a retry or a cutoff
// changes). Returns 0 or the code of the copy or of a parameter call.
int gop_candidate_local_model(GopSearchState *state, SolverModel **model);

// The answer of the local model into Omodel's MIP record (mip 1) or continuous record; nothing
// when the local model is Omodel. Returns 0 or the code of the copy.
int gop_candidate_take_local_answer(GopSearchState *state, SolverModel *model, int mip);

// The point of Omodel's variable table that Omodel's continuous record stands for: the record's
// columns, the objective variable that has no column at the record's objective, any other
// variable beyond the record's columns at its start value. Empty without a record.
std::vector<double> gop_candidate_table_point(const GopSearchState &state);

#endif  // GLOBAL_GOP_CANDIDATE_H
