// Keeping the simplex work record and its outside engine in step. Before a run the engine is
// brought up to date from the record (a full load the first time, afterwards only what the
// change marks say moved, and the statuses); after a run the statuses, basis positions and,
// after an unbounded run, the ray are read back into the record, so that positions mean the
// same to every later caller.
//
// The engine sees the model's own orientation: negated columns are turned back, slacks become
// row bounds (a x + sigma * s = b with s in [l, u] gives a x between b - sigma * u and
// b - sigma * l), and costs are minimised.
#ifndef SIMPLEX_SIMPLEX_SYNC_H
#define SIMPLEX_SIMPLEX_SYNC_H

#include <cmath>
#include <cstdint>

#include "simplex/lp_interface.h"
#include "simplex/simplex_work.h"

struct SolverModel;

// A work bound as the engine holds it (its own infinity beyond the work's).
inline double simplex_engine_bound(const SimplexWork *w, double value) {
  if (value >= w->infinity) return kLpiInfinity;
  if (value <= -w->infinity) return -kLpiInfinity;
  return value;
}

// Column j's bounds and minimised cost as the engine holds them (the model's orientation).
// Inline, as the accessors it reads: a load and its status pass read every column.
inline void simplex_engine_column(const SimplexWork *w, int32_t j, double *lower, double *upper,
                                  double *cost) {
  double lo, up;
  simplex_model_bounds(w, j, &lo, &up);
  *lower = simplex_engine_bound(w, lo);
  *upper = simplex_engine_bound(w, up);
  *cost = (w->negated[j] != 0 ? -1.0 : 1.0) * simplex_cost(w, j) / w->obj_scale;
}

// Row i's activity bounds as the engine holds them, from the slack's bounds.
void simplex_engine_row(const SimplexWork *work, int32_t i, double *lower, double *upper);

// Brings the engine up to date with the record of `model` and clears the change marks; a first
// load hands the engine the model's matrix. Returns 0, 2001 or 2015.
int simplex_sync_engine(SimplexWork *work, const SolverModel *model);
// Reads statuses, basis positions and the basic list back from the engine.
void simplex_read_back(SimplexWork *work);
// Fills the ray fields after a run that ended unbounded; clears them otherwise.
void simplex_read_ray(SimplexWork *work, const SolverModel *model, bool unbounded);

#endif
