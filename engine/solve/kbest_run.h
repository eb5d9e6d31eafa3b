// The K-best run of GO: when KBESTS is above 1 and the generated model has binary variables, the
// integer solve does not stop at the optimal solution. Each solution found is saved, cut off by
// the library's next-best step (one exclusion row over the binary columns) and the model solved
// again, until KBESTS solutions are saved or no further optimal one exists. Solution 1 is then
// current and the host's selection window (SELECTMULTIMIPSOLUTION) lets the user compare the
// saved solutions, make one current and print its reports.
//
// The saved solutions live outside the work memory (KBESTSAVED of the solve road's record), with
// 64-bit sizes, from the run until the next SOLVER call starts or the solver environment ends.
// No dual values are computed during the run (DUALCO 0 for its solves), so the reduced costs and
// dual prices saved are those left in the engine's arrays; the reports of a chosen solution show
// none (NEXTBEST holds the number saved).
#ifndef ENGINE_SOLVE_KBEST_RUN_H
#define ENGINE_SOLVE_KBEST_RUN_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Whether GO runs the K-best loop for the generated model.
bool wantsKBestRun(const TPOTYPE *tpo);

// The K-best run of request 0 (SOLVER): solves, saves and cuts off until KBESTS solutions are
// saved or the status is no longer optimal (1, 2 or 8); makes solution 1 current when any was
// saved and calls SELECTMULTIMIPSOLUTION. It neither runs the output operations nor prints a
// final solution report (ENDRUN does both for the solution chosen). Work memory running out while
// saving or restoring shows message 0 and ends the run; the solutions saved so far stay.
void KBESTRUN(WORKAREA *work, TPOTYPE *tpo);

// Saves the current solution as solution KBESTCNT (already raised): *status 0, or 1 when the
// store could not grow (nothing saved).
void KBSAVE(WORKAREA *work, TPOTYPE *tpo, int32_t *status);

// Forgets the saved solutions (KBESTCNT 0); every SOLVER call starts with it.
void releaseKBestSolutions(TPOTYPE *tpo);

#endif
