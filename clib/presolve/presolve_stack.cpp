// Release of a presolve record's arrays. The record holds none yet.
#include "presolve/presolve_stack.h"

void mippresl_free_stack(PresolveStack *) {}
