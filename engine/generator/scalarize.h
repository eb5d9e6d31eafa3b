// The two routes that turn the generated model into the solver library's model, both translating
// each scalar row with XLATROW (xlatrow.h):
//  - SCALARIZEMODEL builds the whole scalar model in the engine's store (scalar_model.h) for the
//    generation driver's one ZKloadNLPCode call;
//  - GENLPROW opens the solver library's row-wise builder and hands it each row as soon as it is
//    translated, so that the engine holds one row's code and numbers at a time.
// The generation driver chooses the route by the parameter LINEAR. The rows generated are the
// positions F+1..NROWS of the row order, the objective (when there is one) moved to position F+1
// first; a model without constraints or without variables gets a dummy constraint 'E' over a
// dummy variable 'C' in [0, infinity], and a model without an objective one that minimizes the
// constant 0.
#ifndef ENGINE_GENERATOR_SCALARIZE_H
#define ENGINE_GENERATOR_SCALARIZE_H

#include <cstdint>

#include "engine/core/tpotype.h"
#include "engine/generator/xlatrow.h"

// Statuses of both routes beyond those of XLATROW (XlatStatus, kept unchanged).
enum RouteStatus : int32_t {
  kRouteSolverFailed = 7,  // a solver-library routine failed: its name in SCLFAILTXT, its code in
                           // SCLSOLVERR
  kRouteNotLinear = 8,     // the row-wise builder refused a row as not linear: the row's
                           // printable name in SCLFAILTXT
  kRouteInterrupted = 9,   // the user interrupted
  kRouteTimeLimit = 10,
  kRouteIterationLimit = 11,
};

// Builds the variable arrays of the store: per solver variable its type ('C', 'I' or 'B') and
// bounds, then the dummy variable. 0, or 1 (work memory) or 2 (heap) exhausted.
int32_t BLDVARS(WORKAREA *work, TPOTYPE *tpo);
// Translates scalar row *row with its own index tuple. A status of XLATROW.
int32_t GENROW(WORKAREA *work, TPOTYPE *tpo, const int32_t *row);
// The scalarizing route. On success the store holds the whole scalar model (the constraint count,
// the dummy included, in LPDATCNT[kSclRowBegin]); otherwise it is released.
int32_t SCALARIZEMODEL(WORKAREA *work, TPOTYPE *tpo);
// The linear route: the solver model SOLVMODEL (empty on entry) is built row by row. The store
// is released on return.
int32_t GENLPROW(WORKAREA *work, TPOTYPE *tpo);

#endif
