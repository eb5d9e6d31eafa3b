// The two column steps of the GUB list pass (mippresolve/mip_gub_list_pass.h) that fix binaries by
// comparing costs with the directions in which their rows bind. A row raises binary j when
// a * sense >= 0 for j's coefficient a (raising j moves the row towards its limit) and lowers it
// otherwise. The cost of literal x_j is obj_sense * cost_j, that of 1 - x_j its negative. The
// column's lock class (col_class, the sign being a queue mark) 3 says that every row of j is an
// inequality that raising j tightens, 4 the same for lowering.
//
// Dominated GUB literals: in a GUB row i, a literal e that no other row keeps from rising can
// take the place of a literal f of the row that tightens every row it lies in (lock class 3 or
// 4), when e costs at most what f costs: from any point with f's literal true, turning it false
// and e's true keeps every row and costs no more. Such an f is fixed to false; an f whose rows
// fail that re-check gets lock class 7.
//
// Dual fixing rounds: each binary is classified by the classes and signs of its rows. A binary
// whose every row is a covering or implication row that raising it loosens, with a cost <= 0,
// is fixed at 1; one whose rows are all loosened by lowering it (or all by raising it), with a
// cost of the matching sign, at 0 (at 1); a binary in complemented GUB literals goes to the
// implications between GUB rows (mippresolve/mip_gub_implications.h); a cost-free binary in a GUB
// equation of three columns and one other row is listed for the substitution of
// mippresolve/mip_gub_two_rows.h, and the two-row equations of that file close a quiet round.
// Each binary the rounds read gets kColGubBothLiterals (mippresolve/mip_gub_support.h) when it
// holds a complemented literal in some but not all of its GUB and implication rows.
#ifndef PRESOLVE_MIP_GUB_DUAL_FIXING_H
#define PRESOLVE_MIP_GUB_DUAL_FIXING_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// Tags of the fixings on the stack's call-site trail.
constexpr int kGubDominatedTag = 425;
constexpr int kGubFixAtOneTag = 424;

// Dominated literals of GUB rows, repeated while the row step after the fixings changes
// something. Returns 0 nothing changed, 1 changed, or a final result (3 when a fixing cannot be
// recorded).
int mipgub_dominated_gub_literals(MipPresolveContext *ctx, PresolveStack *stack,
                                  const MipPresolveTolerances *settings,
                                  PresolveCounters *counters);

// The dual fixing rounds. `record_edges` lets the GUB implications add conflict edges;
// `row_marks` (one int per row, kept by the caller for the whole pass) lets each row be compared
// once. Returns 0 nothing changed, 1 changed, or a final result.
int mipgub_dual_fixing_rounds(MipPresolveContext *ctx, PresolveStack *stack,
                              const MipPresolveTolerances *settings, PresolveCounters *counters,
                              int record_edges, int *row_marks);

#endif
