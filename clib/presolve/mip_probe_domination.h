// Set packing rows compared after a probe of a 0/1 column x (the probing driver,
// presolve/mip_probing.h). The rows of x that the probe's strengthening steps changed carry
// kRowClassMark; each pair of x's rows with at least one marked row in it is compared, the larger
// one a set packing row (class 3 or 15): a smaller row whose literals the larger one holds is
// implied by it and goes, unless it is an equality, which instead fixes the larger row's other
// literals at 0 and makes the larger row go.
//
// A smaller row of another class takes part when it says no more than a set packing row over its
// literals (its unit coefficients read by its sense; an equality must say exactly that its
// literals sum to one).
#ifndef PRESOLVE_MIP_PROBE_DOMINATION_H
#define PRESOLVE_MIP_PROBE_DOMINATION_H

#include "presolve/lp_presolve_context.h"
#include "presolve/mip_presolve_context.h"

// col_marks and row_marks: per-column and per-row scratch, zero on entry and on return. Returns 0
// nothing done, 1 something changed, 3 out of memory (a removal could not push its record; what
// was done stays).
int mipprobe_dominated_packing_rows(MipPresolveContext *ctx, PresolveCounters *counters, int x,
                                    int *col_marks, int *row_marks);

#endif
