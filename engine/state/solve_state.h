// The solve layer (engine/solve) owns and writes the fields of this member record of the state
// record (engine/core/tpotype.h): the model-action dispatcher, the solve driver, the solver choice
// and parameter hand-over, and the progress lines. The solution itself is the record of
// engine/core/tpo_solver.h.
#ifndef ENGINE_STATE_SOLVE_STATE_H
#define ENGINE_STATE_SOLVE_STATE_H

#include <cstdint>

struct TpoSolveRoad {
  int32_t SOLVESTOP;  // 1 while a concurrent solve asks the other runs to stop
  // Solver choice, parameter hand-over, progress lines.
  int32_t SOLVKIND;     // 1 global, 2 multistart, 3 integer, 4 continuous, 5 infeasibility analysis
  int32_t MSTARTCNT;    // multistart count handed to the library by the last SETAPIPARS
  int32_t SPSAMPFLAG;   // 1 while the sampling flag of @SPSAMPSIZE is on
  int32_t APIPARSHOWN;  // 1 once the current SOLVER call announced the library's parameter file
  int32_t PRTLASTHS;    // time of day (hundredths) of the last progress line
  int32_t PRTLINES;     // progress lines since the last header
  int32_t PRTFORCED;    // 1 once the current request printed a forced progress line
  int32_t PROGSTEPS;    // steps of the last progress refresh (SOLVPROGI field 4)
  int32_t SPFAILSCEN;   // failing scenario of a stochastic program (1-based; 0 none, -1 unknown)
  // The settings of the outermost SOLVER request, put back when it ends: the engine parameters'
  // integer and real values (blocks; 0 when no snapshot could be taken) and the custom
  // solver-library settings (count, -1 when no copy could be taken, and the copy's block).
  int32_t REQPARMBLK[1 + 2];
  int32_t REQAPICNT;
  int32_t REQAPIBLK;
  // The model-action dispatcher and the solve driver.
  int32_t SOLVDEPTH;    // nesting of SOLVER calls (1 = the outermost request)
  int32_t KBESTCNT;     // solutions found by the running K-best run (0 at every SOLVER call)
  void *KBESTSAVED;     // the solutions the K-best run saved (engine/solve/kbest_run.h), or null
  int32_t OUTOPSDONE;   // the model's output-operation count after the last CALC action
  int32_t PRIMALAVAIL;  // -1 when the last solve left primal values, 0 when not
  int32_t DUALAVAIL;    // -1 when it left reduced costs and dual prices, 0 when not
};

#endif
