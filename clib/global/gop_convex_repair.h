// The relaxation's point of a box on its way to the box's local search: measured against the
// operation model's rows, adjusted when the model holds logic functions, judged sharp when it
// already satisfies those rows and the integrality of the relaxation's integer columns, and
// otherwise re-optimized on a copy of the relaxation into a point with integral integer columns
// that replaces it.
#ifndef GLOBAL_GOP_CONVEX_REPAIR_H
#define GLOBAL_GOP_CONVEX_REPAIR_H

struct GopSearchState;

// Runs on state->relax after the cut rounds. `adjust` starts at the adjustment and the sharpness
// test; 0 starts at the re-optimization. Sets relax.sharp, relax.flg_imp_conv_sol and may
// replace relax.conv_sol (and the box point) or clear relax.flg_conv_sol. Returns 0 or the code
// that ends the search.
int gopbandb_convex_repair(GopSearchState *state, bool adjust);

// 1 when x (over the relaxation's columns) satisfies the operation model's rows and the
// relaxation's integrality within `tol`; *max_infeas and *int_infeas get the two measures.
int gopbandb_point_is_sharp(GopSearchState *state, double *x, double tol, double *max_infeas,
                            double *int_infeas);

#endif  // GLOBAL_GOP_CONVEX_REPAIR_H
