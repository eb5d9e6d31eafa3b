// The integer solve of a loaded model, as the exported entry and the routes that solve
// sub-models run it.
#ifndef MIP_MIP_SOLVE_H
#define MIP_MIP_SOLVE_H

#include "mip/context/sets_rewrite.h"

struct SolverModel;

// Solves `model` (a valid handle) as a mixed-integer program; `status` (may be NULL) receives
// the MipSolution status, 12 when nothing was found. `edits` are the row and column changes of
// the exported layer. Returns 0 or the error code, which is also stored as the model's last one.
int bnbsolve_solve_mip(SolverModel *model, int *status, const MipModelEdits &edits);

#endif
