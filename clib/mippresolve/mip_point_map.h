// A point of the caller's model carried forward into the reduced model of the MIP presolve: the
// records of the stack are applied from the oldest up, each the inverse of its replay in the
// postsolve (mippresolve/mip_postsolve.h), and the column map gathers the reduced columns. A start
// point or a known solution of the caller reaches the reduced model this way.
#ifndef PRESOLVE_MIP_POINT_MAP_H
#define PRESOLVE_MIP_POINT_MAP_H

#include "presolve/presolve_stack.h"

struct SolverModel;

// Writes into `reduced` (stack.reduced_ncols values) the point of the reduced model that `full`
// (stack.orig_ncols values) maps to. Columns the presolve took out are dropped; shifted, scaled,
// transformed and merged columns take their new values, aggregated columns and literals their
// aggregates. Returns 0; ZKERR_INTERNAL_ERROR at a record that is not valid, after writing the
// two fault lines (the record's kind and the kind met before it, -1 for none; its int position
// and the double position) through the log callback of `log_model` (may be null); 2001 when
// memory runs out.
int mippre_map_point_forward(const PresolveStack &stack, const double *full, double *reduced,
                             SolverModel *log_model);

#endif
