// The small services of the global branch and bound that bound propagation uses: rounding a
// variable's bounds inward to whole numbers, keeping the start values inside the bounds, and the
// progress check of its loops.
#ifndef GLOBAL_GOP_BOX_H
#define GLOBAL_GOP_BOX_H

#include "nlp/var_table_snap.h"
#include "zunka.h"

struct SolverModel;

// Type 'C' copies [lo, hi]; other types round lo up and hi down to whole numbers (a value
// within 1e-6 of a whole number counts as it). Returns 0, or 3 when the rounded bounds cross,
// with the outputs then the unrounded inputs. Either output may be NULL.
int gopbbman_round_int_bounds(double lo, double hi, double *out_lo, double *out_hi, char type);
// The progress callback of the global search at location 10: 0, 2023 when the user asked to
// stop, 2017 when `time_limit` seconds from `start` have passed (a negative limit tests none).
int gopbbman_callback_check(SolverModel *model, PackedTimeStamp start, double time_limit);

#endif
