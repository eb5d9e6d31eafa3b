// The solver library's progress callbacks into the engine and the progress records SOLVPROGI and
// SOLVPROGD of the state record (field positions in engine/core/progress_fields.h), which the
// engine hands to its host: NWATSUPC while a model is solved and WATSUPGEN while it is loaded.
// A host without a status window (interface mode PLATCODE other than 13 and 14) gets progress
// lines from PRTPROG instead.
//
// Every callback has the library's progress-routine form, takes the state record as its user
// data, runs on the solving thread and answers the library's stop question: a negative result
// stops the running solver. The host asks for a stop by writing SOLVPROGI's interrupt field.
// Queries that fail leave the previous value in place; the callbacks never report errors.
#ifndef ENGINE_SOLVE_SOLVE_PROGRESS_H
#define ENGINE_SOLVE_SOLVE_PROGRESS_H

#include <cstdint>

#include "engine/core/tpotype.h"

struct SolverModel;

// The solve's progress callback: copies the running solver's progress (status, iterations,
// infeasibility, objective; by solver kind SOLVKIND the branch or LP count, open nodes, best
// objective and bound) into the records, follows the generation of a stochastic program's
// deterministic equivalent on the status bar (locations 17 to 19), and reports to the host.
// Returns -1 while a concurrent solve asks its other runs to stop (SOLVESTOP), else minus the
// host's interrupt request.
int SOLVCBK(SolverModel *model, int location, void *state);

// The progress callback of the generation driver while the library loads the generated model
// (instruction lists, locations 7 to 9; a stochastic program's data, locations 17 to 19): the
// counts of the loaded model and the generation percent to the records and the host. Calls for a
// model other than SOLVMODEL (sub-models the library builds) only keep the host's windows alive.
// Returns minus the host's interrupt request.
int GENCBK(SolverModel *model, int location, void *state);

// Progress callback of the extra model copies of a concurrent solve: keeps the host's windows
// alive and stops the copy once the concurrent-stop flag is set (returns its negation).
int COPYCBK(SolverModel *model, int location, void *state);

// Progress callback while a solution is read back: keeps the host's windows alive; returns 0.
int PUMPCBK(SolverModel *model, int location, void *state);

// Ends the other runs of a concurrent solve: tells the host (SETFEINTFLAG 1), sets the progress
// status to 1 and the concurrent-stop flag SOLVESTOP.
void CONCSTOP(TPOTYPE *tpo);
// The concurrent-stop flag SOLVESTOP, set and read atomically: the copies of a concurrent solve
// run on several threads.
void setConcurrentStop(TPOTYPE *tpo, bool stop);
bool concurrentStopRequested(TPOTYPE *tpo);

// The refresh after a solve step: status (STATREFRESH), objective value, bound and infeasibility
// into the state and the progress records (the best objective is shown for integer and global
// solves), reported to the host with the force-refresh field set, or as a forced progress line.
void VALREFRESH(TPOTYPE *tpo);

// Writes a progress line on the terminal for the solver kind (kinds outside 1 to 5 print as 4):
// at most one every 10 seconds, unless *force is true (an engine logical) and the request has not
// printed a forced line yet: that one goes out at once, followed by a blank line. A blank line
// and a header come before the first line and again after every 21 lines. Nothing from output
// level 2 up. The print state (PRTLASTHS, PRTLINES, PRTFORCED) is reset by every SOLVER request.
void PRTPROG(TPOTYPE *tpo, const int32_t *force);

// Resets the print state for a new SOLVER request: no forced line yet, and the next line comes
// at once under a new header.
void resetProgressLines(TPOTYPE *tpo);

#endif
