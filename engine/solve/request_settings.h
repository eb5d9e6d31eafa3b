// The settings that one outermost SOLVER request protects: parameter changes that CALC
// statements make while the request runs (@SET of an engine parameter, @APISET and @APICLEAR of
// the custom solver-library settings) hold until the outermost request ends and are then undone.
// SOLVER takes the snapshot when its depth becomes 1 and puts it back when the depth returns to 0;
// nested requests share the outermost snapshot.
#ifndef ENGINE_SOLVE_REQUEST_SETTINGS_H
#define ENGINE_SOLVE_REQUEST_SETTINGS_H

#include "engine/core/tpotype.h"

// Takes the snapshot: the working engine parameters are first copied back into their current
// values (PARMGATHER), then the 120 integer and 120 real current values into two new blocks
// (REQPARMBLK; when either cannot be had, neither is kept and the parameters are not protected),
// and the custom settings' count and a copy of their block (REQAPICNT, REQAPIBLK; REQAPICNT -1
// when the copy could not be had).
void saveRequestSettings(WORKAREA *work, TPOTYPE *tpo);

// Puts the snapshot back and releases its blocks: the parameters' values and their working
// values (PARMAPPLY), unless the model is in the solver library's row syntax, whose parameters
// are the user's to keep; the custom settings as they were when the request started. Without a
// copy of the settings (memory ran out at the start) the settings are left as they are rather
// than lost.
void restoreRequestSettings(WORKAREA *work, TPOTYPE *tpo);

#endif
