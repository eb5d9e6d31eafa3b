// Constraint propagation over the box of a pass of the global box loop: the linear pass (the
// objective cutoff with the linear rows, over the operation model) and the nonlinear pass (over
// the atomic model), with the box written into the working models between them. A pass that
// proves the box empty drops it; the incumbent is never lost: when it lies in the box and a pass
// would cut it off, the box is widened back to it first. Also the services the root box's first
// propagation shares with it.
#ifndef GLOBAL_GOP_BOX_PROPAGATION_H
#define GLOBAL_GOP_BOX_PROPAGATION_H

#include <cstdio>

struct GopBoxList;
struct GopSearchState;
struct SolverModel;

// The debug listing of a box around a point: one line per column with `prefix`, its index, lower
// bound, the point's value, upper bound and type. Nothing without a log.
void gopbbman_debug_box_columns(FILE *log, const char *prefix, const GopBoxList *box,
                                const double *x, const char *types);

// 1 when the model has integer variables and the current box holds no whole value for one of
// them (its integer coordinates are rounded inward by the test).
int gopbbman_box_int_empty(GopSearchState *state);

// Widens the current box to the incumbent point and makes it the bounds, types and point of
// `model` (Omodel's types for Omodel, the relaxation types for Amodel, whose auxiliary bounds are
// then evaluated afresh from their defining rows). Returns 0 or the first error.
int gopbbman_widen_and_reload(GopSearchState *state, SolverModel *model);

// The time step before a propagation pass: 2017 when the search's time limit is spent (the
// expired flag is left alone); otherwise `a` and, when given, `b` get the whole seconds left as
// their solver time limit. Returns 0 or the error of the settings.
int gopbbman_propagation_time(GopSearchState *state, SolverModel *a, SolverModel *b);

// Both passes over the current box of the pass (the linear one only with the per-box linear
// propagation on, the nonlinear one with the nonlinear propagation on and a nonlinear atomic
// model), the box loaded into Omodel and Amodel between them, and the settings the rest of the
// pass reads (the objective-variable bounds of an unboundedness check, the pure-LP-integer flag).
// *dropped := 1 when a pass proved the box empty (it is then gone). Returns 0 or the code that
// ends the search.
int gopbbman_box_propagation(GopSearchState *state, int *dropped);

#endif  // GLOBAL_GOP_BOX_PROPAGATION_H
