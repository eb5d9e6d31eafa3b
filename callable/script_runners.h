// The one-call script runners QXCSCRIPT and QXVBSCRIPT (declared in include/tarpd.h) and the
// step of QXVBSCRIPT that turns element positions into pointers.
#ifndef CALLABLE_SCRIPT_RUNNERS_H
#define CALLABLE_SCRIPT_RUNNERS_H

#include "tarpd.h"

// Registers pointer k = 1 to count as the address of element positions[k - 1] (1-based) of
// values. Nothing when positions is null or positions[0] is 0. Returns 0; 1 when values is null
// or a position is below 1; 2 when a pointer cannot be registered.
int registerPositions(TpoEnv *env, int count, double *values, const int *positions);

#endif
