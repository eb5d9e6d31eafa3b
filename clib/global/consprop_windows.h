// Windows of periodic and saturating arguments: a variable that enters the model only as the
// argument of sin, cos, tan or sign gets, when the search starts, one window of its range that
// still gives every value the operator can take.
#ifndef GLOBAL_CONSPROP_WINDOWS_H
#define GLOBAL_CONSPROP_WINDOWS_H

#include "zunka.h"

struct SolverModel;
struct GopBoxList;

// Narrows such variables of `relax` below nbase in its variable table, its column bounds and
// the box (when not null). Returns 0, or 2023 when the user stops the solve of `parent`.
int consprop_wide_special_args(SolverModel *relax, SolverModel *parent, GopBoxList *box, int nbase,
                               PackedTimeStamp start);

#endif
