// The solution status of a solve as the engine keeps it, and the refresh of the status, the
// objective value, the objective bound and the infeasibility from the solver model after a solve
// step.
//
// Status codes are the solver library's solution statuses: 1 optimal, 2 basic optimal, 3
// infeasible, 4 unbounded, 5 feasible, 6 infeasible or unbounded, 7 near optimal, 8 local
// optimum, 9 locally infeasible, 10 cutoff, 11 numerical error, 12 unknown, 13 unloaded, 14
// loaded. The engine folds a few of them together (mapSolverStatus), so that reports show what
// the user can rely on.
//
// The refreshes read the solver model SOLVMODEL by the model's kind: a stochastic program
// (STOCIND not -1), a model with integer variables (NGENINT > 0) or a continuous model, and the
// solver kind SOLVKIND (1 global, 2 multistart, 3 integer, 4 continuous).
#ifndef ENGINE_SOLVE_SOLVE_STATUS_H
#define ENGINE_SOLVE_SOLVE_STATUS_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The status's 10-character name, right-aligned ("   OPTIMAL" ... "    LOADED"); the name of
// status 12 for a code outside 1 to 14.
const char *solverStatusName(int32_t status);

// The engine's status for the library's status `raw` of the generated model: 12 for a
// nonlinear model without integer variables that the continuous or multistart solver could not
// settle becomes 9; 13 and 14 become 12; 2 and 7 become 1; without an objective row 1 and 8
// become 5. An empty model (no rows and no variables) is 5 whatever the library says.
int32_t mapSolverStatus(const TPOTYPE *tpo, int32_t raw);

// Reads the library's status of the solver model (the stochastic, integer or continuous status
// item), maps it and stores it in SOLVSTAT and in the progress record; 12 when the library
// cannot tell. For a stochastic program that is infeasible, unbounded or locally infeasible the
// failing scenario goes to SPFAILSCEN. Returns the library's code (0 when the status was read).
int32_t STATREFRESH(TPOTYPE *tpo);

// Reads the objective value, the objective bound (global and integer solves only) and the
// infeasibility into SOLOBJ (kSolObjective, kSolBound, kSolInfeasibility); a value that cannot
// be read is minus the engine's infinity.
void readSolveValues(TPOTYPE *tpo);

// True for a stochastic program (STOCIND not -1).
bool isStochasticProgram(const TPOTYPE *tpo);

// True when the status holds a solution the reports can use: 1, 4, 5, 8 or 10.
bool USABLESTAT(const TPOTYPE *tpo);

#endif
