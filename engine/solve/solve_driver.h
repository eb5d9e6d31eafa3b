// SOLVEIT, one solve of the model that the generation driver has loaded into the solver library
// (SOLVMODEL): the parameters, start point, priorities and callbacks go to the library, the
// solver is chosen by the solver kind, and the status, objective and solution come back into the
// engine's per-variable and per-row blocks.
//
// What it leaves in the state: SOLVSTAT and the values of SOLOBJ (solve_status.h); PRIMALAVAIL
// and DUALAVAIL; NSOLVARS and NSOLROWS (the held solution's size, 0 when no primal values came
// back) and SOLINDIC (1 when dual values exist); per engine variable VARPRIMAL and VARREDCOST,
// per row ROWSLACK and ROWDUAL. The engine shows a dual price as the improvement of the
// objective per unit more of the row's right-hand side, and a reduced cost as the worsening per
// unit more of the variable: the library's values (rates of change of the objective) are
// negated for a minimization's dual prices and a maximization's reduced costs. The objective
// row's slack is the objective value and its dual price 1 (maximize) or -1 (minimize); rows that
// the structural analyzer solved get dual price 0.
//
// Every library failure is shown once, through message 191 with the routine's name, and leaves
// status 12; a shortage of memory shows message 0 and releases the generated model. Interrupts
// and limits are not failures: their message (73, 90 or 109) is shown and the solution the
// solver reached is kept.
#ifndef ENGINE_SOLVE_SOLVE_DRIVER_H
#define ENGINE_SOLVE_SOLVE_DRIVER_H

#include "engine/core/tpotype.h"

void SOLVEIT(WORKAREA *work, TPOTYPE *tpo);

#endif
