// Row rewrites through set packing rows after a side of a probe of a 0/1 column k (row
// strengthening, mippresolve/mip_probe_rows.h). Literals: in a row of class 3 a column with a
// positive coefficient stands for x, with a negative one for 1 - x; in a row of class 15 the
// reverse. The false literal of k is the one the side makes 0 (1 - x_k on the up side, x_k on the
// down side).
// - Knapsack rewrite: row i (class 9, 25 or 33, without k) whose columns the side either fixed at
//   their bound of least contribution or left free as 0/1 columns, when a set packing row holds
//   the false literal of k together with the literals of all the free columns: on the side at
//   most one free literal is true, off the side none is, so when every free coefficient fits the
//   capacity the fixed columns leave, row i says no more than a row over k and the fixed columns.
// - Domination: a set packing row i without k whose literals the side all made false is implied
//   by a set packing row through k that holds every literal of i; row i goes. Otherwise, when a
//   set packing row B through k holds more than half of them and a third one r through k the
//   rest, row i is merged into r when r has no literal outside i and B, or into B when B has none
//   outside i and r, and goes.
// Rows change only; no record is pushed.
#ifndef PRESOLVE_MIP_PROBE_PACKING_ROWS_H
#define PRESOLVE_MIP_PROBE_PACKING_ROWS_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_probe_implication_rows.h"
#include "presolve/lp_presolve_context.h"

// 1 when row i was rewritten (deleted), 0 otherwise (nothing changed).
int mipprobe_knapsack_rewrite(MipPresolveContext *ctx, PresolveCounters *counters,
                              const ProbeSideRows &side, int i);
int mipprobe_dominated_by_packing_row(MipPresolveContext *ctx, PresolveCounters *counters,
                                      const ProbeSideRows &side, int i);

#endif
