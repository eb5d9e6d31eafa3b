// Constraint propagation over a relaxed model: narrows the working bounds of its variable table
// by interval reasoning until nothing shrinks enough or the sweep limit is reached. The
// objective must stay within reach of the incumbent, every row must stay satisfiable, every
// auxiliary variable must agree with its defining row, and integer variables get whole bounds.
//
// The relaxed model holds the instruction lists (objective row 0, constraint rows whose type
// says "expression <= 0", ">= 0", "= 0" or free), the variable table (the working bounds, read
// and written in place), the column-wise matrix of the same rows (a coefficient of exactly 0
// marks a variable that enters its row nonlinearly), the objective coefficients, the column
// bounds (the bounds at the start of a sweep, written at its end) and, optionally, a point.
// Variables from nbase on are auxiliaries, each defined by a constraint row from the list's
// first defining row on that ends "... - x".
#ifndef GLOBAL_CONSPROP_PROPAGATE_H
#define GLOBAL_CONSPROP_PROPAGATE_H

#include "zunka.h"

struct SolverModel;
struct GopBoxList;
struct ChangedVarList;

// The entry: sense 1 minimizes, -1 maximizes; `incumbent` (null when none) is the best
// objective found so far, times sense; variables narrower than `min_width` are not tightened;
// `start` is the stamp the progress callback of `parent` measures from. Returns 0, 2001, 2017
// (time limit of the relaxed model) or 2023 (the user stopped); *infeasible (when not null)
// receives 1 when the box holds no feasible point, else 0. On a normal end the first nbase
// bounds and start values are copied into the box (slot 0 of the holder, or none when null).
int consprop_propagate(SolverModel *relax, SolverModel *parent, GopBoxList *box, int nbase,
                       double sense, const double *incumbent, int *infeasible, double min_width,
                       PackedTimeStamp start, int extended);

// At most max_sweeps sweeps; results as consprop_propagate, *infeasible written only when not
// null (and only set, never cleared).
int consprop_propagate_sweeps(SolverModel *relax, SolverModel *parent, GopBoxList *box, int nbase,
                              double sense, const double *incumbent, int *infeasible,
                              double min_width, PackedTimeStamp start, int max_sweeps,
                              int extended);

// Propagates a change of variable `var` through the defining rows (def_row per variable, -1
// none), revisiting the auxiliaries it reaches through `list` (capacity at least 1). Returns 0
// or 2001; sets *infeasible to 1 when a row proves the box empty.
int consprop_propagate_aux(SolverModel *relax, const int *def_row, ChangedVarList *list, int nbase,
                           int var, int *infeasible);

// Whether a bound b moved significantly from b0 (extended mode marks such variables again): by
// more than min_width while below a tenth of ZK_DPARAM_GOP_BNDLIM in magnitude, or off 0.
bool consprop_bound_moved(const SolverModel *relax, double b, double b0, double min_width);

#endif
