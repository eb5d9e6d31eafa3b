// Bound tightening of a box by linear relaxation: each chosen variable is maximized and then
// minimized over the box's LP model, and the optimal values become its new bounds in the LP
// model, its variable table and the box.
//
// The LP model is the search's own relaxation model. Its objective is replaced (cleared, then one
// coefficient per sub-solve) and its bounds tightened; its parameter blocks are never written:
// every sub-solve runs on a solve request made from them (its iteration and time limits, the
// cut-off, the presolve off after the first sub-solve, the method for the model's shape).
//
// A bound taken from an LP value is moved outward by the LP model's feasibility tolerance
// (relative to the value's magnitude beyond 1): the LP solver stops within its tolerances, and
// its maximum may lie short of the relaxation's true one, so the unmoved bound could shave a
// feasible point, and with it the global optimum.
//
// The sub-problems of restart mode 1 are solved as the LP they are: the LP model never holds
// integer columns when it gets a sub-solve (such a model gets none), so relaxing integrality
// leaves only the variable table's integer count to clear, and the mode differs from mode 0 only
// in dropping the held solutions at the start and in its time limit of 100 seconds per solve.
#ifndef GLOBAL_GOP_VAR_MINMAX_H
#define GLOBAL_GOP_VAR_MINMAX_H

#include <cstdio>

#include "core/timestamp.h"

struct GopBoxList;
struct SolverModel;

// The caller's totals that var_minmax raises: sub-solves by mode, the sub-solves' iterations and
// LU counts (written into the parent's global solution record after each sub-solve as well).
struct VarMinmaxCounts {
  double lp_solves = 0;
  double mip_solves = 0;
  double sim_iters = 0;
  double bar_iters = 0;
  double nlp_iters = 0;
  int lu_ok = 0;
  int lu_stb = 0;
  int lu_tot = 0;
};

// Tightens the bounds of the first nBase variables of the one-box list `box` over `lp`, the box's
// LP model (its first nBase columns are the parent's variables; it holds instruction lists, whose
// variable table takes the new bounds). `parent` is the model the global search solves: its
// sizes set the iteration limit L = 10 max(columns, rows, 1000), its time limit bounds the run,
// its user's callback is asked at every sub-solve and its global record takes the totals.
//   candidates, types: per variable, the branching-candidate flag and the type char ('C', 'I',
//     'B'); the integer variables go first, then the continuous ones, each maximized and then
//     minimized unless a sub-solution already reached that bound (within ZK_DPARAM_GOP_OPTTOL),
//     it is not a candidate (an integer one counts as one while iteration < 2 or when
//     restrictIntegers is 0), its box width is below ZK_DPARAM_GOP_BOXTOL, or with useReference
//     the bound already equals its reference value.
//   roundingMode: ZK_IPARAM_GOP_RELBRNDMD; its bit 4 also asks for an integral sub-solution.
//   restartMode: 0 or 1 (see above).
//   reference: with useReference, a point (the incumbent) that the new bounds keep inside.
//   log: the global search's debug log (NULL: none); lines are written when the parent's
//     ZK_IPARAM_GOP_PRINTLEVEL has bit 0x4000 and not 0x10000.
// *infeasible is set to 0: an empty box is not declared here. An LP model with integer columns is
// left as it is (0). A sub-problem that is not solved, or whose point fails the feasibility check,
// leaves its bound. Returns 0, 2033 when `lp` has no variable table of nBase variables, 2023 when
// the user stops the run, 2017 at the time limit, or the first error of a sub-solve or a model
// change (the box keeps the bounds changed before it).
int var_minmax(SolverModel *lp, SolverModel *parent, GopBoxList *box, int *infeasible, int nBase,
               const int *candidates, const char *types, int roundingMode, int restartMode,
               double iteration, VarMinmaxCounts *counts, PackedTimeStamp start, int useReference,
               const double *reference, int restrictIntegers, FILE *log);

#endif
