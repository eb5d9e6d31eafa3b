// Equation solving in the global branch and bound: a model whose objective is (near) zero over
// the whole box is a system of equations written as a model, and the search then looks for any
// point that satisfies the rows instead of an optimum.
#ifndef GLOBAL_GOP_EQUATIONS_H
#define GLOBAL_GOP_EQUATIONS_H

#include <cstdio>
#include <vector>

#include "zunka.h"

struct MipModelEdits;
struct SolverModel;

// [*lo, *hi] encloses the objective row over the variable table's bounds (interval mode of the
// interpreter at the table's start point). Returns 0, or the interpreter's code (11 for a
// domain fault on the way) with the outputs not to be used.
int gopbbman_objective_interval(SolverModel *model, double *lo, double *hi);

// 1 when [lo, hi] counts as a zero objective: its ends agree within `flttol` (the relative
// difference of mode 2 with that floor) and neither is farther than `boxtol` from 0.
int gopbbman_objective_is_zero(double lo, double hi, double flttol, double boxtol);

// The constant-objective test: 1 when the model's objective is zero over its box by the two
// rules above, 0 otherwise, also when the interval cannot be evaluated.
int gopbbman_objective_is_constant_zero(SolverModel *model, double flttol, double boxtol);

// What the equation-solving pre-solve needs of the calling search.
struct GopEqnsolvCall {
  PackedTimeStamp start;       // of the calling search (wall clock)
  double time_limit;           // the GOP time limit in seconds; negative for none
  int om_mip;                  // 1: solve as a MIP, 0: a continuous or nonlinear solve
  const MipModelEdits *edits;  // the exported layer's edits, for om_mip 1
  double sense;                // objective sense factor of the search
  FILE *debug;                 // the search's debug log, or NULL
};

// What it found.
struct GopEqnsolvResult {
  int found;    // 1: the point solves the rows; the input model holds it
  int optstat;  // status of the sub-solve's record (0 when nothing was found)
  int inf_row;
  double infeas;
  double objval;                           // sense x the record's objective, when found
  std::vector<double> x;                   // the point, one value per variable, when found
  double sim_iters, bar_iters, nlp_iters;  // of the sub-solve, for the search's totals
};

// The quick local solve that an entry call tries on a model recognised as a system of
// equations: *rmodel := a mode-0 relaxation copy of `model` (the caller deletes it), solved by
// the local solver within the time that remains (at most 120 s); a point that the copy's own
// record holds and that passes the feasibility check is copied into `model`, whose global
// record is filled from it. *status (may be NULL) receives the sub-solve's status when a point
// is found. Returns 0 (found or not), 2017 when the time limit is used up, 2023 on
// interruption, or the code of the copy, the copy-back or an allocation.
int gopbbman_eqnsolv_presolve(SolverModel *model, const GopEqnsolvCall &call, SolverModel **rmodel,
                              int *status, GopEqnsolvResult *out);

#endif
