// A solver model's data in the forms the interior-point solver takes: the linear part copied
// into arrays of its own, the quadratic terms and cones passed in the layout the model stores
// them.
#ifndef BARLINK_BARRIER_ARRAYS_H
#define BARLINK_BARRIER_ARRAYS_H

#include "ext/barrier/ipm.h"

struct SolverModel;

// The model's columns, rows and bounds with the objective minimised (costs times the model's
// sense). Rows take their bounds from their type (L, G, E; N free) and right-hand side; bounds
// at or beyond the model's bound infinity are made infinite.
barrier::LpArrays barlink_lp_arrays(const SolverModel *model);

// The model's quadratic blocks, the objective's taken in the model's sense; none without terms.
barrier::QuadraticData barlink_quadratic_data(const SolverModel *model);

// The model's second-order cones.
barrier::ConeData barlink_cone_data(const SolverModel *model);

#endif
