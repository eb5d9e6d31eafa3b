// The stochastic program's share of SOLVEIT: the solve itself (the library's stochastic solver
// with the engine's choice of sub-solver, the trace files and the size of the deterministic
// equivalent) and the expected-value figures read after it.
#ifndef ENGINE_SOLVE_STOCHASTIC_SOLVE_H
#define ENGINE_SOLVE_STOCHASTIC_SOLVE_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Names of the trace files of a stochastic solve (trace level 1 or more), in the trace folder
// (rootFolderFile, engine/core/cfile.h): the SMPI triple and the model parameters. The
// parameters are never written under the name of the override file that every solve reads
// (ZUNKA.PAR): a stale copy would change every later solve.
inline constexpr const char *kTraceCoreFile = "SPMPS.CORE";
inline constexpr const char *kTraceTimeFile = "SPMPS.TIME";
inline constexpr const char *kTraceStocFile = "SPMPS.STOC";
inline constexpr const char *kTraceParameterFile = "SPMPS.PAR";

// Solves the stochastic program loaded into SOLVMODEL: the library's sub-solver follows the
// solver kind SOLVKIND (ZK_IPARAM_STOC_TOPOPT; ZK_IPARAM_STOC_REOPT 0), the scenario count goes
// to SPNSCEN, the trace files are written, then ZKsolveSP; the model class is raised to its
// stochastic form when the equivalent is, and the equivalent's size goes to DETEQSTAT (-1 for a
// count the library cannot give). Returns ZKsolveSP's code.
int32_t solveStochasticProgram(TPOTYPE *tpo);

// Reads the expected-value figures of the last stochastic solve into SPRESULT when SPXVAL is
// above 0 (EV always): the wait-and-see objective, |EVPI| and, for two stages, |EVMU| and the
// mean-outcome policy's objective; a figure that cannot be read or is 1e29 or more in magnitude
// is minus the engine's infinity.
void readExpectedValues(TPOTYPE *tpo);

#endif
