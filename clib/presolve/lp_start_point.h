// Carries a start point of the original model forward through the LP presolve's records to the
// columns of the reduced model.
#ifndef PRESOLVE_LP_START_POINT_H
#define PRESOLVE_LP_START_POINT_H

#include <cstdint>

struct PresolveStack;

// x holds the point (orig_ncols values), s the row slacks at x (orig_nrows values). `positions`
// (room for `capacity` ints) and `full` (orig_ncols + appended_count doubles) are work;
// `reduced_x` receives reduced_ncols values. *records counts the records walked. Returns 1 when
// the point was mapped, 0 when the position list was too short or a record could not be read
// (the caller then drops the stack and the reduced model).
int genpre_map_start_point(const PresolveStack *stack, double *reduced_x, const double *x,
                           const double *s, int32_t *positions, int capacity, double *full,
                           int *records);

#endif
