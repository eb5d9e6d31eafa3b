// Set packing rows compared after a probe of a 0/1 column x (the probing driver,
// mippresolve/mip_probing.h). The rows of x that the probe's strengthening steps changed carry
// kRowClassMark; each pair of x's rows with at least one marked row in it is compared, the larger
// one a set packing row (class 3 or 15): a smaller row whose literals the larger one holds is
// implied by it and goes, unless it is an equality, which instead fixes the larger row's other
// literals at 0 and makes the larger row go.
//
// A smaller row of another class takes part when it says no more than a set packing row over its
// literals (its unit coefficients read by its sense; an equality must say exactly that its
// literals sum to one).
//
// A smaller set packing row S that the larger one L holds but for the literal of one column f
// (which L lacks) is read through the other set packing rows R holding f's literal: when R holds
// the complement of a literal of L that S shares, f's literal is 0 and f is fixed; when R holds
// the complement of another literal of L, S is implied by L and R and goes (an inequality);
// otherwise S takes R's literals of L, each of which shares L with S's literals and R with f's,
// and L goes when S then holds all of it (an equality L fixes f instead and S goes).
#ifndef PRESOLVE_MIP_PROBE_DOMINATION_H
#define PRESOLVE_MIP_PROBE_DOMINATION_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"

// col_marks and row_marks: per-column and per-row scratch, zero on entry and on return. Returns 0
// nothing done, 1 something changed, 3 out of memory (a removal could not push its record; what
// was done stays).
int mipprobe_dominated_packing_rows(MipPresolveContext *ctx, PresolveCounters *counters, int x,
                                    int *col_marks, int *row_marks);

#endif
