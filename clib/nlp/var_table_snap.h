// The start values of a model's variable table kept inside its bounds, for the relaxation and the
// global search that evaluate at them.
#ifndef NLP_VAR_TABLE_SNAP_H
#define NLP_VAR_TABLE_SNAP_H

struct SolverModel;

// Keeps the start values of the model's variable table inside the bounds, making them (at the
// midpoints) when missing: a value within 1e-10 of a bound goes to it, a value outside goes to
// the midpoint, or to the bound it passed when the other bound is infinite. Returns 0 or 2001.
int gopbbman_snap_relax_point(SolverModel *model);

#endif
