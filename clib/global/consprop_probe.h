// Probing passes of constraint propagation: a variable whose values split into a few cases has
// each case fixed in turn and propagated; cases that prove infeasible are dropped, and every
// variable is narrowed to the hull of what the surviving cases allow.
#ifndef GLOBAL_CONSPROP_PROBE_H
#define GLOBAL_CONSPROP_PROBE_H

#include "zunka.h"

struct SolverModel;
struct GopBoxList;

// The arguments of consprop_propagate_sweeps, with the sweep limit and extended flag every case
// runs with. Each returns 0, 2001 or the first error code of a case's sweeps, and sets
// *infeasible (when not null) to 1 when no case survives.
//
// The condition of each IF row "IF(c, t, f) - x" whose interval holds 0: c = 1 (a binary c) and
// c = 0.
int consprop_probe_if_rows(SolverModel *relax, SolverModel *parent, GopBoxList *box, int nbase,
                           double sense, const double *incumbent, int *infeasible, double min_width,
                           PackedTimeStamp start, int max_sweeps, int extended);
// Each integer variable below nbase that enters a row nonlinearly and is at least 1 wide: its
// lower end, its upper end and the values between.
int consprop_probe_integers(SolverModel *relax, SolverModel *parent, GopBoxList *box, int nbase,
                            double sense, const double *incumbent, int *infeasible,
                            double min_width, PackedTimeStamp start, int max_sweeps, int extended);
// Each product row "a b - x" whose bounds force the product to 0 (x fixed at 0, or x <= 0 with
// a, b >= 0) while a and b both hold 0 inside: a = 0 and b = 0.
int consprop_probe_products(SolverModel *relax, SolverModel *parent, GopBoxList *box, int nbase,
                            double sense, const double *incumbent, int *infeasible,
                            double min_width, PackedTimeStamp start, int max_sweeps, int extended);

#endif
